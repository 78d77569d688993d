// The desktop panel: the first stage of every "shell:" target. shell_action offers
// each target here before handling it itself; a target answered here is done.
#include "hv/environment/environment.hpp"

namespace hv::environment {

Result<std::optional<json::Value>> Environment::desktop_panel_action(std::string_view, std::string_view,
    std::string_view, std::string_view)
{
    // FIXME: the panels, launcher search, notices, quick settings, bookmarks, sharing,
    // workspaces, calendar and gestures. Until they exist no target is a panel target.
    return std::nullopt;
}

} // namespace hv::environment
