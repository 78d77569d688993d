// The keyboard family: key presses and typed text go to whatever holds the keyboard on
// the machine, asked in a fixed order: the desktop panel, the shell's chords, the
// browser's address bar, a registered custom application, the page of a visible
// browser, and last the focused desktop window.
#include "hv/environment/environment.hpp"

#include <array>
#include <utility>

#include "desktop_calls.hpp"
#include "hv/environment/actor_errors.hpp"

namespace hv::environment {

using protocol::ErrorCode;
using protocol::SimError;

namespace {

struct Chord {
    std::string_view key;
    std::string_view target;
};

// The shell's own chords, on machines with a look.
constexpr std::array<Chord, 5> shell_chords { {
    { "Meta", "shell:launcher" },
    { "Super", "shell:launcher" },
    { "Meta+Space", "shell:launcher" },
    { "Ctrl+Escape", "shell:launcher" },
    { "Alt+Tab", "shell:switcher" },
} };

// The zoom chords of a visible browser.
constexpr std::array<Chord, 8> zoom_chords { {
    { "Ctrl+=", "shell:zoom:in" },
    { "Ctrl++", "shell:zoom:in" },
    { "Meta+=", "shell:zoom:in" },
    { "Meta++", "shell:zoom:in" },
    { "Ctrl+-", "shell:zoom:out" },
    { "Meta+-", "shell:zoom:out" },
    { "Ctrl+0", "shell:zoom:reset" },
    { "Meta+0", "shell:zoom:reset" },
} };

template <std::size_t N>
std::optional<std::string_view> chord_target(const std::array<Chord, N>& chords, std::string_view key)
{
    for (const auto& chord : chords) {
        if (chord.key == key)
            return chord.target;
    }
    return std::nullopt;
}

// The event a custom application is given for a key or typed text: the whole payload.
json::Value custom_input(std::string_view kind, const json::Value& payload)
{
    return json::Value(json::Object { { "kind", json::Value(kind) }, { "data", payload } });
}

struct Keyboard {
    Environment& environment;
    std::string_view session;
    std::string_view actor;
    const protocol::ActionEnvelope& action;

    std::string_view machine() const { return action.machine; }
    Result<MachineSession*> machine_session() { return environment.machine_mut(session, machine()); }

    // Hands the desktop's effects over to be carried out; the action answers null.
    Result<json::Value> run(applications::AppEffects effects)
    {
        HV_TRY(environment.effects(session, machine(), actor, std::move(effects)));
        return json::Value();
    }

    Result<json::Value> key()
    {
        // 1. The key.
        std::string key(HV_TRY(string(action.payload, "key")));

        // 2. The desktop panel.
        if (HV_TRY(environment.desktop_panel_key(session, machine(), actor, key)))
            return json::Value();

        // 3. The shell's chords, on a machine with a look.
        if (environment.desktop_theme(session, machine())) {
            if (auto target = chord_target(shell_chords, key))
                return environment.shell_action(session, machine(), actor, *target);
        }

        // 4. The address bar; Enter there loads an address, which needs the browser family.
        auto* state = HV_TRY(machine_session());
        if (state->address_focused) {
            if (key == "Enter" && !grants(*HV_TRY(environment.session(session)), "browser.v1"))
                return std::unexpected(SimError::make(ErrorCode::denied, "browser navigation is not permitted"));
            auto effects = HV_TRY(told(state->desktop.key(key)));
            HV_TRY(run(std::move(effects)));
            if (key == "Enter")
                HV_TRY(machine_session())->address_focused = false;
            return json::Value();
        }

        // 5. A custom application.
        if (state->active_app)
            return environment.custom_event(session, machine(), actor, custom_input("key", action.payload));

        // 6. The page of a visible browser, but for the zoom chords.
        if (state->browser_visible) {
            if (auto target = chord_target(zoom_chords, key))
                return environment.shell_action(session, machine(), actor, *target);
            return environment.browser_action(session, actor,
                protocol::ActionEnvelope::make("browser.v1", "key", action.machine, action.payload));
        }

        // 7. The focused window.
        return run(HV_TRY(told(state->desktop.key(key))));
    }

    Result<json::Value> type()
    {
        // 1. and 2. The text, offered to the desktop panel.
        std::string text(HV_TRY(string(action.payload, "text")));
        if (HV_TRY(environment.desktop_panel_text(session, machine(), text)))
            return json::Value();

        // 3. A custom application takes typed text even from the address bar.
        auto* state = HV_TRY(machine_session());
        if (state->active_app)
            return environment.custom_event(session, machine(), actor, custom_input("text", action.payload));

        // 4. and 5. The address bar; nothing it types runs effects.
        if (state->address_focused) {
            HV_TRY(told(state->desktop.text(text)));
            return json::Value();
        }

        // 6. The page of a visible browser, its requests sent through the kernel.
        if (state->browser_visible) {
            environment.prime_browsers(session, machine());
            auto primed = machine_session();
            if (!primed)
                return std::unexpected(SimError::make(ErrorCode::denied, "machine unavailable"));
            HV_TRY((*primed)->browser.text_with(text, environment.browser_fetch(machine(), actor)));
            return json::Value();
        }

        // 7. The focused window.
        return run(HV_TRY(told(state->desktop.type_text(text))));
    }
};

} // namespace

Result<json::Value> Environment::keyboard_action(std::string_view session, std::string_view actor,
    const protocol::ActionEnvelope& action)
{
    Keyboard keyboard { *this, session, actor, action };
    if (action.op == "key")
        return keyboard.key();
    return keyboard.type();
}

} // namespace hv::environment
