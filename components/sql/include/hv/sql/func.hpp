// The scalar SQL functions: one dispatcher (`call`) over the whole function table,
// and the kernels it shares with other code: substrings, rounding, soundex, the
// printf formatter and its fixed-point and exponent notations.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/sql/error.hpp"
#include "hv/sql/ordering.hpp"
#include "hv/sql/value.hpp"

namespace hv::sql::eval {
struct Ctx;
}

namespace hv::sql::func {

// The largest text or blob the engine builds; past it "string or blob too big".
inline constexpr std::size_t max_length = 16'777'216;
SqlError too_big();

// Calls the scalar function `name` (ASCII lower case) with evaluated arguments;
// `collation` is the first argument's. Fails with "no such function: ...", the
// argument-count message, "integer overflow" or "string or blob too big".
Result<Value> call(const eval::Ctx& ctx, std::string_view name, std::span<const Value> args, Collation collation);

// Success, or "wrong number of arguments to function name()".
Result<void> argc(std::string_view name, std::size_t count, std::size_t min, std::size_t max);

// The numeric reading as a double; none for NULL.
std::optional<double> num(const Value& value);

// Rounds x to `decimals` places, halves away from zero on the decimal expansion.
double round(std::int64_t decimals, double x);

// The four-character soundex code ("?000" without an ASCII letter).
std::string soundex(std::string_view text);

// Items [start, end) that substr(p, L) selects of n items.
std::pair<std::size_t, std::size_t> substr_range(std::size_t n, std::int64_t p, std::optional<std::int64_t> length);

// printf-style formatting of SQL values; a result longer than `max_length` fails.
Result<std::string> printf(std::string_view format, std::span<const Value> args);
// x in fixed-point notation with `decimals` places, rounded half up from its first
// 41 significant decimal digits.
std::string fixed(std::int64_t decimals, double x);
// x (not negative) in exponent notation with `decimals` places.
std::string exponent(std::int64_t decimals, double x, bool upper);
std::string group_thousands(std::string_view digits);

} // namespace hv::sql::func
