// awk's values: the four kinds every expression yields, how each reads as a number,
// as text and as a truth value, how two compare, how numbers become text, and the
// arithmetic of the binary operators.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hv/command/fail.hpp"

namespace hv::awk {

using command::Fail;

// The conversion format used when no other is set.
inline constexpr std::string_view default_convfmt = "%.6g";

struct Value {
    enum class Kind : std::uint8_t {
        Uninit, // unset: number 0, empty text
        Num,    // a number the program computed
        Str,    // a text the program wrote
        StrNum, // a text read from input that looks like a number: both are kept
    };

    Kind kind = Kind::Uninit;
    double number = 0; // Num and StrNum
    std::string string; // Str and StrNum

    static Value of_num(double number) { return { Kind::Num, number, {} }; }
    static Value of_str(std::string text) { return { Kind::Str, 0, std::move(text) }; }
    static Value of_strnum(std::string text, double number) { return { Kind::StrNum, number, std::move(text) }; }

    // The value read as a number: a Str's text is read again each time.
    double num() const;
    // The value read as text; a Num is converted with `convfmt`.
    std::string text(std::string_view convfmt) const;

    friend bool operator==(const Value&, const Value&) = default;
};

// The number a text starts with: blanks (space, tab, newline) skipped, then the
// longest decimal prefix (sign, digits with an optional fraction, an optional
// exponent); 0 without one. Beyond the double range an infinity, below it a zero.
double str_to_num(std::string_view text);

// The whole text as a decimal number (optional sign, digits with an optional
// fraction, at least one digit, optional exponent; no blanks), rounded to the nearest
// double as str_to_num does; nothing for any other text.
std::optional<double> decimal_number(std::string_view text);

// The shortest decimal that reads back as `number`, without an exponent ("0.1",
// "100000000000000000000", "0.00000015"); "inf", "-inf" and "nan" for the others.
std::string shortest_plain(double number);

// A text read from input as a value: a numeric string when, with spaces, tabs and
// newlines trimmed from both ends, it is as a whole a decimal number; else a string.
// Either keeps the untrimmed text.
Value input_value(std::string text);

// The truth of a value in a condition: a number is true unless zero (NaN is true), a
// string unless empty, a numeric string unless its number is zero.
bool truth(const Value& value);

enum class Relation : std::uint8_t { Less, LessEqual, Equal, NotEqual, GreaterEqual, Greater };

// Compares two values: as texts (byte by byte) when either is a Str, else as numbers
// (NaN only satisfies NotEqual).
bool compare(Relation relation, const Value& left, const Value& right, std::string_view convfmt);

// The text of a number under a conversion format: "nan", "inf", "-inf"; integers
// below 10^16 in plain digits; otherwise the format applied by the printf formatter,
// or, when the formatter refuses it, the shortest decimal that reads back, without
// an exponent.
std::string num_to_str(std::string_view format, double number);

// The text without insignificant trailing zeros after a point, then without a
// trailing point; a text without a point is unchanged.
std::string trim_zeros(std::string text);

// The binary arithmetic operators + - * / % ^ on doubles: % is the exact IEEE
// remainder (fmod), ^ the deterministic pow, so every machine gets the same bits.
// Division and remainder by zero of either sign fail, as does an unknown operator.
[[nodiscard]] std::expected<double, Fail> arith(char32_t op, double left, double right);

} // namespace hv::awk
