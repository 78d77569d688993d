// Drawing shorthands of the desktop looks' chrome, on top of draw.hpp: labels and
// symbols placed from wide arithmetic, hover tests against the frame's pointer, the
// window-action target, clamps whose lower bound wins, and the slots of a row worth
// drawing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "desktop_scene/draw.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"

namespace hv::applications::desktop_scene::draw {

// A width from a wide value: below 0 is 0.
constexpr std::uint32_t width_of(std::int64_t value)
{
    return std::uint32_t(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

// A label at a wide position within a wide maximum width; returns the width used.
inline std::uint32_t text(Painter& painter, std::int64_t x, std::int64_t y, std::int64_t max_width, std::string_view words,
    std::uint16_t size, scene::Color color, text::Style style = text::Style { false, false }, Align align = Align::Left)
{
    return painter.label(coordinate(x), coordinate(y), width_of(max_width), words, size, color, style, align);
}

// The tinted symbol "symbol/<name>" at a wide position.
inline void symbol(Painter& painter, std::string_view name, std::int64_t x, std::int64_t y, std::uint32_t size, scene::Color color)
{
    painter.symbol(name, coordinate(x), coordinate(y), size, color);
}

// Whether the frame's pointer lies in the rectangle.
inline bool hovered(const shared::ShellContext& context, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h)
{
    return hovered(context.pointer, rect(x, y, w, h));
}

// A value limited to [low, high]; when the range is empty the lower bound wins.
constexpr std::int64_t limit(std::int64_t value, std::int64_t low, std::int64_t high)
{
    return std::max(low, std::min(value, high));
}

// The open panel's name; empty when none is open.
inline std::string_view open_panel(const shared::ShellContext& context)
{
    return context.panel ? std::string_view(*context.panel) : std::string_view();
}

// Where a context menu opens: the anchor it was opened at, else the pointer, else the
// given point.
inline shared::Point menu_anchor(const shared::ShellContext& context, std::int64_t x, std::int64_t y)
{
    if (context.panel_at)
        return *context.panel_at;
    if (context.pointer)
        return *context.pointer;
    return { coordinate(x), coordinate(y) };
}

// A switch of the system settings as a quick-settings tile shows it.
struct Switch {
    std::string_view symbol;
    std::string_view label;
    std::string_view key; // the settings flag
};

// A region one step above its neighbours in the painter's z order, so that it lies
// over what is drawn after it (the day cells of the calendars).
inline void raised_region(Painter& painter, const scene::Rect& area, std::string id, std::string label)
{
    ++painter.z;
    region(painter, area, std::move(id), std::move(label));
    --painter.z;
}

// The target of an action on a window: "window:<id>:<action>".
inline std::string window_target(const shared::WindowView& view, std::string_view action)
{
    return fmt::format("window:{}:{}", view.id, action);
}

// The slots [first, last) of a row of `count` slots, each `width` wide with pitch
// `pitch` from x0, that are worth drawing on a screen `screen` wide: all of them up to
// `all`, else only those that reach into the screen, so that a hostile count costs no
// more than the screen can show.
inline std::pair<std::int64_t, std::int64_t> visible_slots(std::int64_t x0, std::int64_t pitch, std::int64_t width,
    std::int64_t count, std::int64_t screen, std::int64_t all)
{
    if (count <= all)
        return { 0, count };
    auto first = std::clamp<std::int64_t>((-x0 - width) / pitch, 0, count);
    return { first, std::clamp<std::int64_t>((screen - x0) / pitch + 1, first, count) };
}

} // namespace hv::applications::desktop_scene::draw
