// Touch input on the phone looks: the gesture a finished drag stands for, and the
// numbers of touch scrolling (elastic stretch, release speed, fling distance).
#include "hv/environment/touch.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <variant>

#include "hv/applications/desktop_state.hpp"
#include "hv/applications/pointer_phase.hpp"
#include "hv/determinism/math.hpp"
#include "hv/environment/environment.hpp"
#include "hv/environment/frame.hpp"
#include "hv/scene/scene.hpp"

namespace hv::environment::touch {

namespace {

std::string home_page(std::uint64_t page) { return "shell:home-page:" + std::to_string(page); }

// The parts of a drag every rule reads.
struct Shape {
    std::int64_t x0, y0, dx, dy, width, height;
    bool vertical, horizontal;
};

Shape shape_of(const Drag& drag)
{
    Shape shape {};
    shape.x0 = drag.start.first;
    shape.y0 = drag.start.second;
    shape.dx = std::int64_t(drag.end.first) - drag.start.first;
    shape.dy = std::int64_t(drag.end.second) - drag.start.second;
    shape.width = drag.width;
    shape.height = drag.height;
    auto ax = std::abs(shape.dx);
    auto ay = std::abs(shape.dy);
    shape.vertical = ay >= gesture_distance && ay > ax;
    shape.horizontal = ax >= gesture_distance && ax > ay;
    return shape;
}

// The home-screen pages: their count and the shown page, kept within them.
struct Pages {
    std::uint32_t count;
    std::uint32_t last;
    std::uint32_t current;
};

Pages pages_of(const applications::DesktopState& desktop, const std::function<std::uint32_t()>& page_count)
{
    Pages pages {};
    pages.count = page_count();
    pages.last = pages.count == 0 ? 0 : pages.count - 1;
    pages.current = std::min(desktop.home_page, pages.last);
    return pages;
}

bool panel_is(const applications::DesktopState& desktop, std::string_view name)
{
    return desktop.panel && *desktop.panel == name;
}

bool at_home(const applications::DesktopState& desktop)
{
    return !desktop.panel && !desktop.focused && !desktop.launcher_open;
}

std::optional<std::string> ios_gesture(const Shape& s, const applications::DesktopState& desktop,
    const std::function<std::uint32_t()>& page_count)
{
    // Up: from the bottom edge home, or past a third of the screen the app switcher.
    if (s.vertical && s.dy < 0) {
        if (s.y0 > s.height - 60)
            return s.dy < s.height / -3 ? "shell:gesture:overview" : "shell:gesture:home";
        if (panel_is(desktop, "notifications") || panel_is(desktop, "quick"))
            return "shell:dismiss";
        return std::nullopt;
    }

    // Down: from the top edge the shade, right of the notch the control centre.
    if (s.vertical) {
        if (s.y0 < 50)
            return s.x0 > s.width / 2 + 66 ? "shell:gesture:control-center" : "shell:gesture:notifications";
        if (at_home(desktop))
            return "shell:search";
        return std::nullopt;
    }

    // Sideways: paging through the home screens, the calendar at their left, the
    // launcher at their right; along the bottom edge of an application the switcher.
    auto pages = pages_of(desktop, page_count);
    if (panel_is(desktop, "calendar"))
        return s.dx < 0 ? std::optional<std::string>(home_page(0)) : std::nullopt;
    if (s.dx > 0 && !desktop.panel && desktop.launcher_open)
        return home_page(pages.last);
    if (at_home(desktop)) {
        if (s.dx < 0)
            return pages.current + 1 < pages.count ? home_page(pages.current + 1) : "shell:launcher";
        return pages.current == 0 ? "shell:panel:calendar" : home_page(pages.current - 1);
    }
    if (!desktop.panel && desktop.focused && s.y0 > s.height - 40 && s.dx > 0)
        return "shell:switcher";
    return std::nullopt;
}

std::optional<std::string> android_gesture(const Shape& s, const applications::DesktopState& desktop,
    const std::function<std::uint32_t()>& page_count)
{
    if (s.horizontal) {
        // The Recents screen moves its selection one card; -1 stands before the first.
        if (panel_is(desktop, "overview")) {
            auto order = desktop.ordered_windows();
            if (order.empty())
                return std::nullopt;
            auto count = std::int64_t(order.size());
            std::int64_t slot = count - 1;
            if (desktop.overview.slot) {
                slot = *desktop.overview.slot;
            } else if (desktop.focused) {
                if (auto found = std::ranges::find(order, *desktop.focused); found != order.end())
                    slot = found - order.begin();
            }
            std::int64_t next = s.dx < 0 ? slot + 1 : slot - 1;
            if (next < -1 || next >= count)
                return std::nullopt;
            return "shell:recents:slot:" + std::to_string(next);
        }
        if (at_home(desktop)) {
            auto pages = pages_of(desktop, page_count);
            if (s.dx < 0)
                return pages.current + 1 < pages.count ? std::optional<std::string>(home_page(pages.current + 1)) : std::nullopt;
            return pages.current > 0 ? std::optional<std::string>(home_page(pages.current - 1)) : std::nullopt;
        }
        return std::nullopt;
    }

    // Vertical drags starting on the navigation bar belong to it.
    if (s.y0 >= s.height - 48)
        return std::nullopt;
    if (s.dy > 0) {
        if (desktop.launcher_open)
            return "shell:dismiss";
        if (s.y0 < 40 || at_home(desktop) || panel_is(desktop, "notifications"))
            return "shell:gesture:notifications";
        return std::nullopt;
    }
    if (panel_is(desktop, "notifications") || panel_is(desktop, "quick"))
        return "shell:dismiss";
    if (at_home(desktop))
        return "shell:launcher";
    return std::nullopt;
}

} // namespace

std::optional<std::string> classify(const Drag& drag, const applications::DesktopState& desktop,
    const std::function<std::uint32_t()>& page_count)
{
    auto s = shape_of(drag);

    // 1. and 2. A dark screen takes nothing; a locked one wakes on a swipe up.
    if (desktop.screen == applications::ScreenState::off)
        return std::nullopt;
    if (desktop.screen == applications::ScreenState::locked)
        return s.vertical && s.dy < 0 ? std::optional<std::string>("shell:power:wake") : std::nullopt;

    // 3. A short or diagonal drag is no gesture.
    if (!s.vertical && !s.horizontal)
        return std::nullopt;

    // 4. Swiping a card of the app switcher up closes its window.
    constexpr std::string_view card_prefix = "window:";
    constexpr std::string_view card_suffix = ":focus";
    if (s.vertical && s.dy < 0 && panel_is(desktop, "overview") && drag.target) {
        auto target = *drag.target;
        if (target.size() >= card_prefix.size() + card_suffix.size() && target.starts_with(card_prefix)
            && target.ends_with(card_suffix)) {
            auto id = target.substr(card_prefix.size(), target.size() - card_prefix.size() - card_suffix.size());
            return std::string(card_prefix) + std::string(id) + ":close";
        }
    }

    // 5. to 7. The phone looks' own gestures.
    if (drag.look == DesktopTheme::ios)
        return ios_gesture(s, desktop, page_count);
    if (drag.look == DesktopTheme::android)
        return android_gesture(s, desktop, page_count);
    return std::nullopt;
}

std::int32_t elastic_stretch(std::int64_t overshoot, std::uint32_t height)
{
    if (overshoot == 0 || height == 0)
        return 0;
    // The product of a long overshoot and a tall viewport passes 64 bits.
    using Wide = unsigned __int128;
    Wide magnitude = overshoot < 0 ? 0 - Wide(overshoot) : Wide(overshoot);
    Wide m = 55 * magnitude;
    Wide stretch = m * height / (m + Wide(100) * height);
    auto limited = std::int64_t(std::min<Wide>(stretch, std::numeric_limits<std::int32_t>::max()));
    return std::int32_t(overshoot < 0 ? -limited : limited);
}

std::int64_t release_velocity(const Sample& last, const std::optional<Sample>& prev, std::uint64_t now)
{
    constexpr std::uint64_t stale_after = 40'000;
    constexpr std::uint64_t shortest_interval = 16'667;
    if (!prev)
        return 0;
    auto age = now > last.second ? now - last.second : 0;
    if (age > stale_after)
        return 0;
    auto interval = last.second > prev->second ? last.second - prev->second : 0;
    if (interval < shortest_interval + 1)
        interval = shortest_interval;
    return (std::int64_t(last.first) - prev->first) * 1'000'000 / std::int64_t(interval);
}

std::int64_t fling_distance(std::int64_t velocity, DesktopTheme look)
{
    constexpr std::int64_t slowest = 50;
    constexpr std::int64_t fastest = 8'000;
    std::uint64_t magnitude = velocity < 0 ? 0 - std::uint64_t(velocity) : std::uint64_t(velocity);
    if (magnitude < std::uint64_t(slowest))
        return 0;
    auto speed = std::int64_t(std::min(magnitude, std::uint64_t(fastest)));

    std::int64_t distance = 0;
    if (look == DesktopTheme::android) {
        // A deceleration curve: distance = C * (0.35 * speed / C) ^ (D / (D - 1)).
        constexpr double curve = 778.3530259679998;
        auto ln = [](double x) {
            auto parts = math::ln_dd(x);
            return parts.hi + parts.lo;
        };
        double d = ln(0.78) / ln(0.9);
        double q = 0.35 * double(speed) / curve;
        double flung = curve * math::exp(d / (d - 1) * ln(q));
        distance = std::int64_t(flung);
    } else {
        distance = speed * 499 / 1000;
    }
    return velocity < 0 ? -distance : distance;
}

std::optional<std::string_view> refresh_target(const applications::NativeApp& app)
{
    // FIXME: mail refreshes with "mail:reload" while no message is selected and its
    // mailbox list is hidden, messages with "messages:reload" while its listing shows;
    // neither application exists in this world yet, so no window refreshes.
    (void)app;
    return std::nullopt;
}

} // namespace hv::environment::touch

// ---- touch scrolling and gestures of a machine session ----

namespace hv::environment {

using protocol::ErrorCode;
using protocol::SimError;

namespace {

// A finger move less than this from its start point stays a tap.
constexpr std::int64_t scroll_start_distance = 13;
// A pane-less drag turns into wheel steps of at least this many pixels.
constexpr std::int64_t wheel_step = 16;

SimError machine_unavailable() { return SimError::make(ErrorCode::denied, "machine unavailable"); }

json::Value default_cursor()
{
    json::Object object;
    object.insert_or_assign("cursor", json::Value("default"));
    return json::Value(std::move(object));
}

std::int32_t clamp_i32(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

// The pane a scroll area of a window scrolls: the text after its first
// ":content:pane:".
std::optional<std::string> pane_of(std::string_view area)
{
    constexpr std::string_view marker = ":content:pane:";
    auto at = area.find(marker);
    if (at == std::string_view::npos)
        return std::nullopt;
    return std::string(area.substr(at + marker.size()));
}

// The control a window clicks when its main list is pulled down far enough, if any.
std::optional<std::string_view> window_refresh_target(const applications::DesktopState& desktop, std::uint64_t id)
{
    auto window = desktop.windows.find(id);
    if (window == desktop.windows.end())
        return std::nullopt;
    const auto* app = std::get_if<applications::NativeApp>(&window->second.state.value);
    return app ? touch::refresh_target(*app) : std::nullopt;
}

} // namespace

Result<std::optional<std::string>> Environment::touch_gesture(std::string_view session_id, std::string_view machine_id,
    DesktopTheme look, Point start, Point end, Size space, std::optional<std::string_view> target) const
{
    const auto* actor_session = HV_TRY(session(session_id));
    auto machine = actor_session->machines.find(std::string(machine_id));
    if (machine == actor_session->machines.end())
        return std::unexpected(machine_unavailable());

    touch::Drag drag { look, start, end, clamp_i32(space.first), clamp_i32(space.second), target };
    auto page_count = [&] {
        std::vector<std::string> ids;
        for (auto& app : desktop_catalog(session_id, machine_id))
            ids.push_back(std::move(app.id));
        return applications::desktop_scene::home_page_count(look, ids, space.first, space.second);
    };
    return touch::classify(drag, machine->second.desktop, page_count);
}

Result<std::optional<json::Value>> Environment::touch_scroll_move(std::string_view session_id,
    std::string_view machine_id, Point at, Size space, DesktopTheme look)
{
    auto now = m_kernel.tick();
    const auto* actor_session = HV_TRY(session(session_id));
    auto found = actor_session->machines.find(std::string(machine_id));
    if (found == actor_session->machines.end())
        return std::unexpected(machine_unavailable());
    const auto& machine = found->second;
    auto [x, y] = at;

    // 1. A drag in progress follows the finger.
    if (machine.touch_scroll) {
        TouchScroll drag = *machine.touch_scroll;
        drag.prev = drag.last;
        drag.last = { y, now };
        HV_TRY(touch_scroll_to(session_id, machine_id, drag, y, space));
        auto* writable = HV_TRY(machine_mut(session_id, machine_id));
        writable->touch_scroll = std::move(drag);
        return default_cursor();
    }

    // 2. A new drag starts only from a finger that went down on the focused window's
    // content, away from the system edges, and moved far enough mostly vertically.
    if (!machine.touch_start)
        return std::nullopt;
    auto [x0, y0] = *machine.touch_start;
    auto distance = std::abs(std::int64_t(y) - y0);
    if (distance < scroll_start_distance || distance < std::abs(std::int64_t(x) - x0))
        return std::nullopt;
    const auto& desktop = machine.desktop;
    if (desktop.screen != applications::ScreenState::active || desktop.panel || desktop.launcher_open
        || machine.active_app || !desktop.focused)
        return std::nullopt;
    auto focused = *desktop.focused;
    std::int64_t height = space.second;
    bool inside_edges = look == DesktopTheme::ios ? 50 <= y0 && y0 <= height - 60 : 40 <= y0 && y0 < height - 48;
    if (!inside_edges)
        return std::nullopt;
    if (HV_TRY(touch_gesture(session_id, machine_id, look, { x0, y0 }, at, space, std::nullopt)))
        return std::nullopt;
    if (std::ranges::find(actor_session->config.actions, "application.v1") == actor_session->config.actions.end())
        return std::nullopt;
    auto frame = HV_TRY(scene(session_id, space.first, space.second));
    const auto* hit = frame.hit_test(x0, y0);
    if (!hit || !hit->interaction || scene::window_of(*hit->interaction) != focused)
        return std::nullopt;

    // 3. The pane: the innermost area under the start that can move, else the main
    // list of an application that refreshes by pulling it.
    const scene::ScrollArea* area = nullptr;
    auto areas = frame.scrolls_at(focused, x0, y0);
    for (const auto* candidate : areas) {
        auto viewport = candidate->horizontal ? candidate->bounds.width : candidate->bounds.height;
        if (candidate->extent > viewport) {
            area = candidate;
            break;
        }
    }
    if (!area && window_refresh_target(desktop, focused)) {
        for (const auto* candidate : areas) {
            if (std::string_view(candidate->target).ends_with(":content:pane:main")) {
                area = candidate;
                break;
            }
        }
    }

    // 4. The drag.
    TouchScroll drag;
    drag.window = focused;
    drag.at = { x0, y0 };
    drag.anchor = y0;
    drag.applied = y0;
    drag.last = { y, now };
    drag.prev = std::pair { y0, now };
    if (area) {
        drag.pane = pane_of(area->target);
        drag.origin = drag.pane ? area->offset : 0;
        drag.max = clamp_i32(std::max<std::int64_t>(std::int64_t(area->extent) - area->bounds.height, 0));
        drag.height = area->bounds.height;
    } else {
        drag.height = space.second;
    }

    // 5. A drag ends the press; the pane follows the finger at once.
    HV_TRY(machine_mut(session_id, machine_id))->pointer_press.reset();
    HV_TRY(touch_scroll_to(session_id, machine_id, drag, y, space));
    HV_TRY(machine_mut(session_id, machine_id))->touch_scroll = std::move(drag);
    return default_cursor();
}

Result<bool> Environment::touch_scroll_to(std::string_view session_id, std::string_view machine_id,
    TouchScroll& drag, std::int32_t y, Size space)
{
    // Without a pane the wheel moves the content, in steps of at least 16 pixels.
    if (!drag.pane) {
        auto delta = std::int64_t(drag.applied) - y;
        if (std::abs(delta) < wheel_step)
            return false;
        drag.applied = y;
        return scroll_at(session_id, machine_id, drag.at.first, drag.at.second, space.first, space.second,
            { 0, clamp_i32(delta), false, false });
    }

    // With a pane the content follows the finger, stretching past either end.
    auto raw = std::int64_t(drag.origin) + drag.anchor - y;
    auto offset = std::clamp<std::int64_t>(raw, 0, std::max(drag.max, 0));
    auto changed = HV_TRY(set_pane_offset(session_id, machine_id, drag.window, *drag.pane, std::int32_t(offset), false));
    set_stretch(session_id, machine_id, drag.window, *drag.pane, -touch::elastic_stretch(raw - offset, drag.height));
    return changed;
}

Result<bool> Environment::touch_scroll_release(std::string_view session_id, std::string_view machine_id,
    std::int32_t y, Size space, DesktopTheme look)
{
    auto now = m_kernel.tick();

    // 1. The drag ends here.
    auto* machine = HV_TRY(machine_mut(session_id, machine_id));
    auto taken = std::exchange(machine->touch_scroll, std::nullopt);
    if (!taken)
        return false;
    auto drag = std::move(*taken);

    // 2. The lift is the last sample when the finger moved since.
    if (y != drag.last.first) {
        drag.prev = drag.last;
        drag.last = { y, now };
    }

    // 3. and 4. The release speed and how far the content flies on.
    auto fling = touch::fling_distance(touch::release_velocity(drag.last, drag.prev, now), look);

    // 5. Without a pane the wheel carries the rest of the drag and the fling.
    if (!drag.pane) {
        auto delta = std::int64_t(drag.applied) - y - fling;
        if (delta == 0)
            return false;
        return scroll_at(session_id, machine_id, drag.at.first, drag.at.second, space.first, space.second,
            { 0, clamp_i32(delta), false, false });
    }

    // 6. With a pane: a long pull down past the top refreshes the main list; the
    // stretch springs back and the offset lands where the fling ends.
    std::optional<std::string> refresh;
    if (*drag.pane == "main"
        && touch::elastic_stretch(std::int64_t(y) - drag.origin - drag.anchor, drag.height) >= touch::refresh_stretch) {
        if (auto target = window_refresh_target(machine->desktop, drag.window))
            refresh = std::string(*target);
    }
    set_stretch(session_id, machine_id, drag.window, *drag.pane, 0);
    auto landing = std::clamp<std::int64_t>(std::int64_t(drag.origin) + drag.anchor - y - fling, 0, std::max(drag.max, 0));
    auto changed = HV_TRY(set_pane_offset(session_id, machine_id, drag.window, *drag.pane, std::int32_t(landing), false));
    if (refresh) {
        auto actor = HV_TRY(session(session_id))->config.actor;
        auto* writable = HV_TRY(machine_mut(session_id, machine_id));
        auto effects_list = writable->desktop.click(*refresh);
        if (!effects_list)
            return std::unexpected(SimError::make(ErrorCode::invalid, effects_list.error()));
        HV_TRY(effects(session_id, machine_id, actor, std::move(*effects_list)));
    }
    return changed;
}

Result<void> Environment::end_touch_scroll(std::string_view session_id, std::string_view machine_id)
{
    auto* machine = HV_TRY(machine_mut(session_id, machine_id));
    auto taken = std::exchange(machine->touch_scroll, std::nullopt);
    if (taken && taken->pane)
        set_stretch(session_id, machine_id, taken->window, *taken->pane, 0);
    return {};
}

Result<bool> Environment::set_pane_offset(std::string_view session_id, std::string_view machine_id,
    std::uint64_t window, std::string_view pane, std::int32_t offset, bool horizontal)
{
    // 1. A browser window's panes are its page's, scrolled through its browser.
    const auto* actor_session = HV_TRY(session(session_id));
    if (auto found = actor_session->machines.find(std::string(machine_id)); found != actor_session->machines.end()) {
        const auto& windows = found->second.desktop.windows;
        if (auto browser = windows.find(window); browser != windows.end()
            && std::holds_alternative<applications::AppState::Browser>(browser->second.state.value)) {
            prime_browsers(session_id, machine_id);
            auto actor = HV_TRY(session(session_id))->config.actor;
            auto* machine = HV_TRY(machine_mut(session_id, machine_id));
            // The window's own state: live when it was acted on last, else parked.
            auto* state = &machine->browser;
            if (machine->active_browser_window != window) {
                if (auto parked = machine->browser_windows.find(window); parked != machine->browser_windows.end())
                    state = &parked->second;
            }
            bool changed = state->scroll_pane_with(pane, offset, horizontal, browser_fetch(machine_id, actor));
            machine = HV_TRY(machine_mut(session_id, machine_id));
            machine->scrolled = machine->scrolled || changed;
            return changed;
        }
    }

    // 2. Any other window keeps the offset in its own scroll state.
    auto* machine = HV_TRY(machine_mut(session_id, machine_id));
    auto found = machine->desktop.windows.find(window);
    if (found == machine->desktop.windows.end())
        return std::unexpected(SimError::make(ErrorCode::invalid, "window not found"));
    bool changed = found->second.scroll.set(pane, offset);
    machine->scrolled = machine->scrolled || changed;
    return changed;
}

void Environment::set_stretch(std::string_view session_id, std::string_view machine_id, std::uint64_t window,
    std::string_view pane, std::int32_t stretch)
{
    auto machine = machine_mut(session_id, machine_id);
    if (!machine)
        return;
    auto found = (*machine)->desktop.windows.find(window);
    if (found == (*machine)->desktop.windows.end())
        return;
    auto& scroll = found->second.scroll;
    if (stretch == 0)
        scroll.stretch.reset();
    else
        scroll.stretch = std::pair { std::string(pane), stretch };
}

Result<void> Environment::record_viewport(std::string_view session_id, std::string_view machine_id,
    const json::Value& payload, std::uint32_t width, std::uint32_t height)
{
    // A size no frame can be composed at is not kept: every later pointer action
    // would compose its frame at that size and fail.
    if (!payload.is_object() || !payload.find("width") || !payload.find("height") || !frame_size_fits(width, height))
        return {};
    HV_TRY(machine_mut(session_id, machine_id))->viewport = Size { width, height };
    return {};
}

} // namespace hv::environment
