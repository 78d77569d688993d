// The element kinds with children: groups and forms stack them, rows set them side by
// side (sharing the width, wrapping, or scrolling sideways), grids fill columns, and
// cards frame them. Children are measured first (placing them with the measuring flag
// set) and then placed; sizes are summed in 64 bits and saturated.
#include <algorithm>
#include <numeric>
#include <vector>

#include "hv/browser/page_scene/layout.hpp"
#include "style_rules.hpp"

namespace hv::browser::page_scene {

using protocol::PageElement;
using protocol::Style;
using namespace rules;

namespace {

bool is_input(const PageElement& element) { return std::holds_alternative<PageElement::Input>(element.value); }

// The `width` attribute of an image, 0 for anything else.
std::uint32_t image_width(const PageElement& element)
{
    const auto* image = std::get_if<PageElement::Image>(&element.value);
    return image ? image->width : 0;
}

// Whether a container holds more than one child, one of them prose.
template <typename ProseOf>
bool mixed_prose(const PageElement& element, std::span<const PageElement> children, ProseOf prose_of)
{
    bool container = std::holds_alternative<PageElement::Group>(element.value) || std::holds_alternative<PageElement::Row>(element.value)
        || std::holds_alternative<PageElement::Grid>(element.value) || std::holds_alternative<PageElement::Card>(element.value);
    return container && children.size() > 1 && std::ranges::any_of(children, prose_of);
}

} // namespace

std::uint32_t Layout::stack(std::span<const PageElement> children, Coord x, Coord y, std::uint32_t width)
{
    std::uint64_t sum = 0;
    for (const PageElement& child : children)
        sum += place(child, x, y + Coord(sum), width);
    return saturate(sum);
}

std::uint32_t Layout::form(const PageElement::Form& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width)
{
    auto children = children_here(e.children);
    Deeper deeper(*this);

    // 1. Without a direct input, a form is a group.
    if (std::ranges::none_of(children, is_input))
        return stack(children, x, y, width);

    // 2. The children measured inside the card.
    const std::uint32_t iw = minus(width, 32);
    std::uint64_t sum = 12;
    for (const PageElement& child : children)
        sum += measure(child, iw);

    // 3. The card's height, with room for a title when the form's purpose has one.
    const std::optional<std::string_view> title = form_purpose(e.id).title;
    const std::uint32_t card_height = saturate(sum + (title ? 48 : 16));

    // 4. The card.
    decor(rect(x, y, width, card_height), m_look.palette.surface, 10, m_look.palette.line);

    // 5. The title.
    if (title)
        text(base, rect(x + 16, y + 16, iw, 24), std::string(*title), 14, m_look.palette.ink, true);

    // 6. The children, one below the other.
    stack(children, x + 16, y + (title ? 48 : 16), iw);

    // 7. The result.
    return card_height;
}

std::uint32_t Layout::row(std::span<const PageElement> children, std::uint32_t gap, std::string_view align, Coord x,
                          Coord y, std::uint32_t width, const Style& style, bool stretch, std::uint32_t cell_height)
{
    // 1. Gap, padding and widths.
    const auto [g, p, bw, iw] = box_of(style, gap, width);

    // 2. An empty row draws nothing.
    if (children.empty())
        return style.height.value_or(0);

    // 3. The minimum widths decide between one line and several.
    const std::size_t n = children.size();
    std::vector<std::uint32_t> minimums(n);
    std::uint64_t sum_of_minimums = 0;
    for (std::size_t i = 0; i < n; ++i) {
        minimums[i] = min_width(children[i]);
        sum_of_minimums += minimums[i];
    }
    const std::uint64_t gaps = std::uint64_t(g) * (n - 1);
    if (n > 1 && sum_of_minimums + gaps > iw)
        return wrapped_row(children, minimums, gap, align, x, y, width, style, stretch, cell_height);
    const std::uint32_t s = minus(iw, gaps);

    // 4. Content mode when the row justifies or a child asks for a share.
    auto flex_of = [](const PageElement& child) -> std::optional<std::uint32_t> {
        const Style* cs = style_of(child);
        return cs ? cs->flex : std::nullopt;
    };
    const bool content_mode = style.justify.has_value() || std::ranges::any_of(children, [&](const auto& c) { return flex_of(c).has_value(); });

    // 5. Fixed widths; the other children share by weight.
    std::vector<std::uint32_t> widths(n, 0);
    std::vector<std::uint64_t> weights(n, 0); // 0 for a fixed child
    for (std::size_t i = 0; i < n; ++i) {
        const PageElement& child = children[i];
        const Style* cs = style_of(child);
        if (image_width(child) != 0)
            widths[i] = std::min(image_width(child), s);
        else if (cs && cs->width)
            widths[i] = std::min(*cs->width, s);
        else if (content_mode && !flex_of(child))
            widths[i] = std::min(content_width(child), s);
        else
            weights[i] = std::max<std::uint64_t>(flex_of(child).value_or(1), 1);
    }
    auto remaining = [&] {
        std::uint64_t fixed = 0, total = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (weights[i] == 0)
                fixed += widths[i];
            total += weights[i];
        }
        return std::pair<std::uint64_t, std::uint64_t> { minus(s, fixed), total };
    };

    // 6. The minimum floor: a child whose share would be below its minimum width takes
    //    that width instead, until no further child does.
    while (true) {
        auto [r, total] = remaining();
        if (total == 0)
            break;
        std::vector<std::size_t> floored;
        for (std::size_t i = 0; i < n; ++i) {
            if (weights[i] != 0 && weights[i] * r / total < minimums[i])
                floored.push_back(i);
        }
        if (floored.empty())
            break;
        for (std::size_t i : floored) {
            weights[i] = 0;
            widths[i] = std::min(minimums[i], s);
        }
    }

    // 7. The shares, the last flexible child taking what is left.
    {
        auto [r, total] = remaining();
        for (std::size_t i = 0; i < n && total != 0; ++i) {
            if (weights[i] == 0)
                continue;
            std::uint64_t share = weights[i] * r / total;
            widths[i] = saturate(share);
            r -= share;
            total -= weights[i];
        }
    }

    // 8. The children measured at their widths; the row's height.
    std::vector<std::uint32_t> heights(n);
    std::uint32_t tallest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        heights[i] = measure(children[i], widths[i]);
        tallest = std::max(tallest, heights[i]);
    }
    const std::uint32_t H = stretch ? cell_height : style.height ? *style.height : saturate(tallest + 2ull * p);
    const std::uint32_t cell = minus(H, 2ull * p);

    // 9. The row's background and border.
    row_decor(x, y, bw, H, style);

    // 10. Placement: the free space by `justify`, each child by the row's `align`.
    const std::uint64_t used = std::accumulate(widths.begin(), widths.end(), std::uint64_t(0));
    const std::uint32_t free = minus(s, used);
    std::uint64_t start = 0, spread = 0, extra_gaps = 0;
    if (style.justify == "end") {
        start = free;
    } else if (style.justify == "center") {
        start = free / 2;
    } else if (style.justify == "space-between" && n > 1) {
        spread = free / (n - 1);
        extra_gaps = free % (n - 1);
    }
    Coord cx = x + p + Coord(start);
    for (std::size_t i = 0; i < n; ++i) {
        const Coord top = y + p;
        if (align == "end")
            place(children[i], cx, top + minus(cell, heights[i]), widths[i]);
        else if (align == "center")
            place(children[i], cx, top + minus(cell, heights[i]) / 2, widths[i]);
        else if (align == "stretch")
            place(children[i], cx, top, widths[i], true, cell);
        else
            place(children[i], cx, top, widths[i]);
        cx += Coord(widths[i]) + g + Coord(spread) + (i < extra_gaps ? 1 : 0);
    }

    // 12. The result.
    return H;
}

std::uint32_t Layout::wrapped_row(std::span<const PageElement> children, std::span<const std::uint32_t> minimums,
                                  std::uint32_t gap, std::string_view align, Coord x, Coord y, std::uint32_t width,
                                  const Style& style, bool stretch, std::uint32_t cell_height)
{
    const auto [g, p, bw, iw] = box_of(style, gap, width);
    const Style plain;

    // 11. Lines cut greedily by the minimum widths; a line holds at least one child.
    std::vector<std::span<const PageElement>> lines;
    std::size_t first = 0;
    std::uint64_t line_width = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (i > first && line_width + g + minimums[i] > iw) {
            lines.push_back(children.subspan(first, i - first));
            first = i;
        }
        line_width = i == first ? minimums[i] : line_width + g + minimums[i];
    }
    lines.push_back(children.subspan(first));

    // Each line measured as a row of its own.
    std::vector<std::uint32_t> heights;
    std::uint64_t sum = 0;
    {
        bool was = m_measuring;
        m_measuring = true;
        for (auto line : lines) {
            heights.push_back(row(line, gap, align, 0, 0, iw, plain, false, 0));
            sum += heights.back();
        }
        m_measuring = was;
    }
    const std::uint32_t H = stretch ? cell_height
        : style.height             ? *style.height
                                   : saturate(sum + 2ull * p + std::uint64_t(g) * (lines.size() - 1));

    // The background, then the lines from the top.
    row_decor(x, y, bw, H, style);
    Coord line_y = y + p;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        row(lines[i], gap, align, x + p, line_y, iw, plain, false, 0);
        line_y += Coord(heights[i]) + g;
    }
    return H;
}

std::uint32_t Layout::scrolling_row(const PageElement::Row& e, Coord x, Coord y, std::uint32_t width, bool stretch,
                                    std::uint32_t cell_height)
{
    auto children = children_here(e.children);
    Deeper deeper(*this);

    // 1. Gap, padding and widths.
    const Style& style = e.style;
    [[maybe_unused]] const auto [g, p, bw, iw] = box_of(style, e.gap, width);

    // 2. The children's own widths, however wide the row.
    const std::size_t n = children.size();
    std::vector<std::uint32_t> widths(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Style* cs = style_of(children[i]);
        std::uint32_t w = image_width(children[i]) != 0 ? image_width(children[i])
            : cs && cs->width                            ? *cs->width
                                                         : min_width(children[i]);
        widths[i] = std::max(w, 1u);
    }

    // 3. The children measured; the content length.
    std::uint32_t tallest = 0;
    for (std::size_t i = 0; i < n; ++i)
        tallest = std::max(tallest, measure(children[i], widths[i]));
    const std::uint64_t gaps = n == 0 ? 0 : std::uint64_t(g) * (n - 1);
    const std::uint64_t content = std::accumulate(widths.begin(), widths.end(), std::uint64_t(0)) + gaps + 2ull * p;

    // 4. The height and the row's background.
    const std::uint32_t H = stretch ? cell_height : style.height ? *style.height : saturate(tallest + 2ull * p);
    row_decor(x, y, bw, H, style);

    // 5. The offset, kept within the content.
    auto stored = m_scroll_x.find(e.id);
    const std::int64_t largest = content > bw ? std::int64_t(content - bw) : 0;
    const std::int64_t offset = std::clamp<std::int64_t>(stored != m_scroll_x.end() ? stored->second : 0, 0, largest);

    // 6. Only the children that overlap the row's box are placed.
    const std::size_t first_node = m_scene.nodes.size();
    Coord cx = x + p - offset;
    for (std::size_t i = 0; i < n; ++i) {
        if (cx < x + Coord(bw) && cx + Coord(widths[i]) > x)
            place(children[i], cx, y + p, widths[i], true, tallest);
        cx += Coord(widths[i]) + g;
    }
    if (m_measuring)
        return H;

    // 7. What they drew is clipped to the box.
    const scene::Rect box = rect(x, y, bw, H);
    for (std::size_t i = first_node; i < m_scene.nodes.size(); ++i) {
        scene::Node& drawn = m_scene.nodes[i];
        if (!drawn.clip)
            drawn.clip = box;
        else
            drawn.clip = drawn.clip->intersection(box).value_or(scene::Rect { box.x, box.y, 0, 0 });
    }

    // 8. The scroll area the agent scrolls the row by.
    scene::ScrollArea area;
    area.target = "pane:row:" + e.id;
    area.bounds = box;
    area.offset = static_cast<std::int32_t>(std::min<std::int64_t>(offset, std::numeric_limits<std::int32_t>::max()));
    area.extent = saturate(std::max<std::uint64_t>(content, bw));
    area.horizontal = true;
    m_scene.scrolls.push_back(std::move(area));

    // 9. The result.
    return H;
}

std::uint32_t Layout::grid(const PageElement::Grid& e, Coord x, Coord y, std::uint32_t width, bool stretch,
                           std::uint32_t cell_height)
{
    auto children = children_here(e.children);
    Deeper deeper(*this);

    // 1. Gap, padding, widths and columns.
    const Style& style = e.style;
    const auto [g, p, bw, iw] = box_of(style, e.gap, width);
    std::uint32_t count = std::max(std::min(e.columns, 12u), 1u);

    // 2. The narrowest column that tall thumbnails and mixed prose still fit in.
    std::uint32_t narrowest = 0;
    const bool wide_cells = std::ranges::any_of(children, [&](const PageElement& child) {
        if (const auto* thumb = std::get_if<PageElement::Thumbnail>(&child.value))
            return thumb->style.height.value_or(0) > 59;
        return mixed_prose(child, children_at(child, m_depth),
                           [&](const PageElement& grandchild) { return prose_at(grandchild, m_depth + 1); });
    });
    if (wide_cells) {
        for (const PageElement& child : children)
            narrowest = std::max(narrowest, min_width(child));
        if (narrowest <= 150 && m_scene.width < 600)
            narrowest = 150;
    }

    // 3. Fewer columns while they would be too narrow.
    auto column_width = [&](std::uint32_t columns) { return minus(iw, std::uint64_t(g) * (columns - 1)) / columns; };
    while (count >= 2 && column_width(count) < narrowest)
        --count;
    const std::uint32_t d = column_width(count);

    // 4. The rows' heights.
    const std::size_t rows = (children.size() + count - 1) / count;
    std::vector<std::uint32_t> heights(rows, 0);
    for (std::size_t i = 0; i < children.size(); ++i)
        heights[i / count] = std::max(heights[i / count], measure(children[i], d));

    // 5. The grid's height.
    const std::uint64_t sum = std::accumulate(heights.begin(), heights.end(), std::uint64_t(0));
    const std::uint32_t G = stretch ? cell_height
        : style.height             ? *style.height
                                   : saturate(sum + std::uint64_t(g) * (rows ? rows - 1 : 0) + 2ull * p);

    // 6. The background.
    if (auto background = colour(style.background))
        decor(rect(x, y, bw, G), *background, style.radius ? std::min(*style.radius, max_radius) : 0, colour(style.border));

    // 7. The cells, each filling its row's height.
    Coord row_y = y + p;
    for (std::size_t j = 0; j < rows; ++j) {
        for (std::size_t i = 0; i < count && j * count + i < children.size(); ++i)
            place(children[j * count + i], x + p + Coord(i) * (Coord(d) + g), row_y, d, true, heights[j]);
        row_y += Coord(heights[j]) + g;
    }

    // 8. The result.
    return G;
}

std::uint32_t Layout::card(const PageElement::Card& e, std::uint64_t base, Coord x, Coord y, std::uint32_t width,
                           bool stretch, std::uint32_t cell_height)
{
    auto children = children_here(e.children);
    Deeper deeper(*this);

    // 1. Radius, padding and widths.
    const Style& style = e.style;
    const std::uint32_t radius = style.radius ? std::min(*style.radius, max_radius) : 10;
    [[maybe_unused]] const auto [gap, p, bw, iw] = box_of(style, 0, width, 14);

    // 2. The children measured.
    std::uint64_t sum = 0;
    for (const PageElement& child : children)
        sum += measure(child, iw);

    // 3. The card's height; the last child's trailing gap stays outside.
    const std::uint32_t C = stretch ? minus(cell_height, 12)
        : style.height             ? *style.height
                                   : saturate(std::max<std::uint64_t>(sum + 2ull * p > 12 ? sum + 2ull * p - 12 : 0, 2ull * p));

    // 4. and 5. The box: anonymous, or the card's own when it acts.
    const scene::Color fill = colour(style.background).value_or(m_look.palette.surface);
    auto border = colour(style.border);
    scene::Primitive box { scene::RoundedBox { fill, border, border ? 1u : 0u, radius } };
    if (!e.action) {
        std::uint64_t id = take_id();
        node(id, rect(x, y, bw, C), std::move(box));
    } else if (!m_measuring) {
        node(base, rect(x, y, bw, C), std::move(box),
             scene::Semantic { method_role(*e.action), label_of(e.children), std::nullopt, false, true }, e.id);
    }

    // 6. The children, one below the other.
    stack(children, x + p, y + p, iw);

    // 7. The result.
    return saturate(std::uint64_t(C) + 12);
}

} // namespace hv::browser::page_scene
