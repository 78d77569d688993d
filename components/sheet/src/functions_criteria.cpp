// Criteria matching and the conditional aggregations. A criterion (">=10", "<>",
// "a*b?", or a plain value) is parsed once per call into an operator and an operand;
// a cell matches only an operand of its own kind, except that a not-equal criterion
// matches every cell of another kind. Text equality goes through the wildcard match.
#include <algorithm>
#include <string>

#include "function_families.hpp"
#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/sheet/date.hpp"

namespace hv::sheet::functions {

namespace {

enum class Op : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

struct Criterion {
    Op op = Op::Eq;
    Value operand; // empty, a number, a text or a boolean
    std::u32string pattern = {}; // a text operand's characters, lower-cased, for the wildcard match
};

Criterion parse_criterion(const Value& v)
{
    const std::string* text = v.if_text();
    if (!text)
        return Criterion {Op::Eq, v};

    // The operator prefix: two characters first, then one.
    std::string_view rest = *text;
    Op op = Op::Eq;
    if (rest.starts_with("<=") || rest.starts_with(">=") || rest.starts_with("<>")) {
        op = rest[0] == '<' ? (rest[1] == '=' ? Op::Le : Op::Ne) : Op::Ge;
        rest.remove_prefix(2);
    } else if (!rest.empty() && (rest[0] == '<' || rest[0] == '=' || rest[0] == '>')) {
        op = rest[0] == '<' ? Op::Lt : rest[0] == '>' ? Op::Gt : Op::Eq;
        rest.remove_prefix(1);
    }

    // The operand, read as the most specific kind it is.
    if (rest.empty())
        return Criterion {op, Value()};
    if (auto x = value::parse_number_text(rest))
        return Criterion {op, Value::number(*x)};
    if (auto d = date::parse_datetime(rest))
        return Criterion {op, Value::number(d->first)};
    if (ascii::equal_ignoring_case(rest, "true"))
        return Criterion {op, Value::boolean(true)};
    if (ascii::equal_ignoring_case(rest, "false"))
        return Criterion {op, Value::boolean(false)};
    return Criterion {op, Value::text(std::string(rest)), utf8::to_u32(value::lower(rest))};
}

// The single-backtrack star match of lower-cased pattern characters against a text's
// characters lower-cased (ASCII bytes, lower-cased here as they are read, or code
// points): on a mismatch the last "*" takes one more character of the text and
// matching resumes after it.
template <typename Text>
bool star_match(std::u32string_view p, const Text& t)
{
    auto at = [&](std::size_t i) -> char32_t {
        if constexpr (sizeof(t[0]) == 1)
            return static_cast<unsigned char>(ascii::to_lower(t[i]));
        else
            return t[i];
    };
    std::size_t pi = 0;
    std::size_t ti = 0;
    std::size_t star = std::u32string_view::npos;
    std::size_t star_text = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == U'*') {
            star = pi++;
            star_text = ti;
            continue;
        }
        if (pi < p.size()) {
            bool literal = p[pi] == U'~';
            if (literal && pi + 1 == p.size())
                return false; // a trailing "~" can never match
            char32_t want = literal ? p[pi + 1] : p[pi];
            if ((!literal && want == U'?') || want == at(ti)) {
                pi += literal ? 2 : 1;
                ++ti;
                continue;
            }
        }
        if (star == std::u32string_view::npos)
            return false;
        pi = star + 1;
        ti = ++star_text;
    }
    while (pi < p.size() && p[pi] == U'*')
        ++pi;
    return pi == p.size();
}

// A cell text against a criterion's pattern; ASCII texts are matched as they stand in
// place of a full conversion.
bool text_matches(std::u32string_view pattern, std::string_view text)
{
    bool plain = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (plain)
        return star_match(pattern, text);
    return star_match(pattern, utf8::to_u32(value::lower(text)));
}

template <typename T>
bool compare_with(Op op, const T& a, const T& b)
{
    switch (op) {
    case Op::Eq: return a == b;
    case Op::Ne: return !(a == b);
    case Op::Lt: return a < b;
    case Op::Le: return a <= b;
    case Op::Gt: return a > b;
    case Op::Ge: return a >= b;
    }
    return false;
}

bool matches(const Criterion& c, const Value& cell)
{
    const Value& operand = c.operand;
    if (operand.is_empty()) {
        const std::string* t = cell.if_text();
        bool blank = cell.is_empty() || (t && t->empty());
        if (c.op == Op::Eq)
            return blank;
        if (c.op == Op::Ne)
            return !cell.is_empty();
        return false;
    }
    if (operand.kind() != cell.kind())
        return c.op == Op::Ne;
    if (const double* x = operand.if_number())
        return compare_with(c.op, *cell.if_number(), *x);
    if (const bool* b = operand.if_bool())
        return compare_with(c.op, *cell.if_bool(), *b);
    const std::string& pattern = *operand.if_text();
    const std::string& text = *cell.if_text();
    switch (c.op) {
    case Op::Eq: return text_matches(c.pattern, text);
    case Op::Ne: return !text_matches(c.pattern, text);
    default: break;
    }
    std::weak_ordering order = value::text_cmp(text, pattern);
    return c.op == Op::Lt ? order < 0 : c.op == Op::Le ? order <= 0 : c.op == Op::Gt ? order > 0 : order >= 0;
}

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

// The pairs (first, first + 1), (first + 2, first + 3), ... up to the argument count.
Pairs pairs_from(const Args& args, std::size_t first)
{
    Pairs out;
    for (std::size_t i = first; i + 1 < args.count(); i += 2)
        out.emplace_back(i, i + 1);
    return out;
}

// The numbers among the values at the hit positions; an error there ends it.
std::expected<std::vector<double>, ErrorKind> numbers_at(const std::vector<Value>& values, const std::vector<std::size_t>& positions)
{
    std::vector<double> out;
    for (std::size_t at : positions) {
        const Value& v = values[at];
        if (const double* x = v.if_number())
            out.push_back(*x);
        else if (const ErrorKind* e = v.if_error())
            return std::unexpected(*e);
    }
    return out;
}

// SUMIF and AVERAGEIF: the numbers at the hits of the pair (0, 1), taken from the
// aligned third argument or the criteria grid itself.
std::expected<std::vector<double>, ErrorKind> if_numbers(const Args& args)
{
    const Pairs pairs {{0, 1}};
    auto hits = criteria_hits(args, pairs);
    if (!hits)
        return std::unexpected(hits.error());
    const Grid& g = hits->grids.front();
    if (args.absent(2) || args.omitted(2))
        return numbers_at(g.values, hits->positions);
    return numbers_at(aligned(args, g.rows, g.cols), hits->positions);
}

// SUMIFS and its kin: the numbers of the target (argument 0) at the hits of the pairs
// from argument 1 on; the target must have the criteria grids' shape.
std::expected<std::vector<double>, ErrorKind> ifs_numbers(const Args& args)
{
    auto hits = criteria_hits(args, pairs_from(args, 1));
    if (!hits)
        return std::unexpected(hits.error());
    Grid target = args.grid(0);
    const Grid& first = hits->grids.front();
    if (target.rows != first.rows || target.cols != first.cols)
        return std::unexpected(ErrorKind::Value);
    return numbers_at(target.values, hits->positions);
}

template <typename F>
Operand reduce(std::expected<std::vector<double>, ErrorKind> list, F f)
{
    if (!list)
        return Operand::error(list.error());
    return f(*list);
}

Operand mean_of(const std::vector<double>& list)
{
    auto m = mean(list);
    return m ? Operand(Value::number(*m)) : Operand::error(m.error());
}

Operand count_hits(const Args& args, const Pairs& pairs)
{
    auto hits = criteria_hits(args, pairs);
    if (!hits)
        return Operand::error(hits.error());
    return Value::number(double(hits->positions.size()));
}

} // namespace

bool wildcard(std::string_view pattern, std::string_view text)
{
    return star_match(utf8::to_u32(value::lower(pattern)), utf8::to_u32(value::lower(text)));
}

std::expected<Hits, ErrorKind> criteria_hits(const Args& args, std::span<const std::pair<std::size_t, std::size_t>> pairs)
{
    Hits out;
    std::vector<Criterion> criteria;
    for (const auto& [range, criterion] : pairs) {
        out.grids.push_back(args.grid(range));
        Value c = args.value(criterion);
        if (const ErrorKind* e = c.if_error())
            return std::unexpected(*e);
        criteria.push_back(parse_criterion(c));
    }
    if (out.grids.empty())
        return out;
    const Grid& first = out.grids.front();
    for (const Grid& g : out.grids) {
        if (g.rows != first.rows || g.cols != first.cols)
            return std::unexpected(ErrorKind::Value);
    }
    for (std::size_t at = 0; at < first.values.size(); ++at) {
        bool hit = true;
        for (std::size_t i = 0; hit && i < criteria.size(); ++i)
            hit = matches(criteria[i], out.grids[i].values[at]);
        if (hit)
            out.positions.push_back(at);
    }
    return out;
}

std::vector<Value> aligned(const Args& args, std::uint32_t rows, std::uint32_t cols)
{
    std::size_t n = std::size_t(rows) * cols;
    Operand o = args.operand(2);
    const RangeOperand* r = o.if_range();
    if (!r) {
        Grid g = args.eval().grid(o);
        g.values.resize(n);
        return std::move(g.values);
    }
    // The block of the criteria grid's shape at the range's top-left cell; cells past
    // the sheet's last row or column are empty.
    const Eval& eval = args.eval();
    std::vector<Value> out;
    out.reserve(n);
    Cell start = r->range.start;
    for (std::uint32_t i = 0; i < rows; ++i) {
        for (std::uint32_t j = 0; j < cols; ++j) {
            std::uint64_t row = std::uint64_t(start.row) + i;
            std::uint64_t col = std::uint64_t(start.col) + j;
            if (row > last_row || col > last_col || r->sheet >= eval.book.sheets.size())
                out.emplace_back();
            else
                out.push_back(eval.cell_value(r->sheet, std::uint32_t(row), std::uint32_t(col)));
        }
    }
    return out;
}

Operand f_countif(const Args& args) { return count_hits(args, Pairs {{0, 1}}); }
Operand f_countifs(const Args& args) { return count_hits(args, pairs_from(args, 0)); }

Operand f_sumif(const Args& args)
{
    return reduce(if_numbers(args), [](const std::vector<double>& l) { return Operand(Value::number(sum(l))); });
}

Operand f_averageif(const Args& args) { return reduce(if_numbers(args), mean_of); }

Operand f_sumifs(const Args& args)
{
    return reduce(ifs_numbers(args), [](const std::vector<double>& l) { return Operand(Value::number(sum(l))); });
}

Operand f_averageifs(const Args& args) { return reduce(ifs_numbers(args), mean_of); }

Operand f_maxifs(const Args& args)
{
    return reduce(ifs_numbers(args), [](const std::vector<double>& l) { return Operand(Value::number(largest(l))); });
}

Operand f_minifs(const Args& args)
{
    return reduce(ifs_numbers(args), [](const std::vector<double>& l) { return Operand(Value::number(smallest(l))); });
}

} // namespace hv::sheet::functions
