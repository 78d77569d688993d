// The SQL engine's handle on one database: the schema and rows, the snapshot stack of
// an open transaction and its savepoints, the clock and random state that SQL
// functions see, and the change counters. SQL text goes in through `execute`,
// `execute_one` and `query`; every statement passes through `run`, which settles a
// failing statement by undoing it, keeping its partial effect or rolling the
// transaction back. A Database copies as a deep copy (tables and indexes stay shared
// until one side writes) and has one JSON form, which is also its fingerprint.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/base/digest.hpp"
#include "hv/json/forward.hpp"
#include "hv/sql/ast.hpp"
#include "hv/sql/error.hpp"
#include "hv/sql/schema.hpp"
#include "hv/sql/schema_listing.hpp"
#include "hv/sql/value.hpp"

namespace hv::sql {

// The result of one statement.
struct Output {
    std::vector<std::string> columns;
    std::vector<Row> rows;
    std::uint64_t changes = 0; // rows an INSERT, UPDATE or DELETE changed itself
    bool query_plan = false;   // rows are (id, parent, notused, detail) of EXPLAIN QUERY PLAN
    friend bool operator==(const Output&, const Output&) = default;
};

// One column of a table or view as PRAGMA table_info shows it.
struct ColumnInfo {
    std::string name;
    std::string decl_type;
    std::optional<std::string> dflt_value;
    std::uint32_t pk = 0; // 1-based place in the PRIMARY KEY, 0 when not in it
    bool not_null = false;
    friend bool operator==(const ColumnInfo&, const ColumnInfo&) = default;
};

// A snapshot of the savepoint stack: the SAVEPOINT name (none for BEGIN) and the State
// when it was pushed.
using Snapshot = std::pair<std::optional<std::string>, State>;

struct Database {
    State state;
    std::vector<Snapshot> savepoints; // oldest first; a transaction is open when not empty
    std::int64_t now_us = 0;          // what 'now' means; set by the owner
    std::uint64_t rng = 0;            // random() state, carried from statement to statement
    std::int64_t last_insert_rowid = 0;
    std::int64_t changes = 0;
    std::int64_t total_changes = 0;

    // Runs every statement of the text in order; the first failure ends the call (an
    // offset counts from the start of the text). One Output per statement that ran.
    Result<std::vector<Output>> execute(std::string_view sql);
    // Parses the whole text, then runs its one statement with the parameters; two or
    // more statements fail with "only one statement may be prepared at a time" and
    // none runs. An empty text gives an empty Output.
    Result<Output> execute_one(std::string_view sql, std::span<const Value> params = {});
    // `execute`, and the last Output (an empty one when no statement ran).
    Result<Output> query(std::string_view sql);
    // Runs one parsed statement and settles its effect.
    Result<Output> run(const Stmt& statement, std::span<const Value> params = {});
    // Brings back the State of the oldest snapshot and closes the transaction; nothing
    // when none is open.
    void rollback_all();

    bool is_table(std::string_view name) const;
    // Whether a table of that name exists and is not WITHOUT ROWID.
    bool has_rowid(std::string_view name) const;

    // The schema objects with their CREATE texts, in creation order.
    std::vector<SchemaEntry> schema() const;
    // The columns of a table or view; none when neither has the name (or the view's
    // query no longer runs).
    std::optional<std::vector<ColumnInfo>> table_info(std::string_view name) const;
    // Answers PRAGMA name (in ASCII lower case) with its optional argument; never fails
    // for a name or argument, and an unknown name gives an empty Output.
    Result<Output> pragma(std::string_view name, const std::optional<PragmaArg>& arg);
    // The triggers of a table as (name, CREATE TRIGGER text), in creation order.
    std::vector<std::pair<std::string, std::string>> triggers_of(std::string_view table) const;
};
// Reading checks `state` and every snapshot's State as the State's own reader does.
HV_JSON_DECLARE(Database);

// The database's compact JSON text, and the same bytes streamed into a digest.
std::string to_json(const Database& database);
void write_fingerprint(Digest& digest, const Database& database);
// A database from its JSON text (an object, or the array of its seven fields).
std::expected<Database, std::string> database_from_json(std::string_view text);

} // namespace hv::sql
