// The SQL date and time functions: a time value and modifiers read into a `Moment`
// (milliseconds on the Julian-day scale, proleptic Gregorian calendar, always UTC;
// 'now' is the statement's clock) and the moment printed as date, time or strftime
// text. Unreadable input gives none, never an error.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hv/sql/value.hpp"

namespace hv::sql::datetime {

struct Moment {
    std::int64_t ms = 0; // Julian day number times 86,400,000

    // The moment of a calendar date and milliseconds into the day; a day past the
    // end of its month rolls into the next month.
    static Moment from_parts(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t ms_of_day);

    friend bool operator==(const Moment&, const Moment&) = default;
};

inline constexpr std::int64_t unix_epoch = 210'866'760'000'000;
inline constexpr std::int64_t ms_per_day = 86'400'000;

// The time value (first argument, 'now' when there is none) with the modifiers applied.
std::optional<Moment> moment(std::span<const Value> args, std::int64_t now_us);

// A time of day: milliseconds and the count of characters read.
std::optional<std::pair<std::int64_t, std::size_t>> parse_hms(std::string_view text);

// The printed forms; none (NULL) when `moment` gives none.
std::optional<std::string> date(std::span<const Value> args, std::int64_t now_us);
std::optional<std::string> time(std::span<const Value> args, std::int64_t now_us);
std::optional<std::string> datetime(std::span<const Value> args, std::int64_t now_us);
std::optional<std::string> strftime(std::span<const Value> args, std::int64_t now_us);

// YYYY-MM-DD (a negative year with a leading minus).
std::string ymd(Moment m);

} // namespace hv::sql::datetime
