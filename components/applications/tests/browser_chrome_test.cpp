/*
 * Draws the browser toolbar by itself in each desktop and phone look and checks its texts, targets
 * and pixel positions. A test makes a window with browser, changes the fields it is about, passes
 * it to toolbar and looks up nodes in the returned scene by text, label or interaction id. Many
 * cases come in pairs one pixel apart, to fix the width at which a layout changes. The expected
 * boxes are written out from the frame, so a change of margin or button size shows up here.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "desktop_scene_support.hpp"
#include "hv/applications/desktop_scene/browser_chrome.hpp"

namespace {

using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::testing;

// The id 2 is the number in the "window:2:content:" targets. Title and path are set separately
// because the toolbar uses them for different things: the address shown comes from the title,
// while an empty path disables buttons.
shared::WindowView browser(hv::scene::Rect frame, std::string title = "Docs — https://example.com/docs/")
{
    auto view = window(2, frame, "browser", std::move(title));
    view.path = "https://example.com/docs/";
    view.focused = true;
    return view;
}

// The toolbar of one view drawn alone.
hv::scene::Scene toolbar(const shared::WindowView& view, DesktopTheme look, shared::ShellContext context)
{
    auto painter = painter_for(look, context.width, context.height);
    // The look replaces the theme the context came with, so painter and context agree. The context
    // is a copy, so the caller's stays as it was.
    context.theme = look;
    browser_chrome(painter, context, view);
    return std::move(painter.scene);
}

hv::scene::Scene toolbar(const shared::WindowView& view, DesktopTheme look)
{
    return toolbar(view, look, context_for(look));
}

// One matching node is enough, even if another with the same label is enabled; a label that is not
// drawn gives false.
bool disabled(const hv::scene::Scene& scene, std::string_view label)
{
    return std::ranges::any_of(scene.nodes, [&](const auto& n) { return n.semantic && n.semantic->label == label && n.semantic->disabled && !n.interaction; });
}

TEST(BrowserChrome, AddressText)
{
    EXPECT_EQ(browser_address("Docs — https://example.com/docs/"), "https://example.com/docs/");
    EXPECT_EQ(browser_address("example.com"), "example.com");
    // Only the first separator splits the title, so an address may contain one itself.
    EXPECT_EQ(browser_address("a — b — c"), "b — c");
    EXPECT_EQ(browser_host("https://example.com/docs/"), "example.com");
    EXPECT_EQ(browser_host("example.com/x"), "example.com");

    // Each look shortens the address its own way.
    auto view = browser({ 0, 0, 900, 600 });
    // Windows shows the whole address, Ubuntu and Android drop the scheme and the final slash, and
    // macOS and iOS show the host alone.
    EXPECT_EQ(with_text(toolbar(view, DesktopTheme::windows), "https://example.com/docs/").size(), 1u);
    EXPECT_EQ(with_text(toolbar(view, DesktopTheme::ubuntu), "example.com/docs").size(), 1u);
    EXPECT_EQ(with_text(toolbar(view, DesktopTheme::macos), "example.com").size(), 1u);
    EXPECT_EQ(with_text(toolbar(view, DesktopTheme::ios, context_for(DesktopTheme::ios, 390, 844)), "example.com").size(), 1u);
    EXPECT_EQ(with_text(toolbar(view, DesktopTheme::android, context_for(DesktopTheme::android, 412, 915)), "example.com/docs").size(), 1u);

    // While editing: the whole text and a caret.
    view.editing = true;
    EXPECT_EQ(with_text(toolbar(view, DesktopTheme::ubuntu), "https://example.com/docs/").size(), 1u);
    EXPECT_EQ(with_text(toolbar(view, DesktopTheme::macos), "https://example.com/docs/").size(), 1u);

    // A title without the separator is the address.
    auto bare = browser({ 0, 0, 900, 600 }, "https://example.org/");
    EXPECT_EQ(with_text(toolbar(bare, DesktopTheme::windows), "https://example.org/").size(), 1u);
}

TEST(BrowserChrome, EmptyPathDisablesReloadAndBookmark)
{
    auto view = browser({ 0, 0, 900, 600 });
    // The title still holds an address; only the path is empty.
    view.path.clear();
    struct Case {
        DesktopTheme look;
        std::vector<std::string_view> labels;
    };
    // The labels are listed for each look because the same action is named differently, such as
    // Refresh on Windows and Reload on the others.
    for (const auto& c : { Case { DesktopTheme::windows, { "Refresh", "Add to favourites" } },
             Case { DesktopTheme::ubuntu, { "Reload", "Bookmark this page", "Save this page" } },
             Case { DesktopTheme::macos, { "Reload", "Share", "Add bookmark" } } }) {
        SCOPED_TRACE(int(c.look));
        auto scene = toolbar(view, c.look);
        for (auto label : c.labels)
            EXPECT_TRUE(disabled(scene, label)) << label;
        // A disabled button has no interaction, so its target is gone from the scene, while the
        // address field keeps its own.
        EXPECT_TRUE(with_target(scene, "shell:bookmark").empty());
        EXPECT_TRUE(with_target(scene, "window:2:content:shell:reload").empty());
        EXPECT_EQ(with_target(scene, "window:2:content:shell:address").size(), 1u);
    }
}

TEST(BrowserChrome, WideWindowButtons)
{
    // W = frame width - 2: 520 leaves out the profile, download and menu buttons.
    for (auto [width, shown] : { std::pair(522u, false), std::pair(523u, true) }) {
        SCOPED_TRACE(width);
        auto view = browser({ 10, 20, width, 600 });
        auto windows = toolbar(view, DesktopTheme::windows);
        // Two Windows buttons share this target, so the count goes from none straight to two.
        EXPECT_EQ(with_target(windows, "shell:settings").size(), shown ? 2u : 0u);
        auto ubuntu = toolbar(view, DesktopTheme::ubuntu);
        EXPECT_EQ(with_target(ubuntu, "shell:download").size(), shown ? 1u : 0u);
        EXPECT_EQ(with_target(ubuntu, "shell:settings").size(), shown ? 1u : 0u);
    }

    auto view = browser({ 10, 20, 900, 600 });
    view.can_back = true;
    auto context = context_for(DesktopTheme::windows);
    context.user = "ada";
    context.bookmarked = true;
    auto windows = toolbar(view, DesktopTheme::windows, context);
    EXPECT_EQ(target(windows, "shell:settings").semantic->label, "Profile, ada");
    // The content starts one pixel inside the frame, at x 11, and the button 6 further in, at 17;
    // its y is 42 below the frame's top.
    EXPECT_EQ(box_of(target(windows, "window:2:content:shell:back").bounds), Box(17, 62, 34, 32));
    EXPECT_EQ(target(windows, "shell:bookmark").semantic->label, "Remove from favourites");
    // W is 900 - 2 = 898. The field starts 118 into it, at 11 + 118 = 129, and leaves 84 at its
    // right end, which makes the 202 taken off its width.
    EXPECT_EQ(box_of(target(windows, "window:2:content:shell:address").bounds), Box(129, 63, 898 - 202, 30));
    // The view sets can_back only, so Back has a target and Forward does not.
    EXPECT_TRUE(disabled(windows, "Forward"));

    // The filled star needs the focus too.
    view.focused = false;
    EXPECT_EQ(target(toolbar(view, DesktopTheme::windows, context), "shell:bookmark").semantic->label, "Add to favourites");

    // Downloads put a badge on Ubuntu's download button.
    auto ubuntu_context = context_for(DesktopTheme::ubuntu);
    // The badge stops at 99, so 120 downloads do not widen it. The window is still 900 wide, well
    // past the width where the button appears.
    ubuntu_context.downloads.resize(120);
    EXPECT_EQ(with_text(toolbar(view, DesktopTheme::ubuntu, ubuntu_context), "99").size(), 1u);
}

TEST(BrowserChrome, MacosToolbarAndTabs)
{
    // W = 560: no sidebar, share or bookmark; the new-tab tool 32 further right.
    auto narrow = toolbar(browser({ 0, 0, 562, 600 }), DesktopTheme::macos);
    EXPECT_TRUE(with_target(narrow, "shell:panel:view").empty());
    EXPECT_TRUE(with_target(narrow, "shell:bookmark").empty());
    EXPECT_TRUE(with_target(narrow, "shell:share:messages").empty());
    // The content's right edge is 1 + 560 = 561, which puts the tool at 521. One pixel more of
    // window brings the other tools back and moves it to 562 - 72 = 490.
    EXPECT_EQ(target(narrow, "shell:tab:new").bounds.x, 561 + 32 - 72);
    auto wide = toolbar(browser({ 0, 0, 563, 600 }), DesktopTheme::macos);
    EXPECT_EQ(box_of(target(wide, "shell:panel:view").bounds), Box(81, 8, 28, 26));
    EXPECT_EQ(target(wide, "shell:tab:new").bounds.x, 562 - 72);
    EXPECT_EQ(target(wide, "shell:share:messages").semantic->label, "Share with Messages");

    // Three tabs in a window 500 wide are 160 wide each.
    auto view = browser({ 0, 0, 500, 600 });
    view.tabs = { "One", "Two", "Three" };
    view.active_tab = 2;
    auto tabs = toolbar(view, DesktopTheme::macos);
    // Tabs step by 162, their width and a gap of 2. The third starts at 7 + 2 * 162 = 331 and ends
    // at 491.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(box_of(target(tabs, fmt::format("shell:tab:select:{}", k)).bounds), Box(7 + k * 162, 47, 160, 30));
    // Tab 2 is the active one, so an inactive tab can be closed too.
    EXPECT_EQ(with_target(tabs, "shell:tab:close:1").size(), 1u);

    // Thirty tabs: only those ending by x + W - 5.
    view.tabs.assign(30, "Tab");
    // Thirty equal shares of this strip would be about 16 wide each. Tabs stop shrinking at 96
    // instead, and those that no longer fit are left out.
    auto many = toolbar(view, DesktopTheme::macos);
    auto drawn = std::ranges::count_if(many.nodes, [](const auto& n) { return n.interaction && n.interaction->starts_with("shell:tab:select:"); });
    EXPECT_EQ(drawn, 4); // 96 wide: 7 + 3 * 98 + 96 = 397 <= 493, the fifth would end at 495

    // No tabs: one inert tab titled with the page's title.
    auto single = browser({ 0, 0, 900, 600 });
    // The inert tab takes its text from the caption, not from the title with the address in it.
    // With an empty caption it falls back to "Start Page", even though the path is still set.
    single.caption = "Docs";
    auto inert = toolbar(single, DesktopTheme::macos);
    EXPECT_TRUE(disabled(inert, "Docs"));
    single.caption.clear();
    EXPECT_TRUE(disabled(toolbar(single, DesktopTheme::macos), "Start Page"));
}

TEST(BrowserChrome, IosBars)
{
    auto context = context_for(DesktopTheme::ios, 390, 844);
    auto view = browser({ 0, 0, 390, 200 });
    auto scene = toolbar(view, DesktopTheme::ios, context);
    // The bottom bar of a window 200 high at y 0 starts at 120.
    EXPECT_EQ(box_of(target(scene, "shell:panel:file").bounds), Box(39 + 3 * 78 - 24, 122, 48, 42));
    EXPECT_EQ(target(scene, "shell:panel:page").semantic->label, "Page Settings");
    EXPECT_EQ(with_target(scene, "shell:panel:context").size(), 1u);
    EXPECT_TRUE(disabled(scene, "Back"));
    EXPECT_TRUE(with_text(scene, "0").empty()); // no tabs, no badge

    // Share needs messages or mail among the installed applications.
    context.installed = { "notes" };
    EXPECT_TRUE(disabled(toolbar(view, DesktopTheme::ios, context), "Share"));
    // Mail without messages is enough to bring Share's condition about, where notes alone is not.
    context.installed = { "mail" };
    view.tabs = { "a", "b", "c" };
    auto badge = toolbar(view, DesktopTheme::ios, context);
    EXPECT_EQ(with_target(badge, "shell:panel:context").size(), 1u);
    // The badge shows the number of tabs, and is left out at zero rather than showing "0".
    EXPECT_EQ(with_text(badge, "3").size(), 1u);
}

TEST(BrowserChrome, AndroidBarAndSwitcher)
{
    auto context = context_for(DesktopTheme::android, 412, 915);
    // The field is the window width less 170: 230 gives 60 and 231 gives 61. It starts at 86,
    // which leaves 84 to its right.
    for (auto [width, field] : { std::pair(230u, 60u), std::pair(231u, 61u) }) {
        SCOPED_TRACE(width);
        auto scene = toolbar(browser({ 0, 0, width, 915 }), DesktopTheme::android, context);
        EXPECT_EQ(box_of(target(scene, "window:2:content:shell:address").bounds), Box(86, 46, field, 44));
    }

    auto view = browser({ 0, 0, 412, 915 });
    auto bar = toolbar(view, DesktopTheme::android, context);
    // A view without a tab list counts as one open tab, both in this label and in the switcher's
    // heading.
    EXPECT_EQ(target(bar, "shell:panel:window").semantic->label, "Tab switcher, 1 open");
    EXPECT_TRUE(with_target(bar, "shell:dismiss").empty());

    // The switcher: heading, cards two a row while they fit above sh - 56.
    context.panel = "window";
    auto none = toolbar(view, DesktopTheme::android, context);
    EXPECT_EQ(with_text(none, "1 tab").size(), 1u);
    view.tabs = { "A", "B", "C", "D", "E", "F", "G", "H" };
    view.active_tab = 1;
    auto cards = toolbar(view, DesktopTheme::android, context);
    EXPECT_EQ(with_text(cards, "8 tabs").size(), 1u);
    // Two cards of 182 with 16 before, between and after them fill the width of 412, so the second
    // column starts at 16 + 182 + 16 = 214.
    EXPECT_EQ(box_of(target(cards, "shell:tab:select:0").bounds), Box(16, 100, 182, 227));
    // Index 5 is in the third row, second column. Rows step by 247, a card of 227 and a gap of 20,
    // so y is 100 + 2 * 247 = 594.
    EXPECT_EQ(box_of(target(cards, "shell:tab:select:5").bounds), Box(214, 594, 182, 227));
    EXPECT_TRUE(with_target(cards, "shell:tab:select:6").empty()); // 841 + 227 > 859
    EXPECT_EQ(target(cards, "shell:tab:close:1").semantic->label, "Close B");
    EXPECT_EQ(box_of(target(cards, "shell:tab:new").bounds), Box(308, 42, 40, 40));
}

} // namespace
