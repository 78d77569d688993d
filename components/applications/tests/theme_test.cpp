/*
 * Checks the rules that depend on the desktop theme, without drawing a scene: which theme a
 * machine profile selects, how a theme reads and writes as JSON, where a window's content lies
 * inside its frame, what title it shows, and how home applications spread over pages. The first
 * four tests are tables of input and result, run through a loop that traces the case. The page
 * counts and paginate follow the same layout: the first page gives up a row, unless there is just
 * one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "hv/applications/desktop_scene/ios.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"
#include "hv/applications/desktop_scene/theme.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/testing.hpp"

namespace {

using hv::applications::desktop_scene::DesktopTheme;
using hv::applications::desktop_scene::shared::WindowView;
using hv::scene::Rect;

TEST(Theme, FromProfile)
{
    struct Case {
        const char* profile;
        std::optional<DesktopTheme> theme;
    };
    // Letter case does not matter. When several systems are named, macOS and Windows win over iOS,
    // and iOS over Android. The short names mac and linux must be the whole profile, so
    // linux-server selects nothing, while android may be part of a word. ios counts in ios17 but
    // not in bios, kiosk or iosx.
    static const Case cases[] = {
        { "MacOS-13", DesktopTheme::macos },
        { "darwin-macos", DesktopTheme::macos },
        { "MAC", DesktopTheme::macos },
        { "macintosh", std::nullopt },
        { "mac os", std::nullopt },
        { "macos-ios", DesktopTheme::macos },
        { "Windows 11", DesktopTheme::windows },
        { "windows-ios", DesktopTheme::windows },
        { "Ubuntu 24.04", DesktopTheme::ubuntu },
        { "linux", DesktopTheme::ubuntu },
        { "LINUX", DesktopTheme::ubuntu },
        { "linux-server", std::nullopt },
        { "iOS 17", DesktopTheme::ios },
        { "ipados-ios", DesktopTheme::ios },
        { "ios17", DesktopTheme::ios },
        { "IOS", DesktopTheme::ios },
        { "ios-android", DesktopTheme::ios },
        { "kiosk-linux", std::nullopt },
        { "bios", std::nullopt },
        { "iosx", std::nullopt },
        { "androidx", DesktopTheme::android },
        { "Android 14", DesktopTheme::android },
        { "", std::nullopt },
        { "plan9", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        EXPECT_EQ(hv::applications::desktop_scene::theme_from_profile(c.profile), c.theme);
    }
}

TEST(Theme, JsonForm)
{
    // A case's result is the JSON written back or the reader's error, so refused values are
    // checked by message. Names are matched exactly: iOS with capitals is refused here, unlike in
    // a profile.
    static const hv::json::testing::Case cases[] = {
        { "macos", R"("macos")", R"("macos")" },
        { "windows", R"("windows")", R"("windows")" },
        { "ubuntu", R"("ubuntu")", R"("ubuntu")" },
        { "ios", R"("ios")", R"("ios")" },
        { "android", R"("android")", R"("android")" },
        { "capitals", R"("iOS")",
            "unknown variant `iOS`, expected one of `macos`, `windows`, `ubuntu`, `ios`, `android` at line 1 column 5" },
        { "number", "3", "expected value at line 1 column 1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hv::json::testing::round_trip<DesktopTheme>(c.text), c.result);
    }
    using Optional = std::optional<DesktopTheme>;
    EXPECT_EQ(*hv::json::from_text<Optional>("null"), Optional());
    EXPECT_EQ(hv::json::to_text(Optional(DesktopTheme::android)), R"("android")");
}

TEST(Theme, ContentRectangle)
{
    struct Case {
        const char* name;
        DesktopTheme theme;
        Rect frame;
        const char* app;
        Rect content;
    };
    const Rect frame { 10, 20, 400, 300 };
    // The desktops take a border of 1 on the sides and the bottom plus a title bar. On macOS the
    // content starts 42 down, so y is 20 + 42 = 62 and the height 300 - 42 - 1 = 257. A size that
    // would come out below 1 becomes 1, as with Ubuntu's 30 - 46 - 1. At the far corner the
    // position stays at the largest signed 32-bit value, where adding the offset would overflow.
    static const Case cases[] = {
        { "macOS", DesktopTheme::macos, frame, "terminal", { 11, 62, 398, 257 } },
        { "Windows", DesktopTheme::windows, frame, "files", { 11, 58, 398, 261 } },
        { "Ubuntu", DesktopTheme::ubuntu, frame, "notes", { 11, 66, 398, 253 } },
        { "iOS", DesktopTheme::ios, frame, "notes", { 10, 116, 400, 172 } },
        { "Android", DesktopTheme::android, frame, "notes", { 10, 116, 400, 156 } },
        { "Ubuntu too low", DesktopTheme::ubuntu, { 0, 0, 100, 30 }, "notes", { 1, 46, 98, 1 } },
        { "macOS too narrow", DesktopTheme::macos, { 0, 0, 1, 100 }, "notes", { 1, 42, 1, 57 } },
        { "code on macOS", DesktopTheme::macos, frame, "code", { 11, 55, 398, 264 } },
        { "code on Ubuntu, tiny", DesktopTheme::ubuntu, { 0, 0, 2, 30 }, "code", { 1, 35, 1, 1 } },
        { "code on iOS", DesktopTheme::ios, frame, "code", { 10, 116, 400, 172 } },
        { "browser on Windows", DesktopTheme::windows, frame, "browser", { 11, 98, 398, 221 } },
        { "browser on iOS", DesktopTheme::ios, { 0, 0, 390, 200 }, "browser", { 0, 104, 390, 16 } },
        { "browser on iOS, too low", DesktopTheme::ios, { 0, 0, 390, 150 }, "browser", { 0, 104, 390, 1 } },
        { "browser on Android", DesktopTheme::android, frame, "browser", { 10, 116, 400, 156 } },
        { "music on iOS", DesktopTheme::ios, frame, "music", { 10, 70, 400, 218 } },
        { "music on Android", DesktopTheme::android, frame, "music", { 10, 70, 400, 202 } },
        { "music on macOS", DesktopTheme::macos, frame, "music", { 11, 62, 398, 257 } },
        { "far corner", DesktopTheme::macos, { 2147483647, 2147483647, 10, 10 }, "browser", { 2147483647, 2147483647, 8, 1 } },
        { "ids are exact", DesktopTheme::macos, frame, "Code", { 11, 62, 398, 257 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rect = hv::applications::desktop_scene::window_content_rect_for_kind(c.theme, c.frame, c.app);
        EXPECT_EQ(std::tuple(rect.x, rect.y, rect.width, rect.height),
            std::tuple(c.content.x, c.content.y, c.content.width, c.content.height));
    }
}

TEST(Theme, PhoneTitles)
{
    struct Case {
        const char* name;
        const char* app;
        const char* path;
        const char* title;
    };
    // The editor's title is the last part of the path, with trailing slashes ignored; a path of
    // slashes alone has no such part and is shown whole. The other application keeps its stored
    // title.
    static const Case cases[] = {
        { "editor document", "editor", "/home/u/notes/", "notes" },
        { "editor file", "editor", "/home/u/todo.txt", "todo.txt" },
        { "relative path", "editor", "todo.txt", "todo.txt" },
        { "slashes only", "editor", "///", "///" },
        { "other application", "gimp", "/home/u/a.txt", "Stored" },
    };
    for (auto theme : { DesktopTheme::ios, DesktopTheme::android }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            WindowView view;
            view.app = c.app;
            view.path = c.path;
            view.title = "Stored";
            EXPECT_EQ(hv::applications::desktop_scene::window_title(theme, view), c.title);
        }
    }
    WindowView view;
    view.app = "editor";
    view.path = "/home/u/todo.txt";
    view.title = "Stored";
    for (auto theme : { DesktopTheme::macos, DesktopTheme::windows, DesktopTheme::ubuntu })
        EXPECT_EQ(hv::applications::desktop_scene::window_title(theme, view), "todo.txt");
}

TEST(Theme, HomePageCount)
{
    using hv::applications::desktop_scene::home_page_count;
    // Home applications of the iOS table, dock applications mixed in.
    auto installed = [](std::size_t home) {
        // The four dock applications come first and do not count as home applications. The loop
        // adds table ids not yet listed until the wanted number is in, so installed(12) returns 16
        // ids.
        std::vector<std::string> ids = { "mail", "browser", "messages", "music" };
        for (auto id : hv::applications::desktop_scene::ios::table_ids) {
            if (home == 0)
                break;
            if (std::ranges::find(ids, id) == ids.end()) {
                ids.emplace_back(id);
                --home;
            }
        }
        return ids;
    };
    // 320 x 568: icon 49, rows of 79, free height 375, 4 rows: 12 on the first page.
    EXPECT_EQ(home_page_count(DesktopTheme::ios, installed(12), 320, 568), 1u);
    // One more than the first page's 12 starts a second page.
    EXPECT_EQ(home_page_count(DesktopTheme::ios, installed(13), 320, 568), 2u);
    // Everything installed: 15 home applications.
    EXPECT_EQ(home_page_count(DesktopTheme::ios, {}, 320, 568), 2u);
    // 390 x 844: icon 60, 6 rows: 20 on the first page.
    EXPECT_EQ(home_page_count(DesktopTheme::ios, {}, 390, 844), 1u);
    // Too low for a row: one row of four a page, no widget row.
    EXPECT_EQ(home_page_count(DesktopTheme::ios, {}, 320, 100), 4u);
    // With hardly anything installed there is still one page, just as paginate returns one empty
    // page for no items.
    EXPECT_EQ(home_page_count(DesktopTheme::ios, std::vector<std::string> { "mail", "unknown" }, 320, 568), 1u);
    // Sizes above the signed 32-bit range must still give a sensible count.
    EXPECT_EQ(home_page_count(DesktopTheme::ios, {}, 4'000'000'000u, 4'000'000'000u), 1u);
    for (auto theme : { DesktopTheme::macos, DesktopTheme::windows, DesktopTheme::ubuntu }) {
        EXPECT_EQ(home_page_count(theme, {}, 320, 568), 1u);
        EXPECT_EQ(home_page_count(theme, installed(15), 100, 100), 1u);
    }
    // 320 x 568: one row of four on the first page, three on later ones: 15 home
    // applications need two pages.
    EXPECT_EQ(home_page_count(DesktopTheme::android, {}, 320, 568), 2u);
}

TEST(Theme, Paginate)
{
    using hv::applications::desktop_scene::ios::Home;
    // Returns how many items each page gets. A row holds four and the first page loses one row, so
    // 29 items on 4 rows give 12, 16 and 1. With a single row the first page keeps it, hence 4, 4
    // and 1 for nine items.
    auto sizes = [](std::int32_t rows, int items) {
        std::vector<int> list(items);
        std::vector<std::size_t> result;
        for (const auto& page : Home::paginate<int>(rows, list))
            result.push_back(page.size());
        return result;
    };
    EXPECT_EQ(sizes(4, 0), (std::vector<std::size_t> { 0 }));
    EXPECT_EQ(sizes(4, 12), (std::vector<std::size_t> { 12 }));
    EXPECT_EQ(sizes(4, 13), (std::vector<std::size_t> { 12, 1 }));
    EXPECT_EQ(sizes(4, 29), (std::vector<std::size_t> { 12, 16, 1 }));
    EXPECT_EQ(sizes(1, 9), (std::vector<std::size_t> { 4, 4, 1 }));
    EXPECT_EQ(sizes(2, 5), (std::vector<std::size_t> { 4, 1 }));
    std::vector<int> list = { 1, 2, 3, 4, 5 };
    auto pages = Home::paginate<int>(1, list);
    // The split keeps the order of the items.
    EXPECT_EQ(pages, (std::vector<std::vector<int>> { { 1, 2, 3, 4 }, { 5 } }));
}

} // namespace
