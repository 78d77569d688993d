#!/usr/bin/env python3
"""Generates components/tz/src/zone_table.cpp, the built-in time-zone table.

Reads the compiled IANA time-zone files of this machine (TZif, under
/usr/share/zoneinfo) for the 72 built-in zones and writes, for each, its
entries from its state at 1970-01-01T00:00:00Z through its last transition of
2049: start (as the difference from the previous entry's start), offset east of
UTC, abbreviation index and daylight flag. Transitions past the explicit data
of a file come from the file's closing rule (its POSIX TZ string).

Daylight time is written in the form without negative daylight saving: where
the data marks winter time as daylight with a lower offset than the standard
time around it (Irish GMT in winter), winter becomes standard time and the
summer time after it becomes daylight time.

The generated source is committed, so the table never changes with the
machine's time-zone package. Run again after changing the zone or abbreviation
lists:

    python3 scripts/gen_tz_table.py [--zoneinfo /usr/share/zoneinfo] [--output PATH]

It prints each zone's entry count and the total.
"""

import argparse
import calendar
import datetime
import pathlib
import re
import struct
import sys

# The built-in zones, in table order.
ZONES = [
    "UTC", "Africa/Cairo", "Africa/Johannesburg", "Africa/Lagos", "Africa/Nairobi",
    "America/Anchorage", "America/Argentina/Buenos_Aires", "America/Bogota", "America/Chicago",
    "America/Denver", "America/Halifax", "America/Lima", "America/Los_Angeles",
    "America/Mexico_City", "America/New_York", "America/Phoenix", "America/Santiago",
    "America/Sao_Paulo", "America/St_Johns", "America/Toronto", "America/Vancouver",
    "Asia/Bangkok", "Asia/Dhaka", "Asia/Dubai", "Asia/Hong_Kong", "Asia/Jakarta",
    "Asia/Jerusalem", "Asia/Kabul", "Asia/Karachi", "Asia/Kathmandu", "Asia/Kolkata",
    "Asia/Manila", "Asia/Riyadh", "Asia/Seoul", "Asia/Shanghai", "Asia/Singapore", "Asia/Taipei",
    "Asia/Tehran", "Asia/Tokyo", "Atlantic/Azores", "Atlantic/Reykjavik", "Australia/Adelaide",
    "Australia/Brisbane", "Australia/Melbourne", "Australia/Perth", "Australia/Sydney",
    "Europe/Amsterdam", "Europe/Athens", "Europe/Berlin", "Europe/Brussels", "Europe/Bucharest",
    "Europe/Budapest", "Europe/Copenhagen", "Europe/Dublin", "Europe/Helsinki", "Europe/Istanbul",
    "Europe/Kyiv", "Europe/Lisbon", "Europe/London", "Europe/Madrid", "Europe/Moscow",
    "Europe/Oslo", "Europe/Paris", "Europe/Prague", "Europe/Rome", "Europe/Stockholm",
    "Europe/Vienna", "Europe/Warsaw", "Europe/Zurich", "Pacific/Auckland", "Pacific/Fiji",
    "Pacific/Honolulu",
]

# Abbreviations by index; entries refer to them by position.
ABBREVIATIONS = [
    "UTC", "EET", "EEST", "SAST", "WAT", "EAT", "AHST", "AHDT", "YST", "AKST", "AKDT", "-03",
    "-02", "-05", "-04", "CST", "CDT", "MST", "MDT", "AST", "ADT", "PST", "PDT", "EST", "EDT",
    "NST", "NDT", "NDDT", "+07", "+06", "+04", "HKT", "HKST", "WIB", "IST", "IDT", "+0430",
    "+05", "PKT", "PKST", "+0530", "+0545", "+03", "KST", "KDT", "+0730", "+08", "+0330", "JST",
    "-01", "+00", "WET", "WEST", "GMT", "ACST", "ACDT", "AEST", "AEDT", "AWST", "AWDT", "CET",
    "CEST", "MSK", "MSD", "BST", "NZST", "NZDT", "+12", "+13", "HST",
]

# Other names accepted for zones, in lookup order.
ALIASES = [
    ("Asia/Calcutta", "Asia/Kolkata"), ("Asia/Katmandu", "Asia/Kathmandu"),
    ("Asia/Saigon", "Asia/Bangkok"), ("Australia/Canberra", "Australia/Sydney"),
    ("Australia/NSW", "Australia/Sydney"), ("Brazil/East", "America/Sao_Paulo"),
    ("Canada/Eastern", "America/Toronto"), ("Egypt", "Africa/Cairo"), ("Eire", "Europe/Dublin"),
    ("Etc/GMT", "UTC"), ("Etc/UTC", "UTC"), ("Europe/Kiev", "Europe/Kyiv"),
    ("GB", "Europe/London"), ("GB-Eire", "Europe/London"), ("GMT", "UTC"),
    ("Hongkong", "Asia/Hong_Kong"), ("Israel", "Asia/Jerusalem"), ("Japan", "Asia/Tokyo"),
    ("Mexico/General", "America/Mexico_City"), ("NZ", "Pacific/Auckland"),
    ("Poland", "Europe/Warsaw"), ("Portugal", "Europe/Lisbon"), ("Singapore", "Asia/Singapore"),
    ("Turkey", "Europe/Istanbul"), ("US/Central", "America/Chicago"),
    ("US/Eastern", "America/New_York"), ("US/Mountain", "America/Denver"),
    ("US/Pacific", "America/Los_Angeles"), ("Universal", "UTC"), ("Zulu", "UTC"),
]

TABLE_START = 0  # 1970-01-01T00:00:00Z
TABLE_END = calendar.timegm((2050, 1, 1, 0, 0, 0))  # exclusive: transitions of 2049 are the last


class LocalType:
    def __init__(self, offset, daylight, abbreviation):
        self.offset = offset
        self.daylight = daylight
        self.abbreviation = abbreviation


def read_tzif(path):
    """Returns (transitions, types, footer): transitions as (time, type index)."""
    data = path.read_bytes()
    if data[:4] != b"TZif":
        sys.exit(f"{path}: not a TZif file")
    version = data[4]
    counts = struct.unpack(">6l", data[20:44])
    isut, isstd, leap, time_count, type_count, char_count = counts
    v1_size = time_count * 5 + type_count * 6 + char_count + leap * 8 + isstd + isut
    if version < ord("2"):
        sys.exit(f"{path}: version 1 files carry no 64-bit data")

    # The 64-bit block follows the 32-bit one, with its own header.
    position = 44 + v1_size
    if data[position:position + 4] != b"TZif":
        sys.exit(f"{path}: missing the 64-bit header")
    isut, isstd, leap, time_count, type_count, char_count = struct.unpack(
        ">6l", data[position + 20:position + 44])
    position += 44
    times = struct.unpack(f">{time_count}q", data[position:position + time_count * 8])
    position += time_count * 8
    indices = data[position:position + time_count]
    position += time_count
    types = []
    raw_types = []
    for i in range(type_count):
        offset, daylight, designation = struct.unpack(">lBB", data[position + i * 6:position + i * 6 + 6])
        raw_types.append((offset, daylight, designation))
    position += type_count * 6
    chars = data[position:position + char_count]
    position += char_count + leap * 12 + isstd + isut
    for offset, daylight, designation in raw_types:
        end = chars.index(b"\0", designation)
        types.append(LocalType(offset, bool(daylight), chars[designation:end].decode("ascii")))
    footer = data[position:].strip(b"\n").decode("ascii")
    return list(zip(times, indices)), types, footer


def parse_posix_tz(text):
    """Parses a POSIX TZ string into (standard type, daylight type or None, start rule, end rule)."""
    position = 0

    def name():
        nonlocal position
        if text[position] == "<":
            end = text.index(">", position)
            value = text[position + 1:end]
            position = end + 1
            return value
        match = re.compile(r"[A-Za-z]+").match(text, position)
        position = match.end()
        return match.group(0)

    def duration(allow_sign=True):
        nonlocal position
        match = re.compile(r"([+-]?)(\d+)(?::(\d+))?(?::(\d+))?").match(text, position)
        if not match:
            raise ValueError(f"bad time in TZ string {text!r}")
        position = match.end()
        seconds = int(match.group(2)) * 3600 + int(match.group(3) or 0) * 60 + int(match.group(4) or 0)
        return -seconds if match.group(1) == "-" else seconds

    standard_name = name()
    standard = LocalType(-duration(), False, standard_name)  # POSIX offsets count west of UTC
    if position == len(text):
        return standard, None, None, None
    daylight_name = name()
    if position < len(text) and text[position] != ",":
        daylight_offset = -duration()
    else:
        daylight_offset = standard.offset + 3600
    daylight = LocalType(daylight_offset, True, daylight_name)

    def rule():
        nonlocal position
        if text[position] != ",":
            raise ValueError(f"missing rule in TZ string {text!r}")
        position += 1
        match = re.compile(r"M(\d+)\.(\d)\.(\d)|J(\d+)|(\d+)").match(text, position)
        position = match.end()
        at = 7200
        if position < len(text) and text[position] == "/":
            position += 1
            at = duration()
        return match.groups(), at

    start = rule()
    end = rule()
    return standard, daylight, start, end


def rule_day(year, groups):
    """Day of the year (1 = January 1) on which a TZ-string rule falls."""
    month, week, weekday, julian, zero_based = groups
    if month is not None:
        month, week, weekday = int(month), int(week), int(weekday)
        first_weekday = (calendar.weekday(year, month, 1) + 1) % 7  # 0 = Sunday
        day = 1 + (weekday - first_weekday) % 7 + (week - 1) * 7
        days_in_month = calendar.monthrange(year, month)[1]
        while day > days_in_month:
            day -= 7
        return sum(calendar.monthrange(year, m)[1] for m in range(1, month)) + day
    if julian is not None:
        day = int(julian)  # 1..365, February 29 never counted
        return day + 1 if calendar.isleap(year) and day >= 60 else day
    return int(zero_based) + 1


def rule_transitions(footer, year):
    """The two transitions of a year by the closing rule, as (UTC time, type), in time order."""
    standard, daylight, start, end = parse_posix_tz(footer)
    if daylight is None:
        return []
    result = []
    # The start of daylight time is read in standard time, its end in daylight time.
    for (groups, at), before, after in ((start, standard, daylight), (end, daylight, standard)):
        midnight = calendar.timegm((year, 1, 1, 0, 0, 0)) + (rule_day(year, groups) - 1) * 86400
        result.append((midnight + at - before.offset, after))
    return sorted(result, key=lambda item: item[0])


def zone_entries(path):
    """The zone's entries: (start, LocalType) from 1970 through 2049."""
    transitions, types, footer = read_tzif(path)

    # The state at the table's start: the last transition at or before it, or
    # the first local type when every transition is later.
    initial = types[0]
    for time, index in transitions:
        if time <= TABLE_START:
            initial = types[index]
    entries = [(TABLE_START, initial)]
    for time, index in transitions:
        if TABLE_START < time < TABLE_END:
            entries.append((time, types[index]))

    # Past the explicit data, the closing rule gives the transitions.
    last_explicit = transitions[-1][0] if transitions else TABLE_START
    if footer and last_explicit < TABLE_END:
        first_year = max(1970, int(year_of(last_explicit)))
        for year in range(first_year, 2050):
            for time, local in rule_transitions(footer, year):
                if last_explicit < time < TABLE_END and time > TABLE_START:
                    entries.append((time, local))

    # Keep only changes of what a reader sees.
    result = []
    for time, local in entries:
        key = (local.offset, local.daylight, local.abbreviation)
        if result and (result[-1][1].offset, result[-1][1].daylight, result[-1][1].abbreviation) == key:
            continue
        result.append((time, local))
    return without_negative_daylight(result)


def year_of(time):
    return datetime.datetime.fromtimestamp(time, datetime.timezone.utc).year


def without_negative_daylight(entries):
    """Rewrites daylight periods that lower the offset as standard time, and the
    period that follows each of them (the higher offset) as daylight time."""
    result = []
    previous_was_negative = False
    for i, (time, local) in enumerate(entries):
        daylight = local.daylight
        negative = daylight and i > 0 and local.offset < entries[i - 1][1].offset
        if negative:
            daylight = False
        elif previous_was_negative and not daylight and local.offset > entries[i - 1][1].offset:
            daylight = True
        previous_was_negative = negative
        result.append((time, LocalType(local.offset, daylight, local.abbreviation)))
    return result


def tzdata_version(zoneinfo):
    """The release named at the top of the machine's tzdata.zi, or "unknown"."""
    try:
        first = (zoneinfo / "tzdata.zi").read_text().splitlines()[0]
    except (OSError, IndexError):
        return "unknown"
    match = re.match(r"# version (\S+)", first)
    return match.group(1) if match else "unknown"


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def generate(zoneinfo):
    lines = []
    zone_rows = []
    total = 0
    for name in ZONES:
        entries = zone_entries(zoneinfo / name)
        zone_rows.append((name, total, len(entries)))
        lines.append(f"    // {name}")
        previous = 0
        row = []
        for time, local in entries:
            if local.abbreviation not in ABBREVIATIONS:
                sys.exit(f"{name}: abbreviation {local.abbreviation!r} is not in the list")
            index = ABBREVIATIONS.index(local.abbreviation)
            daylight = "true" if local.daylight else "false"
            row.append(f"{{{time - previous}, {local.offset}, {index}, {daylight}}},")
            previous = time
            if len(row) == 4:
                lines.append("    " + " ".join(row))
                row = []
        if row:
            lines.append("    " + " ".join(row))
        total += len(entries)
        print(f"{name}: {len(entries)}")
    print(f"total: {total}")

    out = []
    out.append("// Generated by scripts/gen_tz_table.py from the IANA time-zone files of")
    out.append(f"// the machine it ran on (tzdata {tzdata_version(zoneinfo)}); do not edit. To regenerate:")
    out.append("//     python3 scripts/gen_tz_table.py")
    out.append("// Entries: {seconds after the previous entry's start, offset east of UTC,")
    out.append("//           abbreviation index, daylight}.")
    out.append('#include "zone_table.hpp"')
    out.append("")
    out.append("namespace hv::tz::table {")
    out.append("")
    out.append(f"constexpr std::string_view abbreviation_texts[{len(ABBREVIATIONS)}] = {{")
    for i in range(0, len(ABBREVIATIONS), 10):
        out.append("    " + " ".join(cpp_string(a) + "," for a in ABBREVIATIONS[i:i + 10]))
    out.append("};")
    out.append("")
    out.append(f"constexpr Entry entry_list[{total}] = {{")
    out.extend(lines)
    out.append("};")
    out.append("")
    out.append(f"constexpr Zone zone_list[{len(ZONES)}] = {{")
    for name, first, count in zone_rows:
        out.append(f"    {{{cpp_string(name)}, {first}, {count}}},")
    out.append("};")
    out.append("")
    out.append(f"constexpr Alias alias_list[{len(ALIASES)}] = {{")
    for alias, zone in ALIASES:
        if zone not in ZONES:
            sys.exit(f"alias {alias} names an unknown zone {zone}")
        out.append(f"    {{{cpp_string(alias)}, {cpp_string(zone)}}},")
    out.append("};")
    out.append("")
    out.append("std::span<const std::string_view> abbreviations() { return abbreviation_texts; }")
    out.append("std::span<const Entry> entries() { return entry_list; }")
    out.append("std::span<const Zone> zones() { return zone_list; }")
    out.append("std::span<const Alias> aliases() { return alias_list; }")
    out.append("")
    out.append("} // namespace hv::tz::table")
    return "\n".join(out) + "\n"


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zoneinfo", default="/usr/share/zoneinfo", type=pathlib.Path)
    parser.add_argument("--output", default=root / "components/tz/src/zone_table.cpp", type=pathlib.Path)
    args = parser.parse_args()
    args.output.write_text(generate(args.zoneinfo))


if __name__ == "__main__":
    main()
