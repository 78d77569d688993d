#include "hv/tz/tz.hpp"

#include <limits>
#include <span>

#include "hv/base/ascii.hpp"
#include "zone_table.hpp"

namespace hv::tz {
namespace {

// An entry with its start made absolute.
struct Period {
    std::int64_t start;
    const table::Entry* entry;
};

const table::Zone* find_zone(std::string_view exact_name)
{
    for (const table::Zone& zone : table::zones()) {
        if (zone.name == exact_name)
            return &zone;
    }
    return nullptr;
}

const table::Zone* resolve(std::string_view name)
{
    // 1. A zone name, byte for byte.
    if (const table::Zone* zone = find_zone(name))
        return zone;

    // 2. The first alias equal to the name up to ASCII letter case.
    for (const table::Alias& alias : table::aliases()) {
        if (ascii::equal_ignoring_case(alias.alias, name))
            return find_zone(alias.zone);
    }

    // 3. Unknown.
    return nullptr;
}

std::span<const table::Entry> entries_of(const table::Zone& zone)
{
    return table::entries().subspan(zone.first, zone.count);
}

ZoneOffset describe(const table::Entry& entry)
{
    auto names = table::abbreviations();
    std::string_view abbreviation = entry.abbreviation < names.size() ? names[entry.abbreviation] : "UTC";
    return {abbreviation, entry.offset, entry.daylight};
}

} // namespace

std::optional<std::string_view> canonical(std::string_view name)
{
    if (const table::Zone* zone = resolve(name))
        return zone->name;
    return std::nullopt;
}

std::optional<ZoneOffset> offset_for_utc(std::string_view zone_name, std::int64_t utc_seconds)
{
    const table::Zone* zone = resolve(zone_name);
    if (!zone)
        return std::nullopt;

    // The last entry starting at or before the instant; the first entry also
    // covers everything before it.
    auto entries = entries_of(*zone);
    const table::Entry* found = &entries.front();
    std::int64_t start = 0;
    for (const table::Entry& entry : entries) {
        start += entry.start_delta;
        if (start > utc_seconds)
            break;
        found = &entry;
    }
    return describe(*found);
}

std::optional<ZoneOffset> offset_for_local(std::string_view zone_name, std::int64_t local_seconds, Reading reading)
{
    // 1. Resolve the zone.
    const table::Zone* zone = resolve(zone_name);
    if (!zone)
        return std::nullopt;

    auto entries = entries_of(*zone);
    const table::Entry* first_candidate = nullptr;
    const table::Entry* last_candidate = nullptr;
    const table::Entry* last_started = nullptr;
    std::int64_t start = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const table::Entry& entry = entries[k];
        start += entry.start_delta;
        std::int64_t next_start = k + 1 < entries.size() ? start + entries[k + 1].start_delta
                                                         : std::numeric_limits<std::int64_t>::max();
        // The local time read as UTC with this entry's offset. Local times are
        // within a day of representable instants in practice; saturate rather
        // than overflow at the ends of the range.
        std::int64_t utc;
        if (__builtin_sub_overflow(local_seconds, static_cast<std::int64_t>(entry.offset), &utc))
            utc = entry.offset > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();

        // 2. A candidate when that instant falls in the entry's own interval
        //    (the first entry reaches back without limit).
        bool after_start = utc >= start;
        if (utc < next_start && (k == 0 || after_start)) {
            if (!first_candidate)
                first_candidate = &entry;
            last_candidate = &entry;
        }
        if (after_start)
            last_started = &entry;
    }

    // 3. One reading, or the chosen one of two in the repeated hour when
    //    clocks go back.
    if (first_candidate) {
        const table::Entry* chosen = reading == Reading::later ? last_candidate : first_candidate;
        return describe(*chosen);
    }

    // 4. In the hour skipped when clocks go forward: the entry in force before the gap.
    return describe(last_started ? *last_started : entries.front());
}

} // namespace hv::tz
