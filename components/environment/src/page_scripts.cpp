// The seam to page scripts (see page_scripts.hpp): the arithmetic of page time and
// pointer points is here in full; the realm runs wait for the web engine.
#include "page_scripts.hpp"

#include <algorithm>
#include <limits>

namespace hv::environment::page_scripts {

namespace {

constexpr std::uint64_t animation_advance_ms = 250;
constexpr std::uint64_t idle_advance_ms = 60'000;

} // namespace

bool scripted(const browser::BrowserState&)
{
    // FIXME: a document is scripted once the web engine gives it a realm.
    return false;
}

bool due(const browser::BrowserState&, std::size_t, std::uint64_t)
{
    // FIXME: ask the tab's realm for its next timer and animation frame.
    return false;
}

void sync_viewport(browser::BrowserState&)
{
    // FIXME: hand the viewport to the live realms, which may run a resize step.
}

std::uint64_t advance_ms(std::uint64_t now, std::uint64_t last_run, bool active, bool animation_frame)
{
    if (!active || last_run > now)
        return 0;
    return std::min((now - last_run) / 1000, animation_frame ? animation_advance_ms : idle_advance_ms);
}

Point event_point(Point page, std::uint16_t zoom)
{
    std::int64_t divisor = zoom < 2 ? 1 : zoom;
    auto scaled = [&](std::int32_t coordinate) {
        std::int64_t value = std::int64_t(coordinate) * 100 / divisor;
        return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
            std::numeric_limits<std::int32_t>::max()));
    };
    return { scaled(page.first), scaled(page.second) };
}

void advance_due_tabs(browser::BrowserState& browser, std::uint64_t now, const browser::Fetch&, std::vector<std::string>&)
{
    for (std::size_t tab = 0; tab < browser.tabs.size(); ++tab) {
        if (!due(browser, tab, now))
            continue;
        // FIXME: with the realm of the tab's document: read its mirror (last run, animation
        // frame asked for), set the clock back by advance_ms, run the event loop for that
        // long (and one animation frame for an active tab advancing at most 15 ms), run the
        // follow-up, then perform the active tab's queued navigations (their failures into
        // the list) and drop the others'.
    }
}

std::optional<std::string> hover(browser::BrowserState& browser, Point, Size, const browser::Fetch&)
{
    // Native pages and empty tabs show no cursor of their own.
    if (!browser.document())
        return std::nullopt;
    // FIXME: an unscripted document finds the element under the point and answers its
    // cursor; a scripted one is sized to the area, hears a pointer move at
    // event_point(point, zoom) with no modifiers, runs the follow-up with its navigations
    // performed (failures ignored), and answers the cursor at the point.
    return std::nullopt;
}

} // namespace hv::environment::page_scripts
