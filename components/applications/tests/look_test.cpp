// The small applications' screen helpers: title bars and screens per look, chips and
// actions, and the bounded append of typed text.
#include <gtest/gtest.h>

#include "hv/applications/apps/look.hpp"
#include "hv/applications/desktop_scene/shared/painter.hpp"

namespace {

namespace look = hv::applications::apps::look;
using hv::applications::desktop_scene::shared::Painter;

// One palette for the whole file, so differences between cases come from the look number and not
// from the colours.
const look::LookPalette palette { .accent = 0xFF0A64FF, .bar = 0xFFF0F0F0, .chip_fill = 0xFFDDE8FF, .radius = 6, .title_size = 22 };

// The header returns the first free row, one below its divider: 41 after a divider at 40 for looks
// 0 to 2, 59 for look 3 and 63 for look 4. The unknown look 9 is laid out like look 3.
TEST(Look, Header)
{
    struct Case {
        std::uint8_t look;
        std::int32_t below;
        std::int32_t divider_y;
    };
    for (auto c : { Case { 0, 41, 40 }, Case { 1, 41, 40 }, Case { 2, 41, 40 }, Case { 3, 59, 58 }, Case { 4, 63, 62 }, Case { 9, 59, 58 } }) {
        SCOPED_TRACE(int(c.look));
        Painter painter;
        EXPECT_EQ(look::header(painter, c.look, palette, 100, "Inbox"), c.below);
        // Searched by geometry rather than by index, so the check does not depend on how many
        // nodes a look's header draws.
        bool found = false;
        for (auto& node : painter.scene.nodes)
            found = found || (node.bounds.y == c.divider_y && node.bounds.height == 1 && node.bounds.width == 100);
        EXPECT_TRUE(found);
    }

    // A desktop look's bar, divider and title: at width 100 the title has no room.
    Painter painter;
    look::header(painter, 0, palette, 100, "Inbox");
    // Has to stop the test on failure, since node 2 is read next.
    ASSERT_EQ(painter.scene.nodes.size(), 3u);
    auto& title = painter.scene.nodes[2];
    EXPECT_EQ(title.bounds.x, 14);
    EXPECT_EQ(title.bounds.y, 11);
    EXPECT_EQ(title.bounds.width, 2u); // no text, two pixels of padding
}

// Looks 3 and 4 open a scroll pane; the desktop looks tested do not and ignore a stored offset.
// The column starts at the header's height minus the offset: 58 - 30 = 28. A stored offset wins
// over starting at the end, and -20 is raised to 0. Without a stored one, starting at the end uses
// the large offset 536870911.
TEST(Look, OpenScreen)
{
    struct Case {
        std::uint8_t look;
        std::optional<std::int32_t> stored;
        bool start_at_end;
        std::int32_t top;
        std::optional<std::int32_t> offset; // of the pane, when one is opened
    };
    for (auto c : { Case { 3, std::nullopt, false, 58, 0 }, Case { 4, std::nullopt, false, 63, 0 }, Case { 0, std::nullopt, false, 41, std::nullopt },
             Case { 3, std::nullopt, true, 58 - 536870911, 536870911 }, Case { 4, -20, true, 63, 0 }, Case { 3, 30, true, 28, 30 },
             Case { 2, 30, false, 41, std::nullopt } }) {
        SCOPED_TRACE(testing::Message() << int(c.look) << " " << c.stored.value_or(-1));
        Painter painter;
        // The key has to equal the pane's name, "main", or the stored offset would not be found.
        if (c.stored)
            painter.scroll.offsets["main"] = *c.stored;
        auto column = look::open_screen(painter, c.look, palette, 300, 500, "Notes", c.start_at_end);
        EXPECT_EQ(column.top, c.top);
        // Stops the test unless both optionals agree, because the expected offset is dereferenced
        // once a pane exists.
        ASSERT_EQ(column.pane.has_value(), c.offset.has_value());
        if (column.pane)
            EXPECT_EQ(column.pane->offset, *c.offset);
    }

    // iOS: the pane covers the screen under a collapsing title; Android: below the bar.
    Painter painter;
    // Puts one node in the scene first, so that first_node must be 1 and a pane that simply
    // recorded 0 would fail.
    painter.label(0, 0, 10, "x", 12, {}, {}, {});
    // A screen height of 0 still gives a pane one pixel high. The Android case below does the same
    // with 10 pixels of screen under a 63-pixel bar.
    auto ios = look::open_screen(painter, 3, palette, 300, 0, "Notes", false);
    ASSERT_TRUE(ios.pane);
    EXPECT_EQ(ios.pane->name, "main");
    EXPECT_EQ(ios.pane->title, "Notes");
    EXPECT_EQ(ios.pane->title_height, 52u);
    EXPECT_EQ(ios.pane->rect, (hv::scene::Rect { 0, 0, 300, 1 }));
    EXPECT_EQ(ios.pane->first_node, 1u);
    auto android = look::open_screen(painter, 4, palette, 300, 10, "Notes", false);
    ASSERT_TRUE(android.pane);
    EXPECT_EQ(android.pane->rect, (hv::scene::Rect { 0, 63, 300, 1 }));
    EXPECT_FALSE(android.pane->title);
}

// A selected chip or primary action consists of a filled box and a label, two nodes; the others
// add an outline between them, three nodes. A chip too low for its text keeps the label at its top
// edge, offset 0, instead of moving it above.
TEST(Look, ChipsAndActions)
{
    struct Case {
        const char* name;
        bool chip, on;
        std::uint32_t height;
        std::size_t nodes;
        std::int32_t label_y;
    };
    for (auto c : { Case { "selected chip", true, true, 30, 2, 7 }, Case { "chip", true, false, 30, 3, 7 }, Case { "low chip", true, false, 15, 3, 0 },
             Case { "primary action", false, true, 30, 2, 6 }, Case { "action", false, false, 30, 3, 6 } }) {
        SCOPED_TRACE(c.name);
        Painter painter;
        // The nonzero y shows that the label is placed relative to the rectangle: an offset of 7
        // has to come out as 107.
        hv::scene::Rect r { 10, 100, 80, c.height };
        if (c.chip)
            look::chip(painter, palette, r, "All", "notes:all", c.on);
        else
            look::action(painter, palette, r, "Send", "mail:send", c.on);
        ASSERT_EQ(painter.scene.nodes.size(), c.nodes);
        // The first node carries the button; an outline has none.
        EXPECT_TRUE(painter.scene.nodes[0].semantic);
        EXPECT_EQ(painter.scene.nodes[0].bounds, r);
        if (c.nodes == 3)
            EXPECT_FALSE(painter.scene.nodes[1].semantic);
        EXPECT_EQ(painter.scene.nodes.back().bounds.y, 100 + c.label_y);
    }
}

// The limit counts bytes of UTF-8, and a character is appended whole or not at all. With "xx" and
// limit 3 the two-byte "é" does not fit, and appending stops there even though the "a" after it
// would. An ill-formed byte becomes the three bytes of U+FFFD, so "a" plus one fills the limit of
// 4. A target already past its limit is left as it is, not cut.
TEST(Look, PushBounded)
{
    struct Case {
        const char* name;
        std::string before;
        std::string text;
        std::size_t limit;
        std::string after;
    };
    const Case cases[] = {
        { "controls skipped", "", "a\tb\nc", 10, "abc" },
        { "C1 controls skipped", "", "a\u0085b\x7f", 10, "ab" },
        { "no room for é", "xx", "é", 3, "xx" },
        { "é stops the a", "xx", "éa", 3, "xx" },
        { "exactly full", "x", "é", 3, "xé" },
        { "already past the limit", "abcd", "e", 2, "abcd" },
        { "ill-formed bytes as U+FFFD", "", "a\xff", 4, "a\xef\xbf\xbd" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because push_bounded changes its target in place and the cases are const.
        auto target = c.before;
        hv::applications::apps::push_bounded(target, c.text, c.limit);
        EXPECT_EQ(target, c.after);
    }
}

} // namespace
