// The cascade engine of one styling run: the winning declaration of every longhand of an
// element (Winners) and the computation of those winners into a ComputedStyle.
//
//   Winners w = engine.winners(node, ...);
//   ComputedStyle style = engine.compute(node, w, parent, root_font_size, /*pseudo=*/false);
//
// An engine lives for one run and borrows the document it styles.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "hv/web/dom/document.hpp"
#include "hv/web/style/computed.hpp"
#include "hv/web/values/longhands.hpp"

namespace hv::web::style {

using values::LonghandId;
using values::Specified;

// The cascade levels, lowest first; `level_none` marks a longhand nothing declared.
enum CascadeLevel : std::uint8_t {
    level_user_agent = 0,
    level_hint = 1,
    level_author = 2,
    level_style_attribute = 3,
    level_author_important = 4,
    level_style_attribute_important = 5,
    level_user_agent_important = 6,
    level_none = 255,
};

// The winning declared value of every longhand of one element or pseudo-element.
struct Winners {
    std::array<std::optional<Specified>, values::longhand_count> values;
    // What the user-agent levels gave each longhand, for `revert`.
    std::array<std::optional<Specified>, values::longhand_count> reverted;
    std::array<std::uint8_t, values::longhand_count> levels;

    Winners() { levels.fill(level_none); }

    // Records one declaration replayed in cascade order: `revert` falls back to the
    // user-agent value (or unset), `revert-layer` to the value ranked below it.
    void set(LonghandId id, Specified value, std::uint8_t level);
    bool has(LonghandId id) const { return levels[id] != level_none; }
};

// 1.2 times a length, rounded half away from zero, within the computed-length range.
std::int32_t normal_line_height(std::int32_t font_size);
// The metrics of a font of the style: size, x-height, the advance of "0" and the normal
// line height; the root sizes and the viewport come from the arguments.
values::LengthContext unit_metrics(const Font& font, std::int32_t root_font_size, std::int32_t viewport_width, std::int32_t viewport_height);

// Applies one declared value to one longhand of `style`: CSS-wide keywords copy from the
// initial or the parent style, a value holding var() is substituted against the style's
// custom properties and parsed again, any other value goes to the row's applier. A value
// that cannot apply resets the longhand (inherited longhands from the parent).
void apply_value(ComputedStyle& style, const values::Longhand& row, const Specified& value, const values::ComputeContext& context,
    const ComputedStyle& parent);

// Everything that styles one document for one run.
struct Engine {
    const dom::Document* document = nullptr;
    // The viewport in 1/64 px.
    std::int32_t viewport_width = 0;
    std::int32_t viewport_height = 0;
    // The document's default text colour: the body's text attribute, else black.
    Color text_color { 0, 0, 0, 255 };
    bool strict = false;
    // The document is in quirks mode (not limited quirks).
    bool quirks = false;
    bool metric_compatible_fonts = false;

    // The computed style of `node` (an element, or with `pseudo` one of its pseudo-elements)
    // from its winners. `root_font_size` is absent exactly for the root element; for a
    // pseudo-element `parent` is the element's own style.
    ComputedStyle compute(dom::NodeId node, const Winners& winners, const ComputedStyle& parent,
        std::optional<std::int32_t> root_font_size, bool pseudo) const;
};

} // namespace hv::web::style
