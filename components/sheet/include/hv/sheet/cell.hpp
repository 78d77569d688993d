// A cell's entry on a sheet: what was entered (a constant value or a formula), the
// value the workbook last computed for it, and its style. A cell without an entry is
// an empty input with the empty value and the default style.
#pragma once

#include <variant>

#include "hv/json/forward.hpp"
#include "hv/sheet/expr.hpp"
#include "hv/sheet/style.hpp"
#include "hv/sheet/value.hpp"

namespace hv::sheet {

// What was entered: {"Value": value} or {"Formula": "SUM(A1:A3)*2"}. A constant never
// equals a formula, whatever they show.
struct Input {
    std::variant<Value, Formula> data;

    Input() = default;
    Input(Value value) : data(std::move(value)) { }
    Input(Formula formula) : data(std::move(formula)) { }

    const Value* if_value() const { return std::get_if<Value>(&data); }
    const Formula* if_formula() const { return std::get_if<Formula>(&data); }
};
HV_JSON_DECLARE(Input);

// Equal when the inputs, the values (numbers by their bits) and the styles are.
struct CellData {
    Input input;
    Value value;
    Style style;

    CellData clone() const { return *this; }
};
HV_JSON_DECLARE(CellData);

} // namespace hv::sheet
