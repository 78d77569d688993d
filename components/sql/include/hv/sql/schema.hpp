// The schema state of one database: its tables with their rows, its indexes with their
// entries, its views and triggers, and the header values a database file keeps. The
// statement driver and the data-change code read and write a `State`; the file reader
// and writer turn it into a database file image and back; its JSON form travels in
// world snapshots and its text is its fingerprint.
//
// Copying a State is cheap: tables and indexes are shared between copies and copied on
// their first change (`Shared::make_mut`), and their rows and entries live in
// persistent maps, so even that copy shares every row until one is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/base/digest.hpp"
#include "hv/base/shared.hpp"
#include "hv/json/forward.hpp"
#include "hv/sql/ast.hpp"
#include "hv/sql/error.hpp"
#include "hv/sql/ordering.hpp"
#include "hv/sql/persistent_map.hpp"
#include "hv/sql/value.hpp"

namespace hv::sql {

// Affinities and collations are written by their names ("Integer", "NoCase").
HV_JSON_DECLARE_ENUM(Affinity);
HV_JSON_DECLARE_ENUM(Collation);

// Index keys are the same key for equality of maps only when every value is identical
// (1 and 1.0 order together but differ).
struct IdenticalKey {
    bool operator()(const Key& a, const Key& b) const;
};

struct NoValue {
    friend bool operator==(NoValue, NoValue) { return true; }
};

// A table's stored rows by rowid.
using Rows = PersistentMap<std::int64_t, Row>;
// Rows from (rowid, row) pairs in any order; a rowid given twice keeps its later row.
Rows rows_from(std::vector<std::pair<std::int64_t, Row>> rows);
// An index's keys in key order.
using KeySet = PersistentMap<Key, NoValue, std::less<>, IdenticalKey>;

struct Column {
    std::string name;
    std::string decl_type;
    Affinity affinity = Affinity::Blob;
    bool not_null = false;
    std::optional<std::string> default_value; // the DEFAULT expression's text ("default" in JSON)
    Collation collation;
    bool primary_key = false;
};
HV_JSON_DECLARE(Column);

struct ForeignKey {
    std::vector<std::size_t> columns; // child column positions
    std::string parent;               // as written
    std::vector<std::string> parent_columns;
    FkAction on_delete = FkAction::NoAction;
    FkAction on_update = FkAction::NoAction;
};
HV_JSON_DECLARE(ForeignKey);

struct Table {
    std::string name; // as declared
    std::string sql;  // the CREATE TABLE text
    std::vector<Column> columns;
    std::optional<std::size_t> ipk; // the INTEGER PRIMARY KEY column, whose value is the rowid
    bool autoincrement = false;
    std::vector<std::size_t> primary_key; // PRIMARY KEY columns in key order
    std::vector<std::string> checks;
    std::vector<ForeignKey> foreign_keys;
    Rows rows; // a stored row may be shorter or longer than `columns`: read it through full_row
    bool temp = false;
    std::uint64_t ordinal = 0;
    bool without_rowid = false;
    std::vector<std::pair<Collation, bool>> pk_order; // (collation, descending) per key column

    // The encoded size of `rows` and the tree it was measured on: the row writer keeps
    // it in step, and a tree changed elsewhere no longer matches (not part of the
    // table's value: never written, never compared).
    struct SizeCache {
        std::weak_ptr<const void> rows;
        std::uint64_t writes = 0;
        std::int64_t bytes = 0;
    };
    mutable SizeCache size_cache;

    // Whether the name reaches the rowid: rowid, oid or _rowid_ in any ASCII case that
    // no column is called; never in a WITHOUT ROWID table.
    bool is_rowid_name(std::string_view name) const;
    // The row at exactly one value per column, NULL-padded or cut, with the rowid in
    // the INTEGER PRIMARY KEY column.
    Row full_row(std::int64_t rowid, const Row& stored) const;
    // The primary-key positions in key order, then every other position in order: the
    // order of values in a WITHOUT ROWID table's file records.
    std::vector<std::size_t> record_columns() const;
    // The rowids in the order a full scan visits them: ascending, or for a WITHOUT
    // ROWID table by primary key under its collations and directions.
    std::vector<std::int64_t> scan_ids() const;
};
HV_JSON_DECLARE(Table);

enum class IndexOrigin : std::uint8_t {
    Created,    // CREATE INDEX
    Unique,     // a UNIQUE constraint
    PrimaryKey, // a PRIMARY KEY that is not the rowid
};
HV_JSON_DECLARE_ENUM(IndexOrigin);

struct IndexColumn {
    std::size_t column = 0; // position in the table
    Collation collation;
    bool desc = false;
};
HV_JSON_DECLARE(IndexColumn);

struct Index {
    std::string name;
    std::string table; // the table's key (name in ASCII lower case)
    std::vector<IndexColumn> columns;
    bool unique = false;
    IndexOrigin origin = IndexOrigin::Created;
    std::optional<std::string> sql; // none for the indexes of constraints
    std::uint64_t ordinal = 0;
    KeySet entries; // per row: its folded column values, then its rowid

    // The row's key: each index column's value folded by its collation, then the rowid.
    // `row` holds a value at every indexed position (a full row).
    Key key_for(const Row& row, std::int64_t rowid) const;
    // Replaces the entries by the keys of the table's rows.
    void rebuild(const Table& table);
    // The rowids of the entries that begin with the (already folded) prefix, in entry
    // order; a NULL in the prefix matches NULL.
    std::vector<std::int64_t> lookup_prefix(const std::vector<Value>& prefix) const;
    // For a unique index, another row holding the row's key (the smallest such rowid);
    // none for a non-unique index or a key with a NULL.
    std::optional<std::int64_t> conflict(const Row& row, std::int64_t rowid) const;
};
HV_JSON_DECLARE(Index);

struct View {
    std::string name;
    std::string sql;    // the CREATE VIEW text
    std::string select; // the text of its SELECT
    std::vector<std::string> columns;
    std::uint64_t ordinal = 0;
};
HV_JSON_DECLARE(View);

struct Trigger {
    std::string name;
    std::string table; // the key of its table or view
    std::string sql;   // the CREATE TRIGGER text
    std::uint64_t ordinal = 0;
    bool temp = false;
};
HV_JSON_DECLARE(Trigger);

struct State {
    std::map<std::string, Shared<Table>> tables; // all maps keyed by the name in ASCII lower case
    std::map<std::string, Shared<Index>> indexes;
    std::map<std::string, View> views;
    std::map<std::string, Trigger> triggers;
    std::uint64_t next_ordinal = 0; // the last ordinal given out
    std::int64_t user_version = 0;
    bool foreign_keys = false;
    std::uint32_t schema_cookie = 0;
    std::uint32_t change_counter = 0;

    // The table of that name (ASCII case-insensitive), or "no such table: <name>".
    Result<Shared<Table>> table(std::string_view name) const;
    // "table", "index" or "view" when a table, index or view has that name.
    std::optional<std::string_view> name_taken(std::string_view name) const;
    // The indexes of the table, in creation order.
    std::vector<Shared<Index>> indexes_of(std::string_view table) const;
    // The triggers on the table or view, newest first (the order they fire in).
    std::vector<const Trigger*> triggers_on(std::string_view table) const;

    // The counter raised by one: the ordinal of a new object.
    std::uint64_t take_ordinal() { return ++next_ordinal; }
};
// Reading refuses a state whose positions, row widths, entry widths or stored CREATE
// texts do not fit its tables ("invalid value: ..., expected ..."), so no state read
// from JSON can make row or key access go out of range.
HV_JSON_DECLARE(State);

// The map key of a name: ASCII letters lowered, every other byte kept.
std::string name_key(std::string_view name);

// The state's compact JSON text, and the same bytes streamed into a digest.
std::string to_json(const State& state);
void write_fingerprint(Digest& digest, const State& state);
// A state from its JSON text; the message (with its position) on failure.
std::expected<State, std::string> state_from_json(std::string_view text);

} // namespace hv::sql
