// Expression evaluation: the per-statement context (`Ctx`, `Env`) that every part of
// query execution shares, the row context of one evaluation (`Scope`, `ColMeta`), the
// evaluator that turns an `Expr` into a `Value`, and the comparison rules it applies
// (affinity and collation of a node, comparison with coercion, LIKE and GLOB).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/sql/ast.hpp"
#include "hv/sql/error.hpp"
#include "hv/sql/ordering.hpp"
#include "hv/sql/value.hpp"

namespace hv::sql {

// The schema state; evaluation only carries it for the query executor.
struct State;

namespace eval {

// One column of a relation or of a row context.
struct ColMeta {
    std::string name;
    std::optional<std::string> table;
    bool hidden = false;
    bool qualified_only = false;
    Collation collation = Collation::Binary;
    std::optional<Affinity> affinity;
};

// A materialised result.
struct Relation {
    std::vector<ColMeta> cols;
    std::vector<Row> rows;
};

// What a SELECT core needs of its FROM clause; filled and read by the executor.
struct Shape {
    struct OrderCol {
        std::optional<std::string> qualifier;
        std::string column;
        bool descending = false;
    };
    struct GroupCol {
        std::optional<std::string> qualifier;
        std::string column;
    };
    std::optional<std::vector<OrderCol>> order_by;
    std::optional<std::vector<GroupCol>> group_by;
    std::map<std::string, std::optional<std::set<std::string>>> columns_used;
    bool single_table = false;
    // The result columns' aliases, lower-cased: a name the WHERE clause may mean as an
    // alias, which the planner therefore never reads from an outer query.
    std::set<std::string> aliases;
    mutable bool order_satisfied = false;
    mutable bool group_satisfied = false;
};

// The rows one data-changing statement touched, each with its stored form before the
// statement first changed it (none when the rowid held no row), in the order first
// touched: what undoing the statement puts back, and what tells whether it changed
// anything, at a cost in proportion to the rows it changed.
struct RowJournal {
    struct Entry {
        std::string table;
        std::int64_t rowid = 0;
        std::optional<Row> before;
    };
    std::vector<Entry> entries;
    std::set<std::pair<std::string, std::int64_t>> touched;

    // Notes the row's stored form before its first change.
    void note(const std::string& table, std::int64_t rowid, const Row* stored)
    {
        if (touched.emplace(table, rowid).second)
            entries.push_back(Entry { table, rowid, stored ? std::optional<Row>(*stored) : std::nullopt });
    }
};

// The mutable environment of one statement.
struct Env {
    std::vector<std::string> triggers; // innermost last
    std::int64_t now_us = 0;
    std::uint64_t rng = 0;
    std::int64_t last_insert_rowid = 0;
    std::int64_t changes = 0;
    std::int64_t total_changes = 0;
    std::int64_t statement_changes = 0;
    // Foreign-key cascade levels acting on the current path, summed over the cascades
    // that trigger programs start: with the running programs they may not pass 1000.
    std::int64_t cascade_levels = 0;
    // Where row changes are noted, when the statement driver keeps a journal.
    RowJournal* journal = nullptr;

    // Work bounds of one statement, shared by everything it runs (subqueries, views,
    // data changes and trigger programs): rows read from tables and indexes or added to
    // intermediate relations, bytes of the values in those relations, and the nesting
    // of expressions, subqueries and view and CTE bodies on the current path.
    static constexpr std::int64_t max_row_steps = 10'000'000;
    static constexpr std::int64_t max_value_bytes = 268'435'456;
    static constexpr std::int32_t max_depth = 2000;
    std::int64_t row_steps = 0;
    std::int64_t value_bytes = 0;
    std::int32_t depth = 0;

    // Counts a row changed by the statement itself (not by a trigger program).
    void count_direct()
    {
        if (triggers.empty())
            ++statement_changes;
    }

    // Adds work; "statement too large for this world" once past either bound.
    Result<void> charge(std::int64_t steps, std::int64_t bytes)
    {
        row_steps += steps;
        value_bytes += bytes;
        if (row_steps > max_row_steps || value_bytes > max_value_bytes)
            return std::unexpected(SqlError("statement too large for this world"));
        return {};
    }
};

// The bytes a row's values hold (each value's own size and its text or blob).
std::int64_t row_bytes(const Row& row);

// One level of nesting on the current path, for as long as it lives; `check` fails
// with "statement nests too deeply for this world" past the bound. A context without
// an environment is not counted.
class Nesting {
public:
    explicit Nesting(Env* env) : m_env(env)
    {
        if (m_env)
            ++m_env->depth;
    }
    ~Nesting()
    {
        if (m_env)
            --m_env->depth;
    }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

    Result<void> check() const
    {
        if (m_env && m_env->depth > Env::max_depth)
            return std::unexpected(SqlError("statement nests too deeply for this world"));
        return {};
    }

private:
    Env* m_env;
};

// One foreign-key cascade level acting, for as long as it lives.
class CascadeLevel {
public:
    explicit CascadeLevel(Env& env) : m_env(env) { ++m_env.cascade_levels; }
    ~CascadeLevel() { --m_env.cascade_levels; }
    CascadeLevel(const CascadeLevel&) = delete;
    CascadeLevel& operator=(const CascadeLevel&) = delete;

private:
    Env& m_env;
};

// The row context of one evaluation; borrows everything.
struct Scope {
    std::span<const ColMeta> cols;
    std::span<const Value> row;
    const Scope* outer = nullptr;
    // In a grouped row context: the value of each aggregate call, keyed by its node.
    const std::map<const Expr*, Value>* aggregates = nullptr;
};

using PlanNotes = std::vector<std::pair<std::int64_t, std::string>>;

// The views whose bodies are being expanded on the current path, innermost first, so
// that a view reached again is refused instead of expanded without end.
struct ViewFrame {
    std::string_view key;
    const ViewFrame* up = nullptr;
};
using Ctes = std::vector<std::pair<std::string, std::shared_ptr<const Relation>>>;

// The per-statement evaluation context.
struct Ctx {
    const State* state = nullptr;
    std::span<const Value> params;
    Env* env = nullptr;
    std::shared_ptr<const Ctes> ctes;
    PlanNotes* plan = nullptr;
    std::int64_t plan_parent = 0;
    std::shared_ptr<const Shape> shape;
    const ViewFrame* views = nullptr;

    // Files a query-plan note under `plan_parent` when a sink is present.
    void note(std::string text) const
    {
        if (plan)
            plan->emplace_back(plan_parent, std::move(text));
    }
};

// Where a resolved column lives.
struct Resolved {
    const Scope* scope;
    std::size_t position;
};

// Finds a column by optional qualifier and name, from `scope` outward: none when no
// scope holds it; "ambiguous column name: ..." for two ordinary matches in one scope.
Result<std::optional<Resolved>> resolve(const Scope* scope, const std::optional<std::string>& qualifier,
    std::string_view name);

// "no such column: t.c" or "no such column: c".
SqlError no_such_column(const std::optional<std::string>& qualifier, std::string_view name);

// Unknown for NULL; otherwise whether the numeric reading is non-zero.
std::optional<bool> truth(const Value& value);

// Whether a call of this name, argument count and star flag is an aggregate call.
bool is_aggregate(std::string_view name, std::size_t argc, bool star);

// The value of an expression in a context and an optional row; the first error met.
Result<Value> eval(const Ctx& ctx, const Scope* scope, const Expr& expr);

// The binary-operator half of `eval`.
Result<Value> binary(const Ctx& ctx, const Scope* scope, BinaryOp op, const Expr& left, const Expr& right);

// ---- comparison --------------------------------------------------------------------

enum class Strength : std::uint8_t {
    None,
    Column,
    Explicit,
};

// The affinity a node gives its value in comparisons (columns, CAST, bound values).
std::optional<Affinity> affinity_of(const Scope* scope, const Expr& expr);
// The collation a node carries and how strongly.
std::pair<Collation, Strength> collation_of(const Scope* scope, const Expr& expr);
// The collation a comparison of the two nodes uses.
Collation comparison_collation(const Scope* scope, const Expr& left, const Expr& right);
// Both values after the comparison affinity of the pair is applied.
std::pair<Value, Value> coerce_pair(Value left, std::optional<Affinity> left_affinity, Value right,
    std::optional<Affinity> right_affinity);


// A comparison operand: its value with the affinity and collation of its node.
struct Operand {
    Value value;
    std::optional<Affinity> affinity;
    std::pair<Collation, Strength> collation;
};
// An expression's value with its node's affinity and collation; a column is resolved
// once for all three.
Result<Operand> operand(const Ctx& ctx, const Scope* scope, const Expr& expr);
// An SQL comparison (=, <>, <, <=, >, >=) of two operands; unknown when either is NULL.
std::optional<bool> compare_operands(const Operand& left, const Operand& right, BinaryOp op);

// An SQL comparison (=, <>, <, <=, >, >=) of two evaluated values with the nodes
// they came from; unknown when either is NULL.
std::optional<bool> compare_op(const Scope* scope, const Value& left, const Expr& left_expr, const Value& right,
    const Expr& right_expr, BinaryOp op);

// SQL LIKE: % any run, _ one character, ASCII letters without case, an optional
// escape character. Time proportional to the lengths times the backtracks.
bool like(std::string_view pattern, std::string_view text, std::optional<char32_t> escape);
// SQL GLOB: * any run, ? one character, [...] classes; case-sensitive.
bool glob(std::string_view pattern, std::string_view text);

} // namespace eval
} // namespace hv::sql
