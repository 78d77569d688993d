/*
 * Draws the parts that application screens share, styled by a look number and a palette: the
 * header or scrolling body, chips and action buttons. open_screen starts a screen and returns the
 * y where its content begins, with a pane on the two phone looks and none on the desktop ones.
 * chip and action both lay a label over the same pill shape. push_bounded, apart from the drawing,
 * appends text to a string up to a byte limit.
 */
#include "hv/applications/apps/look.hpp"

#include <algorithm>

#include "desktop_scene/draw.hpp"
#include "hv/applications/desktop_scene/shared/painter.hpp"
#include "hv/base/utf8.hpp"

namespace hv::applications::apps::look {

namespace {

using desktop_scene::shared::Align;
using desktop_scene::shared::Painter;
using desktop_scene::shared::Target;

constexpr std::uint8_t ios = 3;
constexpr std::uint8_t android = 4;
constexpr std::uint32_t ink = 0xFF1F1D1D;     // titles, an unselected chip's text
constexpr std::uint32_t divider = 0x1A000000; // dividers and outlines
constexpr std::uint32_t on_accent = 0xFFFFFFFF;
constexpr std::int32_t start_at_end_offset = 0x1FFFFFFF; // past any content: end_pane clamps it
constexpr std::uint32_t ios_title_height = 52;

// A colour written 0xAARRGGBB.
scene::Color argb(std::uint32_t value)
{
    // Each cast keeps the low 8 bits of the shifted value, so the divider 0x1A000000 becomes black
    // with alpha 26.
    return scene::Color { std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value), std::uint8_t(value >> 24) };
}

bool desktop_look(std::uint8_t look) { return look <= 2; }

// Subtraction that stops at 0: a width of 100 less 120 gives 0, where plain unsigned arithmetic
// would wrap to a huge width.
std::uint32_t less(std::uint32_t width, std::uint32_t by) { return width > by ? width - by : 0; }

void rule(Painter& painter, std::int32_t y, std::uint32_t width)
{
    desktop_scene::draw::box(painter, { 0, y, width, 1 }, argb(divider));
}

void title_label(Painter& painter, std::int32_t x, std::int32_t y, std::uint32_t max_width, std::string_view title, std::uint16_t size)
{
    painter.label(x, y, max_width, title, size, argb(ink), desktop_scene::draw::bold, Align::Left);
}

// The fill of a button, carrying its target, then (when not filled) its outline.
void pill(Painter& painter, const LookPalette& palette, const scene::Rect& r, std::string_view label, std::string_view target, bool filled, std::uint32_t fill)
{
    Target button { std::string(target), std::string(label) };
    auto colour = filled ? argb(fill) : desktop_scene::draw::transparent;
    // The target sits on this node even when the button is not filled, so the transparent box must
    // stay; the outline below carries no target.
    painter.node(r, scene::Primitive { scene::RoundedBox { colour, std::nullopt, 0, palette.radius } }, std::move(button));
    if (!filled)
        painter.node(r, scene::Primitive { scene::RoundedBox { desktop_scene::draw::transparent, argb(divider), 1, palette.radius } });
}

// The y of a label of `text_height` centred in `r`; the halving rounds toward zero.
std::int32_t centred_y(const scene::Rect& r, std::int64_t text_height)
{
    // Signed 64-bit, since text taller than the rectangle makes the difference negative. For y 10,
    // height 32 and text 16 the result is 10 + 8 = 18.
    return desktop_scene::draw::coordinate(std::int64_t(r.y) + (std::int64_t(r.height) - text_height) / 2);
}

} // namespace

// Returns the first y below the divider, which is 1 pixel high: a rule at 40 gives 41, at 62 gives
// 63 and at 58 gives 59.
std::int32_t header(Painter& painter, std::uint8_t look, const LookPalette& palette, std::uint32_t width, std::string_view title)
{
    if (desktop_look(look)) {
        desktop_scene::draw::box(painter, { 0, 0, width, 40 }, argb(palette.bar));
        rule(painter, 40, width);
        title_label(painter, 14, 11, less(width, 180), title, 14);
        return 41;
    }
    title_label(painter, 16, 14, less(width, 120), title, palette.title_size);
    if (look == android) {
        rule(painter, 62, width);
        return 63;
    }
    rule(painter, 58, width);
    return 59;
}

Column open_screen(Painter& painter, std::uint8_t look, const LookPalette& palette, std::uint32_t width, std::uint32_t height,
    std::string_view title, bool start_at_end)
{
    // 1. The body's offset.
    std::int32_t offset = start_at_end ? start_at_end_offset : 0;
    // A stored offset wins over start_at_end, so a screen drawn again stays where it was scrolled;
    // a negative one counts as 0.
    if (auto stored = painter.scroll.offsets.find(std::string(main_pane)); stored != painter.scroll.offsets.end())
        offset = std::max(stored->second, 0);

    // 2. iOS: the large title scrolls away with the body.
    if (look == ios) {
        // The pane covers the full height, title included, and is kept at least 1 pixel high.
        auto pane = painter.pane(main_pane, { 0, 0, width, std::max(height, 1u) });
        pane.title = std::string(title);
        pane.title_height = ios_title_height;
        pane.offset = offset;
        title_label(painter, 16, desktop_scene::draw::coordinate(8ll - offset), less(width, 32), title, 34);
        // The body starts at 58 moved up by the offset: scrolled by 100 it starts at -42, above
        // the screen. Callers place their content from this y, so it must use the same offset as
        // the pane.
        return Column { std::move(pane), 58 - offset };
    }

    // 3. Android: the app bar stays; the body scrolls below it.
    if (look == android) {
        title_label(painter, 16, 14, less(width, 120), title, palette.title_size);
        rule(painter, 62, width);
        // The pane begins under the bar's 63 pixels: a height of 640 leaves 577, and a height of
        // 63 or less leaves 1.
        auto pane = painter.pane(main_pane, { 0, 63, width, std::max(less(height, 63), 1u) });
        pane.offset = offset;
        return Column { std::move(pane), 63 - offset };
    }

    // 4. The desktop looks: the header, no pane.
    return Column { std::nullopt, header(painter, look, palette, width, title) };
}

void chip(Painter& painter, const LookPalette& palette, const scene::Rect& r, std::string_view label, std::string_view target, bool selected)
{
    // The chip's fill shows only when selected; otherwise the pill is an outline and the label
    // turns to regular ink.
    pill(painter, palette, r, label, target, selected, palette.chip_fill);
    auto style = selected ? desktop_scene::draw::bold : desktop_scene::draw::regular;
    painter.label(r.x, centred_y(r, 16), r.width, label, 12, argb(selected ? palette.accent : ink), style, Align::Center);
}

void action(Painter& painter, const LookPalette& palette, const scene::Rect& r, std::string_view label, std::string_view target, bool primary)
{
    pill(painter, palette, r, label, target, primary, palette.accent);
    painter.label(r.x, centred_y(r, 18), r.width, label, 13, argb(primary ? on_accent : palette.accent), desktop_scene::draw::bold, Align::Center);
}

} // namespace hv::applications::apps::look

namespace hv::applications::apps {

// The limit counts the bytes of the whole target, including what it held before the call, and not
// the bytes added.
void push_bounded(std::string& target, std::string_view text, std::size_t limit)
{
    // Characters in order (ill-formed bytes read as U+FFFD): controls skipped, the first
    // one that does not fit ends the append.
    std::string piece;
    for (std::size_t at = 0; at < text.size();) {
        auto decoded = utf8::decode(text, at);
        at += decoded.length;
        auto c = decoded.code_point;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            continue;
        piece.clear();
        utf8::append(piece, c);
        // The first test guards the subtraction, which would wrap if the target were already over
        // the limit. With limit 5 and "abcd" held, "éx" adds nothing: é needs 2 bytes, and the
        // return leaves x untried, so no later character follows a gap.
        if (target.size() > limit || piece.size() > limit - target.size())
            return;
        target += piece;
    }
}

} // namespace hv::applications::apps
