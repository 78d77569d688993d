// The SELECT driver: WITH bindings, compounds, the ORDER BY of a compound, LIMIT and
// OFFSET; recursive common table expressions; and the small helpers the executor
// shares (ORDER BY terms, sorting, duplicate removal, column lists).
#include "hv/sql/exec.hpp"

#include <algorithm>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"

namespace hv::sql::exec {

namespace {

// recursive_cte tests this at the end of a generation and only when more rows are still needed, so
// a result of exactly 1,000,000 rows passes.
constexpr std::int64_t row_cap = 1'000'000;

bool same_name(std::string_view a, std::string_view b) { return ascii::equal_ignoring_case(a, b); }

// Callers pass non-negative counts, so overflow can only be upward and the maximum is the right
// clamp. A huge LIMIT with OFFSET 1 thus stays a huge bound instead of wrapping to a negative one.
std::int64_t saturating_add(std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return std::numeric_limits<std::int64_t>::max();
    return r;
}

std::string_view op_name(CompoundOp op)
{
    switch (op) {
    case CompoundOp::Union: return "UNION";
    case CompoundOp::UnionAll: return "UNION ALL";
    case CompoundOp::Intersect: return "INTERSECT";
    case CompoundOp::Except: return "EXCEPT";
    }
    return "";
}

SqlError width_mismatch(CompoundOp op)
{
    return SqlError(fmt::format("SELECTs to the left and right of {} do not have the same number of result columns", op_name(op)));
}

// Counts one row and its byte size against the environment's budget. A context without an
// environment is not metered, and a refused charge comes back as the error.
Result<void> charge_row(const Ctx& ctx, const Row& row)
{
    if (!ctx.env)
        return {};
    return ctx.env->charge(1, eval::row_bytes(row));
}

// Drops the sort keys and keeps the rows in their current order. The pairs are taken by value
// because their rows are moved out.
std::vector<Row> rows_of(std::vector<KeyedRow> pairs)
{
    std::vector<Row> rows;
    rows.reserve(pairs.size());
    for (KeyedRow& p : pairs)
        rows.push_back(std::move(p.first));
    return rows;
}

// A copy of the binding list with one more binding.
std::shared_ptr<const eval::Ctes> with_binding(const Ctx& ctx, std::string_view name, Relation rel)
{
    // The existing list is copied rather than extended, so contexts that share it keep their own
    // view of the bindings. A null list counts as empty.
    auto list = std::make_shared<eval::Ctes>(ctx.ctes ? *ctx.ctes : eval::Ctes {});
    list->emplace_back(name_key(name), std::make_shared<const Relation>(std::move(rel)));
    return list;
}

// Binds every expression of a WITH clause, in order, into `ctx`.
Result<void> bind_with(Ctx& ctx, const With& with, const Scope* outer, const std::optional<std::pair<std::string, std::int64_t>>& wanted)
{
    for (const Cte& cte : with.ctes) {
        // The nesting check comes before any of the definition runs, so a refused depth returns an
        // error without partial work.
        eval::Nesting nesting(ctx.env);
        HV_TRY(nesting.check());
        Relation rel;
        // What the definition refers to picks the path; the RECURSIVE flag is not consulted. A
        // definition that does not name itself is run once as a plain SELECT.
        if (references(*cte.select, cte.name)) {
            std::optional<std::int64_t> rows;
            // The row demand belongs to the one table the main query reads, so other expressions
            // in the clause get no bound.
            if (wanted && same_name(wanted->first, cte.name))
                rows = wanted->second;
            rel = HV_TRY(recursive_cte(ctx, cte, outer, rows));
        } else {
            rel = HV_TRY(select(ctx, *cte.select, outer));
            // Only the plain path renames here. recursive_cte applies the column list itself,
            // because its recursive parts must already see the new names.
            HV_TRY(rename(rel.cols, cte.columns, cte.name));
        }
        // Replacing the list at the end of each pass lets later definitions read earlier ones.
        ctx.ctes = with_binding(ctx, cte.name, std::move(rel));
    }
    return {};
}

// The ORDER BY collations of terms that name result columns.
std::vector<Collation> column_collations(std::span<const OrderTerm> terms, std::span<const ColMeta> cols,
    std::span<const std::optional<std::size_t>> columns)
{
    // Builds one collation per term, in term order, as sort_rows indexes both by the same
    // position. An explicit COLLATE with a known name wins, then the collation of the result
    // column, then binary.
    std::vector<Collation> out;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        std::optional<Collation> known;
        if (auto* c = terms[i].expr.as<Expr::Collate>())
            known = Collation::parse(c->collation);
        if (known)
            out.push_back(*known);
        else if (columns[i])
            out.push_back(cols[*columns[i]].collation);
        else
            out.push_back(Collation::Binary);
    }
    return out;
}

// Drops `offset` rows, then keeps at most `limit`.
void trim(std::vector<Row>& rows, std::int64_t offset, std::optional<std::int64_t> limit)
{
    // Clamping to the row count keeps the erase range inside the vector when the offset is past
    // the end. Both counts must be non-negative, since they are cast to unsigned. Five rows with
    // offset 2 and limit 2 leave the third and fourth.
    std::size_t drop = std::min(rows.size(), static_cast<std::size_t>(offset));
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(drop));
    if (limit && rows.size() > static_cast<std::uint64_t>(*limit))
        rows.resize(static_cast<std::size_t>(*limit));
}

} // namespace

std::string ordinal(std::size_t n)
{
    const char* suffix = "th";
    // Numbers ending in 11, 12 or 13 keep "th" whatever their last digit: 11th and 112th, but 21st
    // and 102nd.
    if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1)
            suffix = "st";
        else if (n % 10 == 2)
            suffix = "nd";
        else if (n % 10 == 3)
            suffix = "rd";
    }
    return fmt::format("{}{}", n, suffix);
}

// Maps an ORDER BY term of a compound to a zero-based result column. One outer COLLATE is stripped
// first; then an integer literal is taken as a position and a column reference as a name. Other
// expressions are errors. `position` is the zero-based place of the term and serves only the
// messages.
Result<std::size_t> compound_order_column(const OrderTerm& term, std::span<const ColMeta> cols, std::size_t position)
{
    const Expr* e = &term.expr;
    if (auto* c = e->as<Expr::Collate>())
        e = c->expr.get();
    if (auto* lit = e->as<Expr::Literal>(); lit && lit->value.if_integer()) {
        std::int64_t n = *lit->value.if_integer();
        // Positions are one-based: with three columns, 3 gives index 2, while 0 and 4 are errors.
        // The lower test also keeps n - 1 from going negative.
        if (n >= 1 && static_cast<std::uint64_t>(n) <= cols.size())
            return static_cast<std::size_t>(n - 1);
        return std::unexpected(SqlError(fmt::format("{} ORDER BY term out of range - should be between 1 and {}",
            ordinal(position + 1), cols.size())));
    }
    if (auto* ref = e->as<Expr::Column>()) {
        // Names compare without regard to case, and the leftmost match wins when two columns share
        // a name.
        for (std::size_t i = 0; i < cols.size(); ++i) {
            if (same_name(cols[i].name, ref->name))
                return i;
        }
    }
    return std::unexpected(SqlError(fmt::format("{} ORDER BY term does not match any column in the result set", ordinal(position + 1))));
}

// Sorts by the keys in `second`, not by the rows themselves. Each key needs at least one value per
// term, and `collations` one entry per term. Ties on all terms keep their input order.
void sort_rows(std::vector<KeyedRow>& rows, std::span<const OrderTerm> terms, std::span<const Collation> collations)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const KeyedRow& a, const KeyedRow& b) {
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const Value& x = a.second[i];
            const Value& y = b.second[i];
            // By default nulls come first in ascending order and last in descending order. The
            // null cases return before `desc` is applied, so an explicit NULLS FIRST or NULLS LAST
            // holds in both directions.
            bool nulls_first = terms[i].nulls_first.value_or(!terms[i].desc);
            if (x.is_null() && y.is_null())
                continue;
            if (x.is_null())
                return nulls_first;
            if (y.is_null())
                return !nulls_first;
            auto o = compare(x, y, collations[i]);
            if (o == 0)
                continue;
            // Equal values have already moved on to the next term, so each direction is a strict
            // test, as the sort requires.
            return terms[i].desc ? o > 0 : o < 0;
        }
        return false;
    });
}

// Evaluates a LIMIT or OFFSET without a row scope. An absent clause gives no value, and a
// non-integer gives a mismatch error. Negative numbers are returned as they are; callers read them
// as no limit or as offset zero.
Result<std::optional<std::int64_t>> limit_value(const Ctx& ctx, const std::optional<Expr>& expr, std::string_view clause)
{
    if (!expr)
        return std::nullopt;
    Value v = HV_TRY(eval::eval(ctx, nullptr, *expr));
    auto mismatch = [&] {
        SqlError e(fmt::format("datatype mismatch in {}", clause));
        e.code = SqlError::mismatch;
        return std::unexpected(std::move(e));
    };
    Value n = v.to_number();
    if (!n.if_integer())
        return mismatch();
    // Text must pass a second test: exact_number has to read it as an integer too, or the clause
    // is rejected even though to_number gave one.
    if (auto* t = v.if_text()) {
        auto exact = exact_number(*t);
        if (!exact || !exact->if_integer())
            return mismatch();
    }
    return *n.if_integer();
}

// Keeps the first of equal rows and preserves order, so 1, 2, 1, 3 becomes 1, 2, 3. The key is
// built before the row is moved, because the set needs the row's values.
std::vector<Row> dedupe(std::vector<Row> rows)
{
    std::set<Key> seen;
    std::vector<Row> kept;
    for (Row& r : rows) {
        if (seen.insert(Key { r }).second)
            kept.push_back(std::move(r));
    }
    return kept;
}

// An empty name list leaves the columns alone. The count is checked before anything is written, so
// a failure leaves `cols` unchanged.
Result<void> rename(std::vector<ColMeta>& cols, std::span<const std::string> names, std::string_view table)
{
    if (names.empty())
        return {};
    if (names.size() != cols.size())
        return std::unexpected(SqlError(fmt::format("table {} has {} values for {} columns", table, cols.size(), names.size())));
    for (std::size_t i = 0; i < names.size(); ++i)
        cols[i].name = names[i];
    return {};
}

// Finds how many leading rows of a table are enough for a query, so that a recursive definition
// can stop early. It answers only for one core reading one table with no filter, grouping,
// DISTINCT or ORDER BY, where input rows map one to one to output rows. LIMIT 10 OFFSET 5 gives
// 15.
std::optional<std::pair<std::string, std::int64_t>> demand(const Select& s)
{
    if (!s.compounds.empty() || !s.order_by.empty())
        return std::nullopt;
    auto* c = std::get_if<SelectCore::Select>(&s.core.value);
    if (!c || c->distinct || c->where || !c->group_by.empty() || c->having || !c->from)
        return std::nullopt;
    auto* table = std::get_if<FromItem::Table>(&c->from->value);
    if (!table)
        return std::nullopt;
    for (const ResultCol& rc : c->columns) {
        auto* e = std::get_if<ResultCol::Expr>(&rc.value);
        if (!e)
            continue;
        bool aggregate = false;
        // An aggregate reads all its input, so a LIMIT on the output says nothing about the rows
        // needed. The walk also finds one nested in a larger expression, such as sum(x) + 1.
        e->expr.walk([&](const Expr& node) {
            if (auto* f = node.as<Expr::Function>())
                aggregate = aggregate || eval::is_aggregate(f->name, f->args.size(), f->star);
        });
        if (aggregate)
            return std::nullopt;
    }
    // Nothing is evaluated here, so a LIMIT or OFFSET that is not an integer literal yields no
    // demand instead of a guess.
    auto literal = [](const std::optional<Expr>& e) -> std::optional<std::int64_t> {
        auto* lit = e ? e->as<Expr::Literal>() : nullptr;
        if (!lit || !lit->value.if_integer())
            return std::nullopt;
        return *lit->value.if_integer();
    };
    auto limit = literal(s.limit);
    // A negative LIMIT means no limit, so there is no count to pass on.
    if (!limit || *limit < 0)
        return std::nullopt;
    std::int64_t offset = 0;
    if (s.offset) {
        auto o = literal(s.offset);
        if (!o)
            return std::nullopt;
        offset = std::max<std::int64_t>(*o, 0);
    }
    return std::pair { name_key(table->name), saturating_add(*limit, offset) };
}

// Runs in a fixed order: bindings, limits, cores, set operations, ORDER BY, then the cut. The
// context is copied, so names bound by this WITH do not leak to the caller.
Result<Relation> select(const Ctx& outer_ctx, const Select& s, const Scope* outer)
{
    eval::Nesting nesting(outer_ctx.env);
    HV_TRY(nesting.check());

    // 1. The WITH clause.
    Ctx ctx = outer_ctx;
    if (s.with)
        HV_TRY(bind_with(ctx, *s.with, outer, demand(s)));

    // 2. LIMIT and OFFSET.
    auto limit = HV_TRY(limit_value(ctx, s.limit, "LIMIT"));
    // Both clauses are evaluated after the WITH clause is bound, so their expressions run in a
    // context that has its tables.
    auto offset_value = HV_TRY(limit_value(ctx, s.offset, "OFFSET"));
    std::int64_t offset = offset_value && *offset_value > 0 ? *offset_value : 0;
    // A negative limit must be cleared here, because trim would cast it to a very large unsigned
    // count.
    if (limit && *limit < 0)
        limit.reset();

    Relation out;

    // 3. A single core sorts by the ORDER BY itself.
    if (s.compounds.empty()) {
        CoreResult r = HV_TRY(core(ctx, s.core, outer, s.order_by));
        out.cols = std::move(r.cols);
        out.rows = rows_of(std::move(r.rows));
        trim(out.rows, offset, limit);
        return out;
    }

    // 4. A compound: the parts combined in order.
    CoreResult first = HV_TRY(core(ctx, s.core, outer, {}));
    out.cols = std::move(first.cols);
    std::vector<Row> rows = rows_of(std::move(first.rows));
    bool set_operation = false;
    // Operators apply strictly left to right to everything gathered so far. With 1 UNION ALL 1
    // UNION 2, the last step removes the duplicate that the first one kept, leaving 1 and 2.
    for (const auto& [op, part] : s.compounds) {
        CoreResult r = HV_TRY(core(ctx, part, outer, {}));
        // The first core fixes the column names and the width; later parts only have to match the
        // width.
        if (r.cols.size() != out.cols.size())
            return std::unexpected(width_mismatch(op));
        std::vector<Row> right = rows_of(std::move(r.rows));
        switch (op) {
        case CompoundOp::UnionAll:
        case CompoundOp::Union:
            for (Row& row : right)
                rows.push_back(std::move(row));
            if (op == CompoundOp::Union)
                rows = dedupe(std::move(rows));
            break;
        case CompoundOp::Intersect:
        case CompoundOp::Except: {
            // Both operators give distinct rows, so the left side is deduplicated and the right
            // becomes a lookup set. Left 1, 1, 2 against right 2, 3 gives 2 for INTERSECT and 1
            // for EXCEPT.
            rows = dedupe(std::move(rows));
            std::set<Key> other;
            for (Row& row : right)
                other.insert(Key { std::move(row) });
            bool keep_common = op == CompoundOp::Intersect;
            // One test serves both: a row goes when its presence on the right differs from what
            // the operator keeps.
            std::erase_if(rows, [&](const Row& row) { return other.contains(Key { row }) != keep_common; });
            break;
        }
        }
        // A chain of only UNION ALL keeps the order of its parts. Once another operator appears,
        // the flag stays set, even if a UNION ALL follows.
        set_operation = set_operation || op != CompoundOp::UnionAll;
    }

    // 5. Set operations come out sorted.
    if (set_operation) {
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return Key { a } < Key { b }; });
        ctx.note("COMPOUND QUERY");
    }

    // 6. The compound's ORDER BY.
    if (!s.order_by.empty()) {
        std::vector<std::optional<std::size_t>> columns;
        // Terms are resolved before any row is looked at, so a bad term is an error even for an
        // empty result.
        for (std::size_t i = 0; i < s.order_by.size(); ++i)
            columns.push_back(HV_TRY(compound_order_column(s.order_by[i], out.cols, i)));
        std::vector<Collation> collations = column_collations(s.order_by, out.cols, columns);
        std::vector<KeyedRow> keyed;
        keyed.reserve(rows.size());
        for (Row& row : rows) {
            Row key;
            // Each entry holds an index, since a failed lookup has already returned. The values
            // are copied before the row itself is moved into the pair.
            for (const auto& c : columns)
                key.push_back(*c < row.size() ? row[*c] : Value());
            keyed.emplace_back(std::move(row), std::move(key));
        }
        ctx.note("USE TEMP B-TREE FOR ORDER BY");
        sort_rows(keyed, s.order_by, collations);
        rows = rows_of(std::move(keyed));
    }

    // 8. OFFSET and LIMIT.
    trim(rows, offset, limit);
    out.rows = std::move(rows);
    return out;
}

// Runs the initial parts once, then feeds each generation of new rows to the recursive parts until
// none come back. `wanted` is how many rows the reader needs after this definition's own OFFSET,
// or empty when unknown.
Result<Relation> recursive_cte(const Ctx& given, const Cte& cte, const Scope* outer, std::optional<std::int64_t> wanted)
{
    const Select& s = *cte.select;

    // 1. The working table's name.
    std::string name = name_key(cte.name);

    // 2. The parts: those before the first that reads the name are the initial ones.
    std::vector<std::pair<CompoundOp, const SelectCore*>> parts;
    parts.emplace_back(CompoundOp::UnionAll, &s.core);
    for (const auto& [op, part] : s.compounds)
        parts.emplace_back(op, &part);
    // Only the FROM clause of a core counts as reading the table. A name used solely elsewhere,
    // such as in a subquery of an expression, leaves no recursive part and leads to the error
    // below.
    auto reads_self = [&](const SelectCore& core) {
        auto* c = std::get_if<SelectCore::Select>(&core.value);
        return c && c->from && from_references(*c->from, cte.name);
    };
    // The part count stands for "not found", and the loop ends at the first match. Index 0 means
    // there is no initial part to start from.
    std::size_t first_recursive = parts.size();
    for (std::size_t i = 0; i < parts.size() && first_recursive == parts.size(); ++i) {
        if (reads_self(*parts[i].second))
            first_recursive = i;
    }
    if (first_recursive == parts.size())
        return std::unexpected(SqlError("recursive reference in a subquery"));
    if (first_recursive == 0)
        return std::unexpected(SqlError(fmt::format("circular reference: {}", cte.name)));

    // 3. Distinct mode.
    bool distinct = false;
    // UNION in front of a recursive part turns on one `seen` set, shared by the initial rows and
    // all generations. A row met before is not queued again, which lets a walk over cyclic data
    // end.
    for (std::size_t i = first_recursive; i < parts.size(); ++i)
        distinct = distinct || parts[i].first == CompoundOp::Union;

    // A WITH clause inside the definition binds before the parts run.
    Ctx ctx = given;
    // The inner bindings are computed once and reused by each generation. No row demand is passed,
    // as several parts may read them.
    if (s.with)
        HV_TRY(bind_with(ctx, *s.with, outer, std::nullopt));

    // 4. LIMIT and OFFSET.
    auto limit = HV_TRY(limit_value(ctx, s.limit, "LIMIT"));
    auto offset_value = HV_TRY(limit_value(ctx, s.offset, "OFFSET"));
    std::int64_t offset = offset_value && *offset_value > 0 ? *offset_value : 0;
    if (limit && *limit < 0)
        limit.reset();

    // 5. The initial parts.
    std::set<Key> seen;
    std::vector<Row> batch;
    std::vector<ColMeta> cols;
    for (std::size_t i = 0; i < first_recursive; ++i) {
        CoreResult r = HV_TRY(core(ctx, *parts[i].second, outer, {}));
        if (i == 0)
            cols = std::move(r.cols);
        else if (r.cols.size() != cols.size())
            return std::unexpected(width_mismatch(parts[i].first));
        for (KeyedRow& k : r.rows) {
            // Initial rows enter `seen` too, so a later generation cannot bring them back.
            if (distinct && !seen.insert(Key { k.first }).second)
                continue;
            batch.push_back(std::move(k.first));
        }
    }

    // 6. The column list.
    if (!cte.columns.empty() && cte.columns.size() != cols.size())
        return std::unexpected(SqlError(fmt::format("table {} has {} values for {} columns", cte.name, cols.size(), cte.columns.size())));
    // Renaming happens before the first recursive step, because these columns describe the working
    // table that the recursive parts read.
    for (std::size_t i = 0; i < cte.columns.size(); ++i)
        cols[i].name = cte.columns[i];

    // 7. The row bound.
    std::optional<std::int64_t> bound;
    // Rows skipped by OFFSET must still be produced, so LIMIT 10 OFFSET 5 needs 15.
    if (limit)
        bound = saturating_add(*limit, offset);
    // The reader's demand counts rows after the offset. A demand of 3 with the same clauses gives
    // 8, which is the smaller bound and wins.
    if (wanted)
        bound = std::min(bound.value_or(std::numeric_limits<std::int64_t>::max()), saturating_add(*wanted, offset));

    // 8. Generations until one is empty.
    std::vector<Row> result;
    // The recursive parts see only the latest batch, not the whole result. Starting from 1 and
    // adding n + 1 while n < 3, the batches are 1, 2, 3 and then empty, and the result is 1, 2, 3.
    while (!batch.empty()) {
        // Rows are copied because the batch itself becomes the working table below. Each is
        // charged before it is kept, so an exhausted budget stops the query within a generation.
        for (const Row& row : batch) {
            HV_TRY(charge_row(ctx, row));
            result.push_back(row);
        }
        // Tested before the next generation runs, so a definition with no end condition can still
        // finish under a bound. A whole batch is added first, so the result may exceed the bound
        // until trim cuts it.
        if (bound && static_cast<std::int64_t>(result.size()) >= *bound)
            break;
        if (static_cast<std::int64_t>(result.size()) > row_cap)
            return std::unexpected(SqlError(fmt::format("recursive query {} produced more than {} rows", cte.name, row_cap)));
        Ctx step = ctx;
        // Each step starts from `ctx`, not from the previous step, so the list holds one working
        // table instead of growing with each generation. Clearing the moved-from batch afterwards
        // makes it ready to collect new rows.
        step.ctes = with_binding(ctx, cte.name, Relation { cols, std::move(batch) });
        batch.clear();
        for (std::size_t i = first_recursive; i < parts.size(); ++i) {
            CoreResult r = HV_TRY(core(step, *parts[i].second, outer, {}));
            if (r.cols.size() != cols.size())
                return std::unexpected(width_mismatch(parts[i].first));
            for (KeyedRow& k : r.rows) {
                if (distinct && !seen.insert(Key { k.first }).second)
                    continue;
                batch.push_back(std::move(k.first));
            }
        }
    }

    // 9. ORDER BY over the collected rows.
    if (!s.order_by.empty() && !result.empty()) {
        std::vector<std::optional<std::size_t>> columns;
        for (std::size_t i = 0; i < s.order_by.size(); ++i)
            columns.push_back(HV_TRY(compound_order_column(s.order_by[i], cols, i)));
        std::vector<Collation> collations = column_collations(s.order_by, cols, columns);
        std::vector<KeyedRow> keyed;
        for (Row& row : result) {
            Row key;
            for (const auto& c : columns)
                key.push_back(*c < row.size() ? row[*c] : Value());
            keyed.emplace_back(std::move(row), std::move(key));
        }
        // The sort is stable, so rows with equal keys stay in the order in which the generations
        // produced them.
        sort_rows(keyed, s.order_by, collations);
        result = rows_of(std::move(keyed));
    }

    // 10. OFFSET and LIMIT.
    trim(result, offset, limit);
    return Relation { std::move(cols), std::move(result) };
}

// Evaluates a WITH clause on its own and returns the bindings for another statement to use. The
// result is never null: without a clause it is an empty list. The first failing definition ends
// the work with its error.
Result<std::shared_ptr<const eval::Ctes>> with_ctes(const State& state, eval::Env& env, std::span<const Value> params,
    const std::optional<With>& with)
{
    auto bindings = std::make_shared<const eval::Ctes>();
    if (!with)
        return bindings;
    Ctx ctx;
    ctx.state = &state;
    ctx.params = params;
    ctx.env = &env;
    ctx.ctes = bindings;
    for (const Cte& cte : with->ctes) {
        // WITH <this expression> SELECT * FROM <its name>.
        Select query;
        // The wrapper holds a single definition, so earlier ones are not run again; they are found
        // through `ctx.ctes`. Going through select gives recursive and plain definitions the same
        // treatment as in a query.
        query.with = With { with->recursive, { cte } };
        SelectCore::Select core {};
        core.columns.push_back(ResultCol { ResultCol::Star {} });
        core.from = FromItem { FromItem::Table { cte.name, std::nullopt } };
        query.core = SelectCore(std::move(core));
        Relation rel = HV_TRY(select(ctx, query, nullptr));
        // select binds the name only in its own copy of the context, so the result is bound again
        // here for later definitions and for the caller.
        ctx.ctes = with_binding(ctx, cte.name, std::move(rel));
    }
    return ctx.ctes;
}

} // namespace hv::sql::exec
