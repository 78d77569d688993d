// The pointer family: the agent's mouse and finger. Every operation is resolved against
// the frame composed at that moment, so what is drawn is what is pressed; presses and
// clicks go to the desktop shell, a window's frame or content, the visible browser or a
// custom application, drags to the window they move, and on the phone looks finger
// drags become shell gestures or touch scrolling.
#include "hv/environment/environment.hpp"

#include <algorithm>
#include <cstdlib>
#include <variant>

#include "hv/applications/cursor.hpp"
#include "hv/applications/file_tab.hpp"
#include "hv/base/ascii.hpp"
#include "hv/base/decimal.hpp"
#include "hv/environment/actor_errors.hpp"
#include "hv/environment/frame.hpp"
#include "hv/scene/scene.hpp"

#include "desktop_calls.hpp"

namespace hv::environment {

using applications::PointerPhase;
using protocol::ErrorCode;
using protocol::SimError;

namespace {

// Coordinates beyond the largest screen are brought back to it.
constexpr std::int64_t coordinate_limit = 32'768;
constexpr std::int64_t wheel_limit = 100'000;
// A finger that moved at least this far between down and up swiped rather than tapped.
constexpr std::int64_t swipe_distance = 13;
// The window id that stands for a registered custom application's page.
constexpr std::string_view custom_window_prefix = "window:18446744073709551615:";

SimError application_refused()
{
    return SimError::make(ErrorCode::denied, "application interaction is not permitted")
        .because("application_family_required");
}

// ---- readers ----

// A coordinate: a whole number within 64 bits, held within the screen range.
Result<std::int32_t> coordinate(const json::Value& payload, std::string_view name)
{
    const auto* member = payload.find(name);
    auto value = member ? integer_i64(*member) : std::nullopt;
    if (!value)
        return std::unexpected(invalid(std::string(name) + " required"));
    return std::int32_t(std::clamp(*value, -coordinate_limit, coordinate_limit));
}

// A wheel delta: as a coordinate, but within 100,000 and 0 when missing or unusable.
std::int32_t wheel_delta(const json::Value& payload, std::string_view name)
{
    const auto* member = payload.find(name);
    auto value = member ? integer_i64(*member) : std::nullopt;
    return value ? std::int32_t(std::clamp(*value, -wheel_limit, wheel_limit)) : 0;
}

// Whether the wheel's modifier list names `name`, in any ASCII case.
bool has_modifier(const json::Value& payload, std::string_view name)
{
    const auto* modifiers = payload.find("modifiers");
    if (!modifiers || !modifiers->is_array())
        return false;
    auto same = [&](const json::Value& element) {
        return element.is_string() && ascii::equal_ignoring_case(element.as_string(), name);
    };
    return std::ranges::any_of(modifiers->as_array(), same);
}

// The modifier bits of a press or click; nothing given is none.
Result<std::uint8_t> modifier_set(const json::Value& payload)
{
    const auto* modifiers = payload.find("modifiers");
    if (!modifiers || modifiers->is_null())
        return std::uint8_t(0);
    if (!modifiers->is_array())
        return std::unexpected(invalid("modifiers are a list of key names"));
    std::vector<std::string> names;
    for (const auto& element : modifiers->as_array()) {
        if (!element.is_string())
            return std::unexpected(invalid("modifiers are key names"));
        names.push_back(element.as_string());
    }
    return told(applications::modifier_bits(names));
}

// The button: 0 primary, 1 middle, 2 secondary (and anything above).
std::uint8_t button_of(const json::Value& payload)
{
    const auto* member = payload.find("button");
    auto value = member ? integer_u64(*member) : std::nullopt;
    return std::uint8_t(std::min<std::uint64_t>(value.value_or(0), 2));
}

// ---- targets ----

// The window and control of a window content target ("window:<id>:content:<control>").
std::optional<std::pair<std::uint64_t, std::string_view>> content_target(std::string_view target)
{
    constexpr std::string_view marker = "content:";
    if (!target.starts_with("window:"))
        return std::nullopt;
    auto parsed = window_target(target);
    if (!parsed || !parsed->interaction.starts_with(marker))
        return std::nullopt;
    return std::pair { parsed->window, parsed->interaction.substr(marker.size()) };
}

bool inside(const scene::Rect& box, std::int32_t x, std::int32_t y)
{
    return x >= box.x && y >= box.y && std::int64_t(x) < std::int64_t(box.x) + box.width
        && std::int64_t(y) < std::int64_t(box.y) + box.height;
}

// A node's on-screen box: its bounds through its transform.
scene::Rect screen_box(const scene::Node& node) { return node.transform.bounds(node.bounds); }

json::Value cursor_value(std::string_view cursor)
{
    json::Object object;
    object.insert_or_assign("cursor", json::Value(std::string(cursor)));
    return json::Value(std::move(object));
}

json::Value click_event(std::string_view target, const json::Value& payload)
{
    json::Object event;
    event.insert_or_assign("kind", json::Value("click"));
    event.insert_or_assign("target", json::Value(std::string(target)));
    event.insert_or_assign("data", payload);
    return json::Value(std::move(event));
}

bool is_phone(std::optional<DesktopTheme> look) { return look == DesktopTheme::ios || look == DesktopTheme::android; }


} // namespace

Result<json::Value> Environment::pointer_action(std::string_view session_id, std::string_view actor,
    const protocol::ActionEnvelope& action)
{
    const auto& machine = action.machine;
    const auto& op = action.op;
    const auto& payload = action.payload;

    if (op == "wheel") {
        // 1. The point and the space it is given in.
        auto x = HV_TRY(coordinate(payload, "x"));
        auto y = HV_TRY(coordinate(payload, "y"));
        auto space = HV_TRY(pointer_size(session_id, machine, payload));

        // 2. The turn and its modifiers.
        Point delta { wheel_delta(payload, "delta_x"), wheel_delta(payload, "delta_y") };
        bool shift = has_modifier(payload, "shift");
        bool control = has_modifier(payload, "ctrl") || has_modifier(payload, "control") || has_modifier(payload, "meta");

        // 3. The pointer is there now.
        HV_TRY(machine_mut(session_id, machine))->pointer_position = Point { x, y };
        HV_TRY(record_viewport(session_id, machine, payload, space.first, space.second));

        // 4. The pane under the point scrolls.
        bool handled = HV_TRY(scroll_at(session_id, machine, x, y, space.first, space.second, { delta.first, delta.second, shift, control }));
        json::Object answer;
        answer.insert_or_assign("handled", json::Value(handled));
        return json::Value(std::move(answer));
    }

    // 1. The point; the pointer is there now.
    auto x = HV_TRY(coordinate(payload, "x"));
    auto y = HV_TRY(coordinate(payload, "y"));
    auto space = HV_TRY(pointer_size(session_id, machine, payload));
    auto [width, height] = space;
    HV_TRY(machine_mut(session_id, machine))->pointer_position = Point { x, y };
    HV_TRY(record_viewport(session_id, machine, payload, width, height));

    // 2. and 3. Modifiers and button of this action.
    auto modifiers = HV_TRY(modifier_set(payload));
    auto button = button_of(payload);
    {
        auto* session = HV_TRY(machine_mut(session_id, machine));
        session->desktop.pointer_modifiers = modifiers;
        session->desktop.pointer_button = button;
    }

    // 4. A press starts afresh on "down" and "cancel"; "up" takes it.
    std::optional<std::pair<std::string, scene::Rect>> press;
    if (op == "down" || op == "cancel")
        HV_TRY(machine_mut(session_id, machine))->pointer_press.reset();
    else if (op == "up")
        press = std::exchange(HV_TRY(machine_mut(session_id, machine))->pointer_press, std::nullopt);

    // 5. The look, and the part of the screen windows may take.
    auto look = desktop_theme(session_id, machine);
    bool phone = is_phone(look);
    auto area = look ? work_area(*look, width, height) : scene::Rect { 0, 0, std::max(width, 1u), std::max(height, 1u) };

    // 6. and 7. A finger down starts a touch; a cancel ends any touch.
    if (phone && op == "down") {
        HV_TRY(machine_mut(session_id, machine))->touch_start = Point { x, y };
        HV_TRY(end_touch_scroll(session_id, machine));
    }
    if (op == "cancel") {
        HV_TRY(machine_mut(session_id, machine))->touch_start.reset();
        HV_TRY(end_touch_scroll(session_id, machine));
    }

    // 8. An application that captured the pointer follows it until the release.
    if ((op == "up" || op == "move" || op == "cancel") && HV_TRY(machine_mut(session_id, machine))->desktop.app_captured()) {
        auto* session = HV_TRY(machine_mut(session_id, machine));
        if (op != "move")
            session->touch_start.reset();
        auto phase = op == "move" ? PointerPhase::move : op == "up" ? PointerPhase::release : PointerPhase::cancel;
        if (auto taken = session->desktop.app_pointer(phase, x, y)) {
            auto effects_list = HV_TRY(told(std::move(*taken)));
            HV_TRY(effects(session_id, machine, actor, std::move(effects_list)));
            return op == "move" ? cursor_value("crosshair") : json::Value();
        }
    }

    // 9. A finger moving on a phone may scroll the pane under it.
    if (phone && op == "move") {
        if (auto taken = HV_TRY(touch_scroll_move(session_id, machine, { x, y }, space, *look)))
            return std::move(*taken);
    }

    // 10. Lifting the finger ends a touch scroll.
    if (phone && op == "up" && HV_TRY(machine_mut(session_id, machine))->touch_scroll) {
        HV_TRY(machine_mut(session_id, machine))->touch_start.reset();
        HV_TRY(touch_scroll_release(session_id, machine, y, space, *look));
        return json::Value();
    }

    // 11. Any other lift is a tap or a swipe: a swipe may be a shell gesture, else it
    // scrolls what lies under its start.
    if (phone && op == "up") {
        auto start = std::exchange(HV_TRY(machine_mut(session_id, machine))->touch_start, std::nullopt);
        if (start) {
            std::optional<std::string_view> pressed;
            if (press)
                pressed = press->first;
            auto gesture = HV_TRY(touch_gesture(session_id, machine, *look, *start, { x, y }, space, pressed));
            if (gesture) {
                constexpr std::string_view close_suffix = ":close";
                if (gesture->starts_with("window:") && gesture->ends_with(close_suffix)) {
                    if (auto card = window_target(*gesture); card && card->interaction == "close") {
                        if (!grants(*HV_TRY(session(session_id)), "application.v1"))
                            return std::unexpected(application_refused());
                        HV_TRY(told(HV_TRY(machine_mut(session_id, machine))->desktop.close(card->window)));
                        HV_TRY(sync_desktop_visibility(session_id, machine));
                        return json::Value();
                    }
                }
                return shell_action(session_id, machine, actor, *gesture);
            }
            auto dx = std::int64_t(x) - start->first;
            auto dy = std::int64_t(y) - start->second;
            if (std::abs(dy) >= swipe_distance && std::abs(dy) >= std::abs(dx)) {
                HV_TRY(scroll_at(session_id, machine, start->first, start->second, width, height, { 0, std::int32_t(-dy), false, false }));
                return json::Value();
            }
            if (std::abs(dx) >= swipe_distance
                && HV_TRY(scroll_at(session_id, machine, start->first, start->second, width, height, { std::int32_t(-dx), 0, false, false })))
                return json::Value();
        }
    }

    // 12. The secondary button opens the shell's context menu, unless the
    // application under the point takes it.
    if (op == "down" && button == 2) {
        auto frame = HV_TRY(scene(session_id, width, height));
        const auto* hit = frame.hit_test(x, y);
        std::optional<std::pair<std::uint64_t, std::string_view>> content;
        if (hit && hit->interaction)
            content = content_target(*hit->interaction);
        auto* session = HV_TRY(machine_mut(session_id, machine));
        if (!content || !session->desktop.app_takes_secondary(content->first, content->second))
            return shell_action(session_id, machine, actor, "shell:panel:context");
    }

    // 13. A cancel lets go of any drag and goes no further.
    if (op == "cancel") {
        HV_TRY(machine_mut(session_id, machine))->desktop.pointer_capture.reset();
        return json::Value();
    }

    // 14. A window being moved or resized follows the pointer.
    if (look && (op == "move" || op == "up")) {
        auto& desktop = HV_TRY(machine_mut(session_id, machine))->desktop;
        auto dragged = HV_TRY(told(op == "move" ? desktop.pointer_move(x, y, area) : desktop.pointer_up(x, y, area)));
        if (dragged) {
            const auto& capture = HV_TRY(machine_mut(session_id, machine))->desktop.pointer_capture;
            return cursor_value(
                capture ? applications::cursor_name(applications::cursor_for_target(capture->operation, true)) : "default");
        }
    }

    // 15. The frame the point is resolved against.
    if (op == "up" && button == 2)
        return json::Value();
    auto frame = HV_TRY(scene(session_id, width, height));

    // 16. Hovering: an application that follows the pointer, else the page under it,
    // else the shape of the control under it.
    if (op == "move") {
        const auto* hit = frame.hit_test(x, y);
        if (hit && hit->interaction) {
            if (auto content = content_target(*hit->interaction)) {
                auto* session = HV_TRY(machine_mut(session_id, machine));
                if (session->desktop.app_hovers(content->first, content->second)) {
                    auto box = screen_box(*hit);
                    auto hover = session->desktop.app_hover(content->first, content->second, x - box.x, y - box.y);
                    HV_TRY(effects(session_id, machine, actor, std::move(hover)));
                    auto* after = HV_TRY(machine_mut(session_id, machine));
                    return cursor_value(after->desktop.app_hover_cursor(content->first, content->second));
                }
            }
        }
        if (auto cursor = HV_TRY(browser_hover(session_id, machine, frame, x, y)))
            return cursor_value(*cursor);
        HV_TRY(machine_mut(session_id, machine))->pointer_cursor.reset();
        if (hit && hit->interaction)
            return cursor_value(applications::cursor_name(applications::cursor_for_target(*hit->interaction, false)));
        return cursor_value("default");
    }

    // 17. The control pressed or clicked: under the point, or for a release the one
    // the press took, when the release is still on it.
    std::string target;
    scene::Rect box;
    if (op == "up") {
        if (!press || !inside(press->second, x, y))
            return json::Value();
        target = press->first;
        box = press->second;
    } else {
        const auto* hit = frame.hit_test(x, y);
        if (!hit || !hit->interaction)
            return json::Value();
        target = *hit->interaction;
        box = screen_box(*hit);
        if (op == "down")
            HV_TRY(machine_mut(session_id, machine))->pointer_press = std::pair { target, box };
    }

    // 18. A click anywhere but the shell's own panels closes an application menu.
    if (op != "down" && target != "shell:noop" && !target.starts_with("shell:panel:")
        && !target.starts_with("shell:gesture:"))
        HV_TRY(machine_mut(session_id, machine))->desktop.close_menu();

    // 19. A custom application's page and window.
    if (HV_TRY(machine_mut(session_id, machine))->active_app) {
        std::string page_prefix = std::string(custom_window_prefix) + "content:";
        if (target.starts_with(page_prefix))
            return custom_event(session_id, machine, actor, click_event(std::string_view(target).substr(page_prefix.size()), payload));
        if (target.starts_with(custom_window_prefix)) {
            if (op != "down" && (target.ends_with(":close") || target.ends_with(":minimize"))) {
                auto* session = HV_TRY(machine_mut(session_id, machine));
                session->active_app.reset();
                session->custom_page.reset();
            }
            return json::Value();
        }
    }

    // 20. A window's frame and content.
    std::string control = target;
    if (target.starts_with("window:")) {
        auto [window, interaction] = HV_TRY(window_target(target));
        if (!grants(*HV_TRY(session(session_id)), "application.v1"))
            return std::unexpected(application_refused());
        constexpr std::string_view content_marker = "content:";
        bool content = interaction.starts_with(content_marker);
        auto inner = content ? interaction.substr(content_marker.size()) : std::string_view();
        bool drags = content && op == "down" && HV_TRY(machine_mut(session_id, machine))->desktop.app_drags(window, inner);
        if (phone && op == "down" && !drags)
            return json::Value();

        // A press on content the application drags captures the pointer for it.
        if (drags) {
            auto* session = HV_TRY(machine_mut(session_id, machine));
            session->touch_start.reset();
            auto effects_list = HV_TRY(told(session->desktop.app_pointer_down_with(window, inner, x, y, box, button)));
            HV_TRY(sync_desktop_visibility(session_id, machine));
            HV_TRY(effects(session_id, machine, actor, std::move(effects_list)));
            return json::Value();
        }

        HV_TRY(told(HV_TRY(machine_mut(session_id, machine))->desktop.focus(window)));
        HV_TRY(sync_desktop_visibility(session_id, machine));
        if (!look)
            return std::unexpected(invalid("window interaction requires desktop"));

        auto& desktop = HV_TRY(machine_mut(session_id, machine))->desktop;
        if (op == "down") {
            if (!phone && (interaction == "drag" || interaction.starts_with("resize:")))
                HV_TRY(told(desktop.pointer_down(window, interaction, x, y, area)));
            else if (content)
                HV_TRY(told(desktop.press_at(inner, x - box.x, y - box.y)));
            return json::Value();
        }
        if (!content) {
            if (interaction == "drag") {
                if (op == "double_click")
                    HV_TRY(told(desktop.maximize(window, area)));
            } else if (interaction == "close") {
                HV_TRY(told(desktop.close(window)));
                HV_TRY(sync_desktop_visibility(session_id, machine));
            } else if (interaction == "maximize") {
                HV_TRY(told(desktop.maximize(window, area)));
            } else if (interaction == "minimize") {
                HV_TRY(told(desktop.minimize(window)));
                HV_TRY(sync_desktop_visibility(session_id, machine));
            } else if (interaction != "focus" && !interaction.starts_with("resize:")) {
                return std::unexpected(invalid("unknown window interaction"));
            }
            return json::Value();
        }
        control = std::string(inner);
    }

    // 21. Shell controls and window content. On a phone every tap opens, as a double
    // click does elsewhere.
    bool double_click = phone || op == "double_click";
    if (control.starts_with("shell:gesture:") || op == "down")
        return json::Value();
    if (control.starts_with("shell:open:")) {
        auto item = control.substr(std::string_view("shell:open:").size());
        auto* session = HV_TRY(machine_mut(session_id, machine));
        if (!double_click) {
            session->desktop.desktop_selection = item;
            return json::Value();
        }
        session->desktop.desktop_selection.reset();
        return shell_action(session_id, machine, actor, item == "trash" ? std::string("shell:trash") : "shell:launch:" + item);
    }
    if (control.starts_with("shell:")) {
        if (op == "double_click")
            return json::Value();
        HV_TRY(machine_mut(session_id, machine))->desktop.desktop_selection.reset();
        return shell_action(session_id, machine, actor, control);
    }
    if (op == "double_click") {
        constexpr std::string_view opening[] = { "open:", "code:", "vuvozoz:", "sheet:", "db:", "kicad:" };
        if (std::ranges::none_of(opening, [&](std::string_view prefix) { return control.starts_with(prefix); }))
            return json::Value();
    }
    HV_TRY(machine_mut(session_id, machine))->address_focused = false;

    const auto* machine_session = HV_TRY(machine_mut(session_id, machine));
    if (machine_session->active_app)
        return custom_event(session_id, machine, actor, click_event(control, payload));
    if (machine_session->browser_visible)
        {
        json::Object click;
        click.insert_or_assign("id", json::Value(control));
        return browser_action(session_id, actor,
            protocol::ActionEnvelope::make("browser.v1", "click", machine, json::Value(std::move(click))));
    }

    // A file opens only in an application the computer has. The row checked is the one
    // the file manager opens: the row shown at that index, folders first.
    if (control.starts_with("open:") && double_click) {
        if (auto index = parse_decimal(std::string_view(control).substr(5))) {
            auto path = machine_session->desktop.tab_entry(*index);
            if (path && !path->ends_with('/')) {
                const auto* computer = HV_TRY(m_kernel.computer(machine));
                if (!computer->application_available(applications::opener(*path)))
                    return std::unexpected(SimError::make(ErrorCode::not_found, "application is not installed"));
            }
        }
    }

    // Otherwise the focused window takes the click, or with a double click the
    // activation (grid and database cells only by a real double click).
    auto& desktop = HV_TRY(machine_mut(session_id, machine))->desktop;
    bool cell = control.starts_with("sheet:") || control.starts_with("db:");
    bool activate = double_click && (!cell || op == "double_click");
    auto effects_list = HV_TRY(told(activate ? desktop.activate(control) : desktop.click_at(control, x - box.x, y - box.y)));
    HV_TRY(effects(session_id, machine, actor, std::move(effects_list)));
    HV_TRY(sync_desktop_visibility(session_id, machine));
    return json::Value();
}

} // namespace hv::environment
