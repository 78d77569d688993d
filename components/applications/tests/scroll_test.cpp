/*
 * Keeps a scroll offset for each named pane and turns drags on a scroll bar into offsets. A bar
 * describes itself in its id, which gives the pane, track length, thumb length and largest offset;
 * drag parses that id on every call and keeps only the grab between calls. A press records where
 * on the thumb the pointer holds it, moves use that distance, and release or cancel ends it. The
 * stored form leaves out whatever is empty.
 */
#include <gtest/gtest.h>

#include "hv/applications/desktop_scene/scroll.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/testing.hpp"

namespace {

using hv::applications::PointerPhase;
using hv::applications::desktop_scene::scroll::Scroll;
using hv::applications::desktop_scene::scroll::ScrollBar;

// The result tells whether something changed. A negative offset is stored as 0, and the first call
// for a pane counts as a change even then, because the entry is new.
TEST(Scroll, Set)
{
    Scroll scroll;
    EXPECT_TRUE(scroll.set("list", -5));
    EXPECT_EQ(scroll.offsets.at("list"), 0);
    EXPECT_FALSE(scroll.set("list", 0));
    EXPECT_TRUE(scroll.set("list", 40));
    EXPECT_FALSE(scroll.set("list", 40));

    // Scrolling the pane a reveal waits for settles it, changed or not.
    scroll.reveal = "text";
    // A change to another pane leaves the reveal waiting.
    EXPECT_TRUE(scroll.set("list", 41));
    EXPECT_EQ(scroll.reveal, "text");
    EXPECT_TRUE(scroll.set("text", 0));
    EXPECT_FALSE(scroll.reveal);
    scroll.reveal = "text";
    // The offset is 0 already, so the answer is false, yet the reveal is settled. It must not hang
    // on the offset having changed.
    EXPECT_FALSE(scroll.set("text", 0));
    EXPECT_FALSE(scroll.reveal);
}

// At most 64 panes are kept. The one that goes is the first in name order, not the oldest or the
// least used.
TEST(Scroll, SixtyFifthPaneEvictsTheSmallestName)
{
    // Starting at 100 gives all names three digits, so their text order is also their number order
    // and pane100 is the smallest.
    Scroll scroll;
    for (int i = 0; i < 64; ++i)
        scroll.set("pane" + std::to_string(100 + i), i + 1);
    ASSERT_EQ(scroll.offsets.size(), 64u);

    // An existing pane on a full map evicts nothing.
    EXPECT_TRUE(scroll.set("pane100", 500));
    EXPECT_EQ(scroll.offsets.size(), 64u);
    EXPECT_EQ(scroll.offsets.at("pane100"), 500);

    EXPECT_TRUE(scroll.set("zz", 7));
    EXPECT_EQ(scroll.offsets.size(), 64u);
    // It was set last of the old panes, just above, and is still the one that goes.
    EXPECT_FALSE(scroll.offsets.contains("pane100"));
    EXPECT_TRUE(scroll.offsets.contains("pane101"));
    EXPECT_EQ(scroll.offsets.at("zz"), 7);

    // A name smaller than every other still takes a place, evicting the smallest.
    EXPECT_TRUE(scroll.set("a", 1));
    EXPECT_FALSE(scroll.offsets.contains("pane101"));
    EXPECT_EQ(scroll.offsets.begin()->first, "a");
}

// Parsing is strict, since drag calculates with these numbers without the user having typed them
// as such.
TEST(Scroll, ParseBarIds)
{
    // The defaults let a refused id be written with just its text and false.
    struct Case {
        const char* id;
        bool bar;
        const char* pane = "";
        std::uint32_t track = 0;
        std::uint32_t thumb = 0;
        std::int32_t max = 0;
        bool horizontal = false;
    };
    // A single plus sign is accepted, blanks and a second sign are not. The thumb may be as long
    // as the track but not longer, and the largest offset must be at least 1. The pane name may be
    // neither empty nor hold a colon. Track and thumb go up to the unsigned 32-bit limit, the
    // offset to the signed one. A window's prefix is not stripped here.
    static const Case cases[] = {
        { "pane:list:196:28:1800", true, "list", 196, 28, 1800, false },
        { "hpane:list:196:28:1800", true, "list", 196, 28, 1800, true },
        { "pane:list:+196:28:+1800", true, "list", 196, 28, 1800, false },
        { "pane:x:4294967295:4294967295:2147483647", true, "x", 4294967295u, 4294967295u, 2147483647, false },
        { "pane:list:196:196:1", true, "list", 196, 196, 1, false },
        { "pane:list:196:28:0", false },
        { "pane:list:196:28:-5", false },
        { "pane::196:28:1800", false },
        { "pane:list:28:196:1800", false },
        { "pane:a:b:196:28:1800", false },
        { "pane:list:196:28", false },
        { "pane:list:196:28:1800:", false },
        { "pane:list:4294967296:28:1800", false },
        { "pane:list:196:28:2147483648", false },
        { "pane:list:-196:28:1800", false },
        { "pane:list: 196:28:1800", false },
        { "pane:list::28:1800", false },
        { "pane:list:++196:28:1800", false },
        { "pane:list:196:28:+-1800", false },
        { "Pane:list:196:28:1800", false },
        { "hpane:", false },
        { "pane:", false },
        { "window:3:content:pane:list:196:28:1800", false },
        { "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto bar = ScrollBar::parse(c.id);
        // Stops the test on a mismatch, so that the fields below are never read from an empty
        // result.
        ASSERT_EQ(bar.has_value(), c.bar);
        if (!bar)
            continue;
        EXPECT_EQ(bar->pane, c.pane);
        EXPECT_EQ(bar->track, c.track);
        EXPECT_EQ(bar->thumb, c.thumb);
        EXPECT_EQ(bar->max, c.max);
        EXPECT_EQ(bar->horizontal, c.horizontal);
    }
}

TEST(Scroll, DragFollowsThePointer)
{
    Scroll scroll;
    // The thumb can travel 196 - 28 = 168 pixels for an offset of 1800.
    const char* bar = "pane:list:196:28:1800";

    // Off the thumb: its middle jumps to the pointer.
    EXPECT_EQ(scroll.drag(bar, PointerPhase::press, 5, 100), true);
    // Half the thumb is 14, so it starts at 100 - 14 = 86, and 86 * 1800 / 168 is 921 with the
    // fraction cut off.
    EXPECT_EQ(scroll.offsets.at("list"), 921);
    EXPECT_EQ(scroll.grab, std::pair(std::string("list"), 14));
    EXPECT_EQ(scroll.drag(bar, PointerPhase::move, 5, 110), true);
    // The grab of 14 still holds: (110 - 14) * 1800 / 168 = 1028.
    EXPECT_EQ(scroll.offsets.at("list"), 1028);
    EXPECT_EQ(scroll.drag(bar, PointerPhase::release, 5, 110), false);
    EXPECT_EQ(scroll.offsets.at("list"), 1028);
    EXPECT_FALSE(scroll.grab);

    // On the thumb (it starts at 1028 * 168 / 1800 = 95): the grabbed point stays under
    // the pointer, k pixels of pointer are k * max / travel of offset.
    EXPECT_EQ(scroll.drag(bar, PointerPhase::press, 0, 95), true);
    EXPECT_EQ(scroll.grab, std::pair(std::string("list"), 0));
    EXPECT_EQ(scroll.offsets.at("list"), 1800 * 95 / 168);
    EXPECT_EQ(scroll.drag(bar, PointerPhase::move, 0, 105), true);
    EXPECT_EQ(scroll.offsets.at("list"), 1800 * 105 / 168);
    EXPECT_EQ(scroll.drag(bar, PointerPhase::move, 0, 1000), true);
    // Past either end the thumb's start is held between 0 and the travel of 168, so the offset
    // ends exactly at 1800 or at 0.
    EXPECT_EQ(scroll.offsets.at("list"), 1800);
    EXPECT_EQ(scroll.drag(bar, PointerPhase::move, 0, -1000), true);
    EXPECT_EQ(scroll.offsets.at("list"), 0);

    // A cancel ends the grab and changes nothing.
    EXPECT_EQ(scroll.drag(bar, PointerPhase::cancel, 0, 150), false);
    EXPECT_FALSE(scroll.grab);
    EXPECT_EQ(scroll.offsets.at("list"), 0);
}

TEST(Scroll, DragWithoutPressOrOnAnotherBar)
{
    // A move without a press drags by the thumb's middle.
    Scroll scroll;
    EXPECT_EQ(scroll.drag("pane:list:196:28:1800", PointerPhase::move, 0, 100), true);
    EXPECT_EQ(scroll.offsets.at("list"), 921);
    // The move used the middle but did not record a grab; only a press does.
    EXPECT_FALSE(scroll.grab);

    // A grab of another pane does not carry over; a sideways bar reads x.
    scroll.grab = std::pair(std::string("other"), 0);
    // With the other pane's grab of 0 the result would be 100 * 1800 / 168 = 1071. The expected
    // 921 shows that the middle, 14, was used.
    EXPECT_EQ(scroll.drag("hpane:wide:196:28:1800", PointerPhase::move, 100, 0), true);
    EXPECT_EQ(scroll.offsets.at("wide"), 921);

    // A press on another bar replaces the grab. The thumb starts at 921 * 168 / 1800 =
    // 85, so 100 is on it; the start in whole pixels stands for 910.
    EXPECT_EQ(scroll.drag("hpane:wide:196:28:1800", PointerPhase::press, 100, 0), true);
    // 100 - 85 = 15, measured from the thumb's start.
    EXPECT_EQ(scroll.grab, std::pair(std::string("wide"), 15));
    EXPECT_EQ(scroll.offsets.at("wide"), 910);
}

// Track minus thumb is 0 here, and it is taken as 1 so that there is no division by zero.
TEST(Scroll, DragWithATrackAsLongAsItsThumb)
{
    // Travel 1: only the two ends.
    Scroll scroll;
    const char* bar = "pane:p:50:50:300";
    EXPECT_EQ(scroll.drag(bar, PointerPhase::move, 0, 25), true);
    // The middle is 25, so the thumb starts at 0. The call still answered true because the pane
    // was new; the next one, held at 0 as well, changes nothing.
    EXPECT_EQ(scroll.offsets.at("p"), 0);
    EXPECT_EQ(scroll.drag(bar, PointerPhase::move, 0, 0), false);
    // 26 - 25 = 1 is the full travel and gives 300.
    EXPECT_EQ(scroll.drag(bar, PointerPhase::move, 0, 26), true);
    EXPECT_EQ(scroll.offsets.at("p"), 300);
}

TEST(Scroll, DragOfWhatIsNoBar)
{
    Scroll scroll;
    scroll.grab = std::pair(std::string("list"), 3);
    // The id is parsed before the phase is looked at, so even a release leaves the grab alone when
    // the id is no bar. This one has a thumb longer than its track.
    EXPECT_EQ(scroll.drag("pane:list:28:196:1800", PointerPhase::release, 0, 0).error(), "not a scroll bar");
    EXPECT_EQ(scroll.grab, std::pair(std::string("list"), 3));
    EXPECT_TRUE(scroll.offsets.empty());
}

// The product of pointer and largest offset comes near 2^62 and needs 64 bits before it is divided
// by the travel.
TEST(Scroll, DragOfHugeBarsStaysInRange)
{
    Scroll scroll;
    const char* bar = "pane:p:4294967295:0:2147483647";
    EXPECT_EQ(scroll.drag(bar, PointerPhase::press, 0, 2147483647), true);
    EXPECT_EQ(scroll.offsets.at("p"), 1073741823);
    // The smallest 32-bit value, written as a difference because 2147483648 alone does not fit an
    // int.
    EXPECT_EQ(scroll.drag(bar, PointerPhase::move, 0, -2147483647 - 1), true);
    EXPECT_EQ(scroll.offsets.at("p"), 0);
}

// Members at their defaults are not written, so an empty Scroll is "{}". An array is read by
// position as offsets, grab, stretch, reveal; it may stop early, but a fifth value is an error.
// Unknown keys are skipped, repeated ones refused.
TEST(Scroll, JsonForm)
{
    static const hv::json::testing::Case cases[] = {
        { "empty", "{}", "{}" },
        { "empty array", "[]", "{}" },
        { "nulls", R"({"offsets":{},"grab":null,"stretch":null,"reveal":null})", "{}" },
        { "everything", R"({"reveal":"text","stretch":["list",-40],"grab":["list",14],"offsets":{"b":2,"a":1}})",
            R"({"offsets":{"a":1,"b":2},"grab":["list",14],"stretch":["list",-40],"reveal":"text"})" },
        { "array form", R"([{"a":1},["a",3]])", R"({"offsets":{"a":1},"grab":["a",3]})" },
        { "full array form", R"([{},null,["s",5],"r"])", R"({"stretch":["s",5],"reveal":"r"})" },
        { "unknown key", R"({"offsets":{"a":1},"zoom":3})", R"({"offsets":{"a":1}})" },
        { "duplicate key", R"({"offsets":{},"offsets":{}})", "duplicate field `offsets` at line 1 column 23" },
        { "wrong type", "5", "invalid type: integer `5`, expected struct Scroll at line 1 column 1" },
        { "grab of one value", R"({"grab":["a"]})", "invalid length 1, expected a tuple of size 2 at line 1 column 13" },
        { "offset too large", R"({"offsets":{"a":2147483648}})",
            "invalid value: integer `2147483648`, expected i32 at line 1 column 26" },
        { "too long an array", R"([{},null,null,null,1])", "trailing characters at line 1 column 20" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hv::json::testing::round_trip<Scroll>(c.text), c.result);
        // Only a successful result starts with a brace. Those texts must come out the same through
        // round_trip_value; the error cases are left to round_trip.
        if (c.result.front() == '{') {
            EXPECT_EQ(hv::json::testing::round_trip_value<Scroll>(c.text), c.result);
        }
    }
}

} // namespace
