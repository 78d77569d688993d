/*
 * Picks a cursor kind from an interaction target or a CSS cursor keyword, then gives the outline
 * and name for that kind. Both lookups use the numeric value of CursorKind as an index, so glyphs
 * and names must keep the enumerators' order and grow with them. Outline points are signed offsets
 * from a common origin.
 */
#include "hv/applications/cursor.hpp"

#include <array>

namespace hv::applications {

namespace {

using Point = std::pair<std::int32_t, std::int32_t>;

struct Keyword {
    std::string_view keyword;
    CursorKind kind;
};

// Several keywords share a kind: "n-resize", "s-resize" and "row-resize" all give ResizeNs. A
// keyword missing here, such as "wait", ends as Default.
constexpr auto css_keywords = std::to_array<Keyword>({
    { "text", CursorKind::Text },
    { "vertical-text", CursorKind::Text },
    { "pointer", CursorKind::Pointer },
    { "n-resize", CursorKind::ResizeNs },
    { "s-resize", CursorKind::ResizeNs },
    { "ns-resize", CursorKind::ResizeNs },
    { "row-resize", CursorKind::ResizeNs },
    { "e-resize", CursorKind::ResizeEw },
    { "w-resize", CursorKind::ResizeEw },
    { "ew-resize", CursorKind::ResizeEw },
    { "col-resize", CursorKind::ResizeEw },
    { "ne-resize", CursorKind::ResizeNesw },
    { "sw-resize", CursorKind::ResizeNesw },
    { "nesw-resize", CursorKind::ResizeNesw },
    { "nw-resize", CursorKind::ResizeNwse },
    { "se-resize", CursorKind::ResizeNwse },
    { "nwse-resize", CursorKind::ResizeNwse },
    { "grab", CursorKind::Grab },
    { "grabbing", CursorKind::Grabbing },
    { "crosshair", CursorKind::Crosshair },
});

// The tip of the arrow is the origin, and the other points follow the outline in order.
constexpr Point arrow[] = { { 0, 0 }, { 0, 17 }, { 4, 13 }, { 7, 20 }, { 10, 19 }, { 7, 12 }, { 12, 12 } };
// Centred on the origin, from -3 to 3 across and -8 to 8 along its height.
constexpr Point i_beam[] = { { -3, -8 }, { 3, -8 }, { 3, -6 }, { 1, -6 }, { 1, 6 }, { 3, 6 }, { 3, 8 }, { -3, 8 },
    { -3, 6 }, { -1, 6 }, { -1, -6 }, { -3, -6 } };
// The origin lies on the short top edge, between x -1 and 2, at the fingertip.
constexpr Point hand[] = { { -1, 0 }, { 2, 0 }, { 2, 7 }, { 5, 7 }, { 5, 8 }, { 8, 8 }, { 8, 9 }, { 11, 9 }, { 11, 16 },
    { 9, 19 }, { 1, 19 }, { -4, 14 }, { -4, 12 }, { -2, 11 }, { -1, 11 } };
constexpr Point resize_ns[] = { { 0, -9 }, { 4, -5 }, { 1, -5 }, { 1, 5 }, { 4, 5 }, { 0, 9 }, { -4, 5 }, { -1, 5 },
    { -1, -5 }, { -4, -5 } };
// The points of resize_ns with x and y swapped, so { 4, -5 } becomes { -5, 4 }; change the two
// together.
constexpr Point resize_ew[] = { { -9, 0 }, { -5, 4 }, { -5, 1 }, { 5, 1 }, { 5, 4 }, { 9, 0 }, { 5, -4 }, { 5, -1 },
    { -5, -1 }, { -5, -4 } };
constexpr Point resize_nesw[] = { { 7, -7 }, { 1, -7 }, { 3, -5 }, { -5, 3 }, { -7, 1 }, { -7, 7 }, { -1, 7 }, { -3, 5 },
    { 5, -3 }, { 7, -1 } };
// The points of resize_nesw with the sign of x turned, so { 3, -5 } becomes { -3, -5 }.
constexpr Point resize_nwse[] = { { -7, -7 }, { -1, -7 }, { -3, -5 }, { 5, 3 }, { 7, 1 }, { 7, 7 }, { 1, 7 }, { 3, 5 },
    { -5, -3 }, { -7, -1 } };
constexpr Point open_hand[] = { { -5, -1 }, { -3, -3 }, { -1, -2 }, { 0, -6 }, { 2, -7 }, { 3, -3 }, { 5, -6 }, { 7, -5 },
    { 7, -1 }, { 9, -2 }, { 11, 0 }, { 11, 8 }, { 8, 12 }, { 0, 12 }, { -5, 6 } };
constexpr Point closed_hand[] = { { -4, 2 }, { -1, 0 }, { 2, -1 }, { 5, -1 }, { 8, 0 }, { 11, 2 }, { 11, 8 }, { 8, 12 },
    { 0, 12 }, { -4, 8 } };
constexpr Point crosshair[] = { { -1, -8 }, { 1, -8 }, { 1, -1 }, { 8, -1 }, { 8, 1 }, { 1, 1 }, { 1, 8 }, { -1, 8 },
    { -1, 1 }, { -8, 1 }, { -8, -1 }, { -1, -1 } };

// Indexed by CursorKind.
constexpr std::array<std::span<const Point>, 10> glyphs = {
    arrow, i_beam, hand, resize_ns, resize_ew, resize_nesw, resize_nwse, open_hand, closed_hand, crosshair,
};

// Indexed by CursorKind.
constexpr std::array<std::string_view, 10> names = {
    "default", "text", "pointer", "ns-resize", "ew-resize", "nesw-resize", "nwse-resize", "grab", "grabbing", "crosshair",
};

// Opposite edges share a double-headed cursor. An unknown or empty edge gives Default.
CursorKind resize_cursor(std::string_view edge)
{
    if (edge == "e" || edge == "w")
        return CursorKind::ResizeEw;
    if (edge == "n" || edge == "s")
        return CursorKind::ResizeNs;
    if (edge == "ne" || edge == "sw")
        return CursorKind::ResizeNesw;
    if (edge == "nw" || edge == "se")
        return CursorKind::ResizeNwse;
    return CursorKind::Default;
}

} // namespace

// The first matching test wins, so the order matters: a target containing "resize:" is settled by
// its edge even if it also ends in ":drag". The pressed flag affects drag targets alone.
CursorKind cursor_for_target(std::string_view target, bool pressed)
{
    // 1. Resize edges: the text after the last "resize:".
    constexpr std::string_view resize = "resize:";
    // Searching from the end lets earlier parts of the target contain "resize:" too. For
    // "a:resize:se" the edge is "se", which gives ResizeNwse.
    if (auto at = target.rfind(resize); at != std::string_view::npos)
        return resize_cursor(target.substr(at + resize.size()));

    // 2. Drags.
    if (target == "drag" || target.ends_with(":drag"))
        return pressed ? CursorKind::Grabbing : CursorKind::Grab;

    // 3. Drawing canvases.
    if (target.find(":canvas:") != std::string_view::npos)
        return CursorKind::Crosshair;

    // 4. Text fields.
    if (target.ends_with("editor-text") || target.find(":content:editor-text:") != std::string_view::npos
        || target.ends_with("terminal-input") || target.ends_with("shell:address"))
        return CursorKind::Text;

    // 5. Anything else is clickable.
    return CursorKind::Pointer;
}

// Matches the whole keyword exactly, including case, so a list of fallbacks or "Pointer" gives
// Default.
CursorKind cursor_from_css(std::string_view keyword)
{
    for (const auto& entry : css_keywords) {
        if (entry.keyword == keyword)
            return entry.kind;
    }
    return CursorKind::Default;
}

// The index is not range-checked, so kind must be a real enumerator. The span views a constant
// array and stays valid for the whole run.
std::span<const Point> cursor_glyph(CursorKind kind) { return glyphs[static_cast<std::size_t>(kind)]; }

// Each name is a CSS keyword that cursor_from_css turns back into the same kind; "default" gets
// there through its fallback, as it has no entry in css_keywords.
std::string_view cursor_name(CursorKind kind) { return names[static_cast<std::size_t>(kind)]; }

} // namespace hv::applications
