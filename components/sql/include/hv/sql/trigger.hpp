// What firing a trigger needs besides its stored record: reading the record's text
// back, the row images (OLD and NEW) a change hands over, and the replacement of a
// program's OLD and NEW references by the row's values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/sql/ast.hpp"
#include "hv/sql/dml.hpp"
#include "hv/sql/error.hpp"
#include "hv/sql/eval.hpp"
#include "hv/sql/schema.hpp"
#include "hv/sql/schema_change.hpp"
#include "hv/sql/value.hpp"

namespace hv::sql::trigger {

// A trigger's stored text parsed again; a parse error as the parser reports it, and
// "malformed database schema: a trigger is not a trigger" for a text whose first
// statement is not CREATE TRIGGER. Later statements are dropped.
Result<CreateTrigger> parse(std::string_view sql);

// Whether any trigger belongs to the table or view `name` (any case).
bool any(const State& state, std::string_view name);

// One column of a row image.
struct ImageColumn {
    std::string name;
    std::optional<Affinity> affinity;
    Collation collation = Collation::Binary;
};

// A row as a trigger sees it (OLD or NEW). `values` may be shorter than `columns`:
// the missing values read as NULL.
struct Image {
    std::optional<std::int64_t> rowid; // absent for WITHOUT ROWID tables and view rows
    std::vector<ImageColumn> columns;
    Row values;

    static Image of_table(const Table& table, const Row& row, std::int64_t rowid);
};

// A view row under the view's column descriptions.
Image view_image(std::span<const eval::ColMeta> columns, const Row& row);

// Replace, in place and anywhere (subqueries included), every column reference
// qualified OLD or NEW by a constant holding that image's value with its column's
// affinity and collation; rowid, oid and _rowid_ name the image's rowid. A reference
// whose image is absent (null) or that names no column of it stays as it is.
void expr_mut(Expr& expr, const Image* old_row, const Image* new_row);
void select_mut(Select& select, const Image* old_row, const Image* new_row);
void core_mut(SelectCore& core, const Image* old_row, const Image* new_row);
void from_mut(FromItem& from, const Image* old_row, const Image* new_row);
// The same for one statement of a trigger program (SELECT, INSERT, UPDATE, DELETE);
// other statements are left as they are.
void body_mut(Stmt& statement, const Image* old_row, const Image* new_row);

// The change a trigger is fired for; an UPDATE carries the names it assigns (in
// statement order), which UPDATE OF lists are matched against.
struct Event {
    enum class Kind : std::uint8_t { Insert, Update, Delete } kind;
    std::vector<std::string> columns;
};

// Fires the triggers of `timing` and `event` on the table or view `name`, newest
// first, with the row's images (INSERT only NEW, DELETE only OLD, UPDATE both). A
// trigger whose program is already running is passed over; more than 1000 nested
// programs fail with "too many levels of trigger recursion". Programs run through the
// same executors as top-level statements, sharing the scope's Env; their changes reach
// total_changes but not the statement's own count, and each program's end restores
// last_insert_rowid. False when a program ended with RAISE(IGNORE): the caller leaves
// the row alone and fires nothing after.
Result<bool> fire(State& state, const dml::ExecScope& scope, std::string_view name, TriggerTiming timing,
    const Event& event, const Image* old_row, const Image* new_row);

// Whether the view has an INSTEAD OF trigger for the event (any UPDATE trigger counts
// for UPDATE, whatever its OF list).
Result<bool> instead(const State& state, std::string_view view, Event::Kind event);

// The view's column descriptions and the rows the WHERE selects (all without one),
// seen under the alias when one is given.
Result<eval::Relation> view_rows(const State& state, const dml::ExecScope& scope, const std::string& view,
    const std::optional<std::string>& alias, const std::optional<Expr>& where);

// INSERT into a view: each source row, computed before any trigger fires, becomes a
// NEW row (NULL in the view columns not targeted) for the view's INSTEAD OF INSERT
// triggers. Nothing counts as a change; RETURNING is refused.
Result<Output> insert_view(State& state, const dml::ExecScope& scope, const Insert& statement, const std::string& view);

// The tables and views a query reads, as written, appended in the order met: FROM
// items, and the subqueries and `x IN name` tables of its expressions and WITH
// queries, without the names its WITH clause binds. VALUES, ORDER BY, LIMIT and
// OFFSET are not looked at.
void select_tables(const Select& select, std::vector<std::string>& names);
void from_tables(const FromItem& from, std::vector<std::string>& names);
// The visitor of `Expr::walk` for one node: its subquery's tables, or the table of
// `x IN name`.
void expr_tables(const Expr& node, std::vector<std::string>& names);

// Every trigger of the database, in creation order, must parse and read only tables
// and views that exist: "error in trigger tr: no such table: main.x" otherwise.
Result<void> check_programs(const State& state);

} // namespace hv::sql::trigger
