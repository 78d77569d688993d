/*
 * Draws the Android look of the desktop: home launcher, drawer, notification shade, power menu,
 * lock screen, status bar and navigation bar. The code reads a const `ShellContext` and appends to
 * a `Painter`; controls are regions whose "shell:" ids name the action. `chrome` chooses what to
 * show from the screen state, the launcher flag and the open panel, and settles the status bar's
 * colour on the way. Launcher drawing and page counting share `Launcher::build`, which takes its
 * capacities from `grid_of`, so both see the same pages. Calls go from back to front, so their
 * order matters.
 */
#include "hv/applications/desktop_scene/android.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "desktop_scene/android_parts.hpp"
#include "desktop_scene/draw.hpp"
#include "desktop_scene/look_names.hpp"
#include "hv/applications/desktop_scene/shared/calendar_date.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"
#include "hv/base/ascii.hpp"

namespace hv::applications::desktop_scene::android {

namespace {

using draw::rect;
using draw::rgba;
using shared::CalendarDate;
using shared::Painter;
using shared::ShellContext;
using shared::Target;

using I = std::int64_t;

constexpr scene::Color light_ink = rgba(0xE2E4D8FF);
constexpr scene::Color tile_fill = rgba(0x32362EFF);

// Whether a switch is on; a name the settings do not know reads as off.
bool flag(const ShellContext& context, std::string_view name) { return context.settings.flag(name).value_or(false); }

// A full-screen dimming layer: a backdrop, a tint, and a region that closes it.
void overlay(Painter& painter, const ShellContext& context, std::uint32_t blur, std::uint32_t tint, std::string label)
{
    // Covers the whole screen, so callers draw it before their own content; its dismiss region
    // then lies beneath their controls.
    auto screen = rect(0, 0, context.width, context.height);
    draw::backdrop(painter, screen, 0, blur);
    draw::rounded(painter, screen, rgba(tint), 0);
    draw::region(painter, screen, "shell:dismiss", std::move(label));
}

// The last node becomes a gesture instead of a button.
void as_gesture(Painter& painter) { painter.scene.nodes.back().semantic->role = "gesture"; }

// The topmost window that is not minimized, if any.
const shared::WindowView* topmost_open(const ShellContext& context)
{
    // The list runs from bottom to top, hence the walk from the back. The result points into
    // `context.windows` and is null when all windows are minimized or there are none.
    for (auto it = context.windows.rbegin(); it != context.windows.rend(); ++it)
        if (!it->minimized)
            return &*it;
    return nullptr;
}

// Looks at all open windows, not just the topmost, so a browser behind another window counts too.
bool browser_open(const ShellContext& context)
{
    return std::ranges::any_of(context.windows, [](const auto& w) { return !w.minimized && w.app == "browser"; });
}

// ---- Sizes of the launcher ----

struct Grid {
    I S;  // icon side
    I C;  // columns
    I P;  // row pitch
    I T1; // first page's grid top
    I R1; // rows of the first page
    I R;  // rows of every later page
};

// Works in signed 64 bits so that small screens give negative differences instead of wrapping; the
// clamps then bring them back into range. At 412 by 892 the icon side is 58, with 4 columns and a
// pitch of 100. The first page's top is 592 with 1 row, and later pages have (892 - 58 - 314) /
// 100 + 1 = 6 rows.
Grid grid_of(std::uint32_t width, std::uint32_t height)
{
    I W = width, H = height;
    Grid g {};
    g.S = std::clamp<I>(W / 7, 43, 60);
    g.C = W >= 480 ? 5 : 4;
    g.P = g.S + 42;
    I A = std::max<I>(H * 33 / 100, 190);
    I B = std::clamp<I>(W * 56 / 100, 148, 250);
    // Tall screens place the grid 300 above the bottom. On short ones the first term wins: 412 by
    // 600 gives 198 + 115 + 24 = 337 rather than 300.
    g.T1 = std::max<I>(A + B / 2 + 24, H - 300);
    // The top is at least H - 300, so at most 13 remains to divide by a pitch of 85 or more: the
    // first page comes to one row.
    g.R1 = std::max<I>((H - g.S - g.T1 - 244) / g.P, 0) + 1;
    g.R = std::max<I>((H - g.S - 314) / g.P, 0) + 1;
    return g;
}

// ---- Status bar ----

void status_bar(Painter& painter, const ShellContext& context, scene::Color F)
{
    I W = context.width;

    // 1. to 3. The time, the do-not-disturb and unread marks.
    painter.label(24, 11, 70, clock_text(context.clock), 14, F, draw::regular, draw::Align::Left);
    // The marks have fixed places, so the bell does not move left when this one is absent.
    if (flag(context, "do_not_disturb"))
        painter.symbol("dnd", 96, 11, 15, F);
    if (std::ranges::any_of(context.notices, [](const auto& n) { return !n.seen; }))
        painter.symbol("bell", 118, 11, 15, F);

    // 4. The camera cut-out.
    draw::rounded(painter, rect(W / 2 - 7, 12, 14, 14), rgba(0x080A09FF), 7);
    draw::rounded(painter, rect(W / 2 - 2, 17, 4, 4), rgba(0x1C222CFF), 2);

    // 5. and 6. Network and battery.
    if (flag(context, "airplane_mode")) {
        // Airplane mode replaces both the Wi-Fi and the signal symbol. Otherwise Wi-Fi being off
        // still shows a symbol, the unfilled one.
        painter.symbol("airplane", draw::coordinate(W - 84), 11, 16, F);
    } else {
        painter.symbol(flag(context, "wifi") ? "wifi-fill" : "wifi", draw::coordinate(W - 84), 11, 16, F);
        painter.symbol("signal", draw::coordinate(W - 62), 11, 15, F);
    }
    painter.symbol(flag(context, "battery_saver") ? "leaf" : "battery-vertical", draw::coordinate(W - 42), 10, 17, F);

    // 7. The whole bar pulls the shade down.
    draw::region(painter, rect(0, 0, W, 38), "shell:gesture:notifications", "Status bar, swipe down for notifications");
    // Changes the last node added, so it must directly follow the region it is meant for.
    as_gesture(painter);
}

// ---- Shade ----

struct Tile {
    std::string_view icon;
    std::string_view title;
    std::string_view setting;
    // Set where the tile is active while its setting is off: `rotation_lock` on makes Auto-rotate
    // read "Locked".
    bool inverted;
    std::string_view active;
    std::string_view inactive;
};

// The order matters: the short shade shows the first four, and `shade` gives the entry at index 0
// its special Wi-Fi and airplane-mode handling. Tiles are laid out two to a row in this order.
constexpr auto tiles = std::to_array<Tile>({
    { "wifi-fill", "Internet", "wifi", false, "Connected", "Off" },
    { "bluetooth", "Bluetooth", "bluetooth", false, "On", "Off" },
    { "dnd", "Do Not Disturb", "do_not_disturb", false, "On", "Off" },
    { "flashlight", "Flashlight", "flashlight", false, "On", "Off" },
    { "rotate-lock", "Auto-rotate", "rotation_lock", true, "On", "Locked" },
    { "leaf", "Battery Saver", "battery_saver", false, "On", "Off" },
    { "airplane", "Airplane mode", "airplane_mode", false, "On", "Off" },
    { "hotspot", "Hotspot", "hotspot", false, "On", "Off" },
});


// An outlined pill with a centred caption and a region over it.
void pill(Painter& painter, I x, I y, I w, std::string_view caption, std::string target, std::string label)
{
    // The radius of 20 is half the fixed height of 40, which makes the ends round; change them
    // together.
    draw::bordered(painter, rect(x, y, w, 40), draw::transparent, rgba(0xE2E4D85A), 1, 20);
    painter.label(draw::coordinate(x), draw::coordinate(y + 11), draw::extent(w), caption, 14, light_ink, draw::regular,
        draw::Align::Center);
    draw::region(painter, rect(x, y, w, 40), std::move(target), std::move(label));
}

// ---- Drawer and power menu ----

void drawer(Painter& painter, const ShellContext& context)
{
    I W = context.width, Wf = std::max<I>(W - 32, 0);

    // 1. and 2. Background and handle.
    overlay(painter, context, 30, 0xF8FAF0EB, "Close all applications");
    draw::rounded(painter, rect(W / 2 - 16, 42, 32, 4), rgba(0x44483C6E), 2);
    draw::region(painter, rect(W / 2 - 40, 30, 80, 24), "shell:dismiss", "Swipe down to close");

    // 3. The search field.
    draw::rounded(painter, rect(16, 58, Wf, 54), rgba(0xE8ECDEFF), 27);
    google(painter, 34, 74);
    if (!context.search.empty()) {
        // The width that `label` returns places the caret, 2 to the right of the query's end.
        I tw = painter.label(72, 75, draw::extent(Wf - 110), context.search, 16, dark_ink, draw::regular, draw::Align::Left);
        draw::rounded(painter, rect(74 + tw, 74, 2, 22), accent, 1);
    } else {
        painter.label(72, 75, draw::extent(Wf - 110), "Search apps, web and more", 16, muted_ink, draw::regular,
            draw::Align::Left);
    }
    draw::region(painter, rect(16, 58, Wf, 54), "shell:search", "Search installed applications");

    // 4. The menu button.
    painter.symbol("more-vertical", draw::coordinate(Wf - 22), 75, 20, muted_ink);
    // A 40 by 40 target centred on the 20-wide symbol. It lies inside the search field's region
    // and so is added after it.
    draw::region(painter, rect(Wf - 32, 65, 40, 40), "shell:panel:context", "More options");

    // 5. and 6. The results, four to a row.
    auto query = ascii::to_lower(context.search);
    // `k` counts shown applications rather than table rows, so skipped ones leave no holes in the
    // grid.
    I Sd = std::clamp<I>(W / 7, 40, 60), k = 0;
    for (auto [id, name] : app_table) {
        if (!draw::installed(context.installed, id))
            continue;
        // The query is lowercased and compared with the lowercased name, but with the id as it
        // stands. An empty query lets all installed applications through.
        if (!query.empty() && ascii::to_lower(name).find(query) == std::string::npos && id.find(query) == std::string_view::npos)
            continue;
        // Centres the icon in its quarter of the width. With W = 400 the centres are 50, 150, 250
        // and 350; an icon side of 57 puts the first at 50 - 28 = 22.
        app(painter, draw::coordinate((2 * (k % 4) + 1) * W / 8 - Sd / 2), draw::coordinate(140 + (k / 4) * (Sd + 50)),
            std::uint32_t(Sd), id, name, dark_ink);
        ++k;
    }
    if (k == 0)
        painter.label(0, 170, std::uint32_t(W), "No apps found", 15, muted_ink, draw::regular, draw::Align::Center);
}

struct Action {
    std::string_view symbol;
    std::string target;
    std::string label;
};

void power_menu(Painter& painter, const ShellContext& context)
{
    I W = context.width;
    // Keeps the card 16 from the right edge, or 8 from both edges on a narrow screen. W = 412
    // gives x0 = 180 and width 216, ending at 396; W = 220 gives x0 = 8 and width 204, ending at
    // 212.
    I x0 = W - 232 >= 9 ? W - 232 : 8;
    I Pw = std::min<I>(W - 16, 216);
    overlay(painter, context, 18, 0x121410BE, "Close power menu");
    // The shadow is the card grown by 18 on all sides and moved down by 6, so its size must follow
    // the card's.
    draw::shadow(painter, rect(x0 - 18, 58, Pw + 36, 216), rgba(0x0000005A), 34, 18);
    draw::rounded(painter, rect(x0, 70, Pw, 180), tile_fill, 28);
    auto items = std::to_array<Action>({
        { "lock", "shell:power:lock", "Lock" },
        { "reload", "shell:power:restart", "Restart" },
        { "power", "shell:power:off", "Power off" },
    });
    // Three rows at a pitch of 56 run from 78 to 242 inside a card that ends at 250. Another item
    // needs a larger bound here and a taller card and shadow.
    for (I i = 0; i < 3; ++i) {
        I y = 78 + 56 * i;
        auto& item = items[std::size_t(i)];
        draw::rounded(painter, rect(x0 + 8, y, Pw - 16, 52), rgba(0xFFFFFF0C), 26, Target { item.target, item.label });
        painter.symbol(item.symbol, draw::coordinate(x0 + 24), draw::coordinate(y + 16), 20, light_ink);
        painter.label(draw::coordinate(x0 + 60), draw::coordinate(y + 16), draw::extent(Pw - 84), item.label, 16, light_ink,
            draw::regular, draw::Align::Left);
    }
}

// ---- Navigation bar ----

void navigation_bar(Painter& painter, const ShellContext& context, bool keyboard)
{
    I W = context.width, H = context.height;

    // 1. The foreground colour.
    const auto* top = topmost_open(context);
    // White is left for the bare home screen. A terminal counts when it is the topmost window with
    // no panel or launcher over it; other content gets the muted ink.
    scene::Color N = draw::white;
    if (!context.panel && !context.launcher_open && top && top->app == "terminal")
        N = light_ink;
    else if (context.launcher_open || top || context.panel)
        N = muted_ink;

    // 2. The keyboard's band under the bar.
    if (keyboard) {
        // The band is painted behind the buttons, so it comes before them, and it overrides the
        // colour chosen above because they no longer sit on the window.
        draw::rounded(painter, rect(0, H - 48, W, 48), rgba(0xECF0E4FF), 0);
        N = muted_ink;
    }

    // 3. Back, Home and Recents.
    I Q1 = W / 4, Q2 = 2 * W / 4, Q3 = 3 * W / 4;
    auto at = [](I x, I y) { return shared::Point { draw::coordinate(x), draw::coordinate(y) }; };
    // The first point is repeated at the end to close the triangle.
    painter.line({ at(Q1 + 6, H - 32), at(Q1 - 8, H - 24), at(Q1 + 6, H - 16), at(Q1 + 6, H - 32) }, N, 2);
    draw::region(painter, rect(Q1 - 40, H - 48, 80, 48), "shell:mobile-back", "Back");
    draw::bordered(painter, rect(Q2 - 8, H - 32, 16, 16), draw::transparent, N, 2, 8);
    draw::region(painter, rect(Q2 - 40, H - 48, 80, 48), "shell:home", "Home");
    draw::bordered(painter, rect(Q3 - 7, H - 31, 14, 14), draw::transparent, N, 2, 2);
    draw::region(painter, rect(Q3 - 40, H - 48, 80, 48), "shell:overview", "Recents");
}

} // namespace

// An empty result is the editor's case. The file manager is titled by its folder, with "Internal
// storage" where the path has no last component; other windows use the table's name, then their
// own title.
std::optional<std::string> app_bar_title(const shared::WindowView& view)
{
    if (view.app == "editor")
        return std::nullopt;
    if (view.app == "files") {
        auto name = names::last_component(view.path);
        return std::string(name.empty() ? "Internal storage" : name);
    }
    return app_name(view.app).value_or(view.title);
}

// Empty for an id the table does not hold, which leaves the fallback to the caller.
std::optional<std::string> app_name(std::string_view app)
{
    if (auto name = names::lookup(app_table, app))
        return std::string(*name);
    return std::nullopt;
}

Launcher Launcher::build(std::span<const std::string> installed, std::uint32_t width, std::uint32_t height)
{
    // 1. The installed applications in table order.
    std::vector<Entry> apps;
    for (auto entry : app_table)
        if (draw::installed(installed, entry.first))
            apps.push_back(entry);

    // 2. The fixed favourites that are installed, in their order.
    Launcher launcher;
    // A missing favourite closes up rather than leaving a hole: without "mail", "files" becomes
    // the third.
    for (std::string_view id : { "messages", "browser", "mail", "files" }) {
        auto found = std::ranges::find(apps, id, &Entry::first);
        if (found != apps.end())
            launcher.favourites.push_back(*found);
    }

    // 3. The rest, in table order.
    std::vector<Entry> rest;
    for (auto entry : apps)
        if (std::ranges::find(launcher.favourites, entry) == launcher.favourites.end())
            rest.push_back(entry);

    // 4. Topped up to four favourites from the front of the rest.
    std::size_t used = 0;
    // `used` remembers how many moved up, so they are not repeated on the pages. With three fixed
    // favourites installed, rest[0] becomes the fourth and the pages start at rest[1].
    while (launcher.favourites.size() < 4 && used < rest.size())
        launcher.favourites.push_back(rest[used++]);

    // 5. The first page and every later one.
    auto grid = grid_of(width, height);
    auto first = std::size_t(grid.C * grid.R1), later = std::size_t(grid.C * grid.R);
    // One page exists even with nothing to put on it; `launcher_pages` relies on this when it
    // indexes the current page.
    launcher.pages.emplace_back();
    for (std::size_t k = used; k < rest.size(); ++k) {
        // The capacity is that of the page being filled. A new page is opened when an icon is
        // waiting for it, so none is left empty at the end: capacities of 4 and 24 split 30 icons
        // into 4, 24 and 2.
        auto capacity = launcher.pages.size() == 1 ? first : later;
        if (launcher.pages.back().size() >= capacity)
            launcher.pages.emplace_back();
        launcher.pages.back().push_back(rest[k]);
    }
    return launcher;
}

// Runs the same build as the drawing code, so the count agrees with the dots shown for the same
// applications and screen size.
std::uint32_t home_pages(std::span<const std::string> installed, std::uint32_t width, std::uint32_t height)
{
    return std::uint32_t(Launcher::build(installed, width, height).pages.size());
}

// Cuts both names to their first three bytes, giving the form "Mon, Jan 5".
std::string short_date(std::uint64_t clock)
{
    auto date = CalendarDate::from_clock(clock);
    return fmt::format("{}, {} {}", shared::weekday_name(date).substr(0, 3), shared::month_name(date).substr(0, 3), date.day);
}

// The clock is in microseconds and is shifted by 540 minutes, so 0 reads "9:00". Hours are on a
// twelve-hour dial with no morning or afternoon mark: three hours later the remainder is 0 and is
// shown as "12:00".
std::string clock_text(std::uint64_t clock)
{
    auto minutes = clock / 60'000'000 + 540;
    auto hour = minutes / 60 % 24 % 12;
    return fmt::format("{}:{:02}", hour == 0 ? 12 : hour, minutes % 60);
}

void launcher_pages(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    auto grid = grid_of(context.width, context.height);
    auto launcher = Launcher::build(context.installed, context.width, context.height);

    // 1. The current page's icons.
    I n = I(launcher.pages.size());
    // The number of pages depends on the applications and the screen size, so a page number past
    // the end falls back to the last page.
    I p = std::min<I>(context.home_page, n - 1);
    const auto& page = launcher.pages[std::size_t(p)];
    for (I k = 0; k < I(page.size()); ++k) {
        I c = k % grid.C, r = k / grid.C;
        // Centres the icon in its column. With W = 412, 4 columns and a side of 58, the first two
        // start at 51 - 29 = 22 and 154 - 29 = 125.
        I x = (2 * c + 1) * W / (2 * grid.C) - grid.S / 2;
        I y = (p == 0 ? grid.T1 : 70) + r * grid.P;
        auto [id, name] = page[std::size_t(k)];
        app(painter, draw::coordinate(x), draw::coordinate(y), std::uint32_t(grid.S), id, name, draw::white);
    }

    // 2. The page dots, for two pages or more.
    if (n >= 2) {
        for (I i = 0; i < n; ++i) {
            // Steps of 16, centred as a group: three dots at W = 412 start at 182, 198 and 214.
            // Both dot sizes are centred on X + 8, so a dot does not shift when its page becomes
            // current.
            I X = W / 2 - 8 * n + 16 * i;
            draw::rounded(painter, rect(X + 3, H - 212, 10, 10), rgba(0x00000028), 5);
            if (i == p)
                draw::rounded(painter, rect(X + 4, H - 212, 8, 8), draw::white, 4);
            else
                draw::rounded(painter, rect(X + 5, H - 211, 6, 6), rgba(0xFFFFFF78), 3);
            // As wide as the step, so neighbouring targets touch without a gap.
            draw::region(painter, rect(X, H - 218, 16, 20), fmt::format("shell:home-page:{}", i),
                fmt::format("Page {} of {}", i + 1, n));
        }
    }

    // 3. The favourites row, without captions.
    for (I k = 0; k < I(launcher.favourites.size()); ++k) {
        auto [id, name] = launcher.favourites[std::size_t(k)];
        // The row has four places whatever the grid's column count, so on screens 480 or wider it
        // does not line up with the five columns above.
        painter.platform_icon(rect((2 * k + 1) * W / 8 - grid.S / 2, H - 194, grid.S, grid.S), "android", id,
            fmt::format("shell:launch:{}", id), std::string(name));
    }

    // 4. The search bar.
    I Ws = std::max<I>(W - 36, 0);
    draw::shadow(painter, rect(10, H - 120, Ws + 16, 70), rgba(0x00000028), 29, 8);
    draw::rounded(painter, rect(18, H - 114, Ws, 54), rgba(0xF8FAF0FF), 27);
    google(painter, 36, draw::coordinate(H - 98));
    // Ends at W - 110, short of the two symbols on the right, the first of which starts at W - 96.
    draw::region(painter, rect(18, H - 114, std::max<I>(W - 128, 0), 54), "shell:search", "Search");
    painter.symbol("mic", draw::coordinate(Ws - 60), draw::coordinate(H - 98), 22, accent);
    painter.disabled("Voice search");
    painter.symbol("screenshot", draw::coordinate(Ws - 24), draw::coordinate(H - 98), 22, accent);
    painter.disabled("Google Lens");
}

// Shared by the home pages and the drawer. Without a caption colour just the icon and its launch
// region are drawn.
void app(Painter& painter, std::int32_t x, std::int32_t y, std::uint32_t size, std::string_view id, std::string_view name,
    std::optional<scene::Color> caption)
{
    // 1. The icon under its launch region.
    painter.platform_icon(scene::Rect { x, y, size, size }, "android", id, fmt::format("shell:launch:{}", id),
        std::string(name));
    if (!caption)
        return;

    // 2. The caption, over a shadow when it is white.
    auto left = draw::coordinate(I(x) - 16);
    // The caption may reach 16 past the icon on both sides, which gives longer names room.
    auto width = draw::extent(I(size) + 32);
    I top = I(y) + size;
    // The shadow is the same text one pixel lower, drawn first so that the caption covers it.
    // White captions are the home screen's, which need it to stand out.
    if (caption->red == 255 && caption->green == 255 && caption->blue == 255)
        painter.label(left, draw::coordinate(top + 8), width, name, 12, rgba(0x00000096), draw::regular, draw::Align::Center);
    painter.label(left, draw::coordinate(top + 7), width, name, 12, *caption, draw::regular, draw::Align::Center);
}

void google(Painter& painter, std::int32_t x, std::int32_t y)
{
    struct Arc {
        std::int32_t from;
        std::int32_t to;
        std::uint32_t color;
    };
    auto cx = draw::coordinate(I(x) + 11), cy = draw::coordinate(I(y) + 11);
    // Neighbouring arcs overlap by 10 degrees so that no gap shows where colours meet. The last
    // runs past 360, to 40, leaving an opening up to 90.
    for (auto arc : std::to_array<Arc>({ { 90, 185, 0x4285F4FF }, { 175, 260, 0x34A853FF }, { 250, 305, 0xFBBC05FF },
             { 295, 400, 0xEA4335FF } }))
        painter.line(shared::arc_points(cx, cy, 10, arc.from, arc.to, 6), rgba(arc.color), 4);
    painter.line({ { cx, cy }, { draw::coordinate(I(x) + 21), cy } }, rgba(0x4285F4FF), 4);
}

// Two forms share the tiles: the expanded one adds the brightness slider and round buttons and
// returns early, the short one goes on to the notices.
void shade(Painter& painter, const ShellContext& context, bool expanded)
{
    I W = context.width, H = context.height;

    // 1. The dark layer that closes the shade.
    overlay(painter, context, 24, 0x121410EE, "Close notification shade");

    // 2. The expanded form's time, date and brightness slider.
    if (expanded) {
        painter.label(24, 46, 200, clock_text(context.clock), 30, light_ink, draw::regular, draw::Align::Left);
        painter.label(draw::coordinate(W - 224), 58, 200, short_date(context.clock), 14, light_ink, draw::regular,
            draw::Align::Right);
        draw::region(painter, rect(W - 232, 52, 216, 30), "shell:panel:calendar", "Open the calendar");
        // Caps the level at 100 so that the fill cannot run past its track.
        I L = std::min<I>(context.settings.brightness, 100), T = W - 32;
        draw::rounded(painter, rect(16, 98, T, 48), tile_fill, 24);
        draw::rounded(painter, rect(16, 98, T * L / 100, 48), active_fill, 24);
        // The ink changes once the fill is about 53 wide and lies behind the symbol. With T = 380
        // that is from 14%, where 380 * 14 = 5320; 13% gives 4940.
        painter.symbol("sun", 32, 111, 22, T * L < 5300 ? light_ink : active_ink);
        // Changes ink when the fill comes within 64 of the track's end, just before the text's
        // box. With T = 380, 83% fills 315 and keeps the light ink, while 84% fills 319 and
        // switches.
        painter.label(draw::coordinate(W - 76), 113, 44, fmt::format("{}%", L), 13,
            T * L / 100 + 64 < T ? light_ink : active_ink, draw::regular, draw::Align::Right);
        // Twenty touch strips stand in for dragging, so the lowest level offered is 5%.
        for (I s = 1; s <= 20; ++s) {
            I x = 16 + (s - 1) * T / 20;
            // The width is the difference of two rounded edges, so strips meet without gaps: T =
            // 378 gives 18, then 37 - 18 = 19. At least 1 is kept for very narrow tracks.
            I w = std::max<I>(s * T / 20 - (s - 1) * T / 20, 1);
            draw::region(painter, rect(x, 98, w, 48), fmt::format("shell:set:brightness:{}", 5 * s),
                fmt::format("Brightness {}%", 5 * s));
        }
    }

    // 3. The tiles: four, or all eight expanded.
    I Tw = (W - 44) / 2, top = expanded ? 162 : 46;
    std::size_t count = expanded ? tiles.size() : 4;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& tile = tiles[i];
        // On booleans `!=` flips the flag for inverted tiles. An unknown setting reads as off, so
        // an inverted tile would then show as active.
        bool active = flag(context, tile.setting) != tile.inverted;
        std::string_view subtitle = active ? tile.active : tile.inactive;
        std::string_view icon = tile.icon;
        if (i == 0 && !active) {
            icon = "wifi";
            if (flag(context, "airplane_mode"))
                subtitle = "Airplane mode";
        }
        I x = i % 2 == 0 ? 16 : Tw + 28, y = top + I(i / 2) * 76;
        // The target toggles the setting itself, so tapping Auto-rotate flips `rotation_lock`.
        draw::rounded(painter, rect(x, y, Tw, 64), active ? active_fill : tile_fill, 28,
            Target { fmt::format("shell:toggle:{}", tile.setting), fmt::format("{}, {}", tile.title, subtitle) });
        auto ink = active ? active_ink : light_ink;
        painter.symbol(icon, draw::coordinate(x + 18), draw::coordinate(y + 21), 22, ink);
        painter.label(draw::coordinate(x + 52), draw::coordinate(y + 14), draw::extent(Tw - 64), tile.title, 14, ink, draw::bold,
            draw::Align::Left);
        painter.label(draw::coordinate(x + 52), draw::coordinate(y + 34), draw::extent(Tw - 64), subtitle, 12, ink,
            draw::regular, draw::Align::Left);
    }

    // 4. The expanded form's page dot and round buttons.
    if (expanded) {
        draw::rounded(painter, rect(W / 2 - 3, 467, 6, 6), light_ink, 3);
        auto round = [&](I x, std::string_view symbol) {
            draw::rounded(painter, rect(x, 484, 40, 40), tile_fill, 20);
            painter.symbol(symbol, draw::coordinate(x + 11), 495, 18, light_ink);
        };
        round(W - 160, "edit");
        painter.disabled("Edit tiles");
        round(W - 112, "power");
        draw::region(painter, rect(W - 112, 484, 40, 40), "shell:panel:power", "Power menu");
        round(W - 64, "gear");
        draw::region(painter, rect(W - 64, 484, 40, 40), "shell:settings", "Settings");
        return;
    }

    // 5. The notification form's cards and buttons.
    if (context.notices.empty()) {
        painter.label(0, 278, std::uint32_t(W), "No notifications", 15, rgba(0xE2E4D8AA), draw::regular, draw::Align::Center);
    } else {
        I y = 218;
        // Stops before a card would come within 164 of the bottom, where the buttons are. At H =
        // 892 six cards fit, the last from 608 to 678. The cut is at the end of the list, so `i`
        // remains the notice's own index in the target.
        for (std::size_t i = 0; i < context.notices.size() && y + 70 <= H - 164; ++i, y += 78) {
            const auto& notice = context.notices[i];
            draw::rounded(painter, rect(16, y, W - 32, 70), notice.seen ? tile_fill : active_fill, 28,
                Target { fmt::format("shell:notice:{}", i), notice.title });
            auto ink = notice.seen ? light_ink : active_ink;
            painter.symbol(draw::notice_symbol(notice.app), 34, draw::coordinate(y + 25), 20, ink);
            painter.label(68, draw::coordinate(y + 14), draw::extent(W - 104), notice.title, 14, ink, draw::bold, draw::Align::Left);
            painter.label(68, draw::coordinate(y + 36), draw::extent(W - 104), notice.body, 12, ink, draw::regular,
                draw::Align::Left);
        }
        // Tests the whole list, so the button also appears when the unseen notices did not fit on
        // the screen.
        if (std::ranges::any_of(context.notices, [](const auto& n) { return !n.seen; }))
            pill(painter, W / 2 - 78, H - 102, 156, "Mark all as read", "shell:notifications:seen", "Mark all as read");
    }
    pill(painter, W / 2 - 52, H - 150, 104, "Manage", "shell:quick-settings", "Open Quick Settings");
}

// Expects the windows or the home screen to be drawn already, since it lays the system's own parts
// over them.
void chrome(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    auto screen = rect(0, 0, W, H);

    // 1. The display is off.
    if (context.screen == ScreenState::off) {
        // Off and locked screens cover everything and return, so no other control is added on top
        // of their single wake region.
        draw::rounded(painter, screen, draw::black, 0);
        painter.symbol("power", draw::coordinate(W / 2 - 14), draw::coordinate(H / 2 - 14), 28, rgba(0x565A52FF));
        painter.label(0, draw::coordinate(H / 2 + 26), std::uint32_t(W), "Tap to turn on", 14, rgba(0x565A52FF),
            draw::regular, draw::Align::Center);
        draw::region(painter, screen, "shell:power:wake", "Turn the display on");
        return;
    }

    // 2. The lock screen.
    if (context.screen == ScreenState::locked) {
        auto soft = rgba(0xFFFFFFC8);
        draw::image(painter, screen, "wallpaper/android");
        draw::rounded(painter, screen, rgba(0x080A0896), 0);
        painter.symbol("lock", draw::coordinate(W / 2 - 12), draw::coordinate(H / 4 - 46), 24, soft);
        painter.label(0, draw::coordinate(H / 4), std::uint32_t(W), clock_text(context.clock), 72, draw::white,
            draw::regular, draw::Align::Center);
        painter.label(0, draw::coordinate(H / 4 + 96), std::uint32_t(W), short_date(context.clock), 16, soft,
            draw::regular, draw::Align::Center);
        painter.label(0, draw::coordinate(H - 96), std::uint32_t(W), "Swipe up to unlock", 14, soft, draw::regular,
            draw::Align::Center);
        draw::rounded(painter, rect(W / 2 - 54, H - 52, 108, 4), soft, 2);
        draw::region(painter, screen, "shell:power:wake", "Swipe up to unlock");
        return;
    }

    // 3. The app drawer.
    const auto& panel = context.panel;
    // Comes before the panel so that a panel opened from the drawer lies over it. The "search"
    // panel is the drawer itself, hence its branch below just sets a colour.
    if (context.launcher_open || panel == "search")
        drawer(painter, context);

    // 4. The open panel, and 5. the status bar's colour after it.
    scene::Color F = dark_ink;
    // With no panel, dark ink is the default; light ink is for a terminal on top that the launcher
    // does not cover.
    if (!panel) {
        const auto* top = topmost_open(context);
        if (!context.launcher_open && top && top->app == "terminal")
            F = light_ink;
    } else if (*panel == "power") {
        power_menu(painter, context);
        F = light_ink;
    } else if (*panel == "notifications" || *panel == "quick") {
        shade(painter, context, *panel == "quick");
        F = light_ink;
    } else if (*panel == "search") {
        F = dark_ink;
    } else if (*panel == "context") {
        context_sheet(painter, context);
        F = light_ink;
    } else if (*panel == "overview") {
        // Leaves the dark status bar ink in place, as do the calendar and settings branches.
        recents(painter, context);
    } else if (*panel == "calendar") {
        calendar_page(painter, context);
    } else if (*panel == "settings") {
        about_phone(painter, context);
    } else if (*panel == "window" && browser_open(context)) {
        // Draws nothing here and adds no dismiss layer. Without an open browser, "window" falls
        // through to the general dimming layer, like a panel name not listed above.
        F = light_ink;
    } else {
        overlay(painter, context, 8, 0x12141082, "Close menu");
        F = light_ink;
    }
    // Drawn after the panel, so the bar and its gesture region stay above any full-screen layer.
    status_bar(painter, context, F);

    // 6. and 7. The keyboard, when asked for and it fits, and the navigation bar.
    auto keys = KeyboardGeometry::of(context.width, context.height);
    // One value drives both the keyboard and the navigation bar's band, so the band cannot appear
    // without the keys.
    bool typing = context.text_entry && keys.fits;
    if (typing)
        keyboard(painter, context, keys);
    navigation_bar(painter, context, typing);
}

} // namespace hv::applications::desktop_scene::android
