#include <limits>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/applications/native_launch.hpp"
#include "hv/base/try.hpp"

namespace hv::applications {

namespace {

struct Opened {
    AppState state;
    AppEffects effects;
};

// The content of a built-in window and the effects that fill it; nothing for other ids.
std::optional<Opened> open_built_in(const DesktopState& desktop, std::string_view app, std::string_view argument, std::uint64_t id)
{
    Opened opened;
    if (app == "files" || app == "file_manager") {
        auto folder = argument.empty() ? std::string("/") : std::string(argument);
        auto tab = FileTab::at(folder);
        tab.view = desktop.file_view;
        opened.state.value = AppState::Files { .tabs = { std::move(tab) }, .active = 0 };
        opened.effects.push_back(AppEffect::ListDirectory { .path = folder, .window = id, .tab = 0 });
    } else if (app == "editor" || app == "text_editor") {
        opened.state.value = AppState::Editor { .path = std::string(argument), .text = "", .cursor = 0, .dirty = false };
        if (!argument.empty())
            opened.effects.push_back(AppEffect::ReadFile { .path = std::string(argument), .window = id });
    } else if (app == "browser") {
        opened.state.value = AppState::Browser { .address = std::string(argument) };
        if (!argument.empty())
            opened.effects.push_back(AppEffect::OpenUrl { .url = std::string(argument), .window = id });
    } else if (app == "terminal") {
        AppState::Terminal terminal;
        terminal.prompt = desktop.prompt.empty() ? std::string("$") : desktop.prompt;
        opened.state.value = std::move(terminal);
    } else {
        return std::nullopt;
    }
    return opened;
}

} // namespace

std::expected<DesktopState::Launched, std::string> DesktopState::launch(std::string_view app, std::string_view argument)
{
    // 1. The id: next_id, unless a window (read back with a lower next_id) already has
    //    it or a larger one.
    auto id = next_id;
    if (!windows.empty() && windows.rbegin()->first >= id) {
        if (windows.rbegin()->first == std::numeric_limits<std::uint64_t>::max())
            return std::unexpected<std::string>("no window ids are left");
        id = windows.rbegin()->first + 1;
    }

    // 2. The content. No native application launches in this world yet: a known id is
    //    refused as not available.
    auto opened = open_built_in(*this, app, argument, id);
    if (!opened) {
        auto tag = HV_TRY(launchable(app));
        return std::unexpected(unavailable_message(tag));
    }

    // 3. The window, raised and focused.
    next_id = id + 1;
    Window window;
    window.id = id;
    window.title = std::string(app);
    window.app_id = std::string(app);
    window.state = std::move(opened->state);
    window.workspace = workspace;
    windows.insert_or_assign(id, std::move(window));
    HV_MUST(focus(id));
    return Launched { id, std::move(opened->effects) };
}

} // namespace hv::applications
