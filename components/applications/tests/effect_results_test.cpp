#include <gtest/gtest.h>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "stand_in_app.hpp"

namespace {

namespace apps = hv::applications;
using apps::AppState;
using apps::DesktopState;

TEST(EffectResults, EditorFiles)
{
    DesktopState desktop;
    auto id = desktop.launch("editor", "/a.txt").value().id;
    // Takes id 1, after the editor's 0, and serves below as the window that is no editor.
    desktop.launch("terminal", "").value();
    auto& editor = std::get<AppState::Editor>(desktop.windows.at(id).state.value);
    ASSERT_TRUE(desktop.file_loaded(id, "héllo"));
    EXPECT_EQ(editor.text, "héllo");
    // The cursor goes to the end in bytes: é takes two, so five characters give 6.
    EXPECT_EQ(editor.cursor, 6u);
    EXPECT_FALSE(editor.dirty);

    // Edited after the save was asked for: stays dirty.
    editor.text = "héllo!";
    editor.dirty = true;
    // The saved text is compared with the text now in the window. They differ by the "!", so
    // clearing the mark here would hide an unsaved edit.
    ASSERT_TRUE(desktop.file_saved(id, "héllo"));
    EXPECT_TRUE(editor.dirty);
    // Now the written text equals the window's text, so the mark goes and no further effects
    // follow.
    ASSERT_TRUE(desktop.file_written(id, "/a.txt", "héllo!").value().empty());
    EXPECT_FALSE(editor.dirty);

    EXPECT_EQ(desktop.file_loaded(1, "x").error(), "window is not an editor");
    EXPECT_EQ(desktop.file_saved(7, "x").error(), "window not found");
    EXPECT_EQ(desktop.file_written(1, "/a", "x").error(), "window is not an editor");
}

TEST(EffectResults, NativeRouting)
{
    // Declared ahead of the desktop, so both are destroyed after it and outlive its windows.
    apps::StandInMember pinta { apps::AppTag::pinta, apps::testing::stand_in_member() };
    apps::StandInMember code { apps::AppTag::code, apps::testing::stand_in_member() };
    DesktopState desktop;
    desktop.launch("terminal", "").value();
    apps::Window window;
    window.id = 5;
    window.state.value = apps::NativeApp::make(apps::AppTag::pinta, apps::testing::StandInApp {});
    // Copied and not moved, because the same window is changed and stored again as 6.
    desktop.windows.emplace(5, window);
    window.id = 6;
    window.state.value = apps::NativeApp::make(apps::AppTag::code, apps::testing::StandInApp {});
    desktop.windows.emplace(6, window);

    EXPECT_EQ(desktop.http_response(5, "t", 200, "{}").error(), "pinta makes no network requests");
    EXPECT_EQ(desktop.http_response(0, "t", 200, "{}").error(), "window is not a native application");
    EXPECT_EQ(desktop.bytes_loaded(5, "/a", std::vector<std::uint8_t> {}).error(), "this application reads no files");
    EXPECT_EQ(desktop.bytes_saved(5, "/a", {}).error(), "this application writes no files");
    EXPECT_EQ(desktop.image_loaded(5, "/a", 1, 1, { 0, 0, 0, 0 }).error(), "this application shows no images");
    EXPECT_EQ(desktop.image_saved(5, "/a").error(), "this application saves no images");
    EXPECT_EQ(desktop.text_rasterized(9, 1, 1, {}).error(), "window not found");
    EXPECT_EQ(desktop.tree_listed(5, "/", 2, std::vector<std::string> {}).error(), "this application lists no folder trees");
    EXPECT_EQ(desktop.files_read(5, "t", {}).error(), "this application reads no files");
    EXPECT_EQ(desktop.tree_listed(0, "/", 2, std::vector<std::string> {}).error(), "window is not Visual Studio Code");
    EXPECT_EQ(desktop.files_read(6, "t", {}).error(), "window is not Visual Studio Code");
    EXPECT_EQ(desktop.debug_reply(5, "t", std::unexpected<std::string>("gone")).error(), "window is not Visual Studio Code");
    EXPECT_EQ(desktop.debug_reply(8, "t", std::unexpected<std::string>("gone")).error(), "window not found");
    EXPECT_EQ(desktop.shell_ran(5, "t", {}).error(), "window is not Visual Studio Code");
    EXPECT_EQ(desktop.shell_ran(0, "t", {}).error(), "window is not Visual Studio Code");
    EXPECT_EQ(desktop.shell_ran(8, "t", {}).error(), "window not found");

    // No application here shares a project session, so nothing needs settling.
    EXPECT_FALSE(desktop.needs_settle());
    // A copy to compare with, since settling must leave the windows as they were.
    auto before = desktop;
    desktop.settle_linked();
    EXPECT_EQ(desktop.windows, before.windows);

    // Failed requests and images reach native windows only.
    EXPECT_TRUE(desktop.http_failed(5, "listing", "offline"));
    EXPECT_TRUE(desktop.image_failed(5, "/a.png", "not a picture"));
    EXPECT_EQ(desktop.http_failed(0, "t", "m").error(), "window is not a native application");
    EXPECT_EQ(desktop.image_failed(9, "/a.png", "m").error(), "window not found");

    EXPECT_FALSE(desktop.app_captured());
    // A captured pointer is not enough: moving the window belongs to the desktop, while an
    // operation such as "app:pinta:canvas:" belongs to the application.
    desktop.pointer_capture = apps::PointerCapture { .window = 5, .operation = "move" };
    EXPECT_FALSE(desktop.app_captured());
    desktop.pointer_capture->operation = "app:pinta:canvas:";
    EXPECT_TRUE(desktop.app_captured());
    desktop.windows.clear(); // before the stand-ins go
}

} // namespace
