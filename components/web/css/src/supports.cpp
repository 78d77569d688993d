/*
 * Turns component values into a tree of supports conditions, then answers whether that tree holds.
 * parse_supports_condition() accepts only input that it consumes whole, while parse_supports() and
 * parse_supports_in_parens() advance a caller's position and call each other for nested
 * parentheses. Input that cannot be parsed gives nullopt; input with an accepted shape but no
 * known meaning gives a General node, which evaluates to false. Selector support is settled while
 * parsing, declaration support only in evaluate(), through the caller's test.
 */
#include "hv/web/css/supports.hpp"

#include "hv/base/ascii.hpp"
#include "hv/web/css/media.hpp"
#include "hv/web/css/parser.hpp"
#include "condition_chain.hpp"
#include "hv/web/css/selector.hpp"

namespace hv::web::css {

namespace {

void skip_ws(std::span<const ComponentValue> values, std::size_t& pos)
{
    while (pos < values.size() && values[pos].is(TokenKind::Whitespace))
        ++pos;
}

SupportsCondition general(std::string text)
{
    SupportsCondition c;
    c.kind = SupportsCondition::Kind::General;
    c.text = std::move(text);
    return c;
}

SupportsCondition selector_test(const ComponentValue::Function& function)
{
    SupportsCondition c;
    c.kind = SupportsCondition::Kind::Selector;
    c.text = serialize(function.value);
    auto list = parse_selector_list(std::span<const ComponentValue>(function.value));
    c.supported = list.has_value();
    if (list) {
        // One such pseudo-element anywhere in the list makes the whole test false, even though the
        // list parsed.
        for (const ComplexSelector& s : list->selectors) {
            if (s.pseudo_element == PseudoElement::FirstLine || s.pseudo_element == PseudoElement::FirstLetter)
                c.supported = false;
        }
    }
    return c;
}

} // namespace

std::optional<SupportsCondition> parse_supports_condition(std::span<const ComponentValue> values)
{
    if (holds_too_deep(values))
        return std::nullopt;
    std::span<const ComponentValue> trimmed = trim_ws(values);
    std::size_t pos = 0;
    auto condition = parse_supports(trimmed, pos);
    if (!condition)
        return std::nullopt;
    skip_ws(trimmed, pos);
    // Anything left over, such as a stray token after a complete condition, makes the whole input
    // invalid.
    if (pos < trimmed.size())
        return std::nullopt;
    return condition;
}

std::optional<SupportsCondition> parse_supports(std::span<const ComponentValue> values, std::size_t& pos)
{
    return parse_condition_chain<SupportsCondition>(values, pos, true, [](std::span<const ComponentValue> v, std::size_t& p) { return parse_supports_in_parens(v, p); });
}

std::optional<SupportsCondition> parse_supports_in_parens(std::span<const ComponentValue> values, std::size_t& pos)
{
    // 1-3. A token fails; a function is a selector test or text.
    if (pos >= values.size())
        return std::nullopt;
    // pos moves past the value even when nullopt follows, so a caller that wants to try another
    // reading must keep its own copy of the position.
    const ComponentValue& v = values[pos++];
    if (const auto* f = v.if_function()) {
        if (f->too_deep)
            return std::nullopt;
        if (ascii::equal_ignoring_case(f->name, "selector"))
            return selector_test(*f);
        return general(f->name + "(" + serialize(f->value) + ")");
    }

    // 4. Only "(" blocks.
    const auto* block = v.if_block();
    if (!block || block->open != TokenKind::OpenParen || block->too_deep)
        return std::nullopt;
    // Only the checks below use the trimmed span. The fallback text serializes the untrimmed block
    // content, without its parentheses, unlike the function case above, which keeps name and
    // parentheses.
    std::span<const ComponentValue> inner = trim_ws(block->value);

    // 5.1. Empty.
    if (inner.empty())
        return general(serialize(block->value));

    // 5.2. A nested condition.
    if (inner[0].if_function() || inner[0].is_block(TokenKind::OpenParen) || inner[0].is_ident("not")) {
        // The local position starts each attempt afresh, and the nested result counts only when it
        // uses up all of inner. After a failure, a leading "not" can still become a declaration
        // name in 5.3.
        std::size_t p = 0;
        auto nested = parse_supports(inner, p);
        skip_ws(inner, p);
        if (nested && p >= inner.size())
            return nested;
    }

    // 5.3. A declaration.
    if (const Token* name = inner[0].if_token(); name && name->kind == TokenKind::Ident && inner.size() > 1) {
        std::size_t p = 1;
        skip_ws(inner, p);
        if (p < inner.size() && inner[p].is(TokenKind::Colon)) {
            SupportsCondition d;
            d.kind = SupportsCondition::Kind::Declaration;
            // Custom property names keep their case and other names are lowered: "(COLOR: red)"
            // stores "color", "(--Foo: x)" stores "--Foo".
            d.name = name->text.starts_with("--") ? name->text : ascii::to_lower(name->text);
            // p is a valid index here, so p + 1 is at most inner.size(), and "(color:)" gives a
            // declaration with an empty value.
            std::span<const ComponentValue> value = trim_ws(inner.subspan(p + 1));
            d.value.assign(value.begin(), value.end());
            return d;
        }
    }

    // 5.4. Anything else.
    return general(serialize(block->value));
}

bool SupportsCondition::evaluate(const SupportsTest& test) const
{
    switch (kind) {
    // Needs at least one child. A General child is false, so its negation is true.
    case Kind::Not: return !children.front().evaluate(test);
    case Kind::And:
        for (const SupportsCondition& c : children) {
            if (!c.evaluate(test))
                return false;
        }
        return true;
    case Kind::Or:
        for (const SupportsCondition& c : children) {
            if (c.evaluate(test))
                return true;
        }
        return false;
    // An empty test counts as no support for the declaration.
    case Kind::Declaration: return test && test(name, value);
    case Kind::Selector: return supported;
    case Kind::General: return false;
    }
    return false;
}

bool operator==(const SupportsCondition& a, const SupportsCondition& b)
{
    return a.kind == b.kind && a.children == b.children && a.name == b.name && a.value == b.value && a.text == b.text
        && a.supported == b.supported;
}

} // namespace hv::web::css
