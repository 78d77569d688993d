// Small drawing shorthands of the desktop renderer, its frames, shell screens and
// browser toolbars: colours written as 0xRRGGBBAA, rectangles from wide arithmetic
// (positions saturate, sizes stop at 0), and the few node kinds they draw over and
// over (plain and rounded boxes, outlines, regions, shadows, backdrops, images).
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hv/applications/desktop_scene/shared/painter.hpp"
#include "hv/scene/scene.hpp"

namespace hv::applications::desktop_scene::draw {

using shared::Align;
using shared::Painter;
using shared::Target;

// A colour written 0xRRGGBBAA.
constexpr scene::Color rgba(std::uint32_t value)
{
    return scene::Color { std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
        std::uint8_t(value) };
}

inline constexpr scene::Color transparent {};
inline constexpr scene::Color white = rgba(0xFFFFFFFF);
inline constexpr scene::Color black = rgba(0x000000FF);

// A rectangle from 64-bit values: the position saturates to 32 bits, a size below 0
// is 0.
constexpr scene::Rect rect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t top = std::numeric_limits<std::uint32_t>::max();
    return scene::Rect { std::int32_t(std::clamp(x, low, high)), std::int32_t(std::clamp(y, low, high)),
        std::uint32_t(std::clamp<std::int64_t>(width, 0, top)), std::uint32_t(std::clamp<std::int64_t>(height, 0, top)) };
}

// A value saturated to 32 signed bits.
constexpr std::int32_t coordinate(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

// Whether the optional pointer lies in the rectangle (left and top edges inside).
inline bool hovered(const std::optional<std::pair<std::int32_t, std::int32_t>>& pointer, const scene::Rect& area)
{
    return pointer && area.contains(pointer->first, pointer->second);
}

// Whether an application counts as installed: an empty list offers every application.
inline bool installed(std::span<const std::string> list, std::string_view app)
{
    return list.empty() || std::ranges::find(list, app) != list.end();
}

// A plain box.
inline void box(Painter& painter, const scene::Rect& area, scene::Color fill, std::optional<Target> target = std::nullopt)
{
    painter.node(area, scene::Primitive { scene::Box { fill, std::nullopt, 0 } }, std::move(target));
}

// A rounded box without border.
inline void rounded(Painter& painter, const scene::Rect& area, scene::Color fill, std::uint32_t radius,
    std::optional<Target> target = std::nullopt)
{
    painter.node(area, scene::Primitive { scene::RoundedBox { fill, std::nullopt, 0, radius } }, std::move(target));
}

// A rounded box with a border.
inline void bordered(Painter& painter, const scene::Rect& area, scene::Color fill, scene::Color border,
    std::uint32_t border_width, std::uint32_t radius, std::optional<Target> target = std::nullopt)
{
    painter.node(area, scene::Primitive { scene::RoundedBox { fill, border, border_width, radius } }, std::move(target));
}

// An invisible button.
inline void region(Painter& painter, const scene::Rect& area, std::string id, std::string label)
{
    painter.node(area, scene::Primitive { scene::Region {} }, Target { std::move(id), std::move(label) });
}

inline void shadow(Painter& painter, const scene::Rect& area, scene::Color color, std::uint32_t radius, std::uint32_t blur)
{
    painter.node(area, scene::Primitive { scene::Shadow { color, radius, blur } });
}

inline void backdrop(Painter& painter, const scene::Rect& area, std::uint32_t radius, std::uint32_t blur)
{
    painter.node(area, scene::Primitive { scene::Backdrop { radius, blur } });
}

// The embedded image of that name.
inline void image(Painter& painter, const scene::Rect& area, std::string asset)
{
    painter.node(area, scene::Primitive { scene::AssetImage { std::move(asset) } });
}

// Text styles of labels.
inline constexpr text::Style regular { false, false };
inline constexpr text::Style bold { true, false };

} // namespace hv::applications::desktop_scene::draw
