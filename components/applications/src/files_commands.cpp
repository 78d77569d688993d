// The file manager's commands: the text after "files-" of a control id, dispatched by
// exact name or by prefix ("sort:", "tab:", ...) onto the focused file manager's tabs.
// Arguments are checked before the focus, so "unknown sort key", "invalid tab" and
// "invalid entry" win over "no focused window".
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "file_manager.hpp"
#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/base/decimal.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"

namespace hv::applications {

using file_manager::fail;
using file_manager::listing;
using file_manager::Result;

namespace {

using History = DesktopState::History;
using Effects = Result<AppEffects>;

// Only new_tab checks this limit, before it adds: a window with 16 tabs refuses the 17th.
constexpr std::size_t max_tabs = 16;

// The parent of a folder: the part before its last "/", "/" at the top.
std::string parent_of(std::string_view path)
{
    // The folder mark at the end goes first, or the last "/" found would be that mark and the
    // folder would come out as its own parent.
    auto trimmed = entry_name(path);
    auto slash = trimmed.rfind('/');
    // A slash at 0 leaves an empty prefix, so "/home" gives "/"; "/home/docs" has its last slash
    // at 5 and gives "/home". A path without any slash also ends at the root.
    if (slash == std::string_view::npos || slash == 0)
        return "/";
    return std::string(trimmed.substr(0, slash));
}

// Names match exactly, case included; an empty result makes files_command refuse the command
// before any window is looked up.
std::optional<SortKey> sort_key(std::string_view text)
{
    if (text == "name")
        return SortKey::name;
    if (text == "kind")
        return SortKey::kind;
    if (text == "size")
        return SortKey::size;
    if (text == "date" || text == "modified")
        return SortKey::modified;
    return std::nullopt;
}

// The active tab, which must show a folder.
Result<file_manager::ActiveTab> folder_tab(DesktopState& desktop)
{
    // An active index past the tabs fails here, whereas focused_tab falls back to the first tab.
    // Callers can therefore use at.index for the listing they request.
    auto at = HV_TRY(file_manager::active_tab(desktop));
    if (at.tab->scope != FileScope::folder)
        return fail("this view is not a folder");
    return at;
}

enum class Step : bool { back, forward };

// Moves one step through the tab's history and shows that folder, the history kept.
Effects step_history(DesktopState& desktop, Step step)
{
    auto at = HV_TRY(file_manager::active_tab(desktop));
    auto& tab = *at.tab;
    // The target must be an entry of the history; an imported position past it has none.
    bool back = step == Step::back;
    auto position = tab.position;
    // The indexes are unsigned, so position > 0 must be tested before the subtraction, or 0 - 1
    // would wrap. With 3 entries, position 3 may still go back to 2, but position 5 may not, since
    // 4 is no entry.
    bool exists = back ? position > 0 && position - 1 < tab.history.size() : position < tab.history.size() && position + 1 < tab.history.size();
    if (!exists)
        return fail(back ? "no earlier folder" : "no later folder");
    tab.position = back ? position - 1 : position + 1;
    tab.path = tab.history[tab.position];
    // The selection is an index into the old folder's entries and the query filtered them, so both
    // go before the new listing is requested.
    file_manager::reset_view(tab);
    // The step may start from recents or another list; without this the tab would keep that scope
    // while its path names a folder.
    tab.scope = FileScope::folder;
    return AppEffects { listing(tab.path, at.window, at.index) };
}

Effects show_parent(DesktopState& desktop)
{
    // The parent is a string of its own, so it stays valid when show_folder overwrites the tab's
    // path. At the top the parent is "/" again, which show_folder does not record twice in a row.
    auto parent = parent_of(HV_TRY(desktop.focused_tab())->path);
    return desktop.show_folder(parent, History::record);
}

Effects reload(DesktopState& desktop)
{
    auto* tab = HV_TRY(desktop.focused_tab());
    // Recents and starred are refilled from the desktop state and need no listing effect; the
    // other scopes request one for the tab's path. Every case also resets the view, so selection
    // and query are lost.
    switch (tab->scope) {
    case FileScope::recents:
    case FileScope::starred:
        return desktop.show_list(tab->scope);
    case FileScope::quick_access:
    case FileScope::gallery:
        return desktop.show_listed(tab->scope, tab->path);
    case FileScope::folder:
        break;
    }
    // History::keep leaves the forward part in place; recording would cut it off at the current
    // position.
    return desktop.show_folder(tab->path, History::keep);
}

Effects sort_by(DesktopState& desktop, SortKey key)
{
    auto* tab = HV_TRY(desktop.focused_tab_mut());
    // Choosing the current key again flips the direction, and a new key starts ascending: from
    // name, "sort:size" sorts by size ascending, and a second "sort:size" makes it descending.
    if (tab->sort == key) {
        tab->descending = !tab->descending;
    } else {
        tab->sort = key;
        tab->descending = false;
    }
    return AppEffects {};
}

Effects new_tab(DesktopState& desktop)
{
    auto focused = HV_TRY(desktop.focused_files());
    auto& files = *focused.files;
    if (files.tabs.size() >= max_tabs)
        return fail("tab limit reached");
    auto tab = FileTab::at(desktop.home_folder());
    // The new tab takes over the active tab's view; an active index past the tabs has none to
    // give, so the list view is used.
    tab.view = files.active < files.tabs.size() ? files.tabs[files.active].view : FileView::list;
    // Copied before the tab is moved into the vector, because the listing below still needs the
    // path.
    auto path = tab.path;
    files.tabs.push_back(std::move(tab));
    files.active = files.tabs.size() - 1;
    return AppEffects { listing(std::move(path), focused.window, files.active) };
}

Effects select_tab(DesktopState& desktop, std::size_t index)
{
    auto focused = HV_TRY(desktop.focused_files());
    auto& files = *focused.files;
    // Checked before active changes, so a refused index leaves the current tab selected.
    if (index >= files.tabs.size())
        return fail("tab not found");
    files.active = index;
    return AppEffects { listing(files.tabs[index].path, focused.window, index) };
}

Effects close_tab(DesktopState& desktop, std::size_t index)
{
    auto focused = HV_TRY(desktop.focused_files());
    auto& files = *focused.files;
    if (index >= files.tabs.size())
        return fail("tab not found");
    // A file manager is not left without tabs: closing the last one closes its window. The files
    // reference points into that window, so the function returns without touching it again.
    if (files.tabs.size() == 1) {
        HV_TRY(desktop.close(focused.window));
        return AppEffects {};
    }
    files.tabs.erase(files.tabs.begin() + static_cast<std::ptrdiff_t>(index));
    // Tabs after the closed one move down by one, so the active index follows its tab: with active
    // 2, closing tab 0 makes it 1. The decrement cannot wrap, as active is greater than index
    // here.
    if (index < files.active)
        --files.active;
    // Closing the active tab selects the one that takes its place, or the new last one: closing
    // tab 3 of 4 while it is active gives min(3, 2) = 2.
    files.active = std::min(files.active, files.tabs.size() - 1);
    return AppEffects {};
}

// Only the clipboard changes here, even for a cut; paste later reads the flag to choose between
// moving and copying. There is no scope check, so a selection in recents or starred can be copied
// too.
Effects copy_selection(DesktopState& desktop, bool cut)
{
    auto path = HV_TRY(desktop.focused_tab())->selected_path();
    if (!path)
        return fail("nothing is selected");
    desktop.clipboard = Clipboard::make({ std::move(*path) }, cut);
    return AppEffects {};
}

Effects begin_rename(DesktopState& desktop)
{
    auto* tab = HV_TRY(desktop.focused_tab_mut());
    if (tab->scope != FileScope::folder)
        return fail("this view is not a folder");
    // The selection is a bare index that may lie past the entries, so it is checked before it is
    // used to read one.
    if (!tab->selected || *tab->selected >= tab->entries.size())
        return fail("nothing is selected");
    // Without the folder mark, since commit_rename refuses any name that holds a "/": "Docs/" is
    // edited as "Docs".
    auto name = std::string(entry_name(tab->entries[*tab->selected]));
    // One field is edited at a time; the query itself stays. The search command does the reverse
    // and drops a rename without committing it.
    tab->searching = false;
    // The field edits name, while from keeps the old name for commit_rename to detect an unchanged
    // name and to build the source path.
    tab->rename = Rename { .from = name, .name = name };
    return AppEffects {};
}

enum class Made : bool { folder, file };

// A new folder or empty file under a free name in the active tab's folder.
Effects create_entry(DesktopState& desktop, Made made, std::string_view stem, std::string_view extension)
{
    auto at = HV_TRY(folder_tab(desktop));
    // The name is free among the entries the tab holds, which is its last listing rather than a
    // fresh look at the folder.
    auto path = at.tab->child(free_name(at.tab->entries, stem, extension));
    // Both branches are wrapped in AppEffect because the conditional operator needs one common
    // type. Only the chosen branch runs, so path is moved from once.
    AppEffect create = made == Made::folder ? AppEffect(AppEffect::CreateDirectory { .path = std::move(path), .window = at.window })
                                            : AppEffect(AppEffect::CreateFile { .path = std::move(path), .window = at.window });
    // The listing comes after the creation so that it can include the new entry.
    return AppEffects { std::move(create), listing(at.tab->path, at.window, at.index) };
}

Effects move_to_trash(DesktopState& desktop)
{
    auto at = HV_TRY(folder_tab(desktop));
    auto selected = at.tab->selected_path();
    if (!selected)
        return fail("nothing is selected");
    auto trash = desktop.trash_folder();
    // The added "/" limits the prefix test to what lies inside the trash: a sibling folder whose
    // name merely begins like the trash's is not matched.
    if (*selected == trash || selected->starts_with(trash + "/"))
        return fail("that is already in the trash");
    return AppEffects {
        AppEffect::TrashPath { .path = std::move(*selected), .trash = std::move(trash), .window = at.window },
        listing(at.tab->path, at.window, at.index),
    };
}

Effects empty_trash(DesktopState& desktop)
{
    auto at = HV_TRY(file_manager::active_tab(desktop));
    auto trash = desktop.trash_folder();
    if (!at.tab->in_trash(trash))
        return fail("this view is not the trash");
    // Judged by the entries the tab holds, so a tab whose listing has been reset counts as empty.
    if (at.tab->entries.empty())
        return fail("the trash is already empty");
    return AppEffects { AppEffect::EmptyTrash { .window = at.window }, listing(std::move(trash), at.window, at.index) };
}

Effects star(DesktopState& desktop, std::optional<std::size_t> shown)
{
    // A given number counts the rows as displayed, which tab_entry maps to an entry; without one
    // the selection is used. The path is an own string, resolved before the refresh can replace
    // the entries.
    auto path = HV_TRY(desktop.tab_entry(shown));
    desktop.toggle_star(path);
    // Rebuilds the tab only when it shows the starred list, keeping the selection if its entry is
    // still there.
    return desktop.refresh_starred_view();
}

// The commands without argument, compared whole.
struct Command {
    std::string_view name;
    // A plain function pointer, so the table's lambdas must not capture anything.
    Effects (*run)(DesktopState&);
};

constexpr auto commands = std::to_array<Command>({
    { "up", show_parent },
    { "parent", show_parent },
    { "root", [](DesktopState& d) { return d.show_folder("/", History::record); } },
    { "home", [](DesktopState& d) { return d.show_folder(d.home_folder(), History::record); } },
    { "trash", [](DesktopState& d) { return d.show_folder(d.trash_folder(), History::record); } },
    { "back", [](DesktopState& d) { return step_history(d, Step::back); } },
    { "forward", [](DesktopState& d) { return step_history(d, Step::forward); } },
    { "browse", [](DesktopState& d) -> Effects { return d.show_folder(HV_TRY(d.focused_tab())->path, History::keep); } },
    { "reload", reload },
    { "recents", [](DesktopState& d) { return d.show_list(FileScope::recents); } },
    { "starred", [](DesktopState& d) { return d.show_list(FileScope::starred); } },
    { "gallery", [](DesktopState& d) { return d.show_listed(FileScope::gallery, std::string(entry_name(d.home_folder())) + "/Pictures"); } },
    { "quick-access", [](DesktopState& d) { return d.show_listed(FileScope::quick_access, d.home_folder()); } },
    { "view", [](DesktopState& d) -> Effects {
         auto* tab = HV_TRY(d.focused_tab_mut());
         // Any view other than the list turns into the list.
         tab->view = tab->view == FileView::list ? FileView::grid : FileView::list;
         return AppEffects {};
     } },
    { "hidden", [](DesktopState& d) -> Effects {
         auto* tab = HV_TRY(d.focused_tab_mut());
         tab->show_hidden = !tab->show_hidden;
         return AppEffects {};
     } },
    { "search", [](DesktopState& d) -> Effects {
         auto* tab = HV_TRY(d.focused_tab_mut());
         tab->rename.reset();
         tab->searching = true;
         return AppEffects {};
     } },
    { "search-clear", [](DesktopState& d) -> Effects {
         auto* tab = HV_TRY(d.focused_tab_mut());
         // Enter ends the typing but leaves the query filtering, so either a query or an open
         // search field is something to clear.
         if (tab->query.empty() && !tab->searching)
             return fail("no search to clear");
         tab->query.clear();
         tab->searching = false;
         return AppEffects {};
     } },
    { "newtab", new_tab },
    { "open", [](DesktopState& d) { return d.open_selection(); } },
    { "copy", [](DesktopState& d) { return copy_selection(d, false); } },
    { "cut", [](DesktopState& d) { return copy_selection(d, true); } },
    { "paste", [](DesktopState& d) { return d.paste(); } },
    { "rename", begin_rename },
    { "new-folder", [](DesktopState& d) { return create_entry(d, Made::folder, "New folder", ""); } },
    { "new-file", [](DesktopState& d) { return create_entry(d, Made::file, "Untitled", ".txt"); } },
    { "delete", move_to_trash },
    { "move-to-trash", move_to_trash },
    { "empty-trash", empty_trash },
    { "restore", [](DesktopState& d) { return d.restore_row(std::nullopt); } },
    { "star", [](DesktopState& d) { return star(d, std::nullopt); } },
});

// The commands whose argument is a number, and their refusal of anything else.
struct Numbered {
    // The colon is part of the prefix, which keeps "star:2" apart from the whole names "star" and
    // "starred".
    std::string_view prefix;
    std::string_view invalid;
    Effects (*run)(DesktopState&, std::size_t);
};

constexpr auto numbered_commands = std::to_array<Numbered>({
    { "tab:", "invalid tab", select_tab },
    { "closetab:", "invalid tab", close_tab },
    { "star:", "invalid entry", [](DesktopState& d, std::size_t shown) { return star(d, shown); } },
    { "restore:", "invalid entry", [](DesktopState& d, std::size_t shown) { return d.restore_row(shown); } },
});

} // namespace

std::expected<AppEffects, std::string> DesktopState::files_command(std::string_view command)
{
    // Commands with an argument: a fixed prefix, the argument checked first.
    auto argument = [&](std::string_view prefix) -> std::optional<std::string_view> {
        // A bare prefix still matches and yields an empty argument, so "sort:" ends in "unknown
        // sort key" rather than in the unknown command message.
        if (!command.starts_with(prefix))
            return std::nullopt;
        return command.substr(prefix.size());
    };
    if (auto path = argument("location:"))
        return show_folder(*path, History::record);
    if (auto key = argument("sort:")) {
        auto sort = sort_key(*key);
        if (!sort)
            return fail("unknown sort key");
        return sort_by(*this, *sort);
    }
    for (auto& numbered : numbered_commands) {
        if (auto index = argument(numbered.prefix)) {
            // For "closetab:2" the prefix "tab:" does not match, "closetab:" does, and "2" closes
            // the third tab, as indexes start at 0.
            auto number = parse_decimal(*index);
            if (!number)
                return fail(std::string(numbered.invalid));
            return numbered.run(*this, *number);
        }
    }

    // Commands without argument, by their whole name.
    auto found = std::ranges::find(commands, command, &Command::name);
    // The command is echoed in the message, so ill-formed UTF-8 in it is repaired first.
    if (found == commands.end())
        return fail(fmt::format("unknown file manager command {}", utf8::lossy(command)));
    return found->run(*this);
}

} // namespace hv::applications
