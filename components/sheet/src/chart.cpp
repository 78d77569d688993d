/*
 * Fixes the JSON form of charts and automatic filters and reads a chart kind from a lower-case
 * word.
 */
#include "hv/sheet/chart.hpp"

#include "hv/json/record.hpp"
#include "json_forms.hpp"

namespace hv::sheet {

HV_SHEET_ENUM(ChartKind,
    { ChartKind::Column, "Column" },
    { ChartKind::Bar, "Bar" },
    { ChartKind::Line, "Line" },
    { ChartKind::Pie, "Pie" })

std::optional<ChartKind> parse_chart_kind(std::string_view word)
{
    // The match is exact and case-sensitive, so the JSON spelling "Column" is not accepted here.
    if (word == "column")
        return ChartKind::Column;
    if (word == "bar")
        return ChartKind::Bar;
    if (word == "line")
        return ChartKind::Line;
    if (word == "pie")
        return ChartKind::Pie;
    return std::nullopt;
}

// Written as an array, so the order of these four fields is part of the format.
HV_JSON_RECORD(ChartOffsets, record("ChartOffsets").as_array("an array of length 4"),
    HV_FIELD(from_col), HV_FIELD(from_row), HV_FIELD(to_col), HV_FIELD(to_row))

HV_JSON_RECORD(Chart, "Chart",
    HV_FIELD(kind),
    HV_FIELD(range),
    HV_FIELD(title),
    HV_FIELD(anchor),
    HV_FIELD(cols),
    HV_FIELD(rows),
    HV_FIELD(offsets).or_default())

HV_JSON_RECORD(AutoFilter, "AutoFilter", HV_FIELD(range), HV_FIELD(hidden))

} // namespace hv::sheet
