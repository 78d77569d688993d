// What the desktop asks of every window without knowing its application: titles,
// drawing, captions, chrome values, background work, the file a window shows, the
// application that opens a file, and the text of a native page.
#include <gtest/gtest.h>

#include "apps/member.hpp"
#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_scene/shared/painter.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/applications/files_env.hpp"
#include "hv/applications/page_text.hpp"
#include "hv/protocol/page.hpp"
#include "stand_in_app.hpp"

namespace {

namespace apps = hv::applications;
using apps::AppTag;
using apps::NativeApp;
using hv::applications::desktop_scene::DesktopTheme;

// Makes a window with a default record. The tests here construct a StandInMember for the tag
// before calling it.
NativeApp stand_in(AppTag tag) { return NativeApp::make(tag, apps::testing::StandInApp {}); }

TEST(NativeDispatch, TitlesByLook)
{
    struct Case {
        AppTag tag;
        // The position in the array is the numeric value of DesktopTheme, because the loop below
        // casts its index. For mail, index 1 must be the Windows look and give "Outlook";
        // reordering either side breaks the match.
        std::array<const char*, 5> titles; // macOS, Windows, Ubuntu, iOS, Android
    };
    static const Case cases[] = {
        { AppTag::mail, { "Mail", "Outlook", "Thunderbird", "Mail", "Gmail" } },
        { AppTag::messages, { "Messages", "Phone Link", "Messages", "Messages", "Messages" } },
        { AppTag::docs, { "Pages", "Word", "Writer", "Pages", "Docs" } },
        { AppTag::notes, { "Notes", "Sticky Notes", "Notes", "Notes", "Keep" } },
        { AppTag::settings, { "System Settings", "Settings", "Settings", "Settings", "Settings" } },
        { AppTag::clock, { "Clock", "Clock", "Clocks", "Clock", "Clock" } },
        { AppTag::photos, { "Photos", "Photos", "Image Viewer", "Photos", "Gallery" } },
        { AppTag::music, { "Music", "Media Player", "Rhythmbox", "Music", "YouTube Music" } },
        { AppTag::vuvozoz, { "VuvoZOZ 1.0", "VuvoZOZ 1.0", "VuvoZOZ 1.0", "VuvoZOZ 1.0", "VuvoZOZ 1.0" } },
        { AppTag::imovie, { "iMovie", "iMovie", "iMovie", "iMovie", "iMovie" } },
        { AppTag::video_editor, { "Video Editor", "Video Editor", "Video Editor", "Video Editor", "Video Editor" } },
        { AppTag::gimp, { "gimp", "gimp", "gimp", "gimp", "gimp" } }, // its own title once it exists
    };
    for (auto& c : cases) {
        SCOPED_TRACE(apps::tag_text(c.tag));
        // Lives for one turn of the loop, so one tag has a member at a time. It is declared before
        // the window and therefore outlives it.
        apps::StandInMember member { c.tag, apps::testing::stand_in_member() };
        auto app = stand_in(c.tag);
        for (std::size_t look = 0; look < 5; ++look)
            EXPECT_EQ(app.title(static_cast<DesktopTheme>(look)), c.titles[look]);
        EXPECT_EQ(app.caption(), "");
        EXPECT_TRUE(app.chrome().empty());
    }
}

// Rendering a database window replaces the background whatever the look, while a mail window must
// leave it alone.
TEST(NativeDispatch, DatabaseWindowsHaveAWhiteBackground)
{
    apps::StandInMember database { AppTag::database, apps::testing::stand_in_member() };
    apps::StandInMember mail { AppTag::mail, apps::testing::stand_in_member() };
    apps::FilesEnv env;
    for (auto look : { DesktopTheme::macos, DesktopTheme::android }) {
        env.look = look;
        apps::desktop_scene::shared::Painter painter;
        // Starts from a colour unlike white in every channel, so an overwritten background and an
        // untouched one can't be confused.
        painter.scene.background = { 1, 2, 3, 4 };
        stand_in(AppTag::database).render(painter, env);
        EXPECT_EQ(painter.scene.background.red, 0xFF);
        EXPECT_EQ(painter.scene.background.alpha, 0xFF);
        // Other applications leave the caller's background.
        painter.scene.background = { 1, 2, 3, 4 };
        stand_in(AppTag::mail).render(painter, env);
        EXPECT_EQ(painter.scene.background.red, 1);
    }
}

TEST(NativeDispatch, BackgroundWorkAndFilePaths)
{
    apps::StandInMember kdenlive { AppTag::kdenlive, apps::testing::stand_in_member() };
    apps::DesktopState desktop;
    // One native window and one terminal, so the desktop's questions reach both kinds of state.
    // The map key repeats the window's own id.
    desktop.windows.emplace(1, apps::Window { .id = 1, .state = { stand_in(AppTag::kdenlive) } });
    desktop.windows.emplace(2, apps::Window { .id = 2, .state = { apps::AppState::Terminal {} } });
    // No export runs: nothing to do between steps.
    EXPECT_FALSE(desktop.busy());
    EXPECT_TRUE(desktop.background().empty());

    // With `active` at 1 the second tab answers, and its path comes back with the trailing slash
    // kept.
    apps::AppState files { apps::AppState::Files { .tabs = { apps::FileTab::at("/a"), apps::FileTab::at("/b/") }, .active = 1 } };
    EXPECT_EQ(files.file_path(), "/b/");
    // An index past the end falls back to the first tab: 5 with two tabs gives "/a". With no tabs
    // at all the path is empty, as it is for windows that show no file.
    std::get<apps::AppState::Files>(files.value).active = 5;
    EXPECT_EQ(files.file_path(), "/a");
    EXPECT_EQ(apps::AppState { apps::AppState::Files {} }.file_path(), "");
    EXPECT_EQ(desktop.windows.at(2).state.file_path(), "");
    EXPECT_EQ(desktop.windows.at(1).state.file_path(), "");

    // Until an application that opens files by type exists here, the editor opens them.
    for (const char* path : { "/d/book.xlsx", "/d/app.db", "/d/part.FCStd", "/d/board.kicad_pcb/", "/d/notes.txt" })
        EXPECT_EQ(apps::opener(path), "editor") << path;
}

// Covers the text of a whole page first, then the walk over single JSON values that gathers texts
// into a list.
TEST(NativeDispatch, PageText)
{
    auto page = hv::protocol::Page::from_json(R"({"version":1,"title":"Inbox","elements":[
        {"kind":"heading","id":"h","text":"Inbox","level":1},
        {"kind":"text","id":"t","text":"Inbox"},
        {"kind":"text","id":"w","text":" \t "},
        {"kind":"group","id":"g","children":[
            {"kind":"input","id":"q","label":"Search","value":"  draft "},
            {"kind":"button","id":"b","text":"Search","action":{"url":"/s","method":"GET"}},
            {"kind":"link","id":"l","text":"Next","url":"/2"}]},
        {"kind":"text","id":"u","text":"Inbox"}]})");
    ASSERT_TRUE(page) << page.error().message;
    // Only neighbouring repeats are merged. The run of "Inbox" at the start gives one line, but
    // the last one returns because "Next" precedes it, and "Search" appears twice because the
    // draft stands between label and button. The blank text is dropped, while "  draft " keeps its
    // spaces. Ids, urls and methods do not appear.
    EXPECT_EQ(apps::page_text::of(*page), "Inbox\nSearch\n  draft \nSearch\nNext\nInbox");
    EXPECT_EQ(apps::page_text::of(hv::protocol::Page {}), "");

    // A value nested far deeper than any page walks without recursion.
    hv::json::Value deep(hv::json::Object { { "text", hv::json::Value("leaf") } });
    // Each turn moves the value into a new one-element array and puts that array in its place,
    // ending with the leaf under 10000 levels.
    for (int i = 0; i < 10000; ++i) {
        hv::json::Array outer;
        outer.push_back(std::move(deep));
        deep = hv::json::Value(std::move(outer));
    }
    // Begins with an entry already in the list to show that walk appends and leaves earlier texts
    // in place.
    std::vector<std::string> texts { "first" };
    apps::page_text::walk(deep, texts);
    EXPECT_EQ(texts, (std::vector<std::string> { "first", "leaf" }));

    // Objects: the four texts in their order, then the other members by key.
    hv::json::Value object(hv::json::Object {
        { "zeta", hv::json::Value(hv::json::Object { { "label", hv::json::Value("z") } }) },
        { "value", hv::json::Value("v") },
        { "alpha", hv::json::Value(hv::json::Object { { "title", hv::json::Value("a") } }) },
        { "title", hv::json::Value("t") },
        { "label", hv::json::Value(hv::json::Object { { "text", hv::json::Value("l") } }) },
    });
    // Needed because walk appends: "first" and "leaf" would otherwise lead the next result.
    texts.clear();
    apps::page_text::walk(object, texts);
    // `title` and `value` hold strings and come first, though `zeta` was listed ahead of them.
    // `label` holds an object here, so it is walked with the other members in key order: alpha
    // gives "a", label "l", zeta "z".
    EXPECT_EQ(texts, (std::vector<std::string> { "t", "v", "a", "l", "z" }));
}

} // namespace
