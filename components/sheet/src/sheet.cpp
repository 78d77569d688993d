#include "hv/sheet/sheet.hpp"

#include "hv/json/record.hpp"

namespace hv::sheet {

// "name" and "cells" are required; the other seven default when missing, and only
// "filter" takes null (no autofilter).
HV_JSON_RECORD(Sheet, "Sheet",
    HV_FIELD(name),
    HV_FIELD(cells),
    HV_FIELD(col_widths).or_default(),
    HV_FIELD(freeze).or_default(),
    HV_FIELD(filter),
    HV_FIELD(charts).or_default(),
    HV_FIELD(merges).or_default(),
    HV_FIELD(conditional).or_default(),
    HV_FIELD(pivots).or_default())

} // namespace hv::sheet

namespace hv::json {

using hv::sheet::CellData;
using hv::sheet::CellMap;
using Pairs = std::vector<std::pair<hv::sheet::Cell, CellData>>;

void Codec<CellMap>::write(Writer& w, const CellMap& cells)
{
    w.begin_array();
    for (auto& [cell, data] : cells) {
        w.begin_array();
        Codec<hv::sheet::Cell>::write(w, cell);
        Codec<CellData>::write(w, data);
        w.end_array();
    }
    w.end_array();
}

// The pairs in any order; of pairs naming one address, the last one's data stays.
void Codec<CellMap>::read(ValueReader j, CellMap& cells)
{
    Pairs pairs;
    Codec<Pairs>::read(j, pairs);
    cells.clear();
    for (auto& [cell, data] : pairs)
        cells.insert_or_assign(cells.end(), cell, std::move(data));
}

void Codec<CellMap>::read(TextReader& r, CellMap& cells)
{
    if (r.peek() != '[')
        r.fail_invalid_type("a sequence");
    cells.clear();
    r.enter();
    bool first = true;
    while (r.next_element(first)) {
        std::pair<hv::sheet::Cell, CellData> pair;
        Codec<std::pair<hv::sheet::Cell, CellData>>::read(r, pair);
        cells.insert_or_assign(cells.end(), pair.first, std::move(pair.second));
    }
    r.leave();
}

Value Codec<CellMap>::to_value(const CellMap& cells)
{
    Array pairs;
    pairs.reserve(cells.size());
    for (auto& [cell, data] : cells)
        pairs.push_back(Value(Array { Codec<hv::sheet::Cell>::to_value(cell), Codec<CellData>::to_value(data) }));
    return Value(std::move(pairs));
}

} // namespace hv::json
