// Virtual desktops: each operation's result, the windows' desktops and the focus after it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "hv/applications/desktop_state.hpp"

namespace {

namespace apps = hv::applications;
using apps::DesktopState;

// Windows 1.. on the given desktops, stacked in id order; minimized where named.
DesktopState with_windows(std::uint32_t workspaces, std::uint32_t shown, std::vector<std::uint32_t> desktops, std::vector<std::uint64_t> minimized = {})
{
    DesktopState desktop;
    desktop.workspaces = workspaces;
    desktop.workspace = shown;
    std::uint64_t id = 0;
    // Ids start at 1 and follow the order of the list, so { 0, 2 } puts window 1 on desktop 0 and
    // window 2 on desktop 2. Pushing them in the same order makes the highest id the topmost.
    for (auto on : desktops) {
        ++id;
        apps::Window window { .id = id, .title = "w", .state = { apps::AppState::Browser {} } };
        window.workspace = on;
        window.minimized = std::ranges::find(minimized, id) != minimized.end();
        desktop.windows.emplace(id, std::move(window));
        desktop.stacking.push_back(id);
    }
    return desktop;
}

// Lists the desktops in the order of the windows' ids, which is how the expected vectors in the
// table are written.
std::vector<std::uint32_t> desktops_of(const DesktopState& desktop)
{
    std::vector<std::uint32_t> out;
    for (auto& [id, window] : desktop.windows)
        out.push_back(window.workspace);
    return out;
}

// Success becomes the empty string, so one comparison covers both outcomes.
std::string error_of(const std::expected<void, std::string>& result) { return result ? "" : result.error(); }

TEST(Workspaces, Operations)
{
    struct Case {
        const char* name;
        DesktopState before;
        std::function<std::expected<void, std::string>(DesktopState&)> operation;
        std::string error;
        std::uint32_t workspaces, workspace;
        std::vector<std::uint32_t> desktops;
        std::optional<std::uint64_t> focused;
    };
    // add_workspace returns the new index, unlike the other operations, so this wrapper drops it
    // to fit the common signature. Before that it checks that the new desktop is the one now
    // shown.
    auto add = [](DesktopState& d) -> std::expected<void, std::string> {
        auto added = d.add_workspace();
        if (!added)
            return std::unexpected(added.error());
        EXPECT_EQ(*added, d.workspace);
        return {};
    };
    // These build an operation from its arguments. The inner lambdas capture by value because they
    // outlive the call that made them.
    auto close = [](std::uint32_t i) { return [i](DesktopState& d) { return d.close_workspace(i); }; };
    auto show = [](std::uint32_t i) { return [i](DesktopState& d) { return d.switch_workspace(i); }; };
    auto move = [](std::uint64_t w, std::uint32_t i) { return [w, i](DesktopState& d) { return d.move_to_workspace(w, i); }; };
    // A stored count of 0 acts as one desktop, so adding gives 2. Closing desktop 0 with windows
    // on { 0, 1, 2, 1 } lowers the higher numbers by one and keeps the orphans on 0, giving { 0,
    // 0, 1, 0 }; window 4 is then the topmost there and gets the focus. Minimized windows are
    // passed over, and with no candidate the focus is empty. Moving unknown window 9 to missing
    // desktop 3 reports the desktop, so that is checked first.
    const Case cases[] = {
        { "add to a stored 0", with_windows(0, 0, { 0 }), add, "", 2, 1, { 0 }, std::nullopt },
        { "add the 8th", with_windows(7, 2, { 2 }), add, "", 8, 7, { 2 }, std::nullopt },
        { "add a 9th", with_windows(8, 2, { 2 }), add, "at most 8 desktops", 8, 2, { 2 }, 1 },
        { "close the only", with_windows(1, 0, { 0 }), close(0), "the last desktop cannot be closed", 1, 0, { 0 }, 1 },
        { "close the only stored 0", with_windows(0, 0, { 0 }), close(0), "the last desktop cannot be closed", 0, 0, { 0 }, 1 },
        { "close past the end", with_windows(3, 0, { 0 }), close(3), "no such desktop", 3, 0, { 0 }, 1 },
        { "close the first", with_windows(3, 0, { 0, 1, 2, 1 }), close(0), "", 2, 0, { 0, 0, 1, 0 }, 4 },
        { "close before the shown", with_windows(4, 2, { 0, 2, 3 }), close(0), "", 3, 2, { 0, 1, 2 }, 3 },
        { "close below the shown", with_windows(4, 3, { 1, 2, 3 }), close(1), "", 3, 2, { 0, 1, 2 }, 3 },
        { "close the shown last", with_windows(3, 2, { 2, 1 }), close(2), "", 2, 1, { 1, 1 }, 2 },
        { "show a minimized one's", with_windows(2, 0, { 0, 1 }, { 2 }), show(1), "", 2, 1, { 0, 1 }, std::nullopt },
        { "show the current", with_windows(2, 0, { 0, 0, 1 }), show(0), "", 2, 0, { 0, 0, 1 }, 2 },
        { "show the topmost shown", with_windows(2, 0, { 0, 0 }, { 2 }), show(0), "", 2, 0, { 0, 0 }, 1 },
        { "show past the count", with_windows(0, 0, { 0 }), show(1), "no such desktop", 0, 0, { 0 }, 1 },
        { "move", with_windows(3, 0, { 0, 0 }), move(1, 2), "", 3, 2, { 2, 0 }, 1 },
        { "move to its own", with_windows(3, 0, { 0, 1 }), move(1, 0), "", 3, 0, { 0, 1 }, 1 },
        { "move an unknown window", with_windows(3, 0, { 0 }), move(9, 1), "window not found", 3, 0, { 0 }, 1 },
        { "move to no desktop", with_windows(3, 0, { 0 }), move(9, 3), "no such desktop", 3, 0, { 0 }, 1 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The operation works on a copy, since the untouched state is needed for the stacking
        // comparison at the end.
        auto desktop = c.before;
        // Focus starts on window 1 in each case, so a failed operation must leave it at 1, while a
        // successful one may pick another window.
        desktop.focused = 1;
        EXPECT_EQ(error_of(c.operation(desktop)), c.error);
        EXPECT_EQ(desktop.workspaces, c.workspaces);
        EXPECT_EQ(desktop.workspace, c.workspace);
        EXPECT_EQ(desktops_of(desktop), c.desktops);
        EXPECT_EQ(desktop.focused, c.focused);
        EXPECT_EQ(desktop.stacking, c.before.stacking); // the stacking order never changes
    }
}

} // namespace
