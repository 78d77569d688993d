// Window contents compared with stored pictures: per look a terminal, a text editor and
// a file manager, each drawn by app_content_scrolled and painted by the renderer. Set
// HV_UPDATE_GOLDEN=1 to write the pictures anew after an intended change, and look at
// them before keeping them.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app_content_support.hpp"
#include "golden_png.hpp"

namespace {

using namespace hv::applications;
using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::testing;

// Three finished commands and a half-typed fourth. The last finished one has error text and no
// output, so plain output and a failure appear in the same picture.
AppState terminal()
{
    AppState::Terminal t;
    t.prompt = "ada@lab:~$";
    t.input = "echo hi";
    // A byte offset into input: 4 lies between "echo" and the space, so the caret is drawn inside
    // the line, not at its end.
    t.cursor = 4;
    t.transcript = {
        TerminalEntry { "ada@lab:~$", "ls", "notes.txt  src  www\n", "", 0 },
        TerminalEntry { "ada@lab:~$", "cat notes.txt", "buy milk\ncall Bob about the lab\n", "", 0 },
        TerminalEntry { "ada@lab:~$", "cat nope", "", "cat: nope: No such file or directory\n", 1 },
    };
    return AppState { std::move(t) };
}

AppState editor()
{
    // Offset 14 is the k of "milk", as "Shopping" and its newline take bytes 0 to 8 and the second
    // line starts at 9. The 62-character line is wider than the window in all five looks.
    return AppState { AppState::Editor { "/home/ada/notes.txt",
        "Shopping\n- milk\n- bread and a long list of other things to buy on the way home\n\nCall Bob", 14, true } };
}

AppState files()
{
    auto tab = FileTab::at("/home/ada");
    // Each row gets the same constant time. A time read from the clock would change the picture
    // from run to run.
    auto file = [](std::string name, std::uint64_t size, EntryKind kind = EntryKind::file) {
        return FileRow { std::move(name), kind, size, std::nullopt, std::uint64_t(3) * 86'400'000'000, std::nullopt };
    };
    tab.set_rows({ file("Documents/", 0, EntryKind::directory), file("Pictures/", 0, EntryKind::directory),
        file("notes.txt", 1536), file("photo.png", 20480), file("latest", 0, EntryKind::symlink) });
    tab.selected = 2;
    return AppState { AppState::Files { { std::move(tab) }, 0 } };
}

struct Look {
    const char* name;
    DesktopTheme look;
    std::uint32_t width, height;       // terminal and editor
    std::uint32_t files_width, files_height;
};

TEST(ContentGolden, EveryLook)
{
    for (const auto& look : {
             Look { "macos", DesktopTheme::macos, 360, 200, 640, 300 },
             Look { "windows", DesktopTheme::windows, 360, 200, 720, 300 },
             Look { "ubuntu", DesktopTheme::ubuntu, 360, 200, 640, 300 },
             Look { "ios", DesktopTheme::ios, 260, 420, 260, 420 },
             Look { "android", DesktopTheme::android, 260, 420, 260, 420 },
         }) {
        struct Kind {
            const char* name;
            AppState state;
            bool files;
        };
        // The states are built anew for each look, so no look can inherit a change from the one
        // before.
        for (auto& kind : { Kind { "terminal", terminal(), false }, Kind { "editor", editor(), false }, Kind { "files", files(), true } }) {
            SCOPED_TRACE(fmt::format("{} {}", look.name, kind.name));
            Content content(look.look, kind.files ? look.files_width : look.width, kind.files ? look.files_height : look.height);
            content.env.home_folders = { "Desktop", "Documents", "Downloads", "Pictures" };
            auto scene = content.draw(kind.state).scene;
            // ASSERT leaves the whole test, so after an invalid scene the remaining kinds and
            // looks are not drawn.
            ASSERT_TRUE(scene.validate());
            // The second draw uses the same Content and state, so anything the first draw left
            // behind that alters the result shows up here.
            EXPECT_EQ(hv::scene::to_json(scene), hv::scene::to_json(content.draw(kind.state).scene));
            // Both names become part of the file name, as in content_macos_terminal.png; renaming
            // a look or kind needs a renamed picture.
            expect_golden_picture(scene, fmt::format("{}/content_{}_{}.png", HV_DESKTOP_GOLDEN_DIR, look.name, kind.name));
        }
    }
}

} // namespace
