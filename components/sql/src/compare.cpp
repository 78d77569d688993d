// Comparison affinity and collation of expression nodes, SQL comparison of two
// evaluated values, and the LIKE and GLOB matchers.
#include "hv/sql/eval.hpp"

#include "hv/base/assert.hpp"
#include "hv/base/utf8.hpp"

namespace hv::sql::eval {

namespace {

// An expression without affinity counts as not numeric here, the same as one with TEXT affinity,
// so callers that must tell those two apart test the optional themselves.
bool is_numeric(std::optional<Affinity> a)
{
    return a && (*a == Affinity::Integer || *a == Affinity::Real || *a == Affinity::Numeric);
}

// A failed lookup and a column that isn't found both give null, so the error itself is dropped and
// callers go on as if the expression had no column metadata. The pointer refers into the scope
// where the name was found and must not outlive it.
const ColMeta* column_of(const Scope* scope, const Expr::Column& column)
{
    auto found = resolve(scope, column.table, column.name);
    if (!found || !*found)
        return nullptr;
    return &(*found)->scope->cols[(*found)->position];
}

// Only A to Z change, so LIKE ignores case for ASCII letters alone: 'K' matches 'k', but 'É'
// doesn't match 'é'.
char32_t fold(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

} // namespace

// Looks at the form of the expression without evaluating it. Bound expressions, casts and
// resolvable columns carry an affinity; other forms give none, which the comparison rules treat
// differently from TEXT.
std::optional<Affinity> affinity_of(const Scope* scope, const Expr& expr)
{
    const Expr* e = &expr;
    // COLLATE changes how text is ordered and not its affinity, so nested wrappers are peeled off
    // until the expression beneath them shows.
    while (auto* c = e->as<Expr::Collate>())
        e = c->expr.get();
    if (auto* b = e->as<Expr::Bound>())
        return b->affinity;
    if (auto* c = e->as<Expr::Cast>())
        return Affinity::from_type(c->type_name);
    if (auto* c = e->as<Expr::Column>()) {
        if (const ColMeta* meta = column_of(scope, *c))
            return meta->affinity;
    }
    return std::nullopt;
}

// Pairs the collation with the strength of its claim, which settles conflicts between two
// operands. Only the outermost node counts: of two nested COLLATEs the outer one wins, and a cast
// around a column loses the column's collation.
std::pair<Collation, Strength> collation_of(const Scope* scope, const Expr& expr)
{
    // A name that doesn't parse falls back to Binary but stays Explicit, so it still overrides the
    // other operand's collation.
    if (auto* c = expr.as<Expr::Collate>())
        return { Collation::parse(c->collation).value_or(Collation::Binary), Strength::Explicit };
    if (auto* b = expr.as<Expr::Bound>())
        return { b->collation, Strength::Column };
    if (auto* c = expr.as<Expr::Column>()) {
        if (const ColMeta* meta = column_of(scope, *c))
            return { meta->collation, Strength::Column };
    }
    return { Collation::Binary, Strength::None };
}

// An explicit COLLATE on either side beats a column's collation, and within the same strength the
// left side wins. For a plain column compared with an operand under COLLATE, the right side
// decides. compare_operands() repeats this order for collations it already holds, so the two must
// change together.
Collation comparison_collation(const Scope* scope, const Expr& left, const Expr& right)
{
    auto [c1, s1] = collation_of(scope, left);
    auto [c2, s2] = collation_of(scope, right);
    if (s1 == Strength::Explicit)
        return c1;
    if (s2 == Strength::Explicit)
        return c2;
    // A left column wins even when its collation is Binary, so swapping two columns with different
    // collations can change the result.
    if (s1 == Strength::Column)
        return c1;
    if (s2 == Strength::Column)
        return c2;
    return Collation::Binary;
}

// Converts at most one of the two values. A numeric side pulls a side that isn't numeric towards
// numbers; failing that, a TEXT side turns a number without affinity into text. Two numeric sides
// pass through unchanged.
std::pair<Value, Value> coerce_pair(Value left, std::optional<Affinity> a, Value right, std::optional<Affinity> b)
{
    // Nulls, blobs and existing text are left as they are.
    auto numbers_to_text = [](Value& v) {
        if (v.if_integer() || v.if_real())
            v = Value::text(v.to_text());
    };
    if (is_numeric(a) && !is_numeric(b))
        right = Affinity(Affinity::Numeric).apply(std::move(right));
    else if (!is_numeric(a) && is_numeric(b))
        left = Affinity(Affinity::Numeric).apply(std::move(left));
    else if (a == Affinity::Text && !b)
        numbers_to_text(right);
    else if (!a && b == Affinity::Text)
        numbers_to_text(left);
    return { std::move(left), std::move(right) };
}

// An empty result is SQL's unknown, which callers must keep apart from false. The conversion rules
// match those of coerce_pair(), but here the value's type is checked first to avoid needless
// copies.
std::optional<bool> compare_operands(const Operand& left, const Operand& right, BinaryOp op)
{
    // This holds for every operator, so NULL <> 1 is unknown as well and not true.
    if (left.value.is_null() || right.value.is_null())
        return std::nullopt;

    // The comparison affinity, applied to a copy only when it changes a value: numeric
    // affinity reads text as a number, TEXT affinity writes a number as text.
    const Value* a = &left.value;
    const Value* b = &right.value;
    // One slot is enough because the branches below exclude each other and convert one side at
    // most. It has to live until compare() has run, since a or b may point to it.
    Value converted;
    auto is_text = [](const Value& v) { return v.if_text() != nullptr; };
    auto is_number = [](const Value& v) { return v.if_integer() || v.if_real(); };
    bool na = is_numeric(left.affinity);
    bool nb = is_numeric(right.affinity);
    // With an INTEGER column holding 10 and the text '9', the text becomes 9 and the column is
    // greater; compared as text, '10' would sort before '9'.
    if (na && !nb && is_text(*b)) {
        converted = Affinity(Affinity::Numeric).apply(*b);
        b = &converted;
    } else if (!na && nb && is_text(*a)) {
        converted = Affinity(Affinity::Numeric).apply(*a);
        a = &converted;
    } else if (left.affinity == Affinity::Text && !right.affinity && is_number(*b)) {
        // Here the number gives way: a TEXT column holding '10' against a bare 9 compares '10'
        // with '9', so under Binary the column is the smaller one.
        converted = Value::text(b->to_text());
        b = &converted;
    } else if (!left.affinity && right.affinity == Affinity::Text && is_number(*a)) {
        converted = Value::text(a->to_text());
        a = &converted;
    }
    auto [c1, s1] = left.collation;
    auto [c2, s2] = right.collation;
    Collation collation = Collation::Binary;
    // Same precedence as comparison_collation(): explicit left, explicit right, column left,
    // column right.
    if (s1 == Strength::Explicit)
        collation = c1;
    else if (s2 == Strength::Explicit)
        collation = c2;
    else if (s1 == Strength::Column)
        collation = c1;
    else if (s2 == Strength::Column)
        collation = c2;
    auto order = compare(*a, *b, collation);
    switch (op) {
    case BinaryOp::Eq:
        return order == 0;
    case BinaryOp::NotEq:
        return order != 0;
    case BinaryOp::Lt:
        return order < 0;
    case BinaryOp::Le:
        return order <= 0;
    case BinaryOp::Gt:
        return order > 0;
    case BinaryOp::Ge:
        return order >= 0;
    default:
        // Callers must pass one of the six comparison operators. A null operand returns before
        // this switch, so a wrong operator shows up only with two non-null values.
        HV_UNREACHABLE("not a comparison operator");
    }
}

// Derives affinity and collation from the expressions and leaves the comparison to
// compare_operands(). The null test comes first to spare the column lookups when the answer is
// already known.
std::optional<bool> compare_op(const Scope* scope, const Value& left, const Expr& left_expr, const Value& right,
    const Expr& right_expr, BinaryOp op)
{
    if (left.is_null() || right.is_null())
        return std::nullopt;
    return compare_operands(Operand { left, affinity_of(scope, left_expr), collation_of(scope, left_expr) },
        Operand { right, affinity_of(scope, right_expr), collation_of(scope, right_expr) }, op);
}

// Both texts are decoded first, so _ stands for one code point and not one byte. The match walks
// both strings once and, on a mismatch, returns to the latest % only. Earlier ones need no retry,
// since their shortest match leaves the most subject for the rest.
bool like(std::string_view pattern_text, std::string_view subject_text, std::optional<char32_t> escape)
{
    std::u32string p = utf8::to_u32(pattern_text);
    std::u32string s = utf8::to_u32(subject_text);
    std::size_t pi = 0;
    std::size_t si = 0;
    std::optional<std::pair<std::size_t, std::size_t>> star; // (after the %, subject position)

    // The pattern item at `at` as a literal to match, when it is one (else % or _).
    auto literal_at = [&](std::size_t at) -> std::optional<std::pair<char32_t, std::size_t>> {
        // The escape is tested before the wildcards, so an escaped % or _ becomes an ordinary
        // character. The length of 2 makes the caller step over both: with escape '!', the pattern
        // 'a!%' yields '%' at position 1.
        if (escape && p[at] == *escape && at + 1 < p.size())
            return std::pair { p[at + 1], std::size_t(2) };
        if (p[at] == U'%' || p[at] == U'_')
            return std::nullopt;
        return std::pair { p[at], std::size_t(1) };
    };

    for (;;) {
        bool failed = false;
        if (pi == p.size()) {
            if (si == s.size())
                return true;
            failed = true;
        } else if (auto lit = literal_at(pi)) {
            if (si < s.size() && fold(s[si]) == fold(lit->first)) {
                ++si;
                pi += lit->second;
                continue;
            }
            failed = true;
        } else if (p[pi] == U'%') {
            ++pi;
            // The % first matches nothing; the saved pair lets a later mismatch lengthen it.
            star = { pi, si };
            continue;
        } else {
            if (si < s.size()) {
                ++si;
                ++pi;
                continue;
            }
            failed = true;
        }

        // Backtrack: the last % takes one more subject character, jumping to where the
        // literal after it can match next.
        if (!failed || !star || star->second >= s.size())
            return false;
        // With a closing % whatever is left of the subject matches, so there is no need to step
        // through it.
        if (star->first == p.size())
            return true;
        std::size_t next = star->second + 1;
        if (auto lit = literal_at(star->first)) {
            // For '%bc' against 'abxbc' the first try at 0 fails, next stops at the b in 1, where
            // c fails against x, and then at the b in 3, where the rest matches.
            while (next < s.size() && fold(s[next]) != fold(lit->first))
                ++next;
            if (next == s.size())
                return false;
        }
        // Storing the position jumped to keeps skipped characters from being tried again, and its
        // steady growth ends the loop.
        star->second = next;
        pi = star->first;
        si = next;
    }
}

// Works like like() with one saved star, but compares characters exactly, has no escape, and
// lengthens the * by one character at a time. A wildcard is matched literally by putting it in a
// class, as in [*].
bool glob(std::string_view pattern_text, std::string_view subject_text)
{
    std::u32string p = utf8::to_u32(pattern_text);
    std::u32string s = utf8::to_u32(subject_text);
    std::size_t pi = 0;
    std::size_t si = 0;
    std::optional<std::pair<std::size_t, std::size_t>> star;

    // A class at p[at] == '[': whether it matches c and where the pattern goes on; none
    // when it is not closed.
    auto match_class = [&](std::size_t at, char32_t c) -> std::optional<std::pair<bool, std::size_t>> {
        std::size_t i = at + 1;
        bool negate = i < p.size() && p[i] == U'^';
        if (negate)
            ++i;
        bool found = false;
        bool first = true;
        // A ] in first place, also after ^, is a member and doesn't close the class: []a] matches
        // ']' or 'a'.
        while (i < p.size() && (first || p[i] != U']')) {
            first = false;
            char32_t lo = p[i];
            // A dash forms a range only with an end before the closing bracket, so [a-] matches
            // 'a' or '-'. Both ends of a range are included.
            if (i + 2 < p.size() && p[i + 1] == U'-' && p[i + 2] != U']') {
                found = found || (lo <= c && c <= p[i + 2]);
                i += 3;
            } else {
                found = found || lo == c;
                ++i;
            }
        }
        if (i >= p.size())
            return std::nullopt;
        return std::pair { found != negate, i + 1 };
    };

    for (;;) {
        if (pi == p.size()) {
            if (si == s.size())
                return true;
        } else if (p[pi] == U'*') {
            ++pi;
            star = { pi, si };
            continue;
        } else if (si < s.size()) {
            if (p[pi] == U'?') {
                ++pi;
                ++si;
                continue;
            }
            if (p[pi] == U'[') {
                // An unclosed class and a class that doesn't match are handled alike: both fall
                // through to the backtracking below.
                auto cls = match_class(pi, s[si]);
                if (cls && cls->first) {
                    pi = cls->second;
                    ++si;
                    continue;
                }
            } else if (p[pi] == s[si]) {
                ++pi;
                ++si;
                continue;
            }
        }

        // Backtrack to the last *.
        if (!star || star->second >= s.size())
            return false;
        // A closing * also ends through here, growing until the subject is used up and the test at
        // the top of the loop succeeds.
        ++star->second;
        pi = star->first;
        si = star->second;
    }
}

} // namespace hv::sql::eval
