// The query shape: what a SELECT core reads of each base table of its FROM clause and
// which plain columns its ORDER BY and GROUP BY are, so that the planner can choose
// covering indexes and an access path that delivers the wanted order.
#include "hv/sql/exec.hpp"

#include "hv/base/ascii.hpp"

namespace hv::sql::exec {

namespace {

bool same_name(std::string_view a, std::string_view b) { return ascii::equal_ignoring_case(a, b); }

void core_exprs(const SelectCore& core, const std::function<void(const Expr&)>& visit);

// Walks the FROM tree down to its leaves. A base table holds no expression and ends the descent.
// USING names are plain strings rather than expressions, so they do not reach the visitor here,
// and shape_of records them itself.
void from_exprs(const FromItem& item, const std::function<void(const Expr&)>& visit)
{
    if (auto* s = std::get_if<FromItem::Subquery>(&item.value)) {
        select_exprs(*s->select, visit);
        return;
    }
    auto* join = std::get_if<FromItem::Join>(&item.value);
    if (!join)
        return;
    from_exprs(*join->left, visit);
    from_exprs(*join->right, visit);
    if (auto* on = std::get_if<JoinConstraint::On>(&join->constraint.value))
        expr_deep(on->expr, visit);
}

// Stars are passed over because they carry no expression. A caller that needs to know about them
// has to look at the result columns itself, as shape_of does.
void core_exprs(const SelectCore& core, const std::function<void(const Expr&)>& visit)
{
    if (auto* v = std::get_if<SelectCore::Values>(&core.value)) {
        for (const auto& row : v->rows) {
            for (const Expr& e : row)
                expr_deep(e, visit);
        }
        return;
    }
    const auto& c = std::get<SelectCore::Select>(core.value);
    for (const ResultCol& rc : c.columns) {
        if (auto* e = std::get_if<ResultCol::Expr>(&rc.value))
            expr_deep(e->expr, visit);
    }
    if (c.from)
        from_exprs(*c.from, visit);
    if (c.where)
        expr_deep(*c.where, visit);
    for (const Expr& g : c.group_by)
        expr_deep(g, visit);
    if (c.having)
        expr_deep(*c.having, visit);
}

// The plain column a term stands for: (qualifier, name).
std::optional<std::pair<std::optional<std::string>, std::string>> plain_column(const Expr& term,
    const SelectCore::Select& core)
{
    // A term may name its column indirectly, by alias or by position. The substitution is made
    // once, and what it yields is not looked up as an alias again.
    const Expr* stands = &term;
    // An unqualified name is tried as a result alias first, and the first match wins even over a
    // table column of that name. With SELECT a AS b, the term b gives column a, while t.b is left
    // as written.
    if (auto* ref = term.as<Expr::Column>(); ref && !ref->table) {
        for (const ResultCol& rc : core.columns) {
            auto* e = std::get_if<ResultCol::Expr>(&rc.value);
            if (e && e->alias && same_name(*e->alias, ref->name)) {
                stands = &e->expr;
                break;
            }
        }
    } else if (auto* lit = term.as<Expr::Literal>(); lit && lit->value.if_integer()) {
        // Positions count from 1: with SELECT a, b the term 2 reads columns[1], which is b, while
        // 0 and 3 give nothing. Testing k < 1 first keeps a negative number from becoming a huge
        // unsigned one.
        std::int64_t k = *lit->value.if_integer();
        if (k < 1 || static_cast<std::uint64_t>(k) > core.columns.size())
            return std::nullopt;
        auto* e = std::get_if<ResultCol::Expr>(&core.columns[static_cast<std::size_t>(k - 1)].value);
        if (!e)
            return std::nullopt;
        stands = &e->expr;
    }
    auto* ref = stands->as<Expr::Column>();
    if (!ref)
        return std::nullopt;
    return std::pair { ref->table, ref->name };
}

} // namespace

// Hands each node to the visitor, then enters the query nested in it. Nested queries matter
// because a correlated one can read columns of the outer tables, and missing such a read would
// make an index look covering when it is not.
void expr_deep(const Expr& expr, const std::function<void(const Expr&)>& visit)
{
    expr.walk([&](const Expr& node) {
        visit(node);
        if (auto* n = node.as<Expr::InSelect>())
            select_exprs(*n->select, visit);
        else if (auto* n = node.as<Expr::Exists>())
            select_exprs(*n->select, visit);
        else if (auto* n = node.as<Expr::Subquery>())
            select_exprs(*n->select, visit);
    });
}

// Recurses with expr_deep, from_exprs and core_exprs through any nesting. No scopes are tracked,
// so the visitor cannot tell an inner query's column from an outer one.
void select_exprs(const Select& select, const std::function<void(const Expr&)>& visit)
{
    if (select.with) {
        for (const Cte& cte : select.with->ctes)
            select_exprs(*cte.select, visit);
    }
    core_exprs(select.core, visit);
    for (const auto& [op, part] : select.compounds)
        core_exprs(part, visit);
    for (const OrderTerm& t : select.order_by)
        expr_deep(t.expr, visit);
    if (select.limit)
        expr_deep(*select.limit, visit);
    if (select.offset)
        expr_deep(*select.offset, visit);
}

// In columns_used a set lists the names that may be read from a table, and an empty optional means
// that any column may be. ORDER BY is passed separately because it belongs to the whole SELECT and
// not to its core.
std::shared_ptr<Shape> shape_of(const Ctx& ctx, const SelectCore::Select& core, std::span<const OrderTerm> order_by)
{
    auto shape = std::make_shared<Shape>();

    // 1. The join entries.
    std::vector<JoinEntry> entries;
    if (core.from)
        flatten(*core.from, entries);

    // 2. The base tables among them; a NATURAL join hides which columns are read.
    std::vector<std::pair<std::string, const Table*>> tables;
    for (const JoinEntry& e : entries) {
        // Tables gathered before this join are dropped too, since their columns may take part in
        // the matching. columns_used then stays empty and single_table false.
        if (e.constraint && std::holds_alternative<JoinConstraint::Natural>(e.constraint->value)) {
            tables.clear();
            break;
        }
        auto* t = std::get_if<FromItem::Table>(&e.item->value);
        if (!t)
            continue;
        std::string key = name_key(t->name);
        bool cte = false;
        if (ctx.ctes) {
            // A CTE hides a base table of the same name, so such an entry must not be described by
            // the stored table's columns.
            for (const auto& binding : *ctx.ctes)
                cte = cte || binding.first == key;
        }
        if (cte)
            continue;
        // The key is the alias where there is one, because qualifiers use it: FROM t AS x is
        // recorded under x.
        if (auto it = schema(ctx).tables.find(key); it != schema(ctx).tables.end())
            tables.emplace_back(name_key(t->alias ? *t->alias : t->name), &*it->second);
    }

    // 3. One entry per table.
    for (const auto& [key, table] : tables)
        shape->columns_used.try_emplace(key, std::set<std::string> {});

    // Errs towards recording too much. For t(a, b) and u(b, c), an unqualified b is noted for both
    // tables and c for u alone. A surplus name can only cost a covering index.
    auto record = [&](const std::optional<std::string>& q, std::string_view n) {
        for (const auto& [key, table] : tables) {
            bool match = false;
            if (q) {
                match = same_name(key, *q);
            } else {
                match = table->is_rowid_name(n);
                for (const Column& c : table->columns)
                    match = match || same_name(c.name, n);
            }
            auto& used = shape->columns_used[key];
            // A set already reset by a star stays reset, so later names cannot narrow it again.
            if (match && used)
                used->insert(ascii::to_lower(n));
        }
    };
    auto visit = [&](const Expr& e) {
        if (auto* ref = e.as<Expr::Column>())
            record(ref->table, ref->name);
    };

    // 4. USING columns.
    for (const JoinEntry& e : entries) {
        if (!e.constraint)
            continue;
        // The name is recorded without a qualifier because the join compares that column on both
        // sides.
        if (auto* u = std::get_if<JoinConstraint::Using>(&e.constraint->value)) {
            for (const std::string& name : u->columns)
                record(std::nullopt, name);
        }
    }

    // 5. Result columns.
    for (const ResultCol& rc : core.columns) {
        if (std::holds_alternative<ResultCol::Star>(rc.value)) {
            for (auto& [key, used] : shape->columns_used)
                used.reset();
        } else if (auto* ts = std::get_if<ResultCol::TableStar>(&rc.value)) {
            // A lookup that does not insert, so a star over a subquery or CTE adds no entry.
            if (auto it = shape->columns_used.find(ascii::to_lower(ts->table)); it != shape->columns_used.end())
                it->second.reset();
        } else {
            const auto& e = std::get<ResultCol::Expr>(rc.value);
            expr_deep(e.expr, visit);
            if (e.alias)
                shape->aliases.insert(ascii::to_lower(*e.alias));
        }
    }

    // 6. The other clauses as written.
    if (core.from)
        from_exprs(*core.from, visit);
    if (core.where)
        expr_deep(*core.where, visit);
    for (const Expr& g : core.group_by)
        expr_deep(g, visit);
    if (core.having)
        expr_deep(*core.having, visit);
    for (const OrderTerm& t : order_by)
        expr_deep(t.expr, visit);

    // 7. ORDER BY as plain columns with the default NULLS placement.
    if (!order_by.empty()) {
        std::vector<Shape::OrderCol> order;
        for (const OrderTerm& t : order_by) {
            // By default NULLs come first ascending and last descending. DESC NULLS LAST therefore
            // passes (false == false), while DESC NULLS FIRST does not.
            bool default_nulls = !t.nulls_first || *t.nulls_first == !t.desc;
            auto plain = default_nulls ? plain_column(t.expr, core) : std::nullopt;
            // One term that is not plain discards the whole list: for a, b + 1 order_by stays
            // unset rather than claiming an order by a alone.
            if (!plain) {
                order.clear();
                break;
            }
            order.push_back(Shape::OrderCol { plain->first, plain->second, t.desc });
        }
        if (!order.empty())
            shape->order_by = std::move(order);
    }

    // 8. GROUP BY likewise.
    if (!core.group_by.empty()) {
        std::vector<Shape::GroupCol> group;
        for (const Expr& g : core.group_by) {
            auto plain = plain_column(g, core);
            // All or nothing here too, but without a direction or NULLS test, as grouping only
            // needs equal keys together.
            if (!plain) {
                group.clear();
                break;
            }
            group.push_back(Shape::GroupCol { plain->first, plain->second });
        }
        if (!group.empty())
            shape->group_by = std::move(group);
    }

    // 9. A single base table.
    shape->single_table = entries.size() == 1 && tables.size() == 1;
    // Both counts are needed for single_table: a table joined to a subquery gives two entries and
    // one table, a lone subquery one entry and no table.
    return shape;
}

} // namespace hv::sql::exec
