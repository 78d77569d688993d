// Specified lengths and percentages and the shared readers of numbers, fractions, times
// and custom identifiers. Each reader restores the parser position when it fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "hv/web/values/calc.hpp"

namespace hv::web::values {

// A specified length, percentage (a Number of percent) or math function.
struct LpSpec {
    struct Percentage {
        Number number;
        friend bool operator==(const Percentage&, const Percentage&) = default;
    };
    std::variant<Length, Percentage, CalcNode> value;

    // The computed length in 1/64 px; none for a percentage or a math function that
    // does not evaluate to a pure length.
    std::optional<std::int32_t> compute_length(const LengthContext& context) const;

    friend bool operator==(const LpSpec&, const LpSpec&) = default;
};

enum class AllowNegative : bool { No, Yes };
enum class AllowPercent : bool { No, Yes };

std::optional<LpSpec> parse_lp(Parser& parser, AllowNegative allow_negative, AllowPercent allow_percent);
// A number token, or a math function that evaluates to a pure number (integer flag clear).
std::optional<Number> parse_number_spec(Parser& parser);
// "none", a percentage or a number of percent, as millionths of 1 within 0 ..= 1000000.
std::optional<std::int64_t> percent_fraction(Parser& parser);
// A time in "s" or "ms" as milliseconds.
std::optional<std::int32_t> parse_time(Parser& parser);
// An identifier other than the CSS-wide keywords and "default", case kept.
std::optional<std::string> parse_custom_ident(Parser& parser);

} // namespace hv::web::values
