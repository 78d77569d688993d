// The index planner: from the terms that restrict one base table it picks a rowid
// lookup, an index search, an ordered or covering index scan or a full scan, files the
// plan line, tells the select core whether the path delivers the wanted order, and
// produces the rowids to visit. It only narrows: every row that satisfies the terms is
// among the rowids it gives.
#include "hv/sql/exec.hpp"

#include <algorithm>
#include <tuple>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/sql/table_definition.hpp"
#include "plan_internal.hpp"

namespace hv::sql::exec {

namespace {

bool same_name(std::string_view a, std::string_view b) { return ascii::equal_ignoring_case(a, b); }

// A missing affinity counts as non-numeric, so an expression without one passes the
// text-versus-number test in usable().
bool is_numeric(std::optional<Affinity> a)
{
    return a && (*a == Affinity::Integer || *a == Affinity::Real || *a == Affinity::Numeric);
}

// A name of the table as a target: a declared column (the INTEGER PRIMARY KEY is the
// rowid), else a rowid name.
std::optional<Target> target_of(const Table& table, std::string_view name)
{
    // Declared columns are tried before the rowid names, so a column that happens to be called
    // "rowid" hides the built-in name. A Target without a column stands for the rowid throughout
    // the planner; giving it to the INTEGER PRIMARY KEY as well lets a sort on that column match
    // the rowid entry of delivered().
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (same_name(table.columns[i].name, name))
            return table.ipk == i ? Target {} : Target { i };
    }
    if (table.is_rowid_name(name))
        return Target {};
    return std::nullopt;
}

// The rowid has no column entry to read an affinity from; it always holds an integer, so Integer
// is used.
Affinity target_affinity(const Table& table, const Target& t)
{
    return t.column ? table.columns[*t.column].affinity : Affinity(Affinity::Integer);
}

// Each member keeps "unknown" apart from "known and empty". An empty `needed` means that no column
// is read, so every index covers the query, while an absent one makes covers() refuse them all. An
// absent `order` or `group` keeps the matching flag of the path false.
struct Needs {
    std::optional<std::vector<Target>> needed;
    std::optional<OrderTargets> order;
    std::optional<std::vector<Target>> group;
};

Needs needs(const Ctx& ctx, const Table& table, std::string_view label)
{
    Needs out;
    if (!ctx.shape)
        return out;
    const Shape& shape = *ctx.shape;

    // 1. The columns the query reads from this table.
    if (auto it = shape.columns_used.find(ascii::to_lower(label)); it != shape.columns_used.end() && it->second) {
        // Names that do not belong to this table are dropped here. When the shape has no entry for
        // the label, or the entry is null, `needed` stays absent and no index can count as
        // covering.
        std::vector<Target> needed;
        for (const std::string& name : *it->second) {
            if (auto t = target_of(table, name))
                needed.push_back(*t);
        }
        out.needed = std::move(needed);
    }
    // One table's order says nothing sure about the order of a join's result, so the order and
    // group targets are worked out only for a query over a single table.
    if (!shape.single_table)
        return out;

    // 2. The ORDER BY and 3. the GROUP BY in this table's terms.
    auto qualifies = [&](const std::optional<std::string>& q) { return !q || same_name(*q, label); };
    if (shape.order_by) {
        OrderTargets order;
        bool ok = true;
        for (const auto& term : *shape.order_by) {
            auto t = qualifies(term.qualifier) ? target_of(table, term.column) : std::nullopt;
            // One term that is not a plain column of this table discards the whole ORDER BY.
            // Keeping just the mapped terms would let the path claim an order that it delivers
            // only in part.
            if (!t) {
                ok = false;
                break;
            }
            order.emplace_back(*t, term.descending);
        }
        if (ok)
            out.order = std::move(order);
    }
    if (shape.group_by) {
        std::vector<Target> group;
        bool ok = true;
        for (const auto& term : *shape.group_by) {
            auto t = qualifies(term.qualifier) ? target_of(table, term.column) : std::nullopt;
            // As with ORDER BY, a single unmapped term drops the whole list, because rows grouped
            // by a part of the terms need not be adjacent for the full set.
            if (!t) {
                ok = false;
                break;
            }
            group.push_back(*t);
        }
        if (ok)
            out.group = std::move(group);
    }
    return out;
}

// What the terms are examined against.
struct Planning {
    // The planning holds references and views, not copies. The context, table, label, earlier
    // columns and later items must all outlive it, and so must a Planner that stores it.
    const Ctx& ctx;
    const Table& table;
    std::string_view label;
    std::span<const ColMeta> earlier;
    Scope meta; // the earlier columns (and the left row and outer scope when given)
    std::span<const LaterItem> later;
    std::vector<ColMeta> own; // table_cols of this table
};

// Whether an unqualified or qualified name could belong to a FROM item after this one,
// or (unqualified) be a result-column alias, so that it must not be read from an outer
// query while this table is planned.
bool maybe_later(const Planning& p, const Expr::Column& ref)
{
    // The answer errs towards true. A wrong true only costs a probe, whereas a wrong false would
    // bind the name to an outer query and look up the wrong rows.
    for (const LaterItem& item : p.later) {
        if (ref.table) {
            if (same_name(*ref.table, item.label))
                return true;
            continue;
        }
        // The columns of an item without a table definition are not known here, so any unqualified
        // name might be one of them.
        if (!item.table)
            return true;
        if (same_name(ref.name, "rowid") || item.table->is_rowid_name(ref.name))
            return true;
        for (const Column& c : item.table->columns) {
            if (same_name(c.name, ref.name))
                return true;
        }
    }
    // Aliases are looked up in lower case, and only for unqualified names, since a qualified name
    // cannot mean a result column.
    if (!ref.table && p.ctx.shape && p.ctx.shape->aliases.contains(ascii::to_lower(ref.name)))
        return true;
    return false;
}

// Whether a value expression can serve as a probe for the target.
bool usable(const Planning& p, const Expr& value, const Target& target, bool target_left)
{
    // 1. Nothing in it may read this table, run a query, aggregate or draw randomness;
    // every column it reads must be the one the full condition reads.
    bool ok = true;
    // The walk goes on after a failure, so `ok` turns the remaining visits into no-ops and a later
    // node cannot set it back to true.
    value.walk([&](const Expr& node) {
        if (!ok)
            return;
        if (auto* ref = node.as<Expr::Column>()) {
            if (ref->table) {
                if (same_name(*ref->table, p.label))
                    ok = false;
            } else {
                // An unqualified name that matches a column of this table is refused even if an
                // earlier table has one too: the value would then depend on the row being searched
                // for.
                for (const ColMeta& c : p.own) {
                    if (same_name(c.name, ref->name))
                        ok = false;
                }
            }
            if (!ok)
                return;
            // This scope has no outer link on purpose. A hit is therefore surely an earlier FROM
            // item, and a miss leaves an outer query or a later item, which maybe_later() tells
            // apart.
            Scope earlier { p.earlier, {}, nullptr, nullptr };
            auto found = eval::resolve(&earlier, ref->table, ref->name);
            if (!found)
                ok = false; // ambiguous
            else if (*found)
                ok = !p.earlier[(*found)->position].hidden;
            else
                ok = !maybe_later(p, *ref);
        } else if (node.as<Expr::InSelect>() || node.as<Expr::Exists>() || node.as<Expr::Subquery>()) {
            ok = false;
        } else if (auto* f = node.as<Expr::Function>()) {
            // A probe is evaluated once for the whole path, while the condition itself is
            // evaluated per row. A random value would differ between the two, and an aggregate has
            // no value yet at this stage.
            if (eval::is_aggregate(f->name, f->args.size(), f->star) || f->name == "random" || f->name == "randomblob")
                ok = false;
        }
    });
    if (!ok)
        return false;

    // 2. No COLLATE at its top.
    if (value.as<Expr::Collate>())
        return false;

    // 3. A column read as the value has no affinity or the target's.
    Affinity affinity = target_affinity(p.table, target);
    if (auto* ref = value.as<Expr::Column>()) {
        auto found = eval::resolve(&p.meta, ref->table, ref->name);
        if (found && *found) {
            const ColMeta& c = (*found)->scope->cols[(*found)->position];
            // The comparison may convert one side when the two affinities differ, so a probe with
            // the column's value could miss rows that the full condition accepts. A name that does
            // not resolve here is left to the later checks.
            if (c.affinity && *c.affinity != affinity)
                return false;
        }
    }

    // 4. A TEXT or BLOB column compared with a numeric value converts its stored texts,
    // which no probe of the index finds.
    if ((affinity == Affinity::Text || affinity == Affinity::Blob) && is_numeric(eval::affinity_of(&p.meta, value)))
        return false;

    // 5. The comparison's collation must be the column's (and so the index's).
    if (target.column && !target_left) {
        auto [collation, strength] = eval::collation_of(&p.meta, value);
        if (strength != eval::Strength::None && collation != p.table.columns[*target.column].collation)
            return false;
    }
    return true;
}

enum class Op : std::uint8_t {
    Eq,
    Lt,
    Le,
    Gt,
    Ge,
};

// A comparison in normal form, with the target on the left. `value` points into the caller's
// expression tree, which must live as long as the chosen path.
struct WhereTerm {
    Target target;
    Op op;
    const Expr* value;
};

struct InTerm {
    Target target;
    const std::vector<Expr>* values;
};

struct Bound {
    const Expr* value;
    bool inclusive;
};

// `kind` says which members count: `eq` for Eq, `in` for In, and `lower`, `upper` or both for
// Range. The expressions are borrowed and are evaluated only when the path runs, so that one plan
// can serve many outer rows.
struct Constraint {
    enum class Kind : std::uint8_t {
        Eq,
        In,
        Range,
    };
    Kind kind;
    const Expr* eq = nullptr;
    const std::vector<Expr>* in = nullptr;
    std::optional<Bound> lower;
    std::optional<Bound> upper;
    Target target;
};

// No index and no constraints means a full scan; an index without constraints is an index scan;
// constraints without an index is a rowid lookup. run_into() and run_path() tell the cases apart
// by exactly these two members.
struct Path {
    std::vector<Constraint> constraints;
    std::string note;
    // A borrowed pointer: the schema has to keep the index alive for as long as the path is used.
    const Index* index = nullptr;
    bool ordered = false;
    bool grouped = false;
    // Set by scan() alone. For an index search, coverage influences the rank and the note but is
    // not stored, so the rows of a search are not built from index entries.
    bool covering = false;
};

std::optional<Op> op_of(BinaryOp op)
{
    switch (op) {
    case BinaryOp::Eq: return Op::Eq;
    case BinaryOp::Lt: return Op::Lt;
    case BinaryOp::Le: return Op::Le;
    case BinaryOp::Gt: return Op::Gt;
    case BinaryOp::Ge: return Op::Ge;
    default: return std::nullopt;
    }
}

// Swapping the operands turns the comparison around: 5 < a is the same condition as a > 5.
// Equality reads the same both ways.
Op mirrored(Op op)
{
    switch (op) {
    case Op::Lt: return Op::Gt;
    case Op::Le: return Op::Ge;
    case Op::Gt: return Op::Lt;
    case Op::Ge: return Op::Le;
    default: return op;
    }
}

// Terms of other shapes are skipped without harm, since leaving out a restriction only makes the
// candidate set larger. The order of the terms is kept, and the choice of bound or equality
// further on depends on it.
void usable_terms(const Planning& p, std::span<const Expr* const> terms, std::vector<WhereTerm>& wheres,
    std::vector<InTerm>& ins)
{
    for (const Expr* term : terms) {
        if (auto* b = term->as<Expr::Binary>()) {
            auto op = op_of(b->op);
            if (!op)
                continue;
            // The left side is tried first. In a = b with both columns in this table neither side
            // qualifies, because usable() refuses a value that reads the table itself.
            if (auto t = own_column(*b->left, p.label, p.table, p.earlier); t && usable(p, *b->right, *t, true))
                wheres.push_back(WhereTerm { *t, *op, b->right.get() });
            else if (auto t = own_column(*b->right, p.label, p.table, p.earlier); t && usable(p, *b->left, *t, false))
                wheres.push_back(WhereTerm { *t, mirrored(*op), b->left.get() });
        } else if (auto* b = term->as<Expr::Between>()) {
            if (b->negated)
                continue;
            auto t = own_column(*b->expr, p.label, p.table, p.earlier);
            // Both ends must be usable before either is recorded. The pair then acts like two
            // separate comparisons, a >= low and a <= high, and can mix with other bounds on the
            // same target.
            if (t && usable(p, *b->low, *t, true) && usable(p, *b->high, *t, true)) {
                wheres.push_back(WhereTerm { *t, Op::Ge, b->low.get() });
                wheres.push_back(WhereTerm { *t, Op::Le, b->high.get() });
            }
        } else if (auto* in = term->as<Expr::InList>()) {
            if (in->negated)
                continue;
            auto t = own_column(*in->expr, p.label, p.table, p.earlier);
            if (!t)
                continue;
            // One unusable element rejects the whole list, as the rows matching it would otherwise
            // be lost. An empty list passes and later yields no rowids, which is right because IN
            // () is true for no row.
            bool all = std::all_of(in->list.begin(), in->list.end(), [&](const Expr& e) { return usable(p, e, *t, true); });
            if (all)
                ins.push_back(InTerm { *t, &in->list });
        }
    }
}

// The last lower and the last upper bound on the target, or none.
std::optional<Constraint> range_on(const Target& target, const std::vector<WhereTerm>& wheres)
{
    Constraint c { Constraint::Kind::Range };
    c.target = target;
    // A later bound replaces an earlier one without comparing their values, which are not known
    // yet. For a > 5 AND a > 3 the range starts at 3; the extra rows are permitted, since the path
    // only has to include every match.
    for (const WhereTerm& w : wheres) {
        if (!(w.target == target))
            continue;
        if (w.op == Op::Gt || w.op == Op::Ge)
            c.lower = Bound { w.value, w.op == Op::Ge };
        else if (w.op == Op::Lt || w.op == Op::Le)
            c.upper = Bound { w.value, w.op == Op::Le };
    }
    if (!c.lower && !c.upper)
        return std::nullopt;
    return c;
}

std::string constraint_text(const Table& table, const std::vector<Constraint>& constraints)
{
    std::string out;
    auto piece = [&](std::string text) {
        if (!out.empty())
            out += " AND ";
        out += text;
    };
    for (const Constraint& c : constraints) {
        std::string name = c.target.column ? table.columns[*c.target.column].name : std::string("rowid");
        // IN is printed like an equality, as "a=?". A range with both ends gives two pieces, for
        // example "a>=? AND a<?".
        if (c.kind != Constraint::Kind::Range) {
            piece(name + "=?");
            continue;
        }
        if (c.lower)
            piece(fmt::format("{}>{}?", name, c.lower->inclusive ? "=" : ""));
        if (c.upper)
            piece(fmt::format("{}<{}?", name, c.upper->inclusive ? "=" : ""));
    }
    return out;
}

bool order_flag(const Delivered& order, std::size_t fixed, const std::optional<OrderTargets>& targets)
{
    return targets && in_order(order, fixed, *targets);
}

bool group_flag(const Delivered& order, std::size_t fixed, const std::optional<std::vector<Target>>& targets)
{
    return targets && in_groups(order, fixed, *targets);
}

std::optional<Path> rowid_path(const Planning& p, const Needs& n, const std::vector<WhereTerm>& wheres,
    const std::vector<InTerm>& ins)
{
    // A table without rowids cannot be searched by rowid; its primary key is handled as an index
    // instead.
    if (p.table.without_rowid)
        return std::nullopt;
    Target rowid {};
    std::optional<Constraint> c;
    // Equality is preferred over IN, and IN over a range. The first rowid equality is enough, and
    // any others are left to the full condition.
    for (const WhereTerm& w : wheres) {
        if (w.target == rowid && w.op == Op::Eq) {
            c = Constraint { Constraint::Kind::Eq, w.value };
            break;
        }
    }
    if (!c) {
        for (const InTerm& in : ins) {
            if (in.target == rowid) {
                c = Constraint { Constraint::Kind::In, nullptr, in.values };
                break;
            }
        }
    }
    if (!c)
        c = range_on(rowid, wheres);
    if (!c)
        return std::nullopt;
    c->target = rowid;
    Path path;
    path.constraints.push_back(*c);
    path.note = fmt::format("SEARCH {} USING INTEGER PRIMARY KEY ({})", p.label, constraint_text(p.table, path.constraints));
    Delivered order = delivered(p.table, nullptr);
    // An equality leaves at most one row, so the rowid counts as fixed and a sort on it is met in
    // either direction. IN and ranges give ascending rowids but fix nothing.
    std::size_t fixed = c->kind == Constraint::Kind::Eq ? 1 : 0;
    path.ordered = order_flag(order, fixed, n.order);
    path.grouped = group_flag(order, fixed, n.group);
    return path;
}

std::optional<Path> index_search(const Planning& p, const Needs& n, const std::vector<WhereTerm>& wheres,
    const std::vector<InTerm>& ins)
{
    using Rank = std::tuple<int, bool, bool, std::int32_t, std::uint64_t>;
    std::optional<Path> best;
    Rank best_rank {};
    // The columns of each index are matched from the left, and the candidate with the highest rank
    // is kept. The result is empty when no index has a constraint on its first column.
    for (const Shared<Index>& shared : schema(p.ctx).indexes_of(name_key(p.table.name))) {
        const Index& index = *shared;

        // 1. Constraints on the leading columns.
        std::vector<Constraint> constraints;
        int score = 0;
        for (const IndexColumn& ic : index.columns) {
            // An index column with a different collation from the table column orders its keys by
            // other rules than the comparison uses, so neither it nor the columns behind it can be
            // searched.
            if (ic.column >= p.table.columns.size() || p.table.columns[ic.column].collation != ic.collation)
                break;
            Target t { ic.column };
            auto eq = std::find_if(wheres.begin(), wheres.end(), [&](const WhereTerm& w) { return w.target == t && w.op == Op::Eq; });
            if (eq != wheres.end()) {
                Constraint c { Constraint::Kind::Eq, eq->value };
                c.target = t;
                constraints.push_back(c);
                score += 2;
                continue;
            }
            auto in = std::find_if(ins.begin(), ins.end(), [&](const InTerm& i) { return i.target == t; });
            if (in != ins.end()) {
                Constraint c { Constraint::Kind::In, nullptr, in->values };
                c.target = t;
                constraints.push_back(c);
                score += 2;
                continue;
            }
            // A range may only come last. Behind a range, or behind a column without a constraint,
            // the matching keys no longer form one contiguous run, so the loop stops there.
            if (auto r = range_on(t, wheres)) {
                constraints.push_back(*r);
                score += 1;
            }
            break;
        }

        // 2. Nothing on the first column: not a candidate.
        if (constraints.empty())
            continue;

        // 3. A unique index fully fixed by equality.
        bool all_eq = constraints.size() == index.columns.size()
            && std::all_of(constraints.begin(), constraints.end(), [](const Constraint& c) { return c.kind == Constraint::Kind::Eq; });
        if (index.unique && all_eq)
            score += 1;

        // 4. Covering.
        bool primary = p.table.without_rowid && index.origin == IndexOrigin::PrimaryKey;
        bool covering = !primary && covers(p.table, index.columns, n.needed);

        // 5. Order flags.
        std::size_t fixed = 0;
        // Only leading equalities hold a column at one value. An IN ends the count, because its
        // rows run through several values of that column.
        while (fixed < constraints.size() && constraints[fixed].kind == Constraint::Kind::Eq)
            ++fixed;
        Delivered order = delivered(p.table, &index);
        bool ordered = order_flag(order, fixed, n.order);
        bool grouped = group_flag(order, fixed, n.group);

        // 6. Width and 7. rank.
        std::int32_t width = (constraints.back().kind == Constraint::Kind::Range || covering) ? -index_width(p.table, index.columns) : 0;
        // Compared from left to right, larger is better. Example: a=1 with b>5 on index (a,b)
        // scores 2+1=3, and a unique index on (a) scores 2+1=3 as well. If neither gives order or
        // covers, the widths decide: 0 for the unique index beats the negative width of the range,
        // so the unique index is taken.
        Rank rank { score, ordered || grouped, covering, width, index.ordinal };
        // On a full tie up to the width, the index with the higher ordinal wins. scan() sorts by
        // the complemented ordinal to settle its ties the same way.
        if (best && !(rank > best_rank))
            continue;
        best_rank = rank;
        Path path;
        path.constraints = std::move(constraints);
        path.index = &index;
        path.ordered = ordered;
        path.grouped = grouped;
        std::string text = constraint_text(p.table, path.constraints);
        if (primary)
            path.note = fmt::format("SEARCH {} USING PRIMARY KEY ({})", p.label, text);
        else
            path.note = fmt::format("SEARCH {} USING {}INDEX {} ({})", p.label, covering ? "COVERING " : "", index.name, text);
        best = std::move(path);
    }
    return best;
}

std::int32_t table_width(const Table& table)
{
    std::uint64_t w = 0;
    for (const Column& c : table.columns)
        w += size_estimate(c.decl_type);
    // The rowid needs its own share only if no declared column stands for it; an INTEGER PRIMARY
    // KEY has been counted already.
    if (!table.without_rowid && !table.ipk)
        w += 1;
    return log_est(4 * w);
}

Path scan(const Planning& p, const Needs& n)
{
    // 1. The table's own order.
    Delivered own = delivered(p.table, nullptr);
    bool ordered = order_flag(own, 0, n.order);
    bool grouped = group_flag(own, 0, n.group);

    // 2. The indexes that may be scanned.
    std::vector<const Index*> list;
    // This vector keeps the shared indexes alive while `list` and the choices hold raw pointers to
    // them. The primary key index of a table without rowids is left out, since scanning it is the
    // same as scanning the table.
    std::vector<Shared<Index>> indexes = schema(p.ctx).indexes_of(name_key(p.table.name));
    for (const Shared<Index>& i : indexes) {
        if (!(p.table.without_rowid && i->origin == IndexOrigin::PrimaryKey))
            list.push_back(&*i);
    }

    // 3. The table delivers the order itself.
    Path path;
    // The table's own order is preferred to any index, even a narrower covering one, because it
    // needs no second access to reach the row.
    if (ordered || grouped) {
        path.note = "SCAN " + std::string(p.label);
        path.ordered = ordered;
        path.grouped = grouped;
        return path;
    }

    // 4. An index that delivers it.
    struct Choice {
        const Index* index;
        bool ordered;
        bool grouped;
        bool covers;
        std::int32_t width;
    };
    std::vector<Choice> choices;
    for (const Index* i : list) {
        Delivered order = delivered(p.table, i);
        bool o = order_flag(order, 0, n.order);
        bool g = group_flag(order, 0, n.group);
        if (o || g)
            choices.push_back(Choice { i, o, g, covers(p.table, i->columns, n.needed), index_width(p.table, i->columns) });
    }
    auto index_scan = [&](const Choice& c) {
        path.index = c.index;
        path.covering = c.covers;
        path.note = fmt::format("SCAN {} USING {}INDEX {}", p.label, c.covers ? "COVERING " : "", c.index->name);
    };
    if (!choices.empty()) {
        // false sorts before true, so the negated flags put ordered, then grouped, then covering
        // indexes first. Among equals the narrower index leads, then the one with the higher
        // ordinal.
        std::stable_sort(choices.begin(), choices.end(), [](const Choice& a, const Choice& b) {
            return std::make_tuple(!a.ordered, !a.grouped, !a.covers, a.width, ~a.index->ordinal)
                < std::make_tuple(!b.ordered, !b.grouped, !b.covers, b.width, ~b.index->ordinal);
        });
        index_scan(choices.front());
        path.ordered = choices.front().ordered;
        path.grouped = choices.front().grouped;
        return path;
    }

    // 5. A covering index narrower than the table.
    std::int32_t width = table_width(p.table);
    choices.clear();
    for (const Index* i : list) {
        std::int32_t w = index_width(p.table, i->columns);
        // Both widths are logarithmic estimates, and an equal one is not enough. If
        // size_estimate() gave 1 per column, a table of three columns plus rowid would have
        // log_est(16) = 40 and an index on one of them log_est(8) = 30, so the index would be
        // scanned.
        if (covers(p.table, i->columns, n.needed) && w < width)
            choices.push_back(Choice { i, false, false, true, w });
    }
    if (!choices.empty()) {
        std::stable_sort(choices.begin(), choices.end(), [](const Choice& a, const Choice& b) {
            return std::make_pair(a.width, ~a.index->ordinal) < std::make_pair(b.width, ~b.index->ordinal);
        });
        index_scan(choices.front());
        return path;
    }

    // 6. A full scan.
    path.note = "SCAN " + std::string(p.label);
    return path;
}

// The probe value of an expression for a target; none when evaluation fails.
std::optional<Value> probe(const Planning& p, const Scope* scope, const Expr& expr, const Target& target)
{
    auto v = eval::operand(p.ctx, scope, expr);
    if (!v)
        return std::nullopt;
    Affinity affinity = target_affinity(p.table, target);
    // The empty first value is only a placeholder for the column's side; its affinity is what
    // drives the conversion of the probe.
    Value value = eval::coerce_pair(Value(), affinity, std::move(v->value), v->affinity).second;
    // A TEXT column keeps its numbers as text, so the probe 5 has to become '5' to equal a stored
    // key.
    if (affinity == Affinity::Text && (value.if_integer() || value.if_real()))
        value = Value::text(value.to_text());
    // Index keys of a column with a collation other than BINARY are held folded. Without the same
    // folding here, a probe in another letter case would find nothing.
    if (target.column)
        value = fold(std::move(value), p.table.columns[*target.column].collation);
    return value;
}

// The rowid a probe value names, when it is an integer or an integral real in range.
std::optional<std::int64_t> rowid_of(const Value& v)
{
    if (auto* i = v.if_integer())
        return *i;
    if (auto* r = v.if_real()) {
        // The bound keeps the cast within the 64-bit range, and NaN fails the first test. 3.0
        // names rowid 3, while 3.5 names none, since no rowid can equal it.
        if (std::trunc(*r) == *r && std::fabs(*r) < 9.2e18)
            return static_cast<std::int64_t>(*r);
    }
    return std::nullopt;
}

bool passes_lower(const Value& v, const Value& bound, bool inclusive)
{
    auto o = compare(v, bound);
    return o > 0 || (inclusive && o == 0);
}

bool passes_upper(const Value& v, const Value& bound, bool inclusive)
{
    auto o = compare(v, bound);
    return o < 0 || (inclusive && o == 0);
}

// The rowids of a path; none when a probe fails (the caller then visits every row).
// Appends the rowids of a path to `ids`; false when a probe fails (the caller then
// visits every row).
bool run_path(const Planning& p, const Scope* scope, const Path& path, std::vector<std::int64_t>& ids)
{
    const Table& table = p.table;

    // Index scan: every entry in key order.
    if (path.index && path.constraints.empty()) {
        ids.reserve(path.index->entries.size());
        path.index->entries.for_each([&](const Key& k, NoValue) {
            // The last value of an index key is the rowid of its row, whatever the number of
            // indexed columns. Entries where it is not an integer are passed over.
            if (auto* id = k.values.back().if_integer())
                ids.push_back(*id);
        });
        return true;
    }

    // Rowid paths.
    if (!path.index) {
        // There is at least one constraint here: run_into() answers the full scan before it calls
        // this function, and rowid_path() stores exactly one.
        const Constraint& c = path.constraints.front();
        if (c.kind == Constraint::Kind::Eq) {
            auto v = probe(p, scope, *c.eq, c.target);
            if (!v)
                return false;
            // A value that names no rowid, NULL included, leaves the list empty and still counts
            // as success. Returning false would instead make the caller visit every row.
            if (auto id = rowid_of(*v))
                ids.push_back(*id);
            return true;
        }
        if (c.kind == Constraint::Kind::In) {
            for (const Expr& e : *c.in) {
                auto v = probe(p, scope, e, c.target);
                if (!v)
                    return false;
                auto id = rowid_of(*v);
                // Each rowid is added once, or rowid IN (3, 3) would return its row twice. The
                // sort below restores ascending order, which the path may have reported as
                // delivered.
                if (id && std::find(ids.begin(), ids.end(), *id) == ids.end())
                    ids.push_back(*id);
            }
            std::sort(ids.begin(), ids.end());
            return true;
        }
        std::optional<Value> lo;
        std::optional<Value> hi;
        if (c.lower && !(lo = probe(p, scope, *c.lower->value, c.target)))
            return false;
        if (c.upper && !(hi = probe(p, scope, *c.upper->value, c.target)))
            return false;
        // A comparison with NULL is never true, so no row can qualify.
        if ((lo && lo->is_null()) || (hi && hi->is_null()))
            return true;
        // The rowids are visited in table order and each is tested with compare(), so bounds that
        // are not integers, such as 2.5 or a text, need no special case.
        table.rows.for_each([&](std::int64_t id, const Row&) {
            Value v = Value::integer(id);
            if ((!lo || passes_lower(v, *lo, c.lower->inclusive)) && (!hi || passes_upper(v, *hi, c.upper->inclusive)))
                ids.push_back(id);
        });
        return true;
    }

    // Index search: 1. the prefixes.
    std::vector<std::vector<Value>> prefixes(1);
    const Constraint* range = nullptr;
    for (const Constraint& c : path.constraints) {
        if (c.kind == Constraint::Kind::Eq) {
            auto v = probe(p, scope, *c.eq, c.target);
            if (!v)
                return false;
            if (v->is_null())
                return true;
            for (auto& prefix : prefixes)
                prefix.push_back(*v);
        } else if (c.kind == Constraint::Kind::In) {
            std::vector<Value> kept;
            for (const Expr& e : *c.in) {
                auto v = probe(p, scope, e, c.target);
                if (!v)
                    return false;
                // A NULL element matches no row and is left out, but the other elements can still
                // match. Equal elements are kept once, because each prefix is looked up separately
                // and would return the same rows again.
                if (v->is_null())
                    continue;
                bool seen = std::any_of(kept.begin(), kept.end(), [&](const Value& k) { return compare(k, *v) == 0; });
                if (!seen)
                    kept.push_back(std::move(*v));
            }
            std::stable_sort(kept.begin(), kept.end(), [](const Value& a, const Value& b) { return compare(a, b) < 0; });
            // Every prefix is combined with every kept value: IN (1,2) followed by IN (5,6) gives
            // [1,5], [1,6], [2,5] and [2,6]. If all elements were NULL the product is empty and no
            // rows result.
            std::vector<std::vector<Value>> next;
            for (const auto& prefix : prefixes) {
                for (const Value& k : kept) {
                    next.push_back(prefix);
                    next.back().push_back(k);
                }
            }
            prefixes = std::move(next);
        } else {
            range = &c;
        }
    }

    // 2. Equality prefixes.
    if (!range) {
        for (const auto& prefix : prefixes) {
            auto found = path.index->lookup_prefix(prefix);
            ids.insert(ids.end(), found.begin(), found.end());
        }
        return true;
    }

    // 3. A range after the prefix.
    std::optional<Value> lo;
    std::optional<Value> hi;
    if (range->lower && !(lo = probe(p, scope, *range->lower->value, range->target)))
        return false;
    if (range->upper && !(hi = probe(p, scope, *range->upper->value, range->target)))
        return false;
    if ((lo && lo->is_null()) || (hi && hi->is_null()))
        return true;
    for (const auto& prefix : prefixes) {
        // Entries below the lower bound sort before it: start the walk there.
        Key start { prefix };
        // Without a lower bound the walk starts at the first entry of the prefix. For a=1 AND b>3
        // AND b<=7 it starts at [1,3], passes over the entries with b=3, collects those up to 7
        // and stops at the first larger one.
        if (lo)
            start.values.push_back(*lo);
        std::size_t n = prefix.size();
        path.index->entries.for_each_from(start, [&](const Key& entry, NoValue) {
            if (entry.values.size() <= n)
                return false;
            for (std::size_t i = 0; i < n; ++i) {
                // Entries with the same prefix lie together, so the first one that differs ends
                // the walk for this prefix.
                if (compare(entry.values[i], prefix[i]) != 0)
                    return false;
            }
            const Value& v = entry.values[n];
            // Going on, not stopping, is needed here: NULLs and entries equal to an exclusive
            // lower bound come before the wanted ones. A NULL never satisfies a range, even when
            // only an upper bound is given.
            if (v.is_null() || (lo && !passes_lower(v, *lo, range->lower->inclusive)))
                return true;
            if (hi && !passes_upper(v, *hi, range->upper->inclusive))
                return false;
            if (auto* id = entry.values.back().if_integer())
                ids.push_back(*id);
            return true;
        });
    }
    return true;
}

} // namespace

// Splits a condition at its top-level ANDs and appends the parts in source order, without clearing
// `terms`. The pointers refer into `expr`, which must outlive them. An OR, or anything else that
// is not an AND, stays one term.
void conjuncts(const Expr& expr, std::vector<const Expr*>& terms)
{
    // The right operand continues the walk; left operands recurse (trees nest to the
    // left only as deep as the parser allows).
    const Expr* at = &expr;
    while (auto* b = at->as<Expr::Binary>()) {
        if (b->op != BinaryOp::And)
            break;
        conjuncts(*b->left, terms);
        at = b->right.get();
    }
    terms.push_back(at);
}

// About ten times the base-2 logarithm, in integer arithmetic, so that widths compare as small
// numbers. 0 and 1 both give 0.
std::int32_t log_est(std::uint64_t x)
{
    static constexpr std::int32_t table[8] = { 0, 2, 3, 5, 6, 7, 8, 9 };
    if (x < 2)
        return 0;
    // The loops bring x into 8..15 and adjust y by 10 per doubling or halving and 40 per division
    // by 16. The low three bits then pick the fraction. For x = 10 no loop runs and the result is
    // 40 - 10 + table[2] = 33; for x = 3 two doublings give 12 and y = 20, so the result is 10 +
    // table[4] = 16.
    std::int32_t y = 40;
    while (x < 8) {
        y -= 10;
        x *= 2;
    }
    while (x > 255) {
        y += 40;
        x /= 16;
    }
    while (x > 15) {
        y += 10;
        x /= 2;
    }
    return y - 10 + table[x % 8];
}

std::int32_t index_width(const Table& table, std::span<const IndexColumn> columns)
{
    std::uint32_t w = 0;
    auto in_index = [&](std::size_t p) {
        return std::any_of(columns.begin(), columns.end(), [&](const IndexColumn& c) { return c.column == p; });
    };
    for (const IndexColumn& c : columns)
        w += c.column < table.columns.size() ? size_estimate(table.columns[c.column].decl_type) : 1;
    // An entry also carries what leads back to its row: the rowid, counted as 1, or in a table
    // without rowids the primary key columns that the index does not already hold.
    if (!table.without_rowid) {
        w += 1;
    } else {
        for (std::size_t p : table.primary_key) {
            if (!in_index(p) && p < table.columns.size())
                w += size_estimate(table.columns[p].decl_type);
        }
    }
    return log_est(4 * static_cast<std::uint64_t>(w));
}

bool covers(const Table& table, std::span<const IndexColumn> columns, const std::optional<std::vector<Target>>& needed)
{
    if (!needed)
        return false;
    auto in_index = [&](std::size_t p) {
        return std::any_of(columns.begin(), columns.end(), [&](const IndexColumn& c) { return c.column == p; });
    };
    for (const Target& t : *needed) {
        // The rowid comes with every entry of a rowid table, so it never prevents covering. A
        // table without rowids cannot supply it.
        if (!t.column) {
            if (table.without_rowid)
                return false;
            continue;
        }
        bool in_key = table.without_rowid
            && std::find(table.primary_key.begin(), table.primary_key.end(), *t.column) != table.primary_key.end();
        if (!in_index(*t.column) && !in_key)
            return false;
    }
    return true;
}

Delivered delivered(const Table& table, const Index* index)
{
    Delivered out;
    // The smaller size is taken so that the shared subscript stays within both lists.
    std::size_t keys = std::min(table.primary_key.size(), table.pk_order.size());
    if (!index) {
        if (!table.without_rowid) {
            out.emplace_back(Target {}, false);
            return out;
        }
        for (std::size_t k = 0; k < keys; ++k)
            out.emplace_back(Target { table.primary_key[k] }, table.pk_order[k].second);
        return out;
    }
    for (const IndexColumn& c : index->columns)
        out.emplace_back(Target { c.column }, c.desc);
    // Entries with equal indexed columns are ordered by the rowid, so it follows as a last
    // ascending key. In a table without rowids, the primary key columns that are not yet in the
    // index take that part.
    if (!table.without_rowid) {
        out.emplace_back(Target {}, false);
        return out;
    }
    for (std::size_t k = 0; k < keys; ++k) {
        std::size_t p = table.primary_key[k];
        bool in_index = std::any_of(index->columns.begin(), index->columns.end(), [&](const IndexColumn& c) { return c.column == p; });
        if (!in_index)
            out.emplace_back(Target { p }, table.pk_order[k].second);
    }
    return out;
}

// The first `fixed` keys hold a single value, so targets among them are ignored wherever they
// appear. The remaining targets must follow the delivered keys one by one without a gap; an empty
// list is always in order.
bool in_order(const Delivered& order, std::size_t fixed, const OrderTargets& targets)
{
    std::size_t k = std::min(fixed, order.size());
    std::size_t at = k;
    std::optional<bool> reversed;
    for (const auto& [target, desc] : targets) {
        bool is_fixed = false;
        for (std::size_t i = 0; i < k; ++i)
            is_fixed = is_fixed || order[i].first == target;
        if (is_fixed)
            continue;
        if (at >= order.size() || !(order[at].first == target))
            return false;
        // Directions may be all as delivered or all opposite, but not mixed. With keys a, b, rowid
        // ascending and a fixed, ORDER BY b DESC, rowid DESC passes, and ORDER BY b DESC, rowid
        // ASC does not.
        bool r = desc != order[at].second;
        if (reversed && *reversed != r)
            return false;
        reversed = r;
        ++at;
    }
    return true;
}

bool in_groups(const Delivered& order, std::size_t fixed, const std::vector<Target>& targets)
{
    if (targets.empty())
        return true;
    std::size_t k = std::min(fixed, order.size());
    std::vector<Target> remaining;
    for (const Target& t : targets) {
        bool is_fixed = false;
        for (std::size_t i = 0; i < k; ++i)
            is_fixed = is_fixed || order[i].first == t;
        if (!is_fixed)
            remaining.push_back(t);
    }
    // All grouping columns are held at one value, so every row falls into the same group.
    if (remaining.empty())
        return true;
    if (fixed >= order.size() || remaining.size() > order.size() - k)
        return false;
    // Within the next keys the sequence does not matter: rows sorted by a, b are adjacent for
    // GROUP BY b, a too. A target beyond that stretch fails, since another key would split its
    // groups.
    for (const Target& t : remaining) {
        bool found = false;
        for (std::size_t i = k; i < k + remaining.size(); ++i)
            found = found || order[i].first == t;
        if (!found)
            return false;
    }
    return true;
}

namespace plan {

// All that a Planner remembers between planning and its runs. `planning` is kept because
// evaluating the probes needs the context, table and columns again.
struct Choice {
    Planning planning;
    Path path;
    std::optional<std::vector<Target>> needed;
};

// Planning happens once, in the constructor, and no probe is evaluated in it. The arguments are
// held by reference and the path points into the expressions behind `terms`, so both must stay
// alive until the last run.
Planner::Planner(const Ctx& ctx, const Table& table, std::string_view label, std::span<const Expr* const> terms,
    std::span<const ColMeta> earlier, const Scope* outer, std::span<const LaterItem> later)
    : m_choice(new Choice { Planning { ctx, table, label, earlier, Scope { earlier, {}, outer, nullptr }, later, table_cols(table, label) }, {} })
{
    // What the query needs, the usable terms, and the path: rowid, index search, scan.
    const Planning& p = m_choice->planning;
    Needs n = needs(ctx, table, label);
    std::vector<WhereTerm> wheres;
    std::vector<InTerm> ins;
    usable_terms(p, terms, wheres, ins);
    // The first kind of path that applies is taken, with no cost comparison between kinds: even a
    // rowid range goes ahead of an equality on a unique index. scan() always returns a path, so
    // there is one at the end.
    std::optional<Path> path = rowid_path(p, n, wheres, ins);
    if (!path)
        path = index_search(p, n, wheres, ins);
    if (!path)
        path = scan(p, n);
    m_choice->path = std::move(*path);
    m_choice->needed = std::move(n.needed);
}

Planner::~Planner() = default;

// Separate from running, so that a plan which runs many times is noted once. The flags in the
// shape are overwritten, not combined, by each call.
void Planner::record() const
{
    const Ctx& ctx = m_choice->planning.ctx;
    const Path& path = m_choice->path;
    ctx.note(path.note);
    if (ctx.shape) {
        ctx.shape->order_satisfied = path.ordered;
        ctx.shape->group_satisfied = path.grouped;
    }
}

// A covering scan of a rowid table whose needed columns the index holds unfolded
// (BINARY) gives the rows straight from its entries: the needed values, the rowid, and
// NULL for every column the query never reads.
std::optional<std::vector<Row>> rows_from_entries(const Table& table, const Path& path,
    const std::optional<std::vector<Target>>& needed)
{
    if (!path.index || !path.constraints.empty() || !path.covering || !needed || table.without_rowid)
        return std::nullopt;
    const Index& index = *path.index;
    for (const Target& t : *needed) {
        if (!t.column)
            continue;
        // Folding loses the original letters, so a column held only under another collation cannot
        // be given back from the index. The rowid, and with it an INTEGER PRIMARY KEY, needs no
        // such test.
        bool held = std::any_of(index.columns.begin(), index.columns.end(),
            [&](const IndexColumn& c) { return c.column == *t.column && c.collation == Collation::Binary; });
        if (!held)
            return std::nullopt;
    }
    std::size_t width = table.columns.size();
    std::vector<Row> rows;
    rows.reserve(index.entries.size());
    index.entries.for_each([&](const Key& k, NoValue) {
        auto* id = k.values.back().if_integer();
        if (!id)
            return;
        // One slot per declared column and an extra one at the end for the rowid, which
        // table_candidates() reads back with row.back().
        Row row(width + 1);
        // The bound i + 1 stops ahead of the trailing rowid, so that it is not taken for a column
        // value.
        for (std::size_t i = 0; i < index.columns.size() && i + 1 < k.values.size(); ++i) {
            if (index.columns[i].collation == Collation::Binary && index.columns[i].column < width)
                row[index.columns[i].column] = k.values[i];
        }
        if (table.ipk && *table.ipk < width)
            row[*table.ipk] = Value::integer(*id);
        row[width] = Value::integer(*id);
        rows.push_back(std::move(row));
    });
    return rows;
}

Candidates Planner::run(const Scope* scope) const
{
    Candidates out;
    run_into(scope, out);
    return out;
}

void Planner::run_into(const Scope* scope, Candidates& out) const
{
    const Path& path = m_choice->path;
    // Everything is reset first, so a caller can pass the same object again for each outer row;
    // clearing the vectors keeps the storage of `ids`.
    out.all = false;
    out.from_index = false;
    out.ids.clear();
    out.rows.clear();
    if (!path.index && path.constraints.empty()) {
        out.all = true;
        return;
    }
    if (auto rows = rows_from_entries(m_choice->planning.table, path, m_choice->needed)) {
        out.from_index = true;
        out.rows = std::move(*rows);
        return;
    }
    if (!run_path(m_choice->planning, scope, path, out.ids)) {
        // The path may have added some rowids before a probe failed. They are dropped, because
        // `all` already stands for every row.
        out.ids.clear();
        out.all = true;
    }
}

Candidates candidates(const Ctx& ctx, const Table& table, std::string_view label, std::span<const Expr* const> terms,
    std::span<const ColMeta> earlier, const Scope* scope, bool note, std::span<const LaterItem> later)
{
    // The two stages see different scopes: planning takes the earlier columns with the scope's
    // outer link, and the run takes the scope itself with the current values.
    Planner planner(ctx, table, label, terms, earlier, scope ? scope->outer : nullptr, later);
    if (note)
        planner.record();
    return planner.run(scope);
}

} // namespace plan

std::vector<std::int64_t> table_candidates(const Ctx& ctx, const Table& table, std::string_view label,
    std::span<const Expr* const> terms, std::span<const ColMeta> earlier, const Scope* scope, bool note,
    std::span<const LaterItem> later)
{
    plan::Candidates found = plan::candidates(ctx, table, label, terms, earlier, scope, note, later);
    // All three forms of a result become a plain rowid list here: the whole table, rows built from
    // index entries, or rowids from a search.
    if (found.all)
        return table.scan_ids();
    if (found.from_index) {
        for (const Row& row : found.rows)
            found.ids.push_back(*row.back().if_integer());
        return std::move(found.ids);
    }
    // A rowid equality or IN takes its numbers from the probe without looking them up, so rowid =
    // 99 gives 99 even if the table has no such row. Those are removed before the list is
    // returned.
    std::erase_if(found.ids, [&](std::int64_t id) { return !table.rows.contains(id); });
    return std::move(found.ids);
}

} // namespace hv::sql::exec
