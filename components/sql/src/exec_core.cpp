// The select core: one SELECT core (or VALUES list) from its input relation through
// WHERE, grouping and aggregates, HAVING, projection, DISTINCT and ORDER BY, with the
// alias substitution its clauses go through.
#include "hv/sql/exec.hpp"

#include <map>
#include <set>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"

namespace hv::sql::exec {

namespace {

// Case is ignored for ASCII letters, so `Name` and `NAME` meet; every alias, label and column
// comparison in the select core goes through here.
bool same_name(std::string_view a, std::string_view b) { return ascii::equal_ignoring_case(a, b); }

// Counts one row and its size in bytes against the environment's budget. Without an environment
// nothing is counted. Callers run it before they move the row away, since the size is taken from
// the row itself.
Result<void> charge_row(const Ctx& ctx, const Row& row)
{
    if (!ctx.env)
        return {};
    return ctx.env->charge(1, eval::row_bytes(row));
}

// One output column: copied from an input column (`*`, `t.*`) or computed.
struct Slot {
    // Index into the input columns. Exactly one of `source` and `expr` is set, and the emitting
    // step tests `expr` first before it dereferences this.
    std::optional<std::size_t> source;
    // Points into the parsed select core and is not owned here, so the core has to outlive the
    // slots.
    const Expr* expr = nullptr;
    ColMeta meta;
};

// Takes off one COLLATE, so that `ORDER BY 2 COLLATE NOCASE` is still seen as the position 2. A
// second COLLATE underneath would stay.
const Expr& look_through_collate(const Expr& e)
{
    if (auto* c = e.as<Expr::Collate>())
        return *c->expr;
    return e;
}

// The collation a term's own COLLATE names, when the name is known.
std::optional<Collation> explicit_collation(const Expr& e)
{
    if (auto* c = e.as<Expr::Collate>())
        return Collation::parse(c->collation);
    return std::nullopt;
}

// Replaces alias names in place, walking down the tree. The substituted expression is not walked
// again, so an alias whose expression mentions its own name cannot loop. For `IN (SELECT ...)`
// just the left operand is rewritten; the inner select resolves its names by itself.
void rewrite(Expr& e, std::span<const Alias> aliases, std::span<const ColMeta> input)
{
    auto again = [&](Expr& child) { rewrite(child, aliases, input); };
    auto again_box = [&](Box<Expr>& child) { rewrite(*child, aliases, input); };
    if (auto* c = e.as<Expr::Column>()) {
        // A qualified name such as `t.x` can't mean an alias, so it stays as it is.
        if (c->table)
            return;
        // Input columns win over aliases. With a column `b` in the input, `SELECT a + 1 AS b ...
        // WHERE b > 2` tests the column; without one it tests `a + 1 > 2`. Hidden columns count as
        // well, so an alias called `rowid` gives way to a table's hidden rowid.
        for (const ColMeta& col : input) {
            if (same_name(col.name, c->name))
                return;
        }
        for (const auto& [alias, expr] : aliases) {
            if (same_name(alias, c->name)) {
                // The assignment overwrites the node that `c` points into, so nothing may read `c`
                // after it; hence the immediate return. The first alias of that name is taken.
                e = *expr;
                return;
            }
        }
        return;
    }
    if (auto* n = e.as<Expr::Unary>()) {
        again_box(n->expr);
    } else if (auto* n = e.as<Expr::Binary>()) {
        again_box(n->left);
        again_box(n->right);
    } else if (auto* n = e.as<Expr::Is>()) {
        again_box(n->left);
        again_box(n->right);
    } else if (auto* n = e.as<Expr::Like>()) {
        again_box(n->expr);
        again_box(n->pattern);
        if (n->escape)
            again_box(*n->escape);
    } else if (auto* n = e.as<Expr::Between>()) {
        again_box(n->expr);
        again_box(n->low);
        again_box(n->high);
    } else if (auto* n = e.as<Expr::InList>()) {
        again_box(n->expr);
        for (Expr& item : n->list)
            again(item);
    } else if (auto* n = e.as<Expr::InSelect>()) {
        again_box(n->expr);
    } else if (auto* n = e.as<Expr::Case>()) {
        if (n->operand)
            again_box(*n->operand);
        for (auto& [when, then] : n->whens) {
            again(when);
            again(then);
        }
        if (n->else_expr)
            again_box(*n->else_expr);
    } else if (auto* n = e.as<Expr::Cast>()) {
        again_box(n->expr);
    } else if (auto* n = e.as<Expr::Collate>()) {
        again_box(n->expr);
    } else if (auto* n = e.as<Expr::Function>()) {
        for (Expr& arg : n->args)
            again(arg);
        if (n->filter)
            again_box(*n->filter);
    } else if (auto* n = e.as<Expr::Row>()) {
        for (Expr& item : n->items)
            again(item);
    }
}

// A VALUES list as a core. Each result is a pair of the row and its sort key, the same form the
// SELECT path gives, so callers can treat both alike.
Result<CoreResult> values_core(const Ctx& ctx, const SelectCore::Values& values, const Scope* outer,
    std::span<const OrderTerm> order_by)
{
    CoreResult out;

    // 1. column1, column2, ...
    if (!values.rows.empty()) {
        // The first row sets the number of columns: `VALUES (1, 2), (3, 4)` gives `column1` and
        // `column2`. No rows means no columns.
        for (std::size_t i = 0; i < values.rows[0].size(); ++i)
            out.cols.push_back(ColMeta { fmt::format("column{}", i + 1), std::nullopt, false, false, Collation::Binary, std::nullopt });
    }

    // 2. Each row, 3. with its key.
    for (const auto& exprs : values.rows) {
        Row row;
        row.reserve(exprs.size());
        for (const Expr& e : exprs)
            row.push_back(HV_TRY(eval::eval(ctx, outer, e)));
        Row key;
        for (std::size_t i = 0; i < order_by.size(); ++i) {
            // An ORDER BY term has to name an output column here, as in a compound select. A row
            // too short for that column sorts by NULL. The key is copied from the row, so it has
            // to be built before the row is moved into the result.
            std::size_t c = HV_TRY(compound_order_column(order_by[i], out.cols, i));
            key.push_back(c < row.size() ? row[c] : Value());
        }
        HV_TRY(charge_row(ctx, row));
        out.rows.emplace_back(std::move(row), std::move(key));
    }

    // 4. Sorted by the terms' own collations.
    if (!order_by.empty()) {
        std::vector<Collation> collations;
        // Computed columns carry no collation of their own, so a term without a known COLLATE
        // compares as Binary.
        for (const OrderTerm& t : order_by)
            collations.push_back(explicit_collation(t.expr).value_or(Collation::Binary));
        sort_rows(out.rows, order_by, collations);
    }
    return out;
}

} // namespace

// Works on a copy, because the alias list points at expressions in the same parsed select;
// rewriting those in place would change what later substitutions insert.
Expr with_aliases(const Expr& expr, std::span<const Alias> aliases, std::span<const ColMeta> input)
{
    Expr out = expr;
    if (!aliases.empty())
        rewrite(out, aliases, input);
    return out;
}

Result<CoreResult> core(const Ctx& ctx, const SelectCore& select_core, const Scope* outer, std::span<const OrderTerm> order_by)
{
    // Selects nest through subqueries, views and FROM items, each level coming back through here,
    // so the depth is checked before any work is done.
    eval::Nesting nesting(ctx.env);
    HV_TRY(nesting.check());
    if (auto* v = std::get_if<SelectCore::Values>(&select_core.value))
        return values_core(ctx, *v, outer, order_by);
    const auto& c = std::get<SelectCore::Select>(select_core.value);

    // 1. The input relation.
    Relation input;
    // Kept outside the branch because the plan lines for GROUP BY and ORDER BY read it much later.
    // It stays null without a FROM clause.
    std::shared_ptr<Shape> shape;
    if (c.from) {
        shape = shape_of(ctx, c, order_by);
        // The shape travels in a copy of the context, so that it reaches the FROM clause of this
        // core and not the subqueries evaluated further down with `ctx`.
        Ctx from_ctx = ctx;
        from_ctx.shape = shape;
        // The WHERE clause goes along as a hint for choosing which rows to visit. It is not
        // applied there, so the filter in step 6 has to test every row that comes back.
        input = HV_TRY(from_relation(from_ctx, *c.from, c.where ? &*c.where : nullptr, outer));
    } else {
        // One row without columns, so that `SELECT 1` yields one row and a WHERE clause can still
        // drop it.
        input.rows.emplace_back();
    }
    Row empty_row;
    // A scope for questions about columns, such as collation and affinity. Its row is empty, so no
    // expression may be evaluated in it.
    Scope meta_scope { input.cols, empty_row, outer, nullptr };

    // 2. Result slots.
    std::vector<Slot> slots;
    for (const ResultCol& rc : c.columns) {
        if (std::holds_alternative<ResultCol::Star>(rc.value)) {
            if (!c.from)
                return std::unexpected(SqlError("no tables specified"));
            for (std::size_t i = 0; i < input.cols.size(); ++i) {
                // `*` leaves out the hidden rowid and the right copy of a join column: for `t JOIN
                // u USING (id)` it gives `id` once.
                if (!input.cols[i].hidden && !input.cols[i].qualified_only)
                    slots.push_back(Slot { i, nullptr, input.cols[i] });
            }
        } else if (auto* ts = std::get_if<ResultCol::TableStar>(&rc.value)) {
            std::size_t before = slots.size();
            for (std::size_t i = 0; i < input.cols.size(); ++i) {
                const ColMeta& col = input.cols[i];
                // Unlike `*`, this keeps columns marked as reachable by qualifier, so `u.*` after
                // `t JOIN u USING (id)` still includes `u.id`.
                if (!col.hidden && col.table && same_name(*col.table, ts->table))
                    slots.push_back(Slot { i, nullptr, col });
            }
            if (slots.size() == before)
                return std::unexpected(SqlError(fmt::format("no such table: {}", ts->table)));
        } else {
            const auto& e = std::get<ResultCol::Expr>(rc.value);
            std::string name;
            // The column's name comes from the alias, else from the declared spelling of a plain
            // column, else from the expression's text. `SELECT NAME FROM t` with a column declared
            // as `name` is headed `name`. A hidden column keeps the spelling of the query.
            if (e.alias) {
                name = *e.alias;
            } else if (auto* ref = e.expr.as<Expr::Column>()) {
                name = ref->name;
                for (const ColMeta& col : input.cols) {
                    if (!same_name(col.name, ref->name))
                        continue;
                    if (ref->table && !(col.table && same_name(*col.table, *ref->table)))
                        continue;
                    if (!col.hidden)
                        name = col.name;
                    break;
                }
            } else {
                name = e.text;
            }
            // Collation and affinity are kept with the column, since ORDER BY and whoever reads
            // this result as a table compare by them. There is no qualifier, as a computed column
            // belongs to no table.
            ColMeta meta { std::move(name), std::nullopt, false, false,
                eval::collation_of(&meta_scope, e.expr).first, eval::affinity_of(&meta_scope, e.expr) };
            slots.push_back(Slot { std::nullopt, &e.expr, std::move(meta) });
        }
    }

    // 3. Output columns and 4. aliases.
    CoreResult out;
    for (const Slot& s : slots)
        out.cols.push_back(s.meta);
    std::vector<Alias> aliases;
    for (const ResultCol& rc : c.columns) {
        if (auto* e = std::get_if<ResultCol::Expr>(&rc.value); e && e->alias)
            aliases.emplace_back(*e->alias, &e->expr);
    }

    // 5. The clauses with aliases substituted.
    std::optional<Expr> where;
    if (c.where)
        where = with_aliases(*c.where, aliases, input.cols);
    std::vector<Expr> group_by;
    for (const Expr& g : c.group_by)
        group_by.push_back(with_aliases(g, aliases, input.cols));
    std::optional<Expr> having;
    if (c.having)
        having = with_aliases(*c.having, aliases, input.cols);
    std::vector<OrderTerm> order;
    for (const OrderTerm& t : order_by) {
        // A bare name is left alone because step 7 looks it up among the aliases first. So in
        // `SELECT -a AS a FROM t ORDER BY a` the sort uses `-a`, while `ORDER BY a + 0` goes
        // through the substitution, where the input column wins, and uses `a`.
        auto* ref = t.expr.as<Expr::Column>();
        bool bare = ref && !ref->table;
        order.push_back(OrderTerm { bare ? t.expr : with_aliases(t.expr, aliases, input.cols), t.desc, t.nulls_first });
    }

    // 6. WHERE.
    std::vector<const Row*> filtered;
    filtered.reserve(input.rows.size());
    for (const Row& row : input.rows) {
        if (where) {
            Scope scope { input.cols, row, outer, nullptr };
            Value v = HV_TRY(eval::eval(ctx, &scope, *where)).to_number();
            // A row passes on a nonzero integer or real. NULL is neither, so a comparison with
            // NULL drops the row just as a false one does.
            bool pass = (v.if_integer() && *v.if_integer() != 0) || (v.if_real() && *v.if_real() != 0.0);
            if (!pass)
                continue;
        }
        filtered.push_back(&row);
    }

    // 7. ORDER BY positions.
    std::vector<std::optional<std::size_t>> positions;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Expr& e = look_through_collate(order[i].expr);
        std::optional<std::size_t> position;
        if (auto* ref = e.as<Expr::Column>(); ref && !ref->table) {
            bool is_alias = std::any_of(aliases.begin(), aliases.end(), [&](const Alias& a) { return same_name(a.first, ref->name); });
            if (is_alias) {
                for (std::size_t k = 0; k < slots.size() && !position; ++k) {
                    // Columns that came from `*` have no expression and are passed over, so the
                    // name leads to a computed slot.
                    if (slots[k].expr && same_name(slots[k].meta.name, ref->name))
                        position = k;
                }
            }
        } else if (auto* lit = e.as<Expr::Literal>(); lit && lit->value.if_integer()) {
            std::int64_t k = *lit->value.if_integer();
            // Positions count from 1: with three slots, `ORDER BY 3` becomes index 2, and 0 or 4
            // is an error. The test for `k < 1` has to come first, since a negative number would
            // turn into a huge unsigned one.
            if (k < 1 || static_cast<std::uint64_t>(k) > slots.size())
                return std::unexpected(SqlError(fmt::format("{} ORDER BY term out of range - should be between 1 and {}",
                    ordinal(i + 1), slots.size())));
            position = static_cast<std::size_t>(k - 1);
        }
        positions.push_back(position);
    }

    // 8. Aggregate detection and its checks.
    std::vector<const Expr*> calls;
    for (const Slot& s : slots) {
        if (s.expr)
            HV_TRY(collect_aggregates(*s.expr, calls));
    }
    if (having)
        HV_TRY(collect_aggregates(*having, calls));
    for (std::size_t i = 0; i < order.size(); ++i) {
        // A term that stands for a slot reads the finished output value, and that slot's
        // aggregates are already collected.
        if (!positions[i])
            HV_TRY(collect_aggregates(order[i].expr, calls));
    }
    // Checked after alias substitution, so `SELECT count(*) AS n ... GROUP BY n` is refused too.
    for (const Expr& g : group_by) {
        std::vector<const Expr*> found;
        HV_TRY(collect_aggregates(g, found));
        if (!found.empty())
            return std::unexpected(SqlError("aggregate functions are not allowed in the GROUP BY clause"));
    }
    if (where) {
        std::vector<const Expr*> found;
        HV_TRY(collect_aggregates(*where, found));
        if (!found.empty())
            return std::unexpected(SqlError("misuse of aggregate function"));
    }
    // One aggregate call is enough to group, even without GROUP BY. A call found in HAVING counts
    // as well, so the error below is left for a HAVING with neither.
    bool grouped = !group_by.empty() || !calls.empty();
    if (!grouped && having)
        return std::unexpected(SqlError("HAVING clause on a non-aggregate query"));

    // 10. Emitting one row in a scope.
    auto emit = [&](const Scope& scope) -> Result<void> {
        Row row;
        row.reserve(slots.size());
        for (const Slot& s : slots) {
            if (s.expr)
                row.push_back(HV_TRY(eval::eval(ctx, &scope, *s.expr)));
            else if (*s.source < scope.row.size())
                row.push_back(scope.row[*s.source]);
            else
                row.emplace_back();
        }
        Row key;
        key.reserve(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            // The sort key reuses the value just computed for the row, which is why the row is
            // complete before the key is begun and is moved away after it.
            if (positions[i])
                key.push_back(row[*positions[i]]);
            else
                key.push_back(HV_TRY(eval::eval(ctx, &scope, order[i].expr)));
        }
        HV_TRY(charge_row(ctx, row));
        out.rows.emplace_back(std::move(row), std::move(key));
        return {};
    };

    // 9. One row per filtered row, or per group.
    if (!grouped) {
        out.rows.reserve(filtered.size());
        for (const Row* row : filtered)
            HV_TRY(emit(Scope { input.cols, *row, outer, nullptr }));
    } else {
        // 5. The GROUP BY plan line.
        if (!group_by.empty() && !(c.from && shape && shape->group_satisfied))
            ctx.note("USE TEMP B-TREE FOR GROUP BY");

        // 6-7. The groups, by key.
        std::map<Key, std::vector<const Row*>> groups;
        if (group_by.empty()) {
            // Without GROUP BY there is one group, even over no rows, so `SELECT count(*)` on an
            // empty table still returns a row. With GROUP BY an empty input makes no groups and no
            // rows.
            groups[Key {}] = filtered;
        } else {
            std::vector<Collation> collations;
            for (const Expr& g : group_by)
                collations.push_back(eval::collation_of(&meta_scope, g).first);
            for (const Row* row : filtered) {
                Scope scope { input.cols, *row, outer, nullptr };
                Key key;
                key.values.reserve(group_by.size());
                for (std::size_t i = 0; i < group_by.size(); ++i) {
                    const Expr& g = group_by[i];
                    Value v;
                    auto* lit = g.as<Expr::Literal>();
                    const std::int64_t* k = lit ? lit->value.if_integer() : nullptr;
                    // An integer literal in range names an output column: `GROUP BY 2` takes the
                    // value of the second slot. Any other number is evaluated as a constant, which
                    // puts all rows into one group.
                    if (k && *k >= 1 && static_cast<std::uint64_t>(*k) <= slots.size()) {
                        const Slot& s = slots[static_cast<std::size_t>(*k - 1)];
                        if (s.expr)
                            v = HV_TRY(eval::eval(ctx, &scope, *s.expr));
                        else if (*s.source < row->size())
                            v = (*row)[*s.source];
                    } else {
                        v = HV_TRY(eval::eval(ctx, &scope, g));
                    }
                    // Folding by the term's collation lets the map's plain comparison treat values
                    // as equal where the collation does.
                    key.values.push_back(fold(std::move(v), collations[i]));
                }
                groups[std::move(key)].push_back(row);
            }
        }

        // 8. Each group in key order.
        Row null_row(input.cols.size());
        for (const auto& [key, rows] : groups) {
            std::map<const Expr*, Value> values;
            std::optional<std::size_t> extreme;
            for (const Expr* call : calls) {
                AggregateValue a = HV_TRY(aggregate(ctx, *call, rows, input.cols, outer));
                values[call] = std::move(a.value);
                // Each call overwrites this, so it is used further down just in the case of a
                // single call.
                extreme = a.row;
            }
            const Row* current = &null_row;
            if (!rows.empty()) {
                // Plain columns in a grouped query read from the group's last row. With a single
                // `min` or `max` they read from the row that holds the extreme: `SELECT name,
                // max(age)` over ages 30, 41, 25 has the row index 1 and gives the name that goes
                // with 41.
                current = rows.back();
                const std::string& name = calls.size() == 1 ? calls[0]->as<Expr::Function>()->name : std::string();
                if (calls.size() == 1 && (name == "min" || name == "max") && extreme)
                    current = rows[*extreme];
            }
            Scope scope { input.cols, *current, outer, &values };
            if (having) {
                Value h = HV_TRY(eval::eval(ctx, &scope, *having));
                // Unknown is not true, so a HAVING that comes to NULL drops the group, as a false
                // one does.
                if (h.truth() != true)
                    continue;
            }
            HV_TRY(emit(scope));
        }
    }

    // 11. DISTINCT.
    if (c.distinct) {
        ctx.note("USE TEMP B-TREE FOR DISTINCT");
        std::set<Key> seen;
        std::vector<KeyedRow> kept;
        for (KeyedRow& r : out.rows) {
            // Compares the output row and not its sort key. The first of equal rows stays, with
            // its own key, and the order of arrival is kept.
            if (seen.insert(Key { r.first }).second)
                kept.push_back(std::move(r));
        }
        out.rows = std::move(kept);
    }

    // 12. ORDER BY collations.
    if (!order.empty()) {
        std::vector<Collation> collations;
        for (std::size_t i = 0; i < order.size(); ++i) {
            // A COLLATE written in the term comes first, then the collation of the output column
            // it stands for, then that of the expression itself.
            if (auto known = explicit_collation(order[i].expr))
                collations.push_back(*known);
            else if (positions[i])
                collations.push_back(out.cols[*positions[i]].collation);
            else
                collations.push_back(eval::collation_of(&meta_scope, order[i].expr).first);
        }

        // 13. The plan line, unless the rows already come in that order.
        bool satisfied = c.from && !grouped && !c.distinct && shape && shape->order_satisfied;
        bool by_groups = order.size() <= group_by.size() && order_matches(order, group_by);
        if (!satisfied && !by_groups)
            ctx.note("USE TEMP B-TREE FOR ORDER BY");

        // 14. The sort.
        sort_rows(out.rows, order, collations);
    }
    return out;
}

// ---- aggregates ---------------------------------------------------------------------

Result<void> collect_aggregates(const Expr& expr, std::vector<const Expr*>& calls)
{
    auto again = [&](const Expr& e) { return collect_aggregates(e, calls); };
    if (auto* f = expr.as<Expr::Function>()) {
        // The number of arguments takes part in the decision, since in SQLite `min(a)` is an
        // aggregate and `min(a, b)` an ordinary function.
        if (eval::is_aggregate(f->name, f->args.size(), f->star)) {
            for (const Expr& arg : f->args) {
                std::vector<const Expr*> inner;
                HV_TRY(collect_aggregates(arg, inner));
                // An aggregate inside another, as in `sum(count(x))`, has no group to run over.
                // The arguments are searched into a list of their own so that such a call never
                // reaches `calls`.
                if (!inner.empty())
                    return std::unexpected(SqlError(fmt::format("misuse of aggregate function {}()", f->name)));
            }
            calls.push_back(&expr);
            return {};
        }
        // An ordinary function may still hold aggregates in its arguments, as in `abs(sum(x))`.
        for (const Expr& arg : f->args)
            HV_TRY(again(arg));
        return {};
    }
    if (auto* n = expr.as<Expr::Unary>())
        return again(*n->expr);
    if (auto* n = expr.as<Expr::Binary>()) {
        HV_TRY(again(*n->left));
        return again(*n->right);
    }
    if (auto* n = expr.as<Expr::Is>()) {
        HV_TRY(again(*n->left));
        return again(*n->right);
    }
    if (auto* n = expr.as<Expr::Like>()) {
        HV_TRY(again(*n->expr));
        HV_TRY(again(*n->pattern));
        if (n->escape)
            HV_TRY(again(**n->escape));
        return {};
    }
    if (auto* n = expr.as<Expr::Between>()) {
        HV_TRY(again(*n->expr));
        HV_TRY(again(*n->low));
        return again(*n->high);
    }
    if (auto* n = expr.as<Expr::InList>()) {
        HV_TRY(again(*n->expr));
        for (const Expr& e : n->list)
            HV_TRY(again(e));
        return {};
    }
    // Just the left operand belongs to this core; the inner select collects its own.
    if (auto* n = expr.as<Expr::InSelect>())
        return again(*n->expr);
    if (auto* n = expr.as<Expr::InTable>())
        return again(*n->expr);
    if (auto* n = expr.as<Expr::Case>()) {
        if (n->operand)
            HV_TRY(again(**n->operand));
        for (const auto& [when, then] : n->whens) {
            HV_TRY(again(when));
            HV_TRY(again(then));
        }
        if (n->else_expr)
            HV_TRY(again(**n->else_expr));
        return {};
    }
    if (auto* n = expr.as<Expr::Cast>())
        return again(*n->expr);
    if (auto* n = expr.as<Expr::Collate>())
        return again(*n->expr);
    if (auto* n = expr.as<Expr::Row>()) {
        for (const Expr& e : n->items)
            HV_TRY(again(e));
    }
    // Columns, literals and the remaining kinds hold no calls of this core, so they add nothing
    // and succeed.
    return {};
}

} // namespace hv::sql::exec
