// Declarations as the cascade uses them, and var() substitution.
//
// parse_declaration turns one CSS declaration into a ParsedDecl: a custom property as
// written, the longhand values of a longhand or an expanded shorthand, or a logical
// property kept raw until the element's direction is known. A declaration the engine
// cannot use gives an Unsupported report instead. is_known_property and
// is_supported_declaration answer the page's style interfaces, CSS.supports and
// @supports. substitute_var and substitute_custom replace var() references by custom
// property values when an element's style is computed; resolve_one resolves one custom
// property of an element, with cycle detection.
//
//   auto parsed = parse_declaration(declaration);
//   if (!parsed) add_once(reports, parsed.error());
//
// Substitution never changes its input and fails as a whole: past 32 nested levels, on
// an invalid or unresolvable var(), on a cycle, and when a substituted value would hold
// more than max_substituted_values component values (custom properties that refer to
// each other several times would otherwise grow exponentially).
#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "hv/web/css/token.hpp"
#include "hv/web/unsupported.hpp"
#include "hv/web/values/longhands.hpp"

namespace hv::web::style {

// The declared value of a custom property.
struct CustomDeclared {
    struct Keyword {
        values::CssWideKeyword keyword;
        friend bool operator==(const Keyword&, const Keyword&) = default;
    };
    // The value as written (leading and trailing white space already removed).
    struct Tokens {
        std::vector<css::ComponentValue> values;
        friend bool operator==(const Tokens&, const Tokens&) = default;
    };

    std::variant<Keyword, Tokens> value;

    friend bool operator==(const CustomDeclared&, const CustomDeclared&) = default;
};

// A declaration as the cascade keeps it.
struct ParsedDecl {
    // A longhand with its value, or a shorthand expanded into its longhands.
    struct Longhands {
        std::vector<std::pair<values::LonghandId, values::Specified>> pairs;
        friend bool operator==(const Longhands&, const Longhands&) = default;
    };
    // A custom property; `name` as written, with its two hyphens.
    struct Custom {
        std::string name;
        CustomDeclared value;
        friend bool operator==(const Custom&, const Custom&) = default;
    };
    // A logical property or shorthand (valid left to right), mapped and parsed again
    // once the element's direction is known.
    struct Logical {
        std::string name; // normalized
        std::vector<css::ComponentValue> value;
        friend bool operator==(const Logical&, const Logical&) = default;
    };
    // The place of a declaration that was reported as unsupported.
    struct Skipped {
        friend bool operator==(const Skipped&, const Skipped&) = default;
    };

    std::variant<Longhands, Custom, Logical, Skipped> value;

    friend bool operator==(const ParsedDecl&, const ParsedDecl&) = default;
};

// A computed custom-property map: name (with its hyphens) -> value.
using CustomProperties = std::map<std::string, std::vector<css::ComponentValue>>;

// Substitution fails past this many nested functions, blocks and fallbacks.
inline constexpr std::size_t max_substitution_depth = 32;
// A substituted value may hold at most this many component values, counting those
// inside functions and blocks.
inline constexpr std::size_t max_substituted_values = 65536;

// The declaration's meaning, or the report of why it cannot be used: an unknown
// property, a shorthand that is not implemented, or a value that does not parse. The
// important flag plays no part.
std::expected<ParsedDecl, Unsupported> parse_declaration(const css::Declaration& declaration);

// A custom property name, a longhand (logical ones included) or one of the shorthands.
bool is_known_property(std::string_view name);

// Whether the cascade would use the declaration: any custom property, or a value that
// parses for the property.
bool is_supported_declaration(const std::string& name, std::span<const css::ComponentValue> value);

// The arguments of var(): the custom property name and the optional fallback (white
// space trimmed, possibly empty); none when the arguments are malformed.
std::optional<std::pair<std::string, std::optional<std::vector<css::ComponentValue>>>> split_var_args(
    std::span<const css::ComponentValue> arguments);

// The list without leading and trailing whitespace tokens.
std::vector<css::ComponentValue> trim_ws(std::vector<css::ComponentValue> values);

// A declaration's value with every var() replaced from the element's computed custom
// properties (fallbacks substituted in turn); none when it cannot be substituted, env()
// included.
std::optional<std::vector<css::ComponentValue>> substitute_var(
    std::span<const css::ComponentValue> values, const CustomProperties& custom, std::size_t depth = 0);

// What resolving the custom properties of one element works with: its declared values,
// its parent's computed ones, the values resolved so far (none: invalid) and the names
// being resolved.
struct CustomResolution {
    const CustomProperties& declared;
    const CustomProperties& parent;
    std::map<std::string, std::optional<std::vector<css::ComponentValue>>> memo;
    std::vector<std::string> stack;
};

// The outcome of resolving one custom property.
struct Resolved {
    enum class Kind : std::uint8_t {
        Value,   // `value` holds the substituted value
        NoValue, // not defined, or invalid
        Failure, // a cycle through a property being resolved
    };
    Kind kind = Kind::NoValue;
    const std::vector<css::ComponentValue>* value = nullptr;
};

// Resolves one custom property of the element, entering it (and any cycle found) in the
// memo; a name the element does not declare takes its parent's value. The value stays
// owned by the memo or the parent's map.
Resolved resolve_one(const std::string& name, CustomResolution& resolution);

// A custom property's declared value with its var() references resolved through
// resolve_one (env() kept); none when it cannot be substituted.
std::optional<std::vector<css::ComponentValue>> substitute_custom(
    std::span<const css::ComponentValue> values, CustomResolution& resolution, std::size_t depth = 0);

} // namespace hv::web::style
