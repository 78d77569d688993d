// The file manager's operations on the desktop state: finding the focused tab, the home
// and trash folders, showing folders with their history, the recents and starred lists
// and the quick-access and gallery listings, resolving entries, stars, opening the
// selection, restoring from the trash, committing a rename and pasting the clipboard.
#include <algorithm>

#include <fmt/format.h>

#include "file_manager.hpp"
#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"

namespace hv::applications {

using file_manager::fail;
using file_manager::listing;
using file_manager::reset_view;
using file_manager::Result;

namespace {

constexpr std::size_t max_history = 64;
constexpr std::size_t max_recents = 16;
constexpr std::size_t max_starred = 64;

// The scopes whose entries are full paths.
bool holds_paths(FileScope scope) { return scope == FileScope::recents || scope == FileScope::starred || scope == FileScope::quick_access; }

bool is_folder_entry(std::string_view entry) { return !entry.empty() && entry.back() == '/'; }

// A name a file can take: not empty, not "." or "..", no "/" or "\", at most 64
// characters.
bool usable_file_name(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos
        && utf8::count(name) <= DesktopState::max_file_field_characters;
}

// The tab a focused file manager reads or changes when its active index lies past the
// tabs: the first for reading, the last for changing.
enum class Fallback : bool { first, last };

// The focused window's file-manager content, const with a const desktop.
template <typename Desktop>
auto files_in(Desktop& desktop) -> Result<decltype(std::get_if<AppState::Files>(&desktop.windows.begin()->second.state.value))>
{
    if (!desktop.focused)
        return fail("no focused window");
    auto found = desktop.windows.find(*desktop.focused);
    if (found == desktop.windows.end())
        return fail("window not found");
    auto* files = std::get_if<AppState::Files>(&found->second.state.value);
    if (!files)
        return fail("not a file manager");
    return files;
}

} // namespace

namespace file_manager {

void reset_view(FileTab& tab)
{
    tab.entries.clear();
    tab.rows.clear();
    tab.selected.reset();
    tab.query.clear();
    tab.stop_editing();
}

Result<ActiveTab> active_tab(DesktopState& desktop)
{
    auto focused = HV_TRY(desktop.focused_files());
    auto& files = *focused.files;
    if (files.active >= files.tabs.size())
        return fail("tab not found");
    return ActiveTab { &files.tabs[files.active], focused.window, files.active };
}

} // namespace file_manager

namespace {

// The index of the tab a focused file manager reads or changes.
Result<std::size_t> focused_index(const AppState::Files& files, Fallback fallback)
{
    if (files.tabs.empty())
        return fail("not a file manager");
    if (files.active < files.tabs.size())
        return files.active;
    return fallback == Fallback::first ? std::size_t(0) : files.tabs.size() - 1;
}

} // namespace

std::string DesktopState::home_folder() const { return normalize_folder(home); }

std::string DesktopState::trash_folder() const { return std::string(entry_name(home)) + "/.local/share/Trash/files"; }

std::expected<DesktopState::FocusedFiles, std::string> DesktopState::focused_files()
{
    auto* files = HV_TRY(files_in(*this));
    return FocusedFiles { files, *focused };
}

std::expected<const FileTab*, std::string> DesktopState::focused_tab() const
{
    auto* files = HV_TRY(files_in(*this));
    return &files->tabs[HV_TRY(focused_index(*files, Fallback::first))];
}

std::expected<FileTab*, std::string> DesktopState::focused_tab_mut()
{
    auto* files = HV_TRY(focused_files()).files;
    return &files->tabs[HV_TRY(focused_index(*files, Fallback::last))];
}

std::expected<AppEffects, std::string> DesktopState::show_folder(std::string_view given, History history)
{
    // 1. The folder in normal form.
    auto folder = normalize_folder(given);

    // 2. The active tab.
    auto at = HV_TRY(file_manager::active_tab(*this));
    auto& tab = *at.tab;

    // 3. The tab shows the folder, nothing listed or edited yet.
    tab.path = folder;
    reset_view(tab);
    tab.scope = FileScope::folder;

    // 4. The history: the forward part dropped, the folder added unless it is already
    //    the newest, the oldest dropped past 64.
    if (history == History::record) {
        if (tab.position < tab.history.size())
            tab.history.resize(tab.position + 1);
        if (tab.history.empty() || tab.history.back() != folder) {
            tab.history.push_back(folder);
            tab.position = tab.history.size() - 1;
        }
        if (tab.history.size() > max_history) {
            auto removed = tab.history.size() - max_history;
            tab.history.erase(tab.history.begin(), tab.history.begin() + static_cast<std::ptrdiff_t>(removed));
            tab.position = tab.position > removed ? tab.position - removed : 0;
        }
    }

    // 5. The listing.
    return AppEffects { listing(std::move(folder), at.window, at.index) };
}

std::expected<AppEffects, std::string> DesktopState::show_list(FileScope scope)
{
    if (scope != FileScope::recents && scope != FileScope::starred)
        return fail("not a list");
    auto paths = scope == FileScope::recents ? recents : starred;
    auto* tab = HV_TRY(focused_tab_mut());
    tab->scope = scope;
    reset_view(*tab);
    tab->set_names(std::move(paths));
    return AppEffects {};
}

std::expected<AppEffects, std::string> DesktopState::show_listed(FileScope scope, std::string path)
{
    auto at = HV_TRY(file_manager::active_tab(*this));
    auto& tab = *at.tab;
    tab.scope = scope;
    tab.path = path;
    reset_view(tab);
    return AppEffects { listing(std::move(path), at.window, at.index) };
}

std::expected<std::string, std::string> DesktopState::tab_entry(std::optional<std::size_t> shown) const
{
    // 1. The focused tab.
    auto* tab = HV_TRY(focused_tab());

    // 2. The entry shown at the index, or the selected one.
    std::size_t index = 0;
    if (shown) {
        auto rows = tab->display();
        if (*shown >= rows.size())
            return fail("entry not found");
        index = rows[*shown];
    } else {
        if (!tab->selected)
            return fail("nothing is selected");
        index = *tab->selected;
    }

    // 3. It must be an entry.
    if (index >= tab->entries.size())
        return fail("entry not found");

    // 4-5. The path: the entry itself in the lists, else inside the folder; a folder
    //      keeps its mark.
    auto& entry = tab->entries[index];
    auto name = entry_name(entry);
    auto path = holds_paths(tab->scope) ? std::string(name) : tab->child(name);
    if (is_folder_entry(entry))
        path += '/';
    return path;
}

bool DesktopState::is_starred(std::string_view path) const
{
    auto wanted = entry_name(path);
    return std::ranges::any_of(starred, [&](const std::string& star) { return entry_name(star) == wanted; });
}

void DesktopState::toggle_star(std::string_view path)
{
    if (is_starred(path)) {
        auto wanted = entry_name(path);
        std::erase_if(starred, [&](const std::string& star) { return entry_name(star) == wanted; });
        return;
    }
    starred.insert(starred.begin(), std::string(path));
    if (starred.size() > max_starred)
        starred.resize(max_starred);
}

std::expected<AppEffects, std::string> DesktopState::refresh_starred_view()
{
    auto* files = HV_TRY(focused_files()).files;
    auto& tab = files->tabs[HV_TRY(focused_index(*files, Fallback::first))];
    if (tab.scope != FileScope::starred)
        return AppEffects {};
    std::optional<std::string> kept;
    if (tab.selected && *tab.selected < tab.entries.size())
        kept = tab.entries[*tab.selected];
    tab.set_names(starred);
    tab.selected.reset();
    if (kept) {
        auto found = std::ranges::find(tab.entries, *kept);
        if (found != tab.entries.end())
            tab.selected = static_cast<std::size_t>(found - tab.entries.begin());
    }
    return AppEffects {};
}

std::expected<AppEffects, std::string> DesktopState::open_selection()
{
    // 1-2. The selected entry and its path.
    auto* tab = HV_TRY(focused_tab());
    if (!tab->selected || *tab->selected >= tab->entries.size())
        return fail("nothing is selected");
    auto path = tab->selected_path();
    if (!path)
        return fail("nothing is selected");
    auto entry = tab->entries[*tab->selected];

    // 3. A folder is shown.
    if (is_folder_entry(entry))
        return show_folder(*path, History::record);

    // 4. A file goes first in the recents, even when its launch then fails.
    std::erase(recents, *path);
    recents.insert(recents.begin(), *path);
    if (recents.size() > max_recents)
        recents.resize(max_recents);

    // 5. It opens in the application that takes it.
    return HV_TRY(launch(opener(entry), *path)).effects;
}

std::expected<AppEffects, std::string> DesktopState::restore_row(std::optional<std::size_t> shown)
{
    // 1. The tab must show the trash.
    auto trash = trash_folder();
    if (!HV_TRY(focused_tab())->in_trash(trash))
        return fail("this view is not the trash");

    // 2. The item's place in the trash.
    auto path = HV_TRY(tab_entry(shown));

    // 3. The active tab.
    auto at = HV_TRY(file_manager::active_tab(*this));

    // 4. The restore, then the trash listed again.
    return AppEffects {
        AppEffect::RestorePath { .path = std::string(entry_name(path)), .window = at.window },
        listing(std::move(trash), at.window, at.index),
    };
}

std::expected<AppEffects, std::string> DesktopState::commit_rename()
{
    // 1. The active tab.
    auto at = HV_TRY(file_manager::active_tab(*this));

    // 2. The rename ends here, whatever follows.
    auto rename = std::exchange(at.tab->rename, std::nullopt);
    if (!rename)
        return fail("nothing is being renamed");

    // 3-4. The new name, trimmed, must be usable.
    auto name = utf8::trim_white_space(rename->name);
    if (!usable_file_name(name))
        return fail("that is not a usable file name");

    // 5. An unchanged name asks for nothing.
    if (name == rename->from)
        return AppEffects {};

    // 6. No entry of the tab may have the name already.
    for (auto& entry : at.tab->entries) {
        if (entry_name(entry) == name)
            return fail("a file of that name is already here");
    }

    // 7. The move, then a new listing of the tab.
    return AppEffects {
        AppEffect::MovePath { .from = at.tab->child(rename->from), .to = at.tab->child(name), .window = at.window },
        listing(at.tab->path, at.window, at.index),
    };
}

std::expected<AppEffects, std::string> DesktopState::paste()
{
    // 1-2. A clipboard of paths.
    if (!clipboard)
        return fail("the clipboard is empty");
    if (clipboard->paths.empty())
        return fail("the clipboard holds a picture, not files");

    // 3. The active tab, showing a folder.
    auto at = HV_TRY(file_manager::active_tab(*this));
    auto& tab = *at.tab;
    if (tab.scope != FileScope::folder)
        return fail("this view is not a folder");

    // 4. One move or copy per path, into the folder ("" for the root).
    auto folder = entry_name(tab.path);
    bool cut = clipboard->cut;
    EntryNames taken(tab.entries);
    AppEffects effects;
    for (auto& path : clipboard->paths) {
        // 4.1. The name after the last "/".
        auto slash = path.rfind('/');
        auto name = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
        if (name.empty())
            return fail("clipboard entry has no name");

        std::string target;
        if (cut) {
            // 4.3. A move keeps the name, which must be free.
            if (taken.contains(name))
                return fail("a file of that name is already here");
            target = fmt::format("{}/{}", folder, name);
        } else {
            // 4.2, 4.4. A copy takes a free "<stem> (copy)" name, the extension kept.
            auto dot = name.rfind('.');
            bool split = dot != std::string_view::npos && dot != 0;
            auto stem = split ? name.substr(0, dot) : name;
            auto extension = split ? name.substr(dot) : std::string_view();
            target = fmt::format("{}/{}", folder, free_name(taken, fmt::format("{} (copy)", stem), extension));
        }

        // 4.5. Nothing goes onto itself.
        if (target == path)
            return fail("that is already here");

        // 4.6. The effect.
        if (cut)
            effects.push_back(AppEffect::MovePath { .from = path, .to = std::move(target), .window = at.window });
        else
            effects.push_back(AppEffect::CopyPath { .from = path, .to = std::move(target), .window = at.window });
    }

    // 5-6. A cut clipboard is used up; the folder is listed again.
    if (cut)
        clipboard.reset();
    effects.push_back(listing(tab.path, at.window, at.index));
    return effects;
}

} // namespace hv::applications
