/*
 * Turns world ticks into Unix seconds and civil dates and back, renders file modes as text, and
 * inspects entry names and paths before extraction. Ticks are microseconds counted from
 * epoch_unix_seconds. minute_text chains unix_seconds and civil_from_days, and
 * has_parent_component builds on name_components. Nothing here keeps state; only link_on_the_way
 * looks at a file system, and it changes nothing.
 */
#include "commands/archive_common.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "hv/computer/vfs.hpp"

namespace hv::computer::commands {

std::uint64_t unix_seconds(std::uint64_t tick) { return tick / 1'000'000 + epoch_unix_seconds; }

std::uint64_t tick_of_unix(std::uint64_t seconds)
{
    // The subtraction below is unsigned and would wrap for earlier times.
    if (seconds < epoch_unix_seconds)
        return 0;
    std::uint64_t since = seconds - epoch_unix_seconds;
    // Dividing the limit tests for overflow without causing it.
    if (since > std::numeric_limits<std::uint64_t>::max() / 1'000'000)
        return std::numeric_limits<std::uint64_t>::max();
    return since * 1'000'000;
}

std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // Years start in March so that the leap day ends a year; eras are 400 years.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first: year -1 gives era -1,
    // not 0.
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t year_of_era = year - era * 400;
    // March counts as month 0: March 1 gives day 0, and January 1 gives (153 * 10 + 2) / 5 = 306.
    std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // 719468 is the day number of 1970-01-01 counted from 0000-03-01, so that date yields 0.
    return era * 146097 + day_of_era - 719468;
}

CivilDate civil_from_days(std::int64_t days)
{
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    std::int64_t day_of_era = days - era * 146097;
    // Takes the leap days out before dividing by 365. The last day of an era, 146096, becomes
    // 146096 - 100 + 4 - 1 = 145999, hence year 399; without the final term it would be 400.
    std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    std::int64_t month_index = (5 * day_of_year + 2) / 153;
    std::int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
    std::int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
    return { year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day };
}

std::string minute_text(std::uint64_t tick)
{
    std::uint64_t seconds = unix_seconds(tick);
    auto days = static_cast<std::int64_t>(seconds / 86400);
    std::uint64_t in_day = seconds % 86400;
    CivilDate date = civil_from_days(days);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", date.year, date.month, date.day, in_day / 3600,
        in_day % 3600 / 60);
}

std::string mode_string(std::uint16_t mode, bool is_dir, bool is_link)
{
    std::string text(10, '-');
    text[0] = is_link ? 'l' : is_dir ? 'd' : '-';
    const char* letters = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i) {
        if (mode & (0400 >> i))
            text[static_cast<std::size_t>(i + 1)] = letters[i];
    }
    // Set-user-id, set-group-id and sticky show in the execute places.
    struct Special {
        std::uint16_t bit;
        std::uint16_t execute;
        std::size_t place;
        char with_execute;
        char alone;
    };
    // Lower case means the execute bit is set too: 04755 gives "-rwsr-xr-x", 04644 gives
    // "-rwSr--r--".
    constexpr Special specials[] = { { 04000, 0100, 3, 's', 'S' }, { 02000, 0010, 6, 's', 'S' },
        { 01000, 0001, 9, 't', 'T' } };
    for (const auto& special : specials) {
        if (mode & special.bit)
            text[special.place] = (mode & special.execute) ? special.with_execute : special.alone;
    }
    return text;
}

std::vector<std::string_view> name_components(std::string_view name)
{
    std::vector<std::string_view> components;
    while (!name.empty()) {
        auto cut = name.find_first_of("/\\");
        auto component = name.substr(0, cut);
        // At npos, cut + 1 would wrap to 0 and the loop would never end.
        name = cut == std::string_view::npos ? std::string_view {} : name.substr(cut + 1);
        if (!component.empty())
            components.push_back(component);
    }
    return components;
}

// Compares whole components, so "a..b" does not count.
bool has_parent_component(std::string_view name) { return std::ranges::count(name_components(name), "..") > 0; }

bool has_drive_letter(std::string_view name) { return name.size() >= 2 && name[1] == ':'; }

std::optional<std::string> link_on_the_way(const Vfs& vfs, std::string_view base, std::string_view path,
    bool include_last)
{
    std::string_view below = path.substr(std::min(base.size(), path.size()));
    auto components = path_components(below);
    if (!include_last && !components.empty())
        components.pop_back();
    // The root becomes empty so that the first step gives "/x" rather than "//x".
    std::string current(base == "/" ? "" : base);
    for (auto component : components) {
        current += '/';
        current += component;
        // Not following the last link is what lets the link itself be seen.
        auto metadata = vfs.metadata(current, false);
        if (!metadata)
            return std::nullopt; // nothing exists from here on
        if (metadata->is_symlink)
            return current;
    }
    return std::nullopt;
}

} // namespace hv::computer::commands
