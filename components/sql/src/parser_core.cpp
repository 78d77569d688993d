// The parser's cursor, names, shared clause rules, nesting bounds and entry points.
#include "hv/sql/parser.hpp"

#include <limits>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"

namespace hv::sql {

namespace {

// Shared by enter and set_height, so both depth checks report the same message.
constexpr std::string_view too_deep = "Expression tree is too large (maximum depth 1000)";

} // namespace

Parser::Parser(std::string_view src, std::vector<Token> tokens)
    : m_tokens(std::move(tokens))
    , m_src(src)
{
    // A final Eof keeps the list non-empty, so size() - 1 in peek and ahead cannot wrap around.
    // Its empty range at the end of the source is where "incomplete input" is reported.
    if (m_tokens.empty() || !m_tokens.back().is_eof())
        m_tokens.push_back(Token { Tok { Tok::Eof {} }, src.size(), src.size() });
}

const Token& Parser::peek() const
{
    return m_tokens[std::min(m_pos, m_tokens.size() - 1)];
}

const Token& Parser::ahead() const
{
    return m_tokens[std::min(m_pos + 1, m_tokens.size() - 1)];
}

// The last token is returned but not passed, so further calls at the end keep giving Eof. A loop
// that calls next must therefore test for the end itself.
Token Parser::next()
{
    Token t = peek();
    if (m_pos + 1 < m_tokens.size())
        ++m_pos;
    return t;
}

bool Parser::eat_kw(std::string_view upper)
{
    if (!is_kw(upper))
        return false;
    next();
    return true;
}

bool Parser::eat_op(std::string_view op)
{
    if (!is_op(op))
        return false;
    next();
    return true;
}

// On failure the cursor has not moved, so the error names the token found in place of the expected
// one.
Result<void> Parser::expect_kw(std::string_view upper)
{
    if (!eat_kw(upper))
        return std::unexpected(error_here());
    return {};
}

Result<void> Parser::expect_op(std::string_view op)
{
    if (!eat_op(op))
        return std::unexpected(error_here());
    return {};
}

bool Parser::eat_semi()
{
    if (!peek().is_semi())
        return false;
    next();
    return true;
}

// The offending token is quoted as written in the source, so a stray FROM gives: near "FROM":
// syntax error.
SqlError Parser::error_here() const
{
    const Token& t = peek();
    if (t.is_eof())
        return SqlError::at(t.start, "incomplete input");
    return SqlError::at(t.start, "near \"" + std::string(m_src.substr(t.start, t.end - t.start)) + "\": syntax error");
}

// Source text from start to the end of the last consumed token, with the spacing and comments
// between tokens intact. It is empty if nothing has been consumed since start.
std::string Parser::text_from(std::size_t start) const
{
    std::size_t current = std::min(m_pos, m_tokens.size() - 1);
    if (current == 0)
        return {};
    std::size_t end = m_tokens[current - 1].end;
    if (end <= start)
        return {};
    return std::string(m_src.substr(start, end - start));
}

// Before the first token is consumed there is no previous one, so the start of the first token
// stands in.
std::size_t Parser::consumed_start() const
{
    std::size_t current = std::min(m_pos, m_tokens.size() - 1);
    return current == 0 ? m_tokens[0].start : m_tokens[current - 1].start;
}

// Checked before counting, so max_depth levels may be open at once and the next is refused. A
// refusal leaves the count unchanged.
Result<Parser::Level> Parser::enter()
{
    if (m_open >= max_depth)
        return std::unexpected(SqlError::at(peek().start, std::string(too_deep)));
    ++m_open;
    return Level(*this);
}

Result<Parser::Level> Parser::open_paren()
{
    if (!is_op("("))
        return std::unexpected(error_here());
    // The level is taken while the cursor is still on "(", so a depth error points at that
    // parenthesis. The caller holds the returned Level for the nested part.
    auto level = HV_TRY(enter());
    next();
    return level;
}

// Bounds the height of a built tree, while enter bounds the levels open during parsing. A height
// of exactly max_depth passes, and a refused one leaves m_height as it was.
Result<void> Parser::set_height(std::size_t height, std::size_t offset)
{
    if (height > max_depth)
        return std::unexpected(SqlError::at(offset, std::string(too_deep)));
    m_height = height;
    return {};
}

// ---- names ------------------------------------------------------------------------

bool Parser::at_name() const
{
    // A string literal may serve as a name, and quoting a word lifts the ban on reserved ones.
    const Token& t = peek();
    if (std::holds_alternative<Tok::Str>(t.tok.value))
        return true;
    auto* w = t.word();
    return w && (w->quoted || !is_reserved(w->text));
}

Result<std::string> Parser::name()
{
    if (!at_name())
        return std::unexpected(error_here());
    return any_name();
}

// Unlike name, this takes reserved words too, as qualified_name needs after a dot.
Result<std::string> Parser::any_name()
{
    const Token& t = peek();
    if (auto* s = std::get_if<Tok::Str>(&t.tok.value)) {
        std::string text = s->text;
        next();
        return text;
    }
    if (auto* w = t.word()) {
        std::string text = w->text;
        next();
        return text;
    }
    return std::unexpected(error_here());
}

// The caller has already consumed "("; this reads up to and including ")". At least one name is
// required, so "()" fails.
Result<std::vector<std::string>> Parser::name_list()
{
    std::vector<std::string> names;
    do
        names.push_back(HV_TRY(name()));
    while (eat_op(","));
    HV_TRY(expect_op(")"));
    return names;
}

// The database name is checked and then dropped: "temp.t" yields "t", just as "t" alone does.
Result<std::string> Parser::qualified_name()
{
    std::string first = HV_TRY(name());
    if (!eat_op("."))
        return first;
    if (!ascii::equal_ignoring_case(first, "main") && !ascii::equal_ignoring_case(first, "temp"))
        return std::unexpected(SqlError("unknown database " + first));
    return any_name();
}

// ---- shared clauses -----------------------------------------------------------------

Result<void> Parser::on_conflict()
{
    // A missing clause is a success. The action word is checked and consumed, but its choice is
    // not passed back to the caller.
    if (!eat_kw("ON"))
        return {};
    HV_TRY(expect_kw("CONFLICT"));
    const Token& t = peek();
    for (std::string_view word : { "ROLLBACK", "ABORT", "FAIL", "IGNORE", "REPLACE" }) {
        if (t.is_keyword(word)) {
            next();
            return {};
        }
    }
    return std::unexpected(SqlError::at(t.start, "near ON CONFLICT: syntax error"));
}

// An absent type gives an empty string with nothing consumed. "VARCHAR ( 10 ) NOT NULL" gives
// "VARCHAR(10)" and leaves the cursor on NOT; a quoted word also ends the type.
Result<std::string> Parser::type_name()
{
    // 1-2. Words up to a constraint keyword or any other token, joined by single blanks.
    static constexpr std::string_view stops[] = { "AS", "NOT", "NULL", "CHECK", "UNIQUE", "PRIMARY", "DEFAULT",
        "COLLATE", "GENERATED", "CONSTRAINT", "REFERENCES" };
    std::string type;
    for (;;) {
        const Token& t = peek();
        auto* w = t.word();
        if (!w || w->quoted)
            break;
        bool stop = false;
        for (std::string_view s : stops)
            stop = stop || ascii::equal_ignoring_case(w->text, s);
        if (stop)
            break;
        if (!type.empty())
            type += ' ';
        type += w->text;
        next();
    }
    if (type.empty())
        return type;

    // 3-4. A parenthesised size part, kept as written inside, trimmed.
    if (!eat_op("("))
        return type;
    std::size_t inner_start = peek().start;
    std::size_t depth = 1;
    for (;;) {
        // Tested on each round because next does not move past Eof, so an unclosed parenthesis
        // would otherwise loop forever.
        if (at_eof())
            return std::unexpected(error_here());
        Token t = next();
        if (t.is_op("("))
            ++depth;
        else if (t.is_op(")") && --depth == 0) {
            std::string_view inner = inner_start < t.start ? m_src.substr(inner_start, t.start - inner_start) : "";
            return type + "(" + std::string(ascii::trim(inner)) + ")";
        }
    }
}

// ---- entry points -------------------------------------------------------------------

Result<std::vector<Stmt>> parse(std::string_view text)
{
    Parser p(text, HV_TRY(tokenize(text)));
    std::vector<Stmt> statements;
    // Empty statements are skipped and the last one needs no semicolon. The first error discards
    // the statements already parsed.
    for (;;) {
        while (p.eat_semi()) { }
        if (p.at_eof())
            return statements;
        statements.push_back(HV_TRY(p.statement()));
        if (p.at_eof())
            continue;
        if (!p.eat_semi())
            return std::unexpected(p.error_here());
    }
}

// The expression must fill the whole text, so even a trailing semicolon is an error.
Result<Expr> parse_expr(std::string_view text)
{
    Parser p(text, HV_TRY(tokenize(text)));
    Expr e = HV_TRY(p.expr());
    if (!p.at_eof())
        return std::unexpected(p.error_here());
    return e;
}

// The whole text must be the number; surrounding blanks are refused. A sign before a hexadecimal
// form is refused too, since "-0x10" goes to the decimal part and stops at 'x'.
std::optional<std::int64_t> parse_int(std::string_view text)
{
    // 1. Hexadecimal: a 64-bit pattern taken as two's complement.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::string_view digits = text.substr(2);
        if (!digits.empty() && digits[0] == '+')
            digits.remove_prefix(1);
        if (digits.empty())
            return std::nullopt;
        std::uint64_t value = 0;
        for (char c : digits) {
            int v = ascii::hex_value(c);
            // The value must fit in 60 bits before it is shifted by four. Leading zeros therefore
            // cost nothing, and 0xFFFFFFFFFFFFFFFF is accepted and becomes -1.
            if (v < 0 || value > (~std::uint64_t { 0 } >> 4))
                return std::nullopt;
            value = value << 4 | static_cast<std::uint64_t>(v);
        }
        return static_cast<std::int64_t>(value);
    }

    // 2. Decimal with an optional sign, within the 64-bit range.
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    constexpr std::uint64_t limit = std::uint64_t { 1 } << 63;
    for (; i < text.size(); ++i) {
        if (!ascii::is_digit(text[i]))
            return std::nullopt;
        auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // Tests before multiplying, so the arithmetic cannot overflow. After 922337203685477580
        // the digit 8 is accepted and reaches 2^63, while 9 is refused.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // A magnitude of 2^63 exists only as a negative int64, and negating its cast value would
    // overflow, so the minimum is returned directly.
    if (negative)
        return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    if (magnitude == limit)
        return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

} // namespace hv::sql
