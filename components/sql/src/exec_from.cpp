// The FROM clause: table names resolved to sources (common table expressions, base
// tables, views, schema tables), and the items joined left to right with nested loops,
// the planner choosing which rows of each base table to visit per left row.
#include "hv/sql/exec.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/sql/parser.hpp"
#include "hv/sql/schema_listing.hpp"
#include "plan_internal.hpp"

namespace hv::sql::exec {

namespace {

bool same_name(std::string_view a, std::string_view b) { return ascii::equal_ignoring_case(a, b); }

// The rows of a materialised source with the label as every column's qualifier.
Source labelled(Relation rel, std::string label)
{
    // The label is copied for each column and moved into the source afterwards, so this loop has
    // to come first.
    for (ColMeta& c : rel.cols)
        c.table = label;
    // No table is set, which tells the join to read the rows given here and not to ask the
    // planner.
    return Source { std::move(rel.cols), std::move(label), std::nullopt, std::move(rel.rows) };
}

// Expands a view by running its body as a select and giving the result the label of the FROM item.
// `key` has to stay valid while the body runs, since the frame below refers to it.
Result<Source> view_source(const Ctx& ctx, const View& view, std::string_view key, std::string label)
{
    // 1. A view met again while its own body is being expanded has no end.
    for (const eval::ViewFrame* f = ctx.views; f; f = f->up) {
        if (f->key == key)
            return std::unexpected(SqlError(fmt::format("view {} is circularly defined", view.name)));
    }

    // 2. The body, parsed again from its stored text.
    auto tokens = HV_TRY(tokenize(view.select));
    Parser parser(view.select, std::move(tokens));
    Select body = HV_TRY(parser.select());

    // 3. Run in a context of its own: no common table expressions of the caller.
    eval::ViewFrame frame { key, ctx.views };
    Ctx inner = ctx;
    // The body's plan lines get a parent one above the caller's, which sets them apart from the
    // lines of the query that uses the view.
    inner.plan_parent = ctx.plan_parent + 1;
    inner.ctes = nullptr;
    inner.views = &frame;
    // Without an outer scope the body can't see columns of the query around it.
    Relation rel = HV_TRY(select(inner, body, nullptr));

    // 4. The explicit column list.
    HV_TRY(rename(rel.cols, view.columns, view.name));
    // Noted after the body has run, so the lines of the body come first. The label is still needed
    // here and is moved in the next step.
    ctx.note("SCAN " + label);
    return labelled(std::move(rel), std::move(label));
}

} // namespace

// Returns the context's schema or a shared empty one. The empty one is static so that repeated
// calls give the same object: callers compare an iterator from one call with the `end()` of
// another.
const State& schema(const Ctx& ctx)
{
    static const State empty;
    return ctx.state ? *ctx.state : empty;
}

// The layout of a table's rows in a join: the declared columns in order, then one hidden column
// for the rowid. The function that appends table rows has to keep to the same order and width.
std::vector<ColMeta> table_cols(const Table& table, std::string_view label)
{
    std::vector<ColMeta> cols;
    cols.reserve(table.columns.size() + 1);
    for (const Column& c : table.columns)
        cols.push_back(ColMeta { c.name, std::string(label), false, false, c.collation, c.affinity });
    // A table without a rowid still gets the extra column, to keep the width the same. Its name
    // begins with a zero byte, and the length 4 is given because a plain C string would end right
    // there.
    std::string rowid = table.without_rowid ? std::string("\0row", 4) : std::string("rowid");
    cols.push_back(ColMeta { std::move(rowid), std::string(label), true, false, Collation::Binary, Affinity::Integer });
    return cols;
}

namespace {

// Appends Table::full_row's values and the rowid to `row`.
void append_table_row(Row& row, const Table& table, std::int64_t rowid, const Row& stored)
{
    // The row may already hold the left side of a join, so positions are counted from its present
    // end.
    std::size_t start = row.size();
    std::size_t width = table.columns.size();
    // A stored row may be shorter than the table is wide; the missing columns are filled with NULL
    // by the resize. Extra values are cut off.
    row.insert(row.end(), stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(std::min(stored.size(), width)));
    row.resize(start + width);
    // The INTEGER PRIMARY KEY column is the rowid under another name, so its value is taken from
    // the rowid. With three columns, the key first, rowid 7 and a stored row of NULL and 'x', the
    // result is 7, 'x', NULL, 7.
    if (table.ipk && *table.ipk < width)
        row[start + *table.ipk] = Value::integer(rowid);
    row.push_back(Value::integer(rowid));
}

} // namespace

Row table_row(const Table& table, std::int64_t rowid, const Row& stored)
{
    Row row;
    row.reserve(table.columns.size() + 1);
    append_table_row(row, table, rowid, stored);
    return row;
}

// Finds what a name in FROM means. The order of the steps is the order of precedence: a common
// table expression hides a table of the same name. The lookup uses the folded key, while labels
// and messages keep the spelling of the query.
Result<Source> source_for(const Ctx& ctx, std::string_view name, const std::optional<std::string>& alias)
{
    std::string key = name_key(name);
    std::string label = alias ? *alias : std::string(name);

    // 1. Common table expressions, the newest binding first.
    if (ctx.ctes) {
        // Read from the back, so that a binding added by an inner WITH hides an outer one of the
        // same name.
        for (auto it = ctx.ctes->rbegin(); it != ctx.ctes->rend(); ++it) {
            if (it->first != key)
                continue;
            ctx.note("SCAN " + label);
            // A copy, because the same binding may be read again by another FROM item and the
            // label is written into the columns.
            Relation rel = *it->second;
            // The mark came from a join inside the expression's body. Seen from outside these are
            // ordinary columns, which `*` has to include.
            for (ColMeta& c : rel.cols)
                c.qualified_only = false;
            return labelled(std::move(rel), std::move(label));
        }
    }

    // 2. Base tables.
    if (auto it = schema(ctx).tables.find(key); it != schema(ctx).tables.end())
        return Source { table_cols(*it->second, label), label, it->second, {} };

    // 3. Views.
    if (auto it = schema(ctx).views.find(key); it != schema(ctx).views.end())
        return view_source(ctx, it->second, it->first, std::move(label));

    // 4. Schema tables.
    if (key == "sqlite_schema" || key == "sqlite_master" || key == "sqlite_temp_schema" || key == "sqlite_temp_master") {
        Relation rel;
        for (const char* c : { "type", "name", "tbl_name", "rootpage", "sql" })
            rel.cols.push_back(ColMeta { c, std::nullopt, false, false, Collation::Binary, std::nullopt });
        // The temp names exist with the right columns but have no rows.
        if (key.find("temp") == std::string::npos)
            rel.rows = schema_rows(schema(ctx));
        ctx.note("SCAN " + label);
        return labelled(std::move(rel), std::move(label));
    }

    return std::unexpected(SqlError(fmt::format("no such table: {}", name)));
}

// Tells the planner whether an expression is a column of the given table. An empty target stands
// for the rowid, a number for a declared column, and no result for anything else.
std::optional<Target> own_column(const Expr& expr, std::string_view label, const Table& table,
    std::span<const ColMeta> earlier)
{
    // 1. Only a column reference.
    auto* ref = expr.as<Expr::Column>();
    if (!ref)
        return std::nullopt;

    // 2. Qualified by this table's label, or unqualified and unknown to earlier items.
    if (ref->table) {
        if (!same_name(*ref->table, label))
            return std::nullopt;
    } else {
        for (const ColMeta& c : earlier) {
            // An unqualified name that an earlier item also has is taken to mean the earlier one,
            // so it can't be used to search this table.
            if (same_name(c.name, ref->name))
                return std::nullopt;
        }
    }

    // 3. A declared column; the INTEGER PRIMARY KEY is the rowid.
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (same_name(table.columns[i].name, ref->name)) {
            // Searching by rowid replaces searching by this column, as both hold the same value.
            if (table.ipk == i)
                return Target {};
            return Target { i };
        }
    }

    // 4. A rowid name.
    if (table.is_rowid_name(ref->name))
        return Target {};
    return std::nullopt;
}

// Tells whether a FROM item reads the named table, at any depth of joins and subqueries. It
// compares the table's name and not its alias: `t AS x` is a reference to `t`.
bool from_references(const FromItem& item, std::string_view table)
{
    if (auto* t = std::get_if<FromItem::Table>(&item.value))
        return same_name(t->name, table);
    if (auto* s = std::get_if<FromItem::Subquery>(&item.value))
        return references(*s->select, table);
    auto& join = std::get<FromItem::Join>(item.value);
    return from_references(*join.left, table) || from_references(*join.right, table);
}

// Looks at the FROM clause of each part of a compound select. A VALUES part has none and so refers
// to nothing.
bool references(const Select& select, std::string_view table)
{
    auto core_names = [&](const SelectCore& core) {
        auto* c = std::get_if<SelectCore::Select>(&core.value);
        return c && c->from && from_references(*c->from, table);
    };
    if (core_names(select.core))
        return true;
    for (const auto& [op, part] : select.compounds) {
        if (core_names(part))
            return true;
    }
    return false;
}

// Turns the join tree into a list in the order the tables are written. `a JOIN b JOIN c` is a join
// of (a, b) with c: the walk meets c's join first and b's second, and reading the spine backwards
// gives a, b, c. A parenthesised join on the right stays a single entry.
void flatten(const FromItem& item, std::vector<JoinEntry>& entries, const JoinConstraint* leftmost)
{
    // Joins nest to the left: walk down the left spine, then emit from the bottom.
    std::vector<const FromItem::Join*> spine;
    const FromItem* at = &item;
    while (auto* join = std::get_if<FromItem::Join>(&at->value)) {
        spine.push_back(join);
        at = join->left.get();
    }
    entries.push_back(JoinEntry { leftmost, JoinKind::Cross, at });
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        const JoinConstraint* constraint = &(*it)->constraint;
        if (std::holds_alternative<JoinConstraint::None>(constraint->value))
            constraint = nullptr;
        entries.push_back(JoinEntry { constraint, (*it)->kind, (*it)->right.get() });
    }
}

namespace {

// The right side of one join step.
Result<Source> right_side(const Ctx& ctx, const FromItem& item, const Scope* outer)
{
    if (auto* t = std::get_if<FromItem::Table>(&item.value))
        return source_for(ctx, t->name, t->alias);
    if (auto* s = std::get_if<FromItem::Subquery>(&item.value)) {
        Ctx inner = ctx;
        inner.plan_parent = ctx.plan_parent + 1;
        // The subquery gets the enclosing query's scope but not the items to its left, so it can
        // be run once, before the join starts.
        Relation rel = HV_TRY(select(inner, *s->select, outer));
        std::string label = s->alias ? *s->alias : std::string("(subquery)");
        ctx.note("SCAN " + label);
        return labelled(std::move(rel), std::move(label));
    }
    // A parenthesised join is computed by itself. It gets no WHERE terms, and its columns keep the
    // qualifiers of their own tables, so the source has an empty label.
    Relation rel = HV_TRY(from_relation(ctx, item, nullptr, outer));
    return Source { std::move(rel.cols), std::string(), std::nullopt, std::move(rel.rows) };
}

// The FROM items after entry `at`, as the planner needs to know them.
std::vector<LaterItem> later_items(const Ctx& ctx, const std::vector<JoinEntry>& entries, std::size_t at)
{
    std::vector<LaterItem> later;
    for (std::size_t i = at + 1; i < entries.size(); ++i) {
        LaterItem item;
        if (auto* t = std::get_if<FromItem::Table>(&entries[i].item->value)) {
            item.label = name_key(t->alias ? *t->alias : t->name);
            std::string key = name_key(t->name);
            bool cte = false;
            if (ctx.ctes) {
                // A common table expression hides a base table of the same name, so such an item
                // must not be described to the planner by that table's indexes and columns.
                for (const auto& binding : *ctx.ctes)
                    cte = cte || binding.first == key;
            }
            if (!cte) {
                if (auto it = schema(ctx).tables.find(key); it != schema(ctx).tables.end())
                    item.table = &*it->second;
            }
        }
        // Items that are not base tables are added too, without a table, so that the list keeps
        // one entry per later FROM item.
        later.push_back(std::move(item));
    }
    return later;
}

} // namespace

Result<Relation> from_relation(const Ctx& ctx, const FromItem& from, const Expr* where, const Scope* outer)
{
    // A parenthesised join comes back through here, so the nesting is checked as it is for a
    // select.
    eval::Nesting nesting(ctx.env);
    HV_TRY(nesting.check());

    // 1. Join entries; any RIGHT or FULL join turns the planner off for the whole list.
    std::vector<JoinEntry> entries;
    flatten(from, entries);
    bool outer_right = false;
    for (const JoinEntry& e : entries)
        outer_right = outer_right || e.kind == JoinKind::Right || e.kind == JoinKind::Full;

    // 2. The WHERE terms.
    std::vector<const Expr*> where_terms;
    if (where)
        conjuncts(*where, where_terms);

    // 3. No columns and one empty row, then each entry in turn.
    Relation rel;
    // One empty row lets the first entry be joined like any other: its rows are paired with
    // nothing on the left.
    rel.rows.emplace_back();
    // Set when the first table has been put off instead of materialised; the next step then reads
    // its rows straight from storage and clears this again.
    const Table* streamed = nullptr;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const JoinEntry& entry = entries[e];

        // 3.1. The right side.
        Source right = HV_TRY(right_side(ctx, *entry.item, outer));

        // 3.2. The join column names.
        std::vector<std::string> names;
        const JoinConstraint* constraint = entry.constraint;
        if (constraint) {
            if (auto* u = std::get_if<JoinConstraint::Using>(&constraint->value)) {
                names = u->columns;
            } else if (std::holds_alternative<JoinConstraint::Natural>(constraint->value)) {
                for (const ColMeta& r : right.cols) {
                    // The hidden rowid is left out, as otherwise two tables with rowids would be
                    // joined on them by NATURAL.
                    if (r.hidden)
                        continue;
                    for (const ColMeta& l : rel.cols) {
                        if (!l.hidden && !l.qualified_only && same_name(l.name, r.name)) {
                            names.push_back(r.name);
                            break;
                        }
                    }
                }
            }
        }
        std::vector<std::string> unique_names;
        for (std::string& n : names) {
            if (unique_names.empty() || unique_names.back() != n)
                unique_names.push_back(std::move(n));
        }

        // 3.3. The column pairs.
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        for (const std::string& n : unique_names) {
            std::optional<std::size_t> li;
            std::optional<std::size_t> ri;
            for (std::size_t i = 0; i < rel.cols.size() && !li; ++i) {
                // Right copies from earlier joins are passed over. In `a JOIN b USING (id) JOIN c
                // USING (id)` the second join therefore compares `c.id` with `a.id`.
                if (!rel.cols[i].hidden && !rel.cols[i].qualified_only && same_name(rel.cols[i].name, n))
                    li = i;
            }
            for (std::size_t i = 0; i < right.cols.size() && !ri; ++i) {
                if (!right.cols[i].hidden && same_name(right.cols[i].name, n))
                    ri = i;
            }
            if (!li || !ri)
                return std::unexpected(SqlError(
                    fmt::format("cannot join using column {} - column not present in both tables", n)));
            pairs.emplace_back(*li, *ri);
        }

        // 3.4. ON needs a join before it.
        const Expr* on = nullptr;
        if (constraint) {
            if (auto* o = std::get_if<JoinConstraint::On>(&constraint->value))
                on = &o->expr;
        }
        if (on && e == 0)
            return std::unexpected(SqlError("a JOIN clause is required before ON"));

        // 3.5. The new columns; the right copy of a join column is reached only by name.
        std::size_t left_width = rel.cols.size();
        // A copy, because the left rows are still described by `rel.cols` until the step ends, for
        // the planner and for its scope.
        std::vector<ColMeta> cols = rel.cols;
        std::size_t right_width = right.cols.size();
        // The descriptions are moved out of the right side here, so later code has to use `cols`
        // with `left_width` added, and `right_width` for the size.
        for (ColMeta& c : right.cols)
            cols.push_back(std::move(c));
        for (const auto& [l, r] : pairs)
            cols[left_width + r].qualified_only = true;

        // 3.6. The planner's terms.
        std::vector<const Expr*> terms;
        if (on)
            conjuncts(*on, terms);
        // WHERE terms must not narrow the right side of a LEFT join. With `WHERE b.y IS NULL`,
        // skipping a matching `b` row whose `y` is 5 would leave the left row padded with NULLs,
        // and it would then pass the filter by mistake.
        if (!outer_right && entry.kind != JoinKind::Left)
            terms.insert(terms.end(), where_terms.begin(), where_terms.end());
        std::vector<LaterItem> later;
        if (right.table && !outer_right)
            later = later_items(ctx, entries, e);

        // 3.7. One matched flag per right row.
        const Table* table = right.table ? &**right.table : nullptr;
        bool track = entry.kind == JoinKind::Right || entry.kind == JoinKind::Full;
        std::vector<Row> table_rows; // a base table's rows in scan order, read once when needed
        bool table_read = false;
        auto read_all = [&] {
            if (table_read)
                return;
            table_read = true;
            table_rows.reserve(table->rows.size());
            if (!table->without_rowid) {
                // The position of a row in `table_rows` is what the matched flags refer to, so
                // both branches fill it once, in scan order, and it is not changed afterwards.
                table->rows.for_each([&](std::int64_t id, const Row& stored) { table_rows.push_back(table_row(*table, id, stored)); });
            } else {
                for (std::int64_t id : table->scan_ids())
                    table_rows.push_back(table_row(*table, id, *table->rows.find(id)));
            }
        };
        std::vector<bool> matched;
        if (track) {
            // The flags need one entry per right row, so a base table has to be read before its
            // size is known here.
            if (table)
                read_all();
            matched.assign(table ? table_rows.size() : right.rows.size(), false);
        }
        std::optional<plan::Planner> planner;
        if (table && !outer_right)
            planner.emplace(ctx, *table, right.label, terms, rel.cols, outer, later);

        // The first table of a longer FROM list read in full is not materialised: its
        // rows are read again as the left rows of the next step (they pass no test).
        if (e == 0 && entries.size() > 1 && planner && !table->without_rowid) {
            Scope none { rel.cols, rel.rows.front(), outer, nullptr };
            if (planner->run(&none).all) {
                planner->record();
                streamed = table;
                rel.cols = std::move(cols);
                rel.rows.clear();
                continue;
            }
        }

        // 3.8. Each left row against its candidates.
        std::size_t left_count = streamed ? streamed->rows.size() : rel.rows.size();
        std::vector<Row> out;
        // An estimate, limited to 131072 rows. One left row against a table of 500 rows reserves
        // 500.
        out.reserve(std::min<std::size_t>(std::max(left_count, left_count == 1 && table ? table->rows.size() : right.rows.size()), 1 << 17));
        bool noted = false;
        bool single_left = left_count == 1;
        plan::Candidates found; // reused for every left row
        auto each_left = [&](const Row& left) -> Result<void> {
            bool any = false;
            // Checks one combined row and keeps it if it matches. `position` counts only for RIGHT
            // and FULL joins, so the other paths pass 0.
            auto test = [&](Row combined, std::size_t position) -> Result<void> {
                for (const auto& [l, ri] : pairs) {
                    const Value& a = combined[l];
                    const Value& b = combined[left_width + ri];
                    // NULL is equal to nothing, not even to another NULL, so such a pair can't
                    // join.
                    if (a.is_null() || b.is_null())
                        return {};
                    // Both sides are first brought to comparable types by their columns'
                    // affinities; the left column's collation then decides.
                    auto [x, y] = eval::coerce_pair(a, cols[l].affinity, b, cols[left_width + ri].affinity);
                    if (compare(x, y, cols[l].collation) != 0)
                        return {};
                }
                if (on) {
                    Scope scope { cols, combined, outer, nullptr };
                    Value v = HV_TRY(eval::eval(ctx, &scope, *on));
                    if (eval::truth(v) != true)
                        return {};
                }
                if (ctx.env)
                    HV_TRY(ctx.env->charge(1, eval::row_bytes(combined)));
                out.push_back(std::move(combined));
                any = true;
                if (track)
                    matched[position] = true;
                return {};
            };
            // The left row followed by a right row; reading it is one step.
            auto joined = [&](Row r) -> Result<Row> {
                // Reading costs one step here and keeping the row costs another in `test`, so a
                // row that fails the condition still counts.
                if (ctx.env)
                    HV_TRY(ctx.env->charge(1, 0));
                // At the first entry there is nothing to put in front, and the row is passed on
                // without building a second one.
                if (left.empty())
                    return r;
                Row combined;
                combined.reserve(left.size() + r.size());
                combined.insert(combined.end(), left.begin(), left.end());
                combined.insert(combined.end(), r.begin(), r.end());
                return combined;
            };

            // The left row followed by a stored row of the table, built in one piece.
            auto joined_stored = [&](std::int64_t id, const Row& stored) -> Result<Row> {
                if (ctx.env)
                    HV_TRY(ctx.env->charge(1, 0));
                Row combined;
                combined.reserve(left.size() + table->columns.size() + 1);
                combined.insert(combined.end(), left.begin(), left.end());
                append_table_row(combined, *table, id, stored);
                return combined;
            };

            if (!table) {
                for (std::size_t i = 0; i < right.rows.size(); ++i)
                    HV_TRY(test(HV_TRY(joined(right.rows[i])), i));
            } else if (outer_right) {
                read_all();
                // This runs once per left row, but the step gets a single plan line.
                if (!noted)
                    ctx.note("SCAN " + right.label);
                noted = true;
                for (std::size_t i = 0; i < table_rows.size(); ++i)
                    HV_TRY(test(HV_TRY(joined(table_rows[i])), i));
            } else {
                // Holds the values of the current left row, so that a term like `b.id = a.x` can
                // be turned into a lookup for just this row.
                Scope scope { rel.cols, left, outer, nullptr };
                if (!noted)
                    planner->record();
                noted = true;
                planner->run_into(&scope, found);
                if (found.all && single_left && !table->without_rowid) {
                    // One left row: the table's rows are read as they are joined.
                    Result<void> done;
                    table->rows.for_each([&](std::int64_t id, const Row& stored) {
                        // The iteration offers no early stop, so the first error is kept and the
                        // remaining rows are skipped. The inner function is there because HV_TRY
                        // returns from the function around it.
                        if (done)
                            done = [&]() -> Result<void> { return test(HV_TRY(joined_stored(id, stored)), 0); }();
                    });
                    HV_TRY(std::move(done));
                } else if (found.from_index) {
                    // The planner has already supplied whole rows here, so they are moved out; the
                    // next left row fills `found` anew.
                    for (Row& r : found.rows)
                        HV_TRY(test(HV_TRY(joined(std::move(r))), 0));
                } else if (found.all) {
                    // With several left rows the table is read once and its rows are used again
                    // for each of them.
                    read_all();
                    for (std::size_t i = 0; i < table_rows.size(); ++i)
                        HV_TRY(test(HV_TRY(joined(table_rows[i])), i));
                } else {
                    for (std::int64_t id : found.ids) {
                        const Row* stored = table->rows.find(id);
                        // An id may come from a condition and not from storage, so it can name a
                        // row that doesn't exist.
                        if (!stored)
                            continue;
                        HV_TRY(test(HV_TRY(joined_stored(id, *stored)), 0));
                    }
                }
            }

            // A left row without a match is kept by LEFT and FULL joins, with NULL for each right
            // column including the hidden rowid.
            if (!any && (entry.kind == JoinKind::Left || entry.kind == JoinKind::Full)) {
                Row padded = left;
                padded.resize(left.size() + right_width);
                if (ctx.env)
                    HV_TRY(ctx.env->charge(1, eval::row_bytes(padded)));
                out.push_back(std::move(padded));
            }
            return {};
        };
        if (streamed) {
            // The first step's rows, counted as that step would have counted them.
            Result<void> done;
            Row left; // one buffer for every left row
            left.reserve(streamed->columns.size() + 1);
            streamed->rows.for_each([&](std::int64_t id, const Row& stored) {
                if (!done)
                    return;
                done = [&]() -> Result<void> {
                    left.clear();
                    append_table_row(left, *streamed, id, stored);
                    if (ctx.env)
                        HV_TRY(ctx.env->charge(2, eval::row_bytes(left)));
                    return each_left(left);
                }();
            });
            HV_TRY(std::move(done));
            streamed = nullptr;
        } else {
            for (const Row& left : rel.rows)
                HV_TRY(each_left(left));
        }

        // 3.9. A base table's plan line even when no left row asked for it.
        if (table && !noted) {
            // Reached when there were no left rows, so that the planner was not asked. The
            // candidates are thrown away; the call is made for the plan line it records.
            if (!outer_right)
                (void)plan::candidates(ctx, *table, right.label, terms, rel.cols, nullptr, true, later);
            else
                ctx.note("SCAN " + right.label);
        }

        // 3.10. Unmatched right rows of RIGHT and FULL joins.
        if (track) {
            const std::vector<Row>& rows = table ? table_rows : right.rows;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (matched[i])
                    continue;
                // NULL for each left column, then the right row. These rows follow all the matched
                // ones, because a right row is known to be unmatched only after the last left row
                // has been tried.
                Row padded(left_width);
                padded.insert(padded.end(), rows[i].begin(), rows[i].end());
                if (ctx.env)
                    HV_TRY(ctx.env->charge(1, eval::row_bytes(padded)));
                out.push_back(std::move(padded));
            }
        }

        // 3.11. The step's result.
        rel.cols = std::move(cols);
        rel.rows = std::move(out);
    }
    return rel;
}

} // namespace hv::sql::exec
