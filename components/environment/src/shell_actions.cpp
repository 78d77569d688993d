// The desktop shell's targets ("shell:..." control ids of docks, launchers, menu bars,
// window buttons and the on-screen keyboard): one dispatcher that offers each target to
// the desktop panel first and then handles launching, the keyboard, browser tabs and
// history, and window commands itself.
#include "hv/environment/environment.hpp"

#include <algorithm>
#include <variant>

#include "hv/base/decimal.hpp"
#include "hv/base/utf8.hpp"
#include "hv/environment/frame.hpp"
#include "hv/json/codec.hpp"

#include "desktop_calls.hpp"

namespace hv::environment {

using protocol::ErrorCode;
using protocol::SimError;

namespace {

// Counted in bytes of UTF-8, not in characters: 256 ASCII letters fit, but only 128 letters of two
// bytes each.
constexpr std::size_t max_insertable_bytes = 256;

// C0 controls, delete and the C1 controls.
constexpr bool is_control(char32_t c) { return c <= 31 || (c >= 127 && c <= 159); }

// Decoding comes first because bytes alone would mislead: "É" is stored as 195 137, and 137 by
// itself would pass for a C1 control.
bool has_control(std::string_view text)
{
    bool found = false;
    // The walk visits the whole text, so the flag is combined with its old value; a later harmless
    // character must not clear it.
    utf8::for_each(text, [&](char32_t c, std::size_t) { found = found || is_control(c); });
    return found;
}

json::Value object(std::string_view name, json::Value value)
{
    return json::Value(json::Object { { std::string(name), std::move(value) } });
}

protocol::ActionEnvelope envelope(std::string_view family, std::string_view op, std::string_view machine,
    json::Value payload)
{
    return protocol::ActionEnvelope::make(std::string(family), std::string(op), std::string(machine), std::move(payload));
}

// Whether a window belongs to application `id`: its own id says so, or, launched
// without one, its content is that built-in's.
bool belongs_to(const applications::Window& window, std::string_view id)
{
    // A recorded id decides alone, even against the content: a window with the id "notes" that
    // shows an editor does not belong to "editor". Only windows without an id are judged by
    // content, and only for the four built-ins below.
    if (!window.app_id.empty())
        return window.app_id == id;
    const auto& content = window.state.value;
    return (id == "files" && std::holds_alternative<applications::AppState::Files>(content))
        || (id == "editor" && std::holds_alternative<applications::AppState::Editor>(content))
        || (id == "browser" && std::holds_alternative<applications::AppState::Browser>(content))
        || (id == "terminal" && std::holds_alternative<applications::AppState::Terminal>(content));
}

// Answers with what the launch action returns, or with the id of an already open window under
// "window" when that one was focused instead.
Result<json::Value> launch_target(Environment& environment, std::string_view session_id, std::string_view machine,
    std::string_view actor, std::string_view rest)
{
    // 1. The application and the argument after the first "/".
    auto slash = rest.find('/');
    // Only the first slash splits: "editor/a/b" gives the id "editor" and the argument "a/b".
    // Without a slash the position is npos, and the whole text becomes the id.
    std::string id(rest.substr(0, slash));
    auto launch = [&](json::Object payload) {
        // The kind is set last and overwrites, so the payload passed in cannot name another
        // application.
        payload.insert_or_assign("kind", json::Value(id));
        return environment.dispatch(session_id, actor,
            envelope("application.v1", "launch", machine, json::Value(std::move(payload))));
    };
    // The computer must have the application, under either of its names.
    auto installed = [&]() -> Result<void> {
        const auto* computer = HV_TRY(environment.kernel().computer(machine));
        if (!computer->application_available(id) && !computer->application_available(second_installation_name(id)))
            return std::unexpected(SimError::make(ErrorCode::not_found, "application is not installed")
                                       .because("application_not_installed"));
        return {};
    };

    // 2. With an argument it always opens anew.
    if (slash != std::string_view::npos) {
        // A trailing slash counts as an argument too, an empty one. On this path a web alias is
        // not enough: the application itself must be installed.
        HV_TRY(installed());
        return launch(json::Object { { "argument", json::Value(std::string(rest.substr(slash + 1))) } });
    }

    // 3. Without one, a web alias or an installed application.
    if (!HV_TRY(environment.desktop_alias(session_id, machine, id)))
        HV_TRY(installed());

    // 4. An open window of the application is brought forward instead.
    auto* state = HV_TRY(environment.machine_mut(session_id, machine));
    // The first match in the container's order wins, whatever its place in the stacking, and the
    // search ends there.
    for (const auto& [window_id, window] : state->desktop.windows) {
        if (!belongs_to(window, id))
            continue;
        HV_TRY(told(state->desktop.focus(window_id)));
        HV_TRY(environment.sync_desktop_visibility(session_id, machine));
        return json::Value(json::Object { { "window", json::Value(window_id) } });
    }

    // 5.
    return launch(json::Object {});
}

// Takes the targets that shell_action has not handled. Home, close, minimize and switcher finish
// with a visibility sync, since they change which window is shown or focused; address, launcher
// and maximize return without one.
Result<json::Value> window_command(Environment& environment, std::string_view session_id, std::string_view machine_id,
    std::string_view target)
{
    auto* machine = HV_TRY(environment.machine_mut(session_id, machine_id));
    auto& desktop = machine->desktop;
    auto synced = [&]() -> Result<json::Value> {
        HV_TRY(environment.sync_desktop_visibility(session_id, machine_id));
        return json::Value();
    };

    if (target == "shell:home") {
        desktop.home_screen();
        return synced();
    }
    if (target == "shell:close") {
        // With no focused window there is nothing to close, yet the command still syncs and
        // succeeds.
        if (desktop.focused)
            HV_TRY(told(desktop.close(*desktop.focused)));
        return synced();
    }
    if (target == "shell:address") {
        // While no browser is visible the target succeeds without changing anything. Otherwise the
        // address gets the focus in any case, but its text is emptied only if the focused window
        // holds a browser.
        if (machine->browser_visible) {
            machine->address_focused = true;
            if (desktop.focused) {
                if (auto window = desktop.windows.find(*desktop.focused); window != desktop.windows.end()) {
                    if (auto* browser = std::get_if<applications::AppState::Browser>(&window->second.state.value))
                        browser->address.clear();
                }
            }
        }
        return json::Value();
    }
    if (target == "shell:launcher") {
        desktop.launcher_open = !desktop.launcher_open;
        return json::Value();
    }
    if (target == "shell:maximize") {
        // Into the look's work area of the screen; a phone or a machine without a look
        // gives the whole screen.
        if (desktop.focused) {
            auto [width, height] = HV_TRY(environment.screen_size(session_id, machine_id));
            auto look = environment.desktop_theme(session_id, machine_id);
            // Without a look the sides are raised to at least 1, so a screen of 0 by 0 still gives
            // an area of 1 by 1.
            scene::Rect area = look ? work_area(*look, width, height)
                                    : scene::Rect { 0, 0, std::max(width, 1u), std::max(height, 1u) };
            // The session is looked up again after the calls on the environment, and the focused
            // window is read through this new pointer rather than the earlier reference.
            machine = HV_TRY(environment.machine_mut(session_id, machine_id));
            HV_TRY(told(machine->desktop.maximize(*machine->desktop.focused, area)));
        }
        return json::Value();
    }
    if (target == "shell:minimize") {
        if (desktop.focused)
            HV_TRY(told(desktop.minimize(*desktop.focused)));
        return synced();
    }
    if (target == "shell:switcher") {
        HV_TRY(told(desktop.cycle()));
        return synced();
    }
    // A target that no branch recognised, here or in shell_action, ends as this error.
    return std::unexpected(
        SimError::make(ErrorCode::invalid, "unknown shell interaction").because("unknown_shell_target"));
}

} // namespace

// Runs a target in a fixed order: grant, panel, prefixed targets, window commands. The first
// branch that matches answers, so a specific target must stand before a prefix that covers it.
Result<json::Value> Environment::shell_action(std::string_view session_id, std::string_view machine,
    std::string_view actor, std::string_view target)
{
    // Panel targets, notices and gestures come back here: the chain is bounded.
    auto nested = HV_TRY(nest());

    // 1. The session must drive applications.
    const auto* actor_session = HV_TRY(session(session_id));
    // Checked before the panel sees the target, so a session without the grant changes nothing on
    // the desktop.
    if (!grants(*actor_session, "application.v1"))
        return std::unexpected(SimError::make(ErrorCode::denied, "application interaction is not permitted")
                                   .because("application_family_required"));
    bool may_browse = grants(*actor_session, "browser.v1");

    // 2. The desktop panel's targets.
    if (auto answered = HV_TRY(desktop_panel_action(session_id, machine, actor, target)))
        return std::move(*answered);

    // 3. The shell's own targets.
    auto dispatch_as = [&](std::string_view family, std::string_view op, json::Value payload) {
        // Typing, keys and browser commands become action envelopes dispatched for the same
        // session and actor, instead of changing the state directly.
        return dispatch(session_id, actor, envelope(family, op, machine, std::move(payload)));
    };
    // An absent prefix and an empty rest are different answers: "shell:insert:" yields an empty
    // view, which its branch then refuses. The view points into target and copies nothing.
    auto argument = [&](std::string_view prefix) -> std::optional<std::string_view> {
        if (!target.starts_with(prefix))
            return std::nullopt;
        return target.substr(prefix.size());
    };

    if (auto text = argument("shell:insert:")) {
        // Line breaks are controls, which is what keeps the text to one line. The test comes
        // before the menu is closed, so a refused text leaves the menu as it was.
        if (text->empty() || text->size() > max_insertable_bytes || has_control(*text))
            return std::unexpected(invalid("insertable text must be one short line"));
        HV_TRY(machine_mut(session_id, machine))->desktop.close_menu();
        return dispatch_as("keyboard.v1", "type", object("text", json::Value(std::string(*text))));
    }
    if (auto name = argument("shell:open:")) {
        // The selection is cleared before the launch and stays cleared if the launch fails.
        HV_TRY(machine_mut(session_id, machine))->desktop.desktop_selection.reset();
        // "shell:open:files" becomes "shell:launch:files", while the trash has its own target.
        // Either one passes through shell_action again, so the panel is offered it first and the
        // call counts towards the nesting bound.
        std::string next = *name == "trash" ? std::string("shell:trash") : "shell:launch:" + std::string(*name);
        return shell_action(session_id, machine, actor, next);
    }
    if (auto rest = argument("shell:launch:"))
        return launch_target(*this, session_id, machine, actor, *rest);
    // Must stay ahead of the general "shell:key:" branch, which would otherwise send Shift on as a
    // key press.
    if (target == "shell:key:Shift") {
        auto& keyboard = HV_TRY(machine_mut(session_id, machine))->desktop.keyboard;
        using applications::Shift;
        // What follows off, once and lock.
        constexpr Shift next[] = { Shift::once, Shift::lock, Shift::off };
        // The current state is the index, so the enumerators must be numbered off 0, once 1 and
        // lock 2: from off the key gives once, from once lock, from lock off. A further state
        // would read past the array.
        keyboard.shift = next[static_cast<std::size_t>(keyboard.shift)];
        return object("shift", json::to_value(keyboard.shift));
    }
    if (auto plane = argument("shell:plane:")) {
        // The name is read through the JSON codec of Plane, so the accepted names are the ones
        // that codec reads. An unknown name is refused before the keyboard is touched.
        auto chosen = json::from_value<applications::Plane>(json::Value(std::string(*plane)));
        if (!chosen)
            return std::unexpected(invalid("unknown keyboard plane"));
        auto& keyboard = HV_TRY(machine_mut(session_id, machine))->desktop.keyboard;
        keyboard.plane = *chosen;
        // Moving to a plane other than letters drops a pending or locked shift; choosing letters
        // keeps it.
        if (*chosen != applications::Plane::letters)
            keyboard.shift = applications::Shift::off;
        return object("plane", json::to_value(*chosen));
    }
    if (auto typed = argument("shell:type:")) {
        auto characters = utf8::to_u32(*typed);
        // Characters are counted after decoding, so "é" passes although it takes two bytes, and
        // "ab" does not. The size test comes first because an empty text has no characters[0].
        if (characters.size() != 1 || is_control(characters[0]))
            return std::unexpected(invalid("a key types exactly one character"));
        // The keyboard turns the character into the text to type, and that result is sent, not the
        // character of the target.
        auto text = HV_TRY(machine_mut(session_id, machine))->desktop.keyboard.apply(characters[0]);
        return dispatch_as("keyboard.v1", "type", object("text", json::Value(std::move(text))));
    }
    if (auto key = argument("shell:key:"))
        return dispatch_as("keyboard.v1", "key", object("key", json::Value(std::string(*key))));
    if (auto tab = argument("shell:tab:")) {
        if (*tab == "new")
            return dispatch_as("browser.v1", "new_tab", json::Value(json::Object {}));
        // "close:7" gives close_tab with tab 7, "select:7" gives switch_tab with the same number.
        // Once a word matches, a bad number is an error at once and the other word is not tried.
        for (auto [word, op] : { std::pair { "close:", "close_tab" }, std::pair { "select:", "switch_tab" } }) {
            if (!tab->starts_with(word))
                continue;
            auto id = parse_decimal(tab->substr(std::string_view(word).size()));
            if (!id)
                return std::unexpected(invalid("invalid tab"));
            return dispatch_as("browser.v1", op, object("tab", json::Value(*id)));
        }
        return std::unexpected(invalid("unknown tab interaction"));
    }
    if (target == "shell:back" || target == "shell:forward" || target == "shell:reload") {
        if (!may_browse)
            return std::unexpected(SimError::make(ErrorCode::denied, "browser action is not permitted"));
        // Dropping the six characters of "shell:" leaves the operation's name, so "shell:reload"
        // is dispatched as "reload".
        return dispatch_as("browser.v1", target.substr(6), json::Value(json::Object {}));
    }
    return window_command(*this, session_id, machine, target);
}

} // namespace hv::environment
