// The grammar that media and supports conditions share: "not" and one part, or parts
// joined by one of "and" and "or" (mixing the two without parentheses fails). A
// Condition has a `kind` with Not, And and Or, and `children`.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "hv/web/css/token.hpp"

namespace hv::web::css {

inline void skip_whitespace_values(std::span<const ComponentValue> values, std::size_t& pos)
{
    while (pos < values.size() && values[pos].is(TokenKind::Whitespace))
        ++pos;
}

// A condition from `pos`, which is left after what was read; parts come from
// `in_parens(values, pos)`. "or" is read only when allowed.
template <typename Condition, typename InParens>
std::optional<Condition> parse_condition_chain(std::span<const ComponentValue> values, std::size_t& pos, bool allow_or, InParens in_parens)
{
    // 1. "not" and one part; nothing after it is read.
    skip_whitespace_values(values, pos);
    if (pos < values.size() && values[pos].is_ident("not")) {
        ++pos;
        skip_whitespace_values(values, pos);
        std::optional<Condition> child = in_parens(values, pos);
        if (!child)
            return std::nullopt;
        Condition negation;
        negation.kind = Condition::Kind::Not;
        negation.children.push_back(std::move(*child));
        return negation;
    }

    // 2. The first operand.
    std::optional<Condition> first = in_parens(values, pos);
    if (!first)
        return std::nullopt;

    // 3. The combinator, if any (an "or" that is not allowed is left to the caller).
    std::size_t look = pos;
    skip_whitespace_values(values, look);
    bool is_and = look < values.size() && values[look].is_ident("and");
    bool is_or = look < values.size() && allow_or && values[look].is_ident("or");
    if (!is_and && !is_or)
        return first;

    // 4. A chain of the same combinator; the other word fails the whole condition.
    Condition chain;
    chain.kind = is_and ? Condition::Kind::And : Condition::Kind::Or;
    chain.children.push_back(std::move(*first));
    std::string_view same = is_and ? "and" : "or";
    std::string_view other = is_and ? "or" : "and";
    pos = look;
    while (true) {
        ++pos;
        skip_whitespace_values(values, pos);
        std::optional<Condition> next = in_parens(values, pos);
        if (!next)
            return std::nullopt;
        chain.children.push_back(std::move(*next));
        skip_whitespace_values(values, pos);
        if (pos >= values.size())
            break;
        if (values[pos].is_ident(same))
            continue;
        if (values[pos].is_ident(other))
            return std::nullopt;
        break;
    }
    return chain;
}

} // namespace hv::web::css
