// Whole desktop frames compared with stored pictures, one per look: a terminal-like and
// a browser window with hand-built contents, the pointer over the desktop, painted by
// the renderer. Set HV_UPDATE_GOLDEN=1 to write the pictures anew after an intended
// change, and look at them before keeping them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop_scene_support.hpp"
#include "golden_png.hpp"

namespace {

using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::testing;
using hv::scene::Color;
using hv::scene::Node;
using hv::scene::Rect;

// Builds one node with fixed id and bounds. With a target it also becomes a control: the target is
// its interaction id and the label of its button semantics. Without one the node is only drawn.
Node drawn(std::uint64_t id, Rect bounds, hv::scene::Primitive primitive, std::optional<std::string> target = std::nullopt)
{
    Node node;
    node.id = id;
    node.bounds = bounds;
    node.primitive = std::move(primitive);
    if (target) {
        node.interaction = *target;
        node.semantic = hv::scene::Semantic { "button", *target, std::nullopt, false, true };
    }
    return node;
}

// A terminal's content: a dark page of monospace lines and a caret.
hv::scene::Scene terminal_content()
{
    // Node ids count up from this base, one per node.
    constexpr std::uint64_t base = 1ull << 52;
    // The caret box is placed by hand to follow the last prompt. That prompt is 11 characters
    // long, and 8 + 11 * 8 = 96. It is the fifth line, and 6 + 4 * 17 = 74. If the text changes,
    // the box has to be moved with it.
    auto content = content_scene({
        drawn(base, { 8, 6, 600, 200 },
            hv::scene::Primitive { hv::scene::Text { "ada@lab:~$ ls\nnotes.txt  src  www\nada@lab:~$ cat notes.txt\nbuy milk\nada@lab:~$ ",
                { 220, 222, 210, 255 }, 13 } }),
        drawn(base + 1, { 96, 74, 8, 15 }, hv::scene::Primitive { hv::scene::Box { { 120, 220, 140, 255 }, std::nullopt, 0 } }),
        drawn(base + 2, { 0, 0, 600, 300 }, hv::scene::Primitive { hv::scene::Region {} }, "terminal-input"),
    });
    content.background = { 24, 26, 33, 255 };
    return content;
}

// A browser page: a heading, a paragraph, a picture box and a button.
hv::scene::Scene page_content()
{
    // The same base as in terminal_content, so the two windows bring overlapping node ids into one
    // desktop, and the finished scene must still validate.
    constexpr std::uint64_t base = 1ull << 52;
    auto content = content_scene({
        drawn(base, { 16, 12, 300, 28 }, hv::scene::Primitive { hv::scene::UiTextBold { { "Example Domain", { 20, 20, 30, 255 }, 20, false, hv::text::Lang::none, std::nullopt } } }),
        drawn(base + 1, { 16, 48, 260, 60 }, hv::scene::Primitive { hv::scene::UiText { "This domain is for use in examples and documents.", { 60, 60, 70, 255 }, 13, false, hv::text::Lang::none, std::nullopt } }),
        drawn(base + 2, { 16, 112, 120, 60 }, hv::scene::Primitive { hv::scene::RoundedBox { { 66, 133, 244, 255 }, std::nullopt, 0, 8 } }),
        drawn(base + 3, { 150, 124, 96, 28 }, hv::scene::Primitive { hv::scene::RoundedBox { { 30, 120, 60, 255 }, std::nullopt, 0, 6 } }, "link:more"),
        drawn(base + 4, { 0, 0, 16, 16 }, hv::scene::Primitive { hv::scene::AssetImage { "icon/common/files" } }),
    });
    content.background = { 255, 255, 255, 255 };
    return content;
}

// The width and height are those of the whole screen; the two rectangles are the window frames on
// it as x, y, width and height.
struct Look {
    const char* name;
    DesktopTheme look;
    std::uint32_t width, height;
    Rect terminal, browser;
};

// On the desktop looks the frames overlap: in the macOS one the terminal reaches x 450 and the
// browser starts at 250. The picture therefore also shows which window lies on top. On the phone
// looks both windows fill the screen.
std::vector<shared::WindowView> desktop_windows(const Look& look)
{
    shared::WindowView terminal;
    terminal.id = 1;
    terminal.app = "terminal";
    terminal.title = "ada@lab: ~";
    terminal.caption = "ada@lab:~$ ";
    terminal.frame = look.terminal;
    terminal.content = terminal_content();

    shared::WindowView browser;
    browser.id = 2;
    browser.app = "browser";
    // The window title and the page's caption are separate fields with different texts, so a look
    // that uses the wrong one produces a different picture.
    browser.title = "Example Domain — https://example.com/";
    browser.path = "https://example.com/";
    browser.caption = "Example Domain";
    browser.tabs = { "Example Domain", "News" };
    browser.focused = true;
    browser.can_back = true;
    browser.frame = look.browser;
    browser.content = page_content();
    return { terminal, browser };
}

// Paints the scene and compares the frame with the stored picture of that name.
void compare_golden(const hv::scene::Scene& scene, const std::string& name)
{
    // The content pictures are stored in the same folder; the name prefixes "desktop_" and
    // "macos_" here and "content_" there keep them apart.
    expect_golden_picture(scene, std::string(HV_DESKTOP_GOLDEN_DIR) + "/" + name + ".png");
}

// Renders the desktop of the look and compares the frame with the stored picture.
void expect_golden(const Look& look, shared::ShellOptions options, const std::string& name)
{
    // The windows are built anew for each of the two renderings, so the second cannot pick up
    // anything the first changed in them.
    auto scene = render_desktop_with_options(look.look, look.width, look.height, 0, false, desktop_windows(look), options);
    // ASSERT returns from this helper only. The calling loop goes on with the next look or panel,
    // and no picture is compared for the invalid scene.
    ASSERT_TRUE(scene.validate());

    // The same inputs draw the same scene.
    auto again = render_desktop_with_options(look.look, look.width, look.height, 0, false, desktop_windows(look), options);
    // Comparing the JSON text covers every field written to it, including ids and interaction
    // names that leave no trace in the painted picture.
    EXPECT_EQ(hv::scene::to_json(scene), hv::scene::to_json(again));
    compare_golden(scene, name);
}

void expect_golden(const Look& look)
{
    shared::ShellOptions options;
    // The sizes are unsigned, so they are converted before the subtraction to keep the arithmetic
    // signed. An 800 by 500 screen puts the pointer at (760, 250).
    options.pointer = std::pair(std::int32_t(look.width) - 40, std::int32_t(look.height) / 2);
    options.user = "ada";
    options.laptop = true;
    // The macOS look, for example, is compared with desktop_macos.png.
    expect_golden(look, options, std::string("desktop_") + look.name);
}

TEST(DesktopGolden, EveryLook)
{
    for (const auto& look : {
             Look { "macos", DesktopTheme::macos, 800, 500, { 30, 60, 420, 260 }, { 250, 130, 520, 340 } },
             Look { "windows", DesktopTheme::windows, 800, 500, { 30, 40, 420, 260 }, { 250, 120, 520, 340 } },
             Look { "ubuntu", DesktopTheme::ubuntu, 800, 500, { 30, 50, 420, 260 }, { 250, 130, 520, 340 } },
             Look { "ios", DesktopTheme::ios, 320, 568, { 0, 0, 320, 568 }, { 0, 0, 320, 568 } },
             Look { "android", DesktopTheme::android, 360, 640, { 0, 0, 360, 640 }, { 0, 0, 360, 640 } },
         }) {
        // The name is added to failure messages, as the five looks share the same checks.
        SCOPED_TRACE(look.name);
        expect_golden(look);
    }
}

// The macOS look's menus and panels over the same two windows.
TEST(DesktopGolden, MacosPanels)
{
    // The same screen and frames as the macOS row of EveryLook. Keep the two in step, or the
    // panels no longer lie over the desktop shown there.
    const Look look { "macos", DesktopTheme::macos, 800, 500, { 30, 60, 420, 260 }, { 250, 130, 520, 340 } };
    // name goes into the picture's file name, while panel is the id the shell knows the panel by;
    // the two differ in most rows, as with "mission_control" and "overview".
    struct Panel {
        const char* name;
        const char* panel;
        std::optional<std::pair<std::int32_t, std::int32_t>> pointer;
        const char* search;
    };
    for (const auto& c : {
             Panel { "file_menu", "file", std::pair(150, 60), "" },
             Panel { "control_center", "control", std::nullopt, "" },
             Panel { "spotlight", "spotlight", std::nullopt, "ma" },
             Panel { "notification_center", "notifications", std::nullopt, "" },
             Panel { "mission_control", "overview", std::nullopt, "" },
             Panel { "context_menu", "context", std::pair(320, 380), "" },
         }) {
        SCOPED_TRACE(c.name);
        shared::ShellOptions options;
        options.user = "ada";
        options.home = "/home/ada";
        options.laptop = true;
        options.panel = c.panel;
        options.pointer = c.pointer;
        // Only the spotlight row has search text; the others pass an empty string.
        options.search = c.search;
        options.settings.wifi = true;
        options.settings.volume = 60;
        // Settings, workspaces and the notice are the same for every row, so the pictures differ
        // only by panel, pointer, search text and menu position.
        options.workspaces = 2;
        // The context menu alone gets a position. Its corner is at (300, 360), and the pointer at
        // (320, 380) lies 20 pixels right of and below it. The string_view makes this a comparison
        // of text; two const char pointers would be compared by address.
        if (std::string_view(c.panel) == "context")
            options.panel_at = std::pair(300, 360);
        options.notices = { hv::applications::Notice { "mail", "Lunch", "Noon at the usual place?", 0, std::nullopt, false } };
        // The first row is compared with macos_file_menu.png.
        expect_golden(look, options, std::string("macos_") + c.name);
    }
}

} // namespace
