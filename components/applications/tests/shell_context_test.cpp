/*
 * Checks what a ShellContext works out from its own fields: word suggestions for the text being
 * typed, a level looked up by name, and the launch target for a day of the calendar. No scene is
 * drawn; each test fills in a context and asks it directly. The calendar cases rest on clock 0
 * falling on 17 September 2026.
 */
#include <gtest/gtest.h>

#include "hv/applications/desktop_scene/shared/shell_context.hpp"

namespace {

using hv::applications::Bookmark;
using hv::applications::desktop_scene::shared::ShellContext;

// The clock counts microseconds, which makes a minute 60,000,000 of them.
constexpr std::uint64_t minute = 60'000'000;
constexpr std::uint64_t day = 1440 * minute;

ShellContext typing(std::string text)
{
    ShellContext context;
    context.text_entry = true;
    context.entry_text = std::move(text);
    return context;
}

std::vector<std::string> titles(const std::vector<Bookmark>& suggestions)
{
    std::vector<std::string> result;
    for (const auto& s : suggestions)
        result.push_back(s.title);
    return result;
}

TEST(ShellContext, Suggestions)
{
    // The target inserts only what is still to be typed, plus a space: "Hel" followed by "lo "
    // gives "Hello ".
    EXPECT_EQ(typing("Hel").suggestions(3),
        (std::vector<Bookmark> { { "Hello", "shell:insert:lo " }, { "Help", "shell:insert:p " } }));
    // Only the last word is completed, and a word already typed in full is not offered again.
    EXPECT_EQ(titles(typing("I said the").suggestions(4)), (std::vector<std::string> { "they", "there", "their", "them" }));
    EXPECT_EQ(titles(typing("the").suggestions(2)), (std::vector<std::string> { "they", "there" }));
    // The first typed letter decides the capital: "TOM" gives "Tomorrow" but "tOm" gives
    // "tomorrow".
    EXPECT_EQ(titles(typing("TOM").suggestions(3)), (std::vector<std::string> { "Tomorrow" }));
    EXPECT_EQ(typing("tOm").suggestions(1), (std::vector<Bookmark> { { "tomorrow", "shell:insert:orrow " } }));
    EXPECT_EQ(titles(typing("x, w").suggestions(2)), (std::vector<std::string> { "with", "we" }));
    // Digits are not part of a word, so only the "a" is completed.
    EXPECT_EQ(titles(typing("12a").suggestions(1)), (std::vector<std::string> { "and" }));
    // A space ends the word and leaves no prefix to complete.
    EXPECT_TRUE(typing("the ").suggestions(3).empty());
    EXPECT_TRUE(typing("quickly").suggestions(3).empty());
    EXPECT_TRUE(typing("don'").suggestions(3).empty());
    EXPECT_TRUE(typing("").suggestions(3).empty());
    EXPECT_TRUE(typing("he").suggestions(0).empty());
    auto not_typing = typing("Hel");
    not_typing.text_entry = false;
    EXPECT_TRUE(not_typing.suggestions(3).empty());
}

TEST(ShellContext, Levels)
{
    ShellContext context;
    context.settings.volume = 35;
    context.settings.brightness = 70;
    EXPECT_EQ(context.level("volume"), 35);
    EXPECT_EQ(context.level("brightness"), 70);
    // An unknown name, or a switch's name, reads as 0 rather than an error, so 0 alone does not
    // prove that the level exists.
    EXPECT_EQ(context.level("Volume"), 0);
    EXPECT_EQ(context.level("wifi"), 0);
}

TEST(ShellContext, OpenDay)
{
    struct Case {
        const char* name;
        std::uint64_t clock;
        std::int32_t month_offset;
        std::vector<std::string> installed;
        std::uint32_t day;
        std::optional<std::string> target;
    };
    // An empty installed list counts as everything installed. Days before 17 September 2026 have
    // no target, but days before today can: 200 days on it is 5 April 2027, and day 1 still opens.
    // An offset of 12 * 8000 months adds 8000 years and gives a five-digit year.
    const Case cases[] = {
        { "next month", 0, 1, {}, 3, "shell:launch:calendar/2026-10-03" },
        { "the first day", 0, 0, {}, 17, "shell:launch:calendar/2026-09-17" },
        { "the day before it", 0, 0, {}, 16, std::nullopt },
        { "a month before it", 0, -1, {}, 30, std::nullopt },
        { "the month's last day", 0, 1, {}, 31, "shell:launch:calendar/2026-10-31" },
        { "past the month's end", 0, 0, {}, 31, std::nullopt },
        { "day 0", 0, 1, {}, 0, std::nullopt },
        { "a later year", 200 * day, 0, {}, 1, "shell:launch:calendar/2027-04-01" },
        { "calendar installed", 0, 0, { "mail", "calendar" }, 20, "shell:launch:calendar/2026-09-20" },
        { "calendar not installed", 0, 0, { "mail" }, 20, std::nullopt },
        { "years ahead", 0, 12 * 8000, {}, 5, "shell:launch:calendar/10026-09-05" },
        { "before year 0", 0, -30000, {}, 5, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShellContext context;
        context.clock = c.clock;
        context.month_offset = c.month_offset;
        context.installed = c.installed;
        EXPECT_EQ(context.open_day(c.day), c.target);
    }
}

} // namespace
