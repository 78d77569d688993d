// Presentational hints: the legacy HTML attributes that act as style (bgcolor, width,
// align, border, face, ...) turned into plain CSS declarations, in the order the cascade
// ranks them among themselves. The cascade gives them a level of their own, just above
// the user-agent sheet's normal declarations. Nothing here keeps state.
//
//   for (const css::Declaration& d : hints::presentational_hints(document, node)) ...
//
// Integers read from attributes are clamped to +-2147483647 before they become CSS
// numbers, so no attribute value can overflow the fixed-point forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "hv/web/css/token.hpp"
#include "hv/web/dom/document.hpp"

namespace hv::web::style::hints {

// The hints of one element, in production order; empty for any other node. The node must
// be inside the arena.
std::vector<css::Declaration> presentational_hints(const dom::Document& document, dom::NodeId node);

// The colour a link takes from the body: for an "a" element with an href, when the
// document's body carries `attribute`, "color" with that legacy colour; none otherwise.
std::optional<css::Declaration> body_link_color(const dom::Document& document, dom::NodeId node, std::string_view attribute);

// Whether a change of the attribute (its exact, lower-case name) can change any element's
// hints. The answer does not depend on the element.
bool is_hint_attribute(const dom::Document& document, dom::NodeId node, std::string_view name);

// The value parsers of the hint table.

// A non-negative number, optionally followed by "%": a px dimension or a percentage
// token; text after the number is ignored ("7e2" is 7px). None for no digits or "1.2.3".
std::optional<css::ComponentValue> parse_dimension(std::string_view text);
// Leading ASCII digits as a 64-bit integer; none without digits or when too large.
std::optional<std::int64_t> parse_non_negative_integer(std::string_view text);
// The absolute-size keyword of a font element's size ("+2" is "x-large"); none when no
// number is given.
std::optional<std::string_view> font_size_keyword(std::string_view text);

// Declaration builders: a legacy colour (none when it does not parse), one keyword, a
// list of values. All are not important.
std::optional<css::Declaration> color_decl(std::string_view property, std::string_view text);
css::Declaration kw(std::string_view property, std::string_view keyword);
css::Declaration decl(std::string_view property, std::vector<css::ComponentValue> values);

} // namespace hv::web::style::hints
