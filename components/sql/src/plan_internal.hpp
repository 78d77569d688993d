// The planner's answer before it becomes a list of rowids: either every row in scan
// order (which the FROM-clause builder reads straight from the table) or the rowids
// of the chosen path.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "hv/sql/exec.hpp"

namespace hv::sql::exec::plan {

struct Candidates {
    bool all = false; // every row, in scan order
    std::vector<std::int64_t> ids; // rowid lookups may name rows the table does not hold
    // A covering index scan may give the relation rows themselves (the columns the query
    // reads and the rowid; NULL elsewhere), in index order, instead of rowids.
    bool from_index = false;
    std::vector<Row> rows;
};

struct Choice;

// The access path of one table for one join step, chosen once from what the terms
// and the columns are (never from row values), then run for each left row with that
// row's values as probes.
class Planner {
public:
    // `outer` is the enclosing query's scope, for the columns values may read there.
    Planner(const Ctx& ctx, const Table& table, std::string_view label, std::span<const Expr* const> terms,
        std::span<const ColMeta> earlier, const Scope* outer, std::span<const LaterItem> later);
    ~Planner();
    Planner(const Planner&) = delete;
    Planner& operator=(const Planner&) = delete;

    // Files the plan line and the shape's order flags.
    void record() const;
    // The rows to visit with the probes evaluated in `scope` (none: no row).
    Candidates run(const Scope* scope) const;
    // The same into `out`, whose storage is reused.
    void run_into(const Scope* scope, Candidates& out) const;

private:
    std::unique_ptr<Choice> m_choice;
};

Candidates candidates(const Ctx& ctx, const Table& table, std::string_view label, std::span<const Expr* const> terms,
    std::span<const ColMeta> earlier, const Scope* scope, bool note, std::span<const LaterItem> later);

} // namespace hv::sql::exec::plan
