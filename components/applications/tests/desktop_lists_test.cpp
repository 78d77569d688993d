// The desktop's notification, download and bookmark lists.
#include <gtest/gtest.h>

#include <string>

#include "hv/applications/desktop_state.hpp"

namespace {

using hv::applications::Bookmark;
using hv::applications::DesktopState;
using hv::applications::Download;
using hv::applications::Notice;

TEST(DesktopLists, NoticesNewestFirstSixtyFourKept)
{
    DesktopState desktop;
    for (int i = 0; i < 65; ++i) {
        desktop.clock_us = 1000 + i;
        desktop.notify("app", "title " + std::to_string(i), "body", std::nullopt);
    }
    ASSERT_EQ(desktop.notifications.size(), 64u);
    EXPECT_EQ(desktop.notifications.front(), (Notice { "app", "title 64", "body", 1064, std::nullopt, false }));
    EXPECT_EQ(desktop.notifications.back().title, "title 1"); // "title 0", the oldest, went

    // The same app and title replaces every older one, whatever its body or state.
    desktop.notifications[10].seen = true;
    desktop.notifications.push_back(desktop.notifications[10]); // a repeat, as read state may hold
    desktop.clock_us = 5;
    desktop.notify("app", desktop.notifications[10].title, "new body", "shell:launch:files");
    ASSERT_EQ(desktop.notifications.size(), 64u); // 65, less the two older ones, and the new one
    EXPECT_EQ(desktop.notifications.front(), (Notice { "app", "title 54", "new body", 5, "shell:launch:files", false }));
    EXPECT_EQ(desktop.notifications[1].title, "title 64");
    EXPECT_EQ(desktop.notifications[10].title, "title 55");
    EXPECT_EQ(desktop.notifications[11].title, "title 53");

    // Another app with the same title is another notice; the oldest goes.
    desktop.notify("other", "title 54", "", std::nullopt);
    EXPECT_EQ(desktop.notifications.size(), 64u);
    EXPECT_EQ(desktop.notifications[1].app, "app");
    EXPECT_EQ(desktop.notifications.back().title, "title 2");
}

TEST(DesktopLists, DownloadsNewestFirstByPath)
{
    DesktopState desktop;
    for (int i = 0; i < 70; ++i)
        desktop.record_download("f", "/d/" + std::to_string(i), "u", i);
    ASSERT_EQ(desktop.downloads.size(), 64u);
    EXPECT_EQ(desktop.downloads.back().path, "/d/6");

    // A known path moves to the front with its new name, url and size.
    desktop.record_download("g", "/d/30", "v", 7);
    ASSERT_EQ(desktop.downloads.size(), 64u);
    EXPECT_EQ(desktop.downloads.front(), (Download { "g", "/d/30", "v", 7 }));
    EXPECT_EQ(desktop.downloads.back().path, "/d/6");
    EXPECT_EQ(std::count_if(desktop.downloads.begin(), desktop.downloads.end(), [](auto& d) { return d.path == "/d/30"; }), 1);
}

TEST(DesktopLists, Bookmarks)
{
    DesktopState desktop;
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(desktop.bookmark("", "https://site.test/" + std::to_string(i)));
    auto full = desktop.bookmarks;

    // Full: a new url is refused, a known one renamed in place.
    EXPECT_EQ(desktop.bookmark("t", "https://site.test/new").error(), "at most 64 bookmarks");
    EXPECT_EQ(desktop.bookmarks, full);
    EXPECT_TRUE(desktop.bookmark("Renamed", "https://site.test/5"));
    EXPECT_EQ(desktop.bookmarks[5], (Bookmark { "Renamed", "https://site.test/5" }));
    EXPECT_EQ(desktop.bookmarks.size(), 64u);
    EXPECT_EQ(desktop.bookmark("t", "").error(), "an empty page cannot be saved");

    EXPECT_TRUE(desktop.bookmarked("https://site.test/63"));
    EXPECT_FALSE(desktop.bookmarked("https://site.test/63/"));

    // Removing: every bookmark of the url (read state may repeat one), others in order.
    desktop.bookmarks.push_back(desktop.bookmarks[7]);
    EXPECT_TRUE(desktop.remove_bookmark("https://site.test/7"));
    EXPECT_EQ(desktop.bookmarks.size(), 63u);
    EXPECT_FALSE(desktop.bookmarked("https://site.test/7"));
    EXPECT_EQ(desktop.bookmarks[7].url, "https://site.test/8");
    EXPECT_EQ(desktop.remove_bookmark("https://site.test/7").error(), "no such bookmark");

    // Room again: the new one goes at the end.
    EXPECT_TRUE(desktop.bookmark("", "https://site.test/new"));
    EXPECT_EQ(desktop.bookmarks.back().url, "https://site.test/new");
    EXPECT_EQ(desktop.bookmark("t", "https://site.test/65").error(), "at most 64 bookmarks");
}

} // namespace
