/*
 * Splits CSS text into tokens in one forward pass over code points. The constructor normalizes the
 * text into its own buffer, and run() calls next() until it gives nullopt. next() skips comments,
 * takes one code point and either returns a token at once or hands over to a consume function,
 * often after stepping pos back so that the consumer sees the first code point too. All of them
 * share pos, and the lookahead helpers test offsets from it without moving it. Malformed input
 * gives BadString, BadUrl or delimiter tokens, or ends a token early, and is not reported as an
 * error.
 */
#include "hv/web/css/tokenizer.hpp"

#include "hv/base/utf8.hpp"

namespace hv::web::css {

namespace {

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_hex(char32_t c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Carriage return and form feed are absent because preprocessing has already turned them into line
// feeds.
bool is_whitespace(char32_t c) { return c == '\t' || c == '\n' || c == ' '; }
bool is_name_start(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80; }
bool is_name(char32_t c) { return is_name_start(c) || is_digit(c) || c == '-'; }
bool is_non_printable(char32_t c) { return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F; }

// The text as code points, preprocessed in the same pass.
std::u32string preprocess_chars(std::string_view text)
{
    std::u32string out;
    // A code point takes at least one byte, so text.size() is enough room; the returned n cuts the
    // string to what was written.
    out.resize_and_overwrite(text.size(), [&](char32_t* data, std::size_t) {
        std::size_t n = 0;
        bool after_cr = false;
        std::size_t offset = 0;
        while (offset < text.size()) {
            unsigned char byte = static_cast<unsigned char>(text[offset]);
            char32_t c;
            if (byte < 0x80) {
                c = byte;
                ++offset;
            } else {
                utf8::Decoded d = utf8::decode(text, offset);
                c = d.code_point;
                offset += d.length;
            }
            // The carriage return has already produced a line feed, so the line feed of a CR LF
            // pair is dropped. Clearing the flag keeps the next one: CR LF LF gives two line
            // feeds.
            if (c == '\n' && after_cr) {
                after_cr = false;
                continue;
            }
            after_cr = c == '\r';
            if (c == '\r' || c == '\f')
                c = '\n';
            else if (c == 0)
                c = utf8::replacement_character;
            data[n++] = c;
        }
        return n;
    });
    return out;
}

} // namespace

std::string preprocess(std::string_view text) { return utf8::from_u32(preprocess_chars(text)); }

std::vector<Token> tokenize(std::string_view text) { return Tokenizer(text).run(); }

// The buffer holds decoded copies, so the tokenizer does not need the source text after
// construction.
Tokenizer::Tokenizer(std::string_view text)
    : chars(preprocess_chars(text))
{
}

// A backslash at `offset` that is not followed by a line feed (the end counts as valid).
bool Tokenizer::valid_escape_at(std::size_t offset) const
{
    return has(offset) && at(offset) == '\\' && (!has(offset + 1) || at(offset + 1) != '\n');
}

// Looks ahead without consuming: "-a", "--" and "-\41" start an identifier, while "-1" and a lone
// "-" do not.
bool Tokenizer::starts_identifier_at(std::size_t offset) const
{
    if (!has(offset))
        return false;
    char32_t c1 = at(offset);
    if (c1 == '-') {
        if (!has(offset + 1))
            return false;
        char32_t c2 = at(offset + 1);
        return is_name_start(c2) || c2 == '-' || valid_escape_at(offset + 1);
    }
    if (is_name_start(c1))
        return true;
    return valid_escape_at(offset);
}

// Accepts "5", ".5", "+5" and "-.5". A sign or a point with no digit after it is left to become a
// delimiter.
bool Tokenizer::starts_number_at(std::size_t offset) const
{
    if (!has(offset))
        return false;
    char32_t c1 = at(offset);
    if (c1 == '+' || c1 == '-') {
        if (has(offset + 1) && is_digit(at(offset + 1)))
            return true;
        return has(offset + 2) && at(offset + 1) == '.' && is_digit(at(offset + 2));
    }
    if (c1 == '.')
        return has(offset + 1) && is_digit(at(offset + 1));
    return is_digit(c1);
}

// Skips comments at `pos`; false when one is left open (the token list ends there).
bool Tokenizer::skip_comments()
{
    while (has(1) && at(0) == '/' && at(1) == '*') {
        // The search starts after the opening "*", so "/*/" does not close itself.
        std::size_t i = pos + 2;
        while (i + 1 < chars.size() && !(chars[i] == '*' && chars[i + 1] == '/'))
            ++i;
        if (i + 1 >= chars.size()) {
            pos = chars.size();
            return false;
        }
        pos = i + 2;
    }
    return true;
}

std::vector<Token> Tokenizer::run()
{
    std::vector<Token> tokens;
    while (auto token = next())
        tokens.push_back(std::move(*token));
    return tokens;
}

// Each call must consume at least one code point or give nullopt, otherwise run() would never end.
// The cases that step pos back therefore first make sure that the consumer they call will take
// something.
std::optional<Token> Tokenizer::next()
{
    if (!skip_comments() || pos >= chars.size())
        return std::nullopt;
    char32_t c = chars[pos++];
    if (is_whitespace(c)) {
        // A run of whitespace becomes one token, but a comment interrupts the run, so spaces on
        // both sides of a comment give two Whitespace tokens in a row.
        while (has(0) && is_whitespace(at(0)))
            ++pos;
        return Token::of(TokenKind::Whitespace);
    }
    switch (c) {
    case '"':
    case '\'': return consume_string(c);
    case '#':
        if ((has(0) && is_name(at(0))) || valid_escape_at(0)) {
            Token t = Token::of(TokenKind::Hash);
            // This must be tested before consume_name() moves pos. It is true for "#a" and false
            // for "#1a", which is still a Hash token.
            t.is_id = starts_identifier_at(0);
            t.text = consume_name();
            return t;
        }
        return Token::delim_of('#');
    case '(': return Token::of(TokenKind::OpenParen);
    case ')': return Token::of(TokenKind::CloseParen);
    case ',': return Token::of(TokenKind::Comma);
    case ':': return Token::of(TokenKind::Colon);
    case ';': return Token::of(TokenKind::Semicolon);
    case '[': return Token::of(TokenKind::OpenSquare);
    case ']': return Token::of(TokenKind::CloseSquare);
    case '{': return Token::of(TokenKind::OpenCurly);
    case '}': return Token::of(TokenKind::CloseCurly);
    case '+':
        // The sign belongs to the number text, so pos goes back for the test and for
        // consume_numeric(); if no number starts here, it moves forward again.
        --pos;
        if (starts_number_at(0))
            return consume_numeric();
        ++pos;
        return Token::delim_of('+');
    case '-':
        --pos;
        if (starts_number_at(0))
            return consume_numeric();
        // This comes before the identifier test, because "--" also starts an identifier and "-->"
        // would otherwise become the identifier "--" and a ">" delimiter.
        if (has(2) && at(1) == '-' && at(2) == '>') {
            pos += 3;
            return Token::of(TokenKind::Cdc);
        }
        if (starts_identifier_at(0))
            return consume_ident_like();
        ++pos;
        return Token::delim_of('-');
    case '.':
        if (has(0) && is_digit(at(0))) {
            --pos;
            return consume_numeric();
        }
        return Token::delim_of('.');
    case '<':
        if (has(2) && at(0) == '!' && at(1) == '-' && at(2) == '-') {
            pos += 3;
            return Token::of(TokenKind::Cdo);
        }
        return Token::delim_of('<');
    case '@':
        if (starts_identifier_at(0))
            return Token::with_text(TokenKind::AtKeyword, consume_name());
        return Token::delim_of('@');
    case '\\':
        // A backslash before a line feed is no escape. At the very end of the text it is one, and
        // gives an identifier made of the replacement character.
        if (has(0) && at(0) == '\n')
            return Token::delim_of('\\');
        --pos;
        return consume_ident_like();
    default: break;
    }
    if (is_digit(c)) {
        --pos;
        return consume_numeric();
    }
    if (is_name_start(c)) {
        --pos;
        return consume_ident_like();
    }
    return Token::delim_of(c);
}

// The opening quote is already consumed. The other kind of quote is ordinary text inside the
// string, and the end of the input closes the string without an error.
Token Tokenizer::consume_string(char32_t quote)
{
    std::string text;
    while (pos < chars.size()) {
        char32_t c = chars[pos];
        if (c == quote) {
            ++pos;
            break;
        }
        // The text gathered so far is dropped and pos stays on the line feed.
        if (c == '\n')
            return Token::of(TokenKind::BadString); // the line feed becomes whitespace next
        ++pos;
        if (c == '\\') {
            // A backslash as the last code point adds nothing to the string.
            if (pos >= chars.size())
                continue;
            if (chars[pos] == '\n') {
                // An escaped line feed continues the string on the next line and leaves no trace
                // in the text.
                ++pos;
                continue;
            }
            utf8::append(text, consume_escape());
            continue;
        }
        utf8::append(text, c);
    }
    return Token::with_text(TokenKind::String, std::move(text));
}

Token Tokenizer::consume_numeric()
{
    // 1. The number as written: sign, digits, fraction, exponent.
    std::string repr;
    if (has(0) && (at(0) == '+' || at(0) == '-'))
        repr += static_cast<char>(chars[pos++]);
    while (has(0) && is_digit(at(0)))
        repr += static_cast<char>(chars[pos++]);
    // The point is taken only with a digit after it, so "1." gives the number 1 and then a "."
    // delimiter.
    if (has(1) && at(0) == '.' && is_digit(at(1))) {
        repr += static_cast<char>(chars[pos++]);
        while (has(0) && is_digit(at(0)))
            repr += static_cast<char>(chars[pos++]);
    }
    // An exponent needs a digit after the "e" or its sign. "1e3" is thus a number, while in "1em"
    // the "e" is left to start the unit.
    if (has(1) && (at(0) == 'e' || at(0) == 'E')
        && (is_digit(at(1)) || ((at(1) == '+' || at(1) == '-') && has(2) && is_digit(at(2))))) {
        repr += static_cast<char>(chars[pos++]);
        if (at(0) == '+' || at(0) == '-')
            repr += static_cast<char>(chars[pos++]);
        while (has(0) && is_digit(at(0)))
            repr += static_cast<char>(chars[pos++]);
    }

    // 2. Its value; the tokenizer's own texts always parse.
    Number number = Number::parse(repr).value_or(Number {});

    // 3. A unit, a percent sign or nothing.
    Token t;
    // The length is taken before repr is moved away and before the unit is appended to the same
    // string: "12px" is stored as the text "12px" with repr_length 2.
    t.repr_length = static_cast<std::uint32_t>(repr.size());
    t.number = number;
    t.text = std::move(repr);
    if (starts_identifier_at(0)) {
        t.kind = TokenKind::Dimension;
        t.text += consume_name();
    } else if (has(0) && at(0) == '%') {
        ++pos;
        t.kind = TokenKind::Percentage;
    } else {
        t.kind = TokenKind::Number;
    }
    return t;
}

Token Tokenizer::consume_ident_like()
{
    std::string name = consume_name();
    // The name is compared after its escapes are decoded, so "\75rl(" counts as url too. Setting
    // bit 0x20 lowers the ASCII letters.
    if (name.size() == 3 && (name[0] | 0x20) == 'u' && (name[1] | 0x20) == 'r' && (name[2] | 0x20) == 'l' && has(0) && at(0) == '(') {
        ++pos;
        // Stops at the last whitespace of the run, so that in front of a quoted URL it still
        // becomes a Whitespace token after the Function token.
        while (has(1) && is_whitespace(at(0)) && is_whitespace(at(1)))
            ++pos;
        if (has(0) && (at(0) == '"' || at(0) == '\'' || (is_whitespace(at(0)) && has(1) && (at(1) == '"' || at(1) == '\''))))
            return Token::with_text(TokenKind::Function, std::move(name));
        return consume_url();
    }
    if (has(0) && at(0) == '(') {
        ++pos;
        return Token::with_text(TokenKind::Function, std::move(name));
    }
    return Token::with_text(TokenKind::Ident, std::move(name));
}

// Reads an unquoted URL, with pos just after the opening parenthesis. Whitespace is allowed only
// around the URL: "url( a )" holds "a", while "url(a b)" is bad. Reaching the end of the input
// still gives a Url token.
Token Tokenizer::consume_url()
{
    std::string url;
    while (has(0) && is_whitespace(at(0)))
        ++pos;
    bool bad = false;
    while (pos < chars.size()) {
        char32_t c = chars[pos];
        if (c == ')') {
            ++pos;
            return Token::with_text(TokenKind::Url, std::move(url));
        }
        if (is_whitespace(c)) {
            while (has(0) && is_whitespace(at(0)))
                ++pos;
            if (pos >= chars.size())
                break;
            if (at(0) == ')') {
                ++pos;
                return Token::with_text(TokenKind::Url, std::move(url));
            }
            bad = true;
            break;
        }
        if (c == '"' || c == '\'' || c == '(' || is_non_printable(c)) {
            bad = true;
            break;
        }
        if (c == '\\') {
            if (valid_escape_at(0)) {
                ++pos;
                utf8::append(url, consume_escape());
                continue;
            }
            bad = true;
            break;
        }
        utf8::append(url, c);
        ++pos;
    }
    // The breaks that leave bad unset, like the end of the loop, mean that the input ran out.
    if (!bad)
        return Token::with_text(TokenKind::Url, std::move(url));

    // The remnants of a bad URL, up to ")" or the end; an escaped ")" does not end it.
    while (pos < chars.size()) {
        if (at(0) == ')') {
            ++pos;
            break;
        }
        // consume_escape() is called only to move past the escape: in "url(a b\)c)" the first ")"
        // is skipped and the second ends the token.
        if (valid_escape_at(0)) {
            ++pos;
            consume_escape();
            continue;
        }
        ++pos;
    }
    return Token::of(TokenKind::BadUrl);
}

// Returns an empty string, with pos unmoved, when no name code point or valid escape is next;
// callers check for one first. Escapes are decoded here, so the result no longer shows which
// characters were escaped.
std::string Tokenizer::consume_name()
{
    std::string name;
    while (pos < chars.size()) {
        // A run of ASCII name code points is copied in one step.
        std::size_t run = pos;
        while (run < chars.size() && chars[run] < 0x80 && is_name(chars[run]))
            ++run;
        if (run > pos) {
            std::size_t old = name.size();
            name.resize(old + (run - pos));
            for (std::size_t i = pos; i < run; ++i)
                name[old + i - pos] = static_cast<char>(chars[i]);
            pos = run;
            continue;
        }
        char32_t c = chars[pos];
        if (is_name(c)) {
            utf8::append(name, c);
            ++pos;
        } else if (valid_escape_at(0)) {
            ++pos;
            utf8::append(name, consume_escape());
        } else {
            break;
        }
    }
    return name;
}

// Expects the backslash to be consumed already. "\41 B" reads 4 * 16 + 1 = 0x41, which is "A",
// drops the space and leaves "B" for the caller.
char32_t Tokenizer::consume_escape()
{
    if (pos >= chars.size())
        return utf8::replacement_character;
    char32_t c = chars[pos++];
    if (!is_hex(c))
        return c;
    char32_t value = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    // The first digit is already in value, so at most five more are read. Six hex digits reach
    // 0xFFFFFF, which cannot overflow 32 bits.
    for (int digits = 1; digits < 6 && has(0) && is_hex(at(0)); ++digits) {
        char32_t d = chars[pos++];
        value = value * 16 + (d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
    }
    // Only one whitespace code point belongs to the escape; a second one stays in the text.
    if (has(0) && is_whitespace(at(0)))
        ++pos;
    // Zero, surrogates and values above 0x10FFFF are not characters that may appear in the text,
    // so they become the replacement character.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return utf8::replacement_character;
    return value;
}

} // namespace hv::web::css
