/*
 * Hands finished results to a DesktopState and checks where they end up. directory_listed fills
 * one tab of a file manager window according to the tab's scope, and deliver_to_terminal appends
 * an entry to a transcript or, given nullopt, empties it. Both tests start from the same four
 * windows, and a delivery to the wrong kind of window or a missing one comes back as an error
 * text.
 */
#include <gtest/gtest.h>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "stand_in_app.hpp"

namespace {

namespace apps = hv::applications;
using apps::AppState;
using apps::DesktopState;
using apps::FileRow;
using apps::FileScope;

// Every row gets size 7, so a test can tell a row taken from the listing from one made out of a
// bare path, which has no size.
std::vector<FileRow> listing(std::initializer_list<const char*> names)
{
    std::vector<FileRow> rows;
    for (auto* name : names) {
        auto row = apps::row_from_name(name);
        row.size = 7;
        rows.push_back(std::move(row));
    }
    return rows;
}

// A desktop with a file manager (window 0, two tabs), an editor (1) and two terminals (2, 3).
DesktopState desktop_with_windows()
{
    // Window ids follow the order of the launches, starting at 0, and the tests address windows by
    // these numbers, so the order must stay.
    DesktopState desktop;
    desktop.launch("files", "/home/u").value();
    std::get<AppState::Files>(desktop.windows.at(0).state.value).tabs.push_back(apps::FileTab::at("/home/u/"));
    desktop.launch("editor", "").value();
    desktop.launch("terminal", "").value();
    desktop.launch("terminal", "").value();
    return desktop;
}

apps::FileTab& tab(DesktopState& desktop, std::size_t index) { return std::get<AppState::Files>(desktop.windows.at(0).state.value).tabs.at(index); }

TEST(Delivery, ListingsByScope)
{
    auto desktop = desktop_with_windows();
    desktop.starred = { "/home/u/Music/", "/home/u/a.txt" };
    desktop.recents = { "/home/u/a.txt", "/home/u/b.png" };
    auto& first = tab(desktop, 0);
    // Set beforehand so that the check below can see the delivery drop both the selection and the
    // rename in progress.
    first.selected = 1;
    first.rename = apps::Rename { "x", "y" };
    ASSERT_TRUE(desktop.directory_listed(0, 0, listing({ "b.txt", "Music/", "a.txt" })));
    EXPECT_EQ(first.entries, (std::vector<std::string> { "Music/", "a.txt", "b.txt" }));
    EXPECT_EQ(first.row(0)->size, 7u);
    EXPECT_FALSE(first.selected || first.rename);

    auto& second = tab(desktop, 1);
    second.scope = FileScope::quick_access;
    // Of the listed names the tab keeps the well-known folders, so "Other/" and "x.txt" are
    // dropped. Starred and recent files follow, all as full paths. Music is listed and starred,
    // and a.txt is starred and recent, yet each appears once.
    ASSERT_TRUE(desktop.directory_listed(0, 1, listing({ "Videos/", "Desktop/", "Music/", "Other/", "x.txt" })));
    EXPECT_EQ(second.entries, (std::vector<std::string> { "/home/u/Desktop/", "/home/u/Music/", "/home/u/Videos/", "/home/u/a.txt", "/home/u/b.png" }));
    EXPECT_EQ(second.row(1)->size, 7u);   // copied from the listed folder
    // a.txt was not in this listing, so there was no row to copy a size from.
    EXPECT_EQ(second.row(3)->size, std::nullopt);
    EXPECT_EQ(desktop.recents.size(), 2u);

    second.scope = FileScope::gallery;
    // The gallery keeps picture files only: "JPG" counts despite its capitals, while "Pics.png/"
    // is a folder and is dropped.
    ASSERT_TRUE(desktop.directory_listed(0, 1, listing({ "p.JPG", "Pics.png/", "notes.txt", "a.gif" })));
    EXPECT_EQ(second.entries, (std::vector<std::string> { "a.gif", "p.JPG" }));

    second.scope = FileScope::recents;
    // A listing that arrives for a recents tab is accepted but leaves the entries as they were.
    ASSERT_TRUE(desktop.directory_listed(0, 1, listing({ "z.png" })));
    EXPECT_EQ(second.entries, (std::vector<std::string> { "a.gif", "p.JPG" }));

    EXPECT_EQ(desktop.directory_listed(0, 2, {}).error(), "tab not found");
    EXPECT_EQ(desktop.directory_listed(1, 0, {}).error(), "window is not a file manager");
    EXPECT_EQ(desktop.directory_listed(9, 0, {}).error(), "window not found");

    // A native window is handed the names; an application without a listing refuses.
    apps::StandInMember mail { apps::AppTag::mail, apps::testing::stand_in_member() };
    desktop.windows.at(1).state.value = apps::NativeApp::make(apps::AppTag::mail, apps::testing::StandInApp {});
    EXPECT_EQ(desktop.directory_listed(1, 0, listing({ "a" })).error(), "window is not a file manager");
}

TEST(Delivery, TerminalEntries)
{
    auto desktop = desktop_with_windows();
    desktop.prompt = "u@box:/srv$";
    // The transcript holds 200 entries. The 201st delivery pushes out command "0", so the first
    // one left is "1".
    for (int i = 0; i < 201; ++i)
        ASSERT_TRUE(desktop.deliver_to_terminal(2, apps::TerminalEntry { .command = std::to_string(i) }));
    auto& terminal = std::get<AppState::Terminal>(desktop.windows.at(2).state.value);
    ASSERT_EQ(terminal.transcript.size(), 200u);
    EXPECT_EQ(terminal.transcript.front().command, "1");
    EXPECT_EQ(terminal.transcript.back().command, "200");
    // The delivery went to window 2, yet window 3 has the prompt as well: each delivery hands the
    // desktop's prompt to both terminals.
    EXPECT_EQ(std::get<AppState::Terminal>(desktop.windows.at(3).state.value).prompt, "u@box:/srv$");

    terminal.scroll = 5;
    // With an empty desktop prompt the terminals fall back to "$".
    desktop.prompt.clear();
    ASSERT_TRUE(desktop.deliver_to_terminal(2, std::nullopt));
    EXPECT_TRUE(terminal.transcript.empty());
    EXPECT_EQ(terminal.scroll, 0u);
    EXPECT_EQ(std::get<AppState::Terminal>(desktop.windows.at(3).state.value).prompt, "$");

    // A refused delivery must not spread the new prompt, so the terminal still shows "$"
    // afterwards.
    desktop.prompt = "changed";
    EXPECT_EQ(desktop.deliver_to_terminal(1, std::nullopt).error(), "window is not a terminal");
    EXPECT_EQ(desktop.deliver_to_terminal(9, std::nullopt).error(), "window not found");
    EXPECT_EQ(terminal.prompt, "$");
}

} // namespace
