// Scroll state of a desktop window: the offsets of the named panes drawn inside it, the
// thumb being dragged, the rubber-band stretch of a pane pulled past its end, and a
// pending request to reveal a caret. The painter reads it (Painter::pane, end_pane) and
// names each scroll bar it draws with an id that carries the bar's geometry, so a drag
// on the bar (Scroll::drag) needs no geometry of its own.
//
// Bar ids read "pane:<name>:<track>:<thumb>:<largest offset>", "hpane:" for a sideways
// bar: pane:list:196:28:1800.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "hv/applications/pointer_phase.hpp"
#include "hv/json/forward.hpp"
#include "hv/scene/geometry.hpp"

namespace hv::applications::desktop_scene::scroll {

struct Scroll {
    // The most panes whose offsets one window keeps.
    static constexpr std::size_t max_offsets = 64;

    std::map<std::string, std::int32_t> offsets;                 // pane name -> offset; a pane without one is at 0
    std::optional<std::pair<std::string, std::int32_t>> grab;    // pane, grab distance along the track
    std::optional<std::pair<std::string, std::int32_t>> stretch; // pane, displacement (positive: past the start)
    std::optional<std::string> reveal;                           // pane whose caret must be scrolled into view

    // Stores max(offset, 0) for the pane; true when the stored value changed. Clears a
    // `reveal` naming the pane. A new pane on a full map evicts the smallest name.
    bool set(std::string_view pane, std::int32_t offset);

    // Applies one pointer input on the bar `bar` at (x, y), measured from the bar's hit
    // region (its origin along the axis is the track's start): a press grabs the thumb
    // (or centres it on the pointer), moves and the release drag it, the release and a
    // cancel end the grab. Returns whether the pane's offset changed, or "not a scroll
    // bar" with nothing changed when the id is no bar's.
    std::expected<bool, std::string> drag(std::string_view bar, PointerPhase phase, std::int32_t x, std::int32_t y);
};
// Written as an object of the non-empty fields ("offsets", "grab" and "stretch" as
// two-element arrays, "reveal"); read from an object or an array of the four values,
// every value optional.
HV_JSON_DECLARE(Scroll);

// The content of a scroll-bar id; `pane` points into the id.
struct ScrollBar {
    std::string_view pane; // never empty, never holds a colon
    std::uint32_t track = 0;
    std::uint32_t thumb = 0; // at most `track`
    std::int32_t max = 1;    // the pane's largest offset, at least 1
    bool horizontal = false;

    // The bar an id names, or nothing for any text that is not a well-formed bar id.
    static std::optional<ScrollBar> parse(std::string_view id);
};

// An open pane of a painter (Painter::pane to Painter::end_pane): its viewport, where its
// nodes and nested scroll areas begin in the scene, and the offset it was drawn at.
struct Pane {
    std::string name;
    std::optional<std::string> title; // of its scroll area; callers may set it
    std::uint32_t title_height = 0;
    scene::Rect rect;
    std::size_t first_node = 0;
    std::size_t first_scroll = 0;
    std::int32_t offset = 0; // the requested offset, at least 0: content at p is drawn at origin + p - offset
    bool horizontal = false; // callers set it for a pane that scrolls sideways
};

} // namespace hv::applications::desktop_scene::scroll
