/*
 * Turns formula text into a flat token list in one pass from left to right. Each step skips white
 * space, tries a reference where an operand may begin, and otherwise lets the first character
 * choose the scanner for a literal, number, identifier or operator; the scanner moves m_pos past
 * what it took. Tokens hold only an index, while operand expressions and function names go into
 * side vectors of the same Tokens. The first failure ends the run with its message. The reference
 * matcher keeps no state, so it also works alone on any text.
 */
#include "tokenizer.hpp"

#include <algorithm>
#include <array>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/sheet/parser.hpp"
#include "number_text.hpp"
#include "text_classes.hpp"

namespace hv::sheet::parser {

namespace {

// Indexed by Op, so the entries must stay in the order of its enumerators. The two-character texts
// must also stay ahead of their one-character prefixes, because op() takes the first match: with
// "<" first, "<=" would become Lt and Eq.
constexpr std::array<std::string_view, 19> op_texts = {
    "<=", ">=", "<>", "%", "&", "(", ")", "*", "+", ",", "-", "/", ";", "<", "=", ">", "^", "{", "}"
};

// The error literals in the order they are tried.
constexpr std::array<std::string_view, 7> error_literals = {
    "#DIV/0!", "#N/A", "#NAME?", "#NULL!", "#NUM!", "#REF!", "#VALUE!"
};

bool identifier_start(char32_t c) { return c == '_' || c == '\\' || is_letter(c); }
bool identifier_part(char32_t c) { return c == '.' || c == '_' || c == '\\' || is_letter_or_digit(c); }

// Reads one cell at the start of the text: "$"?, 1 to 3 ASCII letters, "$"?, digits,
// not followed by an ASCII letter, "(", "." or "_", and valid as a CellRef. Returns
// the bytes it spans, 0 for none.
std::size_t cell_at(std::string_view text, CellRef& out)
{
    std::size_t i = 0;
    if (i < text.size() && text[i] == '$')
        ++i;
    std::size_t letters = i;
    while (i < text.size() && ascii::is_alpha(text[i]))
        ++i;
    // Four or more letters make no cell, so "ABCD1" is left to be read as a name.
    if (i == letters || i - letters > 3)
        return 0;
    if (i < text.size() && text[i] == '$')
        ++i;
    std::size_t digits = i;
    while (i < text.size() && ascii::is_digit(text[i]))
        ++i;
    if (i == digits)
        return 0;
    // What follows the digits can turn the whole into something else: "LOG10(" is a function call,
    // and "A1B" or "A1.x" is a name. Any other character, such as "+" or ":", ends the cell.
    if (i < text.size()) {
        char next = text[i];
        if (ascii::is_alpha(next) || next == '(' || next == '.' || next == '_')
            return 0;
    }
    // The scan checks only the shape; CellRef::parse() decides whether the cell exists. The
    // caller's CellRef stays untouched unless this succeeds.
    auto ref = CellRef::parse(text.substr(0, i));
    if (!ref)
        return 0;
    out = *ref;
    return i;
}

// One side of a whole-column or whole-row range: "$"? and a run that `part` accepts.
struct Side {
    bool absolute = false;
    // A view into the scanned text, without the "$"; it is valid only as long as that text.
    std::string_view run;
    // Bytes taken, with the "$" counted: "$C" gives a run of "C" and a length of 2.
    std::size_t length = 0;
};

// Cannot fail: where nothing matches, the run is empty, and it is up to the index function in
// span_at() to refuse it.
template <typename Part>
Side side_at(std::string_view text, Part part)
{
    Side side;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '$') {
        side.absolute = true;
        ++i;
    }
    std::size_t start = i;
    while (i < text.size() && part(text[i]))
        ++i;
    side.run = text.substr(start, i - start);
    side.length = i;
    return side;
}

// A whole-column or whole-row range at the start of the text: two sides around ":",
// the character after it (if any) neither a digit nor an ASCII letter.
template <typename Part, typename Index>
bool span_at(std::string_view text, Part part, Index index, Side& first, Side& second, std::uint32_t& a, std::uint32_t& b)
{
    // Both sides are overwritten even when the match fails, whereas a and b are set only on
    // success. The caller can therefore reuse all four for its next attempt.
    first = side_at(text, part);
    auto first_index = index(first.run);
    if (!first_index || first.length >= text.size() || text[first.length] != ':')
        return false;
    second = side_at(text.substr(first.length + 1), part);
    auto second_index = index(second.run);
    if (!second_index)
        return false;
    // For "A:C5" the end is 3 and the "5" there refuses the range; for "A:C+1" the "+" lets it
    // stand.
    std::size_t end = first.length + 1 + second.length;
    if (end < text.size() && (ascii::is_digit(text[end]) || ascii::is_alpha(text[end])))
        return false;
    a = *first_index;
    b = *second_index;
    return true;
}

// Turns a row number counted from 1 into an index counted from 0: "1" gives 0, while "0" gives
// nothing. The text must hold ASCII digits only, since each character is reduced by '0' unchecked.
std::optional<std::uint32_t> row_of(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    // The clamp at 2^32 in each step keeps a digit run of any length from overflowing 64 bits and
    // wrapping round to a small, plausible row.
    for (char c : digits)
        value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'), std::uint64_t(1) << 32);
    if (value < 1 || value > address::last_row + 1)
        return std::nullopt;
    return static_cast<std::uint32_t>(value - 1);
}

// Serves for one run only, since run() moves the collected tokens out. It keeps a view of the
// text, which must outlive it.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : m_text(text) { }

    std::expected<Tokens, std::string> run()
    {
        while (m_pos < m_text.size()) {
            auto [c, length] = utf8::decode(m_text, m_pos);

            // 1. White space.
            if (utf8::is_white_space(c)) {
                m_pos += length;
                continue;
            }

            // 2. A reference, unless an operand has just ended (then only a quoted one).
            if (!after_operand() || c == '\'') {
                // This comes before the other scanners because "A1" would otherwise be read as a
                // name and "1:3" would start as a number. A quote that begins no reference matches
                // nothing further down and ends as an unexpected character.
                if (auto found = reference(m_text.substr(m_pos))) {
                    push_operand(std::move(found->expr));
                    m_pos += found->length;
                    continue;
                }
            }

            // Stays empty on success. Only the scanners that can fail return a message;
            // identifier() always succeeds, and op() reports a mismatch through its result.
            std::string message;
            if (c == '"')
                message = text_literal();
            else if (c == '#')
                message = error_literal();
            else if (c < 0x80 && ascii::is_digit(static_cast<char>(c)))
                message = number();
            else if (c == '.' && m_pos + 1 < m_text.size() && ascii::is_digit(m_text[m_pos + 1]))
                message = number();
            else if (identifier_start(c))
                identifier();
            else if (!op()) {
                std::string unexpected = "unexpected character ";
                utf8::append(unexpected, c);
                return std::unexpected(std::move(unexpected));
            }
            if (!message.empty())
                return std::unexpected(std::move(message));
        }
        m_tokens.toks.push_back(Tok { Tok::Kind::End, Op::Plus, 0 });
        // End alone means that the text was empty or all white space.
        if (m_tokens.toks.size() == 1)
            return std::unexpected("the formula is empty");
        return std::move(m_tokens);
    }

private:
    // Tells whether the last token closes an operand, so that what follows is not tried as a plain
    // reference: in "A1 B2" the second word becomes a Name, not a Ref. Booleans and error literals
    // do not count, so in "#REF!A1" the "A1" is still read as a cell.
    bool after_operand() const
    {
        if (m_tokens.toks.empty())
            return false;
        const Tok& last = m_tokens.toks.back();
        if (last.kind == Tok::Kind::Op)
            return last.op == Op::RParen;
        if (last.kind != Tok::Kind::Operand)
            return false;
        const Expr& operand = m_tokens.operands[last.index];
        return !operand.as<Expr::Bool>() && !operand.as<Expr::Error>();
    }

    void push_operand(Expr expr)
    {
        // The index is taken before the expression is added, so it names the slot about to be
        // filled. Op::Plus is a mere filler here, as it is in Func and End tokens.
        m_tokens.toks.push_back(Tok { Tok::Kind::Operand, Op::Plus, static_cast<std::uint32_t>(m_tokens.operands.size()) });
        m_tokens.operands.push_back(std::move(expr));
    }

    // 3. A text literal; doubled quotes stand for one.
    std::string text_literal()
    {
        std::string value;
        std::size_t i = m_pos + 1;
        while (true) {
            auto close = m_text.find('"', i);
            if (close == std::string_view::npos)
                return "unterminated text in formula";
            value.append(m_text.substr(i, close - i));
            // For "a""b" the quote at 2 is followed by another at 3, so one quote is added and the
            // search resumes at 4; the quote at 5 closes the text, giving a"b and moving m_pos to
            // 6.
            if (close + 1 < m_text.size() && m_text[close + 1] == '"') {
                value.push_back('"');
                i = close + 2;
                continue;
            }
            m_pos = close + 1;
            break;
        }
        push_operand(Expr::Text { std::move(value) });
        return {};
    }

    // 4. An error literal.
    std::string error_literal()
    {
        std::string_view rest = m_text.substr(m_pos);
        for (std::string_view literal : error_literals) {
            // Only the start of the rest is compared, so more text may follow directly. No literal
            // is a prefix of another, so their order does not affect the result.
            if (ascii::starts_with_ignoring_case(rest, literal)) {
                // The result is dereferenced unchecked, so each entry of error_literals must be a
                // literal that parse_error_kind() accepts.
                push_operand(Expr::Error { *parse_error_kind(literal) });
                m_pos += literal.size();
                return {};
            }
        }
        return "unknown error value in " + std::string(rest);
    }

    // 5. A number: digits and points, and an exponent with at least one digit.
    std::string number()
    {
        std::size_t start = m_pos;
        std::size_t i = m_pos;
        // Any number of points is taken, so "1.2.3" reaches read_decimal() as one piece, and a
        // refusal quotes all of it.
        while (i < m_text.size() && (ascii::is_digit(m_text[i]) || m_text[i] == '.'))
            ++i;
        if (i < m_text.size() && (m_text[i] == 'e' || m_text[i] == 'E')) {
            std::size_t j = i + 1;
            if (j < m_text.size() && (m_text[j] == '+' || m_text[j] == '-'))
                ++j;
            // Without a digit the exponent letter is left alone: "2e+5" is one number, but "2e" is
            // the number 2 followed by the name "e".
            if (j < m_text.size() && ascii::is_digit(m_text[j])) {
                while (j < m_text.size() && ascii::is_digit(m_text[j]))
                    ++j;
                i = j;
            }
        }
        std::string_view scanned = m_text.substr(start, i - start);
        auto value = read_decimal(scanned);
        if (!value)
            return "bad number " + std::string(scanned);
        push_operand(Expr::Number { *value });
        m_pos = i;
        return {};
    }

    // 6. An identifier: a function before "(", a boolean, or a name.
    void identifier()
    {
        std::size_t start = m_pos;
        std::size_t i = m_pos;
        while (i < m_text.size()) {
            auto [c, length] = utf8::decode(m_text, i);
            if (!identifier_part(c))
                break;
            i += length;
        }
        std::string_view word = m_text.substr(start, i - start);
        m_pos = i;

        // Looks ahead without moving m_pos, so "SUM (" still counts as a function, and run() then
        // meets the white space and the "(" itself.
        std::size_t next = i;
        while (next < m_text.size()) {
            auto [c, length] = utf8::decode(m_text, next);
            if (!utf8::is_white_space(c))
                break;
            next += length;
        }
        if (next < m_text.size() && m_text[next] == '(') {
            m_tokens.toks.push_back(Tok { Tok::Kind::Func, Op::Plus, static_cast<std::uint32_t>(m_tokens.names.size()) });
            m_tokens.names.push_back(ascii::to_upper(word));
            return;
        }
        // Reached only when no "(" follows, so "TRUE()" is a function call while "true" is a
        // boolean.
        if (ascii::equal_ignoring_case(word, "true") || ascii::equal_ignoring_case(word, "false")) {
            push_operand(Expr::Bool { ascii::equal_ignoring_case(word, "true") });
            return;
        }
        push_operand(Expr::Name { std::string(word) });
    }

    // 7. Operators and punctuation, the two-character ones first.
    bool op()
    {
        for (std::size_t i = 0; i < op_texts.size(); ++i) {
            if (m_text.substr(m_pos).starts_with(op_texts[i])) {
                m_tokens.toks.push_back(Tok { Tok::Kind::Op, static_cast<Op>(i), 0 });
                m_pos += op_texts[i].size();
                return true;
            }
        }
        return false;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    Tokens m_tokens;
};

} // namespace

std::string_view op_text(Op op)
{
    return op_texts[static_cast<std::size_t>(op)];
}

std::expected<Tokens, std::string> tokenize(std::string_view text)
{
    return Tokenizer(text).run();
}

// Matches at the start of the text and ignores what comes after. The length it returns includes
// any sheet prefix, so run() can add it to m_pos directly.
std::optional<FoundReference> reference(std::string_view text)
{
    std::optional<std::string> sheet;
    std::size_t i = 0;

    // 1. A quoted sheet prefix, which must end in "'!"; else there is no reference.
    if (!text.empty() && text[0] == '\'') {
        std::string name;
        std::size_t j = 1;
        while (true) {
            auto quote = text.find('\'', j);
            if (quote == std::string_view::npos)
                return std::nullopt;
            name.append(text.substr(j, quote - j));
            // A doubled quote stands for one, so 'It''s'!A1 names the sheet It's.
            if (quote + 1 < text.size() && text[quote + 1] == '\'') {
                name.push_back('\'');
                j = quote + 2;
                continue;
            }
            if (quote + 1 >= text.size() || text[quote + 1] != '!')
                return std::nullopt;
            i = quote + 2;
            break;
        }
        sheet = std::move(name);
    } else {
        // 2. An unquoted prefix: the word before the first "!".
        std::size_t word = sheet_word_length(text);
        // Without the "!" the word was no prefix: i stays 0, and the same characters are read
        // again as a cell or range.
        if (word > 0 && word < text.size() && text[word] == '!') {
            sheet = std::string(text.substr(0, word));
            i = word + 1;
        }
    }
    std::string_view rest = text.substr(i);

    // 3. A cell, or a range of two cells.
    CellRef start;
    if (std::size_t length = cell_at(rest, start)) {
        CellRef end;
        if (length < rest.size() && rest[length] == ':') {
            // If no cell follows the ":", only the first one is returned and the ":" stays unread:
            // "A1:foo" gives A1 with length 2. Two cells keep their written order, unlike the
            // whole columns and rows below.
            if (std::size_t second = cell_at(rest.substr(length + 1), end))
                return FoundReference { Expr::RangeRef { std::move(sheet), start, end, RangeKind::Cells }, i + length + 1 + second };
        }
        return FoundReference { Expr::Ref { std::move(sheet), start }, i + length };
    }

    // 4. Whole columns, in ascending order; the "$" marks stay where they were written.
    Side first;
    Side second;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    if (span_at(rest, ascii::is_alpha, address::column_index, first, second, a, b)) {
        // The rows are filled in from 0 to the last and marked absolute. Only the columns are
        // sorted, not their marks: "$C:A" becomes $A to C.
        CellRef top { 0, std::min(a, b), true, first.absolute };
        CellRef bottom { address::last_row, std::max(a, b), true, second.absolute };
        return FoundReference { Expr::RangeRef { std::move(sheet), top, bottom, RangeKind::Columns }, i + first.length + 1 + second.length };
    }

    // 5. Whole rows, likewise.
    if (span_at(rest, ascii::is_digit, row_of, first, second, a, b)) {
        // For "5:2" row_of() gives 4 and 1, so the range runs from row index 1 to 4 across all
        // columns.
        CellRef left { std::min(a, b), 0, first.absolute, true };
        CellRef right { std::max(a, b), address::last_col, second.absolute, true };
        return FoundReference { Expr::RangeRef { std::move(sheet), left, right, RangeKind::Rows }, i + first.length + 1 + second.length };
    }

    // 6. No reference, even after a sheet prefix.
    return std::nullopt;
}

} // namespace hv::sheet::parser
