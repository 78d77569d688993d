// Per-site zoom, the window size in CSS pixels and the scene of the active tab.
#include <algorithm>
#include <array>
#include <limits>

#include "hv/browser/browser_state.hpp"
#include "hv/browser/page_scene/frame.hpp"

namespace hv::browser {

namespace {

constexpr std::uint16_t no_zoom = 100;
constexpr std::uint32_t default_width = 1280;
constexpr std::uint32_t default_height = 800;
constexpr std::uint16_t least_zoom = 10;
constexpr std::uint16_t most_zoom = 500;

constexpr std::array<std::uint16_t, 11> ladder { 50, 75, 85, 100, 115, 125, 150, 175, 200, 250, 300 };

// The zoom the layout works with: a stored value outside 10..500 (only a restored state
// holds one) is held to that range.
std::uint16_t held_zoom(std::uint16_t zoom) { return std::clamp(zoom, least_zoom, most_zoom); }

// A side of a size computed in 64 bits, held to the 32-bit range and to at least 1.
std::uint32_t side_of(std::uint64_t side)
{
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(side, 1, std::numeric_limits<std::uint32_t>::max()));
}

// The next step of the ladder above `z`; `z` itself past the top.
std::uint16_t step_in(std::uint16_t z)
{
    auto next = std::upper_bound(ladder.begin(), ladder.end(), z);
    if (next != ladder.end())
        return *next;
    return z < ladder.back() ? ladder.back() : z;
}

// The next step below `z`; `z` itself below the bottom.
std::uint16_t step_out(std::uint16_t z)
{
    auto below = std::lower_bound(ladder.begin(), ladder.end(), z);
    if (below != ladder.begin())
        return *std::prev(below);
    return z;
}

} // namespace

std::optional<std::string> BrowserState::zoom_site() const
{
    const std::string* address = url();
    if (!address)
        return std::nullopt;
    auto separator = address->find("://");
    if (separator == std::string::npos)
        return std::nullopt;
    auto end = address->find_first_of("/?#", separator + 3);
    return address->substr(0, end);
}

std::uint16_t BrowserState::site_zoom() const
{
    auto site = zoom_site();
    if (!site)
        return no_zoom;
    auto found = zoom.find(*site);
    return found == zoom.end() ? no_zoom : found->second;
}

std::pair<std::uint32_t, std::uint32_t> BrowserState::css_viewport() const
{
    auto [width, height] = viewport.value_or(std::pair { default_width, default_height });
    std::uint64_t z = held_zoom(site_zoom());
    auto css = [z](std::uint32_t side) {
        return side_of((std::uint64_t { side } * 100 + z - 1) / z);
    };
    return { css(width), css(height) };
}

// FIXME(documents): a changed zoom or window size is handed to a scripted page as a
// resize when its CSS viewport changes.
protocol::Result<std::uint16_t> BrowserState::step_zoom(std::string_view direction)
{
    auto site = zoom_site();
    if (!site)
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::invalid, "no page to zoom"));
    std::uint16_t z = site_zoom();
    std::uint16_t next = 0;
    if (direction == "in")
        next = step_in(z);
    else if (direction == "out")
        next = step_out(z);
    else if (direction == "reset")
        next = no_zoom;
    else
        return std::unexpected(
            protocol::SimError::make(protocol::ErrorCode::invalid, "unknown zoom step " + std::string(direction)));
    if (next == no_zoom)
        zoom.erase(*site);
    else
        zoom.insert_or_assign(std::move(*site), next);
    return next;
}

void BrowserState::set_viewport(std::uint32_t width, std::uint32_t height)
{
    viewport = std::pair { std::max(width, 1u), std::max(height, 1u) };
}

scene::Scene BrowserState::scene(std::uint32_t width, std::uint32_t height) const
{
    const HistoryEntry* entry = current_entry();
    const protocol::Page* shown = page();
    if (!shown) {
        // FIXME(documents): an HTML document paints itself with the tab's view.
        (void)entry;
        scene::Scene empty;
        empty.width = width;
        empty.height = height;
        return empty;
    }
    const Tab& tab = active_tab();
    std::uint16_t z = held_zoom(site_zoom());
    auto layout_side = [z](std::uint32_t side) {
        return side_of(std::uint64_t { side } * 100 / z);
    };
    scene::Scene out = page_scene::layout_scrolled(*shown, tab.fields, entry->images, layout_side(width),
        layout_side(height), tab.scroll_y, tab.scroll_x);
    if (z != no_zoom)
        page_scene::scale(out, z, width, height);
    return out;
}

} // namespace hv::browser
