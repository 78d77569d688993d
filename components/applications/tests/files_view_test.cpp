// The file manager on the desktop looks: side bar, headers, command bar, columns, list
// and grid, empty states and bottom bars.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>
#include <map>

#include "app_content_support.hpp"
#include "desktop_scene_support.hpp"
#include "hv/json/codec.hpp"

namespace {

using namespace hv::applications;
using namespace hv::applications::desktop_scene;
using namespace hv::applications::desktop_scene::testing;

// The looks for which the column widths are checked. The phone looks are left out, as their rows
// put kind or size in a subtitle instead of columns.
constexpr DesktopTheme desktop_looks[] = { DesktopTheme::macos, DesktopTheme::windows, DesktopTheme::ubuntu };

FileRow file(std::string name, std::uint64_t size)
{
    return FileRow { std::move(name), EntryKind::file, size, std::nullopt, std::nullopt, std::nullopt };
}

// A folder of the home with a few entries.
FileTab folder_tab(std::string path = "/home/ada/docs")
{
    auto tab = FileTab::at(std::move(path));
    // Ids count in this order: src is open:0, notes.txt open:1, .hidden open:2 and latest open:3.
    // By name and without the hidden entry the display order is latest, notes.txt, src. Many
    // expectations below depend on these positions, so a new row belongs at the end.
    tab.set_rows({ FileRow { "src/", EntryKind::directory, {}, {}, {}, {} }, file("notes.txt", 1536), file(".hidden", 3),
        FileRow { "latest", EntryKind::symlink, {}, {}, {}, {} } });
    return tab;
}

// Expected widths, written out apart from the drawing code so that a change there shows up. Any
// look other than macOS and Windows gets Ubuntu's 180, so this is meant for the desktop looks.
std::uint32_t side_width(DesktopTheme look) { return look == DesktopTheme::macos ? 172 : look == DesktopTheme::windows ? 184 : 180; }

// Returns null when there is no such pane, so callers that keep the pointer assert it first. It
// points into the scene, which must stay alive as long as the pointer is used.
const hv::scene::ScrollArea* files_area(const hv::scene::Scene& scene)
{
    for (const auto& area : scene.scrolls)
        if (area.target.starts_with("pane:files-"))
            return &area;
    return nullptr;
}

TEST(FilesView, NoTabsDrawNothingAndAnActiveIndexOutOfRangeShowsTheFirst)
{
    Content content(DesktopTheme::macos, 800, 500);
    AppState none;
    none.value = AppState::Files { {}, 0 };
    EXPECT_TRUE(content.draw(none).scene.nodes.empty());

    AppState two;
    // Index 7 with two tabs is out of range. The white fill of the first tab shows that it was
    // taken as the active one, and the second still has its close button.
    two.value = AppState::Files { { folder_tab("/home/ada/first"), folder_tab("/home/ada/second") }, 7 };
    auto scene = content.draw(two).scene;
    auto first_tab = target(scene, "files-tab:0");
    EXPECT_EQ(std::get<hv::scene::Box>(first_tab.primitive.value).fill, (hv::scene::Color { 255, 255, 255, 255 }));
    EXPECT_EQ(first_tab.semantic->label, "first");
    EXPECT_TRUE(has_target(scene, "files-closetab:1"));
}

TEST(FilesView, SideBarFromWidth471AndTheNarrowHeaderBelow)
{
    struct Case {
        DesktopTheme look;
        std::int32_t top; // of the narrow header
        const char* root;
    };
    for (auto c : { Case { DesktopTheme::macos, 28, "Macintosh HD" }, Case { DesktopTheme::windows, 89, "This PC" },
             Case { DesktopTheme::ubuntu, 0, "Computer" } }) {
        SCOPED_TRACE(platform_word(c.look));
        Content content(c.look, 470, 400);
        auto narrow = content.draw(files_state(folder_tab())).scene;
        const auto& root = target(narrow, "files-root");
        // The button starts at 352 and ends at 464, leaving the same margin of 6 on the right that
        // the enclosing folder button has on the left. Both lie 2 below the header's top, for
        // example at y 30 on macOS.
        EXPECT_EQ(box_of(root.bounds), (Box { 470 - 118, c.top + 2, 112, 26 }));
        EXPECT_EQ(root.semantic->label, c.root);
        auto up = labelled(narrow, "Enclosing folder");
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(box_of(up[0]->bounds), (Box { 6, c.top + 2, 72, 26 }));
        EXPECT_EQ(up[0]->interaction, "files-up");
        EXPECT_EQ(texts(narrow, "Back").size(), 1u);
        EXPECT_FALSE(has_target(narrow, "files-location:/home/ada/Documents"));

        // One pixel wider is enough to swap the header for the side bar. The same Content is
        // resized, so the width and the home folders are what differs between the two scenes.
        content.env.sized(471, 400);
        content.env.home_folders = { "Documents" };
        auto wide = content.draw(files_state(folder_tab())).scene;
        EXPECT_TRUE(has_target(wide, "files-location:/home/ada/Documents"));
        EXPECT_TRUE(texts(wide, "Back").empty());
        // The side bar's background is the first node drawn, so that its places come on top of it,
        // and it covers the full window height.
        EXPECT_EQ(box_of(wide.nodes.front().bounds), (Box { 0, 0, side_width(c.look), 400 }));
    }

    // At the root the enclosing folder is disabled.
    Content root(DesktopTheme::macos, 400, 400);
    auto scene = root.draw(files_state(FileTab::at("/"))).scene;
    EXPECT_TRUE(is_disabled(scene, "Enclosing folder"));
}

TEST(FilesView, SideBarMarksTheActivePlaceAndStopsAtTheLastThatFits)
{
    Content content(DesktopTheme::ubuntu, 800, 600);
    content.env.home_folders = { "Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos" };
    // The trailing slash is deliberate: the tab must still be recognised as the place
    // /home/ada/Music, which is listed without one.
    auto tab = FileTab::at("/home/ada/Music/");
    auto scene = content.draw(files_state(tab)).scene;
    // Reads the highlight of a place. std::get throws if the target is not a rounded box, so a
    // change of shape fails the test instead of comparing a wrong colour.
    auto fill = [&](std::string_view id) { return std::get<hv::scene::RoundedBox>(target(scene, id).primitive.value).fill; };
    EXPECT_EQ(fill("files-location:/home/ada/Music"), (hv::scene::Color { 0, 0, 0, 22 }));
    // Alpha 0 means no highlight: being inside a subfolder of the home does not mark the home as
    // well.
    EXPECT_EQ(fill("files-home").alpha, 0);
    EXPECT_EQ(box_of(target(scene, "files-recents").bounds), (Box { 8, 8, 164, 34 }));

    // The path is still the Music folder, but outside the folder scope the scope's own place is
    // the marked one.
    tab.scope = FileScope::recents;
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(target(content.draw(files_state(tab)).scene, "files-recents").primitive.value).fill.alpha, 22);

    // 8 + 36 * 3 = 116: three places fit a 150-pixel window, the fourth would end at 152.
    content.env.sized(800, 150);
    auto short_scene = content.draw(files_state(tab)).scene;
    EXPECT_TRUE(has_target(short_scene, "files-home"));
    EXPECT_FALSE(has_target(short_scene, "files-location:/home/ada/Desktop"));
    // The list ends at the first place that does not fit, so the root, which comes later, is gone
    // too.
    EXPECT_FALSE(has_target(short_scene, "files-root"));
}

TEST(FilesView, ListColumnsByWidth)
{
    struct Case {
        // The width left for the list once the side bar is taken off, which is what the column
        // limits refer to.
        std::uint32_t view_width;
        bool kind, size, date;
    };
    for (auto look : desktop_looks) {
        // Each pair straddles a limit: kind appears above 330, size above 480 and date above 620.
        // A comparison changed from "above" to "from" would break exactly one case of a pair.
        for (auto c : { Case { 330, false, false, false }, Case { 331, true, false, false }, Case { 480, true, false, false },
                 Case { 481, true, true, false }, Case { 620, true, true, false }, Case { 621, true, true, true } }) {
            SCOPED_TRACE(fmt::format("{} {}", platform_word(look), c.view_width));
            // Below 471 there is no side bar; above, the side bar comes on top of the view.
            auto width = c.view_width < 471 ? c.view_width : c.view_width + side_width(look);
            Content content(look, width, 500);
            auto scene = content.draw(files_state(folder_tab())).scene;
            EXPECT_TRUE(has_target(scene, "files-sort:name"));
            EXPECT_EQ(has_target(scene, "files-sort:kind"), c.kind);
            // The looks word the kind of a text file differently, so any one of the three
            // spellings counts as the kind column being there.
            EXPECT_EQ(!texts(scene, "Plain Text Document").empty() || !texts(scene, "Plain text document").empty()
                    || !texts(scene, "Text Document").empty(),
                c.kind);
            // Size is recognised by a value, not by its header: notes.txt has 1536 bytes, which is
            // 1.5 KB.
            EXPECT_EQ(!texts(scene, "1.5 KB").empty(), c.size);
            EXPECT_EQ(has_target(scene, "files-sort:modified"), c.date);
        }
    }
}

TEST(FilesView, WindowsSortAndViewButtonsFrom521)
{
    for (std::uint32_t view_width : { 520u, 521u }) {
        // The side bar's 184 is added, so the windows are 704 and 705 wide and the view itself is
        // 520 and 521.
        Content content(DesktopTheme::windows, view_width + 184, 500);
        auto tab = folder_tab();
        tab.sort = SortKey::size;
        tab.descending = true;
        auto scene = content.draw(files_state(tab)).scene;
        EXPECT_EQ(has_target(scene, "files-view"), view_width == 521);
        EXPECT_EQ(labelled(scene, "Sort ↓").size(), view_width == 521 ? 1u : 0u);
        // The size header carries the direction either way.
        EXPECT_EQ(texts(scene, "Size ↓").size(), 1u);
        // Only the column sorted by carries an arrow, so the name header stays bare.
        EXPECT_EQ(texts(scene, "Name").size(), 1u);
    }
}

// The address crumbs: texts drawn on the address line (y 14) right of the place symbol.
std::vector<std::string> crumbs(const hv::scene::Scene& scene)
{
    std::vector<std::string> out;
    for (const auto& node : scene.nodes)
        if (node.bounds.y == 14 && node.bounds.x > 184 + 182 && !any_text(node).empty() && !any_text(node).starts_with("Search"))
            out.push_back(any_text(node));
    return out;
}

TEST(FilesView, WindowsAddress)
{
    Content content(DesktopTheme::windows, 900, 500);
    auto root = content.draw(files_state(FileTab::at("/"))).scene;
    EXPECT_EQ(crumbs(root), (std::vector<std::string> { "This PC" }));
    EXPECT_TRUE(is_disabled(root, "Up one level"));
    // A new tab has no earlier place to go back to, and the root has nothing above it, so both
    // buttons are drawn but disabled.
    EXPECT_TRUE(is_disabled(root, "Back"));
    EXPECT_TRUE(has_target(root, "files-reload"));

    auto deep = content.draw(files_state(folder_tab("/home/ada/docs"))).scene;
    EXPECT_EQ(crumbs(deep), (std::vector<std::string> { "This PC", "home", "ada", "docs" }));
    // A crumb is labelled with one folder name, but its id carries the whole path down to that
    // folder, so a click can go straight there.
    EXPECT_EQ(target(deep, "files-location:/home/ada").semantic->label, "ada");
    EXPECT_EQ(target(deep, "files-location:/").bounds.y, 11);
    EXPECT_TRUE(has_target(deep, "files-up"));

    auto recents = folder_tab();
    // The tab keeps its path, but a scope that is not a folder has no ancestors: one crumb with
    // the scope's name, no way up, and the scope's name in the search placeholder.
    recents.scope = FileScope::recents;
    auto scene = content.draw(files_state(recents)).scene;
    EXPECT_EQ(crumbs(scene), (std::vector<std::string> { "Recent" }));
    EXPECT_FALSE(has_target(scene, "files-location:/"));
    EXPECT_TRUE(is_disabled(scene, "Up one level"));
    EXPECT_EQ(texts(scene, "Search Recent").size(), 1u);

    // History: back and forward by the position.
    auto travelled = folder_tab();
    travelled.history = { "/a", "/home/ada/docs", "/b" };
    // Position 1 of three entries has one entry before it and one after it, so both directions are
    // open.
    travelled.position = 1;
    auto moved = content.draw(files_state(travelled)).scene;
    EXPECT_TRUE(has_target(moved, "files-back"));
    EXPECT_TRUE(has_target(moved, "files-forward"));
}

TEST(FilesView, WindowsCommandBar)
{
    struct Case {
        const char* name;
        bool select, clip, share;
        FileScope scope;
        // Enabled buttons are looked up by id and disabled ones by label, because a disabled
        // button has no id to find.
        std::vector<const char*> enabled, disabled;
    };
    // The selection opens cut, copy, rename and delete, while Paste depends on the clipboard
    // instead. The last case sets selection, clipboard and share target together, and still only
    // sharing is left, since the others need a real folder to act on.
    const Case cases[] = {
        { "nothing selected", false, false, false, FileScope::folder, { "files-new-folder", "files-new-file" },
            { "Cut", "Copy", "Paste", "Rename", "Delete", "Share" } },
        { "a clipboard enables Paste", false, true, false, FileScope::folder, { "files-paste" }, { "Cut", "Share" } },
        { "a selection", true, false, true, FileScope::folder,
            { "files-cut", "files-copy", "files-rename", "files-delete", "shell:share:messages" }, { "Paste" } },
        { "outside the folder scope", true, true, true, FileScope::recents, { "shell:share:messages" },
            { "Cut", "Paste", "Delete", "New folder", "New file" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Content content(DesktopTheme::windows, 900, 500);
        if (c.clip)
            content.clipboard = { "/home/ada/x" };
        if (c.share)
            content.share = "messages";
        auto tab = folder_tab();
        tab.scope = c.scope;
        if (c.select)
            tab.selected = 1;
        auto scene = content.draw(files_state(tab)).scene;
        for (auto id : c.enabled)
            EXPECT_TRUE(has_target(scene, id)) << id;
        for (auto label : c.disabled)
            EXPECT_TRUE(is_disabled(scene, label)) << label;
    }

    Content content(DesktopTheme::windows, 900, 500);
    content.share = "mail";
    auto tab = folder_tab();
    tab.selected = 0;
    // The id ends in the app's plain name, while the label shows it with a capital letter.
    EXPECT_EQ(target(content.draw(files_state(tab)).scene, "shell:share:mail").semantic->label, "Share with Mail");

    // Inside the trash: restore and empty instead of delete and new file.
    auto trash = FileTab::at(std::string(content.env.trash));
    trash.set_names({ "old.txt" });
    auto scene = content.draw(files_state(trash)).scene;
    // Restoring acts on a selection and there is none yet, whereas emptying needs only that the
    // trash holds something. The steps below reverse each in turn: a selection enables restoring,
    // and removing the entries disables emptying.
    EXPECT_TRUE(is_disabled(scene, "Restore the selected items"));
    EXPECT_TRUE(has_target(scene, "files-empty-trash"));
    EXPECT_FALSE(has_target(scene, "files-new-file"));
    trash.selected = 0;
    EXPECT_EQ(target(content.draw(files_state(trash)).scene, "files-restore").semantic->label, "Restore the selected items");
    trash.set_names({});
    EXPECT_TRUE(is_disabled(content.draw(files_state(trash)).scene, "Empty Recycle Bin"));
}

TEST(FilesView, WindowsSearchBox)
{
    Content content(DesktopTheme::windows, 900, 500);
    auto tab = folder_tab();
    auto idle = content.draw(files_state(tab)).scene;
    EXPECT_EQ(texts(idle, "Search docs").size(), 1u);
    EXPECT_EQ(target(idle, "files-search").semantic->role, "textbox");
    EXPECT_FALSE(has_target(idle, "files-search-clear"));

    // The placeholder vanishes as soon as the box is active, but the clear button depends on the
    // query: it is absent in the idle scene and appears once "zzz" is typed.
    tab.searching = true;
    auto typing = content.draw(files_state(tab)).scene;
    EXPECT_TRUE(texts(typing, "Search docs").empty());

    tab.query = "zzz";
    auto none = content.draw(files_state(tab)).scene;
    EXPECT_EQ(texts(none, "zzz").size(), 1u);
    EXPECT_TRUE(has_target(none, "files-search-clear"));
    EXPECT_EQ(texts(none, "No items match your search.").size(), 1u);
}

TEST(FilesView, EmptyStates)
{
    struct Case {
        DesktopTheme look;
        FileScope scope;
        bool trash;
        bool query;
        const char* expected;
    };
    // A query takes precedence over the scope, as the Ubuntu recents case shows. Windows has its
    // own texts for starred and gallery and one text for the rest; macOS and Ubuntu share theirs,
    // and a gallery there falls back to the folder text.
    const Case cases[] = {
        { DesktopTheme::macos, FileScope::folder, false, true, "No items match your search." },
        { DesktopTheme::windows, FileScope::folder, false, true, "No items match your search." },
        { DesktopTheme::ubuntu, FileScope::recents, false, true, "No items match your search." },
        { DesktopTheme::windows, FileScope::starred, false, false, "Files you add to Favorites will appear here." },
        { DesktopTheme::windows, FileScope::gallery, false, false, "Photos you save to Pictures will appear here." },
        { DesktopTheme::windows, FileScope::folder, false, false, "This folder is empty." },
        { DesktopTheme::windows, FileScope::recents, false, false, "This folder is empty." },
        { DesktopTheme::windows, FileScope::folder, true, false, "This folder is empty." },
        { DesktopTheme::macos, FileScope::recents, false, false, "No Recent Files" },
        { DesktopTheme::ubuntu, FileScope::recents, false, false, "No Recent Files" },
        { DesktopTheme::macos, FileScope::starred, false, false, "No Starred Files" },
        { DesktopTheme::ubuntu, FileScope::starred, false, false, "No Starred Files" },
        { DesktopTheme::macos, FileScope::folder, true, false, "Trash is Empty" },
        { DesktopTheme::ubuntu, FileScope::folder, true, false, "Trash is Empty" },
        { DesktopTheme::macos, FileScope::folder, false, false, "Folder is Empty" },
        { DesktopTheme::ubuntu, FileScope::gallery, false, false, "Folder is Empty" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", platform_word(c.look), c.expected));
        Content content(c.look, 800, 500);
        auto tab = FileTab::at(c.trash ? content.env.trash : std::string("/home/ada/empty"));
        tab.scope = c.scope;
        if (c.query) {
            // The tab must hold an entry that the query rejects, so that the list is empty because
            // of the search and not because the folder is.
            tab.set_names({ "a.txt" });
            tab.query = "zzz";
        }
        auto scene = content.draw(files_state(tab)).scene;
        auto found = texts(scene, c.expected);
        ASSERT_EQ(found.size(), 1u);
        auto* area = files_area(scene);
        ASSERT_TRUE(area);
        // Centred across the view, 60 below the column header's top (33 above the pane).
        EXPECT_EQ(found[0]->bounds.y, area->bounds.y - 27 + 60);
        // Centred: the space left of the text is half of what the text leaves free.
        std::int64_t view = 800 - side_width(c.look);
        std::int64_t left = found[0]->bounds.x - std::int64_t(side_width(c.look));
        // The node is 2 wider than the text measured for centring. On macOS the view is 800 - 172
        // = 628, so a text measuring 100 would start 264 into it. The values are signed, so a text
        // wider than the view would not wrap around.
        std::int64_t used = found[0]->bounds.width - 2;
        EXPECT_EQ(left, (view - used) / 2);
    }
}

TEST(FilesView, WindowsStatusLine)
{
    Content content(DesktopTheme::windows, 900, 500);
    // A single entry checks the singular "item" along with the name of the selection.
    auto one = FileTab::at("/home/ada/docs");
    one.set_rows({ file("notes.txt", 5) });
    one.selected = 0;
    EXPECT_EQ(texts(content.draw(files_state(one)).scene, "1 item  ·  notes.txt selected").size(), 1u);

    auto tab = folder_tab();
    EXPECT_EQ(texts(content.draw(files_state(tab)).scene, "3 items").size(), 1u);
    // Both notes.txt and latest contain a "t" and src does not, giving 2. The total stays 3
    // because the hidden entry is not counted while it is not shown.
    tab.query = "t";
    EXPECT_EQ(texts(content.draw(files_state(tab)).scene, "2 items of 3").size(), 1u);
    // The query has to go first, or the count would still be the filtered one. With hidden entries
    // shown all four rows count, and the selected folder is named without its slash.
    tab.query.clear();
    tab.show_hidden = true;
    tab.selected = 0;
    EXPECT_EQ(texts(content.draw(files_state(tab)).scene, "4 items  ·  src selected").size(), 1u);
}

TEST(FilesView, ListRows)
{
    Content content(DesktopTheme::macos, 900, 500);
    auto tab = folder_tab();
    auto zebra = content.draw(files_state(tab)).scene;
    // Stripes follow the displayed position, not the row index: notes.txt is second on screen and
    // gets the fill, while the rows before and after it stay transparent. Once selected, the same
    // row shows the selection colour in place of the stripe.
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(target(zebra, "open:1").primitive.value).fill, (hv::scene::Color { 0xF4, 0xF5, 0xF5, 255 }));
    tab.selected = 1;
    auto scene = content.draw(files_state(tab)).scene;
    auto* area = files_area(scene);
    ASSERT_TRUE(area);
    // Displayed by name: latest, notes.txt, src (the hidden entry left out).
    const auto& latest = target(scene, "open:3");
    const auto& notes = target(scene, "open:1");
    const auto& src = target(scene, "open:0");
    EXPECT_FALSE(has_target(scene, "open:2"));
    // Rows are inset by 8 on both sides of the view: 728 less 16 leaves 712, starting at 180.
    EXPECT_EQ(box_of(latest.bounds), (Box { 172 + 8, area->bounds.y, 900 - 172 - 16, 24 }));
    EXPECT_EQ(notes.bounds.y, area->bounds.y + 24);
    EXPECT_EQ(src.semantic->label, "src");
    // The selection fill, zebra rows on macOS, transparent otherwise.
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(notes.primitive.value).fill, (hv::scene::Color { 0, 0, 0, 24 }));
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(latest.primitive.value).fill.alpha, 0);
    EXPECT_EQ(std::get<hv::scene::RoundedBox>(src.primitive.value).fill.alpha, 0);
    EXPECT_EQ(texts(scene, "Alias").size(), 1u);
    EXPECT_EQ(texts(scene, "Folder").size(), 1u);
    // The two dashes match the two rows without a size, the link and the folder. None of the three
    // rows has a date, and that adds no dash.
    EXPECT_EQ(texts(scene, "—").size(), 2u);

    // A rename replaces the name with a box holding the new name.
    tab.rename = Rename { "notes.txt", "plans.txt" };
    auto renaming = content.draw(files_state(tab)).scene;
    EXPECT_TRUE(texts(renaming, "notes.txt").empty());
    EXPECT_EQ(texts(renaming, "plans.txt").size(), 1u);
}

TEST(FilesView, ModificationDatesAndRecentFolders)
{
    Content content(DesktopTheme::ubuntu, 1000, 500);
    auto tab = FileTab::at("/");
    tab.scope = FileScope::recents;
    auto row = file("/home/ada/docs/a.txt", 10);
    // The value is in microseconds. The first factor is made 64 bits wide because 26 hours come to
    // 93.6 thousand million, too much for a 32-bit int. The expected 11:05 means that zero would
    // be shown as 09:00 on the day before.
    row.modified = std::uint64_t(26) * 3600 * 1'000'000 + 5 * 60'000'000; // a day, two hours and five minutes on
    tab.set_rows({ row, file("/srv/b.txt", 1) });
    // The starred path ends in a slash and the row's does not; they must still count as the same
    // entry, so the button offers to take the star away.
    content.starred = { "/home/ada/docs/a.txt/" };
    auto scene = content.draw(files_state(tab)).scene;
    EXPECT_EQ(texts(scene, "2026-09-18 11:05").size(), 1u);
    // A folder within the home is shortened with "~", while one outside it keeps its full path.
    EXPECT_EQ(texts(scene, "~/docs").size(), 1u);
    EXPECT_EQ(texts(scene, "/srv").size(), 1u);
    EXPECT_EQ(target(scene, "files-star:/home/ada/docs/a.txt").semantic->label, "Unstar");
    EXPECT_EQ(target(scene, "files-star:/srv/b.txt").semantic->label, "Star");
}

TEST(FilesView, GridCells)
{
    // At 100 wide there is no side bar and room for just one cell of 96. The clickable box is 88
    // with a margin of 4 on each side, which makes up the 96.
    Content content(DesktopTheme::ubuntu, 100, 500);
    auto tab = folder_tab();
    tab.view = FileView::grid;
    auto scene = content.draw(files_state(tab)).scene;
    // One column: every cell at the same x, each 96 below the last.
    const auto& first = target(scene, "open:3");
    const auto& second = target(scene, "open:1");
    EXPECT_EQ(box_of(first.bounds), (Box { 4, first.bounds.y, 88, 88 }));
    EXPECT_EQ(second.bounds.x, 4);
    EXPECT_EQ(second.bounds.y, first.bounds.y + 96);
    // The star needs a full path, so in a folder it is built from the tab's path and the row's
    // name.
    EXPECT_TRUE(has_target(scene, "files-star:/home/ada/docs/notes.txt"));

    content.env.sized(800, 500);
    auto wide = content.draw(files_state(tab)).scene;
    // With room for more columns the second entry moves beside the first: side bar 180, one cell
    // of 96, margin 4, so x is 280.
    EXPECT_EQ(target(wide, "open:1").bounds.x, 180 + 96 + 4);
}

TEST(FilesView, PaneNamePerScopeAndFolder)
{
    Content content(DesktopTheme::macos, 800, 500);
    auto tab = FileTab::at("/home/ada");
    ASSERT_TRUE(files_area(content.draw(files_state(tab)).scene));
    // The names are fixed literals because scroll offsets are stored under them. Changing how they
    // are formed would cut a stored offset off from its pane.
    EXPECT_EQ(files_area(content.draw(files_state(tab)).scene)->target, "pane:files-0d3ab592835468b2");
    // The path is unchanged, yet the name differs, so the recents list and the folder do not share
    // a scroll position.
    tab.scope = FileScope::recents;
    EXPECT_EQ(files_area(content.draw(files_state(tab)).scene)->target, "pane:files-da488a2dfdaeeefc");
    // The bottom bar reserve: 500 - 28 - 33 - 27 - 26.
    EXPECT_EQ(files_area(content.draw(files_state(tab)).scene)->bounds.height, 500u - 28 - 33 - 27 - 26);
}

TEST(FilesView, MacosPathBarAndTabStrip)
{
    Content content(DesktopTheme::macos, 800, 500);
    AppState state;
    state.value = AppState::Files { { folder_tab("/home/ada/docs") }, 0 };
    auto scene = content.draw(state).scene;
    // Tests for presence and not for a count, since a name may also appear elsewhere, such as the
    // root's in the side bar.
    for (auto name : { "Macintosh HD", "home", "ada" })
        EXPECT_FALSE(texts(scene, name).empty()) << name;
    EXPECT_TRUE(has_target(scene, "files-newtab"));
    EXPECT_EQ(target(scene, "files-tab:0").semantic->label, "docs");
    EXPECT_EQ(box_of(target(scene, "files-tab:0").bounds), (Box { 172, 0, 240, 27 }));
    // The action bar: Move to Trash needs a selection.
    EXPECT_TRUE(is_disabled(scene, "Move to Trash"));
    // Putting back makes sense only inside the trash, so it is disabled here whatever is selected.
    EXPECT_TRUE(is_disabled(scene, "Put Back"));
}

// A large folder of every kind of row: folders, links, files with and without dates,
// one being renamed.
FileTab large_folder()
{
    auto tab = FileTab::at("/home/ada/big");
    std::vector<FileRow> rows;
    for (int i = 0; i < 1000; ++i) {
        // Padding to four digits makes the order by name equal the order by index, so a row's
        // position on screen can be worked out from its number.
        auto name = fmt::format("e{:04}", i);
        // Sevens are tested before elevens, so 77 is a folder and 11 a link. Row 3 is a file of
        // 300 bytes dated 3 minutes after zero, and row 4 a file without a date.
        if (i % 7 == 0)
            rows.push_back(FileRow { name + "/", EntryKind::directory, {}, {}, {}, {} });
        else if (i % 11 == 0)
            rows.push_back(FileRow { name, EntryKind::symlink, {}, {}, {}, {} });
        else
            rows.push_back(FileRow { name + ".txt", EntryKind::file, std::uint64_t(i) * 100,
                {}, i % 3 == 0 ? std::optional<std::uint64_t>(std::uint64_t(i) * 60'000'000) : std::nullopt, {} });
    }
    tab.set_rows(std::move(rows));
    // Row 500 is divisible by neither 7 nor 11, so it really is named "e0500.txt" and the rename
    // finds it. The selected row comes right after it.
    tab.rename = Rename { "e0500.txt", "renamed" };
    tab.selected = 501;
    return tab;
}

TEST(FilesView, RowsOutOfViewKeepTheirIds)
{
    // Drawn in a short window scrolled to the middle, where only the rows in view
    // become nodes, every node is the one a window tall enough for all rows draws with
    // the same id; the nodes after the pane follow the same count (plus the short
    // window's scroll bar on the desktop looks).
    for (auto look : { DesktopTheme::macos, DesktopTheme::windows, DesktopTheme::ubuntu, DesktopTheme::ios, DesktopTheme::android }) {
        for (auto view : { FileView::list, FileView::grid }) {
            for (auto scope : { FileScope::folder, FileScope::recents }) {
                SCOPED_TRACE(fmt::format("{} {} {}", platform_word(look), int(view), int(scope)));
                auto tab = large_folder();
                tab.view = view;
                tab.scope = scope;
                // Tall enough for the list: at 64, the largest row height checked in the phone
                // tests, a thousand rows need 64,000. This scene is the reference for the short
                // window.
                Content tall(look, 900, 200'000);
                auto all = tall.draw(files_state(tab)).scene;

                Content short_window(look, 900, 600);
                hv::applications::desktop_scene::scroll::Scroll scroll;
                std::string pane;
                for (const auto& area : all.scrolls)
                    if (area.target.starts_with("pane:files-"))
                        pane = area.target.substr(5);
                // With an empty name the offset would belong to no pane, and the short window
                // would be compared unscrolled.
                ASSERT_FALSE(pane.empty());
                // With macOS rows of 24 this puts row 500 at the top, so the renamed and the
                // selected row are among those compared.
                scroll.offsets[pane] = 12'000;
                auto part = short_window.draw(files_state(tab), scroll).scene;

                // The map holds pointers into the tall scene's nodes, so that scene must not
                // change while they are in use.
                std::map<std::uint64_t, const hv::scene::Node*> by_id;
                for (const auto& node : all.nodes)
                    by_id[node.id] = &node;
                // The largest value stands for "no scroll bar", so on the touch looks no node is
                // skipped because of its id.
                std::uint64_t bar = std::numeric_limits<std::uint64_t>::max();
                for (const auto& node : part.nodes)
                    if (node.interaction && node.interaction->starts_with("pane:"))
                        bar = node.id - 1; // the thumb comes first
                std::size_t rows = 0;
                for (const auto& node : part.nodes) {
                    // From the bar on, ids no longer match, because the tall window draws no bar.
                    // The lowest 50 are skipped because what is fixed to the bottom sits there,
                    // such as the iOS tab buttons starting at 552.
                    if (node.id >= bar || node.bounds.y >= 600 - 50)
                        continue;
                    auto found = by_id.find(node.id);
                    ASSERT_NE(found, by_id.end()) << node.id;
                    const auto& twin = *found->second;
                    EXPECT_EQ(node.interaction, twin.interaction);
                    // The primitive can be one of several types, so its JSON text is compared. The
                    // vertical position is left out, as scrolling moves the rows.
                    EXPECT_EQ(hv::json::to_text(node.primitive), hv::json::to_text(twin.primitive));
                    EXPECT_EQ(node.bounds.x, twin.bounds.x);
                    EXPECT_EQ(node.bounds.width, twin.bounds.width);
                    rows += node.interaction && node.interaction->starts_with("open:");
                }
                // Guards against an empty comparison: if no row were drawn, the loop would find
                // nothing to object to and pass.
                EXPECT_GE(rows, 4u);
                // Android draws nothing after its pane.
                if (look != DesktopTheme::android) {
                    bool bar_drawn = !is_touch(look);
                    // Ids are handed out in drawing order, so equal last ids prove that rows out
                    // of view still use up theirs. The scroll bar accounts for the 2 extra on the
                    // desktop looks.
                    EXPECT_EQ(part.nodes.back().id, all.nodes.back().id + (bar_drawn ? 2 : 0));
                }
            }
        }
    }
}

} // namespace
