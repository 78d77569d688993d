#include "hv/sheet/cell.hpp"

#include "hv/json/record.hpp"

namespace hv::sheet {

namespace {

bool default_style(const Style& style) { return style.is_default(); }

} // namespace

HV_JSON_EXTERNAL_UNION(Input, &Input::data, newtype_variant<Value>("Value"), newtype_variant<Formula>("Formula"))

// A cell with the default style has no "style" member; one without it reads with the
// default style.
HV_JSON_RECORD(CellData, "CellData",
    HV_FIELD(input),
    HV_FIELD(value),
    HV_FIELD(style).or_default().omit_if(default_style))

} // namespace hv::sheet
