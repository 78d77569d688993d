// The application family: listing what a machine offers, launching applications
// (built-in, native, web aliases and registered custom ones), focusing and closing
// windows, events to custom applications, and shell targets with the shell's global
// buttons, which shell_action carries out.
#include "hv/environment/environment.hpp"

#include <algorithm>

#include "hv/base/decimal.hpp"
#include "hv/environment/actor_errors.hpp"
#include "hv/json/codec.hpp"

#include "desktop_calls.hpp"

namespace hv::environment {

using protocol::ErrorCode;
using protocol::SimError;

namespace {

json::Value window_answer(std::uint64_t id) { return json::Value(json::Object { { "window", json::Value(id) } }); }

// The payload's text member, or empty when it is missing or no text.
std::string text_or_empty(const json::Value& payload, std::string_view name)
{
    const auto* member = payload.is_object() ? payload.find(name) : nullptr;
    return member && member->is_string() ? member->as_string() : std::string();
}

json::Value list(const Environment& environment, std::string_view session, std::string_view machine,
    const json::Value& payload)
{
    // 1. Only a JSON false lists what is not installed.
    const auto* installed = payload.is_object() ? payload.find("installed") : nullptr;
    bool only_installed = !(installed && installed->is_bool() && !installed->as_bool());

    // 2. to 4.
    json::Array entries;
    for (const auto& entry : environment.application_inventory(session, machine)) {
        if (entry.installed || !only_installed)
            entries.push_back(json::to_value(entry));
    }
    return json::Value(std::move(entries));
}

} // namespace

Result<json::Value> Environment::application_action(std::string_view session_id, std::string_view actor,
    const protocol::ActionEnvelope& action)
{
    const auto& machine = action.machine;
    const auto& op = action.op;
    const auto& payload = action.payload;

    if (op == "list")
        return list(*this, session_id, machine, payload);

    if (op == "launch") {
        // 1. and 2. The application, or the web application it names.
        auto kind = std::string(HV_TRY(string(payload, "kind")));
        auto alias = HV_TRY(desktop_alias(session_id, machine, kind));

        // 3. The browser needs its own family.
        if (kind == "browser") {
            const auto* actor_session = HV_TRY(session(session_id));
            if (!grants(*actor_session, "browser.v1"))
                return std::unexpected(SimError::make(ErrorCode::denied, "browser application interaction is not permitted")
                                           .because("browser_family_required"));
        }

        // 4. The computer has it, under either name.
        const auto* computer = HV_TRY(m_kernel.computer(machine));
        if (!alias && !computer->application_available(kind)
            && !computer->application_available(second_installation_name(kind)))
            return std::unexpected(SimError::make(ErrorCode::not_found, "application is not installed")
                                       .because("application_not_installed"));

        // 5. A registered custom application starts instead.
        if (m_registry.application(kind))
            return custom_launch(session_id, machine, actor, payload);

        // 6. Whatever was shown over the desktop ends.
        auto* state = HV_TRY(machine_mut(session_id, machine));
        state->active_app.reset();
        state->custom_page.reset();
        state->focused_input.reset();
        state->browser_visible = false;
        state->address_focused = false;

        // 7. The application and its argument: the alias's page, else the payload's
        // argument combined with what the definition configures for a native one, else
        // the home folder for a file manager on a desktop look.
        std::string application = alias ? std::string("browser") : kind;
        std::string argument;
        auto look = desktop_theme(session_id, machine);
        if (alias) {
            argument = alias->url;
        } else {
            argument = text_or_empty(payload, "argument");
            if (is_native_app(application)) {
                auto configured = native_argument(session_id, machine, application);
                if (argument.empty())
                    argument = std::move(configured);
                else if (!configured.empty() && configured.starts_with("http"))
                    argument = configured + "#" + argument;
            }
        }
        bool desktop_look = look && !applications::desktop_scene::is_touch(*look);
        if (argument.empty() && (application == "file_manager" || application == "files") && desktop_look)
            argument = state->desktop.home_folder();

        // 8. New file managers show a grid on Ubuntu, a list elsewhere.
        state->desktop.file_view = look == DesktopTheme::ubuntu ? applications::FileView::grid
                                                                : applications::FileView::list;

        // 9. and 10. The window, titled after the alias it was opened for.
        auto launched = HV_TRY(told(state->desktop.launch(application, argument)));
        if (alias) {
            auto& window = state->desktop.windows.at(launched.id);
            window.app_id = alias->id;
            window.title = alias->label;
        }

        // 11. and 12.
        HV_TRY(sync_desktop_visibility(session_id, machine));
        HV_TRY(effects(session_id, machine, actor, std::move(launched.effects)));

        // 13. A browser opened without an address waits for one.
        if (application == "browser" && look) {
            state = HV_TRY(machine_mut(session_id, machine));
            state->browser_visible = true;
            state->address_focused = argument.empty();
        }

        // 14.
        return window_answer(launched.id);
    }

    if (op == "focus" || op == "close") {
        // 1. What was shown over the desktop ends, whatever follows.
        auto* state = HV_TRY(machine_mut(session_id, machine));
        state->browser_visible = false;
        state->active_app.reset();
        state->custom_page.reset();
        state->focused_input.reset();

        // 2. and 3.
        const auto* member = payload.is_object() ? payload.find("window") : nullptr;
        auto window = member ? integer_u64(*member) : std::nullopt;
        if (!window)
            return std::unexpected(invalid("window required"));
        HV_TRY(told(op == "focus" ? state->desktop.focus(*window) : state->desktop.close(*window)));

        // 4.
        HV_TRY(sync_desktop_visibility(session_id, machine));
        return json::Value();
    }

    if (op == "event")
        return custom_event(session_id, machine, actor, payload);

    if (op == "shell") {
        // 1. and 2. Shell targets go to the shell.
        auto target = std::string(HV_TRY(string(payload, "target")));
        if (target.starts_with("shell:"))
            return shell_action(session_id, machine, actor, target);

        // 3. A window target focuses its window, then clicks the control or runs the
        // shell target it names.
        if (target.starts_with("window:")) {
            auto [id, interaction] = HV_TRY(window_target(target));

            auto* state = HV_TRY(machine_mut(session_id, machine));
            HV_TRY(told(state->desktop.focus(id)));
            HV_TRY(sync_desktop_visibility(session_id, machine));
            if (interaction.starts_with("content:"))
                interaction.remove_prefix(8);
            if (interaction.starts_with("shell:"))
                return shell_action(session_id, machine, actor, interaction);

            state = HV_TRY(machine_mut(session_id, machine));
            auto clicked = HV_TRY(told(state->desktop.click(interaction)));
            HV_TRY(effects(session_id, machine, actor, std::move(clicked)));
            HV_TRY(sync_desktop_visibility(session_id, machine));
            return json::Value();
        }

        // 4.
        return std::unexpected(SimError::make(ErrorCode::invalid, "not a shell interaction target")
                                   .because("unknown_shell_target"));
    }

    // The shell's global buttons.
    return shell_action(session_id, machine, actor, "shell:" + op);
}

} // namespace hv::environment
