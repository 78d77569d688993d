/*
 * Walks a cursor over a list of CSS component values and offers typed reads on top of it. The
 * expect functions skip leading whitespace, then either consume a match or put the cursor back
 * where it was, whitespace included. That lets callers chain attempts without saving the position
 * themselves.
 */
#include "hv/web/values/parser.hpp"

#include "hv/base/ascii.hpp"
#include "hv/web/values/number.hpp"

namespace hv::web::values {

void Parser::skip_whitespace()
{
    while (!at_end() && m_values[m_pos].is(css::TokenKind::Whitespace))
        ++m_pos;
}

// Moves the cursor past what it returns, so a caller that rejects the value has to restore the
// position.
const css::ComponentValue* Parser::next_non_whitespace()
{
    skip_whitespace();
    return next();
}

const css::Token* Parser::expect_token(css::TokenKind kind)
{
    std::size_t start = m_pos;
    const css::ComponentValue* v = next_non_whitespace();
    if (v && v->is(kind))
        return v->if_token();
    m_pos = start;
    return nullptr;
}

// Looks ahead without moving the cursor; an exhausted list counts as true.
bool Parser::only_whitespace_left() const
{
    for (std::size_t i = m_pos; i < m_values.size(); ++i)
        if (!m_values[i].is(css::TokenKind::Whitespace))
            return false;
    return true;
}

std::optional<std::string> Parser::expect_url()
{
    std::size_t start = m_pos;
    const css::ComponentValue* v = next_non_whitespace();
    if (v) {
        if (v->is(css::TokenKind::Url))
            return v->if_token()->text;
        if (const auto* f = v->if_function()) {
            std::string name = ascii::to_lower(f->name);
            if (name == "url" || name == "src") {
                // The arguments get a parser of their own, so reading them doesn't disturb the
                // outer cursor, which already stands after the function.
                Parser args(f->value);
                if (const css::Token* s = args.expect_token(css::TokenKind::String))
                    return s->text;
            }
        }
    }
    m_pos = start;
    return std::nullopt;
}

bool Parser::expect_delim(char32_t c)
{
    std::size_t start = m_pos;
    const css::ComponentValue* v = next_non_whitespace();
    if (v && v->is_delim(c))
        return true;
    m_pos = start;
    return false;
}

bool Parser::expect_ident(std::string_view lower_word)
{
    // expect_token consumes any identifier, so a different word has to be undone here. The word
    // passed in must be lower case, as only the token's text is folded.
    std::size_t start = m_pos;
    const css::Token* t = expect_token(css::TokenKind::Ident);
    if (t && ascii::to_lower(t->text) == lower_word)
        return true;
    m_pos = start;
    return false;
}

std::optional<std::string> Parser::expect_ident_lower()
{
    if (const css::Token* t = expect_token(css::TokenKind::Ident))
        return ascii::to_lower(t->text);
    return std::nullopt;
}

} // namespace hv::web::values
