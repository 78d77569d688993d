// Query execution: a whole SELECT statement (WITH, compounds, ORDER BY, LIMIT and
// OFFSET) run to a materialised `Relation`. `select` is the entry point for top-level
// queries, subqueries, FROM subqueries and view bodies; below it the select core
// (filtering, grouping, projection), the FROM-clause builder with its joins, the index
// planner that picks how each base table is read and files the EXPLAIN QUERY PLAN
// lines, the aggregate functions and recursive common table expressions.
//
// Every statement runs within the work bounds of its `Env` (row steps, bytes of
// intermediate values, nesting depth); past them it fails cleanly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/base/shared.hpp"
#include "hv/sql/ast.hpp"
#include "hv/sql/error.hpp"
#include "hv/sql/eval.hpp"
#include "hv/sql/schema.hpp"

namespace hv::sql::exec {

using eval::ColMeta;
using eval::Ctx;
using eval::Relation;
using eval::Scope;
using eval::Shape;

// The context's schema; an empty one when the context carries none.
const State& schema(const Ctx& ctx);

// ---- relations and joins ------------------------------------------------------------

// A resolved table name: a base table read through the planner, or materialised rows
// (a common table expression, a view, a schema table).
struct Source {
    std::vector<ColMeta> cols;
    std::string label;
    std::optional<Shared<Table>> table;
    std::vector<Row> rows;
};

// The source a table name stands for in this context: a common table expression, a
// base table, a view (its body run again) or a schema table; "no such table: ..."
// otherwise.
Result<Source> source_for(const Ctx& ctx, std::string_view name, const std::optional<std::string>& alias);

// A base table's columns as a relation: the declared ones, then the hidden rowid.
std::vector<ColMeta> table_cols(const Table& table, std::string_view label);
// A stored row as a relation row: full width, then the rowid as an integer.
Row table_row(const Table& table, std::int64_t rowid, const Row& stored);

// A column of a base table in the planner's terms: the rowid (`column` empty; the
// INTEGER PRIMARY KEY column resolves to it) or a column position.
struct Target {
    std::optional<std::size_t> column;
    friend bool operator==(const Target&, const Target&) = default;
};

// Whether the expression is a plain reference to a column of this table (by label),
// given the columns of earlier FROM items.
std::optional<Target> own_column(const Expr& expr, std::string_view label, const Table& table,
    std::span<const ColMeta> earlier);

// Whether any FROM clause of the SELECT (its cores, FROM subqueries and joins; not its
// expressions) names the table.
bool references(const Select& select, std::string_view table);
bool from_references(const FromItem& item, std::string_view table);

// One entry of a flattened FROM clause. `constraint` is null for none.
struct JoinEntry {
    const JoinConstraint* constraint = nullptr;
    JoinKind kind = JoinKind::Cross;
    const FromItem* item = nullptr;
};
// Appends the join entries of a FROM item, left to right; a parenthesised join on the
// right of a join stays one entry.
void flatten(const FromItem& item, std::vector<JoinEntry>& entries, const JoinConstraint* leftmost = nullptr);

// The joined rows of a FROM clause. WHERE terms only narrow the rows the planner
// visits; the caller still filters by WHERE.
Result<Relation> from_relation(const Ctx& ctx, const FromItem& from, const Expr* where, const Scope* outer);

// ---- the planner --------------------------------------------------------------------

// Appends the top-level AND terms of an expression, left to right.
void conjuncts(const Expr& expr, std::vector<const Expr*>& terms);

// A FROM item of the same query level that comes after the table being planned: its
// lower-cased label and, for a base table, the table (its columns are known); other
// items may hold any column name.
struct LaterItem {
    std::string label;
    const Table* table = nullptr;
};

// The rowids to visit for one base table, in visiting order, from the terms that may
// restrict it; every row that satisfies all terms is among them. With `note` set it
// records the plan line and the shape's order flags. Never fails: a probe that cannot
// be evaluated gives every row.
std::vector<std::int64_t> table_candidates(const Ctx& ctx, const Table& table, std::string_view label,
    std::span<const Expr* const> terms, std::span<const ColMeta> earlier, const Scope* scope, bool note,
    std::span<const LaterItem> later = {});

// The logarithmic size estimate (10 per doubling): 0 below 2, LogEst(4) = 20.
std::int32_t log_est(std::uint64_t x);
// The estimated width of an index's entries.
std::int32_t index_width(const Table& table, std::span<const IndexColumn> columns);

using OrderTargets = std::vector<std::pair<Target, bool>>; // (column, descending)
using Delivered = OrderTargets;

// Whether an index holds every needed column; absent needs cover nothing.
bool covers(const Table& table, std::span<const IndexColumn> columns, const std::optional<std::vector<Target>>& needed);
// The order in which a full scan (no index) or an index scan hands out rows.
Delivered delivered(const Table& table, const Index* index);
// Whether that order, with its first `fixed` entries held constant by equality, read
// forwards or backwards, is the wanted order.
bool in_order(const Delivered& order, std::size_t fixed, const OrderTargets& targets);
// Whether that order keeps rows with equal group targets together.
bool in_groups(const Delivered& order, std::size_t fixed, const std::vector<Target>& targets);

// ---- the select core ----------------------------------------------------------------

// A row with its ORDER BY key values.
using KeyedRow = std::pair<Row, Row>;

struct CoreResult {
    std::vector<ColMeta> cols;
    std::vector<KeyedRow> rows;
};

// One core of a SELECT (a VALUES list or a SELECT core), sorted by the given ORDER BY
// terms when there are any.
Result<CoreResult> core(const Ctx& ctx, const SelectCore& core, const Scope* outer, std::span<const OrderTerm> order_by);

// An aliased result column: (alias, its expression).
using Alias = std::pair<std::string, const Expr*>;
// A copy of the expression with unqualified references to result-column aliases (that
// no input column has) replaced by the aliased expressions; subqueries are not entered.
Expr with_aliases(const Expr& expr, std::span<const Alias> aliases, std::span<const ColMeta> input);

// What a SELECT core needs of its FROM clause, for the planner.
std::shared_ptr<Shape> shape_of(const Ctx& ctx, const SelectCore::Select& core, std::span<const OrderTerm> order_by);

// Calls `visit` on every expression node of the statement, subqueries included.
void select_exprs(const Select& select, const std::function<void(const Expr&)>& visit);
void expr_deep(const Expr& expr, const std::function<void(const Expr&)>& visit);

// ---- aggregates ---------------------------------------------------------------------

// Appends the aggregate calls of an expression (not inside subqueries); an aggregate
// among an aggregate's arguments fails with "misuse of aggregate function f()".
Result<void> collect_aggregates(const Expr& expr, std::vector<const Expr*>& calls);

struct AggregateValue {
    Value value;
    std::optional<std::size_t> row; // min and max: the group row that supplied it
};

// The value of one aggregate call over a group's rows.
Result<AggregateValue> aggregate(const Ctx& ctx, const Expr& call, std::span<const Row* const> rows,
    std::span<const ColMeta> cols, const Scope* outer);

// ---- SELECT statements --------------------------------------------------------------

// Runs a whole SELECT; `outer` is the enclosing query's row for correlated subqueries.
Result<Relation> select(const Ctx& ctx, const Select& select, const Scope* outer);

// The result column an ORDER BY term of a compound names (by number or by name).
Result<std::size_t> compound_order_column(const OrderTerm& term, std::span<const ColMeta> cols, std::size_t position);
// "1st", "2nd", "3rd", "4th", "11th", "21st", ...
std::string ordinal(std::size_t n);
// A stable sort by the keys: NULL placement, then the collation, per term.
void sort_rows(std::vector<KeyedRow>& rows, std::span<const OrderTerm> terms, std::span<const Collation> collations);
// A LIMIT or OFFSET value: none without an expression, else an integer, or
// "datatype mismatch in LIMIT" (code 20).
Result<std::optional<std::int64_t>> limit_value(const Ctx& ctx, const std::optional<Expr>& expr, std::string_view clause);
// The rows without later duplicates (as keys: BINARY, NULL equal to NULL, 1 to 1.0).
std::vector<Row> dedupe(std::vector<Row> rows);
// Replaces the column names by an explicit list; "table t has 2 values for 3 columns".
Result<void> rename(std::vector<ColMeta>& cols, std::span<const std::string> names, std::string_view table);
// The rows a statement needs of a recursive expression it reads through a plain LIMIT:
// (lower-cased table name, LIMIT + OFFSET).
std::optional<std::pair<std::string, std::int64_t>> demand(const Select& select);
// A common table expression whose body reads its own name.
Result<Relation> recursive_cte(const Ctx& ctx, const Cte& cte, const Scope* outer, std::optional<std::int64_t> demand);

// The WITH clause of an INSERT, UPDATE or DELETE, evaluated before the statement runs:
// one shared binding per expression, in written order.
Result<std::shared_ptr<const eval::Ctes>> with_ctes(const State& state, eval::Env& env, std::span<const Value> params,
    const std::optional<With>& with);

} // namespace hv::sql::exec
