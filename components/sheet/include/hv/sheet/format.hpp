// Number format codes ("#,##0.00;[Red](#,##0.00)", "d-mmm-yy") and the display of
// values by them: the sections of a code, the tokens of a section, the built-in
// format ids 0 to 49 and the date test; the displayed text of a value with its
// section's colour; and the engine's one decimal rounding (fixed and round_decimal,
// on 15 significant decimal digits, halves away from zero). No locale: "." is the
// point, "," the thousands separator, names are English.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/sheet/style.hpp"
#include "hv/sheet/value.hpp"

namespace hv::sheet::format {

// One token of a section.
struct Tok {
    enum class Kind : std::uint8_t { Literal, Digit, Point, Comma, Percent, Exponent, Text, DatePart, AmPm, Elapsed, General };
    Kind kind = Kind::Literal;
    // Literal: its text; Digit: "0", "#" or "?"; DatePart: the run lower-cased
    // ("mmm"); Elapsed: "h", "m" or "s".
    std::string text;
    // Exponent: the plus form ("E+"); AmPm: the full form ("AM/PM").
    bool flag = false;

    friend bool operator==(const Tok&, const Tok&) = default;
};

// A tokenised section and the colour its brackets name, if any.
struct Section {
    std::vector<Tok> tokens;
    std::optional<Color> color;
};

// The ";"-separated sections of a code, with their quotes, brackets and backslashes;
// never empty ("" gives one empty section).
std::vector<std::string> sections(std::string_view code);

// The tokens of one section and its colour (the last colour bracket wins).
Section tokenize(std::string_view section);

// The code of a built-in id; none for ids without one and above 49.
std::optional<std::string_view> builtin(std::uint32_t id);

// The first built-in id whose code equals `code` in any ASCII case, "@" giving 49.
std::optional<std::uint32_t> builtin_id(std::string_view code);

// Whether the first section shows a date or time (a date part, AM/PM or elapsed time).
bool is_date_format(std::string_view code);

// What a cell shows: the text, and the colour of the section used.
struct Shown {
    std::string text;
    std::optional<Color> color;

    friend bool operator==(const Shown&, const Shown&) = default;
};

// The value displayed under the code. Never fails; any code is accepted.
Shown format(const Value& value, std::string_view code);

// The magnitude of a finite x with exactly `decimals` decimals, rounded from its 15
// significant digits with halves away from zero; no sign ("2.68" for 2.675 and 2).
std::string fixed(double x, std::uint32_t decimals);

// x rounded to `places` decimal places (tens, hundreds, ... for negative counts) by
// the rounding of fixed(); zero, infinities and NaN come back unchanged.
double round_decimal(std::int32_t places, double x);

} // namespace hv::sheet::format
