// Schema statements that the file reader also replays: CREATE INDEX, which builds the
// index's entries from its table's rows, and CREATE TRIGGER, which checks the
// statement and stores the trigger (firing it is the data-change code's business).
#pragma once

#include "hv/sql/ast.hpp"
#include "hv/sql/error.hpp"
#include "hv/sql/schema.hpp"

namespace hv::sql::dml {

// Adds the index with entries for every row of its table and raises the schema
// cookie. IF NOT EXISTS on a taken name does nothing. Fails on a taken name, a WHERE
// clause, a view, an unknown table, column or collation, and (code 19) duplicate keys
// of a UNIQUE index; on failure the state keeps only the ordinal it took.
Result<void> create_index(State& state, const CreateIndex& statement);

} // namespace hv::sql::dml

namespace hv::sql::trigger {

// Checks the trigger's name, target and timing and stores it, raising the schema
// cookie. IF NOT EXISTS on a taken name does nothing.
Result<void> create(State& state, const CreateTrigger& statement);

} // namespace hv::sql::trigger
