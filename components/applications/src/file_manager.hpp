// Shared by the file manager's operations (files_navigation.cpp) and its commands
// (files_commands.cpp): the active tab of the focused file manager and the listing
// effect that refreshes a tab.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "hv/applications/desktop_state.hpp"

namespace hv::applications::file_manager {

template <typename T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

// The focused file manager's tab at its active index.
struct ActiveTab {
    FileTab* tab;
    std::uint64_t window;
    std::size_t index;
};

// The active tab, or the focus errors, then "tab not found" when the active index lies
// past the tabs.
Result<ActiveTab> active_tab(DesktopState& desktop);

// Clears what a tab shows and edits (entries, rows, selection, query, search and
// rename) before it shows something else.
void reset_view(FileTab& tab);

// The listing of `path` for tab `tab` of `window`.
inline AppEffect listing(std::string path, std::uint64_t window, std::size_t tab)
{
    return AppEffect::ListDirectory { .path = std::move(path), .window = window, .tab = tab };
}

} // namespace hv::applications::file_manager
