// The schema listing of a state: its stored objects with their CREATE texts in
// creation order, as the schema table of a database file holds them and as sqlite_schema
// shows them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hv/sql/schema.hpp"

namespace hv::sql {

struct SchemaEntry {
    std::string kind; // "table", "index", "view" or "trigger"
    std::string name;
    std::string tbl_name;
    std::optional<std::string> sql; // none for the indexes of constraints
    friend bool operator==(const SchemaEntry&, const SchemaEntry&) = default;
};

// Every object a database file stores, by creation ordinal: tables that are not
// temporary, their indexes (but not the primary key of a WITHOUT ROWID table, which is
// the table's own b-tree), views, and triggers that are not temporary. Never fails.
std::vector<SchemaEntry> schema(const State& state);

// The rows of sqlite_schema (type, name, tbl_name, rootpage, sql), one per entry of
// `schema`, with the root pages the file writer would give tables and indexes now.
std::vector<Row> schema_rows(const State& state);
// The same rows with the root pages of a layout already made (object key to page).
std::vector<Row> schema_rows(const State& state, const std::map<std::string, std::uint32_t>& roots);

} // namespace hv::sql
