/*
 * Puts finished results into the window that asked for them: a directory listing into a native
 * application or a file-manager tab, a command's entry into a terminal. Both methods look the
 * window up by id at delivery time and return an error text when it is gone or of another kind. A
 * listing is sorted, reshaped by the tab's scope and then replaces the tab's rows.
 */
#include <algorithm>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"

namespace hv::applications {

namespace {

// Entries a terminal keeps; older ones are dropped from the front.
constexpr std::size_t transcript_limit = 200;

// Quick access: the standard folders the listing holds, then starred and recent paths.
std::vector<FileRow> quick_access_rows(const FileTab& tab, const std::vector<FileRow>& listed, const DesktopState& desktop)
{
    static constexpr std::string_view standard[] = { "Desktop", "Downloads", "Documents", "Pictures", "Music", "Videos" };
    auto base = std::string(entry_name(tab.path));
    std::vector<FileRow> rows;
    for (auto name : standard) {
        auto wanted = std::string(name) + "/";
        auto found = std::ranges::find(listed, wanted, &FileRow::entry);
        if (found == listed.end())
            continue;
        auto row = *found;
        // The listing names a folder relative to the tab, so the tab's own name goes in front:
        // with a base of "home", "Music/" becomes "home/Music/".
        row.entry = base + "/" + wanted;
        rows.push_back(std::move(row));
    }
    for (auto* paths : { &desktop.starred, &desktop.recents }) {
        for (auto& path : *paths) {
            // A path that is both starred and recent is listed once, at its starred place.
            if (std::ranges::find(rows, path, &FileRow::entry) == rows.end())
                rows.push_back(row_from_name(path));
        }
    }
    return rows;
}

} // namespace

std::expected<void, std::string> DesktopState::directory_listed(std::uint64_t window, std::size_t tab, std::vector<FileRow> rows)
{
    std::ranges::stable_sort(rows, {}, &FileRow::entry);
    auto found = windows.find(window);
    if (found == windows.end())
        return std::unexpected<std::string>("window not found");
    auto& state = found->second.state.value;

    // A native application takes bare names and has no tabs here, so `tab` is ignored.
    if (auto* native = std::get_if<NativeApp>(&state)) {
        std::vector<std::string> names;
        names.reserve(rows.size());
        for (auto& row : rows)
            names.push_back(std::move(row.entry));
        return native->listed(std::move(names));
    }
    auto* files = std::get_if<AppState::Files>(&state);
    if (!files)
        return std::unexpected<std::string>("window is not a file manager");
    if (tab >= files->tabs.size())
        return std::unexpected<std::string>("tab not found");
    auto& target = files->tabs[tab];
    switch (target.scope) {
    case FileScope::folder:
        break;
    case FileScope::quick_access:
        rows = quick_access_rows(target, rows, *this);
        break;
    case FileScope::gallery:
        std::erase_if(rows, [](const FileRow& row) { return row.entry.ends_with('/') || !is_image(row.entry); });
        break;
    // These scopes ignore a listing; rows, selection and rename stay as they were.
    case FileScope::recents:
    case FileScope::starred:
        return {};
    }
    target.set_rows(std::move(rows));
    // The selection is an index into the old rows, so it cannot outlive them.
    target.selected.reset();
    target.rename.reset();
    return {};
}

std::expected<void, std::string> DesktopState::deliver_to_terminal(std::uint64_t window, std::optional<TerminalEntry> entry)
{
    auto found = windows.find(window);
    if (found == windows.end())
        return std::unexpected<std::string>("window not found");
    if (!std::holds_alternative<AppState::Terminal>(found->second.state.value))
        return std::unexpected<std::string>("window is not a terminal");

    // The prompt goes to all terminals, after the checks, so a failed delivery changes nothing.
    auto shown = prompt.empty() ? std::string("$") : prompt;
    for (auto& [id, each] : windows) {
        if (auto* terminal = std::get_if<AppState::Terminal>(&each.state.value))
            terminal->prompt = shown;
    }
    auto& terminal = std::get<AppState::Terminal>(found->second.state.value);
    terminal.scroll = 0;
    // No entry means clear the transcript.
    if (!entry) {
        terminal.transcript.clear();
        return {};
    }
    terminal.transcript.push_back(std::move(*entry));
    if (terminal.transcript.size() > transcript_limit)
        terminal.transcript.erase(terminal.transcript.begin(), terminal.transcript.end() - transcript_limit);
    return {};
}

} // namespace hv::applications
