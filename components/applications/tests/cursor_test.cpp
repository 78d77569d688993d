/*
 * Checks how a control id or a CSS cursor keyword is turned into a pointer shape, and what name
 * and outline each shape has. Two tables drive cursor_for_target and cursor_from_css with one
 * expected shape per row. The other two tests walk the CursorKind values from 0 to Crosshair, so
 * they depend on Crosshair staying the last enumerator; a shape added after it would go untested.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "hv/applications/cursor.hpp"

namespace {

using hv::applications::CursorKind;

TEST(Cursor, ForTarget)
{
    struct Case {
        const char* target;
        bool pressed;
        CursorKind kind;
    };
    // Ids match by whole parts. What follows the last "resize:" must be exactly a direction, so
    // "nex" or nothing gives Default, not Pointer. "drag" must be the complete last part, "canvas"
    // needs a part on both sides, and "editor-text" may carry a suffix while "shell:address" may
    // not. The pressed flag changes the shape for drag, but not for the resize rows that set it.
    static const Case cases[] = {
        { "resize:ne", false, CursorKind::ResizeNesw },
        { "window:3:resize:ne", false, CursorKind::ResizeNesw },
        { "window:3:resize:sw", true, CursorKind::ResizeNesw },
        { "window:3:resize:e", false, CursorKind::ResizeEw },
        { "window:3:resize:w", false, CursorKind::ResizeEw },
        { "window:3:resize:n", false, CursorKind::ResizeNs },
        { "window:3:resize:s", false, CursorKind::ResizeNs },
        { "window:3:resize:nw", false, CursorKind::ResizeNwse },
        { "window:3:resize:se", true, CursorKind::ResizeNwse },
        { "window:3:resize:", false, CursorKind::Default },
        { "window:3:resize:nex", false, CursorKind::Default },
        // The last "resize:" decides, even after a drag or canvas id.
        { "x:canvas:resize:e", false, CursorKind::ResizeEw },
        { "resize:e:resize:n", false, CursorKind::ResizeNs },
        { "drag", false, CursorKind::Grab },
        { "drag", true, CursorKind::Grabbing },
        { "window:3:drag", true, CursorKind::Grabbing },
        { "window:3:dragged", false, CursorKind::Pointer },
        { "kicad:canvas:sch", false, CursorKind::Crosshair },
        { "canvas:sch", false, CursorKind::Pointer },
        { "window:2:content:editor-text", false, CursorKind::Text },
        { "window:2:content:editor-text:4", false, CursorKind::Text },
        { "window:2:terminal-input", false, CursorKind::Text },
        { "shell:address", false, CursorKind::Text },
        { "shell:address:bar", false, CursorKind::Pointer },
        { "menu", false, CursorKind::Pointer },
        { "", false, CursorKind::Pointer },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(hv::applications::cursor_for_target(c.target, c.pressed), c.kind);
    }
}

TEST(Cursor, FromCss)
{
    struct Case {
        const char* keyword;
        CursorKind kind;
    };
    // Several keywords share one shape, and both diagonals of a pair give the same one. Matching
    // is exact: a capital letter or a leading space makes the keyword unknown, and unknown
    // keywords give Default.
    static const Case cases[] = {
        { "text", CursorKind::Text },
        { "vertical-text", CursorKind::Text },
        { "pointer", CursorKind::Pointer },
        { "row-resize", CursorKind::ResizeNs },
        { "col-resize", CursorKind::ResizeEw },
        { "sw-resize", CursorKind::ResizeNesw },
        { "nwse-resize", CursorKind::ResizeNwse },
        { "grab", CursorKind::Grab },
        { "grabbing", CursorKind::Grabbing },
        { "crosshair", CursorKind::Crosshair },
        { "not-allowed", CursorKind::Default },
        { "auto", CursorKind::Default },
        { "Pointer", CursorKind::Default },
        { " text", CursorKind::Default },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(hv::applications::cursor_from_css(c.keyword), c.kind);
    }
}

TEST(Cursor, CanonicalNamesReadBackAsTheirShape)
{
    std::vector<std::string_view> names;
    for (std::uint8_t i = 0; i <= static_cast<std::uint8_t>(CursorKind::Crosshair); ++i) {
        auto kind = static_cast<CursorKind>(i);
        names.push_back(hv::applications::cursor_name(kind));
        // Default is left out because unknown keywords also read back as Default, so the check
        // would pass for a wrong name too.
        if (kind != CursorKind::Default) {
            EXPECT_EQ(hv::applications::cursor_from_css(names.back()), kind) << names.back();
        }
    }
    // The list is in enumerator order, so reordering CursorKind fails here even if each name still
    // reads back correctly.
    EXPECT_EQ(names, (std::vector<std::string_view> { "default", "text", "pointer", "ns-resize", "ew-resize",
                         "nesw-resize", "nwse-resize", "grab", "grabbing", "crosshair" }));
}

TEST(Cursor, GlyphsAreOnePolygonAroundTheHotSpot)
{
    for (int kind = 0; kind <= static_cast<int>(CursorKind::Crosshair); ++kind) {
        SCOPED_TRACE(kind);
        auto glyph = hv::applications::cursor_glyph(static_cast<CursorKind>(kind));
        // ASSERT ends the test on a short outline, so the front() calls after the loop are not
        // reached with an empty one.
        ASSERT_GE(glyph.size(), 7u);
        // Points are offsets from the hot spot at (0, 0), so the limits hold on both sides of it:
        // 12 across and 20 up or down.
        for (auto [x, y] : glyph) {
            EXPECT_LE(std::abs(x), 12);
            EXPECT_LE(std::abs(y), 20);
        }
    }
    // The arrow's tip is the hot spot; the I-beam is centred on it.
    EXPECT_EQ(hv::applications::cursor_glyph(CursorKind::Default).front(), std::pair(0, 0));
    EXPECT_EQ(hv::applications::cursor_glyph(CursorKind::Text).front(), std::pair(-3, -8));
}

} // namespace
