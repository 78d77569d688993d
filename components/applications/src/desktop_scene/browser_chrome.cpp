/*
 * Draws the browser's toolbar, address field and tab controls in the style of the current theme.
 * browser_chrome picks one drawing function by theme, and that function lays its parts out from
 * the window's frame, on the phones partly from the screen size. The address is cut out of the
 * window title, and an empty view.path means that no page is loaded, which greys out several
 * buttons. Painting order matters throughout: highlights go under icons, and small controls are
 * added after the larger area they sit on. Clicks are described by action strings, either
 * addressed to one window or to the shell as a whole.
 */
#include "hv/applications/desktop_scene/browser_chrome.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "desktop_scene/draw.hpp"
#include "hv/applications/desktop_scene/macos.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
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

// Builds an action for this window's own browser: id 3 and "back" give
// "window:3:content:shell:back". Actions that start with "shell:" carry no window id.
std::string window_action(const WindowView& view, std::string_view action)
{
    return fmt::format("window:{}:content:shell:{}", view.id, action);
}

// Widths are computed in signed arithmetic and can drop below zero in a narrow window. The clamp
// turns -5 into 0, where a plain cast would wrap to a huge width.
std::uint32_t width_of(I value) { return std::uint32_t(std::clamp<I>(value, 0, UINT32_MAX)); }

// A symbol at (x, y) of size s.
void icon(Painter& painter, std::string_view name, I x, I y, std::uint32_t size, scene::Color color)
{
    painter.symbol(name, draw::coordinate(x), draw::coordinate(y), size, color);
}

// A hover highlight under a button while the pointer is inside it.
void hover(Painter& painter, const ShellContext& context, const scene::Rect& button, scene::Color fill, std::uint32_t radius)
{
    // Must be called before the icon is drawn, or the highlight would cover it.
    if (draw::hovered(context.pointer, button))
        draw::rounded(painter, button, fill, radius);
}

// The address shown by the Ubuntu look: no scheme, no trailing slashes.
std::string_view ubuntu_url(std::string_view address)
{
    for (std::string_view scheme : { "http://", "https://" })
        if (address.starts_with(scheme)) {
            address.remove_prefix(scheme.size());
            break;
        }
    while (!address.empty() && address.back() == '/')
        address.remove_suffix(1);
    return address;
}

// The address shown by the Android look: nothing up to and including the first "://",
// no trailing slashes.
std::string_view android_url(std::string_view address)
{
    if (auto scheme = address.find("://"); scheme != std::string_view::npos)
        address.remove_prefix(scheme + 3);
    while (!address.empty() && address.back() == '/')
        address.remove_suffix(1);
    return address;
}

// The back, forward and reload buttons of the Windows and Ubuntu looks: button i at
// (x, y) + i * pitch with its icon at (icon_x, icon_y) + i * pitch; an enabled one has
// a hover highlight and a region, a disabled one is greyed and made a disabled button.
struct NavRow {
    // The button and its icon have separate origins but share the pitch, so the icon keeps its
    // place inside the button as i grows.
    I x, y, pitch;
    std::uint32_t width, height;
    I icon_x, icon_y;
    scene::Color ink, disabled, highlight;
};

struct Nav {
    std::string_view symbol, label, action;
    bool enabled;
};

// A disabled entry gets neither highlight nor region, so it doesn't react to the pointer, yet its
// label is still reported.
void nav_buttons(Painter& painter, const ShellContext& context, const WindowView& view, const NavRow& row,
    const std::array<Nav, 3>& navs)
{
    for (I i = 0; i < 3; ++i) {
        const auto& nav = navs[std::size_t(i)];
        auto button = rect(row.x + row.pitch * i, row.y, row.width, row.height);
        if (nav.enabled) {
            hover(painter, context, button, row.highlight, 4);
            icon(painter, nav.symbol, row.icon_x + row.pitch * i, row.icon_y, 16, row.ink);
            draw::region(painter, button, window_action(view, nav.action), std::string(nav.label));
        } else {
            icon(painter, nav.symbol, row.icon_x + row.pitch * i, row.icon_y, 16, row.disabled);
            painter.disabled(nav.label);
        }
    }
}

// The bookmark star of the Windows and Ubuntu looks at (R - 32, top, 24, 24), its icon
// at (R - 28, top + 4): filled for a bookmarked page of the focused window.
struct Star {
    // The label follows the state: add is used while the star is an outline, remove while it is
    // filled.
    scene::Color filled, outline, disabled, highlight;
    std::string_view add, remove;
};

// R is the right edge of the address field, so the star sits inside the field and has to be drawn
// after it.
void star_button(Painter& painter, const ShellContext& context, const WindowView& view, I R, I top, const Star& star)
{
    auto area = rect(R - 32, top, 24, 24);
    // Without a page there is nothing to bookmark, so the star is greyed and has no region.
    if (view.path.empty()) {
        icon(painter, "star-outline", R - 28, top + 4, 15, star.disabled);
        painter.disabled(star.add);
        return;
    }
    // context.bookmarked describes the focused window's page. Another window shows the outline
    // whatever its own page is, rather than borrow that state.
    bool filled = view.focused && context.bookmarked;
    hover(painter, context, area, star.highlight, 4);
    icon(painter, filled ? "star" : "star-outline", R - 28, top + 4, 15, filled ? star.filled : star.outline);
    draw::region(painter, area, "shell:bookmark", std::string(filled ? star.remove : star.add));
}

// ---- Windows ----

void windows_chrome(Painter& painter, const ShellContext& context, const WindowView& view)
{
    I x = view.frame.x, y = view.frame.y;
    // The chrome stays inside a border one pixel wide on either side: it covers x + 1 to x + W.
    // The minimum of 1 keeps the bars from vanishing in a tiny frame.
    I W = std::max<I>(I(view.frame.width) - 2, 1);
    auto C = rgba(view.focused ? 0x1B1B1CFF : 0x8C8C92FF);
    auto disabled_ink = rgba(0x8C8C92FF);
    auto grey = rgba(0x606064FF);
    auto highlight = rgba(0x0000000E);
    auto address = browser_address(view.title);
    bool loaded = !view.path.empty();

    // 1. The toolbar and its rule.
    draw::rounded(painter, rect(x + 1, y + 38, W, 40), rgba(0xF9FAFCFF), 0);
    draw::rounded(painter, rect(x + 1, y + 77, W, 1), rgba(0x00000016), 0);

    // 2. Back, forward, refresh.
    nav_buttons(painter, context, view, { x + 7, y + 42, 36, 34, 32, x + 16, y + 50, C, disabled_ink, highlight },
        { Nav { "arrow-left", "Back", "back", view.can_back }, Nav { "arrow-right", "Forward", "forward", view.can_forward },
            Nav { "reload", "Refresh", "reload", loaded } });

    // 3. The address field.
    auto field = rect(x + 119, y + 43, std::max<I>(W - (W < 521 ? 130 : 202), 0), 30);
    // On a wide window the field ends at x + W - 83, two pixels before the profile button. Below
    // 521 the two right-hand buttons are left out and the field takes their room, ending at x + W
    // - 11.
    draw::rounded(painter, field, rgba(view.editing ? 0xFFFFFFFF : 0xEEF0F4FF), 15,
        Target { window_action(view, "address"), "Address and search" });
    // The frame is a second shape over the filled one, so the click target stays with the fill in
    // both states.
    if (view.editing)
        draw::bordered(painter, field, draw::transparent, rgba(0x005FB8FF), 1, 15);

    // 4. The address, or the placeholder.
    if (!address.empty()) {
        icon(painter, view.editing ? "search" : "lock", x + 131, y + 51, 13, grey);
        // The text starts 36 pixels into the field and may be field.width - 74 wide, so it stops
        // 38 before the right edge, clear of the star that begins at 32. The returned width places
        // the caret just after the text.
        auto used = painter.label(draw::coordinate(x + 155), draw::coordinate(y + 50), width_of(I(field.width) - 74), address,
            13, rgba(0x1B1B1CFF), draw::regular, draw::Align::Left);
        if (view.editing)
            draw::rounded(painter, rect(x + 156 + used, y + 50, 1, 16), rgba(0x1B1B1CFF), 0);
    } else {
        icon(painter, "search", x + 131, y + 51, 14, grey);
        painter.label(draw::coordinate(x + 155), draw::coordinate(y + 50), width_of(I(field.width) - 74),
            "Search or enter web address", 13, grey, draw::regular, draw::Align::Left);
    }

    // 5. The favourites star.
    star_button(painter, context, view, I(field.x) + field.width, y + 46,
        { rgba(0xE89B14FF), grey, rgba(0x8C8C9296), highlight, "Add to favourites", "Remove from favourites" });

    // 6. The profile and menu buttons on a wide window.
    if (W < 521)
        return;
    // E is the first column past the content, and the buttons on the right are placed back from
    // it.
    I E = x + W + 1;
    auto profile = rect(E - 82, y + 46, 24, 24);
    hover(painter, context, profile, highlight, 12);
    draw::rounded(painter, profile, rgba(0xD8DEE7FF), 12);
    icon(painter, "person", E - 77, y + 51, 14, rgba(0x7A8696FF));
    // This button and the menu next to it trigger the same action; only their labels differ.
    draw::region(painter, profile, "shell:settings", fmt::format("Profile, {}", context.user));
    auto menu = rect(E - 44, y + 44, 32, 28);
    hover(painter, context, menu, highlight, 4);
    icon(painter, "more", E - 36, y + 50, 16, C);
    draw::region(painter, menu, "shell:settings", "Settings and more");
}

// ---- Ubuntu ----

void ubuntu_chrome(Painter& painter, const ShellContext& context, const WindowView& view)
{
    I x = view.frame.x, y = view.frame.y;
    // Same border rule as on Windows: the content is two pixels narrower than the frame, and at
    // least 1 wide.
    I W = std::max<I>(I(view.frame.width) - 2, 1);
    auto C = rgba(view.focused ? 0x3D3D3DFF : 0x929292FF);
    auto dim = rgba(0x929292FF);
    auto highlight = rgba(0x00000010);
    auto address = browser_address(view.title);
    bool loaded = !view.path.empty();

    // 1. The toolbar and its rule.
    draw::rounded(painter, rect(x + 1, y + 46, W, 40), rgba(0xF9F9FBFF), 0);
    draw::rounded(painter, rect(x + 1, y + 85, W, 1), rgba(0x0000001A), 0);

    // 2. Back, forward, reload.
    nav_buttons(painter, context, view, { x + 7, y + 50, 34, 32, 32, x + 15, y + 58, C, dim, highlight },
        { Nav { "arrow-left", "Back", "back", view.can_back }, Nav { "arrow-right", "Forward", "forward", view.can_forward },
            Nav { "reload", "Reload", "reload", loaded } });

    // 3. The address field.
    auto field = rect(x + 115, y + 50, std::max<I>(W - (W < 521 ? 124 : 194), 0), 32);
    // A wide window's field ends at x + W - 79, leaving six pixels before the download button; a
    // narrow one reaches x + W - 9.
    draw::rounded(painter, field, rgba(view.editing ? 0xFFFFFFFF : 0xF0F0F4FF), 5,
        Target { window_action(view, "address"), "Address and search" });
    if (view.editing)
        draw::bordered(painter, field, draw::transparent, rgba(0x0060DFFF), 1, 5);

    // 4. The address without its scheme, or the placeholder.
    auto text_width = width_of(I(field.width) - 96);
    if (!address.empty()) {
        icon(painter, "shield", x + 125, y + 59, 14, dim);
        icon(painter, "lock", x + 147, y + 59, 13, dim);
        // While editing, the full text is shown, because the caret stands after it and the user
        // must see the scheme being edited.
        auto shown = view.editing ? address : ubuntu_url(address);
        auto used = painter.label(draw::coordinate(x + 171), draw::coordinate(y + 58), text_width, shown, 13,
            rgba(0x3D3D3DFF), draw::regular, draw::Align::Left);
        if (view.editing)
            draw::rounded(painter, rect(x + 172 + used, y + 58, 1, 16), rgba(0x3D3D3DFF), 0);
    } else {
        // One icon stands here instead of two, so the placeholder starts 20 pixels further left
        // than an address and is allowed 30 more in width.
        icon(painter, "search", x + 127, y + 59, 14, dim);
        painter.label(draw::coordinate(x + 151), draw::coordinate(y + 58), width_of(I(text_width) + 30),
            "Search or enter address", 13, dim, draw::regular, draw::Align::Left);
    }

    // 5. The bookmark star.
    star_button(painter, context, view, I(field.x) + field.width, y + 54,
        { rgba(0xE95420FF), C, dim, highlight, "Bookmark this page", "Remove bookmark" });

    // 6. Download and the menu on a wide window.
    if (W < 521)
        return;
    I E = x + W + 1;
    auto download = rect(E - 74, y + 50, 32, 32);
    // Saving needs a loaded page; otherwise the icon is greyed and no region is added.
    if (loaded) {
        hover(painter, context, download, highlight, 4);
        icon(painter, "download", E - 66, y + 58, 16, C);
        draw::region(painter, download, "shell:download", "Save this page to Downloads");
    } else {
        icon(painter, "download", E - 66, y + 58, 16, dim);
        painter.disabled("Save this page");
    }
    // The badge counts downloads of the whole shell and so appears even with no page loaded. It
    // overlaps the download button and must come after it. The number is capped at two digits to
    // fit 14 pixels: 150 downloads show as 99.
    if (auto n = context.downloads.size(); n != 0) {
        draw::rounded(painter, rect(E - 56, y + 51, 14, 14), rgba(0xE95420FF), 7);
        painter.label(draw::coordinate(E - 56), draw::coordinate(y + 52), 14, fmt::format("{}", std::min<std::size_t>(n, 99)),
            9, draw::white, draw::bold, draw::Align::Center);
    }
    auto menu = rect(E - 42, y + 50, 32, 32);
    hover(painter, context, menu, highlight, 4);
    icon(painter, "menu", E - 34, y + 58, 16, C);
    draw::region(painter, menu, "shell:settings", "Application menu");
}

// ---- macOS ----

void macos_chrome(Painter& painter, const ShellContext& context, const WindowView& view)
{
    I x = view.frame.x, y = view.frame.y;
    I W = std::max<I>(I(view.frame.width) - 2, 0);
    auto T = rgba(view.focused ? 0x1D1D1FFF : 0xA0A0A6FF);
    auto G = rgba(view.focused ? 0x6E6E73FF : 0xA0A0A6FF);
    auto D = rgba(0xA0A0A6FF);
    auto address = browser_address(view.title);
    bool loaded = !view.path.empty();
    auto typeface = painter.scene.typeface;

    // 1. The sidebar tool on a wide window.
    I B = x + 87;
    // B is the left edge of the back button. The sidebar tool, shown from a width of 561, pushes
    // it from x + 87 to x + 125, and the address field moves with it.
    if (W >= 561) {
        auto area = rect(x + 81, y + 8, 28, 26);
        macos::tool(painter, context, area, "sidebar", G);
        draw::region(painter, area, "shell:panel:view", "Bookmarks");
        B = x + 125;
    }

    // 2. Back and forward.
    struct Step {
        I dx;
        std::string_view symbol, action, label;
        bool enabled;
    };
    for (const auto& nav : { Step { 0, "chevron-left", "back", "Back", view.can_back },
             Step { 30, "chevron-right", "forward", "Forward", view.can_forward } }) {
        auto area = rect(B + nav.dx, y + 8, 28, 26);
        // The action is added only when there is a page to go to in that direction; the icon is
        // drawn in either case so the layout doesn't shift.
        if (nav.enabled) {
            macos::tool(painter, context, area, nav.symbol, T);
            draw::region(painter, area, window_action(view, nav.action), std::string(nav.label));
        } else {
            icon(painter, nav.symbol, B + nav.dx + 6, y + 13, 16, D);
            painter.disabled(nav.label);
        }
    }

    // 3. The address field, centred in the room left.
    I g = x + W + (W < 561 ? 74 : 0) - B - 189;
    // g is the room between the forward button and the tools on the right. At W = 1000 it is 1000
    // - 125 - 189 = 686. A window too small for the field still gets one 60 pixels wide.
    if (g < 61)
        g = 60;
    I a = std::min<I>(g, 560);
    // Room beyond 560 is split evenly on both sides: with g = 686 and B = x + 125 the field starts
    // at x + 125 + 63 + 72 = x + 260. The 72 clears the two navigation buttons, which end at B +
    // 58.
    I fx = B + (g - a) / 2 + 72;
    draw::rounded(painter, rect(fx, y + 8, a, 27), rgba(view.editing ? 0xFFFFFFFF : 0x00000010), 7,
        Target { window_action(view, "address"), "Address and search" });
    // The ring lies two pixels outside the field on every side, and its radius is two larger to
    // run parallel to the field's corners.
    if (view.editing)
        draw::bordered(painter, rect(fx - 2, y + 6, a + 4, 31), draw::transparent, rgba(0x007AFF78), 1, 9);

    // 4. The address while editing, the host, or the placeholder.
    I mw = std::max<I>(a - 64, 0);
    if (view.editing && !address.empty()) {
        // The width doesn't go below 20, so some of the text stays visible in the smallest field.
        auto used = painter.label(draw::coordinate(fx + 10), draw::coordinate(y + 13), width_of(a < 64 ? 20 : a - 44), address,
            13, rgba(0x1D1D1FFF), draw::regular, draw::Align::Left);
        draw::rounded(painter, rect(fx + 11 + used, y + 14, 1, 15), rgba(0x007AFFFF), 0);
    } else if (!address.empty()) {
        auto host = browser_host(address);
        // The host is measured before it is drawn because centring needs its width. The cap at mw
        // keeps a long host from starting left of the field.
        I u = std::min<I>(mw, text::metrics::text_width(typeface, draw::regular, host, 13));
        I s = fx + (a - u) / 2;
        icon(painter, "lock", s - 16, y + 16, 11, G);
        painter.label(draw::coordinate(s), draw::coordinate(y + 13), width_of(mw), host, 13, T, draw::regular, draw::Align::Left);
    } else {
        icon(painter, "search", fx + 9, y + 15, 13, D);
        painter.label(draw::coordinate(fx + 28), draw::coordinate(y + 13), width_of(mw), "Search or enter website name", 13, D,
            draw::regular, draw::Align::Left);
    }

    // 5. Reload.
    if (loaded) {
        // Reload sits inside the field's right end and is drawn later, so that it lies on top of
        // the field's own target.
        auto area = rect(fx + a - 27, y + 9, 25, 25);
        macos::tool(painter, context, area, "reload", G);
        draw::region(painter, area, window_action(view, "reload"), "Reload");
    } else {
        icon(painter, "reload", fx + a - 22, y + 14, 15, D);
        painter.disabled("Reload");
    }

    // 6. Share on a wide window.
    I E = x + W + 1;
    if (W > 560) {
        auto area = rect(E - 106, y + 8, 28, 26);
        // Messages is preferred over Mail when both are installed. With neither, or with no page
        // loaded, share stays empty and the icon is greyed.
        std::optional<std::pair<std::string, std::string>> share;
        if (loaded && draw::installed(context.installed, "messages"))
            share.emplace("shell:share:messages", "Share with Messages");
        else if (loaded && draw::installed(context.installed, "mail"))
            share.emplace("shell:share:mail", "Share with Mail");
        if (share) {
            macos::tool(painter, context, area, "share", G);
            // The strings are moved out, so share must not be read after this call.
            draw::region(painter, area, std::move(share->first), std::move(share->second));
        } else {
            icon(painter, "share", E - 100, y + 13, 16, D);
            painter.disabled("Share");
        }
    }

    // 7. New tab.
    auto plus = rect(E + (W < 561 ? 32 : 0) - 72, y + 8, 28, 26);
    // On a wide window the plus stands at E - 72, between share and the bookmark. A narrow window
    // has neither, and the plus moves 32 pixels right into the bookmark's place at E - 40.
    macos::tool(painter, context, plus, "plus", G);
    draw::region(painter, plus, view.tab_new(), "New tab");

    // 8. The bookmark on a wide window.
    if (W > 560) {
        auto area = rect(E - 40, y + 8, 28, 26);
        if (loaded) {
            // As in star_button, the bookmark state is only applied to the focused window.
            bool filled = view.focused && context.bookmarked;
            macos::tool(painter, context, area, filled ? "star" : "star-outline", filled ? rgba(0x007AFFFF) : G);
            draw::region(painter, area, "shell:bookmark", filled ? "Remove bookmark" : "Add bookmark");
        } else {
            icon(painter, "star-outline", E - 34, y + 13, 16, D);
            painter.disabled("Add bookmark");
        }
    }

    // 9. The tab bar.
    draw::rounded(painter, rect(x + 1, y + 42, W, 40), rgba(view.focused ? 0xE8E8E9FF : 0xECECEDFF), 0);
    draw::rounded(painter, rect(x + 1, y + 42, W, 1), rgba(0x0000001C), 0);
    draw::rounded(painter, rect(x + 1, y + 81, W, 1), rgba(0x0000001C), 0);

    // 10. The tabs that fit, or one inert tab of the page's title.
    bool real = !view.tabs.empty();
    // These views point into view.tabs or view.caption, so no title is copied and the vector must
    // not outlive view.
    std::vector<std::string_view> titles;
    if (real)
        titles.assign(view.tabs.begin(), view.tabs.end());
    else
        titles.push_back(view.caption.empty() ? std::string_view("Start Page") : std::string_view(view.caption));
    I n = I(titles.size());
    I tw = std::max<I>(I(view.frame.width) - 14, 0);
    // Tabs share the bar evenly with two pixels between them, from 96 to 480 wide. A frame of 800
    // gives a bar of 786: three tabs get 788 / 3 - 2 = 260 each, while ten would get 76 and are
    // raised to 96. A single tab fills the bar.
    if (n >= 2)
        tw = std::min({ std::max<I>((tw + 2) / n - 2, 96), tw, I(480) });
    for (I k = 0; k < n; ++k) {
        I tx = x + 7 + k * (tw + 2);
        // A tab that would cross the right end is left out whole, along with those after it. In
        // the 800 wide frame with ten tabs at 96, the first eight are drawn.
        if (tx + tw > x + W - 5)
            break;

        // 11. The tab and its title.
        bool active = std::uint64_t(k) == view.active_tab;
        auto tab = rect(tx, y + 47, tw, 30);
        auto fill = active ? rgba(view.focused ? 0xF6F6F7FF : 0xEEEEEFFF) : draw::transparent;
        auto title = titles[std::size_t(k)];
        if (real) {
            draw::rounded(painter, tab, fill, 7, Target { view.tab_select(std::uint64_t(k)), std::string(title) });
        } else {
            draw::rounded(painter, tab, fill, 7);
            painter.disabled(title);
        }
        if (active)
            draw::bordered(painter, tab, draw::transparent, rgba(0x00000016), 1, 7);
        // Room kept free around the title: 52 for the globe and margins, 80 when a close button is
        // added. A tab of 260 leaves 180, so its longest title starts 40 in and ends 14 before the
        // close button.
        I r = real && tw >= 140 ? 80 : 52;
        I tmw = std::max<I>(tw - r, 0);
        I u = std::min<I>(tmw, text::metrics::text_width(typeface, draw::regular, title, 12));
        I s = tx + (tw - u) / 2;
        icon(painter, "globe", s - 19, y + 55, 13, G);
        painter.label(draw::coordinate(s), draw::coordinate(y + 54), width_of(tmw), title, 12, active ? T : G, draw::regular,
            draw::Align::Left);

        // 12. Close on a real, wide tab.
        if (real && tw >= 140) {
            // Drawn after the tab so that its target lies over the one that selects the tab. Tabs
            // under 140 have no close button, which leaves their room to the title.
            draw::rounded(painter, rect(tx + tw - 26, y + 52, 20, 20), rgba(0x0000000E), 5,
                Target { view.tab_close(std::uint64_t(k)), "Close tab" });
            icon(painter, "close", tx + tw - 21, y + 57, 10, G);
        }
    }
}

// ---- iOS ----

void ios_chrome(Painter& painter, const ShellContext& context, const WindowView& view)
{
    // The bars span the screen instead of the frame; only the frame's top and height are used.
    I sw = context.width, sh = context.height;
    I y = view.frame.y, h = view.frame.height;
    auto address = browser_address(view.title);
    auto bar = rgba(0xF9F9F9F0);
    auto rule = rgba(0x3C3C434A);
    auto grey = rgba(0x8E8E93FF);

    // 1. The top bar.
    draw::rounded(painter, rect(0, 0, sw, y + 104), bar, 0);
    draw::rounded(painter, rect(0, y + 103, sw, 1), rule, 0);

    // 2. The address field.
    draw::rounded(painter, rect(12, 56, sw - 24, 40), rgba(view.editing ? 0xFFFFFFFF : 0x76768028), 12,
        Target { window_action(view, "address"), "Address and search" });

    if (view.editing && !address.empty()) {
        // 3. The whole address and a caret while editing.
        auto used = painter.label(26, 66, width_of(sw - 84), address, 16, draw::black, draw::regular, draw::Align::Left);
        // The caret follows the measured text, which starts at 26.
        draw::rounded(painter, rect(27 + I(used), 65, 2, 22), rgba(0x007AFFFF), 1);
    } else if (!address.empty()) {
        // 4. The host, centred, and the page settings.
        auto host = browser_host(address);
        I u = std::min<I>(sw - 124, text::metrics::text_width(painter.scene.typeface, draw::regular, host, 16));
        // The icon and text offsets put the middle of the host on the middle of the screen: for sw
        // = 390 and a host 100 wide, c is 133, and the text runs from 145 to 245, around 195.
        I c = (sw - 24 - u) / 2;
        icon(painter, "lock", c - 5, 69, 13, grey);
        painter.label(draw::coordinate(c + 12), 66, width_of(sw - 124), host, 16, draw::black, draw::regular, draw::Align::Left);
        // A transparent shape that only carries the click target. It covers the left end of the
        // address field and so must come after it.
        draw::rounded(painter, rect(16, 60, 40, 32), draw::transparent, 8, Target { "shell:panel:page", "Page Settings" });
        painter.label(24, 67, 30, "AA", 14, draw::black, draw::regular, draw::Align::Left);
    } else {
        // 5. The placeholder.
        icon(painter, "search", 24, 68, 16, grey);
        painter.label(48, 66, width_of(sw - 104), "Search or enter website name", 16, grey, draw::regular, draw::Align::Left);
    }

    // 6. Reload.
    icon(painter, "reload", sw - 42, 68, 16, draw::black);
    // The region lies over the field's right end and is added in every state, also while editing.
    draw::region(painter, rect(sw - 50, 60, 32, 32), window_action(view, "reload"), "Reload");

    // 7. The bottom toolbar.
    I b = y + 104 + std::max<I>(std::max<I>(h - 128, 1) - 56, 1);
    // b is 80 pixels above the frame's bottom for a frame at least 185 high: y = 44 and h = 800
    // give 764. In a shorter frame the nested minimums keep it one pixel below the top bar. The
    // bar then runs down to the screen's edge.
    draw::rounded(painter, rect(0, b, sw, std::max<I>(sh - b, 0)), bar, 0);
    draw::rounded(painter, rect(0, b, sw, 1), rule, 0);

    // 8. Its five items.
    bool can_share = !view.path.empty()
        && (context.installed.empty() || draw::installed(context.installed, "messages") || draw::installed(context.installed, "mail"));
    // Share needs a page and an app to send it to. An empty list of installed apps counts as no
    // restriction here.
    struct Item {
        std::string_view symbol, label;
        std::string target;
        bool enabled;
    };
    // Not const, because the loop below moves each enabled item's target out.
    auto items = std::to_array<Item>({
        { "chevron-left", "Back", window_action(view, "back"), view.can_back },
        { "chevron-right", "Forward", window_action(view, "forward"), view.can_forward },
        { "share", "Share", "shell:panel:context", can_share },
        { "book", "Bookmarks", "shell:panel:file", true },
        { "tabs", "Tabs", "shell:panel:view", true },
    });
    // s is the width of a slot and q half of it, so the items are centred at q + i * s: 39, 117,
    // 195, 273 and 351 on a screen 390 wide.
    I s = sw / 5, q = sw / 10;
    for (I i = 0; i < 5; ++i) {
        auto& item = items[std::size_t(i)];
        icon(painter, item.symbol, q + i * s - 11, b + 11, 22, rgba(item.enabled ? 0x007AFFFF : 0x007AFF5A));
        // The touch area of 48 by 42 is larger than the 22 pixel icon, to suit a finger.
        if (item.enabled)
            draw::region(painter, rect(q + i * s - 24, b + 2, 48, 42), std::move(item.target), std::string(item.label));
        else
            painter.disabled(item.label);
    }

    // 9. The number of tabs on the tabs item.
    if (!view.tabs.empty())
        painter.label(draw::coordinate(q + 4 * s - 11), draw::coordinate(b + 16), 22, fmt::format("{}", view.tabs.size()), 11,
            rgba(0x007AFFFF), draw::bold, draw::Align::Center);
}

// ---- Android ----

void android_switcher(Painter& painter, const ShellContext& context, const WindowView& view)
{
    I sw = context.width, sh = context.height;
    auto light = rgba(0xE2E4D8FF);

    // 1. The dark cover that closes the switcher.
    auto screen = rect(0, 0, sw, sh);
    draw::backdrop(painter, screen, 0, 24);
    draw::rounded(painter, screen, rgba(0x121410F2), 0);
    // The dismissing region covers the whole screen and must precede the buttons and cards, so
    // that they lie above it and only a tap beside them closes the switcher.
    draw::region(painter, screen, "shell:dismiss", "Close tab switcher");

    // 2. The heading.
    auto count = std::max<std::size_t>(view.tabs.size(), 1);
    // A window without a tab list still counts as one tab, and the plural starts at two.
    painter.label(20, 50, 200, fmt::format("{} tab{}", count, view.tabs.size() >= 2 ? "s" : ""), 20, light, draw::regular,
        draw::Align::Left);

    // 3. New tab and close.
    struct Round {
        I x;
        std::string_view symbol;
        std::string target;
        std::string_view label;
    };
    for (const auto& button : { Round { sw - 104, "plus", view.tab_new(), "New tab" },
             Round { sw - 56, "close", "shell:dismiss", "Close tab switcher" } }) {
        auto circle = rect(button.x, 42, 40, 40);
        draw::rounded(painter, circle, rgba(0x32362EFF), 20);
        icon(painter, button.symbol, button.x + 11, 53, 18, light);
        draw::region(painter, circle, button.target, std::string(button.label));
    }

    // 4. and 5. The cards, two a row, while they fit.
    I kw = std::max<I>(sw - 48, 0) / 2;
    // The card width leaves 16 pixels at both edges and between the columns. On a screen 400 wide
    // the cards are 176 by 220, in columns at 16 and 208.
    I ch = kw * 5 / 4;
    for (std::size_t k = 0; k < view.tabs.size(); ++k) {
        I cx = k % 2 == 0 ? 16 : kw + 32;
        // Rows are one card and a gap of 20 apart: with cards 220 high they start at 100, 340 and
        // 580.
        I cy = 100 + I(k / 2) * (ch + 20);
        // Drawing stops at the first row that would reach into the lowest 56 pixels. The switcher
        // doesn't scroll, so later tabs have no card.
        if (cy + ch > sh - 56)
            break;
        bool active = k == view.active_tab;
        const auto& title = view.tabs[k];
        draw::rounded(painter, rect(cx, cy, kw, ch), rgba(active ? 0xCDEDA3FF : 0x282C26FF), 16,
            Target { view.tab_select(k), title });
        auto ink = active ? rgba(0x243610FF) : light;
        painter.label(draw::coordinate(cx + 12), draw::coordinate(cy + 11), width_of(kw - 52), title, 13, ink, draw::regular,
            draw::Align::Left);
        icon(painter, "close", cx + kw - 27, cy + 13, 14, ink);
        // Comes after the card's own target, which covers the same spot and would select the tab
        // instead of closing it.
        draw::region(painter, rect(cx + kw - 34, cy + 6, 28, 28), view.tab_close(k), fmt::format("Close {}", title));
    }
}

// Draws the toolbar from the window's frame, then, when the "window" panel is open, the tab
// switcher on top of it. The switcher has to stay last because it covers the whole screen.
void android_chrome(Painter& painter, const ShellContext& context, const WindowView& view)
{
    I x = view.frame.x, y = view.frame.y, w = view.frame.width;
    auto ink = rgba(0x44483CFF);
    auto address = browser_address(view.title);

    // 1. Back and forward.
    struct Step {
        I dx;
        std::string_view symbol, action, label;
        bool enabled;
    };
    for (const auto& nav : { Step { 0, "arrow-left", "back", "Back", view.can_back },
             Step { 38, "arrow-right", "forward", "Forward", view.can_forward } }) {
        // The icon is drawn in both states, and only its opacity and the region depend on whether
        // the step is possible.
        icon(painter, nav.symbol, x + 14 + nav.dx, y + 58, 20, nav.enabled ? ink : rgba(0x44483C50));
        if (nav.enabled)
            draw::region(painter, rect(x + 6 + nav.dx, y + 46, 36, 44), window_action(view, nav.action), std::string(nav.label));
        else
            painter.disabled(nav.label);
    }

    // 2. The address field.
    I a = w >= 231 ? w - 170 : 60;
    // The field starts six pixels after the forward button's region, which ends at x + 80. From a
    // width of 231 it is w - 170 wide and ends two pixels before the tab counter's region; below
    // that it stays at 60.
    I fx = x + 86;
    draw::rounded(painter, rect(fx, y + 46, a, 44), rgba(view.editing ? 0xFFFFFFFF : 0xE8ECDEFF), 22,
        Target { window_action(view, "address"), "Address and search" });

    // 3. The address, or the placeholder.
    if (!address.empty()) {
        icon(painter, view.editing ? "search" : "lock", x + 102, y + 61, 14, ink);
        // The shortened form is for reading only; while editing, the text must match what the
        // caret is placed behind.
        auto shown = view.editing ? address : android_url(address);
        auto used = painter.label(draw::coordinate(x + 124), draw::coordinate(y + 59), width_of(a - 84), shown, 15,
            rgba(0x1A1C16FF), draw::regular, draw::Align::Left);
        if (view.editing)
            draw::rounded(painter, rect(x + 126 + used, y + 58, 2, 20), rgba(0x4C662BFF), 1);
    } else {
        // The clamp comes before the 30 is added, so even in a field of 60 the placeholder has 30
        // pixels.
        painter.label(draw::coordinate(x + 104), draw::coordinate(y + 59), width_of(std::max<I>(a - 84, 0) + 30),
            "Search or type URL", 15, ink, draw::regular, draw::Align::Left);
    }

    // 4. Reload.
    icon(painter, "reload", fx + a - 31, y + 59, 18, ink);
    // Lies over the right end of the field, so it is added after it.
    draw::region(painter, rect(fx + a - 42, y + 48, 40, 40), window_action(view, "reload"), "Reload");

    // 5. The tab counter.
    I r = x + w;
    auto n = std::max<std::size_t>(view.tabs.size(), 1);
    // Two outlines of one pixel, the second one pixel further in, make a border two pixels thick.
    draw::bordered(painter, rect(r - 74, y + 57, 22, 22), draw::transparent, ink, 1, 6);
    draw::bordered(painter, rect(r - 73, y + 58, 20, 20), draw::transparent, ink, 1, 5);
    painter.label(draw::coordinate(r - 74), draw::coordinate(y + 60), 22, fmt::format("{}", n), 12, ink, draw::bold,
        draw::Align::Center);
    // The panel named in this action is the one checked at the end of this function to show the
    // switcher.
    draw::region(painter, rect(r - 82, y + 51, 36, 36), "shell:panel:window", fmt::format("Tab switcher, {} open", n));

    // 6. More.
    icon(painter, "more-vertical", r - 40, y + 57, 22, ink);
    draw::region(painter, rect(r - 46, y + 51, 36, 36), "shell:panel:context", "More options");

    // 7. The rule under the bar.
    draw::rounded(painter, rect(x, y + 95, w, 1), rgba(0x00000014), 0);

    // The tab switcher over the whole screen.
    if (context.panel == "window")
        android_switcher(painter, context, view);
}

} // namespace

// Takes what follows the first separator in a title of the form "page — address"; a title without
// one is returned whole and treated as the address. The result points into title and is valid only
// as long as that text.
std::string_view browser_address(std::string_view title)
{
    constexpr std::string_view separator = " — ";
    auto at = title.find(separator);
    // The dash takes several bytes in UTF-8, so the length comes from the separator itself and not
    // from a count of characters.
    return at == std::string_view::npos ? title : title.substr(at + separator.size());
}

std::string_view browser_host(std::string_view address)
{
    if (auto scheme = address.find("://"); scheme != std::string_view::npos)
        address.remove_prefix(scheme + 3);
    return address.substr(0, address.find('/'));
}

// The entry point for a browser window. A theme not listed in the switch draws nothing.
void browser_chrome(Painter& painter, const ShellContext& context, const WindowView& view)
{
    switch (context.theme) {
    case DesktopTheme::windows: windows_chrome(painter, context, view); break;
    case DesktopTheme::ubuntu: ubuntu_chrome(painter, context, view); break;
    case DesktopTheme::macos: macos_chrome(painter, context, view); break;
    case DesktopTheme::ios: ios_chrome(painter, context, view); break;
    case DesktopTheme::android: android_chrome(painter, context, view); break;
    }
}

} // namespace hv::applications::desktop_scene
