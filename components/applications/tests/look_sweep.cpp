/*
 * Runs a look's drawing code over a large grid of shell states and compares whole desktops with
 * stored pictures. The sweep builds a new context for each combination, passes it with a new
 * painter to the caller's drawing function, and draws twice to catch output that depends on
 * anything but the context. The golden check goes through the complete desktop renderer instead,
 * also twice, before it compares pixels. Both report through test expectations, so they have to be
 * called from within a running test.
 */
#include "look_sweep.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "desktop_scene_support.hpp"
#include "golden_png.hpp"
#include "hv/render/assets.hpp"

namespace hv::applications::desktop_scene::testing {

// Compares the whole label, case included, and looks at semantic entries alone: text that is
// merely painted does not count. The presence test has to come first, since nodes may lack a
// semantic entry.
bool has_label(const scene::Scene& scene, std::string_view label)
{
    return std::ranges::any_of(scene.nodes, [&](const auto& n) { return n.semantic && n.semantic->label == label; });
}

// Fields not set here keep the defaults of WindowView, so a test adds the path, caption or chrome
// it needs. The frame reaches to (600, 400) and so lies partly or wholly outside a smaller screen.
shared::WindowView app_window(std::uint64_t id, std::string app, bool focused)
{
    shared::WindowView view;
    view.id = id;
    view.app = std::move(app);
    view.title = fmt::format("Window {}", id);
    view.frame = { 100, 100, 500, 300 };
    view.focused = focused;
    return view;
}

// The grid has 4 × 3 × 3 × 3 × 2 = 216 combinations for each panel name. An empty `panels` draws
// nothing and returns 0, which is why callers compare the returned count.
std::size_t sweep(DesktopTheme look, std::span<const std::string_view> panels, std::span<const std::string_view> all_apps,
    const std::function<void(shared::Painter&, const shared::ShellContext&)>& draw)
{
    struct Screen {
        std::uint32_t width, height;
    };
    // Indexed by window number below, so it needs at least as many entries as the largest window
    // count, 7.
    static constexpr std::string_view apps[] = { "files", "browser", "editor", "code", "vuvozoz", "terminal", "spreadsheet" };
    std::size_t scenes = 0;
    for (auto screen : { Screen { 1, 1 }, Screen { 239, 800 }, Screen { 1024, 768 }, Screen { 4096, 4096 } }) {
        for (std::size_t windows : { 0u, 1u, 7u }) {
            for (std::size_t list = 0; list < 3; ++list) {
                for (auto state : { ScreenState::active, ScreenState::locked, ScreenState::off }) {
                    for (bool launcher : { false, true }) {
                        for (auto name : panels) {
                            auto context = context_for(look, screen.width, screen.height);
                            context.screen = state;
                            context.launcher_open = launcher;
                            // List 0 leaves the installed applications as context_for made them.
                            if (list == 1)
                                context.installed = { "terminal", "calendar" };
                            if (list == 2)
                                context.installed.assign(all_apps.begin(), all_apps.end());
                            // The list number also varies the search text, user, laptop flag,
                            // month and volume, which covers their values without multiplying the
                            // grid. List 0 has volume 0 and month offset -1, list 1 has 50 and 0,
                            // list 2 has 100 and +1.
                            context.search = list == 1 ? "e" : "";
                            context.user = list == 0 ? "" : "ada";
                            context.home = "/home/u";
                            context.laptop = list == 2;
                            context.home_page = std::uint32_t(windows * 3);
                            // Converted to a signed type before the subtraction; in std::size_t, 0
                            // - 1 would wrap.
                            context.month_offset = std::int32_t(list) - 1;
                            context.recents = { "/home/u/a.txt", "b.txt" };
                            context.settings.volume = std::uint8_t(list * 50);
                            // On the screen one pixel high the unsigned 1 - 30 wraps, and the
                            // conversion turns it into -29, so that case has its pointer above the
                            // screen.
                            context.pointer = std::pair(std::int32_t(screen.width / 2), std::int32_t(screen.height - 30));
                            if (list == 1)
                                context.panel_at = std::pair(std::int32_t(screen.width), std::int32_t(screen.height));
                            context.notices = { Notice { "mail", "Hello", "World", 0, std::nullopt, false } };
                            context.bookmarks = { Bookmark { "A", "https://a.test/" } };
                            // The current workspace stays below the count in each case: 0 of 1, 1
                            // of 2, and 7 of four billion.
                            context.workspaces = windows == 7 ? 4'000'000'000u : std::uint32_t(windows + 1);
                            context.workspace = std::uint32_t(windows);
                            for (std::size_t k = 0; k < windows; ++k) {
                                auto view = app_window(k + 1, std::string(apps[k]), k + 1 == windows);
                                // The literal is split because a hex escape takes every hex digit
                                // that follows it, and the C of "Ctrl" is one. The fields are
                                // label, action id, an empty reason for being disabled, and
                                // shortcut.
                                view.chrome = { { "mac:file", "Open\x1Fopen\x1F\x1F" "Ctrl+O" } };
                                view.path = "/home/u/docs/a.txt";
                                view.home = "/home/u";
                                view.tabs = { "One", "Two" };
                                view.maximized = k == 2;
                                // Odd windows are as large as the screen and pushed off its left
                                // edge: by 20, 60 and 100 pixels for k = 1, 3 and 5.
                                if (k % 2 == 1)
                                    view.frame = { -20 * std::int32_t(k), 10, screen.width, screen.height };
                                context.windows.push_back(view);
                            }
                            if (!name.empty())
                                context.panel = std::string(name);
                            // Each call starts from a new painter but the same context, so two
                            // results can be compared. The scene is a member of a local, which
                            // return would copy without the explicit move.
                            auto render = [&] {
                                auto painter = painter_for(look, screen.width, screen.height);
                                auto z = painter.z;
                                draw(painter, context);
                                EXPECT_EQ(painter.z, z); // raised nodes lower the level again
                                return std::move(painter.scene);
                            };
                            auto scene = render();
                            ++scenes;
                            SCOPED_TRACE(fmt::format("{}x{} windows {} list {} state {} launcher {} panel {}", screen.width, screen.height,
                                windows, list, int(state), launcher, name));
                            expect_sound_chrome(scene);
                            EXPECT_EQ(scene::to_json(scene), scene::to_json(render()));
                        }
                    }
                }
            }
        }
    }
    return scenes;
}

// The options are built anew for each case, and the scene is drawn twice from them before the
// picture comparison.
void expect_golden_frames(DesktopTheme look, std::string_view prefix, std::uint32_t width, std::uint32_t height,
    const std::vector<shared::WindowView>& windows, std::span<const GoldenCase> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shared::ShellOptions options;
        options.user = "ada";
        options.home = "/home/ada";
        options.laptop = true;
        options.panel = c.panel;
        options.screen = c.screen;
        options.settings.volume = 60;
        options.workspaces = 2;
        options.recents = { "/home/ada/notes.txt" };
        options.notices = { Notice { "mail", "Lunch", "Noon at the usual place?", 0, std::nullopt, false } };
        auto scene = render_desktop_with_options(look, width, height, 0, c.launcher, windows, options);
        auto again = render_desktop_with_options(look, width, height, 0, c.launcher, windows, options);
        // A failed ASSERT leaves this function, skipping the remaining cases, while the calling
        // test goes on.
        ASSERT_TRUE(scene.validate());
        EXPECT_EQ(scene::to_json(scene), scene::to_json(again));
        // Prefix and name are joined without a separator, so a prefix has to bring its own: "x-"
        // and "dock" give "x-dock.png".
        expect_golden_picture(scene, fmt::format("{}/{}{}.png", HV_DESKTOP_GOLDEN_DIR, prefix, c.name));
    }
}

} // namespace hv::applications::desktop_scene::testing
