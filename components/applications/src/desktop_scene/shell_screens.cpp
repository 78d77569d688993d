/*
 * Draws the surroundings of the application windows for three looks: the macOS desktop, the iOS
 * home screen and the Android home screen. Each entry function reads the ShellContext, works out
 * its layout in signed 64-bit integers and adds shapes, labels and regions to the Painter. Regions
 * carry "shell:" target strings, which are the only link from a drawn control to its action.
 * macos::shell picks between full-screen states and the normal desktop, while the iOS and Android
 * functions return early when a window covers the home screen. Nothing is kept between calls, so
 * each call lays the screen out anew.
 */
#include "hv/applications/desktop_scene/shell_screens.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "desktop_scene/draw.hpp"
#include "desktop_scene/ios_parts.hpp"
#include "hv/applications/desktop_scene/android.hpp"
#include "hv/applications/desktop_scene/ios.hpp"
#include "hv/applications/desktop_scene/macos.hpp"
#include "hv/applications/desktop_scene/shared/calendar_date.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "hv/base/ascii.hpp"
#include "hv/text/metrics/measure.hpp"

namespace hv::applications::desktop_scene {

namespace {

using draw::rect;
using draw::rgba;
using shared::CalendarDate;
using shared::Painter;
using shared::ShellContext;
using shared::Target;

using I = std::int64_t;

using shared::month_name;
using shared::weekday_name;

// Minutes of the world clock's day: the world starts at 09:00.
std::uint64_t minutes_of(std::uint64_t clock) { return clock / 60'000'000 + 540; }

// Whether the pointer lies in the menu bar's band of rows 2 to 25 between x0 and x1
// (both inclusive).
bool in_bar(const ShellContext& context, I x0, I x1)
{
    // Without a pointer nothing in the bar counts as hovered; an item can then be lit only by its
    // open panel.
    if (!context.pointer)
        return false;
    auto [px, py] = *context.pointer;
    return px >= x0 && px <= x1 && py >= 2 && py <= 25;
}

// Shared by the menu titles and the status items, so both halves of the bar keep the same look.
constexpr scene::Color menu_ink = rgba(0x1D1D1FFF);
constexpr scene::Color menu_highlight = rgba(0x0000001C);

// ---- macOS ----

void display_off(Painter& painter, const ShellContext& context)
{
    // The signed type matters for sums such as cx - 66, which go below zero on a very narrow
    // screen instead of wrapping round.
    I W = context.width, H = context.height, cx = W / 2, cy = H / 2;
    draw::rounded(painter, rect(0, 0, W, H), rgba(0x040406FF), 0);
    // The whole screen wakes the display, not just the button, which carries the same target.
    draw::region(painter, rect(0, 0, W, H), "shell:power:wake", "Turn on the display");
    painter.label(0, draw::coordinate(cy - 34), std::uint32_t(W), "Display Off", 15, rgba(0x56565CFF), draw::regular,
        draw::Align::Center);
    draw::rounded(painter, rect(cx - 66, cy, 132, 34), rgba(0xFFFFFF1E), 17, Target { "shell:power:wake", "Turn on" });
    painter.symbol("power", draw::coordinate(cx - 36), draw::coordinate(cy + 9), 16, draw::white);
    painter.label(draw::coordinate(cx - 10), draw::coordinate(cy + 9), 80, "Turn On", 13, draw::white, draw::regular,
        draw::Align::Left);
}

void lock_screen(Painter& painter, const ShellContext& context)
{
    // The upper block hangs from top and the lower one from the avatar's edge a, so each can be
    // moved as a unit.
    I W = context.width, H = context.height, cx = W / 2, cy = H / 2;
    auto screen = rect(0, 0, W, H);
    auto width = std::uint32_t(W);
    draw::image(painter, screen, "wallpaper/macos");
    draw::backdrop(painter, screen, 0, 40);
    draw::rounded(painter, screen, rgba(0x0A0C1696), 0);
    // Added before the buttons, so that Shut Down and Restart come later in the scene than this
    // screen-wide unlock region.
    draw::region(painter, screen, "shell:power:wake", "Unlock");

    // The date and the time.
    auto date = CalendarDate::from_clock(context.clock);
    I top = std::max<I>(H / 6, 40);
    // A sixth of the way down: 150 on a screen 900 high. Below a height of 240 the floor of 40
    // takes over.
    painter.label(0, draw::coordinate(top), width,
        fmt::format("{} {} {}", weekday_name(date), month_name(date), date.day), 15, rgba(0xFFFFFFCD), draw::regular,
        draw::Align::Center);
    painter.label(0, draw::coordinate(top + 26), width, shared::time_of_day(context.clock), 54, draw::white, draw::bold,
        draw::Align::Center);

    // The avatar.
    I a = std::max<I>(H * 3 / 5, cy + 20);
    // The avatar starts at three fifths of the height, 540 of 900. On screens lower than 200 it
    // starts 20 below the middle instead. The buttons underneath are placed relative to the same
    // edge.
    draw::rounded(painter, rect(cx - 30, a, 60, 60), rgba(0xFFFFFF3C), 30);
    painter.symbol("person", draw::coordinate(cx - 15), draw::coordinate(a + 15), 30, rgba(0xFFFFFFDC));

    // Unlock, Shut Down and Restart.
    draw::rounded(painter, rect(cx - 76, a + 76, 152, 32), rgba(0xFFFFFF34), 16, Target { "shell:power:wake", "Unlock" });
    painter.label(draw::coordinate(cx - 76), draw::coordinate(a + 84), 152, "Unlock", 13, draw::white, draw::regular,
        draw::Align::Center);
    struct Power {
        I x;
        std::string_view target;
        std::string_view label;
    };
    // Two buttons of 72 with a gap of 8 make 152, the width of the Unlock button above: they run
    // from cx - 76 to cx - 4 and from cx + 4 to cx + 76.
    for (const auto& button : { Power { cx - 76, "shell:power:off", "Shut Down" }, Power { cx + 4, "shell:power:restart", "Restart" } }) {
        draw::rounded(painter, rect(button.x, a + 120, 72, 28), rgba(0xFFFFFF1E), 14,
            Target { std::string(button.target), std::string(button.label) });
        painter.label(draw::coordinate(button.x), draw::coordinate(a + 127), 72, button.label, 12, draw::white,
            draw::regular, draw::Align::Center);
    }
}

// Lays the installed applications out on a centred grid over the blurred screen. Applications that
// don't fit the height are not drawn, as there is no paging here.
void launchpad(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height, cx = W / 2;
    auto screen = rect(0, 0, W, H);

    // 1. The dimmed, blurred screen that closes Launchpad.
    draw::backdrop(painter, screen, 0, 40);
    draw::rounded(painter, screen, rgba(0x282C3C5A), 0);
    // Covers the entire screen, so a click that hits neither the field nor an application closes
    // Launchpad. The search field and the cells are added after it.
    draw::region(painter, screen, "shell:launcher", "Close Launchpad");

    // 2. The search field.
    auto field = rect(cx - 120, 52, 240, 30);
    draw::bordered(painter, field, rgba(0xFFFFFF28), rgba(0xFFFFFF46), 1, 8);
    // The field is only a drawing with a target; the typing happens wherever "shell:search" leads.
    draw::region(painter, field, "shell:search", "Search applications");
    I t = text::metrics::text_width(painter.scene.typeface, draw::regular, "Search", 13);
    // Centres the word alone; the magnifier then sits 20 to the left of it.
    I s = cx - t / 2;
    painter.symbol("search", draw::coordinate(s - 20), 60, 13, rgba(0xFFFFFFBE));
    painter.label(draw::coordinate(s), 58, 120, "Search", 13, rgba(0xFFFFFFBE), draw::regular, draw::Align::Left);

    // 3. and 4. The installed applications on a grid.
    I avail = std::max<I>(W - 120, 0);
    // The lower bound of 3 also keeps the division on the next line from dividing by zero. At a
    // width of 1440, avail is 1320, which would allow 8 columns and is held to 7.
    I columns = std::clamp<I>(avail / 150, 3, 7);
    // Capped so that wide screens get margins, not stretched cells: 1320 / 7 is 188, cut to 168.
    I cellw = std::min<I>(avail / columns, 168);
    I icon = W < 800 ? 64 : 84;
    // Shares the space left over between both sides: (1440 - 7 * 168) / 2 is 132.
    I left = (W - cellw * columns) / 2;
    // A cell is icon + 44 high, which leaves 18 between rows.
    I pitch = icon + 62;

    // 5. Row by row while they fit.
    I k = 0;
    for (const auto& [id, name] : macos::app_table) {
        // Skipped before k advances, so an application that isn't installed leaves no hole in the
        // grid.
        if (!draw::installed(context.installed, id))
            continue;
        I row = k / columns, column = k % columns, y0 = row * pitch;
        // Keeps 90 free at the bottom. With a height of 900 and icons of 84, rows 0 to 3 fit,
        // since 438 + 250 is below 810, and row 4 at 584 does not. Stopping is right because later
        // entries can only land on the same row or a lower one.
        if (y0 + icon + 166 > H - 90)
            break;
        auto cell = rect(left + column * cellw, y0 + 118, cellw, icon + 44);
        if (draw::hovered(context.pointer, cell))
            draw::rounded(painter, cell, rgba(0xFFFFFF1A), 16);
        auto target = fmt::format("shell:launch:{}", id);
        // The region spans the whole cell, so the label and the padding launch the application as
        // well; the icon gets the same target.
        draw::region(painter, cell, target, std::string(name));
        painter.platform_icon(rect(cell.x + (cellw - icon) / 2, y0 + 126, icon, icon), "macos", id, target, std::string(name));
        painter.label(cell.x, draw::coordinate(y0 + icon + 135), std::uint32_t(cellw), name, 13, draw::white,
            draw::regular, draw::Align::Center);
        ++k;
    }
}

// The status items of the menu bar, right to left from `r`.
void status_items(Painter& painter, const ShellContext& context, I r)
{
    // The label is an owned string because the Wi-Fi text is formatted on the spot. The other
    // texts are views of literals.
    struct Item {
        std::string_view symbol;
        I size;
        std::string_view target;
        scene::Color color;
        std::string label;
    };
    const auto& settings = context.settings;
    // Order is position: the first entry ends up rightmost. The loop below also knows these two by
    // index 0 and 1, so new items must go after them.
    std::vector<Item> items {
        { "control-center", 16, "shell:panel:control", menu_ink, "Control Center" },
        { "search", 15, "shell:panel:spotlight", menu_ink, "Spotlight Search" },
    };
    // Airplane mode replaces the Wi-Fi item, so the bar never shows both.
    if (settings.airplane_mode)
        items.push_back({ "airplane", 17, "shell:panel:control", menu_ink, "Airplane Mode on" });
    else
        items.push_back({ "wifi", 17, "shell:panel:control", settings.wifi ? menu_ink : rgba(0xA0A0A6FF),
            fmt::format("Wi-Fi {}", settings.wifi ? "on" : "off") });
    if (context.laptop)
        items.push_back({ "battery", 25, "shell:panel:control", settings.battery_saver ? rgba(0xE89B14FF) : menu_ink,
            settings.battery_saver ? "Battery, Low Power Mode" : "Battery" });

    // The caller's r is the screen width less the clock's text width. The extra 26 clears the
    // clock's own highlight.
    I X = r - 26;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const auto& item = items[k];
        // X moves left by the icon's size here and by 18 further down. For the first item, of size
        // 16, it goes from r - 26 to r - 42 and then to r - 60, where the icon is drawn.
        X -= item.size;
        // Must match the region at the end of the loop: X - 25 here equals X - 7 there, after the
        // step of 18. Both are 7 wider than the icon on each side, which leaves 4 between
        // neighbours.
        auto area = rect(X - 25, 2, item.size + 14, 24);
        // The open panel is known here as "quick" or "search", not by the words in the targets.
        // Wi-Fi and battery also open the control panel, but light up only under the pointer.
        bool lit = draw::hovered(context.pointer, area) || (k == 0 && context.panel == "quick")
            || (k == 1 && context.panel == "search");
        if (lit)
            draw::rounded(painter, area, menu_highlight, 5);
        X -= 18;
        painter.symbol(item.symbol, draw::coordinate(X), draw::coordinate(14 - item.size / 2), std::uint32_t(item.size), item.color);
        draw::region(painter, rect(X - 7, 0, item.size + 14, 28), std::string(item.target), item.label);
    }
}

// Lays the left side out from fixed positions and measured titles, and the right side from the
// clock's measured width. A title is lit when the pointer is on it or its panel is open.
void menu_bar(Painter& painter, const ShellContext& context)
{
    I W = context.width;
    auto typeface = painter.scene.typeface;

    // 1. The frosted bar.
    draw::backdrop(painter, rect(0, 0, W, 28), 0, 24);
    draw::rounded(painter, rect(0, 0, W, 28), rgba(0xFAF8FC96), 0);
    // A one-pixel line on the bar's last row, 27, separates it from what lies below.
    draw::rounded(painter, rect(0, 27, W, 1), rgba(0x00000016), 0);

    // 2. The Apple menu.
    if (in_bar(context, 8, 41) || context.panel == "apple")
        draw::rounded(painter, rect(8, 2, 34, 24), menu_highlight, 5);
    painter.symbol("fruit", 17, 5, 17, menu_ink);
    draw::region(painter, rect(6, 0, 38, 28), "shell:panel:apple", "Apple menu");

    // 3. The focused application's menu.
    std::string_view name = "Finder";
    // A minimized window is passed over even if it is still marked as focused.
    auto focused = std::ranges::find_if(context.windows, [](const auto& view) { return view.focused && !view.minimized; });
    // With no such window, or an application that app_name doesn't know, the name stays "Finder".
    if (focused != context.windows.end())
        name = macos::app_name(focused->app).value_or("Finder");
    I t = text::metrics::text_width(typeface, draw::bold, name, 13);
    // The bounds are inclusive while the rectangle's far edge is not: for a text width of 40 they
    // run from 42 to 97, and the rectangle covers 56 pixels from 42.
    if (in_bar(context, 42, t + 57))
        draw::rounded(painter, rect(42, 2, t + 16, 24), menu_highlight, 5);
    painter.label(46, 6, 160, name, 13, menu_ink, draw::bold, draw::Align::Left);
    draw::region(painter, rect(42, 0, t + 16, 28), "shell:panel:window", fmt::format("{} menu", name));

    // 4. The menu titles.
    for (const auto& menu : macos::menu_layout(typeface, context)) {
        // The lower-case title serves as panel name and as target, so "File" belongs to panel
        // "file" and "shell:panel:file". Renaming a menu changes both.
        auto lower = ascii::to_lower(menu.title);
        // Widened before adding, so the sum is computed in 64 bits; the -1 makes the end
        // inclusive.
        if (in_bar(context, menu.x, I(menu.x) + menu.width - 1) || context.panel == lower)
            draw::rounded(painter, rect(menu.x, 2, menu.width, 24), menu_highlight, 5);
        painter.label(draw::coordinate(I(menu.x) + 10), 6, menu.width, menu.title, 13, menu_ink, draw::regular, draw::Align::Left);
        draw::region(painter, rect(menu.x, 0, menu.width, 28), fmt::format("shell:panel:{}", lower),
            fmt::format("{} menu", menu.title));
    }

    // 5. The clock.
    auto date = CalendarDate::from_clock(context.clock);
    // Weekday and month are cut to three letters, as in "Thu" and "Sep".
    auto clock = fmt::format("{} {} {}  {}", weekday_name(date).substr(0, 3), month_name(date).substr(0, 3), date.day,
        shared::time_of_day(context.clock));
    I ct = text::metrics::text_width(typeface, draw::regular, clock, 13);
    // Because r follows the measured clock text, the status items shift left when the clock grows
    // wider.
    I r = W - ct;
    // The highlight ends 6 before the screen's edge, hence the inclusive W - 7.
    if (in_bar(context, r - 22, W - 7) || context.panel == "notifications")
        draw::rounded(painter, rect(r - 22, 2, ct + 16, 24), menu_highlight, 5);
    painter.label(draw::coordinate(r - 14), 6, std::uint32_t(ct + 4), clock, 13, menu_ink, draw::regular, draw::Align::Left);
    // Wider than the highlight: r - 22 plus ct + 22 is exactly W, so the corner of the screen can
    // be clicked too.
    draw::region(painter, rect(r - 22, 0, ct + 22, 28), "shell:panel:notifications", "Notification Center");

    // 6. The status items on a wide enough bar.
    if (W > 720)
        status_items(painter, context, r);
}

// ---- iOS ----

// The calendar's target: the application when installed, else the calendar panel.
std::string calendar_target(const ShellContext& context)
{
    // Used by the iOS widget and by the Android date line and clock, which therefore still lead
    // somewhere without the calendar application.
    return draw::installed(context.installed, "calendar") ? "shell:launch:calendar" : "shell:panel:calendar";
}

} // namespace

namespace macos {

// Entry point of the macOS look. The screen state is settled first, then the desktop is added
// layer by layer.
void shell(Painter& painter, const ShellContext& context)
{
    // 1. and 2. The display-off and lock screens hide everything else.
    if (context.screen == ScreenState::off) {
        display_off(painter, context);
        return;
    }
    if (context.screen == ScreenState::locked) {
        lock_screen(painter, context);
        return;
    }

    // 3. to 6. Launchpad, the menu bar, the Dock and the open panel.
    if (context.launcher_open)
        launchpad(painter, context);
    // Drawn whether or not Launchpad is open, and after it, so that the bar and the Dock follow
    // its screen-wide closing region in the scene.
    menu_bar(painter, context);
    dock(painter, context);
    if (context.panel)
        panel_surface(painter, context, *context.panel);
}

} // namespace macos

namespace ios {

// Draws one home page, its dots and the dock. The page number comes from the context and the rest
// of the layout from the screen size.
void background(Painter& painter, const ShellContext& context)
{
    // 1. Only the wallpaper under a window, off the home screen or behind the calendar.
    if (context.any_visible || context.screen != ScreenState::active || context.launcher_open || context.panel == "calendar")
        return;

    // 2. The metrics.
    I W = context.width, H = context.height;
    auto sizes = Sizes::of(context.width, context.height);
    // The local names don't line up with the members: I_ takes sizes.C, while the local C takes
    // sizes.Q. Below, C is the step between columns, P the step between rows and I_ the edge of an
    // icon.
    I D = sizes.D, I_ = sizes.C, T = sizes.T, rows = sizes.R, P = sizes.P, M = sizes.M, C = sizes.Q;

    // 3. The dock's applications and the home pages.
    auto board = springboard(context.installed);
    auto pages = Home::paginate<const App*>(std::int32_t(rows), board.home);
    I pages_n = I(pages.size());
    // A page number past the end falls back to the last page: 5 with three pages gives index 2.
    I index = std::min<I>(pages_n - 1, context.home_page);

    // 4. The calendar widget on the first page.
    bool widget = index == 0 && rows >= 2;
    if (widget) {
        auto date = CalendarDate::from_clock(context.clock);
        // One step plus one icon in each direction, so the widget covers two columns and two rows
        // and its edges line up with the icons around it.
        I w = C + I_, h = P + I_;
        // Reaches 14 past the widget on both sides, but 8 above and 20 below, so the shadow falls
        // downwards.
        draw::shadow(painter, rect(M - 14, T - 8, w + 28, h + 28), rgba(0x00000032), 26, 14);
        draw::rounded(painter, rect(M, T, w, h), draw::white, 22);
        // Held at zero because a negative width would turn into a huge unsigned one.
        auto inner = std::uint32_t(std::max<I>(w - 32, 0));
        painter.label(draw::coordinate(M + 16), draw::coordinate(T + 14), inner, ascii::to_upper(weekday_name(date)), 11,
            rgba(0xFF3B30FF), draw::bold, draw::Align::Left);
        painter.label(draw::coordinate(M + 15), draw::coordinate(T + 27), std::uint32_t(std::max<I>(w - 30, 0)),
            fmt::format("{}", date.day), 40, draw::black, draw::regular, draw::Align::Left);
        painter.label(draw::coordinate(M + 16), draw::coordinate(T + h - 34), inner,
            fmt::format("{} {}", month_name(date), date.year), 12, rgba(0x8E8E93FF), draw::regular, draw::Align::Left);
        // A dark copy one pixel lower, drawn before the white text, gives the caption a shadow
        // that keeps it legible on the wallpaper.
        painter.label(draw::coordinate(M), draw::coordinate(T + h + 7), std::uint32_t(w), "Calendar", 12, rgba(0x0000005A),
            draw::regular, draw::Align::Center);
        painter.label(draw::coordinate(M), draw::coordinate(T + h + 6), std::uint32_t(w), "Calendar", 12, draw::white,
            draw::regular, draw::Align::Center);
        draw::region(painter, rect(M, T, w, h), calendar_target(context), "Calendar widget");
    }

    // 5. The page's icons, beside and below the widget.
    const auto& page = pages[std::size_t(index)];
    for (I k = 0; k < I(page.size()); ++k) {
        I column = k % 4, row = k / 4;
        // The widget holds columns 0 and 1 of the first two rows. Icons 0 to 3 therefore fill
        // columns 2 and 3 beside it, and icon 4 starts row 2 at column 0: k = 3 lands on column 3,
        // row 1, and k = 5 on column 1, row 2.
        if (widget) {
            column = k < 4 ? k % 2 + 2 : (k - 4) % 4;
            row = k < 4 ? k / 2 : (k - 4) / 4 + 2;
        }
        const auto* entry = page[std::size_t(k)];
        app(painter, draw::coordinate(M + column * C), draw::coordinate(T + row * P), std::uint32_t(I_), entry->id, entry->name, true);
    }

    // 6. The page dots.
    I x = W / 2 - 8 * pages_n;
    // Each page takes 16, centred as a group. With three pages on a width of 390, x starts at 171
    // and the dots at 175, 191 and 207.
    for (I p = 0; p < pages_n; ++p, x += 16) {
        bool shown = p == index;
        draw::rounded(painter, rect(x + 4, H - D - 40, 8, 8), shown ? draw::white : rgba(0xFFFFFF6E), 4);
        draw::region(painter, rect(x, H - D - 50, 16, 28), fmt::format("shell:home-page:{}", p),
            fmt::format("Page {} of {}", p + 1, pages_n));
        // Relies on the region just added being the last node, with its semantic set. Another draw
        // call in between would put the value on the wrong node.
        painter.scene.nodes.back().semantic->value = shown ? "Current page" : "Page";
    }

    // 7. The dock.
    I Y = H - D - 12;
    auto dock_area = rect(12, Y, W - 24, D);
    draw::backdrop(painter, dock_area, 34, 22);
    draw::bordered(painter, dock_area, rgba(0xFFFFFF46), rgba(0xFFFFFF28), 1, 34);
    I n = I(board.dock.size());
    // Four icons start at M, the same margin as the page's columns, and so stand right under them.
    // Any other number is centred by its real width, (n - 1) steps plus one icon.
    I dx = n == 4 ? M : W / 2 - ((n - 1) * C + I_) / 2;
    for (const auto* entry : board.dock) {
        app(painter, draw::coordinate(dx), draw::coordinate(Y + (D - I_) / 2), std::uint32_t(I_), entry->id, entry->name, false);
        dx += C;
    }
}

} // namespace ios

namespace android {

// The first page gets a date line and a clock above the launcher; the others go straight to
// launcher_pages.
void home_screen(Painter& painter, const ShellContext& context)
{
    // 1. Nothing under a window or the open drawer.
    if (context.any_visible || context.launcher_open)
        return;

    // 2. Later pages show the launcher alone.
    I W = context.width, H = context.height;
    I pages = home_pages(context.installed, context.width, context.height);
    // With no pages the index is 0, so the date and the clock still appear.
    I index = std::min<I>(pages == 0 ? 0 : pages - 1, context.home_page);
    if (index != 0) {
        launcher_pages(painter, context);
        return;
    }

    // 2.1 and 2.2 The date line that opens the calendar.
    auto target = calendar_target(context);
    painter.label(26, 62, std::uint32_t(std::max<I>(W - 52, 0)), short_date(context.clock), 19, rgba(0x1A1C16FF),
        draw::regular, draw::Align::Left);
    draw::region(painter, rect(20, 54, std::min<I>(W - 40, 240), 34), target, "At a Glance, open the calendar");

    // 2.3 The clock widget's twelve-lobed shape, from the top clockwise.
    I S = std::min<I>(std::max<I>(W * 56 / 100, 148), 250);
    // The clock's centre sits at about a third of the height, 264 of 800, but never above 190.
    I cx = W / 2, cy = std::max<I>(H * 33 / 100, 190);
    std::vector<shared::Point> points;
    points.reserve(180);
    // 180 points, 2 degrees apart, close the full circle.
    for (I k = 0; k < 180; ++k) {
        I theta = 2 * k;
        // The code uses arc_sine as a sine of degrees scaled by 1024. The argument grows by 24 per
        // step against 2 for theta, hence twelve waves per turn, and the 90 puts a crest at the
        // top. The radius swings between 1000 and 880 parts of S / 2000: with S at 200, from 100
        // down to about 88. Multiplying before dividing keeps the precision.
        I R = (940 + shared::arc_sine(90 + 24 * k) * 60 / 1024) * S / 2000;
        points.emplace_back(draw::coordinate(cx + shared::arc_sine(theta) * R / 1024), draw::coordinate(cy - shared::arc_sine(theta + 90) * R / 1024));
    }
    painter.path(std::move(points), rgba(0xCDEDA3FF));

    // 2.4 The hour over the minute.
    auto m = minutes_of(context.clock);
    // The minutes aren't reduced to one day, so the hour is wrapped here. A clock of four hours
    // gives 780 minutes, hour 13, shown as "01"; noon gives 0, which the label turns into 12.
    auto hour = m / 60 % 24 % 12;
    // Serves as text size and as the step from hour to minute, so the two lines stay stacked at
    // any size: S at 224 gives 80.
    I t = S * 9 / 25;
    auto left = draw::coordinate(cx - S / 2);
    I top = cy - S * 43 / 100;
    auto ink = rgba(0x243610FF);
    painter.label(left, draw::coordinate(top), std::uint32_t(S), fmt::format("{:02}", hour == 0 ? 12 : hour), std::uint16_t(t),
        ink, draw::regular, draw::Align::Center);
    painter.label(left, draw::coordinate(top + t), std::uint32_t(S), fmt::format("{:02}", m % 60), std::uint16_t(t), ink,
        draw::regular, draw::Align::Center);

    // 2.5 and 2.6 The widget's target, then the launcher.
    draw::region(painter, rect(cx - S / 2, cy - S / 2, S, S), target, "Clock widget, open the calendar");
    // Comes last on the first page, so the launcher's nodes follow the clock's square region in
    // the scene.
    launcher_pages(painter, context);
}

} // namespace android

} // namespace hv::applications::desktop_scene
