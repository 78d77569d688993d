/*
 * Turns awk program text into a flat list of tokens in one left-to-right pass. Each scanning
 * method starts at the shared position, moves it past what it read and appends at most one token.
 * The tokens already produced serve as context: the last one decides whether a newline counts and
 * whether a slash divides or opens a regular expression. The first error ends the pass and is
 * returned in place of the tokens.
 */
#include "hv/commands/awk/lexer.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "hv/awk/value.hpp"
#include "hv/base/utf8.hpp"
#include "hv/commands/awk/regex.hpp"

namespace hv::commands::awk {

namespace {

// Looked up before the builtins and the user's names, so none of these words can name a variable
// or function. getline is here and not among the builtins because the parser matches it as a
// keyword with a syntax of its own.
constexpr std::array<std::string_view, 19> keywords = { "BEGIN", "END", "function", "if", "else", "while", "for",
    "do", "in", "break", "continue", "next", "nextfile", "exit", "return", "delete", "print", "printf", "getline" };

constexpr std::array<std::string_view, 22> builtins = { "length", "substr", "index", "split", "sub", "gsub", "match",
    "sprintf", "sin", "cos", "atan2", "exp", "log", "sqrt", "int", "rand", "srand", "tolower", "toupper", "system",
    "close", "fflush" };

// Two-character operators in the order they are tried.
constexpr std::array<std::u32string_view, 17> pairs = { U"+=", U"-=", U"*=", U"/=", U"%=", U"^=", U"==", U"!=",
    U"<=", U">=", U"&&", U"||", U"++", U"--", U">>", U"!~", U"**" };

// Tried only after the pairs, so `+=` is not split into `+` and `=`.
constexpr std::u32string_view singles = U"{}()[];,+-*/%^=<>!?:~$|&";

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool is_word(char32_t c) { return is_letter(c) || is_digit(c) || c == U'_'; }

std::string utf8_of(std::u32string_view characters)
{
    std::string text;
    for (char32_t c : characters)
        utf8::append(text, c);
    return text;
}

std::string character_text(char32_t c)
{
    std::string text;
    utf8::append(text, c);
    return text;
}

// Good for one run: run() moves the tokens out and leaves the position at the end of the text.
class Lexer {
public:
    explicit Lexer(std::string_view program) : m_text(utf8::to_u32(program)) { }

    std::expected<std::vector<Tok>, std::string> run()
    {
        while (m_at < m_text.size()) {
            char32_t c = m_text[m_at];
            if (c == U'\\' && next_is(1, U'\n')) {
                // No Newline token is pushed, so the statement carries on over the line break.
                m_at += 2;
            } else if (c == U' ' || c == U'\t' || c == U'\r') {
                ++m_at;
            } else if (c == U'\n') {
                newline();
                ++m_at;
            } else if (c == U'#') {
                // Stops in front of the newline, so newline() still sees it and can end the
                // statement before the comment.
                while (m_at < m_text.size() && m_text[m_at] != U'\n')
                    ++m_at;
            } else if (is_digit(c) || (c == U'.' && m_at + 1 < m_text.size() && is_digit(m_text[m_at + 1]))) {
                if (auto failure = number())
                    return std::unexpected(*failure);
            } else if (is_letter(c) || c == U'_') {
                word();
            } else if (c == U'/' && !slash_divides()) {
                if (auto failure = regex())
                    return std::unexpected(*failure);
            } else if (c == U'"') {
                if (auto failure = string())
                    return std::unexpected(*failure);
            } else if (auto failure = op()) {
                return std::unexpected(*failure);
            }
        }
        return std::move(m_tokens);
    }

private:
    using Failure = std::optional<std::string>;

    bool next_is(std::size_t offset, char32_t c) const
    {
        return m_at + offset < m_text.size() && m_text[m_at + offset] == c;
    }

    void push(Tok::Kind kind, std::string text = {}, double number = 0)
    {
        m_tokens.push_back(Tok { kind, std::move(text), number });
    }

    bool last_is_op(std::initializer_list<std::string_view> texts) const
    {
        if (m_tokens.empty() || m_tokens.back().kind != Tok::Kind::Op)
            return false;
        return std::find(texts.begin(), texts.end(), m_tokens.back().text) != texts.end();
    }

    // A newline counts unless it follows nothing, another newline, "do", "else" or an
    // operator that needs more after it.
    void newline()
    {
        if (m_tokens.empty())
            return;
        const Tok& last = m_tokens.back();
        if (last.kind == Tok::Kind::Newline)
            return;
        if (last.kind == Tok::Kind::Keyword && (last.text == "do" || last.text == "else"))
            return;
        // A line ending in `&&`, `,` or `{` therefore yields no Newline token. One ending in `)`
        // does, and the parser has to skip it wherever a line break is allowed, as between `if
        // (x)` and its body.
        if (last.kind == Tok::Kind::Op && !last_is_op({ ")", "]", "}", "$", "++", "--" }))
            return;
        push(Tok::Kind::Newline);
    }

    // Entered on a digit, or on a dot with a digit after it, so the text holds at least one digit.
    Failure number()
    {
        std::size_t start = m_at;
        while (m_at < m_text.size() && is_digit(m_text[m_at]))
            ++m_at;
        if (m_at < m_text.size() && m_text[m_at] == U'.') {
            ++m_at;
            while (m_at < m_text.size() && is_digit(m_text[m_at]))
                ++m_at;
        }
        if (m_at < m_text.size() && (m_text[m_at] == U'e' || m_text[m_at] == U'E')) {
            // The exponent is scanned ahead and taken only if it has a digit. `1e+5` is one
            // number, while `1ex` gives the number 1 and leaves `ex` to be read as a name.
            std::size_t exponent = m_at + 1;
            if (exponent < m_text.size() && (m_text[exponent] == U'+' || m_text[exponent] == U'-'))
                ++exponent;
            if (exponent < m_text.size() && is_digit(m_text[exponent])) {
                while (exponent < m_text.size() && is_digit(m_text[exponent]))
                    ++exponent;
                m_at = exponent;
            }
        }
        std::string text = utf8_of(m_text.substr(start, m_at - start));
        auto value = hv::awk::decimal_number(text);
        if (!value)
            return fmt::format("awk: bad number `{}`", text);
        push(Tok::Kind::Num, std::move(text), *value);
        return std::nullopt;
    }

    // A user's word becomes a FuncName only when the parenthesis touches it. `f(x)` is a call,
    // while `f (x)` gives a Name and then `(`, which the parser reads as a concatenation.
    void word()
    {
        std::size_t start = m_at;
        while (m_at < m_text.size() && is_word(m_text[m_at]))
            ++m_at;
        std::string text = utf8_of(m_text.substr(start, m_at - start)); // ASCII only
        // Rewritten before the lookup, so the parser has only one spelling to match.
        if (text == "func")
            text = "function";
        if (std::find(keywords.begin(), keywords.end(), text) != keywords.end())
            push(Tok::Kind::Keyword, std::move(text));
        else if (is_builtin(text))
            push(Tok::Kind::Builtin, std::move(text));
        else if (m_at < m_text.size() && m_text[m_at] == U'(')
            push(Tok::Kind::FuncName, std::move(text));
        else
            push(Tok::Kind::Name, std::move(text));
    }

    // A slash divides after an operand: a number, string, regex or name, or ")", "]",
    // "++", "--"; anywhere else it opens a regular-expression literal.
    bool slash_divides() const
    {
        if (m_tokens.empty())
            return false;
        switch (m_tokens.back().kind) {
        case Tok::Kind::Num:
        case Tok::Kind::Str:
        case Tok::Kind::Regex:
        case Tok::Kind::Name:
            return true;
        case Tok::Kind::Op:
            return last_is_op({ ")", "]", "++", "--" });
        // Newlines and keywords end up here, so a slash that starts a line opens a regular
        // expression.
        default:
            return false;
        }
    }

    Failure regex()
    {
        ++m_at; // the opening slash
        std::u32string text;
        // A slash within brackets does not close the literal: `/[/]/` yields the text `[/]`.
        bool in_brackets = false;
        while (true) {
            if (m_at >= m_text.size())
                return std::string("awk: unterminated regular expression");
            char32_t c = m_text[m_at];
            if (c == U'\n')
                return std::string("awk: newline in regular expression");
            if (c == U'/' && !in_brackets) {
                ++m_at;
                break;
            }
            if (c == U'\\' && m_at + 1 < m_text.size()) {
                // `\/` loses its backslash, which only kept the slash from closing the literal.
                // Other escapes stay whole, so `\.` remains `\.`. Taking both characters at once
                // also keeps `\[` from setting in_brackets.
                if (m_text[m_at + 1] != U'/')
                    text += U'\\';
                text += m_text[m_at + 1];
                m_at += 2;
                continue;
            }
            if (c == U'[')
                in_brackets = true;
            else if (c == U']')
                in_brackets = false;
            text += c;
            ++m_at;
        }
        push(Tok::Kind::Regex, utf8_of(text));
        return std::nullopt;
    }

    Failure string()
    {
        ++m_at; // the opening quote
        std::string text;
        while (true) {
            if (m_at >= m_text.size())
                return std::string("awk: unterminated string");
            char32_t c = m_text[m_at];
            if (c == U'"') {
                ++m_at;
                break;
            }
            if (c == U'\n')
                return std::string("awk: newline in string");
            if (c == U'\\') {
                Escape escape = string_escape(m_text, m_at + 1);
                text += escape.text;
                // One for the backslash, plus the characters the escape itself used.
                m_at += 1 + escape.consumed;
                continue;
            }
            utf8::append(text, c);
            ++m_at;
        }
        push(Tok::Kind::Str, std::move(text));
        return std::nullopt;
    }

    // Called from run() with m_at inside the text, so rest[0] exists.
    Failure op()
    {
        std::u32string_view rest = std::u32string_view(m_text).substr(m_at);
        // Tested before the pairs, where `**` would match and strand the `=`. Both starred
        // spellings are pushed in caret form, so the parser handles just `^` and `^=`.
        if (rest.starts_with(U"**=")) {
            push(Tok::Kind::Op, "^=");
            m_at += 3;
            return std::nullopt;
        }
        for (std::u32string_view pair : pairs) {
            if (rest.starts_with(pair)) {
                push(Tok::Kind::Op, pair == U"**" ? "^" : utf8_of(pair));
                m_at += 2;
                return std::nullopt;
            }
        }
        if (singles.find(rest[0]) != std::u32string_view::npos) {
            push(Tok::Kind::Op, character_text(rest[0]));
            ++m_at;
            return std::nullopt;
        }
        return fmt::format("awk: unexpected character `{}` in program", character_text(rest[0]));
    }

    // Held as code points, so m_at and the offsets count characters and not bytes.
    std::u32string m_text;
    std::size_t m_at = 0;
    std::vector<Tok> m_tokens;
};

} // namespace

bool is_builtin(std::string_view word)
{
    return std::find(builtins.begin(), builtins.end(), word) != builtins.end();
}

std::expected<std::vector<Tok>, std::string> tokenize(std::string_view program)
{
    return Lexer(program).run();
}

} // namespace hv::commands::awk
