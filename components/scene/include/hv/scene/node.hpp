// Scene nodes: one rectangle with one drawing primitive, a transform, clips, opacity,
// a z order and optional annotations that tell an agent what the node is. Nodes are
// plain values: equality is exact over every field and copies share nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/scene/geometry.hpp"
#include "hv/text/text_line.hpp"
#include "hv/text/typeface.hpp"

namespace hv::scene {

// Straight (not premultiplied) colour; alpha 255 is opaque. Written as the array
// [red, green, blue, alpha].
struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
};
HV_JSON_DECLARE(Color);

// What a node means to an agent or to assistive technology.
struct Semantic {
    std::string role;                  // such as "button"
    std::string label;                 // accessible name
    std::optional<std::string> value;  // current value of a field, a slider and the like
    bool disabled = false;             // a disabled node is never hit
    bool focusable = false;
};
HV_JSON_DECLARE(Semantic);

// State flags of a control; an absent flag does not apply to the control.
struct NodeState {
    std::optional<bool> checked;
    std::optional<bool> selected;
    std::optional<bool> expanded;
    bool focused = false;
};
HV_JSON_DECLARE(NodeState);

// ---- primitives: what a node draws, relative to its bounds ----

// The bounds filled, with a border inside them when one is given.
struct Box {
    Color fill;
    std::optional<Color> border;
    std::uint32_t border_width = 0;
};
// As Box, with corners rounded by `radius` pixels.
struct RoundedBox {
    Color fill;
    std::optional<Color> border;
    std::uint32_t border_width = 0;
    std::uint32_t radius = 0;
};
// Proportional text in regular weight laid out to the bounds' width; an absent
// typeface means the scene's.
struct UiText {
    std::string text;
    Color color;
    std::uint16_t size = 0; // font size in pixels
    bool italic = false;
    text::Lang lang = text::Lang::none;
    std::optional<text::Typeface> typeface;
};
// As UiText, in bold weight.
struct UiTextBold : UiText { };
// Terminal-style text on a fixed cell grid, wrapped to the bounds' width.
struct Text {
    std::string text;
    Color color;
    std::uint16_t size = 0;
};
// The embedded image of that name, fitted to the bounds.
struct AssetImage {
    std::string asset;
};
// A soft shadow: a rounded rectangle inset by `blur` and blurred by it.
struct Shadow {
    Color color;
    std::uint32_t radius = 0;
    std::uint32_t blur = 0;
};
// Inline pixels, four straight-colour bytes each, rows top to bottom.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};
// A polyline or polygon through points relative to the bounds' top-left corner.
struct Path {
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    std::optional<Color> fill;   // filled only when closed
    std::optional<Color> stroke;
    std::uint16_t stroke_width = 0;
    bool closed = false;         // adds the segment from the last point to the first
};
// An embedded symbol used as a mask and tinted with `color`.
struct Symbol {
    std::string asset;
    Color color;
};
// Blurs what is already painted under the bounds (a frosted pane).
struct Backdrop {
    std::uint32_t radius = 0;
    std::uint32_t blur = 0;
};
// Draws nothing; the node exists for its semantics, interaction and hit testing.
struct Region { };

HV_JSON_DECLARE_VARIANT(Box);
HV_JSON_DECLARE_VARIANT(RoundedBox);
HV_JSON_DECLARE_VARIANT(UiText);
HV_JSON_DECLARE_VARIANT(UiTextBold);
HV_JSON_DECLARE_VARIANT(Text);
HV_JSON_DECLARE_VARIANT(AssetImage);
HV_JSON_DECLARE_VARIANT(Shadow);
HV_JSON_DECLARE_VARIANT(Image);
HV_JSON_DECLARE_VARIANT(Path);
HV_JSON_DECLARE_VARIANT(Symbol);
HV_JSON_DECLARE_VARIANT(Backdrop);
HV_JSON_DECLARE_VARIANT(Region);

// The drawing content of a node, tagged by "kind" in JSON.
struct Primitive {
    std::variant<Box, RoundedBox, UiText, UiTextBold, Text, AssetImage, Shadow, Image, Path, Symbol, Backdrop, Region> value;
};
HV_JSON_DECLARE(Primitive);

// One element of a scene. A fresh node has the identity transform, opacity 255, no
// annotations and revision 0.
struct Node {
    std::uint64_t id = 0;                   // unique within the scene
    Rect bounds;                            // local coordinates
    Primitive primitive;
    std::optional<Semantic> semantic;
    std::optional<std::string> interaction; // control id a click acts on; only such nodes are hit
    std::optional<Rect> clip;               // scene coordinates
    std::optional<RoundedClip> rounded_clip; // scene coordinates, in addition to `clip`
    Transform transform;
    std::int32_t z = 0;                     // paint order; ties go by list order
    std::uint8_t opacity = 255;
    std::optional<std::uint64_t> window;    // the window the node belongs to
    std::optional<NodeState> state;
    std::optional<text::TextLine> line;     // the row of a wrapped text the node shows
    std::uint64_t revision = 0;             // content stamp; 0 until the scene is stamped

    // Whether the scene pixel (px, py) belongs to the node: inside the clip and the
    // rounded clip, and, mapped back through the transform, inside the bounds (and the
    // rounded corners of a rounded box). A transform with determinant 0 covers nothing.
    bool covers(std::int32_t px, std::int32_t py) const;

    // The scene rectangle the node can paint: its transformed bounds cut by the clip;
    // (0, 0, 0, 0) when the clip does not meet them.
    Rect painted_bounds() const;
};
HV_JSON_DECLARE(Node);

} // namespace hv::scene
