// Data changes: the row writer with its constraint checks and conflict algorithms,
// rowid allocation and AUTOINCREMENT, INSERT with upsert, UPDATE, DELETE and row
// removal, RETURNING, CREATE TABLE and CREATE VIEW, DROP, and the quoting of names the
// engine writes into SQL. Every operation works on the one `State` in place; a
// statement that fails part way leaves its partial effect for the statement driver
// (`Database::run`) to keep or undo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/base/shared.hpp"
#include "hv/sql/ast.hpp"
#include "hv/sql/database.hpp"
#include "hv/sql/error.hpp"
#include "hv/sql/eval.hpp"
#include "hv/sql/schema.hpp"

namespace hv::sql::dml {

// What one data-changing statement runs with besides the State: its bound parameters,
// the shared environment (counters, clock, random state, work bounds) and the WITH
// bindings. Trigger programs and foreign-key actions get a scope of their own with no
// parameters, the same environment and no bindings.
struct ExecScope {
    std::span<const Value> params;
    eval::Env* env = nullptr;
    std::shared_ptr<const eval::Ctes> ctes;

    // An evaluation context over the state.
    eval::Ctx ctx(const State& state) const;
};

// The result of one row write: the rowid the row was finally stored under, or none
// when the conflict algorithm ignored the row (nothing stored).
using WriteOutcome = std::optional<std::int64_t>;

// A table's CHECK texts with their parsed expressions, and one parsed DEFAULT (or none)
// per column; parsed once per statement.
using ParsedChecks = std::vector<std::pair<std::string, Expr>>;
using ParsedDefaults = std::vector<std::optional<Expr>>;

// A column position, or none for the rowid.
using Slot = std::optional<std::size_t>;

// The most bytes of encoded rows one database holds: the largest file this world
// stores. A write past it fails with "database or disk is full" (code 13).
inline constexpr std::int64_t max_database_bytes = 268'435'456;

// The key of a table the statement may change: "cannot modify v because it is a view",
// "table sqlite_master may not be modified" or "no such table: t" otherwise.
Result<std::string> guard_writable(const State& state, std::string_view name);
// The value as a rowid (INTEGER affinity, then an integer), else "datatype mismatch"
// (code 20).
Result<std::int64_t> as_rowid(const Value& value);
Result<ParsedChecks> parsed_checks(const std::vector<std::string>& checks);
Result<ParsedDefaults> parsed_defaults(const std::vector<Column>& columns);

// Where the rowid of an inserted row came from: the statement (an INTEGER PRIMARY KEY
// value or a rowid column), or the engine's choice.
enum class RowidSource : std::uint8_t {
    Given,
    Chosen,
};

// Stores one new row (`update` false) or the new form of the row at `old_rowid`: NOT
// NULL, CHECK, rowid and UNIQUE checks under the conflict algorithm, the child side of
// the foreign keys, then the store with its index entries and AUTOINCREMENT record.
// `row` holds exactly one value per column. An insert sets the last inserted rowid. A
// chosen rowid that something took during the write is drawn again; a given one fails.
Result<WriteOutcome> write_row(State& state, const ExecScope& scope, const std::string& key, bool update,
    std::int64_t old_rowid, std::int64_t new_rowid, Row row, ConflictAction conflict, const ParsedChecks& checks,
    const ParsedDefaults& defaults, RowidSource source = RowidSource::Given);

// Stores the first column-count values under the rowid with their index entries; no
// check. The key names a table and `values` holds at least one value per column. The
// row's earlier stored form goes to the journal when one is given.
void raw_insert(State& state, const std::string& key, std::int64_t rowid, Row values,
    eval::RowJournal* journal = nullptr);
// Takes the row out of its table and every index of it, no check; the removed row at
// full width, or none when the table or the row does not exist.
std::optional<Row> raw_remove(State& state, const std::string& key, std::int64_t rowid,
    eval::RowJournal* journal = nullptr);

// Puts every row the journal noted back as it was stored, index entries included.
void undo(State& state, const eval::RowJournal& journal);
// Whether any row the journal noted is stored differently now.
bool changed(const State& state, const eval::RowJournal& journal);
// Removes the row after the foreign-key actions its removal causes; a missing row is
// no error. `depth` is the foreign-key cascade depth (0 for a direct removal).
Result<void> delete_row(State& state, eval::Env& env, const std::string& key, std::int64_t rowid, int depth);

// The values of a key: the rowid for a rowid part, else the row's value at the part.
Row key_values(std::int64_t rowid, const Row& row, std::span<const Slot> parts);

// Evaluates a RETURNING list on one written row (full width) and appends the result
// row to the output, naming its columns.
Result<void> returning(const eval::Ctx& ctx, const Table& table, const std::vector<ResultCol>& items,
    std::int64_t rowid, const Row& row, Output& output);

// The rowid of a row inserted without one: past the largest rowid, and for an
// AUTOINCREMENT table past its recorded sequence; "database or disk is full" (code 13)
// when that would pass 2^63 - 1.
Result<std::int64_t> next_rowid(const std::map<std::string, Shared<Table>>& tables, const Table& table);
// Raises the table's sqlite_sequence entry to the rowid (or adds it).
void bump_sequence(std::map<std::string, Shared<Table>>& tables, std::string_view name, std::int64_t rowid,
    eval::RowJournal* journal = nullptr);

// The encoded size of the rows a table holds (kept up to date by the row writer).
std::int64_t stored_bytes(const Table& table);

// ---- statements ---------------------------------------------------------------------

Result<Output> insert(State& state, const ExecScope& scope, const Insert& statement);
// The DO UPDATE of an upsert on the existing row at `rowid`, the proposed row visible
// as excluded.
Result<void> upsert_update(State& state, const ExecScope& scope, const std::string& key, std::int64_t rowid,
    const Row& proposed, const UpsertAction::Update& action, const ParsedChecks& checks,
    const ParsedDefaults& defaults, const std::vector<ResultCol>& items, Output& output);

Result<Output> update(State& state, const ExecScope& scope, const Update& statement);
// The new row and rowid of an assignment list evaluated against `row_scope`, every
// assignment seeing the old values.
Result<std::pair<Row, std::int64_t>> assign(const eval::Ctx& ctx, const Table& table, const eval::Scope& row_scope,
    const std::vector<Assignment>& assignments, const Row& old_row, std::int64_t old_rowid);
// The column (first match, ASCII case-insensitive) or rowid name; "table t has no
// column named x".
Result<Slot> slot(const Table& table, std::string_view name);

Result<Output> delete_from(State& state, const ExecScope& scope, const Delete& statement);

// DROP TABLE, INDEX, VIEW or TRIGGER.
Result<Output> drop(State& state, const ExecScope& scope, const Stmt::Drop& statement);
Result<Output> create_table(State& state, const ExecScope& scope, const CreateTable& statement);
Result<Output> create_view(State& state, const ExecScope& scope, const CreateView& statement);

// ALTER TABLE: RENAME TO, RENAME COLUMN, ADD COLUMN or DROP COLUMN. The records
// change and so do the stored texts that name the table or column, only where a name
// token stands for it; every text must parse back to its record. Every check comes
// before the first change: a failure leaves the State as it was.
Result<Output> alter(State& state, const ExecScope& scope, const AlterTable& statement);
// The CREATE TABLE text without the definition of the column (and its separator), or
// none when the text does not tokenize or holds no such definition.
std::optional<std::string> drop_column_text(std::string_view sql, std::string_view column);

// The name as it stands in SQL text: bare when it is a plain ASCII identifier that is
// not a reserved word, else in double quotes with inner double quotes doubled.
std::string quote_ident(std::string_view name);
// The name in double quotes, inner double quotes doubled.
std::string double_quoted(std::string_view name);

// ---- foreign keys -------------------------------------------------------------------

// The parent a foreign key refers to: the parent table as the State holds it, and one
// key part per child column (the rowid, or a parent column position).
struct ParentKey {
    Shared<Table> parent;
    std::vector<Slot> parts;
};
// "no such table: main.p" without the parent, "foreign key mismatch - "c" referencing
// "p"" when the columns are unknown, of another count or not a unique set.
Result<ParentKey> parent_key(const State& state, const Table& child, const ForeignKey& fk);

// The child side of the table's foreign keys for a written row; `changed` flags the
// columns an update changed (none for an insert: every key is checked).
Result<void> check_child(const State& state, const ExecScope& scope, const Table& table, const Row& row,
    const std::vector<bool>* changed);
// The actions of the foreign keys that refer to a changed or removed parent row.
Result<void> parent_actions(State& state, eval::Env& env, const std::string& key, std::int64_t old_rowid,
    const Row& old_row, const std::optional<std::pair<std::int64_t, Row>>& new_row, int depth);

// Rewrites some columns of one stored row for a foreign-key action (pairs of column
// position and value, up to the shorter list): affinity, NOT NULL, CHECK and UNIQUE
// (the rowid included) as an UPDATE of those columns, then the row moves to the rowid
// its INTEGER PRIMARY KEY now gives. A missing row is passed over; nothing is counted.
// A failed constraint settles the statement as ABORT.
Result<void> set_columns(State& state, eval::Env& env, const std::string& key, std::int64_t rowid,
    std::span<const std::size_t> columns, std::span<const Value> values);
// `set_columns` inside the table's UPDATE triggers.
Result<void> set_columns_fired(State& state, eval::Env& env, const std::string& key, std::int64_t rowid,
    std::span<const std::size_t> columns, std::span<const Value> values);

} // namespace hv::sql::dml
