// Operations on parsed formulas that do not evaluate them: printing, sheet-name
// quoting, listing, visiting and rewriting references, and finding references in raw
// text. Trees from the parser are at most max_depth levels deep, so the recursion of
// these passes is bounded.
#include "hv/sheet/parser.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "number_text.hpp"
#include "text_classes.hpp"

namespace hv::sheet::parser {

namespace {

// A number literal, printed by number_by_rule (number_text.hpp). For normal doubles the rule comes to
// the shortest digits that read back, laid out for max(General's count, their count):
// General's rounding keeps those digits whenever they are few enough, and no fewer
// digits ever read back. Zero, subnormals and non-finite numbers take the rule itself.
void print_number(double x, std::string& out)
{
    if (!std::isnormal(x)) {
        out += number_by_rule(x);
        return;
    }

    // 1. The shortest digits and the decimal exponent of the first one.
    char scientific[32];
    // Without a precision argument, to_chars writes the fewest digits that read back to x. That is
    // at most 17 digits, so with sign, point and exponent the text fits in 32 characters.
    auto [end, ec] = std::to_chars(scientific, scientific + sizeof scientific, x, std::chars_format::scientific);
    const char* p = scientific;
    if (*p == '-') {
        out.push_back('-');
        ++p;
    }
    char digits[20];
    int count = 0;
    // Collects the digits without the point, so 1234.5, written "1.2345e+03", leaves "12345" and a
    // count of 5.
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus after the "e" is skipped first.
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);

    // 2. General's digit count and exponent letter for the magnitude.
    double magnitude = std::fabs(x);
    bool band = magnitude >= 1e-9 && magnitude < 1e15;
    // precision decides only where the layout switches to an exponent, as no digits are padded up
    // to it. For 0.1 it is 15, and for a number with 17 shortest digits it is 17.
    int precision = std::max(band ? 15 : 6, count);

    // 3. The layout of format_significant at that count.
    if (exponent >= precision || exponent < -5) {
        out.push_back(digits[0]);
        if (count > 1) {
            out.push_back('.');
            out.append(digits + 1, count - 1);
        }
        out.push_back(band ? 'e' : 'E');
        out.push_back(exponent < 0 ? '-' : '+');
        int magnitude_of_exponent = exponent < 0 ? -exponent : exponent;
        // The exponent has at least two digits, so one below 10 gets a leading zero.
        if (magnitude_of_exponent < 10)
            out.push_back('0');
        char text[8];
        out.append(text, std::to_chars(text, text + sizeof text, magnitude_of_exponent).ptr);
    } else if (exponent < 0) {
        out += "0.";
        // The zeros between the point and the first digit: 0.00125 has exponent -3 and digits
        // "125", so two zeros are written.
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits, count);
    } else if (count > exponent + 1) {
        // The point falls inside the digits: "12345" with exponent 3 splits after four digits into
        // "1234.5".
        out.append(digits, exponent + 1);
        out.push_back('.');
        out.append(digits + exponent + 1, count - exponent - 1);
    } else {
        out.append(digits, count);
        // A whole number whose trailing zeros are not among the shortest digits gets them back:
        // 1200 has digits "12" and exponent 3, so two zeros follow.
        out.append(static_cast<std::size_t>(exponent + 1 - count), '0');
    }
}

// A reference without a sheet prints no prefix, which is different from a sheet whose name is
// empty: that one prints as ''!.
void print_prefix(const std::optional<std::string>& sheet, std::string& out)
{
    if (!sheet)
        return;
    out += quote_sheet(*sheet);
    out.push_back('!');
}

// Prints the corners in their stored order, without sorting them. The sheet is written once,
// before the first corner.
void print_range(const Expr::RangeRef& range, std::string& out)
{
    print_prefix(range.sheet, out);
    switch (range.kind) {
    case RangeKind::Cells:
        range.start.append_a1(out);
        out.push_back(':');
        range.end.append_a1(out);
        return;
    case RangeKind::Columns:
    case RangeKind::Rows: {
        bool columns = range.kind == RangeKind::Columns;
        // Only the coordinate that the kind names is printed, with its own "$" flag, so whole
        // columns come out like "$A:C" and the rows stored in the corners do not show.
        auto side = [&](const CellRef& corner) {
            if (columns ? corner.abs_col : corner.abs_row)
                out.push_back('$');
            if (columns)
                address::append_column_name(out, corner.col);
            else
                address::append_row_number(out, corner.row);
        };
        side(range.start);
        out.push_back(':');
        side(range.end);
        return;
    }
    }
}

// A Missing item prints as nothing but still gets its separator, so the arguments 1, Missing,
// Missing print as "1,," and parse back to three arguments.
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

// Unlike word_byte this leaves out "!", so a skipped run stops there. The "!" and what follows it
// are then passed over as the inside of a word.
bool run_byte(char c)
{
    return ascii::is_alnum(c) || c == '_' || c == '.' || c == '$' || c == '\'';
}

// Sorts rows and columns separately, so any two opposite corners give top left and bottom right:
// C1 and A3 become A1 and C3. The "$" flags are dropped.
Range normalised(CellRef a, CellRef b)
{
    return Range { Cell { std::min(a.row, b.row), std::min(a.col, b.col) }, Cell { std::max(a.row, b.row), std::max(a.col, b.col) } };
}

// The bytes of the UTF-8 character at pos. Stepping by this length keeps the scan from landing
// inside a character.
std::size_t char_length(std::string_view text, std::size_t pos)
{
    return utf8::decode(text, pos).length;
}

} // namespace

// Appends the formula text of a tree to out, recursing through the children. No parentheses are
// added for precedence: grouping comes from Paren nodes alone, so a tree built by hand needs them
// wherever the operators would otherwise regroup. A Missing node adds nothing.
void print(const Expr& expr, std::string& out)
{
    std::visit(
        [&](const auto& node) {
            using N = std::remove_cvref_t<decltype(node)>;
            if constexpr (std::is_same_v<N, Expr::Number>) {
                print_number(node.value, out);
            } else if constexpr (std::is_same_v<N, Expr::Text>) {
                out.push_back('"');
                // A quote inside the text is doubled, so a"b prints as "a""b".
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
                node.cell.append_a1(out);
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

// Gives a sheet name as it must stand before "!". An apostrophe inside a quoted name is doubled,
// so It's in quotes becomes 'It''s'.
std::string quote_sheet(std::string_view name)
{
    // A name stays bare only if it is one whole sheet word, does not start with a digit and is not
    // taken for a reference. An empty name fails the first test and is quoted, which also keeps
    // name[0] from being read.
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

// Visits a node before its children, and children from left to right. The elements of an array
// constant are not visited one by one; the visitor gets the Array node itself.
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

// Appends to out without clearing it, in the order the references stand in the formula. A single
// cell is given as a range with two equal corners, and the corners of a range stay as written, not
// sorted.
void references(const Expr& expr, std::vector<Reference>& out)
{
    walk(expr, [&](const Expr& node) {
        if (auto* ref = node.as<Expr::Ref>())
            out.push_back(Reference { ref->sheet, ref->cell, ref->cell });
        else if (auto* range = node.as<Expr::RangeRef>())
            out.push_back(Reference { range->sheet, range->start, range->end });
    });
}

// Scans text that need not parse, such as a formula still being typed, and returns byte spans in
// ascending order that do not overlap. Each turn of the loop skips a literal, a character or a
// run, or records a reference, so pos grows every time.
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
                // Two quotes in a row stand for one inside the literal, so the search goes on
                // after the pair. In "a""b" the quotes at 2 and 3 are passed and the one at 5
                // closes, leaving pos at 6.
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
                // The end is one past the last byte: in "=A1+B2" the spans are 1 to 3 and 4 to 6.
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
            // The whole run is skipped when no reference starts it, so its tail is not tried as
            // one. The character tested above is itself a run byte, so at least one is consumed.
            while (pos < text.size() && run_byte(text[pos]))
                ++pos;
            continue;
        }

        // 4. Anything else.
        pos += char_length(text, pos);
    }
    return spans;
}

// Builds a new tree and leaves the given one unchanged. The mapping is asked for each cell of a
// Ref and for both corners of a RangeRef, together with the sheet as written. An empty answer
// means the cell is gone.
Expr map_refs(const Expr& expr, const RefMapping& mapping)
{
    return std::visit(
        [&](const auto& node) -> Expr {
            using N = std::remove_cvref_t<decltype(node)>;
            if constexpr (std::is_same_v<N, Expr::Ref>) {
                auto cell = mapping(node.sheet, node.cell);
                // The whole reference, sheet included, turns into the error literal.
                if (!cell)
                    return Expr::Error { ErrorKind::Ref };
                return Expr::Ref { node.sheet, *cell };
            } else if constexpr (std::is_same_v<N, Expr::RangeRef>) {
                auto start = mapping(node.sheet, node.start);
                auto end = mapping(node.sheet, node.end);
                // Losing one corner loses the whole range. A mapping that should shrink a range
                // has to return a cell for both corners.
                if (!start || !end)
                    return Expr::Error { ErrorKind::Ref };
                // Sheet and kind are carried over, so whole columns stay whole columns, and the
                // mapped corners are not put in order.
                return Expr::RangeRef { node.sheet, *start, *end, node.kind };
            } else if constexpr (std::is_same_v<N, Expr::Neg> || std::is_same_v<N, Expr::Plus> || std::is_same_v<N, Expr::Percent>
                || std::is_same_v<N, Expr::Paren>) {
                // These four node types are each built from a single child, so one branch can
                // rebuild whichever N is.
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
                // Literals, names, missing arguments and array constants hold no references and
                // are copied as they are.
                return node;
            }
        },
        expr.node);
}

} // namespace hv::sheet::parser
