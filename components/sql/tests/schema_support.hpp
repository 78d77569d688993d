// States for the schema and file tests, made from CREATE statements as the statement
// driver makes them, with rows stored straight into the tables.
#pragma once

#include <string_view>

#include "hv/sql/schema.hpp"

namespace sqltest {

// Runs the CREATE TABLE, INDEX, VIEW and TRIGGER statements of the text on the state;
// a failure is a test failure.
void create(hv::sql::State& state, std::string_view sql);
hv::sql::State state_of(std::string_view sql);

// Stores the row under the rowid and rebuilds the table's indexes.
void put_row(hv::sql::State& state, std::string_view table, std::int64_t rowid, hv::sql::Row row);

// The result of a statement that must not fail.
hv::sql::Result<void> run(hv::sql::State& state, std::string_view sql);

} // namespace sqltest
