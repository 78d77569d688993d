// Frame composition: the screen of a session's focused machine as one scene, built
// from state on every call and keeping nothing between calls; and the live and parked
// browsers kept in line with the desktop's windows.
#include "hv/environment/environment.hpp"

#include <algorithm>
#include <variant>

#include "desktop_frame.hpp"
#include "hv/browser/page_scene/frame.hpp"
#include "hv/applications/desktop_state.hpp"
#include "hv/environment/frame.hpp"
#include "hv/scene/scene.hpp"

namespace hv::environment {

using protocol::ErrorCode;
using protocol::SimError;

namespace {

// The focus and keyboard of a page frame: the page has the keyboard exactly when one
// of its inputs is focused, and a typed value puts the caret after it.
void page_focus(scene::Scene& frame, const MachineSession& machine)
{
    scene::Focus focus;
    if (machine.focused_input) {
        const auto& id = *machine.focused_input;
        focus.keyboard.route = "page";
        focus.keyboard.target = id;
        focus.keyboard.text_entry = true;
        focus.interaction = id;
        const auto& fields = machine.browser.active_tab().fields;
        if (auto typed = fields.find(id); typed != fields.end()) {
            if (auto caret = tail_caret(frame.nodes, id, typed->second)) {
                focus.caret = caret->caret;
                focus.node = caret->node;
            }
        }
    } else {
        focus.keyboard.route = "none";
    }
    frame.focus = std::move(focus);
}

} // namespace

Result<void> Environment::sync_desktop_visibility(std::string_view session_id, std::string_view machine_id)
{
    auto* machine = HV_TRY(machine_mut(session_id, machine_id));
    const auto& windows = machine->desktop.windows;

    // 1. The browser is visible exactly when the focused window is a browser.
    const applications::Window* focused = nullptr;
    if (machine->desktop.focused) {
        if (auto found = windows.find(*machine->desktop.focused); found != windows.end())
            focused = &found->second;
    }
    machine->browser_visible = focused && std::holds_alternative<applications::AppState::Browser>(focused->state.value);

    // 2. A newly focused browser window takes the live state; the one that had it parks it.
    if (machine->browser_visible && machine->active_browser_window != machine->desktop.focused) {
        if (machine->active_browser_window)
            machine->browser_windows.insert_or_assign(*machine->active_browser_window, std::move(machine->browser));
        if (auto parked = machine->browser_windows.find(*machine->desktop.focused); parked != machine->browser_windows.end()) {
            machine->browser = std::move(parked->second);
            machine->browser_windows.erase(parked);
        } else {
            machine->browser = browser::BrowserState();
        }
        machine->active_browser_window = machine->desktop.focused;
    }

    // 3. States of closed windows go.
    std::erase_if(machine->browser_windows, [&](const auto& entry) { return !windows.contains(entry.first); });

    // 4. The live state of a closed window goes too.
    if (machine->active_browser_window && !windows.contains(*machine->active_browser_window)) {
        machine->active_browser_window.reset();
        machine->browser = browser::BrowserState();
    }

    // 5. Address-bar focus and a custom application's page end with the desktop action.
    machine->address_focused = false;
    machine->active_app.reset();
    machine->custom_page.reset();
    return {};
}

Result<scene::Scene> Environment::scene(std::string_view session_id, std::uint32_t width, std::uint32_t height) const
{
    // 1. The frame's size.
    if (!frame_size_fits(width, height))
        return std::unexpected(SimError::make(ErrorCode::invalid, "invalid viewport"));

    // 2. A session that may see pixels or the semantic view.
    const auto* actor_session = HV_TRY(session(session_id));
    const auto& granted = actor_session->config.observations;
    auto has = [&](std::string_view channel) { return std::ranges::find(granted, channel) != granted.end(); };
    if (!has("pixels.v1") && !has("semantic.v1"))
        return std::unexpected(SimError::make(ErrorCode::denied, "visual observation is not permitted")
                                   .because("visual_observation_not_granted"));

    // 3. The focused machine's session.
    const auto& machine_id = actor_session->focused_machine;
    auto machine = actor_session->machines.find(machine_id);
    if (machine == actor_session->machines.end())
        return std::unexpected(SimError::make(ErrorCode::denied, "machine unavailable"));
    const auto& machine_session = machine->second;

    // 4. A machine with a look shows its desktop.
    if (auto look = desktop_theme(session_id, machine_id))
        return compose_desktop(*this, session_id, *actor_session, machine_id, machine_session, *look, width, height);

    // 5. to 7. The page frame.
    scene::Scene frame;
    if (machine_session.browser_visible) {
        frame = machine_session.browser.scene(width, height);
    } else {
        auto page = HV_TRY(project_page(actor_session->config.actor, machine_id, machine_session));
        frame = browser::page_scene::layout_page(page, {}, width, height, 0);
    }
    page_focus(frame, machine_session);
    frame.stamp();
    return frame;
}

} // namespace hv::environment
