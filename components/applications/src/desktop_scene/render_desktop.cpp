#include "hv/applications/desktop_scene/render_desktop.hpp"

#include <algorithm>
#include <array>
#include <ranges>

#include <fmt/format.h>

#include "desktop_scene/draw.hpp"
#include "hv/applications/cursor.hpp"
#include "hv/applications/desktop_scene/android.hpp"
#include "hv/applications/desktop_scene/browser_chrome.hpp"
#include "hv/applications/desktop_scene/frame.hpp"
#include "hv/applications/desktop_scene/ios.hpp"
#include "hv/applications/desktop_scene/shell_screens.hpp"
#include "hv/applications/desktop_scene/ubuntu.hpp"
#include "hv/applications/desktop_scene/windows.hpp"
#include "hv/text/metrics/measure.hpp"

namespace hv::applications::desktop_scene {

namespace {

using draw::rect;
using draw::rgba;
using shared::Painter;
using shared::ShellContext;
using shared::WindowView;

// Screens narrower or lower than this show one window's content alone.
constexpr std::uint32_t small_screen = 240;

// A small screen: the top visible window's content as it is, every node clipped to
// the screen; an empty white scene when there is none.
scene::Scene small_screen_scene(std::uint32_t width, std::uint32_t height, std::uint64_t clock,
    std::vector<WindowView>& windows)
{
    auto top = std::ranges::find_if(windows | std::views::reverse, [](const WindowView& view) { return !view.minimized; });
    scene::Scene result;
    if (top == windows.rend() || !top->content) {
        result.background = draw::white;
        result.typeface = text::Typeface::deja_vu;
    } else {
        result = std::move(*top->content);
        scene::Rect screen { 0, 0, width, height };
        for (auto& node : result.nodes)
            node.clip = screen;
    }
    result.width = width;
    result.height = height;
    result.revision = clock;
    return result;
}

// The desktop icon of the look: its highlight area, icon, symbol and caption.
struct DesktopIcon {
    scene::Rect area;
    scene::Rect icon;
    std::string_view app;
    std::string_view target;
    std::string_view label;
    std::string_view selection; // the `selection` that marks it selected
    scene::Color selected_fill;
    std::optional<scene::Color> selected_border;
    std::uint32_t radius;
    std::optional<scene::Color> hover_fill; // none: no hover highlight
    std::optional<scene::Color> hover_border;
};

// A highlight of a desktop icon: a rounded box, with a border when one is named.
void highlight(Painter& painter, const scene::Rect& area, scene::Color fill, std::optional<scene::Color> border,
    std::uint32_t radius)
{
    if (border)
        draw::bordered(painter, area, fill, *border, 1, radius);
    else
        draw::rounded(painter, area, fill, radius);
}

void desktop_icon(Painter& painter, const ShellContext& context, const DesktopIcon& icon)
{
    if (context.selection == icon.selection)
        highlight(painter, icon.area, icon.selected_fill, icon.selected_border, icon.radius);
    else if (icon.hover_fill && draw::hovered(context.pointer, icon.area))
        highlight(painter, icon.area, *icon.hover_fill, icon.hover_border, icon.radius);
    painter.platform_icon(icon.icon, platform_word(context.theme), icon.app, std::string(icon.target), std::string(icon.label));
}

// Layer 1: the wallpaper, then the look's desktop icon or the phone home screen.
void draw_desktop(Painter& painter, const ShellContext& context)
{
    auto w = std::int64_t(context.width);
    auto h = std::int64_t(context.height);
    draw::image(painter, rect(0, 0, w, h), fmt::format("wallpaper/{}", platform_word(context.theme)));
    bool files = draw::installed(context.installed, "files");
    switch (context.theme) {
    case DesktopTheme::macos: {
        if (w < 640 || !files)
            break;
        desktop_icon(painter, context,
            { rect(w - 102, 42, 84, 92), rect(w - 88, 48, 56, 56), "files", "shell:open:files",
                "Open Macintosh HD", "files", rgba(0xFFFFFF30), std::nullopt, 8, std::nullopt, std::nullopt });
        // The caption over four shadows, each centred in 112 pixels.
        auto x = w - 116;
        std::string_view caption = "Macintosh HD";
        struct Shade {
            std::int64_t dx, y;
            std::uint32_t color;
        };
        for (auto [dx, y, color] : std::to_array<Shade>({ { 0, 111, 0x00000096 }, { 0, 112, 0x0000003C },
                 { 1, 111, 0x00000032 }, { -1, 111, 0x00000032 }, { 0, 110, 0xFFFFFFFF } }))
            painter.label(draw::coordinate(x + dx), std::int32_t(y), 112, caption, 12, rgba(color), draw::bold,
                draw::Align::Center);
        break;
    }
    case DesktopTheme::windows: {
        if (!files)
            break;
        desktop_icon(painter, context,
            { rect(4, 8, 76, 84), rect(18, 14, 48, 48), "trash", "shell:open:trash", "Open Recycle Bin", "trash",
                rgba(0xFFFFFF3C), rgba(0xFFFFFF6E), 3, rgba(0xFFFFFF24), rgba(0xFFFFFF3C) });
        struct Shade {
            std::int32_t x, y;
            std::uint32_t color;
        };
        for (auto [x, y, color] : std::to_array<Shade>(
                 { { 5, 67, 0x000000AA }, { 4, 68, 0x00000046 }, { 3, 67, 0x0000003C }, { 4, 66, 0xFFFFFFFF } }))
            painter.label(x, y, 76, "Recycle Bin", 12, rgba(color), draw::regular, draw::Align::Center);
        break;
    }
    case DesktopTheme::ubuntu: {
        if (w < 301 || h < 251 || !files)
            break;
        desktop_icon(painter, context,
            { rect(w - 104, h - 112, 92, 92), rect(w - 84, h - 106, 52, 52), "files", "shell:open:files",
                "Open home folder", "files", rgba(0xFFFFFF40), std::nullopt, 8, rgba(0xFFFFFF28), std::nullopt });
        painter.symbol("home", draw::coordinate(w - 66), draw::coordinate(h - 84), 16, rgba(0xFFFFFFC8));
        struct Shade {
            std::int64_t y;
            std::uint32_t color;
        };
        for (auto [y, color] : std::to_array<Shade>({ { 47, 0x000000AA }, { 46, 0x00000046 }, { 48, 0xFFFFFFFF } }))
            painter.label(draw::coordinate(w - 104), draw::coordinate(h - y), 92, "Home", 13, rgba(color),
                draw::regular, draw::Align::Center);
        break;
    }
    case DesktopTheme::ios: ios::background(painter, context); break;
    case DesktopTheme::android: android::home_screen(painter, context); break;
    }
}

// The content node's interaction id inside its window.
std::string content_target(std::uint64_t window, std::string_view inner)
{
    return fmt::format("window:{}:content:{}", window, inner);
}

// Copies the view's content scene into the window's content rectangle: its nodes in
// (z, id) order with new ids, moved, clipped and renamed into the window, and its
// scroll areas moved and cut to the rectangle.
void embed_content(Painter& painter, DesktopTheme look, const WindowView& view, const scene::Scene& content,
    const scene::Rect& area)
{
    // 3. The nodes in stacking order, each copied once.
    std::vector<const scene::Node*> order;
    order.reserve(content.nodes.size());
    for (const auto& node : content.nodes)
        order.push_back(&node);
    std::ranges::stable_sort(order, [](const scene::Node* a, const scene::Node* b) {
        return std::pair(a->z, a->id) < std::pair(b->z, b->id);
    });
    auto dx = std::int64_t(area.x);
    auto dy = std::int64_t(area.y);
    auto word = platform_word(look);
    for (const auto* original : order) {
        // Every node takes its id, also one dropped for an empty clip.
        auto id = painter.next_id++;
        auto clip = area;
        if (original->clip) {
            auto moved = rect(dx + original->clip->x, dy + original->clip->y, original->clip->width,
                original->clip->height);
            auto cut = moved.intersection(area);
            if (!cut)
                continue;
            clip = *cut;
        }
        scene::Node copy = *original;
        copy.id = id;
        copy.z = painter.z;
        copy.transform.tx = draw::coordinate(dx + copy.transform.tx);
        copy.transform.ty = draw::coordinate(dy + copy.transform.ty);
        copy.clip = clip;
        if (copy.rounded_clip) {
            copy.rounded_clip->rect.x = draw::coordinate(dx + copy.rounded_clip->rect.x);
            copy.rounded_clip->rect.y = draw::coordinate(dy + copy.rounded_clip->rect.y);
        }
        if (copy.interaction)
            copy.interaction = content_target(view.id, *copy.interaction);
        if (auto* image = std::get_if<scene::AssetImage>(&copy.primitive.value)) {
            constexpr std::string_view common = "icon/common/";
            if (image->asset.starts_with(common))
                image->asset = fmt::format("icon/{}/{}", word, std::string_view(image->asset).substr(common.size()));
        }
        painter.scene.nodes.push_back(std::move(copy));
    }

    // 4. The scroll areas, moved and cut to the rectangle.
    for (const auto& area_of_content : content.scrolls) {
        const auto& b = area_of_content.bounds;
        auto cut = rect(dx + b.x, dy + b.y, b.width, b.height).intersection(area);
        if (!cut)
            continue;
        auto kept = area_of_content;
        kept.bounds = *cut;
        kept.window = view.id;
        kept.target = content_target(view.id, area_of_content.target);
        painter.scene.scrolls.push_back(std::move(kept));
    }
}

// The corner radius of a floating window's content in a desktop look.
std::uint32_t content_radius(DesktopTheme look)
{
    switch (look) {
    case DesktopTheme::macos: return 9;
    case DesktopTheme::windows: return 7;
    default: return 11;
    }
}

// The eight resize regions around a floating window's frame.
void resize_regions(Painter& painter, const WindowView& view)
{
    auto x = std::int64_t(view.frame.x);
    auto y = std::int64_t(view.frame.y);
    auto w = std::int64_t(view.frame.width);
    auto h = std::int64_t(view.frame.height);
    auto inner_w = std::max<std::int64_t>(w - 16, 0);
    auto inner_h = std::max<std::int64_t>(h - 16, 0);
    struct Edge {
        std::string_view name;
        scene::Rect area;
    };
    for (const auto& [name, area] : std::to_array<Edge>({
             { "n", rect(x + 8, y - 3, inner_w, 6) },
             { "s", rect(x + 8, y + h - 3, inner_w, 6) },
             { "w", rect(x - 3, y + 8, 6, inner_h) },
             { "e", rect(x + w - 3, y + 8, 6, inner_h) },
             { "nw", rect(x - 4, y - 4, 12, 12) },
             { "ne", rect(x + w - 8, y - 4, 12, 12) },
             { "sw", rect(x - 4, y + h - 8, 12, 12) },
             { "se", rect(x + w - 8, y + h - 8, 12, 12) },
         }))
        draw::region(painter, area, fmt::format("window:{}:resize:{}", view.id, name),
            fmt::format("Resize {} {}", view.title, name));
}

// Layer 2: the visible windows, bottom first.
void draw_windows(Painter& painter, const ShellContext& context)
{
    auto look = context.theme;
    bool desktop_look = !is_touch(look);
    std::int64_t i = 0;
    for (const auto& view : context.windows) {
        if (view.minimized)
            continue;

        // 1. and 2. The window's layer and its focus region.
        painter.z = draw::coordinate(1000 * i + 100);
        auto focus = fmt::format("window:{}:focus", view.id);
        draw::region(painter, view.frame, focus, view.title);

        // 3. The frame.
        frame(painter, context, view);
        auto mark = painter.scene.nodes.size();

        // 4. The browser's toolbar.
        if (view.app == "browser")
            browser_chrome(painter, context, view);

        // 5. The content on its background.
        if (view.content) {
            auto area = window_content_rect_for_kind(look, view.frame, view.app);
            painter.z = draw::coordinate(std::int64_t(painter.z) + 10);
            draw::box(painter, area, view.content->background, shared::Target { focus, view.title });
            embed_content(painter, look, view, *view.content, area);
        }

        // 6. Round corners for everything inside a floating window's frame.
        bool floating = desktop_look && !view.maximized;
        if (floating) {
            const auto& f = view.frame;
            scene::RoundedClip corners { rect(std::int64_t(f.x) + 1, std::int64_t(f.y) + 1,
                                             std::int64_t(std::max<std::uint32_t>(f.width, 2)) - 2,
                                             std::int64_t(std::max<std::uint32_t>(f.height, 2)) - 2),
                content_radius(look) };
            for (auto k = mark; k < painter.scene.nodes.size(); ++k)
                painter.scene.nodes[k].rounded_clip = corners;
        }

        // 7. The next window's layer.
        ++i;

        // 8. The resize regions of a floating window.
        if (floating) {
            painter.z = draw::coordinate(std::int64_t(painter.z) + 20);
            resize_regions(painter, view);
        }
    }
}

// Layer 4: the pointer's shape at the pointer, or two empty regions in its place so
// that the node count stays the same.
void draw_cursor(Painter& painter, const ShellContext& context)
{
    painter.z = cursor_z;
    const auto& pointer = context.pointer;
    bool shown = pointer && pointer->first >= 0 && pointer->second >= 0
        && std::int64_t(pointer->first) < context.width && std::int64_t(pointer->second) < context.height
        && !is_touch(context.theme) && context.screen != ScreenState::off;
    if (!shown) {
        for (int k = 0; k < 2; ++k)
            painter.node(scene::Rect {}, scene::Primitive { scene::Region {} });
        return;
    }
    auto [px, py] = *pointer;

    // 2. The shape: the capture's, the one asked for, or the one of the target under it.
    CursorKind kind = CursorKind::Default;
    if (context.capture)
        kind = cursor_for_target(*context.capture, true);
    else if (context.cursor)
        kind = *context.cursor;
    else if (const auto* hit = painter.scene.hit_test(px, py); hit && hit->interaction)
        kind = cursor_for_target(*hit->interaction, false);

    // 3. The outline at the pointer, relative to its box grown by 4.
    std::vector<shared::Point> points;
    for (auto [gx, gy] : cursor_glyph(kind))
        points.emplace_back(draw::coordinate(std::int64_t(px) + gx), draw::coordinate(std::int64_t(py) + gy));
    auto [min_x, max_x] = std::ranges::minmax(points | std::views::transform(&shared::Point::first));
    auto [min_y, max_y] = std::ranges::minmax(points | std::views::transform(&shared::Point::second));
    auto bounds = rect(std::int64_t(min_x) - 4, std::int64_t(min_y) - 4,
        std::max<std::int64_t>(std::int64_t(max_x) - min_x + 8, 1), std::max<std::int64_t>(std::int64_t(max_y) - min_y + 8, 1));
    for (auto& [x, y] : points) {
        x = draw::coordinate(std::int64_t(x) - bounds.x);
        y = draw::coordinate(std::int64_t(y) - bounds.y);
    }

    // 4. The outline, then the body.
    bool dark_body = context.theme == DesktopTheme::macos;
    auto outline = dark_body ? draw::white : draw::black;
    auto body = dark_body ? draw::black : draw::white;
    painter.node(bounds, scene::Primitive { scene::Path { points, std::nullopt, outline, 3, true } });
    painter.node(bounds, scene::Primitive { scene::Path { std::move(points), body, std::nullopt, 0, true } });
}

} // namespace

scene::Scene render_desktop_with_options(DesktopTheme look, std::uint32_t width, std::uint32_t height,
    std::uint64_t clock, bool launcher_open, std::vector<WindowView> windows, shared::ShellOptions options)
{
    // 1. Small screens show one window's content alone.
    if (width < small_screen || height < small_screen)
        return small_screen_scene(width, height, clock, windows);

    // 2. The painter and the shell context.
    Painter painter;
    painter.scene.width = width;
    painter.scene.height = height;
    painter.scene.background = draw::white;
    painter.scene.revision = clock;
    painter.scene.typeface = look_typeface(look);
    painter.next_id = desktop_first_id;
    painter.z = 0;
    painter.theme = look;

    ShellContext context;
    static_cast<shared::ShellOptions&>(context) = std::move(options);
    context.theme = look;
    context.width = width;
    context.height = height;
    context.clock = clock;
    context.launcher_open = launcher_open;
    context.windows = std::move(windows);
    context.any_visible = std::ranges::any_of(context.windows, [](const WindowView& v) { return !v.minimized; });
    auto focused = std::ranges::find_if(context.windows, [](const WindowView& v) { return v.focused && !v.minimized; });
    context.focused_title = focused == context.windows.end() ? std::string() : focused->title;

    // Room for every content node and the frames and chrome around them, taken once.
    std::size_t room = 512;
    for (const auto& view : context.windows)
        room += 96 + (view.content && !view.minimized ? view.content->nodes.size() : 0);
    painter.scene.nodes.reserve(room);

    // 3. and 4. Wallpaper, desktop icons and home screens.
    draw_desktop(painter, context);

    // 5. The windows.
    draw_windows(painter, context);

    // 6. The look's chrome.
    painter.z = chrome_z;
    switch (look) {
    case DesktopTheme::macos: macos::shell(painter, context); break;
    case DesktopTheme::windows: windows::chrome(painter, context); break;
    case DesktopTheme::ubuntu: ubuntu::chrome(painter, context); break;
    case DesktopTheme::ios: ios::chrome(painter, context); break;
    case DesktopTheme::android: android::chrome(painter, context); break;
    }

    // 7. The cursor.
    draw_cursor(painter, context);

    // 8. The scene.
    painter.scene.revision = clock;
    return std::move(painter.scene);
}

} // namespace hv::applications::desktop_scene
