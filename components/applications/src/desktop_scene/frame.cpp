/*
 * Draws the chrome around an application window: frame, title bar and controls in the manner of
 * the desktop theme in use. frame() picks one routine per theme, and that routine paints from back
 * to front, because later nodes lie over earlier ones of the same z; controls are therefore drawn
 * after the drag region beneath them. What a click does is attached to nodes as target strings,
 * mostly naming the window's id and an action. Nothing is kept between calls: everything comes
 * from the context and the view, and the painter collects the result. Some applications draw part
 * of their chrome themselves, so the theme routines return early or leave steps out for them.
 */
#include "hv/applications/desktop_scene/frame.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "desktop_scene/draw.hpp"
#include "hv/applications/apps/code/frame.hpp"
#include "hv/applications/desktop_scene/android.hpp"
#include "hv/applications/desktop_scene/ios.hpp"
#include "hv/applications/desktop_scene/macos.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "hv/applications/desktop_scene/ubuntu.hpp"
#include "hv/applications/desktop_scene/windows.hpp"
#include "hv/text/metrics/measure.hpp"

namespace hv::applications::desktop_scene {

namespace {

using draw::rect;
using draw::rgba;
using shared::Painter;
using shared::ShellContext;
using shared::Target;
using shared::WindowView;

using I = std::int64_t;

std::string window_target(const WindowView& view, std::string_view action)
{
    // An action may itself contain colons: id 7 with "content:files-up" gives
    // "window:7:content:files-up".
    return fmt::format("window:{}:{}", view.id, action);
}

scene::Color grey(std::uint8_t level) { return scene::Color { level, level, level, 255 }; }

// The value of a chrome key, if the view's application gave one.
std::optional<std::string_view> chrome_value(const WindowView& view, std::string_view key)
{
    // The first match wins if a key occurs twice. The result borrows the text instead of copying
    // it, and so do the pieces parse_nav later cuts from it.
    for (const auto& [k, value] : view.chrome)
        if (k == key)
            return value;
    return std::nullopt;
}

// The path without its trailing slashes.
std::string_view without_trailing_slashes(std::string_view path)
{
    // "a/b//" becomes "a/b", while "/" becomes empty, so the root and a missing path look the same
    // to the callers, which then offer no way up.
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

// The shadow under a floating window: the frame moved up and left by (dx, dy) and
// grown by `grow` both ways.
void window_shadow(Painter& painter, const WindowView& view, I dx, I dy, I grow, std::uint32_t colour, std::uint32_t radius,
    std::uint32_t blur)
{
    const auto& f = view.frame;
    // The growth beyond the offset ends up on the right and below: dx 30, dy 16 and grow 60 reach
    // 30 past the left and right edges, 16 above and 44 below. The fields are widened first so
    // that neither the subtraction nor the addition can wrap in 32 bits.
    draw::shadow(painter, rect(I(f.x) - dx, I(f.y) - dy, I(f.width) + grow, I(f.height) + grow), rgba(colour), radius, blur);
}

// ---- Windows ----

// One of the three caption buttons at X.
enum class Caption : std::uint8_t { minimize, maximize, close };

// Paints highlight, glyph and click region in that order, so the region covers the whole button.
// `c` is the window's corner radius, needed because the highlight of the close button has to
// follow the window's top right corner.
void windows_caption_button(Painter& painter, const ShellContext& context, const WindowView& view, Caption kind, I X,
    I y, std::uint32_t c, scene::Color title_colour, scene::Color text)
{
    auto button = rect(X, y + 1, 46, 36);
    bool hover = draw::hovered(context.pointer, button);

    // The highlight of a hovered button: grey, or red for close.
    if (hover && kind != Caption::close) {
        draw::box(painter, button, rgba(0x00000014));
    } else if (hover) {
        auto red = rgba(0xC42B1CFF);
        // The rounded box curves all four corners; the two plain boxes then square off the left 30
        // pixels and the lower 20 rows. Only the top right corner stays round, one pixel tighter
        // than the frame because the button lies inside the border.
        draw::rounded(painter, button, red, c == 0 ? 0 : c - 1);
        draw::box(painter, rect(X, y + 1, 30, 36), red);
        draw::box(painter, rect(X, y + 17, 46, 20), red);
    }

    // The glyph in one-pixel lines.
    auto ink = hover && kind == Caption::close ? draw::white : text;
    // Outlines have a transparent fill, so whatever lies behind them stays visible.
    auto outline = [&](scene::Rect area) { draw::bordered(painter, area, draw::transparent, ink, 1, 2); };
    switch (kind) {
    case Caption::minimize:
        painter.line({ { draw::coordinate(X + 18), draw::coordinate(y + 19) }, { draw::coordinate(X + 28), draw::coordinate(y + 19) } }, ink, 1);
        break;
    case Caption::maximize:
        if (view.maximized) {
            outline(rect(X + 20, y + 13, 9, 9));
            // Two squares offset by two pixels form the restore glyph. This filled box must come
            // between them: it hides the part of the rear square that would otherwise show through
            // the transparent front one.
            draw::rounded(painter, rect(X + 18, y + 15, 9, 9), hover ? rgba(0xD4D9E0FF) : title_colour, 2);
            outline(rect(X + 18, y + 15, 9, 9));
        } else {
            outline(rect(X + 18, y + 14, 10, 10));
        }
        break;
    case Caption::close:
        painter.line({ { draw::coordinate(X + 18), draw::coordinate(y + 14) }, { draw::coordinate(X + 28), draw::coordinate(y + 24) } }, ink, 1);
        painter.line({ { draw::coordinate(X + 28), draw::coordinate(y + 14) }, { draw::coordinate(X + 18), draw::coordinate(y + 24) } }, ink, 1);
        break;
    }

    // The button's target.
    switch (kind) {
    case Caption::minimize: draw::region(painter, button, window_target(view, "minimize"), "Minimize"); break;
    case Caption::maximize:
        // The action is "maximize" in both states; only the label follows the window's current
        // state.
        draw::region(painter, button, window_target(view, "maximize"), view.maximized ? "Restore down" : "Maximize");
        break;
    case Caption::close: draw::region(painter, button, window_target(view, "close"), "Close"); break;
    }
}

void windows_frame(Painter& painter, const ShellContext& context, const WindowView& view)
{
    // Widened to signed 64 bits because the offsets below are subtracted from them: a narrow
    // window then gives a negative width, which rect() turns into 0, instead of a huge unsigned
    // one.
    I x = view.frame.x, y = view.frame.y, w = view.frame.width;

    // 1. The shadow and the corner radius.
    if (!view.maximized && view.focused)
        window_shadow(painter, view, 30, 16, 60, 0x0000005F, 18, 30);
    else if (!view.maximized)
        window_shadow(painter, view, 16, 10, 32, 0x0000003C, 13, 16);
    // A maximized window has square corners and no shadow. Parts inside the one-pixel border use c
    // - 1, guarded at 0 because c is unsigned.
    std::uint32_t c = view.maximized ? 0 : 8;

    // 2. The frame.
    draw::bordered(painter, view.frame, rgba(0xF9F9F9FF), rgba(view.focused ? 0x0000005C : 0x0000003C), 1, c);

    // 3. The code editor draws its own title bar.
    if (view.app == "code") {
        apps::code::frame::title_bar(painter, context, view);
        // Leaving here also skips the drag region and the caption buttons below.
        return;
    }

    // 4. The colours.
    bool terminal = view.app == "terminal";
    auto title_colour = terminal ? rgba(view.focused ? 0x202020FF : 0x2C2C2CFF) : rgba(view.focused ? 0xE8EEF6FF : 0xF3F3F3FF);
    auto text = terminal ? grey(view.focused ? 242 : 160) : grey(view.focused ? 27 : 140);

    // 5. The title bar, square below.
    draw::rounded(painter, rect(x + 1, y + 1, w - 2, 37), title_colour, c == 0 ? 0 : c - 1);
    // Covers the lower rounded corners of the box above, so that the bar meets the content with a
    // straight edge.
    draw::box(painter, rect(x + 1, y + 20, w - 2, 18), title_colour);

    // 6. The drag region.
    draw::region(painter, rect(x + 1, y + 1, w - 139, 37), window_target(view, "drag"), fmt::format("Move {}", view.title));

    auto icon = fmt::format("icon/windows/{}", view.app);
    if (!view.tabs.empty()) {
        // 7. The tabs that fit, then the new-tab button.
        I n = I(view.tabs.size());
        // 200 pixels are kept free of tabs for the new-tab button, the caption buttons and some
        // bar to drag by.
        I room = std::max<I>(w - 200, 0);
        // Tabs share the room equally between 96 and 240 wide, but are never wider than the room
        // itself; n is at least 1 here, so the division is defined. At w = 1000, 3 tabs would get
        // 266 each and are cut to 240. 12 tabs would get 66 and are raised to 96, and the loop
        // then stops after 8 of them.
        I t = std::min({ std::max<I>(room / n, 96), room, I(240) });
        I X = x + 8;
        auto active_fill = rgba(0xF9FAFCFF);
        // Tabs that don't fit are left out, even if the active one is among them. Since a drawn
        // tab ends by x + w - 170, the new-tab button after it ends by x + w - 138 and can't run
        // into the caption buttons.
        for (std::size_t i = 0; i < view.tabs.size() && X + t <= x + w - 170; ++i) {
            bool active = i == view.active_tab;
            // An inactive tab is transparent but still carries the target that selects it. The
            // close button further down is drawn over it and so gets its own clicks.
            draw::rounded(painter, rect(X, y + 6, t, 32), active ? active_fill : draw::transparent, 7,
                Target { view.tab_select(i), view.tabs[i] });
            if (active)
                draw::box(painter, rect(X, y + 22, t, 16), active_fill);
            draw::image(painter, rect(X + 10, y + 14, 16, 16), icon);
            // The 64 pixels taken off are 34 before the text, for the icon, and 30 after it, for
            // the close button or the dot.
            painter.label(draw::coordinate(X + 34), draw::coordinate(y + 14), std::uint32_t(std::max<I>(t - 64, 0)),
                view.tabs[i], 12, text, draw::regular, draw::Align::Left);
            // The modified flag belongs to the window, not to a tab, so it marks the active one.
            // The dot takes the place of the close button, and that tab then has no close target
            // here.
            if (active && view.modified) {
                draw::rounded(painter, rect(X + t - 21, y + 18, 8, 8), text, 4);
            } else {
                draw::rounded(painter, rect(X + t - 28, y + 11, 22, 22), draw::transparent, 4,
                    Target { view.tab_close(i), "Close tab" });
                painter.symbol("close", draw::coordinate(X + t - 22), draw::coordinate(y + 17), 11, text);
            }
            X += t + 2;
        }
        draw::rounded(painter, rect(X + 4, y + 6, 26, 26), draw::transparent, 4, Target { view.tab_new(), "New tab" });
        painter.symbol("plus", draw::coordinate(X + 11), draw::coordinate(y + 13), 13, text);
    } else if ((view.app == "editor" || terminal) && w >= 361) {
        // 8. An editor or a terminal shows its title as a single tab.
        auto title = windows::window_title(view);
        // The 80 pixels make room for the icon, the close button and margins. A title measuring 30
        // gives 110, raised to 140; one measuring 200 gives 280, cut to 240.
        I t = std::min<I>(std::max<I>(I(text::metrics::text_width(painter.scene.typeface, draw::regular, title, 12)) + 80, 140), 240);
        auto fill = terminal ? rgba(0x0C0C0CFF) : rgba(0xF9FAFCFF);
        auto tab_text = terminal ? rgba(0xF2F2F2FF) : text;
        draw::rounded(painter, rect(x + 8, y + 6, t, 32), fill, 7);
        draw::box(painter, rect(x + 8, y + 22, t, 16), fill);
        draw::image(painter, rect(x + 18, y + 14, 16, 16), icon);
        painter.label(draw::coordinate(x + 42), draw::coordinate(y + 14), std::uint32_t(std::max<I>(t - 64, 0)), title, 12,
            tab_text, draw::regular, draw::Align::Left);
        if (view.modified) {
            draw::rounded(painter, rect(x + t - 13, y + 18, 8, 8), tab_text, 4);
        } else {
            // With a single tab standing for the whole window, its cross has the same target as
            // the close caption button.
            draw::rounded(painter, rect(x + t - 20, y + 11, 22, 22), draw::transparent, 4,
                Target { window_target(view, "close"), "Close window" });
            painter.symbol("close", draw::coordinate(x + t - 14), draw::coordinate(y + 17), 11, tab_text);
        }
        draw::rounded(painter, rect(x + t + 14, y + 9, 26, 26), draw::transparent, 4,
            Target { window_target(view, "content:shell:new"), "New window" });
        painter.symbol("plus", draw::coordinate(x + t + 21), draw::coordinate(y + 16), 13, text);
    } else {
        draw::image(painter, rect(x + 12, y + 11, 16, 16), icon);
        // The text may run to x + w - 154, which leaves 16 pixels before the caption buttons.
        painter.label(draw::coordinate(x + 38), draw::coordinate(y + 11), std::uint32_t(std::max<I>(w - 192, 0)),
            windows::window_title(view), 12, text, draw::regular, draw::Align::Left);
    }

    // 9. The caption buttons.
    I X = x + w - 138;
    for (auto kind : { Caption::minimize, Caption::maximize, Caption::close }) {
        windows_caption_button(painter, context, view, kind, X, y, c, title_colour, text);
        X += 46;
    }
}

// ---- macOS ----

// The Finder's toolbar: navigation, folder title, view control, share and search.
void finder_toolbar(Painter& painter, const ShellContext& context, const WindowView& view, I o, scene::Color text)
{
    I x = view.frame.x, y = view.frame.y, w = view.frame.width;
    auto dim = rgba(0xA0A0A6FF);
    auto tool_grey = rgba(0x6E6E73FF);
    // A query that is still set keeps the field open after editing has ended, so that the active
    // filter stays visible and can be cleared.
    bool searching = view.editing || !view.search.empty();
    // Either form ends 12 pixels before the window's right edge: the field is 174 wide, the tool
    // 30. The share and view controls are placed relative to x0 and so move left when the field
    // opens.
    I x0 = searching ? x + w - 186 : x + w - 42;

    // Back and forward.
    struct Nav {
        I dx;
        std::string_view symbol;
        bool enabled;
        std::string_view action;
        std::string_view label;
    };
    for (const auto& nav : { Nav { 10, "chevron-left", view.can_back, "content:files-back", "Back" },
             Nav { 44, "chevron-right", view.can_forward, "content:files-forward", "Forward" } }) {
        auto area = rect(x + o + nav.dx, y + 8, 28, 26);
        macos::tool(painter, context, area, nav.symbol, nav.enabled ? text : dim);
        // A button that can't be used gets no target; its label is reported to the painter as
        // disabled instead.
        if (nav.enabled)
            draw::region(painter, area, window_target(view, nav.action), std::string(nav.label));
        else
            painter.disabled(nav.label);
    }

    // The folder's title.
    auto title = view.caption.empty() ? macos::basename(view.path) : view.caption;
    // The title starts 74 pixels after `o` and must end 10 before the share tool at x0 - 108,
    // hence 192. With w = 700, o = 172 and no search, x0 is x + 658 and the room 294. The minimum
    // of 40 also keeps a negative room from turning into a huge unsigned width.
    I room = x0 - (x + o) - 192;
    painter.label(draw::coordinate(x + o + 74), draw::coordinate(y + 12), std::uint32_t(room < 41 ? 40 : room), title, 15,
        text, draw::bold, draw::Align::Left);

    // The icon or list control.
    if (w >= 621) {
        auto area = rect(x0 - 72, y + 9, 62, 24);
        if (draw::hovered(context.pointer, area))
            draw::rounded(painter, area, rgba(0x00000012), 6);
        draw::bordered(painter, area, rgba(0x0000000A), rgba(0x00000014), 1, 6);
        painter.symbol("grid-view", draw::coordinate(x0 - 64), draw::coordinate(y + 14), 14, tool_grey);
        painter.symbol("list-view", draw::coordinate(x0 - 34), draw::coordinate(y + 14), 14, text);
        // One region spans both symbols, so a click on either sends the same action.
        draw::region(painter, area, window_target(view, "content:files-view"), "Icon or list view");
    }

    // Share, with Messages or else with Mail, once a file is selected.
    std::optional<std::pair<std::string, std::string>> share;
    // An empty list counts as everything installed, so it leads to Messages.
    if (draw::installed(context.installed, "messages"))
        share.emplace("shell:share:messages", "Share with Messages");
    else if (draw::installed(context.installed, "mail"))
        share.emplace("shell:share:mail", "Share with Mail");
    if (share && !view.selected.empty()) {
        auto area = rect(x0 - 108, y + 8, 28, 26);
        macos::tool(painter, context, area, "share", tool_grey);
        draw::region(painter, area, std::move(share->first), std::move(share->second));
    } else {
        painter.symbol("share", draw::coordinate(x0 - 102), draw::coordinate(y + 13), 16, dim);
        painter.disabled("Share");
    }

    // Search: a tool, or the field while it is used.
    if (!searching) {
        auto area = rect(x0, y + 8, 30, 26);
        macos::tool(painter, context, area, "search", tool_grey);
        draw::region(painter, area, window_target(view, "content:files-search"), "Search");
        return;
    }
    draw::bordered(painter, rect(x0, y + 8, 174, 26), draw::white, rgba(0x0000001E), 1, 7,
        Target { window_target(view, "content:files-search"), "Search" });
    painter.symbol("search", draw::coordinate(x0 + 8), draw::coordinate(y + 14), 14, tool_grey);
    // Stays 0 while the placeholder is shown, which puts the caret at the start of the field, not
    // behind the word "Search".
    std::uint32_t used = 0;
    if (view.search.empty())
        painter.label(draw::coordinate(x0 + 28), draw::coordinate(y + 13), 122, "Search", 13, dim, draw::regular, draw::Align::Left);
    else
        used = painter.label(draw::coordinate(x0 + 28), draw::coordinate(y + 13), 122, view.search, 13, rgba(0x1D1D1FFF),
            draw::regular, draw::Align::Left);
    if (view.editing)
        draw::box(painter, rect(x0 + used + 29, y + 14, 1, 15), rgba(0x007AFFFF));
    // Drawn after the field, whose own target covers this spot too. The clickable area is a pixel
    // larger on each side than the visible disc.
    draw::rounded(painter, rect(x0 + 152, y + 13, 16, 16), draw::transparent, 8,
        Target { window_target(view, "content:files-search-clear"), "Clear search" });
    draw::rounded(painter, rect(x0 + 153, y + 14, 14, 14), rgba(0x0000003C), 7);
    painter.symbol("close", draw::coordinate(x0 + 156), draw::coordinate(y + 17), 8, draw::white);
}

void macos_frame(Painter& painter, const ShellContext& context, const WindowView& view)
{
    I x = view.frame.x, y = view.frame.y, w = view.frame.width;

    // 1. Colours, shadow and corner radius.
    auto title_colour = rgba(view.focused ? 0xF6F6F7FF : 0xEEEEEFFF);
    auto text = rgba(view.focused ? 0x1D1D1FFF : 0xA0A0A6FF);
    if (!view.maximized && view.focused)
        window_shadow(painter, view, 34, 18, 68, 0x00000069, 21, 34);
    else if (!view.maximized)
        window_shadow(painter, view, 18, 11, 36, 0x0000003C, 16, 18);
    std::uint32_t c = view.maximized ? 0 : 10;
    // Radius for parts inside the one-pixel border; 0 stays 0, since subtracting from an unsigned
    // 0 would wrap.
    std::uint32_t inner = c == 0 ? 0 : c - 1;

    // 2. The frame.
    draw::bordered(painter, view.frame, rgba(0xFCFCFDFF), rgba(0x0000003A), 1, c);

    // 3. The code editor draws its own title bar.
    if (view.app == "code") {
        apps::code::frame::title_bar(painter, context, view);
        return;
    }

    // 4. The title bar, square below.
    draw::rounded(painter, rect(x + 1, y + 1, w - 2, 41), title_colour, inner);
    draw::box(painter, rect(x + 1, y + 21, w - 2, 21), title_colour);

    // 5. The Finder's side-bar head, or the separator under the title bar.
    auto separator = rgba(0x0000001C);
    bool files = view.app == "files";
    I o = 78;
    if (files && w >= 471) {
        auto head = rgba(0xE8E7EAFF);
        draw::rounded(painter, rect(x + 1, y + 1, 172, 41), head, inner);
        // This box and the next square off the right side and the bottom of the head, leaving just
        // its top left corner round to match the window.
        draw::box(painter, rect(x + 13, y + 1, 160, 41), head);
        draw::box(painter, rect(x + 1, y + 21, 172, 21), head);
        draw::box(painter, rect(x + 172, y + 1, 1, 41), separator);
        o = 172;
    } else if (view.app != "browser") {
        // Also reached by a file browser too narrow for the side-bar head. The browser gets no
        // line here.
        draw::box(painter, rect(x + 1, y + 41, w - 2, 1), separator);
    }

    // 6. The drag region.
    draw::region(painter, rect(x, y, w, 42), window_target(view, "drag"), fmt::format("Move {}", view.title));

    if (files) {
        // 7. The Finder's toolbar.
        finder_toolbar(painter, context, view, o, text);
    } else if (view.app != "browser") {
        // 8. The centred title, " — Edited" after it.
        auto title = macos::window_title(view);
        auto typeface = painter.scene.typeface;
        I t = text::metrics::text_width(typeface, draw::bold, title, 13);
        I e = view.modified ? I(text::metrics::text_width(typeface, draw::regular, " — Edited", 13)) : 0;
        I a = std::max<I>(w - 180, 0);
        // Title and suffix are centred together between margins of 90; if they don't fit, the text
        // starts at the left margin. With w = 800, a title of 100 and a suffix of 60, a is 620 and
        // tx is x + 320, so the text spans 320 to 480 around the middle at 400.
        I tx = a < t + e ? x + 90 : x + 90 + (a - t - e) / 2;
        if (view.app == "editor")
            draw::image(painter, rect(tx - 22, y + 12, 17, 17), "icon/macos/docs");
        auto used = painter.label(draw::coordinate(tx), draw::coordinate(y + 13), std::uint32_t(a), title, 13, text,
            draw::bold, draw::Align::Left);
        if (view.modified)
            painter.label(draw::coordinate(tx + used), draw::coordinate(y + 13), 80, " — Edited", 13, rgba(0x6E6E73FF),
                draw::regular, draw::Align::Left);
    }

    // 9. The traffic lights.
    macos::traffic_lights(painter, context, view, 0);
}

// ---- iOS ----

void ios_frame(Painter& painter, const ShellContext& context, const WindowView& view)
{
    // Placement comes from the screen, not from view.frame: an application fills the whole display
    // here, and the positions below count from the screen's origin.
    I W = context.width, H = context.height;

    // 1. The background; the music player and the browser draw the rest themselves.
    bool terminal = view.app == "terminal";
    auto text = terminal ? draw::white : draw::black;
    auto background = terminal ? draw::black : view.app == "files" ? draw::white : rgba(0xF9F9F9FF);
    draw::rounded(painter, rect(0, 0, W, H), background, 0);
    if (view.app == "music" || view.app == "browser")
        return;

    // 2. The title, or none while a list's large title is in view.
    auto title = ios::navigation_title(view);
    if (view.content) {
        for (const auto& area : view.content->scrolls) {
            if (!area.title)
                continue;
            // The first scroll area with a title decides and ends the loop. With a title height of
            // 52, an offset of 51 still hides the bar title, and at 52 the area's own title
            // replaces the one from navigation_title. The separator below follows, as it needs a
            // title.
            if (area.offset < std::int64_t(area.title_height))
                title.reset();
            else
                title = *area.title;
            break;
        }
    }
    if (title)
        painter.label(90, 62, std::uint32_t(std::max<I>(W - 180, 0)), *title, 17, text, draw::bold, draw::Align::Center);

    // 3. The separator under a title on a light bar.
    if (!terminal && title && view.app != "files")
        draw::rounded(painter, rect(0, 95, W, 1), rgba(0x3C3C434A), 0);

    // 4. A back button the application asks for.
    auto blue = rgba(0x007AFFFF);
    if (auto value = chrome_value(view, "nav")) {
        // A value of kind "menu" draws nothing in this theme; android_frame does honour it.
        if (auto nav = parse_nav(*value); nav && nav->kind == "back") {
            painter.symbol("chevron-left", 8, 61, 22, blue);
            std::uint32_t used = 0;
            if (nav->label)
                used = painter.label(29, 62, 120, *nav->label, 17, blue, draw::regular, draw::Align::Left);
            // The region grows with the label and ends 9 pixels after it. Without a label it is 34
            // wide, just enough to cover the chevron.
            draw::region(painter, rect(4, 51, I(used) + 34, 42), window_target(view, fmt::format("content:{}", nav->target)),
                nav->label ? std::string(*nav->label) : std::string("Back"));
        }
    }

    // 5. A file browser's way up to the parent folder.
    auto path = without_trailing_slashes(view.path);
    if (view.app == "files" && !path.empty()) {
        auto slash = path.rfind('/');
        // The button names the folder it leads to. "Documents/Work/Old" has the parent
        // "Documents/Work" and shows "Work"; plain "Documents" has an empty parent and shows
        // "Browse". The slashes are trimmed again because a doubled separator would otherwise
        // leave an empty name.
        auto parent = without_trailing_slashes(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash));
        auto cut = parent.rfind('/');
        auto name = cut == std::string_view::npos ? parent : parent.substr(cut + 1);
        auto shown = name.empty() ? std::string_view("Browse") : name;
        painter.symbol("chevron-left", 8, 61, 22, blue);
        auto used = painter.label(29, 62, 80, shown, 17, blue, draw::regular, draw::Align::Left);
        draw::region(painter, rect(4, 51, I(used) + 34, 42), window_target(view, "content:files-up"), std::string(shown));
    }
}

// ---- Android ----

void android_frame(Painter& painter, const ShellContext&, const WindowView& view)
{
    I x = view.frame.x, y = view.frame.y, w = view.frame.width;

    // 1. The background; the music player and the browser draw the rest themselves.
    bool terminal = view.app == "terminal";
    auto text = rgba(terminal ? 0xE2E4D8FF : 0x1A1C16FF);
    draw::rounded(painter, view.frame, rgba(terminal ? 0x121416FF : 0xF8FAF0FF), 0);
    if (view.app == "music" || view.app == "browser")
        return;

    // 2. The navigation button the application asks for, or a file browser's way up.
    struct Button {
        std::string_view symbol;
        std::string target;
        std::string label;
    };
    std::optional<Button> button;
    auto value = chrome_value(view, "nav");
    auto nav = value ? parse_nav(*value) : std::nullopt;
    // The application's own button takes precedence over the way up. A value that parse_nav
    // rejects counts as none, so a file browser still gets its arrow.
    if (nav) {
        bool back = nav->kind == "back";
        button = Button { back ? "arrow-left" : "menu", window_target(view, fmt::format("content:{}", nav->target)),
            nav->label ? std::string(*nav->label) : std::string(back ? "Navigate up" : "Open menu") };
    } else if (view.app == "files" && !without_trailing_slashes(view.path).empty()) {
        button = Button { "arrow-left", window_target(view, "content:files-up"), "Navigate up" };
    }
    if (button) {
        painter.symbol(button->symbol, draw::coordinate(x + 16), draw::coordinate(y + 56), 24, text);
        draw::region(painter, rect(x + 4, y + 44, 48, 48), std::move(button->target), std::move(button->label));
    }

    // 3. The title.
    if (auto title = android::app_bar_title(view))
        painter.label(draw::coordinate(x + (button ? 60 : 20)), draw::coordinate(y + 55), std::uint32_t(std::max<I>(w - 160, 0)),
            *title, 22, text, draw::regular, draw::Align::Left);

    // 4. A file browser's search.
    if (view.app == "files") {
        painter.symbol("search", draw::coordinate(x + w - 87), draw::coordinate(y + 58), 22, text);
        draw::region(painter, rect(x + w - 96, y + 48, 40, 40), window_target(view, "content:files-search"), "Search this folder");
    }

    // 5. More options.
    painter.symbol("more-vertical", draw::coordinate(x + w - 44), draw::coordinate(y + 58), 22, text);
    // This target addresses the shell and carries no window id, unlike the others here.
    draw::region(painter, rect(x + w - 52, y + 48, 40, 40), "shell:panel:context", "More options");
}

} // namespace

// Splits "kind:target" or "kind:target:label" at the first two colons; later ones stay in the
// label, so "back:inbox:Re: hello" has the label "Re: hello". A missing colon or an unknown kind
// gives no button. The parts are views into `value` and must not outlive its text.
std::optional<NavButton> parse_nav(std::string_view value)
{
    auto first = value.find(':');
    if (first == std::string_view::npos)
        return std::nullopt;
    NavButton nav { value.substr(0, first), value.substr(first + 1), std::nullopt };
    if (nav.kind != "back" && nav.kind != "menu")
        return std::nullopt;
    if (auto second = nav.target.find(':'); second != std::string_view::npos) {
        // The label has to be cut first, because the next line shortens the target it is taken
        // from. A trailing colon gives an empty label, which is not the same as none: callers then
        // don't use their default wording.
        nav.label = nav.target.substr(second + 1);
        nav.target = nav.target.substr(0, second);
    }
    return nav;
}

void frame(Painter& painter, const ShellContext& context, const WindowView& view)
{
    // There is no default case, so a new theme draws no chrome until it is given a case here.
    switch (context.theme) {
    case DesktopTheme::windows: windows_frame(painter, context, view); break;
    case DesktopTheme::macos: macos_frame(painter, context, view); break;
    case DesktopTheme::ios: ios_frame(painter, context, view); break;
    case DesktopTheme::android: android_frame(painter, context, view); break;
    case DesktopTheme::ubuntu: ubuntu::window_frame(painter, context, view); break;
    }
}

} // namespace hv::applications::desktop_scene
