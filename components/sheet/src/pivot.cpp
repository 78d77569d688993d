#include "hv/sheet/pivot.hpp"

#include "hv/json/record.hpp"
#include "json_forms.hpp"

namespace hv::sheet::pivot {

HV_SHEET_ENUM(PivotStyle,
    { PivotStyle::Excel, "Excel" },
    { PivotStyle::Calc, "Calc" },
    { PivotStyle::Sheets, "Sheets" })

HV_SHEET_ENUM(Agg,
    { Agg::Sum, "Sum" },
    { Agg::Count, "Count" },
    { Agg::Average, "Average" },
    { Agg::Max, "Max" },
    { Agg::Min, "Min" })

// The first eight members are required; the last four may be missing (an array may
// end after eight elements).
HV_JSON_RECORD(Pivot, "Pivot",
    HV_FIELD(name),
    HV_FIELD(source_sheet),
    HV_FIELD(source),
    HV_FIELD(at),
    HV_FIELD(rows),
    HV_FIELD(cols),
    HV_FIELD(values),
    HV_FIELD(filters),
    HV_FIELD(hidden).or_default(),
    HV_FIELD(style).or_default(),
    field("auto", &Pivot::automatic).or_default(),
    HV_FIELD(extent))

} // namespace hv::sheet::pivot
