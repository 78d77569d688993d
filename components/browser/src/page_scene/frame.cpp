// The page frame: the theme resolved into a look, the title or the application chrome,
// the content column (with the sidebar and right pane of the application pages), the
// bands of pinned elements and the page's scroll area.
#include "hv/browser/page_scene/frame.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "hv/text/metrics/family.hpp"
#include "style_rules.hpp"

namespace hv::browser::page_scene {

using protocol::Page;
using protocol::PageElement;
using namespace rules;

namespace {

constexpr scene::Color rgb(std::uint32_t value)
{
    return { std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value), 255 };
}

// The titles that get the application chrome, with their sidebar label and icon.
struct AppChrome {
    std::string_view title;
    std::string_view sidebar_label;
    std::string_view icon;
    scene::Color sidebar_fill;
};
constexpr std::array<AppChrome, 4> app_chromes { {
    { "Documents", "DOCUMENTS", "editor", rgb(0xf1f5fa) },
    { "Calendar", "AGENDA", "calendar", rgb(0xf1f5fa) },
    { "Mail", "MESSAGES", "mail", rgb(0xf1f5fa) },
    { "Chat", "CHANNELS", "messages", rgb(0xf6f2f8) },
} };

const AppChrome* app_chrome(const Page& page)
{
    if (page.theme)
        return nullptr;
    for (const AppChrome& chrome : app_chromes) {
        if (chrome.title == page.title)
            return &chrome;
    }
    return nullptr;
}

scene::Color title_accent(std::string_view title)
{
    if (title == "Documents")
        return rgb(0x218464);
    if (title == "Calendar")
        return rgb(0x1f70c9);
    if (title == "Chat")
        return rgb(0x592f70);
    return rgb(0x2270cd);
}

std::optional<std::string_view> pin_of(const PageElement& element)
{
    const protocol::Style* style = style_of(element);
    if (style && style->pin && (*style->pin == "top" || *style->pin == "bottom"))
        return *style->pin;
    return std::nullopt;
}

// Where one column of the frame puts its next element.
struct Column {
    Coord x = 0;
    std::uint32_t width = 0;
    Coord y = 0;
};

// Every node from `first` on clipped to `strip` as well (or to one pixel at its corner
// when nothing of it is left).
void clip_nodes(scene::Scene& scene, std::size_t first, const scene::Rect& strip)
{
    for (std::size_t i = first; i < scene.nodes.size(); ++i) {
        scene::Node& node = scene.nodes[i];
        std::optional<scene::Rect> left = node.clip ? node.clip->intersection(strip) : strip;
        node.clip = left.value_or(scene::Rect { strip.x, strip.y, 1, 1 });
    }
}

} // namespace

Look look_of(const Page& page)
{
    // Without a theme every role takes its default.
    Look look;
    look.palette = { title_accent(page.title), rgb(0x252b36), rgb(0x6f7885), rgb(0xe1e5eb), rgb(0xffffff) };
    look.background = rgb(0xf8fafd);
    if (page.lang)
        look.lang = text::lang_from_tag(*page.lang);
    if (!page.theme)
        return look;

    // A theme's colours where they are colours; the line mixed from surface and ink.
    const protocol::PageTheme& theme = *page.theme;
    Palette& palette = look.palette;
    palette.accent = colour(theme.accent).value_or(palette.accent);
    palette.ink = colour(theme.ink).value_or(palette.ink);
    palette.muted = colour(theme.muted).value_or(palette.muted);
    palette.surface = colour(theme.surface).value_or(palette.surface);
    auto mix = [](std::uint8_t surface, std::uint8_t ink) { return std::uint8_t((86u * surface + 14u * ink) / 100u); };
    palette.line = { mix(palette.surface.red, palette.ink.red), mix(palette.surface.green, palette.ink.green),
                     mix(palette.surface.blue, palette.ink.blue), palette.surface.alpha };
    look.background = colour(theme.background).value_or(look.background);
    if (theme.font) {
        look.face = text::metrics::resolve_family(*theme.font);
        look.typeface = look.face;
    }
    return look;
}

scene::Scene layout_scrolled(const Page& page, const Fields& fields, const Images& images, std::uint32_t width,
                             std::uint32_t height, std::int32_t scroll_y, const RowOffsets& scroll_x, MeasureMemo memo)
{
    // 1. The look and the layout.
    const Look look = look_of(page);
    Layout layout(width, height, look, fields, images, scroll_x, memo);
    scene::Scene& scene = layout.scene();
    const Coord S = scroll_y;
    const AppChrome* chrome = app_chrome(page);
    const bool themed = page.theme.has_value();

    // 2. The frame: application chrome, a plain title, or a themed column.
    Column content;
    std::optional<Column> sidebar; // where the sidebar's links go
    std::optional<Column> pane;    // the right pane of the calendar and mail pages
    if (chrome) {
        const std::uint32_t B = width >= 720 ? 176 : 0;
        if (B) {
            layout.node(layout.take_id(), Layout::rect(0, 64, B, minus(height, 64)), { scene::Box { chrome->sidebar_fill, std::nullopt, 0 } });
            layout.text(layout.take_id(), Layout::rect(18, 84, 145, 20), std::string(chrome->sidebar_label), 10, rgb(0x6f7885), true);
            if (chrome->title == "Documents" || chrome->title == "Chat")
                sidebar = Column { 12, B - 24, 116 - S };
        }
        content = Column { Coord(B) + 24, minus(width, B + 48ull), 88 - S };
        if ((chrome->title == "Calendar" || chrome->title == "Mail") && content.width >= 600) {
            content.width -= 286;
            pane = Column { content.x + content.width + 24, 262, 88 - S };
        }
    } else if (!themed) {
        layout.text(1, Layout::rect(16, 16 - S, minus(width, 32), 28), page.title, 20, look.palette.ink, true);
        content = Column { 16, minus(width, 32), 56 - S };
    } else {
        content = Column { 16, minus(width, 32), 16 - S };
        const std::uint32_t wanted = page.theme->content_width.value_or(0);
        if (wanted != 0 && wanted < content.width) {
            content.x = 16 + (content.width - wanted) / 2;
            content.width = wanted;
        }
    }

    // 3. The top band: the elements pinned to the top, measured across the viewport.
    std::vector<const PageElement*> top_pinned, bottom_pinned;
    for (const PageElement& element : page.elements) {
        if (auto pin = pin_of(element))
            (*pin == "top" ? top_pinned : bottom_pinned).push_back(&element);
    }
    std::uint64_t top_sum = 0;
    layout.set_measuring(true);
    for (const PageElement* element : top_pinned)
        top_sum += layout.place(*element, 0, 0, width);
    layout.set_measuring(false);
    const std::uint32_t T = std::min<std::uint64_t>(top_sum, height);
    content.y += T;
    if (sidebar)
        sidebar->y += T;
    if (pane)
        pane->y += T;

    // 4. The elements in page order, each to its column.
    std::vector<const PageElement*> held_back;
    for (const PageElement& element : page.elements) {
        if (pin_of(element))
            continue;
        const auto* heading = std::get_if<PageElement::Heading>(&element.value);
        if (!themed && heading && heading->text == page.title)
            continue;
        if (sidebar && std::holds_alternative<PageElement::Link>(element.value)) {
            sidebar->y += layout.place(element, sidebar->x, sidebar->y, sidebar->width);
            continue;
        }
        const auto* form = std::get_if<PageElement::Form>(&element.value);
        if (chrome && (chrome->title == "Calendar" || chrome->title == "Mail") && form && (form->id == "create" || form->id == "compose")) {
            if (pane)
                pane->y += layout.place(element, pane->x, pane->y, pane->width);
            else
                held_back.push_back(&element);
            continue;
        }
        if (chrome && heading && chrome->title == "Mail")
            layout.decor(Layout::rect(content.x - 10, content.y - 9, content.width + 20ull, 39), rgb(0xffffff), 6, rgb(0xe1e5eb));
        if (chrome && heading && chrome->title == "Calendar")
            layout.decor(Layout::rect(content.x - 9, content.y - 5, 3, 30), look.palette.accent, 1, std::nullopt);
        content.y += layout.place(element, content.x, content.y, content.width);
    }

    // 5. The forms held back go below the content.
    for (const PageElement* element : held_back) {
        content.y += 18;
        content.y += layout.place(*element, content.x, content.y, content.width);
    }

    // 6. The extent, and the bottom band measured like the top one.
    Coord bottom = content.y;
    if (sidebar)
        bottom = std::max(bottom, sidebar->y);
    if (pane)
        bottom = std::max(bottom, pane->y);
    std::uint64_t extent = std::uint64_t(std::max<Coord>(bottom + S, 0)) + 16;
    std::uint64_t bottom_sum = 0;
    layout.set_measuring(true);
    for (const PageElement* element : bottom_pinned)
        bottom_sum += layout.place(*element, 0, 0, width);
    layout.set_measuring(false);
    const std::uint32_t band = std::min<std::uint64_t>(bottom_sum, minus(height, T));
    const Coord band_top = Coord(height) - band;

    // 7. Pinned elements stay put while the rest is clipped between the bands.
    if (!top_pinned.empty() || !bottom_pinned.empty()) {
        const std::uint64_t strip_height = std::max<Coord>(band_top - T, 1);
        clip_nodes(scene, 0, Layout::rect(0, T, width, strip_height));
        Coord y = 0;
        for (const PageElement* element : top_pinned)
            y += layout.place(*element, 0, y, width);
        y = band_top;
        for (const PageElement* element : bottom_pinned)
            y += layout.place(*element, 0, y, width);
        extent += band;
    }

    // 8. The application chrome's header over everything scrolled.
    if (chrome) {
        const scene::Rect below_header = Layout::rect(0, 64, width, minus(height, 64));
        for (scene::Node& node : scene.nodes)
            node.clip = below_header;
        layout.node(layout.take_id(), Layout::rect(0, 0, width, 64), { scene::Box { rgb(0xffffff), std::nullopt, 0 } });
        layout.node(layout.take_id(), Layout::rect(0, 63, width, 1), { scene::Box { rgb(0xe1e5eb), std::nullopt, 0 } });
        layout.node(2, Layout::rect(20, 16, 30, 30), { scene::AssetImage { "icon/common/" + std::string(chrome->icon) } });
        layout.text(layout.take_id(), Layout::rect(62, 22, minus(width, 80), 26), page.title, 20, rgb(0x252b36), true);
    }

    // 9. The page's own scroll area.
    scene::ScrollArea area;
    area.target = "pane:page";
    area.bounds = scene::Rect { 0, 0, width, height };
    area.offset = scroll_y;
    area.extent = saturate(extent);
    scene.scrolls.push_back(std::move(area));
    return layout.take_scene();
}

scene::Scene layout_page(const Page& page, const Fields& fields, std::uint32_t width, std::uint32_t height,
                         std::int32_t scroll_y)
{
    return layout_page_with_images(page, fields, {}, width, height, scroll_y);
}

scene::Scene layout_page_with_images(const Page& page, const Fields& fields, const Images& images, std::uint32_t width,
                                     std::uint32_t height, std::int32_t scroll_y)
{
    return layout_scrolled(page, fields, images, width, height, scroll_y, {});
}

} // namespace hv::browser::page_scene
