/*
 * Parses one CSS declaration into a typed form or a report of why it is unsupported, and replaces
 * var() references with custom property values. Both kinds of substitution share one recursive
 * walk and differ in how they look a name up. For custom properties, substitute_custom and
 * resolve_one call each other, sharing the memo and the stack of names in a CustomResolution. An
 * element's custom properties have to be resolved this way first, because substitute_var inserts
 * the values it finds as they are.
 */
#include "hv/web/style/declarations.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/web/css/parser.hpp"
#include "hv/web/values/expand.hpp"
#include "hv/web/values/parser.hpp"

namespace hv::web::style {

using css::ComponentValue;
using css::TokenKind;

namespace {

// Custom properties that refer to each other further than this are invalid; it bounds
// the recursion of resolve_one and the nesting of the values it builds.
constexpr std::size_t max_resolution_chain = 128;

bool is_custom_name(std::string_view name) { return name.size() >= 2 && name.starts_with("--"); }

// The two bare names are listed because they have no hyphen before "block" or "inline"; a name
// such as "min-inline-size" is caught by the substring test.
bool is_logical_name(std::string_view name)
{
    return name.find("-inline") != std::string_view::npos || name.find("-block") != std::string_view::npos
        || name == "block-size" || name == "inline-size";
}

Unsupported unknown_property(const std::string& name) { return { UnsupportedKind::Property, name, "unknown property" }; }

// The value's text becomes the detail, so two different bad values of one property count as
// distinct reports in StyleSet::record_unsupported.
Unsupported value_error(const std::string& name, std::span<const ComponentValue> value)
{
    std::string detail;
    for (const ComponentValue& v : value)
        css::serialize_component_value(v, detail);
    return { UnsupportedKind::Value, name, std::move(detail) };
}

// How many component values a value holds, itself and those inside it.
std::size_t weight(const ComponentValue& value)
{
    // A function holding three tokens weighs 4, and a block holding only that function weighs 5.
    std::size_t total = 1;
    if (const auto* f = value.if_function()) {
        for (const ComponentValue& v : f->value)
            total += weight(v);
    } else if (const auto* b = value.if_block()) {
        for (const ComponentValue& v : b->value)
            total += weight(v);
    }
    return total;
}

// The component values a substitution has produced so far, against the cap.
struct Budget {
    std::size_t used = 0;
    bool spend(std::size_t count)
    {
        // The count is added before the test, so a budget once exceeded stays exceeded. Reaching
        // the cap exactly is still allowed.
        used += count;
        return used <= max_substituted_values;
    }
    bool append(std::vector<ComponentValue>& out, std::span<const ComponentValue> values)
    {
        // Everything is weighed before anything is copied, so a value that would break the cap is
        // never added to the output. This stops properties that each repeat another one from
        // growing without bound.
        std::size_t total = 0;
        for (const ComponentValue& v : values)
            total += weight(v);
        if (!spend(total))
            return false;
        out.insert(out.end(), values.begin(), values.end());
        return true;
    }
};

// The substitution walk shared by both entries; `on_var` appends the replacement of
// one var() (given its arguments) or fails.
template<typename OnVar>
std::optional<std::vector<ComponentValue>> substitute(
    std::span<const ComponentValue> values, std::size_t depth, bool env_fails, Budget& budget, OnVar& on_var)
{
    // 1. The nesting limit.
    if (depth > max_substitution_depth)
        return std::nullopt;

    // 2. Each value in order.
    std::vector<ComponentValue> out;
    for (const ComponentValue& v : values) {
        if (const auto* f = v.if_function()) {
            // Only substitution into a property's value sets env_fails. In the value of a custom
            // property, env() is kept like any other function and its arguments are walked.
            if (env_fails && ascii::equal_ignoring_case(f->name, "env"))
                return std::nullopt;
            if (ascii::equal_ignoring_case(f->name, "var")) {
                // The arguments are passed on unwalked, so a fallback is substituted only when it
                // is needed. An invalid var() inside an unused fallback does no harm.
                if (!on_var(f->value, depth, out, budget))
                    return std::nullopt;
                continue;
            }
            // The recursion has already charged the contents, so one more is spent for the
            // function itself, which agrees with weight().
            auto inner = substitute(f->value, depth + 1, env_fails, budget, on_var);
            if (!inner || !budget.spend(1))
                return std::nullopt;
            out.push_back(ComponentValue::Function { f->name, std::move(*inner), f->too_deep });
        } else if (const auto* b = v.if_block()) {
            auto inner = substitute(b->value, depth + 1, env_fails, budget, on_var);
            if (!inner || !budget.spend(1))
                return std::nullopt;
            out.push_back(ComponentValue::Block { b->open, std::move(*inner), b->too_deep });
        } else {
            if (!budget.spend(1))
                return std::nullopt;
            out.push_back(v);
        }
    }
    return out;
}

} // namespace

std::expected<ParsedDecl, Unsupported> parse_declaration(const css::Declaration& declaration)
{
    const std::span<const ComponentValue> value = declaration.value;

    // 1. A custom property keeps its name and value as written.
    if (is_custom_name(declaration.name)) {
        // Apart from a CSS-wide keyword, any value is accepted without checking, with its var()
        // references still in place for resolve_one. This branch therefore cannot fail.
        values::Parser p(value);
        if (auto keyword = values::parse_css_wide(p))
            return ParsedDecl { ParsedDecl::Custom { declaration.name, { CustomDeclared::Keyword { *keyword } } } };
        return ParsedDecl { ParsedDecl::Custom {
            declaration.name, { CustomDeclared::Tokens { { value.begin(), value.end() } } } } };
    }

    // 2. Other names are normalized.
    const std::string name = values::normalize_property_name(declaration.name);

    // 3. A logical name is checked left to right and kept raw.
    if (is_logical_name(name)) {
        // The physical side depends on the element's direction, which is not known here. The parse
        // serves only to reject bad values, and its result is dropped.
        if (auto id = values::shorthands::resolve_longhand(name, false)) {
            if (!values::parse_longhand(*id, value))
                return std::unexpected(value_error(name, value));
        } else if (auto pairs = values::shorthands::expand(name, value, false); !pairs) {
            if (pairs.error() == values::shorthands::ExpandError::Invalid)
                return std::unexpected(value_error(name, value));
            return std::unexpected(unknown_property(name));
        }
        return ParsedDecl { ParsedDecl::Logical { name, { value.begin(), value.end() } } };
    }

    // 4. A longhand by its exact name, else a shorthand.
    if (auto id = values::longhand_id(name)) {
        auto parsed = values::parse_longhand(*id, value);
        if (!parsed)
            return std::unexpected(value_error(name, value));
        ParsedDecl::Longhands longhands;
        longhands.pairs.emplace_back(*id, std::move(*parsed));
        return ParsedDecl { std::move(longhands) };
    }
    auto pairs = values::shorthands::expand(name, value, false);
    if (!pairs) {
        // Each case must return, because the code after the switch reads the expanded pairs; a new
        // error needs its own case.
        switch (pairs.error()) {
        case values::shorthands::ExpandError::NotShorthand:
            return std::unexpected(unknown_property(name));
        case values::shorthands::ExpandError::Invalid:
            return std::unexpected(value_error(name, value));
        case values::shorthands::ExpandError::NotImplemented:
            return std::unexpected(Unsupported { UnsupportedKind::Property, name, "not implemented" });
        }
    }
    return ParsedDecl { ParsedDecl::Longhands { std::move(*pairs) } };
}

// Only the name is looked at, so a known property can still be refused by parse_declaration
// because of its value.
bool is_known_property(std::string_view name)
{
    if (is_custom_name(name) || values::shorthands::resolve_longhand(name, false))
        return true;
    const std::string normalized = values::normalize_property_name(name);
    const auto& names = values::shorthands::SHORTHAND_NAMES;
    return std::find(names.begin(), names.end(), normalized) != names.end();
}

bool is_supported_declaration(const std::string& name, std::span<const ComponentValue> value)
{
    // The name is lower-cased first, since parse_declaration is given names and does not fold
    // custom ones itself.
    const css::Declaration declaration { ascii::to_lower(name), { value.begin(), value.end() }, false };
    return parse_declaration(declaration).has_value();
}

// Splits "--a, 1px, 2px" into "--a" and the fallback "1px, 2px", as only the first comma
// separates. "--a," gives a fallback that is present but empty, so the var() is replaced by
// nothing instead of failing. "--a 1px" is invalid and gives none.
std::optional<std::pair<std::string, std::optional<std::vector<ComponentValue>>>> split_var_args(
    std::span<const ComponentValue> arguments)
{
    auto skip_ws = [&](std::size_t at) {
        while (at < arguments.size() && arguments[at].is(TokenKind::Whitespace))
            ++at;
        return at;
    };

    // 1. The name.
    std::size_t at = skip_ws(0);
    // The pointer is null for a function or block and otherwise points into the arguments, so it
    // is valid only as long as they are.
    const css::Token* name = at < arguments.size() ? arguments[at].if_token() : nullptr;
    if (!name || name->kind != TokenKind::Ident || !is_custom_name(name->text))
        return std::nullopt;

    // 2. Nothing more: no fallback.
    at = skip_ws(at + 1);
    if (at == arguments.size())
        return std::pair { name->text, std::optional<std::vector<ComponentValue>>() };

    // 3. A comma: the rest is the fallback. 4. Anything else is invalid.
    if (!arguments[at].is(TokenKind::Comma))
        return std::nullopt;
    return std::pair { name->text, std::optional(trim_ws({ arguments.begin() + at + 1, arguments.end() })) };
}

std::vector<ComponentValue> trim_ws(std::vector<ComponentValue> values)
{
    // If all values are white space, this finds the end and the erase empties the list, which is
    // why the loop below tests for empty first. White space between other values is kept.
    auto first = std::find_if(values.begin(), values.end(), [](const ComponentValue& v) { return !v.is(TokenKind::Whitespace); });
    values.erase(values.begin(), first);
    while (!values.empty() && values.back().is(TokenKind::Whitespace))
        values.pop_back();
    return values;
}

namespace {

std::optional<std::vector<ComponentValue>> substitute_var_within(
    std::span<const ComponentValue> values, const CustomProperties& custom, std::size_t depth, Budget& budget)
{
    auto on_var = [&](std::span<const ComponentValue> arguments, std::size_t at_depth, std::vector<ComponentValue>& out, Budget& b) {
        auto args = split_var_args(arguments);
        if (!args)
            return false;
        // A property that is present wins over the fallback even when its value is empty. With
        // neither a value nor a fallback, the whole substitution fails, not just this var().
        if (auto found = custom.find(args->first); found != custom.end())
            return b.append(out, found->second);
        if (!args->second)
            return false;
        // The fallback is walked one level deeper, so fallbacks nested in fallbacks run into
        // max_substitution_depth.
        auto fallback = substitute_var_within(*args->second, custom, at_depth + 1, b);
        return fallback && b.append(out, *fallback);
    };
    return substitute(values, depth, true, budget, on_var);
}

// Looking names up through resolve_one resolves a referenced property on demand, so the order of
// the declarations does not matter.
std::optional<std::vector<ComponentValue>> substitute_custom_within(
    std::span<const ComponentValue> values, CustomResolution& resolution, std::size_t depth, Budget& budget)
{
    auto on_var = [&](std::span<const ComponentValue> arguments, std::size_t at_depth, std::vector<ComponentValue>& out, Budget& b) {
        auto args = split_var_args(arguments);
        if (!args)
            return false;
        // The result points into the memo or the parent's properties and is copied out at once,
        // before another name is resolved.
        const Resolved resolved = resolve_one(args->first, resolution);
        if (resolved.kind == Resolved::Kind::Value)
            return b.append(out, *resolved.value);
        // A missing or invalid property lets the fallback step in, but a reference that closes a
        // cycle fails even with a fallback.
        if (resolved.kind == Resolved::Kind::Failure || !args->second)
            return false;
        auto fallback = substitute_custom_within(*args->second, resolution, at_depth + 1, b);
        return fallback && b.append(out, *fallback);
    };
    return substitute(values, depth, false, budget, on_var);
}

} // namespace

std::optional<std::vector<ComponentValue>> substitute_var(
    std::span<const ComponentValue> values, const CustomProperties& custom, std::size_t depth)
{
    Budget budget;
    auto result = substitute_var_within(values, custom, depth, budget);
    if (!result)
        return std::nullopt;
    // White space next to a var(), or brought in by an inserted value, can end up at either end of
    // the result.
    return trim_ws(std::move(*result));
}

std::optional<std::vector<ComponentValue>> substitute_custom(
    std::span<const ComponentValue> values, CustomResolution& resolution, std::size_t depth)
{
    // Each custom property starts a budget of its own, and its finished value is charged again
    // wherever it is inserted. If --a holds 10 values, "var(--a) var(--a)" costs 21 with the
    // space.
    Budget budget;
    return substitute_custom_within(values, resolution, depth, budget);
}

Resolved resolve_one(const std::string& name, CustomResolution& resolution)
{
    // The returned pointer refers to the optional passed in, so that must be an entry of the memo
    // and not a temporary.
    auto value_of = [](const std::optional<std::vector<ComponentValue>>& v) {
        return v ? Resolved { Resolved::Kind::Value, &*v } : Resolved { Resolved::Kind::NoValue, nullptr };
    };

    // 1. Resolved before.
    if (auto memo = resolution.memo.find(name); memo != resolution.memo.end())
        return value_of(memo->second);

    // 2. Not declared here: the inherited value.
    const auto declared = resolution.declared.find(name);
    // Inherited names are not entered in the memo, so compute_into, which walks the memo, changes
    // only declared properties.
    if (declared == resolution.declared.end()) {
        const auto inherited = resolution.parent.find(name);
        return inherited == resolution.parent.end() ? Resolved {} : Resolved { Resolved::Kind::Value, &inherited->second };
    }

    // 3. Being resolved: a cycle, whose every member is invalid.
    if (auto on_stack = std::find(resolution.stack.begin(), resolution.stack.end(), name); on_stack != resolution.stack.end()) {
        // Names below the repeated one merely lead into the cycle and are not marked. With a stack
        // of --a, --b, --c and a new reference to --b, only --b and --c become invalid, and --a
        // may still use a fallback.
        for (auto it = on_stack; it != resolution.stack.end(); ++it)
            resolution.memo.insert_or_assign(*it, std::nullopt);
        return { Resolved::Kind::Failure, nullptr };
    }
    // A chain of references this long is treated as invalid where it is cut.
    if (resolution.stack.size() >= max_resolution_chain)
        return value_of(resolution.memo.insert_or_assign(name, std::nullopt).first->second);

    // 4. Substitute the declared value.
    resolution.stack.push_back(name);
    // The nesting depth starts again at 0 for each property, so across properties it is
    // max_resolution_chain that bounds the recursion.
    auto result = substitute_custom(declared->second, resolution, 0);
    // This has to run after a failed substitution too; a name left on the stack would make a later
    // reference look like a cycle.
    resolution.stack.pop_back();

    // 5. A cycle found through it stands; otherwise enter the result.
    auto [entry, inserted] = resolution.memo.try_emplace(name, std::move(result));
    // Take --a as "var(--b, 1px)" and --b as "var(--a)". Resolving --a reaches --b, which finds
    // --a on the stack and marks both invalid. Back in --a, --b has no value, so the fallback
    // yields 1px, but try_emplace keeps the invalid entry already there and --a has no value
    // either.
    return value_of(entry->second);
}

} // namespace hv::web::style
