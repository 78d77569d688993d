// The file manager's part of the desktop state: the home and trash folders, committing
// a rename, and the file-manager commands that act on the focused window's active tab.
#include <fmt/format.h>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"

namespace hv::applications {

namespace {

template <typename T>
using Result = std::expected<T, std::string>;

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

// The focused file manager and its active tab.
struct FocusedTab {
    std::uint64_t window;
    std::size_t index;
    FileTab* tab;
};

Result<FocusedTab> focused_active_tab(DesktopState& desktop)
{
    if (!desktop.focused)
        return fail("no focused window");
    auto found = desktop.windows.find(*desktop.focused);
    if (found == desktop.windows.end())
        return fail("window not found");
    auto* files = std::get_if<AppState::Files>(&found->second.state.value);
    if (!files)
        return fail("not a file manager");
    if (files->active >= files->tabs.size())
        return fail("tab not found");
    return FocusedTab { found->first, files->active, &files->tabs[files->active] };
}

// A name a file can take: not empty, not "." or "..", no "/" or "\", at most 64
// characters.
bool usable_file_name(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos
        && utf8::count(name) <= DesktopState::max_file_field_characters;
}

AppEffect listing_of(const FocusedTab& at) { return AppEffect::ListDirectory { .path = at.tab->path, .window = at.window, .tab = at.index }; }

Result<AppEffects> move_to_trash(DesktopState& desktop)
{
    auto at = HV_TRY(focused_active_tab(desktop));
    if (at.tab->scope != FileScope::folder)
        return fail("this view is not a folder");
    auto selected = at.tab->selected_path();
    if (!selected)
        return fail("nothing is selected");
    auto trash = desktop.trash_folder();
    if (*selected == trash || selected->starts_with(trash + "/"))
        return fail("that is already in the trash");
    return AppEffects {
        AppEffect::TrashPath { .path = std::move(*selected), .trash = std::move(trash), .window = at.window },
        listing_of(at),
    };
}

} // namespace

std::string DesktopState::home_folder() const { return normalize_folder(home); }

std::string DesktopState::trash_folder() const { return std::string(entry_name(home)) + "/.local/share/Trash/files"; }

std::expected<AppEffects, std::string> DesktopState::commit_rename()
{
    // 1. The focused file manager's active tab.
    auto at = HV_TRY(focused_active_tab(*this));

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
        AppEffect::MovePath { .from = at.tab->child(rename->from), .to = at.tab->child(name) },
        listing_of(at),
    };
}

std::expected<AppEffects, std::string> DesktopState::files_command(std::string_view command)
{
    if (command == "move-to-trash" || command == "delete")
        return move_to_trash(*this);
    return fail(fmt::format("unknown file manager command {}", utf8::lossy(command)));
}

} // namespace hv::applications
