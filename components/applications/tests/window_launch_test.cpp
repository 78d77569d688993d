/*
 * Checks what launching an application does to a desktop: which id the new window gets, which
 * desktop settings it takes over, and which effects come back beside the id. A refused launch
 * gives an error text and leaves the id counter and the window count as they were. Each test
 * builds its own desktop, but launches within a test add up on it, so their order matters.
 */
#include <gtest/gtest.h>

#include <limits>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"

namespace {

namespace apps = hv::applications;
using apps::AppEffect;
using apps::AppState;
using apps::DesktopState;

TEST(WindowLaunch, BuiltInWindows)
{
    // The launch has to carry these over: id 4 comes from next_id, the window lands on workspace
    // 2, and its first tab opens in grid view. The open launcher has to be closed by it.
    DesktopState desktop;
    desktop.next_id = 4;
    desktop.workspace = 2;
    desktop.file_view = apps::FileView::grid;
    desktop.launcher_open = true;

    auto files = desktop.launch("files", "");
    ASSERT_TRUE(files);
    EXPECT_EQ(files->id, 4u);
    EXPECT_EQ(desktop.next_id, 5u);
    ASSERT_EQ(files->effects.size(), 1u);
    // An empty argument makes files start at "/". The effect names window 4 and tab 0, so the
    // listing can be matched to the tab that asked for it.
    auto& listing = std::get<AppEffect::ListDirectory>(files->effects[0].value);
    EXPECT_EQ(listing.path, "/");
    EXPECT_EQ(listing.window, 4u);
    EXPECT_EQ(listing.tab, 0u);
    auto& window = desktop.windows.at(4);
    EXPECT_EQ(window.app_id, "files");
    EXPECT_EQ(window.title, "files");
    EXPECT_EQ(window.workspace, 2u);
    auto& tabs = std::get<AppState::Files>(window.state.value).tabs;
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].path, "/");
    EXPECT_EQ(tabs[0].view, apps::FileView::grid);
    EXPECT_EQ(desktop.focused, 4u);
    EXPECT_EQ(desktop.stacking, std::vector<std::uint64_t> { 4 });
    EXPECT_FALSE(desktop.launcher_open);

    struct Case {
        const char* app;
        const char* argument;
        std::size_t effects;
    };
    // An editor or browser with an empty argument has nothing to load and gives no effect, while a
    // path or address gives one. Terminal gives none even with an argument.
    static const Case cases[] = {
        { "editor", "", 0 },
        { "text_editor", "/home/u/a.txt", 1 },
        { "browser", "", 0 },
        { "browser", "https://a.example/", 1 },
        { "terminal", "ignored", 0 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.app) + " " + c.argument);
        auto launched = desktop.launch(c.app, c.argument);
        ASSERT_TRUE(launched);
        EXPECT_EQ(launched->effects.size(), c.effects);
        EXPECT_EQ(desktop.focused, launched->id);
    }
    // The effect is copied because the launch result is a temporary; a reference into it would
    // dangle after this statement.
    auto read = std::get<AppEffect::ReadFile>(desktop.launch("editor", "/a").value().effects.at(0).value);
    EXPECT_EQ(read.path, "/a");
    auto url = std::get<AppEffect::OpenUrl>(desktop.launch("browser", "u").value().effects.at(0).value);
    EXPECT_EQ(url.url, "u");

    // The prompt is taken from the desktop at launch, with "$" used until desktop.prompt is set.
    auto terminal = desktop.launch("terminal", "").value();
    EXPECT_EQ(std::get<AppState::Terminal>(desktop.windows.at(terminal.id).state.value).prompt, "$");
    desktop.prompt = "u@box:~$";
    terminal = desktop.launch("terminal", "").value();
    EXPECT_EQ(std::get<AppState::Terminal>(desktop.windows.at(terminal.id).state.value).prompt, "u@box:~$");
}

TEST(WindowLaunch, RefusedApplicationsLeaveTheDesktopAlone)
{
    struct Case {
        const char* app;
        const char* error;
    };
    // The accepted spelling is "videoeditor", though the error then says video_editor; passing
    // "video_editor" itself is unknown.
    static const Case cases[] = {
        { "Mail", "unknown application: Mail" },
        { "video_editor", "unknown application: video_editor" },
        { "videoeditor", "application video_editor is not available in this world yet" },
        { "kicad", "application kicad is not available in this world yet" },
    };
    DesktopState desktop;
    // With one window already open, a count of 1 after each refusal shows that none was added and
    // none was lost.
    desktop.launch("terminal", "").value();
    auto before = desktop.next_id;
    for (auto& c : cases) {
        SCOPED_TRACE(c.app);
        EXPECT_EQ(desktop.launch(c.app, "").error(), c.error);
        EXPECT_EQ(desktop.next_id, before);
        EXPECT_EQ(desktop.windows.size(), 1u);
    }
}

TEST(WindowLaunch, IdsNeverReplaceAWindow)
{
    DesktopState desktop;
    desktop.launch("terminal", "").value();
    desktop.launch("terminal", "").value();
    desktop.next_id = 0; // as read back from a damaged desktop
    auto launched = desktop.launch("editor", "").value();
    // Taking the counter at its word would give id 0. The launch gets 2 instead, all three windows
    // exist, and the counter continues from 3.
    EXPECT_EQ(launched.id, 2u);
    EXPECT_EQ(desktop.windows.size(), 3u);
    EXPECT_EQ(desktop.next_id, 3u);

    desktop.windows.clear();
    // The largest id can still be handed out once. The next launch must fail rather than wrap
    // round to 0.
    desktop.next_id = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(desktop.launch("editor", "").value().id, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(desktop.launch("editor", "").error(), "no window ids are left");
    EXPECT_EQ(desktop.windows.size(), 1u);
}

} // namespace
