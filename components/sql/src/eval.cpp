/*
 * Computes the value of an SQL expression tree against the current row. eval answers literals and
 * column references itself and hands other nodes to eval_node, which picks a helper by node type;
 * the helpers call eval again for their operands. Names are looked up through a chain of Scope
 * objects, innermost first, and a subquery runs through exec::select with the current scope as its
 * outer one. Three-valued logic travels as an optional bool whose empty state becomes NULL in
 * from_truth. Aggregate results are looked up here, not computed, so they must already be in a
 * scope before a call to one is evaluated.
 */
#include "hv/sql/eval.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"
#include "hv/base/utf8.hpp"
#include "hv/base/try.hpp"
#include "hv/sql/exec.hpp"
#include "hv/sql/func.hpp"
#include "hv/sql/parser.hpp"

namespace hv::sql::eval {

namespace {

constexpr std::int64_t int_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int_max = std::numeric_limits<std::int64_t>::max();

bool name_matches(std::string_view a, std::string_view b) { return ascii::equal_ignoring_case(a, b); }

// A double truncated toward zero and saturated to 64 bits; NaN reads as 0.
std::int64_t saturate(double r) { return *Value::real(r).to_i64(); }

// NaN has no SQL value of its own here, so infinity minus infinity comes out as NULL, while an
// infinite result stays a real.
Value real_or_null(double r) { return std::isnan(r) ? Value::null() : Value::real(r); }

SqlError row_misused() { return SqlError("row value misused"); }

SqlError column_count(std::size_t got, std::size_t expected)
{
    return SqlError(fmt::format("sub-select returns {} columns - expected {}", got, expected));
}

Value from_bool(bool b) { return Value::integer(b ? 1 : 0); }

// An empty optional means unknown, which SQL shows as NULL; a known result becomes 1 or 0.
Value from_truth(std::optional<bool> t) { return t ? from_bool(*t) : Value::null(); }

// Integer arithmetic first; overflow and reals go through doubles.
Value arithmetic(BinaryOp op, const Value& a, const Value& b)
{
    // Both operands are converted before the types are looked at, so the integer path is taken
    // when both conversions give an integer. NULL operands must be turned away before the call, as
    // binary does, because the doubles below are unwrapped without a test.
    Value x = a.to_number();
    Value y = b.to_number();
    auto* xi = x.if_integer();
    auto* yi = y.if_integer();
    if (xi && yi) {
        std::int64_t r = 0;
        switch (op) {
        case BinaryOp::Add:
            // On overflow the case breaks out of the switch and the sum is redone in doubles:
            // int_max + 1 gives the real 9223372036854775808.0, not a wrapped negative number.
            if (!__builtin_add_overflow(*xi, *yi, &r))
                return Value::integer(r);
            break;
        case BinaryOp::Sub:
            if (!__builtin_sub_overflow(*xi, *yi, &r))
                return Value::integer(r);
            break;
        case BinaryOp::Mul:
            if (!__builtin_mul_overflow(*xi, *yi, &r))
                return Value::integer(r);
            break;
        case BinaryOp::Div:
            // Division by zero is NULL, not an error. Otherwise integers divide with truncation
            // toward zero, so 7 / 2 is 3 and -7 / 2 is -3.
            if (*yi == 0)
                return Value::null();
            // This is the one integer quotient that does not fit in 64 bits, and computing it is
            // undefined in C++. Breaking out lets the double path return 9223372036854775808.0.
            if (*xi == int_min && *yi == -1)
                break;
            return Value::integer(*xi / *yi);
        case BinaryOp::Rem:
            if (*yi == 0)
                return Value::null();
            // The remainder by -1 is 0 for any integer, and answering early avoids int_min % -1,
            // which is undefined in C++.
            if (*yi == -1)
                return Value::integer(0);
            return Value::integer(*xi % *yi);
        default:
            HV_UNREACHABLE("not an arithmetic operator");
        }
    }
    double p = *x.to_f64();
    double q = *y.to_f64();
    switch (op) {
    case BinaryOp::Add:
        return real_or_null(p + q);
    case BinaryOp::Sub:
        return real_or_null(p - q);
    case BinaryOp::Mul:
        return real_or_null(p * q);
    case BinaryOp::Div:
        if (q == 0.0)
            return Value::null();
        return real_or_null(p / q);
    case BinaryOp::Rem: {
        if (std::isnan(q))
            return Value::null();
        // The remainder is taken on whole numbers even for real operands, and the result is a real
        // again: 7.5 % 2.9 becomes 7 % 2 and returns 1.0. A divisor such as 0.5 truncates to 0 and
        // so gives NULL.
        std::int64_t m = saturate(p);
        std::int64_t n = saturate(q);
        if (n == 0)
            return Value::null();
        // Saturation can produce int_min on the left, so -1 needs the same early answer here as on
        // the integer path.
        if (n == -1)
            return Value::real(0.0);
        return Value::real(static_cast<double>(m % n));
    }
    default:
        HV_UNREACHABLE("not an arithmetic operator");
    }
}

std::int64_t shift(std::int64_t a, std::int64_t n, bool left)
{
    // a >> n is a << -n, with the far ends saturating to 0 or the sign fill.
    if (!left) {
        // int_min cannot be negated in 64 bits. As a right shift it would mean a huge left shift,
        // which leaves 0.
        if (n == int_min)
            return 0;
        n = -n;
    }
    if (n >= 64)
        return 0;
    // Shifting as unsigned keeps bits that move into or past the sign position from being a signed
    // overflow. The two tests around this line keep the count between 0 and 63, since C++ leaves
    // larger shifts undefined.
    if (n >= 0)
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << n);
    if (n <= -64)
        return a < 0 ? -1 : 0;
    // Here n lies between -63 and -1, and the shift carries the sign: shift(-8, 1, false) turns n
    // into -1 and returns -8 >> 1, which is -4.
    return a >> -n;
}

Value bitwise(BinaryOp op, const Value& a, const Value& b)
{
    // A value with no integer reading counts as 0; NULL does not get this far, because binary
    // returns first.
    std::int64_t x = a.to_i64().value_or(0);
    std::int64_t y = b.to_i64().value_or(0);
    switch (op) {
    case BinaryOp::BitAnd:
        return Value::integer(x & y);
    case BinaryOp::BitOr:
        return Value::integer(x | y);
    case BinaryOp::ShiftLeft:
        return Value::integer(shift(x, y, true));
    case BinaryOp::ShiftRight:
        return Value::integer(shift(x, y, false));
    default:
        HV_UNREACHABLE("not a bitwise operator");
    }
}




// Compares two row values from left to right and stops at the first position that settles the
// answer; items after it are not evaluated. For (1, 2) < (1, 5) the first pair is equal, so the
// second decides with 2 < 5 and the result is 1.
Result<Value> compare_rows(const Ctx& ctx, const Scope* scope, BinaryOp op, const Expr::Row& left,
    const Expr::Row& right)
{
    if (left.items.size() != right.items.size())
        return std::unexpected(row_misused());
    bool saw_null = false;
    for (std::size_t i = 0; i < left.items.size(); ++i) {
        Value a = HV_TRY(eval(ctx, scope, left.items[i]));
        Value b = HV_TRY(eval(ctx, scope, right.items[i]));
        auto equal = compare_op(scope, a, left.items[i], b, right.items[i], BinaryOp::Eq);
        bool ordered = op != BinaryOp::Eq && op != BinaryOp::NotEq;
        if (!equal) {
            // An ordering cannot look past an unknown position, so it is NULL at once. Equality
            // goes on, because a later difference still settles it: (NULL, 1) = (2, 5) is 0, while
            // (NULL, 1) = (2, 1) is NULL.
            if (ordered)
                return Value::null();
            saw_null = true;
            continue;
        }
        if (*equal)
            continue;
        if (!ordered)
            return from_bool(op == BinaryOp::NotEq);
        return from_truth(compare_op(scope, a, left.items[i], b, right.items[i], op));
    }
    if (saw_null)
        return Value::null();
    // Each pair was equal, which satisfies =, <= and >= and fails <>, < and >.
    return from_bool(op == BinaryOp::Eq || op == BinaryOp::Le || op == BinaryOp::Ge);
}

// Reads the digits after the first character of a parameter, so "?12" gives 12. The length limit
// allows at most six digits, which keeps n from overflowing. The first character is not checked,
// and a bare "?" or a named parameter has no number.
std::optional<std::size_t> param_number(std::string_view text)
{
    std::size_t n = 0;
    if (text.size() < 2 || text.size() > 7)
        return std::nullopt;
    for (char c : text.substr(1)) {
        if (!ascii::is_digit(c))
            return std::nullopt;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n;
}

// Converts by the affinity that the type name maps to, not by the name itself. NULL passes through
// whatever the target is.
Result<Value> cast(Value v, std::string_view type_name)
{
    if (v.is_null())
        return v;
    switch (Affinity::from_type(type_name)) {
    case Affinity::Integer: {
        // Going through a number first lets text with a fraction or exponent be read whole before
        // it is cut: a real 3.9 becomes 3, and a real beyond the 64-bit range becomes int_min or
        // int_max.
        Value n = v.to_number();
        if (auto* r = n.if_real())
            return Value::integer(saturate(*r));
        return n;
    }
    case Affinity::Text:
        return Value::text(v.to_text());
    case Affinity::Blob: {
        if (v.if_blob())
            return v;
        std::string t = v.to_text();
        return Value::blob(Bytes(t.begin(), t.end()));
    }
    case Affinity::Real:
        return Value::real(*v.to_f64());
    case Affinity::Numeric: {
        if (v.if_integer() || v.if_real())
            return v;
        Value n = v.to_number();
        // A real read from text or a blob turns into an integer when it has no fraction. The bound
        // lies just under 2^63, about 9.223e18, so the conversion to int64 stays defined; 2.5 or
        // 1e19 remain reals. A value that was already a real has returned above and keeps its
        // type.
        if (auto* r = n.if_real(); r && std::trunc(*r) == *r && std::fabs(*r) < 9.2e18)
            return Value::integer(static_cast<std::int64_t>(*r));
        return n;
    }
    }
    HV_UNREACHABLE("unknown affinity");
}

// Handles both LIKE and GLOB. The operands and the escape are evaluated before NULL is considered,
// so a bad ESCAPE is an error even when the value is NULL.
Result<Value> eval_like(const Ctx& ctx, const Scope* scope, const Expr::Like& node)
{
    Value value = HV_TRY(eval(ctx, scope, *node.expr));
    Value pattern = HV_TRY(eval(ctx, scope, *node.pattern));
    std::optional<char32_t> escape;
    bool null_escape = false;
    if (node.escape) {
        Value e = HV_TRY(eval(ctx, scope, **node.escape));
        if (e.is_null()) {
            null_escape = true;
        } else {
            // The length is counted in code points, not bytes, so one non-ASCII character is
            // accepted as an escape while an empty or longer text is refused.
            std::u32string chars = utf8::to_u32(e.to_text());
            if (chars.size() != 1)
                return std::unexpected(SqlError("ESCAPE expression must be a single character"));
            escape = chars[0];
        }
    }
    if (value.is_null() || pattern.is_null() || null_escape)
        return Value::null();
    bool matched = node.glob ? glob(pattern.to_text(), value.to_text())
                             : like(pattern.to_text(), value.to_text(), escape);
    return from_bool(matched != node.negated);
}

Result<Value> eval_in_list(const Ctx& ctx, const Scope* scope, const Expr::InList& node)
{
    Value left = HV_TRY(eval(ctx, scope, *node.expr));
    // An empty list contains nothing, not even an unknown value, so NULL IN () is 0 and NULL NOT
    // IN () is 1. This test must therefore come before the NULL test.
    if (node.list.empty())
        return from_bool(node.negated);
    if (left.is_null())
        return Value::null();
    bool saw_null = false;
    for (const Expr& item : node.list) {
        Value v = HV_TRY(eval(ctx, scope, item));
        auto equal = compare_op(scope, left, *node.expr, v, item, BinaryOp::Eq);
        // An unknown comparison does not end the search, since a later item may still match: 1 IN
        // (NULL, 1) is 1, but 2 IN (NULL, 1) is NULL, and so is 2 NOT IN (NULL, 1).
        if (!equal)
            saw_null = true;
        else if (*equal)
            return from_bool(!node.negated);
    }
    if (saw_null)
        return Value::null();
    return from_bool(node.negated);
}

// x IN (SELECT ...): the subquery runs first, with the current row as its outer scope.
Result<Value> eval_in_select(const Ctx& ctx, const Scope* scope, const Expr& left, const Select& select, bool negated)
{
    Relation rel = HV_TRY(exec::select(ctx, select, scope));

    // A row value on the left compares position by position, BINARY and no affinity.
    if (auto* row = left.as<Expr::Row>()) {
        // The widths are compared before the left items are evaluated, and the mismatch is
        // reported even if the subquery returned no rows.
        if (rel.cols.size() != row->items.size())
            return std::unexpected(column_count(rel.cols.size(), row->items.size()));
        std::vector<Value> values;
        for (const Expr& item : row->items)
            values.push_back(HV_TRY(eval(ctx, scope, item)));
        for (const Row& r : rel.rows) {
            bool equal = true;
            for (std::size_t i = 0; i < values.size() && equal; ++i) {
                const Value& v = i < r.size() ? r[i] : Value();
                equal = !v.is_null() && !values[i].is_null() && compare(values[i], v) == 0;
            }
            if (equal)
                return from_bool(!negated);
        }
        return from_bool(negated);
    }

    if (rel.cols.size() != 1)
        return std::unexpected(column_count(rel.cols.size(), 1));
    Value operand = HV_TRY(eval(ctx, scope, left));
    // The order matters: with no rows the answer is known even for a NULL operand, and with rows a
    // NULL operand makes it unknown.
    if (rel.rows.empty())
        return from_bool(negated);
    if (operand.is_null())
        return Value::null();
    const ColMeta& col = rel.cols[0];
    // The left side's own affinity wins; an expression without one borrows that of the result
    // column. The collation below follows the same pattern, taking the column's when the left side
    // brings none.
    std::optional<Affinity> left_affinity = affinity_of(scope, left);
    if (!left_affinity)
        left_affinity = col.affinity;
    auto [collation, strength] = collation_of(scope, left);
    if (strength == Strength::None)
        collation = col.collation;
    bool saw_null = false;
    for (const Row& r : rel.rows) {
        if (r.empty() || r[0].is_null()) {
            saw_null = true;
            continue;
        }
        auto [a, b] = coerce_pair(operand, left_affinity, r[0], col.affinity);
        if (compare(a, b, collation) == 0)
            return from_bool(!negated);
    }
    if (saw_null)
        return Value::null();
    return from_bool(negated);
}

// x IN t reads as x IN (SELECT * FROM "t").
Result<Value> eval_in_table(const Ctx& ctx, const Scope* scope, const Expr::InTable& node)
{
    // The name is put in double quotes with inner quotes doubled, so that it is parsed as one
    // identifier whatever characters it holds: a"b becomes "a""b". The select is built anew at
    // each evaluation and then follows the path of a written subquery.
    std::string quoted = "\"";
    for (char c : node.table) {
        quoted += c;
        if (c == '"')
            quoted += c;
    }
    std::string text = "SELECT * FROM " + quoted + "\"";
    auto tokens = HV_TRY(tokenize(text));
    Parser parser(text, std::move(tokens));
    Select select = HV_TRY(parser.select());
    return eval_in_select(ctx, scope, *node.expr, select, node.negated);
}

Result<Value> eval_case(const Ctx& ctx, const Scope* scope, const Expr::Case& node)
{
    if (node.operand) {
        // The operand is evaluated once and reused for the branches. These are tried in order, and
        // the ones after a match are not evaluated.
        Value operand = HV_TRY(eval(ctx, scope, **node.operand));
        for (const auto& [when, then] : node.whens) {
            Value w = HV_TRY(eval(ctx, scope, when));
            // Comparing the optional with true makes an unknown result count as no match, so CASE
            // NULL WHEN NULL does not take that branch.
            if (compare_op(scope, operand, **node.operand, w, when, BinaryOp::Eq) == true)
                return eval(ctx, scope, then);
        }
    } else {
        for (const auto& [when, then] : node.whens) {
            Value w = HV_TRY(eval(ctx, scope, when));
            if (truth(w) == true)
                return eval(ctx, scope, then);
        }
    }
    if (node.else_expr)
        return eval(ctx, scope, **node.else_expr);
    return Value::null();
}

// The steps are ordered: window calls are refused before aggregates are recognised, and iif,
// ifnull and coalesce come before the function table because they must leave some arguments
// unevaluated.
Result<Value> eval_function(const Ctx& ctx, const Scope* scope, const Expr& expr, const Expr::Function& node)
{
    auto wrong_count = [&] {
        return std::unexpected(SqlError(fmt::format("wrong number of arguments to function {}()", node.name)));
    };

    // 1. Window calls.
    if (node.over)
        return std::unexpected(SqlError(fmt::format("window functions are not supported: {}()", node.name)));

    // 2. Aggregates take their value from the grouped row context.
    if (is_aggregate(node.name, node.args.size(), node.star)) {
        for (const Scope* s = scope; s; s = s->outer) {
            if (!s->aggregates)
                continue;
            // Results are keyed by the address of the call node, so the tree evaluated here must
            // be the same object the results were stored for; a copy of it would not be found.
            // Walking outward lets a subquery use an aggregate that belongs to an enclosing query.
            if (auto it = s->aggregates->find(&expr); it != s->aggregates->end())
                return it->second;
        }
        return std::unexpected(SqlError(fmt::format("misuse of aggregate function {}()", node.name)));
    }

    // 3. DISTINCT and FILTER belong to aggregates.
    if (node.distinct || node.filter)
        return std::unexpected(
            SqlError(fmt::format("DISTINCT or FILTER used with non-aggregate function {}()", node.name)));

    // 4. iif.
    if (node.name == "iif") {
        if (node.args.size() != 3)
            return wrong_count();
        Value c = HV_TRY(eval(ctx, scope, node.args[0]));
        // A condition that is false or NULL picks the third argument, and the branch not picked is
        // not evaluated.
        return eval(ctx, scope, node.args[truth(c) == true ? 1 : 2]);
    }

    // 5. ifnull and coalesce stop at the first non-NULL value.
    if (node.name == "ifnull" || node.name == "coalesce") {
        if ((node.name == "ifnull" && node.args.size() != 2) || node.args.size() < 2)
            return wrong_count();
        for (const Expr& arg : node.args) {
            Value v = HV_TRY(eval(ctx, scope, arg));
            if (!v.is_null())
                return v;
        }
        return Value::null();
    }

    // 6. Everything else goes to the function table.
    std::vector<Value> args;
    args.reserve(node.args.size());
    for (const Expr& arg : node.args)
        args.push_back(HV_TRY(eval(ctx, scope, arg)));
    // Functions that compare get one collation, taken from the first argument, or BINARY when
    // there are no arguments.
    Collation collation = node.args.empty() ? Collation(Collation::Binary) : collation_of(scope, node.args[0]).first;
    return func::call(ctx, node.name, args, collation);
}

} // namespace

SqlError no_such_column(const std::optional<std::string>& qualifier, std::string_view name)
{
    if (qualifier)
        return SqlError(fmt::format("no such column: {}.{}", *qualifier, name));
    return SqlError(fmt::format("no such column: {}", name));
}

// Finds the column a name stands for, searching the innermost scope first and going outward only
// when a scope has no match. An unknown name gives an empty optional rather than an error, so the
// caller decides what it means; a name that matches two ordinary columns of one scope is an error.
Result<std::optional<Resolved>> resolve(const Scope* scope, const std::optional<std::string>& qualifier,
    std::string_view name)
{
    for (const Scope* s = scope; s; s = s->outer) {
        std::optional<std::size_t> ordinary;
        std::optional<std::size_t> hidden;
        for (std::size_t i = 0; i < s->cols.size(); ++i) {
            const ColMeta& c = s->cols[i];
            // The hidden rowid column answers to rowid, oid and _rowid_; a real column
            // of that name is an ordinary match and comes first.
            bool rowid_word = c.hidden && c.name == "rowid"
                && (name_matches(name, "rowid") || name_matches(name, "oid") || name_matches(name, "_rowid_"));
            if (!rowid_word && !name_matches(c.name, name))
                continue;
            // With a qualifier, the column's table must match it. Without one, columns marked
            // qualified_only are passed over, so they neither match nor cause ambiguity.
            if (qualifier ? !(c.table && name_matches(*c.table, *qualifier)) : c.qualified_only)
                continue;
            if (c.hidden) {
                // Hidden matches do not clash: the first is kept and used only if the scope has no
                // ordinary match. Even so, it wins over an ordinary column of an outer scope.
                if (!hidden)
                    hidden = i;
                continue;
            }
            if (ordinary) {
                std::string shown = qualifier ? fmt::format("{}.{}", *qualifier, name) : std::string(name);
                return std::unexpected(SqlError(fmt::format("ambiguous column name: {}", shown)));
            }
            ordinary = i;
        }
        if (ordinary)
            return Resolved { s, *ordinary };
        if (hidden)
            return Resolved { s, *hidden };
    }
    return std::nullopt;
}

std::optional<bool> truth(const Value& value) { return value.truth(); }

// Decides whether a call is an aggregate. Names are compared exactly, so they must arrive in lower
// case. min and max are aggregates with one argument; with more, as in max(1, 2), they go to the
// function table.
bool is_aggregate(std::string_view name, std::size_t argc, bool star)
{
    if (name == "count" || name == "sum" || name == "avg" || name == "total" || name == "group_concat"
        || name == "string_agg")
        return true;
    if (name == "min" || name == "max")
        return argc == 1 && !star;
    return false;
}

Result<Value> binary(const Ctx& ctx, const Scope* scope, BinaryOp op, const Expr& left, const Expr& right)
{
    // 1. OR and AND short-circuit on the left side.
    if (op == BinaryOp::Or || op == BinaryOp::And) {
        bool is_or = op == BinaryOp::Or;
        auto l = truth(HV_TRY(eval(ctx, scope, left)));
        // A true left side settles OR and a false one settles AND, and the right side is then not
        // evaluated. An unknown left side settles nothing: NULL OR 1 is 1, while NULL OR 0 is
        // NULL.
        if (l == is_or)
            return from_bool(is_or);
        auto r = truth(HV_TRY(eval(ctx, scope, right)));
        if (r == is_or)
            return from_bool(is_or);
        if (!l || !r)
            return Value::null();
        return from_bool(!is_or);
    }

    // 2. and 3. Comparisons, of single values or of row values.
    if (op >= BinaryOp::Eq && op <= BinaryOp::Ge) {
        auto* lrow = left.as<Expr::Row>();
        auto* rrow = right.as<Expr::Row>();
        // A row value paired with a single value falls through to operand, where eval_node rejects
        // it as misused.
        if (lrow && rrow)
            return compare_rows(ctx, scope, op, *lrow, *rrow);
        Operand a = HV_TRY(operand(ctx, scope, left));
        Operand b = HV_TRY(operand(ctx, scope, right));
        return from_truth(compare_operands(a, b, op));
    }

    // 4. The rest propagate NULL.
    Value a = HV_TRY(eval(ctx, scope, left));
    Value b = HV_TRY(eval(ctx, scope, right));
    if (a.is_null() || b.is_null())
        return Value::null();
    switch (op) {
    case BinaryOp::Concat: {
        std::string l = a.to_text();
        std::string r = b.to_text();
        // The length is checked in bytes before the joined string is built.
        if (l.size() + r.size() > func::max_length)
            return std::unexpected(func::too_big());
        return Value::text(l + r);
    }
    case BinaryOp::BitAnd:
    case BinaryOp::BitOr:
    case BinaryOp::ShiftLeft:
    case BinaryOp::ShiftRight:
        return bitwise(op, a, b);
    default:
        return arithmetic(op, a, b);
    }
}

static Result<Value> eval_node(const Ctx& ctx, const Scope* scope, const Expr& expr);

// Evaluates one side of a comparison together with its affinity and collation. For a column, one
// lookup supplies all three, instead of a lookup for each.
Result<Operand> operand(const Ctx& ctx, const Scope* scope, const Expr& e)
{
    if (auto* c = e.as<Expr::Column>()) {
        auto found = HV_TRY(resolve(scope, c->table, c->name));
        if (!found)
            return std::unexpected(no_such_column(c->table, c->name));
        const ColMeta& meta = found->scope->cols[found->position];
        Value v = found->position < found->scope->row.size() ? found->scope->row[found->position] : Value();
        return Operand { std::move(v), meta.affinity, { meta.collation, Strength::Column } };
    }
    Value v = HV_TRY(eval(ctx, scope, e));
    return Operand { std::move(v), affinity_of(scope, e), collation_of(scope, e) };
}

// Estimates the memory a row takes: the Row object, its Value slots and the bytes of text and
// blobs. Spare string or vector capacity is not counted.
std::int64_t row_bytes(const Row& row)
{
    std::int64_t bytes = static_cast<std::int64_t>(sizeof(Row) + row.size() * sizeof(Value));
    for (const Value& v : row) {
        if (auto* t = v.if_text())
            bytes += static_cast<std::int64_t>(t->size());
        else if (auto* b = v.if_blob())
            bytes += static_cast<std::int64_t>(b->size());
    }
    return bytes;
}

Result<Value> eval(const Ctx& ctx, const Scope* scope, const Expr& expr)
{
    if (auto* n = expr.as<Expr::Literal>())
        return n->value;
    if (auto* n = expr.as<Expr::Column>()) {
        auto found = HV_TRY(resolve(scope, n->table, n->name));
        if (!found)
            return std::unexpected(no_such_column(n->table, n->name));
        // A row may hold fewer values than the scope has columns; the ones at the end then read as
        // NULL.
        if (found->position < found->scope->row.size())
            return found->scope->row[found->position];
        return Value::null();
    }
    // The guard is a local so that it spans the whole descent below this node, and its check must
    // pass before eval_node recurses. Literals and columns have returned above and cost no level.
    Nesting nesting(ctx.env);
    HV_TRY(nesting.check());
    return eval_node(ctx, scope, expr);
}

// Every node but literals and columns: one level of nesting each.
static Result<Value> eval_node(const Ctx& ctx, const Scope* scope, const Expr& expr)
{
    if (auto* n = expr.as<Expr::Bound>())
        return n->value;
    if (auto* n = expr.as<Expr::Param>()) {
        auto number = param_number(n->text);
        // Parameters count from 1, so ?1 reads params[0]. A number out of range, or a parameter
        // without a number, is NULL rather than an error.
        if (number && *number >= 1 && *number <= ctx.params.size())
            return ctx.params[*number - 1];
        return Value::null();
    }
    if (auto* n = expr.as<Expr::Unary>()) {
        Value v = HV_TRY(eval(ctx, scope, *n->expr));
        switch (n->op) {
        case UnaryOp::Neg: {
            Value x = v.to_number();
            // The smallest integer has no positive counterpart in 64 bits, so its negation is
            // returned as the real 2^63.
            if (auto* i = x.if_integer())
                return *i == int_min ? Value::real(9223372036854775808.0) : Value::integer(-*i);
            if (auto* r = x.if_real())
                return Value::real(-*r);
            return Value::null();
        }
        case UnaryOp::Pos:
            // Unary plus hands the value on with its type, so text stays text.
            return v;
        case UnaryOp::Not: {
            auto t = truth(v);
            return t ? from_bool(!*t) : Value::null();
        }
        case UnaryOp::BitNot:
            if (v.is_null())
                return v;
            return Value::integer(~v.to_i64().value_or(0));
        }
    }
    if (auto* n = expr.as<Expr::Binary>())
        return binary(ctx, scope, n->op, *n->left, *n->right);
    if (auto* n = expr.as<Expr::Is>()) {
        Value a = HV_TRY(eval(ctx, scope, *n->left));
        Value b = HV_TRY(eval(ctx, scope, *n->right));
        bool same;
        // IS never yields NULL: two NULLs are the same, and NULL and a value are different.
        // Affinity and collation matter only when both sides have a value.
        if (a.is_null() || b.is_null()) {
            same = a.is_null() && b.is_null();
        } else {
            auto [x, y] = coerce_pair(std::move(a), affinity_of(scope, *n->left), std::move(b),
                affinity_of(scope, *n->right));
            same = compare(x, y, comparison_collation(scope, *n->left, *n->right)) == 0;
        }
        return from_bool(same != n->negated);
    }
    if (auto* n = expr.as<Expr::Like>())
        return eval_like(ctx, scope, *n);
    if (auto* n = expr.as<Expr::Between>()) {
        Value v = HV_TRY(eval(ctx, scope, *n->expr));
        Value lo = HV_TRY(eval(ctx, scope, *n->low));
        Value hi = HV_TRY(eval(ctx, scope, *n->high));
        // The tested value is evaluated once and compared with both bounds. One failed bound
        // settles the result even if the other is unknown: 5 BETWEEN NULL AND 3 is 0, but 5
        // BETWEEN NULL AND 9 is NULL.
        auto ge = compare_op(scope, v, *n->expr, lo, *n->low, BinaryOp::Ge);
        auto le = compare_op(scope, v, *n->expr, hi, *n->high, BinaryOp::Le);
        if (ge == false || le == false)
            return from_bool(n->negated);
        if (!ge || !le)
            return Value::null();
        return from_bool(!n->negated);
    }
    if (auto* n = expr.as<Expr::InList>())
        return eval_in_list(ctx, scope, *n);
    if (auto* n = expr.as<Expr::InSelect>())
        return eval_in_select(ctx, scope, *n->expr, *n->select, n->negated);
    if (auto* n = expr.as<Expr::InTable>())
        return eval_in_table(ctx, scope, *n);
    if (auto* n = expr.as<Expr::Exists>()) {
        Relation rel = HV_TRY(exec::select(ctx, *n->select, scope));
        return from_bool(!rel.rows.empty());
    }
    if (auto* n = expr.as<Expr::Subquery>()) {
        Relation rel = HV_TRY(exec::select(ctx, *n->select, scope));
        // The column count is checked before the rows, so a subquery of the wrong width fails even
        // when it is empty. Rows after the first are ignored.
        if (rel.cols.size() != 1)
            return std::unexpected(column_count(rel.cols.size(), 1));
        if (rel.rows.empty() || rel.rows[0].empty())
            return Value::null();
        return std::move(rel.rows[0][0]);
    }
    if (auto* n = expr.as<Expr::Case>())
        return eval_case(ctx, scope, *n);
    if (auto* n = expr.as<Expr::Cast>())
        return cast(HV_TRY(eval(ctx, scope, *n->expr)), n->type_name);
    if (auto* n = expr.as<Expr::Collate>()) {
        // The value passes through unchanged; evaluation only makes sure that the collation's name
        // is known.
        if (!Collation::parse(n->collation))
            return std::unexpected(SqlError(fmt::format("no such collation sequence: {}", n->collation)));
        return eval(ctx, scope, *n->expr);
    }
    if (expr.as<Expr::Row>())
        return std::unexpected(row_misused());
    if (auto* n = expr.as<Expr::Raise>()) {
        // RAISE needs a trigger to be running. It works by returning an error that carries the
        // kind, so callers can tell it from an ordinary failure; for IGNORE the message is left
        // empty.
        if (!ctx.env || ctx.env->triggers.empty())
            return std::unexpected(SqlError("RAISE() may only be used within a trigger-program"));
        SqlError e(n->kind == RaiseKind::Ignore ? std::string() : n->message.value_or(""));
        e.code = SqlError::constraint;
        e.raise = n->kind;
        return std::unexpected(std::move(e));
    }
    if (auto* n = expr.as<Expr::Function>())
        return eval_function(ctx, scope, expr, *n);
    HV_UNREACHABLE("unknown expression node");
}

} // namespace hv::sql::eval
