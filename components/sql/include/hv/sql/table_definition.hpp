// Table definitions: a parsed CREATE TABLE turned into a `Table` and the indexes its
// PRIMARY KEY and UNIQUE constraints need, and the width estimate of a declared type
// that the planner adds up to prefer narrow indexes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hv/sql/schema.hpp"

namespace hv::sql {

struct TableDefinition {
    Table table;                // no rows
    std::vector<Index> indexes; // the implicit indexes in constraint order, no entries
};

// The table of the statement, with `sql` as its stored text. Takes the table's ordinal
// and then one per implicit index from the state's counter; the caller stores the
// results. Fails with the definition's first fault ("duplicate column name: a", ...);
// a failure before the ordinals are taken leaves the state as it was.
Result<TableDefinition> build_table(State& state, const CreateTable& statement, std::string sql);

// The estimated width of a column of that declared type, an integer counting 1: 1 to
// 255.
std::uint8_t size_estimate(std::string_view declared_type);

} // namespace hv::sql
