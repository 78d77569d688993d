// What the data-change statements share inside the library.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "hv/sql/dml.hpp"

namespace hv::sql::dml {

// Every column name the assignments name, in statement order, repeats included: what
// UPDATE OF lists are matched against.
std::vector<std::string> assigned_names(const std::vector<Assignment>& assignments);

// The source rows of an INSERT, all computed now, each expression without a current
// row; true for DEFAULT VALUES (one row with no values).
Result<std::pair<std::vector<Row>, bool>> source_rows(const eval::Ctx& ctx, eval::Env& env, const InsertSource& source);

// A view target: "cannot modify v because it is a view" without an INSTEAD OF
// trigger.
SqlError view_target(const State& state, const std::string& key, const std::string& name);

// The table an INSERT, UPDATE or DELETE changes: its key and the table as the
// statement begins; a view target fails as `view_target` says, and a table that may
// not be changed as `guard_writable` says. No handle is kept, so
// that writes change a table no snapshot shares in place: the table's description
// stays valid for the statement (a copy made on write leaves the shared original
// alive), its rows are read afresh after every write.
struct StatementTable {
    std::string key;
    const Table* table = nullptr;
};
Result<StatementTable> statement_table(const State& state, const std::string& name);

// The text of the first CHECK the row (full width, stored under `rowid`) fails, or
// none; its evaluation error.
Result<const std::string*> failed_check(const eval::Ctx& ctx, const Table& table, const Row& row,
    std::int64_t rowid, const ParsedChecks& checks);
// What a UNIQUE failure names: "t.id" (or "t.rowid"), or the index's "t.a, t.b".
std::string rowid_label(const Table& table);
std::string index_label(const Table& table, const Index& index);

// "database or disk is full" (code 13).
SqlError disk_full();
// The bytes of encoded rows all tables hold.
std::int64_t database_bytes(const State& state);

} // namespace hv::sql::dml
