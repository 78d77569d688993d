// Shorthand expansion: a declaration of one of the 46 shorthands becomes one declaration
// per longhand it covers, and logical longhand names (inline and block sides and sizes)
// map to physical longhands for a writing direction. `rtl` puts the inline start side on
// the right.
//
//   auto pairs = shorthands::expand("margin", values, /*rtl=*/false);
//   if (!pairs && pairs.error() == shorthands::ExpandError::NotShorthand) ...
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/web/values/shorthands.hpp"

namespace hv::web::values::shorthands {

enum class ExpandError : std::uint8_t {
    NotShorthand,   // the name is no shorthand ("unknown property")
    Invalid,        // the value does not match the shorthand's grammar
    NotImplemented, // recognised and not supported: only "columns"
};

inline constexpr std::size_t shorthand_count = 46;
// The shorthand names in the order of the shorthand table.
extern const std::array<std::string_view, shorthand_count> SHORTHAND_NAMES;

// One pair per longhand of the shorthand, in its longhand list's order: every longhand a
// CSS-wide keyword when the value is one, every longhand the whole value kept unparsed
// when it holds var(), otherwise the shorthand's grammar over the whole value.
std::expected<Pairs, ExpandError> expand(std::string_view name, std::span<const css::ComponentValue> value, bool rtl);
// The grammar of the shorthand with the normalized `name` from the parser's position;
// none when the value does not match. What is left after it is the caller's to check.
std::optional<Pairs> expand_value(std::string_view name, Parser& parser, bool rtl);
// The longhands of a normalized shorthand name, in order; none for any other name.
std::optional<std::vector<LonghandId>> shorthand_longhands(std::string_view name, bool rtl);
// The longhand a property name stands for, logical names mapped by direction; none for
// shorthands and unknown names.
std::optional<LonghandId> resolve_longhand(std::string_view name, bool rtl);

// The 1-to-4 box values: top, right, bottom, left from one to four values read by `read`
// (right defaults to top, bottom to top, left to right); none without a first value.
template<typename Read>
auto four(Parser& p, Read read) -> std::optional<std::array<typename decltype(read(p))::value_type, 4>>
{
    using T = typename decltype(read(p))::value_type;
    std::vector<T> values;
    while (values.size() < 4) {
        auto v = read(p);
        if (!v)
            break;
        values.push_back(std::move(*v));
    }
    if (values.empty())
        return std::nullopt;
    const T& top = values[0];
    const T& right = values.size() > 1 ? values[1] : top;
    const T& bottom = values.size() > 2 ? values[2] : top;
    const T& left = values.size() > 3 ? values[3] : right;
    return std::array<T, 4> { top, right, bottom, left };
}

} // namespace hv::web::values::shorthands
