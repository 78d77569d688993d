// The planner's answer before it becomes a list of rowids: either every row in scan
// order (which the FROM-clause builder reads straight from the table) or the rowids
// of the chosen path.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "hv/sql/exec.hpp"

namespace hv::sql::exec::plan {

struct Candidates {
    bool all = false; // every row, in scan order
    std::vector<std::int64_t> ids;
};

Candidates candidates(const Ctx& ctx, const Table& table, std::string_view label, std::span<const Expr* const> terms,
    std::span<const ColMeta> earlier, const Scope* scope, bool note, std::span<const LaterItem> later);

} // namespace hv::sql::exec::plan
