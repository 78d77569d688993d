// The style rules every kind of the native page layout shares: font size and line
// height, weight, italics, language, padding, alignment offset and box width, and the
// saturating arithmetic of sizes (sizes are 32-bit and never go below 0; sums are
// taken in 64 bits and saturated).
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/browser/page_scene/helpers.hpp"
#include "hv/protocol/page_element.hpp"
#include "hv/protocol/style.hpp"
#include "hv/scene/node.hpp"
#include "hv/text/typeface.hpp"

namespace hv::browser::page_scene::rules {

using protocol::PageElement;
using protocol::Style;

inline constexpr std::uint32_t max_padding = 64;
inline constexpr std::uint32_t max_radius = 64;
inline constexpr std::uint32_t max_gap = 128;

// a - b, not below 0.
constexpr std::uint32_t minus(std::uint32_t a, std::uint64_t b) { return b >= a ? 0 : static_cast<std::uint32_t>(a - b); }

// A 64-bit size (or a signed one, below 0 read as 0) saturated into 32 bits.
constexpr std::uint32_t saturate(std::uint64_t value)
{
    return value > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                             : static_cast<std::uint32_t>(value);
}
constexpr std::uint32_t saturate_signed(std::int64_t value) { return value < 0 ? 0 : saturate(static_cast<std::uint64_t>(value)); }

// The style of an element: present on rows, grids, cards, styled elements, thumbnails,
// badges, dividers and icons; on links, buttons and images when given; else none.
const Style* style_of(const PageElement& element);

// Font size: the style's `size` within 6 to 96, else the kind's default.
std::uint16_t font_size(const Style* style, std::uint16_t fallback);

// Line height of a size: 13 x size / 10, rounded up.
constexpr std::uint16_t line_height(std::uint16_t size) { return static_cast<std::uint16_t>((13u * size + 9u) / 10u); }

// Bold when the style's weight is exactly "medium" or "bold".
bool bold(const Style* style);
bool italic(const Style* style);
bool mono(const Style* style);

// The style's language, else the page's.
text::Lang lang(const Style* style, text::Lang page);

// The style's padding, at most 64, else the kind's default.
std::uint32_t padding(const Style* style, std::uint32_t fallback);

// The typeface text under a style is measured in: `mono` for monospaced text, else the
// page's; and the measuring style: the weight, italic and language rules.
text::Typeface face(const Style* style, text::Typeface page);
text::Style text_style(const Style* style, text::Lang page);

// Where an item of width `item` starts in `space` by the style's `align`: "end" and
// "right" flush right, "center" centred, anything else at 0.
std::uint32_t align_offset(const Style* style, std::uint32_t item, std::uint32_t space);

// The style's width when set and at most the available width, else the available width.
std::uint32_t box_width(const Style* style, std::uint32_t available);

// The padding of a link: the padding rule, else 8 inside a background or border (a
// colour or not), else 0.
std::uint32_t link_padding(const Style* style);

// What a button reads: its text, or for a text "Submit" the submit label its id (less
// a trailing "-submit") calls for.
std::string_view button_label(const PageElement::Button& button);

// The box of a row, grid or card: its gap (at most 128), padding, width by the box
// width rule, and the width inside the padding.
struct Box {
    std::uint32_t gap;
    std::uint32_t padding;
    std::uint32_t width;
    std::uint32_t inner;
};
Box box_of(const Style& style, std::uint32_t gap, std::uint32_t available, std::uint32_t default_padding = 0);

// A colour field of a style when it holds a colour.
std::optional<scene::Color> colour(const std::optional<std::string>& text);

// Fully transparent: every channel 0.
inline constexpr scene::Color transparent {};

// The role of an image, thumbnail or icon by its action: "link" for a GET (in any
// letter case), "button" for another method, "img" without an action.
std::string action_role(const std::optional<protocol::PageAction>& action);
std::string method_role(const protocol::PageAction& action);

// The text without the Unicode white space at its end.
std::string_view trim_end(std::string_view text);

// The texts between runs of Unicode white space.
std::vector<std::string_view> words(std::string_view text);

} // namespace hv::browser::page_scene::rules
