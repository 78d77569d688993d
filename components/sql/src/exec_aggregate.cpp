// The aggregate functions over one group: count, sum, total, avg, min, max,
// group_concat and string_agg, with FILTER and DISTINCT.
#include "hv/sql/exec.hpp"

#include <cmath>
#include <set>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/sql/func.hpp"

namespace hv::sql::exec {

namespace {

SqlError wrong_count(std::string_view name)
{
    return SqlError(fmt::format("wrong number of arguments to function {}()", name));
}

// Compensated (Neumaier) summation with an exact integer sum beside it.
struct Sum {
    // Counts the values that are not NULL; avg divides by it, and zero makes sum and avg return
    // NULL.
    std::int64_t count = 0;
    std::int64_t integer = 0;
    // Cleared by the first value that does not turn out to be an integer; sum then answers with
    // the compensated double instead of the exact total.
    bool all_integers = true;
    bool overflow = false;
    double sum = 0.0;
    double compensation = 0.0;

    // Each step keeps the low digits that rounding drops, subtracting from the larger operand so
    // that the difference is exact. Adding 1e16, 1 and -1e16 leaves sum at 0 after the 1 was
    // rounded away, but compensation holds it, and result returns 1.
    void add_real(double x)
    {
        double t = sum + x;
        if (std::fabs(sum) >= std::fabs(x))
            compensation += (sum - t) + x;
        else
            compensation += (x - t) + sum;
        sum = t;
    }

    void add_integer(std::int64_t v)
    {
        // After an overflow the exact total is frozen, while the double sum below goes on, since
        // total, avg and a mixed sum still need it.
        if (all_integers && !overflow) {
            std::int64_t r = 0;
            if (__builtin_add_overflow(integer, v, &r))
                overflow = true;
            else
                integer = r;
        }
        add_real(static_cast<double>(v));
    }

    void add(const Value& v)
    {
        if (v.is_null())
            return;
        ++count;
        if (auto* i = v.if_integer()) {
            add_integer(*i);
            return;
        }
        if (auto* r = v.if_real()) {
            all_integers = false;
            add_real(*r);
            return;
        }
        // Text and blobs are converted by numeric affinity first. Text that becomes an integer
        // keeps the sum an integer; something with no numeric reading adds 0.0 and makes the
        // result a real.
        Value converted = Affinity(Affinity::Numeric).apply(v);
        if (auto* i = converted.if_integer()) {
            add_integer(*i);
            return;
        }
        all_integers = false;
        add_real(converted.to_f64().value_or(0.0));
    }

    double result() const { return sum + compensation; }
};

} // namespace

// Works in two passes: it first collects the arguments of the rows that survive FILTER and
// DISTINCT, then computes the named function over them. The second member of the result is set
// only by min and max and is the index in rows of the winning row. The call must be a function
// node, as it is dereferenced without a test.
Result<AggregateValue> aggregate(const Ctx& ctx, const Expr& call, std::span<const Row* const> rows,
    std::span<const ColMeta> cols, const Scope* outer)
{
    const auto& f = *call.as<Expr::Function>();

    // count(*) without FILTER or DISTINCT counts the rows as they are.
    if (f.star && !f.filter && !f.distinct && f.name == "count")
        return AggregateValue { Value::integer(static_cast<std::int64_t>(rows.size())), std::nullopt };

    // An argument that names a column of the group's rows is read from its place; the
    // place is the same for every row, so it is found once.
    std::vector<std::optional<std::size_t>> places;
    // This scope has no outer one, so a name that belongs to an enclosing query gets no place and
    // is evaluated for each row instead. An ambiguous name also gets none, and its error then
    // comes from that evaluation.
    Scope columns_only { cols, {}, nullptr, nullptr };
    for (const Expr& a : f.args) {
        std::optional<std::size_t> place;
        if (auto* ref = a.as<Expr::Column>()) {
            auto found = eval::resolve(&columns_only, ref->table, ref->name);
            if (found && *found)
                place = (*found)->position;
        }
        places.push_back(place);
    }

    // Collection, row by row: the row positions and their argument values, flat. A
    // column argument is referred to where it lies in the group's row; a computed one is
    // kept in `computed`, reserved up front so that references to it stay valid.
    static const Value null;
    std::size_t argc = f.args.size();
    std::vector<std::size_t> positions;
    std::vector<const Value*> values;
    std::vector<Value> computed;
    positions.reserve(rows.size());
    values.reserve(rows.size() * argc);
    computed.reserve(rows.size() * argc);
    std::set<Key> distinct;
    Collation collation = Collation::Binary;
    bool collation_known = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = *rows[i];
        Scope scope { cols, row, outer, nullptr };

        // 1. FILTER.
        if (f.filter) {
            Value keep = HV_TRY(eval::eval(ctx, &scope, **f.filter)).to_number();
            // NULL, 0 and 0.0 drop the row. This happens before DISTINCT, so a dropped row does
            // not mark its value as seen.
            bool zero = keep.is_null() || (keep.if_integer() && *keep.if_integer() == 0) || (keep.if_real() && *keep.if_real() == 0.0);
            if (zero)
                continue;
        }

        // 2. The arguments.
        std::size_t first = values.size();
        for (std::size_t k = 0; k < argc; ++k) {
            if (places[k]) {
                values.push_back(*places[k] < row.size() ? &row[*places[k]] : &null);
            } else {
                computed.push_back(HV_TRY(eval::eval(ctx, &scope, f.args[k])));
                values.push_back(&computed.back());
            }
        }

        // 3. The first argument's collation.
        if (argc > 0 && !collation_known) {
            // Settled at the first row that passes FILTER. If none does, BINARY stays, with
            // nothing left to compare.
            collation = eval::collation_of(&scope, f.args[0]).first;
            collation_known = true;
        }

        // 4. DISTINCT.
        if (f.distinct) {
            if (argc != 1)
                return std::unexpected(SqlError("DISTINCT aggregates must have exactly one argument"));
            // NULL is tested first so that it does not enter the set. The key is folded under the
            // argument's collation, so values that fold alike count once.
            if (values[first]->is_null() || !distinct.insert(Key { { fold(*values[first], collation) } }).second) {
                // A dropped row must take its pointer back out, or later entries would no longer
                // line up with positions. One removal is enough because there is exactly one
                // argument.
                values.pop_back();
                continue;
            }
        }

        // 5. Collected.
        positions.push_back(i);
    }
    // With two arguments, entry 3 has its second one at 3 * 2 + 1, which is index 7.
    auto arg = [&](std::size_t entry, std::size_t k) -> const Value& { return *values[entry * argc + k]; };
    std::size_t n = positions.size();

    // Computation.
    const std::string& name = f.name;
    if (name == "count") {
        if (f.star)
            return AggregateValue { Value::integer(static_cast<std::int64_t>(n)), std::nullopt };
        if (f.args.size() != 1)
            return std::unexpected(wrong_count(name));
        std::int64_t count = 0;
        for (std::size_t e = 0; e < n; ++e)
            count += arg(e, 0).is_null() ? 0 : 1;
        return AggregateValue { Value::integer(count), std::nullopt };
    }
    if (name == "sum" || name == "total" || name == "avg") {
        if (f.args.size() != 1)
            return std::unexpected(wrong_count(name));
        Sum sum;
        for (std::size_t e = 0; e < n; ++e)
            sum.add(arg(e, 0));
        // total answers before the test for an empty sum, so a group without values gives 0.0,
        // where sum and avg give NULL.
        if (name == "total")
            return AggregateValue { Value::real(sum.result()), std::nullopt };
        if (sum.count == 0)
            return AggregateValue { Value::null(), std::nullopt };
        if (name == "avg")
            return AggregateValue { Value::real(sum.result() / static_cast<double>(sum.count)), std::nullopt };
        if (!sum.all_integers)
            return AggregateValue { Value::real(sum.result()), std::nullopt };
        // Reached only by sum over integers alone. Once a real was among the values, the double
        // sum has already been returned and the overflow does not matter.
        if (sum.overflow)
            return std::unexpected(SqlError("integer overflow"));
        return AggregateValue { Value::integer(sum.integer), std::nullopt };
    }
    if (name == "min" || name == "max") {
        const Value* best = nullptr;
        std::size_t at = 0;
        for (std::size_t e = 0; e < n; ++e) {
            const Value& v = arg(e, 0);
            if (v.is_null())
                continue;
            if (!best) {
                best = &v;
                at = positions[e];
                continue;
            }
            auto o = compare(v, *best, collation);
            // The strict comparison keeps the first of equal values: for min over 5, 3, 3 the
            // index is 1. It is read from positions because entries and rows drift apart once a
            // row is dropped.
            if ((name == "min" && o < 0) || (name == "max" && o > 0)) {
                best = &v;
                at = positions[e];
            }
        }
        if (!best)
            return AggregateValue { Value::null(), std::nullopt };
        return AggregateValue { *best, at };
    }

    // group_concat and string_agg.
    bool concat = name == "group_concat";
    if ((concat && (f.args.empty() || f.args.size() > 2)) || (!concat && f.args.size() != 2))
        return std::unexpected(wrong_count(name));
    // Stays empty until a value that is not NULL arrives, which tells a group without values,
    // giving NULL, from one whose only value is an empty text.
    std::optional<std::string> text;
    for (std::size_t e = 0; e < n; ++e) {
        if (arg(e, 0).is_null())
            continue;
        // The separator goes before a value and comes from that value's own row, so the first one
        // is not used: the rows ('a', '-') and ('b', '+') give a+b.
        if (text)
            *text += argc == 1 ? std::string(",") : arg(e, 1).to_text();
        else
            text.emplace();
        *text += arg(e, 0).to_text();
        // Checked after each value, so an oversized result stops the loop early instead of growing
        // to the end of the group.
        if (text->size() > func::max_length)
            return std::unexpected(func::too_big());
    }
    if (!text)
        return AggregateValue { Value::null(), std::nullopt };
    return AggregateValue { Value::text(std::move(*text)), std::nullopt };
}

} // namespace hv::sql::exec
