/*
 * Cuts SQL text into tokens, and separately into statements. tokenize() runs a Lexer over the text
 * and yields tokens with byte offsets, or an error at the first piece that starts no token.
 * classes() is a coarser scan that reports only the kind and end of each run and does not fail.
 * split_statements() and is_complete() feed those kinds through the statement_transitions table,
 * where state 1 after a semicolon marks the end of a statement.
 */
#include "hv/sql/lexer.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/sql/value.hpp"

namespace hv::sql {

// Must stay sorted in upper case, because is_reserved does a binary search. The size must match as
// well: a count too large would leave empty entries at the end and break the order.
const std::array<std::string_view, 76> reserved_words = {
    "ADD", "ALL", "ALTER", "AND", "AS", "ASC", "BETWEEN", "BY", "CASE", "CHECK", "COLLATE", "COMMIT",
    "CONSTRAINT", "CREATE", "CROSS", "DEFAULT", "DELETE", "DESC", "DISTINCT", "DO", "DROP", "ELSE", "END",
    "ESCAPE", "EXCEPT", "EXISTS", "FILTER", "FOREIGN", "FROM", "FULL", "GLOB", "GROUP", "HAVING", "IN", "INDEX",
    "INNER", "INSERT", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "LEFT", "LIKE", "LIMIT", "MATCH", "NATURAL",
    "NOT", "NOTHING", "NOTNULL", "NULL", "OFFSET", "ON", "OR", "ORDER", "OUTER", "OVER", "PRIMARY",
    "REFERENCES", "REGEXP", "RETURNING", "RIGHT", "SELECT", "SET", "TABLE", "THEN", "TO", "UNION", "UNIQUE",
    "UPDATE", "USING", "VALUES", "WHEN", "WHERE", "WINDOW", "WITH",
};

bool is_reserved(std::string_view word)
{
    // The length of CONSTRAINT and REFERENCES. A longer reserved word needs a larger value here,
    // or it would never be found.
    constexpr std::size_t longest = 10;
    if (word.empty() || word.size() > longest)
        return false;
    // Upper-casing into a stack buffer avoids an allocation; the length test above keeps the loop
    // inside it.
    char buffer[longest];
    for (std::size_t i = 0; i < word.size(); ++i)
        buffer[i] = ascii::to_upper(word[i]);
    return std::binary_search(reserved_words.begin(), reserved_words.end(), std::string_view(buffer, word.size()));
}

// The operator's text must match exactly.
bool Token::is_op(std::string_view text) const
{
    auto* op = std::get_if<Tok::Op>(&tok.value);
    return op && op->text == text;
}

// Quoted words never count as keywords, so "select" in double quotes stays a plain name.
bool Token::is_keyword(std::string_view upper) const
{
    auto* w = word();
    return w && !w->quoted && ascii::equal_ignoring_case(w->text, upper);
}

// Returns the upper-cased text of any unquoted word, reserved or not; is_reserved makes that
// distinction.
std::optional<std::string> Token::keyword() const
{
    auto* w = word();
    if (!w || w->quoted)
        return std::nullopt;
    return ascii::to_upper(w->text);
}

namespace {

// The vertical tab is not in the list and so starts no token.
constexpr bool is_blank_byte(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// The cast matters where char is signed, since such bytes would compare as negative. All bytes of
// a multi-byte UTF-8 character pass, so names may hold non-ASCII letters.
constexpr bool is_high(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Bytes that continue an unquoted word.
constexpr bool is_word_byte(char c) { return ascii::is_alnum(c) || c == '_' || c == '$' || is_high(c); }

// Bytes of a parameter name after ":", "@" or "$".
constexpr bool is_param_byte(char c) { return ascii::is_alnum(c) || c == '_' || is_high(c); }

// Places the error at the start of the offending text and quotes that text up to end.
SqlError unrecognized(std::string_view text, std::size_t start, std::size_t end)
{
    return SqlError::at(start, "unrecognized token: \"" + std::string(text.substr(start, end - start)) + "\"");
}

// The end of a block comment that opens at `start`: past the first "*/" starting at
// least two bytes after it, or the end of the text; none when unterminated.
std::optional<std::size_t> block_comment_end(std::string_view text, std::size_t start)
{
    auto close = text.find("*/", start + 2);
    if (close == std::string_view::npos)
        return std::nullopt;
    return close + 2;
}

// Good for one run: run() moves the collected tokens out. The text is only viewed, so it must
// outlive the lexer.
class Lexer {
public:
    explicit Lexer(std::string_view text) : m_text(text) { }

    // Each pass skips input, pushes a token that moves m_pos on, or returns an error, so the loop
    // ends. The order of the cases matters: comments come before the operators that share their
    // first byte, and blobs before words, since x is also a letter.
    Result<std::vector<Token>> run()
    {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            std::size_t start = m_pos;

            // 1-2. Blanks and comments.
            if (is_blank_byte(c)) {
                ++m_pos;
                continue;
            }
            if (c == '-' && peek(1) == '-') {
                auto line_end = m_text.find('\n', m_pos);
                // Stops at the newline itself, which the next pass skips as a blank.
                m_pos = line_end == std::string_view::npos ? m_text.size() : line_end;
                continue;
            }
            if (c == '/' && peek(1) == '*') {
                // An unterminated block comment runs to the end of the text without an error;
                // classes() instead marks such text as incomplete.
                m_pos = block_comment_end(m_text, m_pos).value_or(m_text.size());
                continue;
            }

            // 3. Quoted names.
            if (c == '"' || c == '`') {
                auto [name, end] = HV_TRY(quoted(m_text, m_pos, c));
                push(Tok::Word { std::move(name), true }, start, end);
                continue;
            }
            if (c == '[') {
                // Brackets have no escape: the first "]" ends the name.
                auto close = m_text.find(']', m_pos + 1);
                if (close == std::string_view::npos)
                    return std::unexpected(unrecognized(m_text, start, start + 1));
                push(Tok::Word { std::string(m_text.substr(m_pos + 1, close - m_pos - 1)), true }, start, close + 1);
                continue;
            }

            // 4. Strings.
            if (c == '\'') {
                auto [body, end] = HV_TRY(quoted(m_text, m_pos, c));
                push(Tok::Str { std::move(body) }, start, end);
                continue;
            }

            // 5. Blobs.
            if ((c == 'x' || c == 'X') && peek(1) == '\'') {
                // Starts at the quote after the x, while the token's start still includes the x.
                auto [body, end] = HV_TRY(quoted(m_text, m_pos + 1, '\''));
                auto bytes = unhex(body);
                // A body that is not valid hex makes the whole literal the unrecognized token.
                if (!bytes)
                    return std::unexpected(unrecognized(m_text, start, end));
                push(Tok::Blob { std::move(*bytes) }, start, end);
                continue;
            }

            // 6. Semicolon.
            if (c == ';') {
                push(Tok::Semi {}, start, ++m_pos);
                continue;
            }

            // 7. Numbers.
            if (ascii::is_digit(c) || (c == '.' && ascii::is_digit(peek(1)))) {
                HV_TRY(number());
                continue;
            }

            // 8. Parameters.
            if (c == '?') {
                // The digits are optional, so a lone "?" is a parameter too.
                std::size_t end = m_pos + 1;
                while (end < m_text.size() && ascii::is_digit(m_text[end]))
                    ++end;
                push(Tok::Param { std::string(m_text.substr(start, end - start)) }, start, end);
                continue;
            }
            if (c == ':' || c == '@' || c == '$') {
                std::size_t end = m_pos + 1;
                while (end < m_text.size() && is_param_byte(m_text[end]))
                    ++end;
                // Unlike "?", these prefixes need at least one name byte after them.
                if (end == m_pos + 1)
                    return std::unexpected(unrecognized(m_text, start, start + 1));
                push(Tok::Param { std::string(m_text.substr(start, end - start)) }, start, end);
                continue;
            }

            // 9. Words.
            if (ascii::is_alpha(c) || c == '_' || is_high(c)) {
                std::size_t end = m_pos + 1;
                while (end < m_text.size() && is_word_byte(m_text[end]))
                    ++end;
                push(Tok::Word { std::string(m_text.substr(start, end - start)), false }, start, end);
                continue;
            }

            // 10. Operators, the longest first.
            if (auto op = match_operator()) {
                push(Tok::Op { *op }, start, start + op->size());
                continue;
            }

            // 11. Anything else starts no token.
            return std::unexpected(unrecognized(m_text, start, start + 1));
        }
        // The closing Eof token has zero width and is added even for empty text, so a successful
        // result is never empty.
        m_tokens.push_back(Token { Tok { Tok::Eof {} }, m_text.size(), m_text.size() });
        // A member is not moved implicitly on return; without std::move the whole vector would be
        // copied.
        return std::move(m_tokens);
    }

private:
    // Gives '\0' past the end, so callers can compare the next byte without a bounds check.
    char peek(std::size_t ahead) const
    {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
    }

    // Also moves m_pos to end, so end must lie beyond start or the main loop would stand still.
    template <typename T>
    void push(T tok, std::size_t start, std::size_t end)
    {
        m_tokens.push_back(Token { Tok { std::move(tok) }, start, end });
        m_pos = end;
    }

    // Reads one numeric literal and pushes it as text without converting it, so range checks are
    // not made here.
    Result<void> number()
    {
        std::size_t start = m_pos;
        std::size_t i = m_pos;
        auto digits = [&](bool underscores) {
            while (i < m_text.size() && (ascii::is_digit(m_text[i]) || (underscores && m_text[i] == '_')))
                ++i;
        };

        // Hexadecimal: the prefix and any run of hex digits; what follows is not examined.
        if (m_text[i] == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            i += 2;
            while (i < m_text.size() && ascii::is_hex_digit(m_text[i]))
                ++i;
            push(Tok::Integer { std::string(m_text.substr(start, i - start)) }, start, i);
            return {};
        }

        // Digits and underscores, a fraction, an exponent with at least one digit.
        bool real = false;
        // Underscores are accepted only in the whole part: 1_000 becomes 1000, while 1.5_0 stops
        // at the underscore and is rejected below.
        digits(true);
        if (i < m_text.size() && m_text[i] == '.') {
            ++i;
            digits(false);
            // A dot alone makes the number real, so "1." is a Real token.
            real = true;
        }
        if (i < m_text.size() && (m_text[i] == 'e' || m_text[i] == 'E')) {
            // The exponent is tried with a separate index and i moves on only when a digit is
            // found. In "1e+" i stays at the e, and the check below then rejects "1e".
            std::size_t k = i + 1;
            if (k < m_text.size() && (m_text[k] == '+' || m_text[k] == '-'))
                ++k;
            if (k < m_text.size() && ascii::is_digit(m_text[k])) {
                i = k;
                digits(false);
                real = true;
            }
        }

        // A number run into letters or underscores is one unrecognized token.
        if (i < m_text.size() && (ascii::is_alpha(m_text[i]) || m_text[i] == '_')) {
            while (i < m_text.size() && (ascii::is_alnum(m_text[i]) || m_text[i] == '_'))
                ++i;
            return std::unexpected(unrecognized(m_text, start, i));
        }

        // The token's text leaves out the underscores, while its offsets still cover them.
        std::string text;
        for (char c : m_text.substr(start, i - start)) {
            if (c != '_')
                text += c;
        }
        if (real)
            push(Tok::Real { std::move(text) }, start, i);
        else
            push(Tok::Integer { std::move(text) }, start, i);
        return {};
    }

    // Returns the first operator that the remaining text starts with, so the list must hold longer
    // operators before their own prefixes. The view returned points into that list, not into the
    // SQL text.
    std::optional<std::string_view> match_operator() const
    {
        std::string_view rest = m_text.substr(m_pos);
        for (std::string_view op : operators) {
            if (rest.starts_with(op))
                return op;
        }
        return std::nullopt;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::vector<Token> m_tokens;
};

} // namespace

// Needs start at the opening quote. Returns the body with doubled quotes reduced to one, and the
// offset after the closing quote: 'it''s' at offset 0 gives it's and 7.
Result<std::pair<std::string, std::size_t>> quoted(std::string_view text, std::size_t start, char quote)
{
    std::string body;
    std::size_t i = start + 1;
    while (i < text.size()) {
        if (text[i] == quote) {
            // A doubled quote is tested before the end of the run, since its first half looks like
            // a closing quote.
            if (i + 1 < text.size() && text[i + 1] == quote) {
                body += quote;
                i += 2;
                continue;
            }
            return std::pair { std::move(body), i + 1 };
        }
        body += text[i++];
    }
    // Without a closing quote the error covers everything from the opening quote to the end of the
    // text.
    return std::unexpected(unrecognized(text, start, text.size()));
}

Result<std::vector<Token>> tokenize(std::string_view text)
{
    return Lexer(text).run();
}

// The entries follow each other without gaps, so each stores only its end and begins where the one
// before it stopped. An unclosed quote, bracket or block comment ends the scan with complete set
// to false and adds no entry for that rest.
Classes classes(std::string_view text)
{
    Classes out;
    auto add = [&](EndClass c, std::size_t end) { out.entries.push_back({ c, end }); };
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];

        // 1. One blank byte.
        if (is_blank_byte(c)) {
            add(EndClass::Blank, ++i);
            continue;
        }

        // 2. Quoted runs and bracketed names.
        if (c == '\'' || c == '"' || c == '`') {
            // Doubled quotes are skipped as in quoted(), but no body is built because only the end
            // is needed.
            std::size_t k = i + 1;
            bool closed = false;
            while (k < text.size()) {
                if (text[k] == c) {
                    if (k + 1 < text.size() && text[k + 1] == c) {
                        k += 2;
                        continue;
                    }
                    closed = true;
                    ++k;
                    break;
                }
                ++k;
            }
            if (!closed) {
                out.complete = false;
                return out;
            }
            // The assignment inside the call both records the end and moves the scan there; the
            // other cases do the same.
            add(EndClass::Other, i = k);
            continue;
        }
        if (c == '[') {
            auto close = text.find(']', i + 1);
            if (close == std::string_view::npos) {
                out.complete = false;
                return out;
            }
            add(EndClass::Other, i = close + 1);
            continue;
        }

        // 3. Comments.
        if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            auto line_end = text.find('\n', i);
            // A line comment needs no closing mark, so reaching the end of the text still counts
            // as complete.
            add(EndClass::Blank, i = (line_end == std::string_view::npos ? text.size() : line_end));
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            auto end = block_comment_end(text, i);
            if (!end) {
                out.complete = false;
                return out;
            }
            add(EndClass::Blank, i = *end);
            continue;
        }

        // 4. The separator.
        if (c == ';') {
            add(EndClass::Semicolon, ++i);
            continue;
        }

        // 5. Words (numbers too), classified by their upper-cased text.
        if (is_word_byte(c)) {
            // The whole run is taken before it is compared, so END inside a longer word such as
            // WEEKEND is not seen as a keyword.
            std::size_t k = i + 1;
            while (k < text.size() && is_word_byte(text[k]))
                ++k;
            std::string_view word = text.substr(i, k - i);
            // Only the words that steer the transition table get a class of their own; the rest
            // share Other.
            EndClass cls = EndClass::Other;
            if (ascii::equal_ignoring_case(word, "END"))
                cls = EndClass::End;
            else if (ascii::equal_ignoring_case(word, "TEMP") || ascii::equal_ignoring_case(word, "TEMPORARY"))
                cls = EndClass::Temp;
            else if (ascii::equal_ignoring_case(word, "CREATE"))
                cls = EndClass::Create;
            else if (ascii::equal_ignoring_case(word, "EXPLAIN"))
                cls = EndClass::Explain;
            else if (ascii::equal_ignoring_case(word, "TRIGGER"))
                cls = EndClass::Trigger;
            add(cls, i = k);
            continue;
        }

        // 6. Any other byte.
        add(EndClass::Other, ++i);
    }
    return out;
}

// Each piece keeps its byte offset and its semicolon: "SELECT 1;SELECT 2" gives pieces at 0 and 9.
std::vector<Piece> split_statements(std::string_view text)
{
    std::vector<Piece> pieces;
    Classes scan = classes(text);
    std::uint8_t state = 0;
    std::size_t start = 0;
    for (const ClassEntry& entry : scan.entries) {
        state = statement_transitions[state][static_cast<std::uint8_t>(entry.end_class)];
        // A semicolon that leads to any other state stays inside the current piece.
        if (entry.end_class == EndClass::Semicolon && state == 1) {
            pieces.push_back({ start, std::string(text.substr(start, entry.end - start)) });
            start = entry.end;
            // Each statement is judged from the initial state, whatever came before it.
            state = 0;
        }
    }
    // Holds whatever follows the last split, including text that classes() did not scan because
    // something was left unclosed.
    std::string_view rest = text.substr(start);
    bool only_white = true;
    utf8::for_each(rest, [&](char32_t c, std::size_t) {
        if (!utf8::is_white_space(c))
            only_white = false;
    });
    // Trailing white space is dropped, but a rest that holds only a comment still becomes a piece.
    if (!only_white)
        pieces.push_back({ start, std::string(rest) });
    return pieces;
}

// True when nothing but blanks, comments and semicolons is present, as the lexer produces no
// tokens for the first two. Text that fails to tokenize is not blank.
bool is_blank(std::string_view text)
{
    auto tokens = tokenize(text);
    if (!tokens)
        return false;
    return std::all_of(tokens->begin(), tokens->end(), [](const Token& t) { return t.is_semi() || t.is_eof(); });
}

// Empty text and text with something left unclosed are not complete. Otherwise the state after the
// last entry decides, with no reset between statements as in split_statements.
bool is_complete(std::string_view text)
{
    Classes scan = classes(text);
    if (!scan.complete || scan.entries.empty())
        return false;
    std::uint8_t state = 0;
    for (const ClassEntry& entry : scan.entries)
        state = statement_transitions[state][static_cast<std::uint8_t>(entry.end_class)];
    return state == 1;
}

} // namespace hv::sql
