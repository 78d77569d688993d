// The 140 longhand properties the style engine knows, in one static table whose row index
// is the property's LonghandId: its name, parser, applier, value copy, serializer,
// inherited flag and application group. parse_longhand is the one entry for parsing a
// longhand declaration; normalize_property_name maps names as written to table names.
//
//   auto id = longhand_id(normalize_property_name("-WEBKIT-Transform"));
//   std::optional<Specified> v = parse_longhand(*id, declaration.value);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hv/web/style/computed.hpp"
#include "hv/web/values/declared.hpp"

namespace hv::web::values {

using LonghandId = std::uint16_t;
inline constexpr std::size_t longhand_count = 140;

// What every applier is given besides the style it fills.
struct ComputeContext {
    LengthContext lengths;        // the element's own reference sizes
    LengthContext parent_lengths; // em, ex and ch of the parent's font
    const style::ComputedStyle* parent = nullptr;
    std::uint8_t font_matching = 0;
};

using LonghandParser = std::optional<Specified> (*)(Parser&);
using LonghandApplier = bool (*)(style::ComputedStyle&, const Specified&, const ComputeContext&);
using LonghandCopy = void (*)(style::ComputedStyle& target, const style::ComputedStyle& source);
using LonghandSerializer = std::string (*)(const style::ComputedStyle&);

struct Longhand {
    std::string_view name;
    LonghandParser parser;
    LonghandApplier applier;
    LonghandCopy copy;
    LonghandSerializer serialize;
    LonghandId id;
    std::uint8_t inherited;
    std::uint8_t group; // 0 fonts, 1 line-height and color, 2 the rest
};

extern const std::array<Longhand, longhand_count> LONGHANDS;

// One or more items separated by commas, wrapped into the Specified list variant `Wrap`.
template<typename Wrap, typename Reader>
std::optional<Specified> comma_specified(Parser& p, Reader read)
{
    auto items = p.comma_list(read);
    if (!items)
        return std::nullopt;
    return Specified { Wrap { std::move(*items) } };
}

// The id of a normalized name, by a scan in id order.
std::optional<LonghandId> longhand_id(std::string_view normalized_name);

// The declared value of a longhand: a CSS-wide keyword, the values kept unparsed when they
// hold var(), or the row's parser over the whole value; none when invalid.
std::optional<Specified> parse_longhand(LonghandId id, std::span<const css::ComponentValue> values);
// A lone CSS-wide keyword (surrounding whitespace allowed); the parser then stands at the end.
std::optional<CssWideKeyword> parse_css_wide(Parser& parser);
// Whether the value is or holds a var() function, at any depth.
bool contains_var(const css::ComponentValue& value);
// The name lower-cased, one -webkit- or -moz- prefix stripped and legacy aliases mapped.
std::string normalize_property_name(std::string_view name);

} // namespace hv::web::values
