// The browser glue: browser actions on a machine's live browser (with one parked state
// per further browser window), pointer hover over browser pages, and the priming that
// brings every browser state in line with the world before it is used. Every browser
// request goes through the kernel, so the world runs until its answer is there.
#include "hv/environment/environment.hpp"

#include <algorithm>
#include <limits>
#include <variant>

#include "hv/applications/cursor.hpp"
#include "hv/base/decimal.hpp"
#include "hv/base/utf8.hpp"
#include "hv/environment/actor_errors.hpp"
#include "hv/environment/frame.hpp"
#include "hv/json/codec.hpp"
#include "hv/scene/scene.hpp"
#include "page_scripts.hpp"

namespace hv::environment {

using protocol::ErrorCode;
using protocol::SimError;

namespace {

constexpr std::string_view page_pane_prefix = "window:";
constexpr std::string_view page_pane_suffix = ":content:pane:";

SimError invalid(std::string message) { return SimError::make(ErrorCode::invalid, std::move(message)); }

bool is_browser_window(const applications::Window& window)
{
    return std::holds_alternative<applications::AppState::Browser>(window.state.value);
}

std::uint32_t at_least_one(std::uint64_t value)
{
    return std::uint32_t(std::clamp<std::uint64_t>(value, 1, std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t minus(std::uint32_t value, std::uint32_t cut) { return value > cut ? value - cut : 0; }

// What a look's browser chrome takes from its window's frame (or, on the phone looks,
// from the work area) around the page: width, then height in two cuts.
struct ChromeCuts {
    std::uint32_t height_first;
    std::uint32_t height_second;
    std::uint32_t width;
};

ChromeCuts chrome_cuts(DesktopTheme look)
{
    switch (look) {
    case DesktopTheme::macos: return { 43, 40, 2 };
    case DesktopTheme::windows: return { 39, 40, 2 };
    case DesktopTheme::ubuntu: return { 47, 40, 2 };
    case DesktopTheme::ios: return { 128, 56, 0 };
    case DesktopTheme::android: return { 144, 0, 0 };
    }
    return { 0, 0, 0 };
}

bool mobile(DesktopTheme look) { return look == DesktopTheme::ios || look == DesktopTheme::android; }

// The page offset of a "scroll" payload: an integer (or a float with an integral value
// within 64 bits) held to 0 through 2,147,483,647; 0 for anything else.
std::int32_t scroll_offset(const json::Value* value)
{
    constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max();
    if (!value)
        return 0;
    if (auto signed_value = integer_i64(*value))
        return std::int32_t(std::clamp<std::int64_t>(*signed_value, 0, largest));
    if (integer_u64(*value))
        return std::int32_t(largest);
    return 0;
}

// The window whose page a scroll area shows: "window:<id>:content:pane:page", the id
// decimal digits with an optional "+".
std::optional<std::uint64_t> page_pane_window(std::string_view target)
{
    if (!target.starts_with(page_pane_prefix))
        return std::nullopt;
    target.remove_prefix(page_pane_prefix.size());
    auto at = target.find(page_pane_suffix);
    if (at == std::string_view::npos || target.substr(at + page_pane_suffix.size()) != "page")
        return std::nullopt;
    return parse_decimal(target.substr(0, at));
}

// Carries out one operation of the browser.v1 table on the live browser.
Result<void> run_browser_operation(MachineSession& machine, const protocol::ActionEnvelope& action,
    const browser::Fetch& fetch)
{
    auto& browser = machine.browser;
    const auto& op = action.op;
    const auto& payload = action.payload;
    auto tab = [&]() -> Result<std::size_t> {
        const auto* member = payload.find("tab");
        auto index = member ? integer_u64(*member) : std::nullopt;
        if (!index || *index > std::numeric_limits<std::size_t>::max())
            return std::unexpected(invalid("tab required"));
        return std::size_t(*index);
    };

    if (op == "navigate")
        return browser.navigate(HV_TRY(string(payload, "url")), fetch);
    if (op == "back")
        return browser.back(fetch);
    if (op == "forward")
        return browser.forward(fetch);
    if (op == "reload")
        return browser.reload(fetch);
    if (op == "new_tab") {
        browser.new_tab();
        return {};
    }
    if (op == "close_tab")
        return browser.close_tab(HV_TRY(tab()));
    if (op == "switch_tab")
        return browser.switch_tab(HV_TRY(tab()));
    if (op == "click") {
        std::string id(HV_TRY(string(payload, "id")));
        machine.focused_input = browser.has_input(id) ? std::optional<std::string>(id) : std::nullopt;
        return browser.click(id, fetch);
    }
    if (op == "fill") {
        std::string id(HV_TRY(string(payload, "id")));
        std::string value(HV_TRY(string(payload, "value")));
        return browser.fill_with(id, std::move(value), fetch);
    }
    if (op == "key")
        return browser.key(HV_TRY(string(payload, "key")), fetch);
    if (op == "submit")
        return browser.submit(std::string(HV_TRY(string(payload, "id"))), fetch);
    if (op == "scroll") {
        const auto* row = payload.find("row");
        if (row && row->is_string()) {
            browser.scroll_pane_with("row:" + row->as_string(), scroll_offset(payload.find("x")), true, fetch);
        } else {
            const auto* pane = payload.find("pane");
            std::string target = pane && pane->is_string() ? pane->as_string() : std::string("page");
            browser.scroll_pane_with(target, scroll_offset(payload.find("y")), false, fetch);
        }
        return {};
    }
    return std::unexpected(invalid("unsupported browser operation"));
}

} // namespace

std::string Environment::search_template() const
{
    const auto* configured = m_kernel.definition().metadata.find("search_engine");
    if (configured && configured->is_string() && !utf8::trim_white_space(configured->as_string()).empty())
        return configured->as_string();
    return browser::default_search_engine();
}

browser::Fetch Environment::browser_fetch(std::string_view machine, std::string_view actor)
{
    return [this, machine = std::string(machine), actor = std::string(actor)](protocol::HttpRequest request) {
        return m_kernel.http(machine, actor, std::move(request));
    };
}

Result<json::Value> Environment::browser_action(std::string_view session_id, std::string_view actor,
    const protocol::ActionEnvelope& action)
{
    // 1. and 2. A known session granted the browser family.
    const auto& actions = HV_TRY(session(session_id))->config.actions;
    if (std::ranges::find(actions, "browser.v1") == actions.end())
        return std::unexpected(SimError::make(ErrorCode::denied, "browser interaction is not permitted"));

    // 3. and 4. The machine's look, its browsers primed, and the search template.
    const auto& machine_id = action.machine;
    auto look = desktop_theme(session_id, machine_id);
    prime_browsers(session_id, machine_id);
    auto search = search_template();

    // 5. and 6. The browser comes on show; the address bar and the launcher let go.
    auto* machine = HV_TRY(machine_mut(session_id, machine_id));
    machine->browser_visible = true;
    machine->address_focused = false;
    auto& desktop = machine->desktop;
    desktop.launcher_open = false;

    if (look) {
        // 7. The focused browser window, else the newest one, else a new one.
        std::optional<std::uint64_t> chosen;
        for (const auto& [id, window] : desktop.windows) {
            if (!is_browser_window(window))
                continue;
            bool focused = desktop.focused == id;
            if (!chosen || focused || desktop.focused != *chosen)
                chosen = id;
        }
        if (chosen) {
            if (auto focused = desktop.focus(*chosen); !focused)
                return std::unexpected(invalid(std::move(focused.error())));
        } else if (auto launched = desktop.launch("browser", ""); !launched) {
            return std::unexpected(invalid(std::move(launched.error())));
        }

        // 8. The focused window's state becomes the live one; the one live so far is
        // parked under its own window.
        auto active = machine->active_browser_window;
        auto focused = desktop.focused;
        if (active != focused) {
            if (active)
                machine->browser_windows.insert_or_assign(*active, std::move(machine->browser));
            auto parked = focused ? machine->browser_windows.find(*focused) : machine->browser_windows.end();
            if (parked != machine->browser_windows.end()) {
                machine->browser = std::move(parked->second);
                machine->browser_windows.erase(parked);
            } else {
                machine->browser = browser::BrowserState();
            }
            machine->active_browser_window = focused;
        }
    }

    // 9. The template, and no custom application in front.
    machine->browser.set_search_engine(search);
    machine->active_app.reset();
    machine->custom_page.reset();

    // 10. The operation.
    HV_TRY(run_browser_operation(*machine, action, browser_fetch(machine_id, actor)));

    // 11. The focus and the window's address follow the page.
    const auto& tab = machine->browser.active_tab();
    machine->focused_input = tab.focused;
    if (desktop.focused) {
        if (auto window = desktop.windows.find(*desktop.focused); window != desktop.windows.end()) {
            if (auto* content = std::get_if<applications::AppState::Browser>(&window->second.state.value)) {
                const auto* url = machine->browser.url();
                content->address = url ? *url : std::string();
            }
        }
    }
    return json::to_value(active_page(*machine));
}

Result<std::optional<std::string>> Environment::browser_hover(std::string_view session_id, std::string_view machine_id,
    const scene::Scene& scene, std::int32_t x, std::int32_t y)
{
    // 1. The window under the point, if any.
    std::optional<std::uint64_t> hit_window;
    if (const auto* node = scene.hit_test(x, y); node && node->interaction)
        hit_window = scene::window_of(*node->interaction);

    // 2. and 3. The first page area of a window there (of the hit window, when one was hit).
    const scene::ScrollArea* area = nullptr;
    std::uint64_t window = 0;
    for (const auto* candidate : scene.scrolls_at(std::nullopt, x, y)) {
        auto shown = page_pane_window(candidate->target);
        if (shown && (!hit_window || *hit_window == *shown)) {
            area = candidate;
            window = *shown;
            break;
        }
    }
    if (!area)
        return std::optional<std::string>();

    // 4. The browsers primed; the session's actor; the machine session.
    prime_browsers(session_id, machine_id);
    std::string actor = HV_TRY(session(session_id))->config.actor;
    auto* machine = HV_TRY(machine_mut(session_id, machine_id));

    // 5. The area must belong to a browser window.
    const auto& windows = machine->desktop.windows;
    if (auto found = windows.find(window); found == windows.end() || !is_browser_window(found->second))
        return std::optional<std::string>();

    // 6. That window's state: live, parked, or (nothing parked) the live one.
    auto* state = &machine->browser;
    if (machine->active_browser_window != window) {
        if (auto parked = machine->browser_windows.find(window); parked != machine->browser_windows.end())
            state = &parked->second;
    }

    // 7. to 9. The page learns where the pointer is and answers its cursor.
    Point page { std::int32_t(std::int64_t(x) - area->bounds.x), std::int32_t(std::int64_t(y) - area->bounds.y) };
    auto cursor = page_scripts::hover(*state, page, { area->bounds.width, area->bounds.height },
        browser_fetch(machine_id, actor));
    if (!cursor)
        return std::optional<std::string>();
    std::string name(applications::cursor_name(applications::cursor_from_css(*cursor)));
    // The pointer may have led the page to load, so the session is looked up again.
    HV_TRY(machine_mut(session_id, machine_id))->pointer_cursor = name;
    return std::optional<std::string>(std::move(name));
}

void Environment::prime_browsers(std::string_view session_id, std::string_view machine_id)
{
    // 1. The live browser's viewport: its window's frame in the look's work area, less
    // the browser chrome.
    std::optional<Size> viewport;
    auto look = desktop_theme(session_id, machine_id);
    auto screen = screen_size(session_id, machine_id);
    auto found = session(session_id);
    if (look && screen && found) {
        const auto& machines = (*found)->machines;
        if (auto machine = machines.find(std::string(machine_id));
            machine != machines.end() && machine->second.active_browser_window) {
            auto area = work_area(*look, screen->first, screen->second);
            auto frame = mobile(*look)
                ? area
                : machine->second.desktop.effective_frame(*machine->second.active_browser_window, area);
            auto cuts = chrome_cuts(*look);
            viewport = Size { at_least_one(minus(frame.width, cuts.width)),
                at_least_one(minus(at_least_one(minus(frame.height, cuts.height_first)), cuts.height_second)) };
        }
    }

    // 2. The search template; the machine session.
    auto search = search_template();
    auto machine = machine_mut(session_id, machine_id);
    if (!machine)
        return;

    // 3. Every state, the live one first: the world's time, seed and template.
    std::uint64_t now = m_kernel.tick();
    std::uint64_t seed = m_kernel.state().determinism.seed;
    std::string scope = "computer/" + std::string(machine_id) + "/browser";
    auto prime = [&](browser::BrowserState& state) {
        state.clock = std::max(state.clock, now);
        if (state.entropy_seed != seed || state.entropy_scope != scope) {
            state.entropy_seed = seed;
            state.entropy_scope = scope;
        }
        state.set_search_engine(search);
    };
    prime((*machine)->browser);
    for (auto& [id, parked] : (*machine)->browser_windows)
        prime(parked);

    // 4. A changed viewport reaches the live pages.
    auto& live = (*machine)->browser;
    if (viewport && live.viewport != std::optional<std::pair<std::uint32_t, std::uint32_t>>(*viewport)) {
        live.set_viewport(viewport->first, viewport->second);
        page_scripts::sync_viewport(live);
    }
}

} // namespace hv::environment
