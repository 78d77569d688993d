// The file manager's commands and operations on a focused file-manager window: every
// message exact, the effects in order, the tabs' history, stars, recents and pastes.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "effect_text.hpp"
#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"

namespace {

namespace apps = hv::applications;
using apps::AppState;
using apps::DesktopState;
using apps::FileScope;
using apps::FileTab;
using apps::testing::result_texts;
using Texts = std::vector<std::string>;

// Sets names only, so the rows carry no sizes or dates. A name with a trailing slash is a folder.
FileTab folder(std::string path, std::vector<std::string> entries = {})
{
    auto tab = FileTab::at(std::move(path));
    tab.set_names(std::move(entries));
    return tab;
}

// A desktop whose focused window 1 is a file manager with these tabs; home /home/u/.
DesktopState manager(std::vector<FileTab> tabs, std::size_t active = 0)
{
    DesktopState desktop;
    desktop.home = "/home/u/";
    apps::Window window { .id = 1, .title = "files", .app_id = "files" };
    // The active index is taken as given, even past the tabs, which lets a test build a broken
    // state.
    window.state.value = AppState::Files { .tabs = std::move(tabs), .active = active };
    desktop.windows.emplace(1, std::move(window));
    desktop.stacking = { 1 };
    desktop.focused = 1;
    // Window 1 is placed by hand, so the next launch must start at 2 and not take its id.
    desktop.next_id = 2;
    return desktop;
}

// Throws if window 1 is gone or holds something else, which ends the test at once. The reference
// points into the desktop and must be fetched again after the desktop is replaced.
AppState::Files& files_of(DesktopState& desktop) { return std::get<AppState::Files>(desktop.windows.at(1).state.value); }
FileTab& tab_of(DesktopState& desktop, std::size_t i = 0) { return files_of(desktop).tabs.at(i); }

// Effects and errors come back in the same form, so one comparison covers both outcomes.
Texts run(DesktopState& desktop, std::string_view command) { return result_texts(desktop.files_command(command)); }

TEST(FilesCommands, ArgumentsAreCheckedBeforeTheFocus)
{
    struct Case {
        const char* command;
        const char* error;
    };
    // On a desktop without windows a bad argument must be reported as such, and a good one must
    // get as far as the missing focus. 18446744073709551616 is one more than 64 bits hold and must
    // be refused, not wrapped round to tab 0. A plus sign needs digits behind it. Commands and
    // sort keys are matched with their case, so "Up" and "Size" are unknown.
    static const Case cases[] = {
        { "sort:", "unknown sort key" },
        { "sort:Size", "unknown sort key" },
        { "tab:", "invalid tab" },
        { "tab:+", "invalid tab" },
        { "tab:-1", "invalid tab" },
        { "tab:a", "invalid tab" },
        { "tab:18446744073709551616", "invalid tab" },
        { "closetab:", "invalid tab" },
        { "star:", "invalid entry" },
        { "restore:x", "invalid entry" },
        { "sort:name", "no focused window" },
        { "tab:0", "no focused window" },
        { "up", "no focused window" },
        { "location:/tmp", "no focused window" },
        { "nope", "unknown file manager command nope" },
        { "", "unknown file manager command " },
        { "Up", "unknown file manager command Up" },
    };
    DesktopState desktop;
    for (auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(run(desktop, c.command), Texts { fmt::format("error: {}", c.error) });
    }
}

TEST(FilesCommands, FocusAndTabErrors)
{
    // The window exists and is focused, but its list of tabs is empty. Paste looks at the
    // clipboard before the tab, hence its different message.
    auto desktop = manager({});
    struct Case {
        const char* command;
        const char* error;
    };
    // A file manager without tabs: the focused-tab commands find no file manager, the
    // active-tab ones no tab.
    for (auto c : { Case { "view", "not a file manager" }, Case { "up", "not a file manager" }, Case { "copy", "not a file manager" },
             Case { "recents", "not a file manager" }, Case { "back", "tab not found" }, Case { "root", "tab not found" },
             Case { "new-file", "tab not found" }, Case { "paste", "the clipboard is empty" }, Case { "tab:0", "tab not found" } }) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(run(desktop, c.command), Texts { fmt::format("error: {}", c.error) });
    }

    // Focus on an id without a window is one error; the same id with a terminal behind it is
    // another.
    desktop.focused = 9;
    EXPECT_EQ(run(desktop, "view"), Texts { "error: window not found" });
    desktop.windows.emplace(9, apps::Window { .id = 9, .state = { AppState::Terminal {} } });
    EXPECT_EQ(run(desktop, "view"), Texts { "error: not a file manager" });

    // An active index past the tabs: reading takes the first tab, changing the last,
    // the active-tab commands fail.
    desktop = manager({ folder("/a"), folder("/b") }, 7);
    EXPECT_EQ(run(desktop, "view"), Texts {});
    // Index 7 of two tabs falls back to tab 1, and the change must land there.
    EXPECT_EQ(tab_of(desktop, 1).view, apps::FileView::grid);
    EXPECT_EQ(run(desktop, "up"), Texts { "error: tab not found" });
    // A fallback here would create a folder in a tab that is not the active one.
    EXPECT_EQ(run(desktop, "new-folder"), Texts { "error: tab not found" });
}

TEST(FilesCommands, ShowingFolders)
{
    struct Case {
        const char* start;
        const char* command;
        Texts effects;
        const char* path;
        Texts history;
    };
    // The path shown is normalized, while the first history entry stays as the tab began. Going up
    // from the root lists the root again. Showing the folder already shown adds no entry: "/a"
    // followed by "location:/a" keeps a history of one. An empty location is the root, and the
    // home set as "/home/u/" is listed without its slash. The browse and reload commands list the
    // present folder and leave the history alone.
    const Case cases[] = {
        { "/", "up", { "list / w1 t0" }, "/", { "/" } },
        { "/home/user", "up", { "list /home w1 t0" }, "/home", { "/home/user", "/home" } },
        { "/home/user/", "parent", { "list /home w1 t0" }, "/home", { "/home/user/", "/home" } },
        { "/home", "up", { "list / w1 t0" }, "/", { "/home", "/" } },
        { "/a", "location:", { "list / w1 t0" }, "/", { "/a", "/" } },
        { "/a", "location:/a/b///", { "list /a/b w1 t0" }, "/a/b", { "/a", "/a/b" } },
        { "/a", "location:///", { "list / w1 t0" }, "/", { "/a", "/" } },
        { "/a", "location:/a", { "list /a w1 t0" }, "/a", { "/a" } },
        { "/a", "root", { "list / w1 t0" }, "/", { "/a", "/" } },
        { "/a", "home", { "list /home/u w1 t0" }, "/home/u", { "/a", "/home/u" } },
        { "/a", "trash", { "list /home/u/.local/share/Trash/files w1 t0" }, "/home/u/.local/share/Trash/files", { "/a", "/home/u/.local/share/Trash/files" } },
        { "/a/", "browse", { "list /a w1 t0" }, "/a", { "/a/" } },
        { "/a/", "reload", { "list /a w1 t0" }, "/a", { "/a/" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.start, c.command));
        // Starts with a selection and an open search, so the checks after the command prove that
        // they were cleared and not just never set.
        auto tab = folder(c.start, { "x", "y/" });
        tab.selected = 1;
        tab.query = "x";
        tab.searching = true;
        auto desktop = manager({ tab });
        EXPECT_EQ(run(desktop, c.command), c.effects);
        auto& shown = tab_of(desktop);
        EXPECT_EQ(shown.path, c.path);
        EXPECT_EQ(shown.history, c.history);
        // Every case ends on the newest entry, also where nothing was added.
        EXPECT_EQ(shown.position, c.history.size() - 1);
        // The tab waits for the listing, nothing selected, searched or edited.
        EXPECT_TRUE(shown.entries.empty() && shown.rows.empty());
        EXPECT_FALSE(shown.selected || shown.searching || shown.rename);
        EXPECT_EQ(shown.query, "");
        EXPECT_EQ(shown.scope, FileScope::folder);
    }
}

TEST(FilesCommands, History)
{
    auto desktop = manager({ folder("/a") });
    // Recording twice gives /a, /b, /c with the position on /c, so there is nothing later.
    for (auto folder : { "/b", "/c" })
        ASSERT_TRUE(desktop.show_folder(folder, DesktopState::History::record));
    EXPECT_EQ(run(desktop, "forward"), Texts { "error: no later folder" });
    // Going back and forward moves the position and keeps the entries, so /b can be reached again
    // from /a.
    EXPECT_EQ(run(desktop, "back"), Texts { "list /b w1 t0" });
    EXPECT_EQ(run(desktop, "back"), Texts { "list /a w1 t0" });
    EXPECT_EQ(run(desktop, "back"), Texts { "error: no earlier folder" });
    EXPECT_EQ(run(desktop, "forward"), Texts { "list /b w1 t0" });
    EXPECT_EQ(run(desktop, "back"), Texts { "list /a w1 t0" });
    // The position is on /a here, so recording /d drops /b and /c, the folders that were still
    // ahead.
    ASSERT_TRUE(desktop.show_folder("/d", DesktopState::History::record));
    EXPECT_EQ(tab_of(desktop).history, (Texts { "/a", "/d" }));
    EXPECT_EQ(tab_of(desktop).position, 1u);

    // Showing without recording leaves the history; the same folder twice is kept once.
    ASSERT_TRUE(desktop.show_folder("/e", DesktopState::History::keep));
    ASSERT_TRUE(desktop.show_folder("/d", DesktopState::History::record));
    EXPECT_EQ(tab_of(desktop).history, (Texts { "/a", "/d" }));

    // Seventy folders keep the newest 64.
    desktop = manager({ folder("/f0") });
    // With /f0 this makes 70 folders. The six oldest, /f0 to /f5, drop out, and the position moves
    // with them to the last index, 63.
    for (int i = 1; i < 70; ++i)
        ASSERT_TRUE(desktop.show_folder(fmt::format("/f{}", i), DesktopState::History::record));
    EXPECT_EQ(tab_of(desktop).history.size(), 64u);
    EXPECT_EQ(tab_of(desktop).history.front(), "/f6");
    EXPECT_EQ(tab_of(desktop).position, 63u);

    // A position past the history (imported state) has no folder either way.
    desktop = manager({ folder("/a") });
    tab_of(desktop).history = { "/a", "/b", "/c" };
    tab_of(desktop).position = 70;
    // Both commands must fail without touching anything, so the whole desktop is compared and not
    // just the tab.
    auto before = desktop;
    EXPECT_EQ(run(desktop, "back"), Texts { "error: no earlier folder" });
    EXPECT_EQ(run(desktop, "forward"), Texts { "error: no later folder" });
    EXPECT_EQ(desktop, before);
    // Just past the end, the newest folder is the one before.
    tab_of(desktop).position = 3;
    EXPECT_EQ(run(desktop, "forward"), Texts { "error: no later folder" });
    EXPECT_EQ(run(desktop, "back"), Texts { "list /c w1 t0" });
    EXPECT_EQ(tab_of(desktop).position, 2u);
}

TEST(FilesCommands, ViewSortAndSearch)
{
    auto desktop = manager({ folder("/a", { "x" }) });
    // The reference stays good for the whole test, as no command here adds, closes or replaces a
    // tab.
    auto& tab = tab_of(desktop);
    struct Step {
        const char* command;
        apps::SortKey sort;
        bool descending;
    };
    // The same key again turns the direction round, and another key starts ascending. The names
    // date and modified mean one key, so modified right after date counts as a repeat and gives
    // descending.
    for (auto step : { Step { "sort:size", apps::SortKey::size, false }, Step { "sort:size", apps::SortKey::size, true },
             Step { "sort:name", apps::SortKey::name, false }, Step { "sort:date", apps::SortKey::modified, false },
             Step { "sort:modified", apps::SortKey::modified, true }, Step { "sort:kind", apps::SortKey::kind, false } }) {
        SCOPED_TRACE(step.command);
        EXPECT_EQ(run(desktop, step.command), Texts {});
        EXPECT_EQ(tab.sort, step.sort);
        EXPECT_EQ(tab.descending, step.descending);
    }

    EXPECT_EQ(run(desktop, "view"), Texts {});
    EXPECT_EQ(tab.view, apps::FileView::grid);
    EXPECT_EQ(run(desktop, "view"), Texts {});
    EXPECT_EQ(tab.view, apps::FileView::list);
    EXPECT_EQ(run(desktop, "hidden"), Texts {});
    EXPECT_TRUE(tab.show_hidden);

    // Clearing needs an open search box or some query text; either one is enough, as the steps
    // below show one at a time.
    EXPECT_EQ(run(desktop, "search-clear"), Texts { "error: no search to clear" });
    // A rename under way must end when the search opens, so that the two are not edited together.
    tab.rename = apps::Rename { "x", "y" };
    EXPECT_EQ(run(desktop, "search"), Texts {});
    EXPECT_TRUE(tab.searching);
    EXPECT_FALSE(tab.rename);
    EXPECT_EQ(run(desktop, "search-clear"), Texts {});
    EXPECT_FALSE(tab.searching);
    tab.query = "q";
    EXPECT_EQ(run(desktop, "search-clear"), Texts {});
    EXPECT_EQ(tab.query, "");
}

TEST(FilesCommands, Tabs)
{
    auto desktop = manager({ folder("/a") });
    tab_of(desktop).view = apps::FileView::grid;
    // The new tab becomes active, opens the home folder and starts its own history there. It takes
    // over the view of the tab that was active, here the grid.
    EXPECT_EQ(run(desktop, "newtab"), Texts { "list /home/u w1 t1" });
    EXPECT_EQ(files_of(desktop).active, 1u);
    EXPECT_EQ(tab_of(desktop, 1).path, "/home/u");
    EXPECT_EQ(tab_of(desktop, 1).history, Texts { "/home/u" });
    EXPECT_EQ(tab_of(desktop, 1).view, apps::FileView::grid);
    // Fills up to the limit of 16. One more must fail and leave the count as it is.
    while (files_of(desktop).tabs.size() < 16)
        ASSERT_TRUE(desktop.files_command("newtab"));
    EXPECT_EQ(run(desktop, "newtab"), Texts { "error: tab limit reached" });
    EXPECT_EQ(files_of(desktop).tabs.size(), 16u);

    // A leading plus is accepted in front of digits. Switching asks for the folder's listing
    // again.
    EXPECT_EQ(run(desktop, "tab:+0"), Texts { "list /a w1 t0" });
    EXPECT_EQ(files_of(desktop).active, 0u);
    // Sixteen tabs end at index 15.
    EXPECT_EQ(run(desktop, "tab:16"), Texts { "error: tab not found" });

    // Closing: the active tab keeps its place in the list, or takes the last one.
    desktop = manager({ folder("/0"), folder("/1"), folder("/2"), folder("/3") }, 3);
    EXPECT_EQ(run(desktop, "tab:+1"), Texts { "list /1 w1 t1" });
    // Set directly, to have the last tab active while an earlier one is closed.
    files_of(desktop).active = 3;
    // Everything behind tab 1 moves down by one. The active index goes from 3 to 2 with it, so /3
    // stays the tab in view.
    EXPECT_EQ(run(desktop, "closetab:1"), Texts {});
    EXPECT_EQ(files_of(desktop).active, 2u);
    EXPECT_EQ(tab_of(desktop, 2).path, "/3");
    // The active tab was the last, so no tab moves into its place and the index steps back from 2
    // to 1.
    EXPECT_EQ(run(desktop, "closetab:2"), Texts {});
    EXPECT_EQ(files_of(desktop).active, 1u);
    EXPECT_EQ(run(desktop, "closetab:5"), Texts { "error: tab not found" });

    desktop = manager({ folder("/0"), folder("/1"), folder("/2"), folder("/3") }, 3);
    EXPECT_EQ(run(desktop, "closetab:3"), Texts {});
    EXPECT_EQ(files_of(desktop).active, 2u);

    // The last tab closes the window.
    desktop = manager({ folder("/0") });
    // Closing the only tab must not leave a file manager without tabs, so the window goes and the
    // focus with it.
    EXPECT_EQ(run(desktop, "closetab:0"), Texts {});
    EXPECT_TRUE(desktop.windows.empty());
    EXPECT_FALSE(desktop.focused);
}

TEST(FilesCommands, CreateTrashAndRestore)
{
    auto desktop = manager({ folder("/home/u/d", { "Untitled.txt", "Untitled 2.txt", "New folder/", "sub/" }) });
    // Two names are taken, so the number is 3. The listing is asked for after the change, since
    // the other way round it would miss the new file.
    EXPECT_EQ(run(desktop, "new-file"), (Texts { "touch /home/u/d/Untitled 3.txt w1", "list /home/u/d w1 t0" }));
    // "New folder/" counts as taken although its entry carries a slash.
    EXPECT_EQ(run(desktop, "new-folder"), (Texts { "mkdir /home/u/d/New folder 2 w1", "list /home/u/d w1 t0" }));
    EXPECT_EQ(run(desktop, "delete"), Texts { "error: nothing is selected" });
    tab_of(desktop).selected = 3;
    EXPECT_EQ(run(desktop, "delete"), (Texts { "trash /home/u/d/sub -> /home/u/.local/share/Trash/files w1", "list /home/u/d w1 t0" }));
    // Emptying and restoring work in the trash folder alone, whatever is selected elsewhere.
    EXPECT_EQ(run(desktop, "empty-trash"), Texts { "error: this view is not the trash" });
    EXPECT_EQ(run(desktop, "restore"), Texts { "error: this view is not the trash" });

    // The trash itself, and anything in it, cannot go to the trash.
    desktop = manager({ folder("/home/u/.local/share", { "Trash/" }) });
    tab_of(desktop).selected = 0;
    EXPECT_EQ(run(desktop, "move-to-trash"), (Texts { "trash /home/u/.local/share/Trash -> /home/u/.local/share/Trash/files w1", "list /home/u/.local/share w1 t0" }));
    desktop = manager({ folder("/home/u/.local/share/Trash", { "files/" }) });
    tab_of(desktop).selected = 0;
    EXPECT_EQ(run(desktop, "delete"), Texts { "error: that is already in the trash" });
    desktop = manager({ folder("/home/u/.local/share/Trash/files/", { "b.txt", "a/" }) });
    tab_of(desktop).selected = 0;
    EXPECT_EQ(run(desktop, "delete"), Texts { "error: that is already in the trash" });

    // In the trash: restoring the selected or a shown entry, emptying.
    EXPECT_EQ(run(desktop, "restore"), (Texts { "restore /home/u/.local/share/Trash/files/b.txt w1", "list /home/u/.local/share/Trash/files w1 t0" }));
    // The number in a command counts in shown order. Sorted by name a/ comes first, so 0 means
    // another entry here than in the selection above.
    EXPECT_EQ(run(desktop, "restore:0"), (Texts { "restore /home/u/.local/share/Trash/files/a w1", "list /home/u/.local/share/Trash/files w1 t0" }));
    EXPECT_EQ(run(desktop, "restore:2"), Texts { "error: entry not found" });
    EXPECT_EQ(run(desktop, "empty-trash"), (Texts { "empty-trash w1", "list /home/u/.local/share/Trash/files w1 t0" }));
    // An empty listing is refused with a message of its own instead of an effect that would do
    // nothing.
    tab_of(desktop).set_names({});
    EXPECT_EQ(run(desktop, "empty-trash"), Texts { "error: the trash is already empty" });
    tab_of(desktop).selected.reset();
    EXPECT_EQ(run(desktop, "restore"), Texts { "error: nothing is selected" });

    // The list scopes have no folder to create in or trash from.
    desktop = manager({ folder("/home/u", { "/x/a.txt" }) });
    tab_of(desktop).scope = FileScope::recents;
    // With an entry selected, a missing selection cannot be what makes these commands fail.
    tab_of(desktop).selected = 0;
    for (auto command : { "new-file", "new-folder", "delete", "rename", "paste" }) {
        SCOPED_TRACE(command);
        // Filled anew each time, so that paste gets past its check for an empty clipboard and
        // reaches the one for a folder.
        desktop.clipboard = apps::Clipboard::make({ "/x/b" }, false);
        EXPECT_EQ(run(desktop, command), Texts { "error: this view is not a folder" });
    }
}

TEST(FilesCommands, CopyCutAndRename)
{
    auto desktop = manager({ folder("/home/u/d", { "a.txt", "docs/" }) });
    EXPECT_EQ(run(desktop, "copy"), Texts { "error: nothing is selected" });
    EXPECT_EQ(run(desktop, "rename"), Texts { "error: nothing is selected" });
    tab_of(desktop).selected = 1;
    EXPECT_EQ(run(desktop, "cut"), Texts {});
    // The path is stored without the folder's slash, and the flag tells a cut from a copy. The
    // copy that follows replaces the entry instead of adding to it.
    EXPECT_EQ(desktop.clipboard, apps::Clipboard::make({ "/home/u/d/docs" }, true));
    EXPECT_EQ(run(desktop, "copy"), Texts {});
    EXPECT_EQ(desktop.clipboard, apps::Clipboard::make({ "/home/u/d/docs" }, false));

    tab_of(desktop).searching = true;
    EXPECT_EQ(run(desktop, "rename"), Texts {});
    EXPECT_FALSE(tab_of(desktop).searching);
    // The rename holds the old name and the text being typed, which starts out equal to the old
    // name. Starting it closes the search.
    EXPECT_EQ(tab_of(desktop).rename, (apps::Rename { "docs", "docs" }));

    // Committing: trimmed, refused names ending the rename all the same.
    struct Case {
        const char* name;
        Texts result;
    };
    // Blanks around the name are dropped before it is used. An unchanged name succeeds without
    // effects, so it is not reported as clashing with itself. A name already listed is refused, as
    // are a backslash and a single dot.
    const Case cases[] = {
        { "  notes  ", { "move /home/u/d/docs -> /home/u/d/notes w1", "list /home/u/d w1 t0" } },
        { "docs", {} },
        { "a.txt", { "error: a file of that name is already here" } },
        { "x\\y", { "error: that is not a usable file name" } },
        { ".", { "error: that is not a usable file name" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because a commit ends the rename even when it fails.
        tab_of(desktop).rename = apps::Rename { "docs", c.name };
        EXPECT_EQ(result_texts(desktop.commit_rename()), c.result);
        EXPECT_FALSE(tab_of(desktop).rename);
    }
    EXPECT_EQ(result_texts(desktop.commit_rename()), Texts { "error: nothing is being renamed" });
}

TEST(FilesCommands, Stars)
{
    auto desktop = manager({ folder("/home/u", { "photos/", "a.txt" }) });
    EXPECT_EQ(run(desktop, "star"), Texts { "error: nothing is selected" });
    tab_of(desktop).selected = 0;
    EXPECT_EQ(run(desktop, "star"), Texts {});
    // A star keeps the entry as written, slash included, but lookups ignore trailing slashes.
    // Without that the second "star" would add the folder again instead of removing it.
    EXPECT_EQ(desktop.starred, Texts { "/home/u/photos/" });
    EXPECT_TRUE(desktop.is_starred("/home/u/photos"));
    EXPECT_TRUE(desktop.is_starred("/home/u/photos//"));
    EXPECT_EQ(run(desktop, "star"), Texts {});
    EXPECT_TRUE(desktop.starred.empty());
    // By the shown index: a.txt is shown first.
    EXPECT_EQ(run(desktop, "star:0"), Texts {});
    EXPECT_EQ(desktop.starred, Texts { "/home/u/a.txt" });
    EXPECT_EQ(run(desktop, "star:2"), Texts { "error: entry not found" });

    // The 65th star pushes the oldest out.
    desktop.starred.clear();
    // New stars go to the front. Of /s0 to /s64 the first one added falls off the end, which
    // leaves /s1 last.
    for (int i = 0; i < 65; ++i)
        desktop.toggle_star(fmt::format("/s{}", i));
    EXPECT_EQ(desktop.starred.size(), 64u);
    EXPECT_EQ(desktop.starred.front(), "/s64");
    EXPECT_EQ(desktop.starred.back(), "/s1");

    // The starred list follows the stars, its selection kept on the same entry.
    desktop.starred = { "/x/b", "/x/a" };
    ASSERT_TRUE(desktop.files_command("starred"));
    auto& tab = tab_of(desktop);
    EXPECT_EQ(tab.entries, (Texts { "/x/b", "/x/a" }));
    tab.selected = 0;
    EXPECT_EQ(run(desktop, "star:0"), Texts {}); // /x/a is shown first
    // Taking the star from /x/a removes its row at once; /x/b stays at index 0 and stays selected.
    EXPECT_EQ(tab.entries, Texts { "/x/b" });
    EXPECT_EQ(tab.selected, 0u);
    // Now the selected entry itself loses its star and leaves the list, so the selection must go
    // too.
    EXPECT_EQ(run(desktop, "star"), Texts {});
    EXPECT_TRUE(tab.entries.empty());
    EXPECT_FALSE(tab.selected);
}

TEST(FilesCommands, ListsAndListings)
{
    auto desktop = manager({ folder("/home/u/d", { "x" }) });
    desktop.recents = { "/r/b.txt", "/r/.hidden" };
    tab_of(desktop).selected = 0;
    EXPECT_EQ(run(desktop, "recents"), Texts {});
    auto& tab = tab_of(desktop);
    EXPECT_EQ(tab.scope, FileScope::recents);
    // A list does not change the tab's folder; browsing can return to it.
    EXPECT_EQ(tab.path, "/home/u/d");
    EXPECT_EQ(tab.entries, (Texts { "/r/b.txt", "/r/.hidden" }));
    EXPECT_EQ(tab.display().size(), 2u); // hidden names show in the lists
    EXPECT_FALSE(tab.selected);
    // A list is filled from the desktop's own state, so reloading it asks for no listing.
    EXPECT_EQ(run(desktop, "reload"), Texts {});
    // The gallery shows a real folder and is reached by its own command, so it is refused as a
    // list.
    EXPECT_EQ(desktop.show_list(FileScope::gallery), std::unexpected<std::string>("not a list"));

    EXPECT_EQ(run(desktop, "gallery"), Texts { "list /home/u/Pictures w1 t0" });
    EXPECT_EQ(tab.scope, FileScope::gallery);
    EXPECT_EQ(tab.path, "/home/u/Pictures");
    EXPECT_EQ(run(desktop, "reload"), Texts { "list /home/u/Pictures w1 t0" });
    EXPECT_EQ(run(desktop, "quick-access"), Texts { "list /home/u w1 t0" });
    EXPECT_EQ(tab.scope, FileScope::quick_access);
    // The gallery and quick access moved the path, but neither was recorded.
    EXPECT_EQ(tab.history, Texts { "/home/u/d" });
    // Leaves the special scope for the plain folder at the path it had reached.
    EXPECT_EQ(run(desktop, "browse"), Texts { "list /home/u w1 t0" });
    EXPECT_EQ(tab.scope, FileScope::folder);

    // A home of slashes only has its pictures at the root.
    desktop.home = "//";
    EXPECT_EQ(run(desktop, "gallery"), Texts { "list /Pictures w1 t0" });
}

TEST(FilesCommands, OpeningAndRecents)
{
    auto desktop = manager({ folder("/home/u", { "docs/", "report.xlsx", "a.txt" }) });
    EXPECT_EQ(run(desktop, "open"), Texts { "error: nothing is selected" });
    tab_of(desktop).selected = 0;
    // A folder opens in the same tab, starts no application and does not count as recent.
    EXPECT_EQ(run(desktop, "open"), Texts { "list /home/u/docs w1 t0" });
    EXPECT_TRUE(desktop.recents.empty());

    // Every file opens in the text editor while no other application takes it.
    desktop = manager({ folder("/home/u", { "docs/", "report.xlsx", "a.txt" }) });
    // The first file is opened twice. It must move back to the front of the recents and not appear
    // a second time.
    for (std::size_t entry : { 1u, 2u, 1u }) {
        tab_of(desktop).selected = entry;
        // The launched editor took the focus, and the next command needs the file manager to have
        // it.
        desktop.focused = 1;
        auto launched = run(desktop, "open");
        // The launch used next_id and raised it by one, so the new window is the one before.
        auto id = desktop.next_id - 1;
        EXPECT_EQ(launched, Texts { fmt::format("read {} w{}", *tab_of(desktop).selected_path(), id) });
        EXPECT_EQ(desktop.windows.at(id).app_id, "editor");
        EXPECT_EQ(desktop.focused, id);
    }
    EXPECT_EQ(desktop.recents, (Texts { "/home/u/report.xlsx", "/home/u/a.txt" }));

    // Seventeen files keep the newest sixteen.
    std::vector<std::string> names;
    for (int i = 0; i < 17; ++i)
        names.push_back(fmt::format("f{:02}", i));
    desktop = manager({ folder("/d", names) });
    // The first file opened, f00, is pushed out by the seventeenth, so f01 is the oldest one left.
    for (std::size_t i = 0; i < names.size(); ++i) {
        desktop.focused = 1;
        tab_of(desktop).selected = i;
        ASSERT_TRUE(desktop.open_selection());
    }
    EXPECT_EQ(desktop.recents.size(), 16u);
    EXPECT_EQ(desktop.recents.front(), "/d/f16");
    EXPECT_EQ(desktop.recents.back(), "/d/f01");
}

TEST(FilesCommands, Paste)
{
    auto desktop = manager({ folder("/home/u", { "a.txt", "a (copy).txt", "x/" }) });
    EXPECT_EQ(run(desktop, "paste"), Texts { "error: the clipboard is empty" });
    // A clipboard that exists but names no files counts as holding a picture, not as empty.
    desktop.clipboard = apps::Clipboard {};
    EXPECT_EQ(run(desktop, "paste"), Texts { "error: the clipboard holds a picture, not files" });

    struct Case {
        const char* folder;
        Texts paths;
        bool cut;
        Texts result;
    };
    // A cut keeps its name, so a clash is an error; a copy gets a new name even where the old one
    // is free. The suffix goes before the last ending, as in "archive.tar (copy).gz", but the
    // leading dot of ".bashrc" starts no ending. As "a (copy).txt" is taken, the next try is "a
    // (copy) 2.txt". A path without a slash is a name by itself, one ending in a slash has none,
    // and cutting into the same folder is refused.
    const Case cases[] = {
        { "/home/u", { "/home/u/a.txt" }, true, { "error: a file of that name is already here" } },
        { "/home/u", { "/home/u/a.txt" }, false, { "copy /home/u/a.txt -> /home/u/a (copy) 2.txt w1", "list /home/u w1 t0" } },
        { "/home/u", { "/o/b.txt", "/o/archive.tar.gz", "/o/.bashrc", "/o/x", "noslash" }, false,
            { "copy /o/b.txt -> /home/u/b (copy).txt w1", "copy /o/archive.tar.gz -> /home/u/archive.tar (copy).gz w1",
                "copy /o/.bashrc -> /home/u/.bashrc (copy) w1", "copy /o/x -> /home/u/x (copy) w1",
                "copy noslash -> /home/u/noslash (copy) w1", "list /home/u w1 t0" } },
        { "/", { "/o/b.txt" }, true, { "move /o/b.txt -> /b.txt w1", "list / w1 t0" } },
        { "/home/u/", { "/o/b.txt" }, true, { "move /o/b.txt -> /home/u/b.txt w1", "list /home/u/ w1 t0" } },
        { "/home/u", { "/o/" }, false, { "error: clipboard entry has no name" } },
        { "/home/u", { "/home/u/b" }, true, { "error: that is already here" } },
        // A second path failing gives only its error.
        { "/home/u", { "/o/b.txt", "/o/x" }, true, { "error: a file of that name is already here" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.paths.front());
        // A fresh desktop for each case, since a paste that succeeds may use up the clipboard.
        desktop = manager({ folder(c.folder, { "a.txt", "a (copy).txt", "x/" }) });
        desktop.clipboard = apps::Clipboard::make(c.paths, c.cut);
        // Kept to compare with afterwards: a copy can be pasted again, and a failed cut can be
        // tried again.
        auto clipboard = desktop.clipboard;
        EXPECT_EQ(run(desktop, "paste"), c.result);
        // A failure gives a single text, so looking at the first one is enough.
        bool failed = c.result.front().starts_with("error");
        // A cut clipboard is used up by a paste that succeeds, and only then.
        EXPECT_EQ(desktop.clipboard, c.cut && !failed ? std::nullopt : clipboard);
    }
}

} // namespace
