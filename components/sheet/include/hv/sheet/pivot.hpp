// Pivot tables: where a table's source data lie, which of their columns (fields, by
// offset from the source's first column) are row, column, data and page fields, which
// items are hidden, the product wording of the report and where it was last written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/sheet/address.hpp"

namespace hv::sheet::pivot {

enum class PivotStyle : std::uint8_t { Excel, Calc, Sheets };
HV_JSON_DECLARE_ENUM(PivotStyle);

enum class Agg : std::uint8_t { Sum, Count, Average, Max, Min };
HV_JSON_DECLARE_ENUM(Agg);

struct Pivot {
    std::string name;
    std::string source_sheet;
    Range source; // the header row, then the data rows
    Cell at;      // the top-left cell of the table proper
    std::vector<std::uint64_t> rows;
    std::vector<std::uint64_t> cols;
    std::vector<std::pair<std::uint64_t, Agg>> values;
    std::vector<std::uint64_t> filters;
    std::map<std::uint64_t, std::set<std::string>> hidden; // labels of hidden items per field
    PivotStyle style = PivotStyle::Excel;
    bool automatic = false; // "auto": rewritten when the workbook refreshes its tables
    std::optional<Range> extent; // the area the last written report covers

    Pivot clone() const { return *this; }
};
HV_JSON_DECLARE(Pivot);

} // namespace hv::sheet::pivot
