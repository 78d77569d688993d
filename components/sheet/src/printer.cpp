// Operations on parsed formulas that do not evaluate them: printing, sheet-name
// quoting, listing, visiting and rewriting references, and finding references in raw
// text. Trees from the parser are at most max_depth levels deep, so the recursion of
// these passes is bounded.
#include <algorithm>
#include <cmath>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/determinism/significant.hpp"
#include "hv/sheet/parser.hpp"
#include "number_text.hpp"
#include "text_classes.hpp"

namespace hv::sheet::parser {

namespace {

// Whether a number text reads back, as the tokenizer reads it, to exactly x.
bool reads_back(std::string_view text, double x)
{
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    auto value = read_decimal(text);
    return value && (negative ? -*value : *value) == x;
}

void print_number(double x, std::string& out)
{
    // 1. The General format, when it keeps the number.
    std::string general = value::general(x);
    if (reads_back(general, x)) {
        out += general;
        return;
    }

    // 2. Else the fewest further digits that do, laid out as General lays them out.
    double magnitude = std::fabs(x);
    bool band = magnitude >= 1e-9 && magnitude < 1e15;
    for (std::uint32_t digits = band ? 16 : 7; digits <= 17; ++digits) {
        std::string text = math::format_significant(digits, x);
        if (!band)
            std::replace(text.begin(), text.end(), 'e', 'E');
        if (reads_back(text, x)) {
            out += text;
            return;
        }
    }
    out += general; // only a non-finite number, which no parsed tree holds
}

void print_prefix(const std::optional<std::string>& sheet, std::string& out)
{
    if (!sheet)
        return;
    out += quote_sheet(*sheet);
    out.push_back('!');
}

void print_range(const Expr::RangeRef& range, std::string& out)
{
    print_prefix(range.sheet, out);
    switch (range.kind) {
    case RangeKind::Cells:
        out += range.start.a1();
        out.push_back(':');
        out += range.end.a1();
        return;
    case RangeKind::Columns:
        if (range.start.abs_col)
            out.push_back('$');
        out += address::column_name(range.start.col);
        out.push_back(':');
        if (range.end.abs_col)
            out.push_back('$');
        out += address::column_name(range.end.col);
        return;
    case RangeKind::Rows:
        if (range.start.abs_row)
            out.push_back('$');
        out += std::to_string(std::uint64_t(range.start.row) + 1);
        out.push_back(':');
        if (range.end.abs_row)
            out.push_back('$');
        out += std::to_string(std::uint64_t(range.end.row) + 1);
        return;
    }
}

template <typename List>
void print_joined(const List& items, char separator, std::string& out)
{
    bool first = true;
    for (auto& item : items) {
        if (!first)
            out.push_back(separator);
        first = false;
        print(item, out);
    }
}

// The characters that continue a word, for reference_spans.
bool word_byte(char c)
{
    return ascii::is_alnum(c) || c == '$' || c == '.' || c == '_' || c == '\'' || c == '!';
}

bool run_byte(char c)
{
    return ascii::is_alnum(c) || c == '_' || c == '.' || c == '$' || c == '\'';
}

Range normalised(CellRef a, CellRef b)
{
    return Range { Cell { std::min(a.row, b.row), std::min(a.col, b.col) }, Cell { std::max(a.row, b.row), std::max(a.col, b.col) } };
}

std::size_t char_length(std::string_view text, std::size_t pos)
{
    return utf8::decode(text, pos).length;
}

} // namespace

void print(const Expr& expr, std::string& out)
{
    std::visit(
        [&](const auto& node) {
            using N = std::remove_cvref_t<decltype(node)>;
            if constexpr (std::is_same_v<N, Expr::Number>) {
                print_number(node.value, out);
            } else if constexpr (std::is_same_v<N, Expr::Text>) {
                out.push_back('"');
                for (char c : node.value) {
                    out.push_back(c);
                    if (c == '"')
                        out.push_back('"');
                }
                out.push_back('"');
            } else if constexpr (std::is_same_v<N, Expr::Bool>) {
                out += node.value ? "TRUE" : "FALSE";
            } else if constexpr (std::is_same_v<N, Expr::Error>) {
                out += error_literal(node.kind);
            } else if constexpr (std::is_same_v<N, Expr::Ref>) {
                print_prefix(node.sheet, out);
                out += node.cell.a1();
            } else if constexpr (std::is_same_v<N, Expr::RangeRef>) {
                print_range(node, out);
            } else if constexpr (std::is_same_v<N, Expr::Name>) {
                out += node.name;
            } else if constexpr (std::is_same_v<N, Expr::Neg>) {
                out.push_back('-');
                print(*node.child, out);
            } else if constexpr (std::is_same_v<N, Expr::Plus>) {
                out.push_back('+');
                print(*node.child, out);
            } else if constexpr (std::is_same_v<N, Expr::Percent>) {
                print(*node.child, out);
                out.push_back('%');
            } else if constexpr (std::is_same_v<N, Expr::Binary>) {
                print(*node.left, out);
                out += binop_text(node.op);
                print(*node.right, out);
            } else if constexpr (std::is_same_v<N, Expr::Call>) {
                out += node.name;
                out.push_back('(');
                print_joined(node.args, ',', out);
                out.push_back(')');
            } else if constexpr (std::is_same_v<N, Expr::Array>) {
                out.push_back('{');
                bool first = true;
                for (auto& row : node.rows) {
                    if (!first)
                        out.push_back(';');
                    first = false;
                    print_joined(row, ',', out);
                }
                out.push_back('}');
            } else if constexpr (std::is_same_v<N, Expr::Missing>) {
            } else if constexpr (std::is_same_v<N, Expr::Paren>) {
                out.push_back('(');
                print(*node.child, out);
                out.push_back(')');
            }
        },
        expr.node);
}

std::string print(const Expr& expr)
{
    std::string out;
    print(expr, out);
    return out;
}

std::string quote_sheet(std::string_view name)
{
    bool plain = !name.empty() && !ascii::is_digit(name[0]) && sheet_word_length(name) == name.size() && !reference(name);
    if (plain)
        return std::string(name);
    std::string quoted = "'";
    for (char c : name) {
        quoted.push_back(c);
        if (c == '\'')
            quoted.push_back('\'');
    }
    quoted.push_back('\'');
    return quoted;
}

void walk(const Expr& expr, const std::function<void(const Expr&)>& visit)
{
    visit(expr);
    std::visit(
        [&](const auto& node) {
            using N = std::remove_cvref_t<decltype(node)>;
            if constexpr (std::is_same_v<N, Expr::Neg> || std::is_same_v<N, Expr::Plus> || std::is_same_v<N, Expr::Percent>
                || std::is_same_v<N, Expr::Paren>) {
                walk(*node.child, visit);
            } else if constexpr (std::is_same_v<N, Expr::Binary>) {
                walk(*node.left, visit);
                walk(*node.right, visit);
            } else if constexpr (std::is_same_v<N, Expr::Call>) {
                for (auto& arg : node.args)
                    walk(arg, visit);
            }
        },
        expr.node);
}

void references(const Expr& expr, std::vector<Reference>& out)
{
    walk(expr, [&](const Expr& node) {
        if (auto* ref = node.as<Expr::Ref>())
            out.push_back(Reference { ref->sheet, ref->cell, ref->cell });
        else if (auto* range = node.as<Expr::RangeRef>())
            out.push_back(Reference { range->sheet, range->start, range->end });
    });
}

std::vector<RefSpan> reference_spans(std::string_view text)
{
    std::vector<RefSpan> spans;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char c = text[pos];

        // 1. A text literal is skipped whole; an unclosed one runs to the end.
        if (c == '"') {
            std::size_t from = pos + 1;
            while (true) {
                auto quote = text.find('"', from);
                if (quote == std::string_view::npos) {
                    pos = text.size();
                    break;
                }
                if (quote + 1 < text.size() && text[quote + 1] == '"') {
                    from = quote + 2;
                    continue;
                }
                pos = quote + 1;
                break;
            }
            continue;
        }

        // 2. Inside a word.
        if (pos > 0 && word_byte(text[pos - 1])) {
            pos += char_length(text, pos);
            continue;
        }

        // 3. Where a reference may begin.
        if (ascii::is_alnum(c) || c == '$' || c == '\'' || c == '_') {
            if (auto found = reference(text.substr(pos))) {
                RefSpan span;
                span.from = pos;
                span.to = pos + found->length;
                if (auto* ref = found->expr.as<Expr::Ref>()) {
                    span.sheet = ref->sheet;
                    span.range = normalised(ref->cell, ref->cell);
                } else if (auto* range = found->expr.as<Expr::RangeRef>()) {
                    span.sheet = range->sheet;
                    span.range = normalised(range->start, range->end);
                }
                spans.push_back(std::move(span));
                pos += found->length;
                continue;
            }
            while (pos < text.size() && run_byte(text[pos]))
                ++pos;
            continue;
        }

        // 4. Anything else.
        pos += char_length(text, pos);
    }
    return spans;
}

Expr map_refs(const Expr& expr, const RefMapping& mapping)
{
    return std::visit(
        [&](const auto& node) -> Expr {
            using N = std::remove_cvref_t<decltype(node)>;
            if constexpr (std::is_same_v<N, Expr::Ref>) {
                auto cell = mapping(node.sheet, node.cell);
                if (!cell)
                    return Expr::Error { ErrorKind::Ref };
                return Expr::Ref { node.sheet, *cell };
            } else if constexpr (std::is_same_v<N, Expr::RangeRef>) {
                auto start = mapping(node.sheet, node.start);
                auto end = mapping(node.sheet, node.end);
                if (!start || !end)
                    return Expr::Error { ErrorKind::Ref };
                return Expr::RangeRef { node.sheet, *start, *end, node.kind };
            } else if constexpr (std::is_same_v<N, Expr::Neg> || std::is_same_v<N, Expr::Plus> || std::is_same_v<N, Expr::Percent>
                || std::is_same_v<N, Expr::Paren>) {
                return N { map_refs(*node.child, mapping) };
            } else if constexpr (std::is_same_v<N, Expr::Binary>) {
                Expr left = map_refs(*node.left, mapping);
                Expr right = map_refs(*node.right, mapping);
                return Expr::Binary { node.op, std::move(left), std::move(right) };
            } else if constexpr (std::is_same_v<N, Expr::Call>) {
                Expr::Call call { node.name, {} };
                call.args.reserve(node.args.size());
                for (auto& arg : node.args)
                    call.args.push_back(map_refs(arg, mapping));
                return call;
            } else {
                return node;
            }
        },
        expr.node);
}

} // namespace hv::sheet::parser
