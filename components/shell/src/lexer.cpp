/*
 * Turns shell source into a flat list of word and operator tokens. The text is decoded to code
 * points, then one loop picks a scanner by the current character, and that scanner moves m_pos
 * past what it took. Scanners gather the parts of a word, each with its quoting, until a separator
 * or the end of input makes them a token. A here-document leaves a placeholder word that is filled
 * once the line's newline is reached. Substitutions are not run or parsed here; balanced_end only
 * finds where they stop, and their text stays in the part. The first error ends the run.
 */
#include "hv/shell/lexer.hpp"

#include <optional>
#include <vector>

#include "hv/base/utf8.hpp"

namespace hv::shell {

using namespace computer;
using namespace command;

// For a word, the parts are joined and their quoting is lost: a"b c" gives "ab c".
std::string Token::text() const
{
    if (is_op())
        return op;
    std::string out;
    for (const auto& part : parts)
        out += part.text;
    return out;
}

// Takes the index of an opening "(" and returns the index one past its matching ")". For "$(a
// (b))" with open 1, depth goes to 2 at index 4, back to 1 at index 6, and the ")" at index 7
// returns 8. Parentheses inside quotes are not counted.
std::expected<std::size_t, std::string> balanced_end(std::u32string_view characters, std::size_t open)
{
    std::size_t depth = 1;
    char32_t quote = 0;
    for (std::size_t i = open + 1; i < characters.size();) {
        char32_t c = characters[i];
        // A backslash hides the next character in every state.
        if (c == U'\\') {
            // After a final backslash this steps past the end, which stops the loop and reports an
            // unterminated substitution.
            i += 2;
            continue;
        }
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == U'"' || c == U'\'') {
            quote = c;
        } else if (c == U'(') {
            // Counts each unquoted "(", so plain grouping uses up the limit as well as "$(".
            if (++depth > max_substitution_nesting)
                return std::unexpected(std::string("substitution nesting exceeds 32"));
        } else if (c == U')') {
            if (depth == 1)
                return i + 1;
            --depth;
        }
        ++i;
    }
    return std::unexpected(std::string("unterminated substitution"));
}

namespace {

// These characters end a bare word and become tokens themselves. Newline is among them because it
// ends a command; space and tab only separate, so callers test them apart.
bool is_operator_character(char32_t c)
{
    switch (c) {
    case U'\n':
    case U';':
    case U'&':
    case U'|':
    case U'<':
    case U'>':
    case U'(':
    case U')':
        return true;
    default:
        return false;
    }
}

// A here-document whose operator has been read but whose body has not. It refers to its
// placeholder by index because m_tokens may reallocate while the rest of the line is read.
struct PendingHeredoc {
    std::u32string delimiter;
    std::size_t placeholder = 0; // index of the placeholder word in the tokens
    bool quoted = false;
    bool strip_tabs = false;
};

class Lexer {
public:
    Lexer(std::u32string characters, bool powershell)
        : m_chars(std::move(characters))
        , m_escape(powershell ? U'`' : U'\\')
        , m_powershell(powershell)
    {
    }

    // Each branch must advance m_pos or return an error, or the loop would not end. bare_run stops
    // just at characters that an earlier branch accepts, so the two lists have to change together.
    // A "#" starts a comment only outside a word, which keeps "a#b" whole.
    std::expected<Tokens, std::string> run()
    {
        while (m_pos < m_chars.size()) {
            char32_t c = m_chars[m_pos];
            std::optional<std::string> error;
            if (c == U'"' || c == U'\'')
                error = quoted_part(c);
            else if (c == U'`' && !m_powershell)
                error = backquote_part();
            else if (c == m_escape)
                escaped_character();
            else if (c == U'#' && !m_in_word)
                skip_comment();
            else if (c == U' ' || c == U'\t' || is_operator_character(c))
                error = separator(c);
            else
                error = bare_run();
            if (error)
                return std::unexpected(std::move(*error));
        }
        push_word();
        // Bodies are read when a newline token is made, so an entry left here means that no
        // newline followed the "<<".
        if (!m_pending.empty())
            return std::unexpected(std::string("heredoc requires newline and body"));
        return std::move(m_tokens);
    }

private:
    // Sets m_in_word even for empty text, so that "" still yields an empty word.
    void add_part(std::u32string_view text, Quoting quoting)
    {
        m_parts.push_back({ utf8::from_u32(text), quoting });
        m_in_word = true;
    }

    void push_word()
    {
        if (!m_in_word)
            return;
        m_tokens.push_back(Token::word(std::move(m_parts)));
        // The parts were moved from; clearing gives the vector a known empty state before the next
        // word.
        m_parts.clear();
        m_in_word = false;
    }

    // A quoted part up to the next identical quote character.
    std::optional<std::string> quoted_part(char32_t quote)
    {
        std::size_t i = m_pos + 1;
        std::u32string text;
        while (true) {
            if (i >= m_chars.size())
                return "unterminated quote";
            char32_t c = m_chars[i];
            if (c == quote)
                break;
            // A substitution is copied whole, so quotes inside it do not close the outer string:
            // "$(echo "x")" is one part.
            if (quote == U'"' && c == U'$' && i + 1 < m_chars.size() && m_chars[i + 1] == U'(') {
                auto end = balanced_end(m_chars, i + 1);
                if (!end)
                    return end.error();
                text.append(m_chars, i, *end - i);
                i = *end;
                continue;
            }
            // Both characters are kept; the escape only stops a quote from ending the part here.
            // In Bash mode "a\"b" gives the text a\"b, with the backslash still in it.
            if (quote == U'"' && c == m_escape && i + 1 < m_chars.size()) {
                text.push_back(c);
                text.push_back(m_chars[i + 1]);
                i += 2;
                continue;
            }
            text.push_back(c);
            ++i;
        }
        add_part(text, quote == U'\'' ? Quoting::Literal : Quoting::DoubleQuoted);
        m_pos = i + 1;
        return std::nullopt;
    }

    // A backquoted command, rewritten as a bare "$(...)".
    std::optional<std::string> backquote_part()
    {
        std::size_t i = m_pos + 1;
        // An escaped backquote does not close the command. The step of 2 may pass the end, which
        // the next test catches with ">=".
        while (i < m_chars.size() && m_chars[i] != U'`')
            i += m_chars[i] == U'\\' ? 2 : 1;
        if (i >= m_chars.size())
            return "unterminated backquote";
        std::u32string text = U"$(";
        // Copies only what lies between the backquotes, so `date` becomes $(date) and has the same
        // form as a substitution written that way.
        text.append(m_chars, m_pos + 1, i - m_pos - 1);
        text += U")";
        add_part(text, Quoting::Bare);
        m_pos = i + 1;
        return std::nullopt;
    }

    void escaped_character()
    {
        if (m_pos + 1 < m_chars.size()) {
            add_part(std::u32string_view(&m_chars[m_pos + 1], 1), Quoting::Literal);
            m_pos += 2;
            return;
        }
        // A trailing escape character adds nothing but still makes a word.
        m_in_word = true;
        ++m_pos;
    }

    // Stops before the newline, which must still become a token and start the reading of pending
    // here-documents.
    void skip_comment()
    {
        while (m_pos < m_chars.size() && m_chars[m_pos] != U'\n')
            ++m_pos;
    }

    // Ends the current word, then consumes one blank or one whole operator.
    std::optional<std::string> separator(char32_t c)
    {
        // Must be read before push_word resets m_in_word; it tells "2>" from "2 >".
        bool word_ended_here = m_in_word;
        push_word();
        // Gives 0 past the end, so the look-ahead below needs no bounds tests.
        auto at = [&](std::size_t k) -> char32_t { return k < m_chars.size() ? m_chars[k] : 0; };

        if (c == U' ' || c == U'\t') {
            ++m_pos;
            return std::nullopt;
        }
        // Tested before the general case, which would split this into "&" and ">".
        if (c == U'&' && at(m_pos + 1) == U'>') {
            bool append = at(m_pos + 2) == U'>';
            m_tokens.push_back(Token::oper(append ? "&>>" : "&>"));
            m_pos += append ? 3 : 2;
            return std::nullopt;
        }
        if (c == U'<' && at(m_pos + 1) == U'<')
            return heredoc();

        std::string op(1, static_cast<char>(c));
        std::size_t next = m_pos + 1;
        // Only these three double. ";;" comes out as two ";" tokens, and "<<" has already gone to
        // heredoc().
        if ((c == U'&' || c == U'|' || c == U'>') && at(next) == c) {
            op.push_back(static_cast<char>(c));
            ++next;
        }
        if (c == U'>') {
            // Descriptor prefix: a word "1" or "2" written right against the ">".
            if (word_ended_here && !m_tokens.empty() && m_tokens.back().is_word() && m_tokens.back().parts.size() == 1
                && (m_tokens.back().parts[0].text == "1" || m_tokens.back().parts[0].text == "2")) {
                // The word pushed a moment ago was a descriptor, not an argument, so it moves into
                // the operator: "2>>log" gives "2>>" and then the word "log".
                op = m_tokens.back().parts[0].text + op;
                m_tokens.pop_back();
            }
            // Duplication suffix: "&" and one digit right after the operator.
            if (at(next) == U'&' && at(next + 1) >= U'0' && at(next + 1) <= U'9') {
                // The digit belongs to the operator, so "2>&1" is a single token with no target
                // word after it.
                op.push_back('&');
                op.push_back(static_cast<char>(at(next + 1)));
                next += 2;
            }
        }
        m_tokens.push_back(Token::oper(op));
        m_pos = next;
        // m_pos is already past the newline here, which is where the first body line starts.
        if (c == U'\n')
            return read_heredoc_bodies();
        return std::nullopt;
    }

    // Reads the operator and delimiter only. The rest of the line still belongs to the command, as
    // in "cat <<EOF | sort", so the body waits for the newline.
    std::optional<std::string> heredoc()
    {
        std::size_t i = m_pos + 2;
        bool strip_tabs = false;
        if (i < m_chars.size() && m_chars[i] == U'-') {
            strip_tabs = true;
            ++i;
        }
        while (i < m_chars.size() && (m_chars[i] == U' ' || m_chars[i] == U'\t'))
            ++i;
        std::u32string delimiter;
        bool quoted = false;
        if (i < m_chars.size() && (m_chars[i] == U'"' || m_chars[i] == U'\'')) {
            quoted = true;
            char32_t quote = m_chars[i];
            std::size_t close = i + 1;
            while (close < m_chars.size() && m_chars[close] != quote)
                ++close;
            delimiter.assign(m_chars, i + 1, std::min(close, m_chars.size()) - (i + 1));
            if (delimiter.empty() && close >= m_chars.size())
                return "heredoc missing delimiter";
            if (close >= m_chars.size())
                return "unterminated heredoc delimiter";
            if (delimiter.empty())
                return "heredoc missing delimiter";
            i = close + 1;
        } else {
            std::size_t start = i;
            while (i < m_chars.size()) {
                char32_t c = m_chars[i];
                if (utf8::is_white_space(c) || c == U';' || c == U'&' || c == U'|' || c == U'<' || c == U'>')
                    break;
                ++i;
            }
            delimiter.assign(m_chars, start, i - start);
            if (delimiter.empty())
                return "heredoc missing delimiter";
        }
        m_tokens.push_back(Token::oper("<<"));
        m_tokens.push_back(Token::word({ WordPart { "", Quoting::Literal } }));
        // The index stays valid: later tokens are appended, and the one pop in separator() removes
        // a word it has just pushed.
        m_pending.push_back({ std::move(delimiter), m_tokens.size() - 1, quoted, strip_tabs });
        m_pos = i;
        return std::nullopt;
    }

    // The bodies of all pending here-documents, in the order they were opened,
    // starting right after the newline just pushed.
    std::optional<std::string> read_heredoc_bodies()
    {
        // With several here-documents on a line, each body starts where the previous delimiter
        // line ended. With none pending, the newline has no further effect.
        for (auto& pending : m_pending) {
            std::u32string body;
            while (true) {
                if (m_pos >= m_chars.size())
                    return "unterminated heredoc";
                std::size_t end = m_pos;
                while (end < m_chars.size() && m_chars[end] != U'\n')
                    ++end;
                std::size_t start = m_pos;
                // Tabs are removed before the comparison below, so with "<<-" a tab-indented
                // delimiter line also ends the body.
                if (pending.strip_tabs) {
                    while (start < end && m_chars[start] == U'\t')
                        ++start;
                }
                std::u32string_view line(m_chars.data() + start, end - start);
                // The last line may lack a newline, so a delimiter at the very end of the text
                // still matches.
                m_pos = end < m_chars.size() ? end + 1 : end;
                if (line == pending.delimiter)
                    break;
                body.append(line);
                // Each body line ends in a newline, so lines "a" and "b" give "a\nb\n", while an
                // empty body stays empty.
                body.push_back(U'\n');
            }
            // A quoted delimiter makes the body Literal; otherwise it is treated like
            // double-quoted text.
            m_tokens[pending.placeholder] = Token::word(
                { WordPart { utf8::from_u32(body), pending.quoted ? Quoting::Literal : Quoting::DoubleQuoted } });
        }
        m_pending.clear();
        return std::nullopt;
    }

    std::optional<std::string> bare_run()
    {
        std::u32string text;
        while (m_pos < m_chars.size()) {
            char32_t c = m_chars[m_pos];
            if (c == U' ' || c == U'\t' || is_operator_character(c) || c == U'"' || c == U'\'' || c == m_escape
                || (c == U'`' && !m_powershell))
                break;
            // Copied whole, so blanks and operators inside do not split the word: x$(a | b)y is
            // one Bare part.
            if (c == U'$' && m_pos + 1 < m_chars.size() && m_chars[m_pos + 1] == U'(') {
                auto end = balanced_end(m_chars, m_pos + 1);
                if (!end)
                    return end.error();
                text.append(m_chars, m_pos, *end - m_pos);
                m_pos = *end;
                continue;
            }
            text.push_back(c);
            ++m_pos;
        }
        add_part(text, Quoting::Bare);
        return std::nullopt;
    }

    std::u32string m_chars;
    // The backquote in PowerShell mode, where a backslash is then an ordinary character; otherwise
    // the backslash.
    char32_t m_escape;
    bool m_powershell;
    std::size_t m_pos = 0;
    Tokens m_tokens;
    std::vector<WordPart> m_parts;
    // Kept apart from m_parts because a trailing escape character makes a word that has no parts.
    bool m_in_word = false;
    std::vector<PendingHeredoc> m_pending;
};

} // namespace

// Decoding first makes each index in the lexer count code points, not bytes. A new Lexer serves
// each call, since run() moves its tokens out.
std::expected<Tokens, std::string> lex(std::string_view text, bool powershell)
{
    return Lexer(utf8::to_u32(text, utf8::Replace::each_byte), powershell).run();
}

} // namespace hv::shell
