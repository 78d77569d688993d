// The element kinds without children: heading, text, link, button, input, image,
// styled, thumbnail, badge, divider and icon (a spacer only takes room). Each draws its
// nodes unless measuring and returns its height with the gap it leaves below; the
// anonymous ids it would draw are taken while measuring too.
#include <algorithm>
#include <utility>

#include "hv/base/utf8.hpp"
#include "hv/browser/page_scene/layout.hpp"
#include "hv/text/block.hpp"
#include "hv/text/face.hpp"
#include "hv/text/metrics/measure.hpp"
#include "hv/text/metrics/tables.hpp"
#include "style_rules.hpp"

namespace hv::browser::page_scene {

using protocol::PageElement;
using protocol::Style;
using namespace rules;

namespace {

constexpr scene::Color white { 255, 255, 255, 255 };
constexpr scene::Color field_fill { 0xfd, 0xfe, 0xff, 255 };
constexpr scene::Color field_border { 0xcf, 0xd7, 0xe2, 255 };

// The fills of thumbnails without a background, chosen by their label.
constexpr scene::Color thumbnail_fills[] = {
    { 0xcb, 0xd5, 0xe4, 255 }, { 0xd2, 0xde, 0xd4, 255 }, { 0xe2, 0xd6, 0xce, 255 }, { 0xd6, 0xd1, 0xe3, 255 },
    { 0xcd, 0xdc, 0xe4, 255 }, { 0xe4, 0xd8, 0xce, 255 }, { 0xd4, 0xda, 0xce, 255 }, { 0xdb, 0xd1, 0xd5, 255 },
};

scene::Color thumbnail_fill(std::string_view label)
{
    unsigned k = 37;
    for (unsigned char c : label)
        k = ((k ^ c) * 179) % 256;
    return thumbnail_fills[k % 8];
}

scene::Semantic semantic(std::string role, std::string label, bool focusable)
{
    return scene::Semantic { std::move(role), std::move(label), std::nullopt, false, focusable };
}

// The interaction id of an element the agent acts on through an action.
std::optional<std::string> acted_on(const std::optional<protocol::PageAction>& action, const std::string& id)
{
    return action ? std::optional<std::string>(id) : std::nullopt;
}

// The caption of a thumbnail cut to `widest` pixels: characters kept from the start
// while they fit with "…" after them, trailing white space dropped, "…" appended; text
// that needs shaping is cut by the shaped layout.
std::string caption_within(text::Typeface face, std::string_view caption, std::uint16_t size, std::uint32_t widest)
{
    const text::Style bold(true);
    if (text::metrics::text_width(face, bold, caption, size) <= widest)
        return std::string(caption);
    for (char32_t c : utf8::to_u32(caption, utf8::Replace::each_byte)) {
        if (text::needs_complex(face, bold, c))
            return text::ellipsize(face, bold, caption, size, widest);
    }
    constexpr char32_t ellipsis = 0x2026;
    const std::int64_t limit = std::int64_t(widest) * 64;
    const std::int64_t ellipsis_width = text::metrics::advance(face, bold, ellipsis, size);
    std::int64_t sum = 0;
    std::optional<char32_t> previous;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < caption.size();) {
        auto [c, length] = utf8::decode(caption, at, utf8::Replace::each_byte);
        sum += text::metrics::kern_after(face, bold, previous, c, size) + text::metrics::advance(face, bold, c, size);
        if (sum + ellipsis_width > limit)
            break;
        previous = c;
        at += length;
        kept = at;
    }
    std::string out(trim_end(caption.substr(0, kept)));
    utf8::append(out, ellipsis);
    return out;
}

// The lines of a text under a style: one line cut with "…" when `one_line` is set,
// else the text wrapped to the width, each line without its trailing white space.
std::vector<std::string> styled_lines(text::Typeface face, const text::Style& style, std::string_view text,
                                      std::uint16_t size, std::uint32_t width, bool one_line)
{
    if (one_line)
        return { text::metrics::ellipsize(face, style, text, size, width) };
    std::vector<std::string> lines = text::metrics::wrap(face, style, text, size, width);
    for (std::string& line : lines)
        line.resize(trim_end(line).size());
    return lines;
}

std::uint32_t widest_line(text::Typeface face, const text::Style& style, const std::vector<std::string>& lines,
                          std::uint16_t size)
{
    std::uint32_t widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, text::metrics::text_width(face, style, line, size));
    return widest;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        out += lines[i];
    }
    return out;
}

} // namespace

std::uint32_t Layout::heading(const PageElement::Heading& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width)
{
    if (!m_measuring) {
        std::uint16_t size = e.level <= 1 ? 18 : 15;
        node(base, rect(x, y, width, 30),
             ui_text(m_look.typeface, e.text, size, m_look.palette.ink, text_flags(true, false, m_look.lang)),
             semantic("heading", e.text, false));
    }
    return 38;
}

std::uint32_t Layout::text_kind(const PageElement::Text& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width)
{
    // 1. The lines of the block layout.
    std::vector<text::LaidLine> lines = text::block(m_look.face, text::Style(false), e.text, 13, width, text::Glyphs::skip);
    const std::uint64_t n = lines.size();

    // 2. and 3. One node with every line.
    if (!m_measuring) {
        std::string shown;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i)
                shown += '\n';
            shown += trim_end(lines[i].text);
        }
        node(base, rect(x, y, width, 17 * n + 9),
             ui_text(m_look.typeface, std::move(shown), 13, m_look.palette.ink, text_flags(false, false, m_look.lang)),
             semantic("text", e.text, false));
    }

    // 4. The result.
    return saturate(17 * n + 21);
}

std::uint32_t Layout::link(const PageElement::Link& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width)
{
    // 1. The text style.
    const Style* st = e.style ? &*e.style : nullptr;
    const std::uint16_t size = font_size(st, 13);
    const std::uint32_t lh = line_height(size);
    const text::Typeface face = rules::face(st, m_look.face);
    const text::Style look = text_style(st, m_look.lang);

    // 2. and 3. Padding, box and text widths.
    const std::uint32_t p = link_padding(st);
    const std::uint32_t bw = box_width(st, width);
    const std::uint32_t tw = minus(bw, 2ull * p);

    // 4. The lines.
    std::vector<std::string> lines = styled_lines(face, look, e.text, size, tw, st && st->one_line.value_or(false));
    const std::uint64_t n = lines.size();

    // 5. and 6. The used width and the height.
    const std::uint64_t natural
        = st && st->width ? *st->width : std::min(std::max(tw, 1u), widest_line(face, look, lines, size)) + 2ull * p;
    const std::uint32_t u = saturate(std::min<std::uint64_t>(width, natural));
    const std::uint32_t h = st && st->height ? *st->height : saturate(lh * n + 2ull * p);

    // 7. to 11. The box, when there is one, then the text.
    const bool boxed = st && (st->background || st->border);
    const bool heavy = look.bold;
    if (!m_measuring) {
        const Coord a = st ? align_offset(st, u, width) : 0;
        const scene::Color color = st ? colour(st->color).value_or(m_look.palette.accent) : m_look.palette.accent;
        const std::uint32_t text_width = u > 2 * p ? u - 2 * p : 1;
        const scene::Rect text_bounds = rect(x + a + p, y + p, text_width, std::max<std::uint64_t>(lh * n, lh));
        scene::Primitive shown = text_primitive(joined(lines), size, color, heavy, look.italic, look.lang, mono(st));
        if (boxed) {
            auto border = colour(st->border);
            std::uint32_t radius = st->radius ? std::min(*st->radius, max_radius) : 6;
            node(base, rect(x + a, y, u, h),
                 { scene::RoundedBox { colour(st->background).value_or(transparent), border, border ? 1u : 0u, radius } },
                 semantic("link", e.text, true), e.id);
            node(base + 1, text_bounds, std::move(shown));
        } else {
            node(base, text_bounds, std::move(shown), semantic("link", e.text, true), e.id);
        }
    }

    // 12. The result.
    return saturate(std::uint64_t(h) + (st ? 6 : 9));
}

std::uint32_t Layout::button(const PageElement::Button& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width)
{
    // 1. and 2. The label and its style.
    const Style* st = e.style ? &*e.style : nullptr;
    const std::string_view label = button_label(e);
    const std::uint16_t size = font_size(st, 12);
    const std::uint32_t lh = line_height(size);
    const bool heavy = !(st && st->weight && *st->weight == "regular");
    const text::Typeface face = rules::face(st, m_look.face);
    const text::Style look { heavy, italic(st), lang(st, m_look.lang) };

    // 3. The paddings, both sides together.
    const bool padded = st && st->padding;
    const std::uint32_t pad = padded ? std::min(*st->padding, max_padding) : 0;
    const std::uint32_t across = padded ? 2 * pad : 28;
    const std::uint32_t down = padded ? 2 * (2 * pad / 3) : 18;

    // 6. The height.
    const std::uint32_t h = st && st->height ? *st->height : down + lh;
    if (m_measuring)
        return saturate(std::uint64_t(h) + 12);

    // 4. and 5. The label cut to the room inside, and the used width.
    std::string shortened = text::metrics::ellipsize(face, look, label, size, minus(width, across));
    const std::uint32_t t = text::metrics::text_width(face, look, shortened, size);
    const std::uint64_t natural = st && st->width ? *st->width : std::uint64_t(across) + t;
    const std::uint32_t u = saturate(std::min<std::uint64_t>(width, natural));

    // 7. and 8. The box.
    const Coord a = st ? align_offset(st, u, width) : 0;
    auto border = st ? colour(st->border) : std::nullopt;
    const scene::Color fill = st ? colour(st->background).value_or(m_look.palette.accent) : m_look.palette.accent;
    const std::uint32_t radius = st && st->radius ? std::min(*st->radius, max_radius) : 6;
    node(base, rect(x + a, y, u, h), { scene::RoundedBox { fill, border, border ? 1u : 0u, radius } },
         semantic("button", std::string(label), true), e.id);

    // 9. The label, centred.
    const std::uint32_t m = std::min(std::max(minus(u, across), 1u), t);
    const scene::Color color = st ? colour(st->color).value_or(white) : white;
    node(base + 1, rect(x + a + minus(u, m) / 2, y + minus(h, lh) / 2, std::uint64_t(m) + 4, std::uint64_t(lh) + 3),
         text_primitive(std::move(shortened), size, color, heavy, look.italic, look.lang, mono(st)));

    // 10. The result.
    return saturate(std::uint64_t(h) + 12);
}

std::uint32_t Layout::input(const PageElement::Input& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width)
{
    // 2. The field's height.
    const bool tall = e.id.ends_with("-body") || e.label == "Content" || e.label == "Message";
    const std::uint32_t f = tall ? 82 : 36;

    if (!m_measuring) {
        // 1. The current value: the field's entry, else the initial value.
        auto entry = m_fields.find(e.id);
        const std::string& value = entry != m_fields.end() ? entry->second : e.value;

        // 3. to 5. The label, the field and its text.
        text(base, rect(x, y, width, 18), e.label, 11, m_look.palette.muted, false);
        node(base + 1, rect(x, y + 21, width, f), { scene::RoundedBox { field_fill, field_border, 1, 5 } },
             scene::Semantic { "textbox", e.label, value, false, true }, e.id);
        const bool empty = value.empty();
        text(base + 2, rect(x + 10, y + 30, minus(width, 20), f - 12), empty ? e.placeholder : value, 13,
             empty ? m_look.palette.muted : m_look.palette.ink, false);
    }

    // 6. The result.
    return f + 34;
}

std::uint32_t Layout::image(const PageElement::Image& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width)
{
    // 1. and 2. A picture that is not there shows its alternative text.
    auto found = m_images.find(e.id);
    if (found == m_images.end()) {
        text(base, rect(x, y, width, 24), e.alt, 13, m_look.palette.muted, false);
        return 32;
    }
    const protocol::ImageAsset& asset = *found->second;
    const Style* st = e.style ? &*e.style : nullptr;

    // 3. The size: the natural size, no wider than the room, the height following
    //    the width.
    const std::uint64_t natural_width = e.width ? e.width : asset.width;
    const std::uint64_t natural_height = e.height ? e.height : asset.height;
    const std::uint64_t wanted = st && st->width ? *st->width : natural_width;
    const std::uint32_t w = saturate(std::max<std::uint64_t>(std::min<std::uint64_t>(width, wanted), 1));
    const std::uint32_t h = st && st->height ? *st->height
                                             : saturate(std::min<std::uint64_t>(natural_height * w / std::max<std::uint64_t>(wanted, 1), 4096));

    // 4. and 5. The picture, its corners rounded when the style asks.
    const Coord a = st ? align_offset(st, w, width) : 0;
    const std::uint32_t r = st && st->radius ? std::min(*st->radius, std::min(w, h) / 2) : 0;
    const scene::Rect bounds = rect(x + a, y, w, h);
    if (!m_measuring) {
        node(base, bounds, { scene::Image { asset.width, asset.height, { asset.rgba.begin(), asset.rgba.end() } } },
             semantic(action_role(e.action), e.alt, e.action.has_value()), acted_on(e.action, e.id));
        if (r > 0)
            m_scene.nodes.back().rounded_clip = scene::RoundedClip { bounds, r };
    }

    // 6. The border over it.
    if (auto border = st ? colour(st->border) : std::nullopt)
        decor(bounds, transparent, r, border);

    // 7. The result.
    return h + 12;
}

std::uint32_t Layout::styled(const PageElement::Styled& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width)
{
    // 1. and 2. The text style and the widths.
    const Style* st = &e.style;
    const std::uint16_t size = font_size(st, 13);
    const std::uint32_t lh = line_height(size);
    const text::Typeface face = rules::face(st, m_look.face);
    const text::Style look = text_style(st, m_look.lang);
    const std::uint32_t p = padding(st, 0);
    const std::uint32_t bw = box_width(st, width);
    const std::uint32_t tw = minus(bw, 2ull * p);

    // 3. and 4. The lines and the height.
    std::vector<std::string> lines = styled_lines(face, look, e.text, size, tw, st->one_line.value_or(false));
    const std::uint64_t n = lines.size();
    const std::uint32_t h = st->height ? *st->height : saturate(2ull * p + n * lh);

    // 5. The background.
    if (auto background = colour(st->background))
        decor(rect(x, y, bw, h), *background, st->radius ? std::min(*st->radius, max_radius) : 0, colour(st->border));

    // 6. and 7. The text: one node, or one node a line when aligned.
    const scene::Color color = colour(st->color).value_or(m_look.palette.ink);
    if (!st->align || *st->align == "left") {
        if (!m_measuring)
            node(base, rect(x + p, y + p, tw, std::max<std::uint64_t>(n * lh, lh)),
                 text_primitive(joined(lines), size, color, look.bold, look.italic, look.lang, mono(st)),
                 semantic("text", e.text, false));
    } else {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::uint64_t id = i == 0 ? base : take_id();
            if (m_measuring)
                continue;
            const std::uint32_t lw = text::metrics::text_width(face, look, lines[i], size);
            std::uint32_t o = 0;
            if (*st->align == "end" || *st->align == "right")
                o = minus(tw, lw);
            else if (*st->align == "center")
                o = minus(tw, lw) / 2;
            std::optional<scene::Semantic> meaning;
            if (i == 0)
                meaning = semantic("text", e.text, false);
            node(id, rect(x + p + o, y + p + Coord(i) * lh, std::max(lw, 1u), lh),
                 text_primitive(lines[i], size, color, look.bold, look.italic, look.lang, mono(st)), std::move(meaning));
        }
    }

    // 8. The result.
    return saturate(std::uint64_t(h) + 6);
}

std::uint32_t Layout::thumbnail(const PageElement::Thumbnail& e, std::uint64_t base, Coord x, Coord y,
                                std::uint32_t width, bool stretch, std::uint32_t cell_height)
{
    // 1. The size.
    const Style* st = &e.style;
    const std::uint32_t w = box_width(st, width);
    const std::uint32_t h = stretch ? minus(cell_height, 12) : st->height.value_or(120);

    // 2. and 3. The box.
    if (!m_measuring) {
        auto border = colour(st->border);
        node(base, rect(x, y, w, h),
             { scene::RoundedBox { colour(st->background).value_or(thumbnail_fill(e.label)), border, border ? 1u : 0u,
                                   st->radius ? std::min(*st->radius, max_radius) : 8 } },
             semantic(action_role(e.action), e.label, e.action.has_value()), acted_on(e.action, e.id));
    }

    // 4. The caption, when there is a label and room for a line.
    const std::uint16_t size = font_size(st, 12);
    const std::uint32_t lh = line_height(size);
    if (!e.label.empty() && h >= lh) {
        std::uint64_t id = take_id();
        if (!m_measuring) {
            std::string_view first_line = std::string_view(e.label).substr(0, e.label.find('\n'));
            const std::uint32_t widest = w >= 64 ? w - 16 : minus(w, 4);
            std::string caption = caption_within(m_look.face, first_line, size, widest);
            const std::uint32_t t = text::metrics::text_width(m_look.face, true, caption, size);
            text(id, rect(x + minus(w, t) / 2, y + minus(h, lh) / 2, std::max(t, 1u), lh), std::move(caption), size,
                 colour(st->color).value_or(m_look.palette.ink), true);
        }
    }

    // 5. The result.
    return saturate(std::uint64_t(h) + 12);
}

std::uint32_t Layout::badge(const PageElement::Badge& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width)
{
    // 1. to 3. The size.
    const Style* st = &e.style;
    const std::uint16_t size = font_size(st, 10);
    const std::uint32_t lh = line_height(size);
    const std::uint32_t p = padding(st, 0);
    const std::uint32_t h = st->height ? *st->height : std::max<std::uint32_t>(lh + 2 * p, 20);

    // 5. An empty label draws nothing.
    if (e.text.empty())
        return saturate(std::uint64_t(h) + 6);

    // 6. The box.
    const std::uint64_t label_id = take_id();
    if (!m_measuring) {
        const std::uint32_t t = text::metrics::text_width(m_look.face, true, e.text, size);
        const std::uint64_t natural = st->width ? *st->width : t + 2ull * (p < 10 ? 9 : p);
        const std::uint32_t u = saturate(std::min<std::uint64_t>(width, natural));
        const Coord a = align_offset(st, u, width);
        // 4. The fill: the background, else the accent for a plain badge, else none.
        scene::Color fill = colour(st->background).value_or(!st->color && !st->border ? m_look.palette.accent : transparent);
        const std::uint32_t radius = std::min(st->radius.value_or(h / 2), max_radius);
        node(base, rect(x + a, y, u, h), { scene::RoundedBox { fill, colour(st->border), st->border ? 1u : 0u, radius } },
             semantic("text", e.text, false));

        // 7. The label, centred.
        text(label_id, rect(x + a + minus(u, t) / 2, y + minus(h, lh) / 2, std::max(t, 1u), lh), e.text, size,
             colour(st->color).value_or(white), true);
    }

    // 8. The result.
    return saturate(std::uint64_t(h) + 6);
}

std::uint32_t Layout::divider(const PageElement::Divider& e, Coord x, Coord y, std::uint32_t width)
{
    // 1. The colour and thickness.
    const std::uint32_t d = std::clamp<std::uint32_t>(e.style.height.value_or(1), 1, 64);

    // 2. The line.
    decor(rect(x, y + 8, width, d), colour(e.style.color).value_or(m_look.palette.line), 0, std::nullopt);

    // 3. The result.
    return d + 16;
}

std::uint32_t Layout::icon(const PageElement::Icon& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width)
{
    // 1. and 2. The symbol and box sizes.
    const Style* st = &e.style;
    const std::uint16_t s = font_size(st, 20);
    const std::uint32_t box = st->padding ? s + 2 * std::min(*st->padding, max_padding) : s;
    const std::uint32_t u = std::min(width, st->width.value_or(box));
    const std::uint32_t h = st->height.value_or(box);

    // 3. and 4. The box.
    const Coord a = align_offset(st, u, width);
    if (!m_measuring) {
        auto border = colour(st->border);
        const std::uint32_t radius = std::min(st->radius.value_or(std::min(h, u) / 2), max_radius);
        node(base, rect(x + a, y, u, h),
             { scene::RoundedBox { colour(st->background).value_or(transparent), border, border ? 1u : 0u, radius } },
             semantic(action_role(e.action), e.label, e.action.has_value()), acted_on(e.action, e.id));
    }

    // 5. The symbol, centred.
    const std::uint64_t symbol_id = take_id();
    if (!m_measuring)
        node(symbol_id, rect(x + a + minus(u, s) / 2, y + minus(h, s) / 2, s, s),
             { scene::Symbol { "symbol/" + e.name, colour(st->color).value_or(m_look.palette.ink) } });

    // 6. The result.
    return saturate(std::uint64_t(h) + 6);
}

} // namespace hv::browser::page_scene
