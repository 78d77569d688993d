// Virtual desktops: adding, closing, showing and moving windows between them. A desktop
// is only an index below `workspaces`; each change ends with the focus on the topmost
// window of the shown desktop that is not minimized, or on none.
#include <fmt/format.h>

#include "hv/applications/desktop_state.hpp"

namespace hv::applications {

namespace {

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

// The number of desktops; a stored 0 counts as one.
std::uint32_t count_of(const DesktopState& desktop) { return desktop.workspaces == 0 ? 1 : desktop.workspaces; }

} // namespace

std::expected<std::uint32_t, std::string> DesktopState::add_workspace()
{
    if (workspaces >= max_workspaces)
        return fail(fmt::format("at most {} desktops", max_workspaces));
    auto index = count_of(*this);
    workspaces = index + 1;
    workspace = index;
    focused.reset();
    return index;
}

std::expected<void, std::string> DesktopState::switch_workspace(std::uint32_t index)
{
    // 1-2. The desktop shown.
    if (index >= count_of(*this))
        return fail("no such desktop");
    workspace = index;

    // 3. Its topmost window that is not minimized takes the focus; the stacking stays.
    focused.reset();
    auto order = ordered_windows();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto& window = windows.at(*it);
        if (window.workspace == index && !window.minimized) {
            focused = *it;
            break;
        }
    }
    return {};
}

std::expected<void, std::string> DesktopState::close_workspace(std::uint32_t index)
{
    // 1-2. Another desktop must remain.
    if (workspaces < 2)
        return fail("the last desktop cannot be closed");
    if (index >= workspaces)
        return fail("no such desktop");

    // 3. The closed desktop's windows join the one before it (desktop 0 keeps its own);
    //    later desktops move down by one.
    for (auto& [id, window] : windows) {
        if (window.workspace >= index && window.workspace > 0)
            window.workspace -= 1;
    }

    // 4-5. One desktop fewer; the shown index is clamped, not shifted.
    auto last = workspaces - 2;
    workspaces -= 1;
    return switch_workspace(std::min(workspace, last));
}

std::expected<void, std::string> DesktopState::move_to_workspace(std::uint64_t id, std::uint32_t index)
{
    if (index >= count_of(*this))
        return fail("no such desktop");
    auto found = windows.find(id);
    if (found == windows.end())
        return fail("window not found");
    found->second.workspace = index;
    return switch_workspace(index);
}

} // namespace hv::applications
