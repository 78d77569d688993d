// The `date` and `uptime` commands: the simulated clock, read-only.
#include "hv/commands/system/date.hpp"

#include <array>
#include <optional>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/command/clock.hpp"
#include "hv/command/options.hpp"

namespace hv::commands::system {

using namespace command;

namespace {

std::unexpected<Fail> usage(std::string message) { return std::unexpected(Fail::usage(std::move(message))); }

// Pads to at least two digits: 7 gives "07" and 12 stays "12".
std::string two(std::uint64_t value) { return fmt::format("{:02}", value); }

// One "%" conversion of `date`; none for a letter it does not know.
std::optional<std::string> conversion(char letter, const CivilTime& time)
{
    switch (letter) {
    case '%':
        return "%";
    case 'A':
        return std::string(weekday_name(time.weekday));
    case 'B':
        return std::string(month_name(time.month));
    case 'D':
        return fmt::format("{:02}/{:02}/{:02}", time.month, time.day, time.year % 100);
    case 'F':
        return fmt::format("{:04}-{:02}-{:02}", time.year, time.month, time.day);
    case 'H':
        return two(time.hour);
    case 'M':
        return two(time.minute);
    case 'N':
        // The clock counts microseconds while %N prints nanoseconds, hence the factor and the nine
        // digits: 42 microseconds give "000042000".
        return fmt::format("{:09}", std::uint64_t { time.micros } * 1000);
    case 'S':
        return two(time.second);
    case 'T':
        return fmt::format("{:02}:{:02}:{:02}", time.hour, time.minute, time.second);
    case 'Y':
        return fmt::format("{:04}", time.year);
    case 'Z':
        return "UTC";
    case 'a':
        return std::string(weekday_name(time.weekday).substr(0, 3));
    case 'b':
    case 'h':
        return std::string(month_name(time.month).substr(0, 3));
    case 'd':
        return two(time.day);
    case 'e':
        // Padded with a space where %d pads with a zero: the 5th is " 5" here and "05" there.
        return fmt::format("{:>2}", time.day);
    case 'm':
        return two(time.month);
    case 's':
        return std::to_string(time.unix_seconds);
    case 'u':
        // Weekday 0 is Sunday, which %u numbers 7 at the end of the week; %w below prints the 0 as
        // it is.
        return std::to_string(time.weekday == 0 ? 7 : time.weekday);
    case 'w':
        return std::to_string(time.weekday);
    case 'y':
        return fmt::format("{:02}", time.year % 100);
    case 'z':
        return "+0000";
    default:
        return std::nullopt;
    }
}

} // namespace

// Checks every word before it formats anything. The UTC switches are accepted and change nothing,
// as the clock is UTC already, and of several formats the last one counts.
CommandOutcome cmd_date(std::span<const std::string> words, std::uint64_t now)
{
    // 1. Every word is a format or a UTC switch.
    std::optional<std::string_view> format;
    for (const auto& word : words) {
        // The view drops the "+" and points into `words`. A lone "+" leaves an empty format that
        // is still set, so it prints just a line feed and not the default form.
        if (word.starts_with("+"))
            format = std::string_view(word).substr(1);
        else if (word != "-u" && word != "--utc" && word != "--universal")
            return usage(fmt::format("date: unsupported option `{}`; the simulated clock is UTC and read-only", word));
    }

    // 2-3. The default form.
    CivilTime time = clock(now);
    if (!format)
        return fmt::format("{} {} {:>2} {:02}:{:02}:{:02} UTC {:04}\n", weekday_name(time.weekday).substr(0, 3),
            month_name(time.month).substr(0, 3), time.day, time.hour, time.minute, time.second, time.year);

    // 4. The format, conversions and backslash escapes.
    std::string out;
    std::string_view rest = *format;
    // A conversion or an escape takes two characters, so the branches below advance the index
    // themselves.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '%') {
            // This test has to come before the index is advanced, or the read of the conversion
            // letter would run past the end of the format.
            if (i + 1 == rest.size())
                return usage("date: trailing `%` in format");
            auto converted = conversion(rest[++i], time);
            if (!converted)
                return usage(fmt::format("date: unsupported conversion `%{}`", rest[i]));
            out += *converted;
        } else if (c == '\\' && i + 1 < rest.size()) {
            // Only n and t have a meaning of their own; another escaped character stands for
            // itself, so two backslashes print one. A single backslash at the very end has nothing
            // to escape and is copied by the last branch.
            char escaped = rest[++i];
            out.push_back(escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped);
        } else {
            out.push_back(c);
        }
    }
    return out + "\n";
}

// Both ticks are in microseconds on the same clock. With -s the boot time is printed and -p no
// longer matters, because that form returns first.
CommandOutcome cmd_uptime(std::uint64_t boot_tick, std::span<const std::string> words, std::uint64_t now)
{
    // 1. Options and operands.
    static constexpr std::array<LongOption, 2> long_options = { { { "pretty", U'p' }, { "since", U's' } } };
    auto parsed = HV_TRY(options("uptime", words, U"ps", U"", long_options));
    if (!parsed.operands.empty())
        return usage("uptime: takes no operands");
    bool since = false;
    bool pretty = false;
    for (const auto& [letter, value] : parsed.options) {
        since = since || letter == U's';
        pretty = pretty || letter == U'p';
    }

    // 2. The boot time.
    if (since) {
        CivilTime boot = clock(boot_tick);
        return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}\n", boot.year, boot.month, boot.day, boot.hour,
            boot.minute, boot.second);
    }

    // 3. Days, hours and minutes up.
    std::uint64_t up = now > boot_tick ? now - boot_tick : 0;
    // For 93,784,000,000 microseconds, which is 93,784 seconds, this gives 1 day, then 7,384
    // left-over seconds make 2 hours, and 184 seconds past the hour make 3 minutes. Seconds are
    // dropped.
    std::uint64_t days = up / 86'400'000'000;
    std::uint64_t hours = up / 1'000'000 % 86400 / 3600;
    std::uint64_t minutes = up / 1'000'000 % 3600 / 60;

    // 4. The pretty form.
    if (pretty) {
        auto part = [](std::uint64_t count, std::string_view unit) {
            return fmt::format("{} {}{}", count, unit, count == 1 ? "" : "s");
        };
        std::string out = "up ";
        if (days >= 1)
            out += part(days, "day") + ", ";
        // Days and hours are left out when zero, but minutes always appear: the example above
        // reads "up 1 day, 2 hours, 3 minutes", and a computer up for five seconds reads "up 0
        // minutes".
        if (hours >= 1)
            out += part(hours, "hour") + ", ";
        return out + part(minutes, "minute") + "\n";
    }

    // 5. The classic line.
    std::string text;
    // The largest unit present picks the shape: 2 hours and 3 minutes give " 2:03", while 7
    // minutes alone give "7 min".
    if (days >= 1)
        text = fmt::format("{} days, {:>2}:{:02}", days, hours, minutes);
    else if (hours >= 1)
        text = fmt::format("{:>2}:{:02}", hours, minutes);
    else
        text = fmt::format("{} min", minutes);
    CivilTime time = clock(now);
    // The user count and the load averages are fixed text; only the time of day and the time up
    // come from the clock.
    return fmt::format(" {:02}:{:02}:{:02} up {},  1 user,  load average: 0.00, 0.00, 0.00\n", time.hour,
        time.minute, time.second, text);
}

} // namespace hv::commands::system
