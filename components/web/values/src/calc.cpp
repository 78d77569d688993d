/*
 * Parses CSS math functions into a flat list of nodes and evaluates it to a length, a percentage,
 * a mix of both or a number. CalcBuilder descends from sums through products to single values and
 * appends each node after its children, so the root ends up last and CalcNode::eval can compute
 * everything in one pass. Unit rules are checked in eval and not while parsing, so a well-formed
 * tree can still evaluate to nothing. Where a length and a percentage cannot be compared yet, the
 * choice is kept as lower and upper bounds, which to_length_percentage passes on.
 */
#include "hv/web/values/calc.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"

namespace hv::web::values {

// Builds a tree's node list while parsing. Parse functions return the index of the node
// they made; a failed branch truncates the list back to where it started.
class CalcBuilder {
public:
    using Index = std::uint32_t;

    // Precedence comes from the nesting: sum takes products as operands, product takes values, and
    // value goes back to math_function or to a parenthesised sum. On failure math_function and
    // value restore the parser position, while sum and product only drop their nodes and leave the
    // position to the caller.
    std::optional<Index> math_function(Parser& p);
    std::optional<Index> sum(Parser& p);
    std::optional<Index> product(Parser& p);
    std::optional<Index> value(Parser& p);
    // Operands joined by either of two operators, folded into the items by combine;
    // one item stands alone, more make a node of the kind.
    template<typename Operand, typename Combine>
    std::optional<Index> chain(Parser& p, Operand operand, char32_t a, char32_t b, Combine combine, CalcNode::Kind kind);

    // The children must already be in the list. Appending the parent after them keeps each child
    // index below its parent's, which eval depends on.
    Index add(CalcNode::Kind kind, std::vector<Index> children = {})
    {
        CalcNode::Node n;
        n.kind = kind;
        n.children = std::move(children);
        m_tree.m_nodes.push_back(std::move(n));
        return static_cast<Index>(m_tree.m_nodes.size() - 1);
    }
    Index add_leaf(CalcNode::Node n)
    {
        m_tree.m_nodes.push_back(std::move(n));
        return static_cast<Index>(m_tree.m_nodes.size() - 1);
    }
    std::size_t mark() const { return m_tree.m_nodes.size(); }
    // Indices at or above the mark are invalid afterwards, so nothing that is kept may refer to
    // them.
    void truncate(std::size_t mark) { m_tree.m_nodes.resize(mark); }
    // Moves the tree out, so this has to be the last call on a builder.
    CalcNode take() { return std::move(m_tree); }

private:
    // A sum over a fresh parser that must hold nothing else but whitespace.
    std::optional<Index> whole_sum(std::span<const css::ComponentValue> values)
    {
        std::size_t nodes = mark();
        Parser inner(values);
        auto s = inner.parse_entirely([&](Parser& q) { return sum(q); });
        // The sum may have parsed well and still be refused for what follows it, as in "1px 2px",
        // so its nodes have to be dropped here.
        if (!s)
            truncate(nodes);
        return s;
    }

    // After whitespace, one of the two operator delimiters (consumed), or 0 with the
    // position left just after the last operand.
    static char32_t next_operator(Parser& p, char32_t a, char32_t b)
    {
        std::size_t after = p.position();
        p.skip_whitespace();
        const css::ComponentValue* op = p.peek();
        for (char32_t c : { a, b }) {
            if (op && op->is_delim(c)) {
                p.next();
                return c;
            }
        }
        p.restore(after);
        return 0;
    }

    CalcNode m_tree;
};

std::optional<CalcBuilder::Index> CalcBuilder::math_function(Parser& p)
{
    std::size_t start = p.position();
    std::size_t nodes = mark();
    // Undoes both the position and the nodes, so that value can go on to try a number, a dimension
    // or a parenthesis from the same place.
    auto fail = [&]() -> std::optional<Index> {
        p.restore(start);
        truncate(nodes);
        return std::nullopt;
    };

    // 1. The next component must be a function of one of the math names.
    const css::ComponentValue* v = p.next_non_whitespace();
    const auto* f = v ? v->if_function() : nullptr;
    if (!f)
        return fail();
    std::string name = ascii::to_lower(f->name);

    // 2. calc() is its sum alone; min(), max() and clamp() take comma lists of sums.
    if (name == "calc" || name == "-webkit-calc" || name == "-moz-calc") {
        // calc() adds no node of its own: calc(1px) leaves a single Length leaf, and a nested
        // calc() acts just like a parenthesis.
        auto s = whole_sum(f->value);
        return s ? s : fail();
    }
    CalcNode::Kind kind;
    if (name == "min")
        kind = CalcNode::Kind::Min;
    else if (name == "max")
        kind = CalcNode::Kind::Max;
    else if (name == "clamp")
        kind = CalcNode::Kind::Clamp;
    else
        return fail();
    Parser args(f->value);
    auto list = args.parse_entirely([&](Parser& q) { return q.comma_list([&](Parser& r) { return sum(r); }); });
    // eval reads exactly three arguments for a Clamp node without checking, so the count has to be
    // settled here.
    if (!list || (kind == CalcNode::Kind::Clamp && list->size() != 3))
        return fail();
    return add(kind, std::move(*list));
}

template<typename Operand, typename Combine>
std::optional<CalcBuilder::Index> CalcBuilder::chain(Parser& p, Operand operand, char32_t a, char32_t b, Combine combine, CalcNode::Kind kind)
{
    std::size_t nodes = mark();
    auto first = operand(p);
    if (!first)
        return std::nullopt;
    std::vector<Index> items { *first };
    // The loop ends on the 0 that next_operator returns, with any whitespace after the last
    // operand still unread. An operator with no operand behind it, as in "1px +", fails the whole
    // chain.
    while (char32_t op = next_operator(p, a, b)) {
        auto next = operand(p);
        if (!next) {
            truncate(nodes);
            return std::nullopt;
        }
        combine(op, items, *next);
    }
    // One item can also be the outcome of a division: "6px / 2" has been folded into a single Div
    // node, which is returned as it is.
    if (items.size() == 1)
        return items[0];
    return add(kind, std::move(items));
}

std::optional<CalcBuilder::Index> CalcBuilder::sum(Parser& p)
{
    // Each term after "-" is negated.
    auto combine = [&](char32_t op, std::vector<Index>& terms, Index term) {
        // Subtraction thus needs no node kind of its own: "1px - 2px" gives the leaves 0 and 1,
        // Negate of 1 as node 2, and Sum of 0 and 2 as node 3.
        terms.push_back(op == '-' ? add(CalcNode::Kind::Negate, { term }) : term);
    };
    return chain(p, [&](Parser& q) { return product(q); }, '+', '-', combine, CalcNode::Kind::Sum);
}

std::optional<CalcBuilder::Index> CalcBuilder::product(Parser& p)
{
    // Division applies to everything before it: the factors so far become one numerator.
    auto combine = [&](char32_t op, std::vector<Index>& factors, Index operand) {
        if (op == '*') {
            factors.push_back(operand);
            return;
        }
        // For "2 * 6px / 3 * 4" the factors 2 and 6px become a Product, that Product over 3
        // becomes the only factor, and 4 then joins it. The vector may have been moved from, so
        // the next line assigns it afresh.
        Index numerator = factors.size() == 1 ? factors[0] : add(CalcNode::Kind::Product, std::move(factors));
        factors = { add(CalcNode::Kind::Div, { numerator, operand }) };
    };
    return chain(p, [&](Parser& q) { return value(q); }, '*', '/', combine, CalcNode::Kind::Product);
}

std::optional<CalcBuilder::Index> CalcBuilder::value(Parser& p)
{
    // Functions are tried first. A failed attempt restores the parser, so the code below sees the
    // same component again.
    if (auto nested = math_function(p))
        return nested;

    std::size_t start = p.position();
    const css::ComponentValue* v = p.next_non_whitespace();
    if (!v)
        return std::nullopt;
    CalcNode::Node leaf;
    if (const css::Token* t = v->if_token()) {
        switch (t->kind) {
        case css::TokenKind::Ident: {
            std::string word = ascii::to_lower(t->text);
            // The constants are held in millionths like other numbers, so pi is 3141593.
            if (word == "e" || word == "pi") {
                leaf.kind = CalcNode::Kind::Number;
                leaf.number = Number { word == "e" ? 2718282 : 3141593, false };
                return add_leaf(std::move(leaf));
            }
            break;
        }
        // A bare 0 stays a number and is not taken as a length, so calc(0 + 1px) parses here and
        // fails later in add_values.
        case css::TokenKind::Number:
            leaf.kind = CalcNode::Kind::Number;
            leaf.number = t->number;
            return add_leaf(std::move(leaf));
        case css::TokenKind::Percentage:
            leaf.kind = CalcNode::Kind::Percentage;
            leaf.number = t->number;
            return add_leaf(std::move(leaf));
        case css::TokenKind::Dimension:
            // An unknown unit falls through to the restore at the end and is reported as no match.
            if (auto unit = parse_length_unit(t->unit())) {
                leaf.kind = CalcNode::Kind::Length;
                leaf.length = Length { t->number, *unit };
                return add_leaf(std::move(leaf));
            }
            break;
        default: break;
        }
    } else if (const auto* b = v->if_block(); b && b->open == css::TokenKind::OpenParen) {
        // The parenthesis leaves no node behind; the index of its inner sum is returned directly.
        if (auto s = whole_sum(b->value))
            return s;
    }
    p.restore(start);
    return std::nullopt;
}

CalcNode CalcNode::of_length(Length length)
{
    CalcNode tree;
    tree.m_nodes.push_back(Node { Kind::Length, length, {}, {} });
    return tree;
}

CalcNode CalcNode::of_percentage(Number percent)
{
    CalcNode tree;
    tree.m_nodes.push_back(Node { Kind::Percentage, {}, percent, {} });
    return tree;
}

// Builds the tree that parsing "100% - offset" would mean. For a single 10px leaf at index 0,
// Negate goes to 1, the 100% leaf to 2 and the Sum of 2 and 1 to 3, so the new root is again the
// last node.
CalcNode CalcNode::hundred_percent_minus(CalcNode offset)
{
    CalcNode tree = std::move(offset);
    // The root is the last node by construction, and the offset must hold at least one node for
    // this index to exist.
    auto root = static_cast<std::uint32_t>(tree.m_nodes.size() - 1);
    tree.m_nodes.push_back(Node { Kind::Negate, {}, {}, { root } });
    tree.m_nodes.push_back(Node { Kind::Percentage, {}, Number { 100000000, true }, {} });
    tree.m_nodes.push_back(Node { Kind::Sum, {}, {}, { root + 2, root + 1 } });
    return tree;
}

std::optional<CalcNode> parse_math_function(Parser& parser)
{
    CalcBuilder builder;
    auto root = builder.math_function(parser);
    if (!root)
        return std::nullopt;
    // Nodes after the root can only be left from abandoned branches.
    builder.truncate(*root + 1);
    // The truncation above makes the root the last node, where both eval and hundred_percent_minus
    // look for it.
    return builder.take();
}

namespace {

using Bound = CalcValue::Bound;

// Every part and bound part mapped through f.
template<typename F>
void map_parts(CalcValue& v, F f)
{
    // The lower and upper bounds stay in their places, so a caller whose f reverses the sign must
    // swap them afterwards.
    v.length = f(v.length);
    v.percent = f(v.percent);
    v.number = f(v.number);
    for (auto* b : { &v.lower, &v.upper })
        if (*b)
            **b = { f((*b)->first), f((*b)->second) };
}

// Adding a plain value to a bounded one moves the bounds along with it: clamp(10px, 50%, 100px) +
// 5px becomes 50% + 5px, held between 15px and 105px.
std::optional<CalcValue> add_values(const CalcValue& a, const CalcValue& b)
{
    if ((a.has_number || b.has_number) && (a.has_length || a.has_percent || b.has_length || b.has_percent))
        return std::nullopt;
    // The sum of two bounded values cannot be written as one value with one pair of bounds, so it
    // is given up.
    if (a.has_bound() && b.has_bound())
        return std::nullopt;
    const CalcValue& bounded = a.has_bound() ? a : b;
    const CalcValue& plain = a.has_bound() ? b : a;
    CalcValue r;
    r.length = sat_add(a.length, b.length);
    r.percent = sat_add(a.percent, b.percent);
    r.number = sat_add(a.number, b.number);
    r.has_length = a.has_length || b.has_length;
    r.has_percent = a.has_percent || b.has_percent;
    r.has_number = a.has_number || b.has_number;
    auto shift = [&](const std::optional<Bound>& bound) -> std::optional<Bound> {
        if (!bound)
            return std::nullopt;
        return Bound { sat_add(bound->first, plain.length), sat_add(bound->second, plain.percent) };
    };
    r.lower = shift(bounded.lower);
    r.upper = shift(bounded.upper);
    return r;
}

// The one kind of a value holding exactly one of length, percentage or number, unbounded.
enum class PureKind { None, Length, Percent, Number };

PureKind pure_kind(const CalcValue& v)
{
    if (v.has_bound())
        return PureKind::None;
    int count = v.has_length + v.has_percent + v.has_number;
    if (count != 1)
        return PureKind::None;
    return v.has_length ? PureKind::Length : v.has_percent ? PureKind::Percent : PureKind::Number;
}

// PureKind::None would read the number part, so callers rule that kind out first.
i128 part_of(const CalcValue& v, PureKind k)
{
    return k == PureKind::Length ? v.length : k == PureKind::Percent ? v.percent : v.number;
}

bool same_flags(const CalcValue& a, const CalcValue& b)
{
    return a.has_length == b.has_length && a.has_percent == b.has_percent && a.has_number == b.has_number;
}

std::optional<CalcValue> min_max(const std::vector<const CalcValue*>& args, bool is_min)
{
    auto better = [&](i128 candidate, i128 current) { return is_min ? candidate < current : candidate > current; };

    // Same-kind case: all arguments of one pure kind compare directly.
    PureKind kind = pure_kind(*args[0]);
    bool same = kind != PureKind::None
        && std::all_of(args.begin(), args.end(), [&](const CalcValue* a) { return !a->has_bound() && same_flags(*a, *args[0]); });
    // This is the one way for plain numbers to get through: min(2, 3) gives 2 and can then serve
    // as a factor.
    if (same) {
        const CalcValue* best = args[0];
        for (const CalcValue* a : args)
            if (better(part_of(*a, kind), part_of(*best, kind)))
                best = a;
        return *best;
    }

    // Grouping case: one group per pure kind, one per mixed argument; at most two groups.
    std::vector<std::pair<PureKind, CalcValue>> groups;
    for (const CalcValue* a : args) {
        // A number among other kinds, as in min(2, 10px), fails here, and so does a nested bounded
        // argument, as in min(10px, min(50%, 20px)).
        if (a->has_number || a->has_bound())
            return std::nullopt;
        PureKind k = pure_kind(*a);
        // Arguments of the same pure kind are reduced to the best one: in min(10px, 50%, 20px) the
        // 20px meets the 10px group and loses, leaving two groups. Mixed arguments have kind None
        // and are never merged.
        auto existing = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return k != PureKind::None && g.first == k; });
        if (existing == groups.end())
            groups.push_back({ k, *a });
        else if (better(part_of(*a, k), part_of(existing->second, k)))
            existing->second = *a;
    }
    if (groups.size() > 2)
        return std::nullopt;
    // The first group is the value and the second becomes its bound: min(50%, 200px) is 50% with
    // an upper bound of 200px, and max(50%, 200px) is 50% with a lower bound of 200px. A third
    // group would have no place to go.
    CalcValue r = groups[0].second;
    if (groups.size() == 2) {
        const CalcValue& second = groups[1].second;
        Bound bound { second.length, second.percent };
        (is_min ? r.upper : r.lower) = bound;
        r.has_length = r.has_length || second.has_length;
        r.has_percent = r.has_percent || second.has_percent;
    }
    return r;
}

std::optional<CalcValue> clamp_values(const CalcValue& minimum, const CalcValue& value, const CalcValue& maximum)
{
    PureKind kind = pure_kind(minimum);
    if (kind != PureKind::None && same_flags(minimum, value) && same_flags(minimum, maximum) && !value.has_bound() && !maximum.has_bound()) {
        i128 lo = part_of(minimum, kind), v = part_of(value, kind), hi = part_of(maximum, kind);
        if (v < lo)
            return minimum;
        if (v <= hi)
            return value;
        // The minimum wins over a smaller maximum: for clamp(10px, 20px, 5px) the value is above
        // 5px, but 5px is below 10px, so the result is 10px.
        if (hi < lo)
            return minimum;
        return maximum;
    }
    for (const CalcValue* a : { &minimum, &value, &maximum })
        if (a->has_number || a->has_bound())
            return std::nullopt;
    CalcValue r;
    // With kinds that cannot be compared yet, nothing is decided: clamp(100px, 50%, 300px) keeps
    // 50% as the value with both limits as bounds.
    r.lower = Bound { minimum.length, minimum.percent };
    r.upper = Bound { maximum.length, maximum.percent };
    r.length = value.length;
    r.percent = value.percent;
    r.has_length = minimum.has_length || value.has_length || maximum.has_length;
    r.has_percent = minimum.has_percent || value.has_percent || maximum.has_percent;
    return r;
}

} // namespace

std::optional<CalcValue> CalcNode::eval(const LengthContext& context) const
{
    if (m_nodes.empty())
        return std::nullopt;
    // Children precede their parents, so one pass in index order evaluates the tree.
    std::vector<std::optional<CalcValue>> results(m_nodes.size());
    // These pointers lead into results, which gets its full size up front and must not grow during
    // the loop.
    std::vector<const CalcValue*> args;
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const Node& n = m_nodes[i];
        args.clear();
        bool failed = false;
        for (std::uint32_t c : n.children) {
            // A failed child leaves its parent's result empty too, so the failure climbs to the
            // root.
            if (!results[c]) {
                failed = true;
                break;
            }
            args.push_back(&*results[c]);
        }
        if (failed)
            continue;
        std::optional<CalcValue>& out = results[i];
        switch (n.kind) {
        case Kind::Length: out = CalcValue { .length = n.length.to_micro_px(context), .has_length = true }; break;
        case Kind::Percentage: out = CalcValue { .percent = n.number.value, .has_percent = true }; break;
        case Kind::Number: out = CalcValue { .number = n.number.value, .has_number = true }; break;
        case Kind::Sum: {
            std::optional<CalcValue> acc = *args[0];
            for (std::size_t k = 1; k < args.size() && acc; ++k)
                acc = add_values(*acc, *args[k]);
            out = acc;
            break;
        }
        case Kind::Negate: {
            CalcValue v = *args[0];
            // The smallest 128-bit value has no positive counterpart, so it is mapped to the
            // largest instead of overflowing.
            map_parts(v, [](i128 x) { return x == i128_min ? i128_max : -x; });
            // Negation reverses the order: a value between 10px and 20px lies between -20px and
            // -10px once negated, and a lone upper bound becomes a lower one.
            std::swap(v.lower, v.upper);
            out = v;
            break;
        }
        case Kind::Product: {
            std::optional<CalcValue> acc = *args[0];
            for (std::size_t k = 1; k < args.size() && acc; ++k) {
                const CalcValue& b = *args[k];
                CalcValue scaled;
                i128 factor;
                // At each step one side must be a pure number, which scales the other. Two
                // lengths, as in 2px * 3px, have no result.
                if (acc->is_pure_number()) {
                    factor = acc->number;
                    scaled = b;
                } else if (b.is_pure_number()) {
                    factor = b.number;
                    scaled = *acc;
                } else {
                    acc.reset();
                    break;
                }
                // Both operands are in millionths, so one scale has to be divided out again: 3px
                // times 2 is 3000000 * 2000000 / 1000000 = 6000000.
                map_parts(scaled, [&](i128 x) { return round_div(sat_mul(x, factor), 1000000); });
                if (factor < 0)
                    std::swap(scaled.lower, scaled.upper);
                acc = scaled;
            }
            out = acc;
            break;
        }
        case Kind::Div: {
            const CalcValue& d = *args[1];
            // Dividing by zero or by something with a unit leaves the result empty.
            if (!d.is_pure_number() || d.number == 0)
                break;
            CalcValue v = *args[0];
            // The dividend is scaled up first to keep the fraction: 10px / 4 is 10000000 * 1000000
            // / 4000000 = 2500000, that is 2.5px.
            map_parts(v, [&](i128 x) { return round_div(sat_mul(x, 1000000), d.number); });
            if (d.number < 0)
                std::swap(v.lower, v.upper);
            out = v;
            break;
        }
        case Kind::Min:
        case Kind::Max: out = min_max(args, n.kind == Kind::Min); break;
        case Kind::Clamp: out = clamp_values(*args[0], *args[1], *args[2]); break;
        }
    }
    return results.back();
}

std::optional<LengthPercentage> CalcValue::to_length_percentage() const
{
    // A bare number is no length-percentage, so calc(1 + 2) ends here.
    if (has_number)
        return std::nullopt;
    auto percent_of = [](i128 p) { return sat_i32(round_div(p, 10000)); };
    auto term = [&](const std::optional<Bound>& b) -> std::optional<LengthPercentage::Term> {
        if (!b)
            return std::nullopt;
        return LengthPercentage::Term { micro_px_to_units(b->first), percent_of(b->second) };
    };
    std::int32_t l = micro_px_to_units(length);
    std::int32_t p = percent_of(percent);
    // Bounds are checked first, because the unbounded forms below would drop them.
    if (lower || upper)
        return LengthPercentage::of_clamp(term(lower), l, p, term(upper));
    // The flags decide the form, not the amounts: calc(10px + 0%) remains a calc value although
    // its percentage is zero.
    if (has_percent && has_length)
        return LengthPercentage::of_calc(l, p);
    if (has_percent)
        return LengthPercentage::of_percentage(p);
    return LengthPercentage::of_length(l);
}

} // namespace hv::web::values
