/*
 * Draws the Ubuntu look of the desktop: the shell around the windows and the frame of a single
 * window. The chrome function chooses the layers from the context: a power screen alone, or the
 * optional Activities overview, the top bar and dock, and then an open panel, while window_frame
 * is called with one window at a time. Nothing is kept between calls; positions are worked out
 * afresh from the sizes, pointer and window list passed in. A control is a painted shape plus a
 * region or target holding a command string such as "shell:launcher", so nothing here carries out
 * an action. Paint order matters, because backgrounds and catch-all regions go in before the
 * controls that lie over them.
 */
#include "hv/applications/desktop_scene/ubuntu.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "desktop_scene/chrome_draw.hpp"
#include "desktop_scene/look_names.hpp"
#include "hv/applications/apps/code/frame.hpp"
#include "hv/applications/desktop_scene/shared/calendar_date.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"
#include "hv/base/ascii.hpp"
#include "hv/text/metrics/measure.hpp"

namespace hv::applications::desktop_scene::ubuntu {

// An id that is not in app_table gives an empty optional. The dock relies on this to skip such an
// entry.
std::optional<std::string_view> app_name(std::string_view app) { return names::lookup(app_table, app); }

std::string basename(std::string_view path)
{
    // A path without a last component falls back to "Computer", the same name path_segments gives
    // the root.
    auto name = names::last_component(path);
    return std::string(name.empty() ? "Computer" : name);
}

std::string window_title(const shared::WindowView& view)
{
    // The values are positional, so their order has to follow the fields of TitleRules. The two
    // functions at the top supply the application and path names; the lambdas cover the cases that
    // need the whole view.
    static constexpr names::TitleRules rules {
        app_name,
        basename,
        [](const shared::WindowView& v) {
            // Only a path whose tilde form is exactly "~" is called "Home"; a folder below it gets
            // its own name. The test for an empty home comes first, so a view without a home
            // directory is named from its path alone.
            return !v.home.empty() && v.tilde(v.path) == "~" ? std::string("Home") : basename(v.path);
        },
        [](const shared::WindowView& v) { return names::identity_title(v, "Terminal"); },
        "Untitled Document",
        "New Tab",
    };
    return names::desktop_title(view, rules);
}

namespace {

using draw::hovered, draw::limit, draw::open_panel, draw::rect, draw::rgba, draw::symbol, draw::text, draw::width_of,
    draw::window_target;
using shared::Painter, shared::ShellContext, shared::Target, shared::WindowView;
using I = std::int64_t;

// Marks the current or active thing: the current workspace, the focused thumbnail, running-window
// dots, unread notices, today and switched-on controls. The toggle tiles in system_menu spell out
// the same value beside their hover shade, so a change here has to be made there too.
constexpr scene::Color accent = rgba(0xE95420FF);
constexpr scene::Color muted = rgba(0x929292FF);
constexpr scene::Color panel_text = rgba(0xF6F6F6FF);
constexpr scene::Color panel_secondary = rgba(0xAAAAAAFF);
constexpr scene::Color panel_body = rgba(0x353535FF);
constexpr scene::Color panel_border = rgba(0x505050FF);
constexpr scene::Color dialog_text = rgba(0x3D3D3DFF);

// The dock's order from top to bottom. An entry appears only if app_table names it and it is
// installed, and on a short screen the entries at the end are the first to go.
constexpr std::string_view favourites[] = { "browser", "mail", "files", "music", "docs", "terminal", "editor", "code" };

// The 24-hour time of the world clock, "09:00".
std::string clock_text(std::uint64_t clock)
{
    // The clock counts microseconds, and 540 minutes shift its zero to nine in the morning. Clock
    // 0 gives 540 minutes, so "09:00"; fifteen hours later the sum is 1440 minutes, and the
    // remainder by 24 turns hour 24 into "00:00".
    std::uint64_t minutes = clock / 60'000'000 + 540;
    return fmt::format("{:02}:{:02}", (minutes / 60) % 24, minutes % 60);
}

// ---- Power screens ----

void display_off(Painter& painter, const ShellContext& context)
{
    // The single wake region spans the whole screen, so there is no need to hit the caption. The
    // caller returns straight after this, which leaves no bar or dock on top.
    I W = context.width, H = context.height;
    draw::box(painter, rect(0, 0, W, H), draw::black);
    draw::region(painter, rect(0, 0, W, H), "shell:power:wake", "Turn the screen on");
    text(painter, 0, H / 2 - 8, W, "Screen off", 13, rgba(0x3A3A3AFF), draw::regular, draw::Align::Center);
}

void lock_screen(Painter& painter, const ShellContext& context)
{
    // The layers go wallpaper, dimming sheet, wake region, then text and button. The full-screen
    // region and the button carry the same command, so a click beside the button unlocks as well.
    I W = context.width, H = context.height;
    auto date = shared::CalendarDate::from_clock(context.clock);
    draw::image(painter, rect(0, 0, W, H), "wallpaper/ubuntu");
    draw::box(painter, rect(0, 0, W, H), rgba(0x000000B2));
    draw::region(painter, rect(0, 0, W, H), "shell:power:wake", "Unlock the session");
    text(painter, 0, H / 4, W, clock_text(context.clock), 64, draw::white, draw::bold, draw::Align::Center);
    text(painter, 0, H / 4 + 96, W, fmt::format("{} {} {}", shared::weekday_name(date), date.day, shared::month_name(date)), 17,
        rgba(0xFFFFFFC8), draw::regular, draw::Align::Center);
    I cx = W / 2, cy = H / 2;
    symbol(painter, "lock", cx - 10, cy + 40, 20, rgba(0xFFFFFFBE));
    // The hover test repeats the rectangle that is drawn, so both must change together. The radius
    // of 20 is half the height of 40, which gives the button round ends.
    draw::rounded(painter, rect(cx - 90, cy + 80, 180, 40), rgba(hovered(context, cx - 90, cy + 80, 180, 40) ? 0xFFFFFF3C : 0xFFFFFF22), 20,
        Target { "shell:power:wake", "Unlock the session" });
    text(painter, cx - 90, cy + 91, 180, "Unlock", 14, draw::white, draw::bold, draw::Align::Center);
}

// ---- Activities overview ----

std::vector<std::pair<std::string_view, std::string_view>> activities_apps(const ShellContext& context)
{
    // Only the query and the display name are put in lower case; the id is compared as it is
    // written in the table. An empty query keeps each installed application, in table order.
    auto query = ascii::to_lower(context.search);
    std::vector<std::pair<std::string_view, std::string_view>> apps;
    for (const auto& [id, name] : app_table) {
        if (!draw::installed(context.installed, id))
            continue;
        if (query.empty() || ascii::to_lower(name).find(query) != std::string::npos || id.find(query) != std::string_view::npos)
            apps.emplace_back(id, name);
    }
    // The pairs hold views of the table's text and no copies, so building this list for each
    // drawing costs little.
    return apps;
}

void workspace_strip(Painter& painter, const ShellContext& context, I cx)
{
    // The count is raised to 1 for the layout, so a context with no workspaces still gets one
    // card.
    I W = context.width, H = context.height;
    I count = context.workspaces, k = std::max<I>(1, count);
    // Cards are 64 wide with a gap of 10, hence a pitch of 74 and one gap taken off the end. Below
    // eight workspaces the "new" card is counted in the centred width: three workspaces give 4 *
    // 74 - 10 = 286. From eight on only the workspace cards are centred, and the greyed plus card
    // follows to their right.
    I strip = (count < 8 ? k + 1 : k) * 74 - 10, x0 = cx - strip / 2;
    // Minimized windows are left out, since this number only decides how many small window shapes
    // the current card shows.
    I v = std::ranges::count_if(context.windows, [](const WindowView& view) { return !view.minimized; });

    // A desktop holds at most eight workspaces; a larger count from a hostile state draws
    // only the cards that reach into the screen.
    auto [first, last] = draw::visible_slots(x0, 74, 64, k, W, 8);
    for (I i = first; i < last; ++i) {
        I x = x0 + 74 * i;
        bool current = i == I(context.workspace);
        draw::rounded(painter, rect(x, H - 60, 64, 40), rgba(current ? 0xFFFFFF4A : 0xFFFFFF18), 6,
            Target { fmt::format("shell:workspace:{}", i), fmt::format("Desktop {}", i + 1) });
        // A card other than the current one ends here with a plain border. Everything below in the
        // loop is for the current card only: the accent border, the window shapes and the close
        // button.
        if (!current) {
            draw::bordered(painter, rect(x, H - 60, 64, 40), draw::transparent, rgba(0xFFFFFF3C), 1, 6);
            continue;
        }
        draw::bordered(painter, rect(x, H - 60, 64, 40), draw::transparent, accent, 1, 6);
        // Three shapes are the most a card holds: they start at 8, 25 and 42, and the last ends at
        // 55 of 64.
        for (I j = 0; j < std::min<I>(3, v); ++j)
            draw::rounded(painter, rect(x + 8 + 17 * j, H - 48, 13, 16), rgba(0xFFFFFFAA), 2);
        // The last remaining workspace gets no close button. The command carries no index, unlike
        // the one that switches workspaces, and only the current card draws this button.
        if (count > 1) {
            draw::rounded(painter, rect(x + 48, H - 68, 20, 20), rgba(0x2E2E2EFF), 10,
                Target { "shell:workspace:close", fmt::format("Close desktop {}", i + 1) });
            symbol(painter, "close", x + 53, H - 63, 10, draw::white);
        }
    }
    I x = x0 + 74 * k;
    if (count < 8) {
        draw::rounded(painter, rect(x, H - 60, 64, 40), rgba(hovered(context, x, H - 60, 64, 40) ? 0xFFFFFF2E : 0xFFFFFF12), 6,
            Target { "shell:workspace:new", "New desktop" });
        symbol(painter, "plus", x + 24, H - 48, 16, draw::white);
    } else {
        // With eight workspaces the plus card stays visible but dimmed. It is reported through
        // disabled and gets no target, so it has no command to send.
        draw::bordered(painter, rect(x, H - 60, 64, 40), rgba(0xFFFFFF0C), rgba(0xFFFFFF28), 1, 6);
        symbol(painter, "plus", x + 24, H - 48, 16, rgba(0xFFFFFF5A));
        painter.disabled("New desktop");
    }
}

void activities(Painter& painter, const ShellContext& context)
{
    // The centre is that of the area right of the 68 pixel dock, not of the screen: a width of
    // 1280 gives (1280 + 68) / 2 = 674. The search field, thumbnails, grid, dots and workspaces
    // all line up on it.
    I W = context.width, H = context.height, cx = (W + 68) / 2;

    // 1. The dimmed area right of the dock and below the top bar.
    auto area = rect(68, 32, std::max<I>(W, 68) - 68, std::max<I>(H, 32) - 32);
    // The blur, the tint and the dismiss region cover the whole area and go in first. Added later,
    // the dismiss region would lie over the search field and the icons instead of behind them.
    draw::backdrop(painter, area, 0, 40);
    draw::box(painter, area, rgba(0x1E1A22D7));
    draw::region(painter, area, "shell:dismiss", "Close Activities");

    // 2. The search field.
    I sw = std::min<I>(360, std::max<I>(140, W - 110)), x = cx - sw / 2;
    draw::bordered(painter, rect(x, 52, sw, 38), rgba(0xFFFFFF22), rgba(0xFFFFFF28), 1, 19, Target { "shell:search", "Search applications" });
    symbol(painter, "search", x + 14, 63, 16, rgba(0xC8C6CCFF));
    if (context.search.empty()) {
        text(painter, x + 40, 62, sw - 52, "Type to search", 14, rgba(0xC8C6CCFF));
    } else {
        // The text call returns the width it used, which places the caret one pixel after the last
        // letter. An empty search shows the hint without a caret.
        I used = text(painter, x + 40, 62, sw - 52, context.search, 14, draw::white);
        draw::box(painter, rect(x + 41 + used, 62, 1, 18), draw::white);
    }

    // 3. The newest four windows, newest first.
    I n = I(context.windows.size());
    // Typing hides the thumbnails and moves the grid up to 140, which leaves more rows for
    // results. The test for at least one window also protects the division by count just below.
    bool thumbnails = context.search.empty() && H > 520 && n > 0;
    if (thumbnails) {
        // Each thumbnail has a slot of at most 230 pixels, or an equal share of the width less
        // 148. Four windows on a width of 900 get 752 / 4 = 188 each.
        I count = std::min<I>(4, n), tw = std::min<I>(230, (W - 148) / count);
        for (I i = 0; i < count; ++i) {
            // The list runs from oldest to newest, so it is read from the back. Minimized windows
            // are not filtered out and get a thumbnail too.
            const auto& view = context.windows[std::size_t(n - 1 - i)];
            // The value tx is 16 pixels into the slot. The card starts at tx - 8 and is tw - 16
            // wide, which leaves 8 pixels free on each side and 16 between neighbours.
            I tx = cx - tw * count / 2 + 16 + tw * i;
            draw::shadow(painter, rect(tx - 24, 110, tw + 16, 156), rgba(0x00000078), 15, 16);
            draw::bordered(painter, rect(tx - 8, 120, tw - 16, 124), rgba(0xFAFAFAFF), view.focused ? accent : rgba(0xFFFFFF28), 1, 10);
            draw::rounded(painter, rect(tx - 7, 121, tw - 18, 24), rgba(0xEBEBEBFF), 9);
            text(painter, tx, 125, tw - 32, window_title(view), 11, dialog_text, draw::bold, draw::Align::Center);
            draw::image(painter, rect(tx + (tw - 16) / 2 - 32, 176, 48, 48), fmt::format("icon/ubuntu/{}", view.app));
            draw::region(painter, rect(tx - 8, 120, tw - 16, 124), window_target(view, "focus"), fmt::format("Switch to {}", view.title));
        }
    }

    // 4. The application grid, one page of it.
    I top = thumbnails ? 300 : 140;
    // A column needs at least 136 pixels, and there are at most six; a narrow screen falls back to
    // one. A width of 900 leaves 732, so five columns of 146; a width of 1280 would fit eight, is
    // held to six and gets the widest column, 160.
    I cols = W - 168 >= 136 ? std::min<I>(6, (W - 168) / 136) : 1;
    I colw = std::min<I>(160, (W - 168) / cols);
    // One row is drawn whatever the height, and each further row needs 140 more pixels. The 206
    // makes the added rows end at H - 66 or higher, above the workspace cards at H - 60. A height
    // of 720 gives 374 / 140 + 1 = 3 rows without thumbnails and 214 / 140 + 1 = 2 with them.
    I rows = std::max<I>(0, (H - top - 206) / 140) + 1;
    auto apps = activities_apps(context);
    I per_page = rows * cols, count = I(apps.size());
    // Rounds up, so 20 applications at 12 to a page make 2 pages. A search without results still
    // counts as one page, which keeps pages - 1 from going below zero in the next step.
    I pages = std::max<I>(1, (count + per_page - 1) / per_page);
    // The stored page can lie past the end once a search shortens the list or a larger screen fits
    // more on a page. It then shows the last page instead of an empty one.
    I page = std::min<I>(context.home_page, pages - 1);
    I x0 = cx - colw * cols / 2;
    for (I k = 0; k < per_page && page * per_page + k < count; ++k) {
        auto [id, name] = apps[std::size_t(page * per_page + k)];
        I gx = x0 + (k % cols) * colw, gy = top + (k / cols) * 140;
        if (hovered(context, gx + 6, gy - 10, colw - 12, 124))
            draw::rounded(painter, rect(gx + 6, gy - 10, colw - 12, 124), rgba(0xFFFFFF1C), 16);
        // The same command goes to the whole tile and to the icon on it, so a click on either
        // launches the application.
        auto launch = fmt::format("shell:launch:{}", id);
        draw::region(painter, rect(gx + 6, gy - 10, colw - 12, 124), launch, std::string(name));
        painter.platform_icon(rect(gx + (colw - 72) / 2, gy, 72, 72), "ubuntu", id, launch, std::string(name));
        text(painter, gx + 8, gy + 82, colw - 16, name, 13, draw::white, draw::regular, draw::Align::Center);
    }

    // 5. The page dots.
    if (pages > 1) {
        I dy = top + rows * 140;
        for (I j = 0; j < pages; ++j) {
            // Dots sit 20 pixels apart, so half the row is pages * 10. Each has a clear 20 by 20
            // target, larger than the visible dot of 8 or 10 pixels, which makes it easier to hit.
            I dx = cx - pages * 10 + 20 * j;
            draw::rounded(painter, rect(dx, dy - 16, 20, 20), draw::transparent, 10,
                Target { fmt::format("shell:home-page:{}", j), fmt::format("Page {} of {}", j + 1, pages) });
            if (j == page)
                draw::rounded(painter, rect(dx + 5, dy - 11, 10, 10), draw::white, 5);
            else
                draw::rounded(painter, rect(dx + 6, dy - 10, 8, 8), rgba(0xFFFFFF6E), 4);
        }
    }

    // 6. The workspaces.
    if (H > 400)
        workspace_strip(painter, context, cx);
}

// ---- Top bar and dock ----

void top_bar(Painter& painter, const ShellContext& context)
{
    I W = context.width;
    auto panel = open_panel(context);
    draw::box(painter, rect(0, 0, W, 32), rgba(0x131313FF));

    // The button stays lit for as long as the launcher is open, not just under the pointer. The
    // clock and the status icons do the same for their own panels.
    bool activities_lit = context.launcher_open || hovered(context, 6, 3, 63, 26);
    draw::rounded(painter, rect(6, 3, 63, 26), rgba(activities_lit ? 0xFFFFFF26 : 0x131313FF), 13,
        Target { "shell:launcher", "Activities / Show applications" });
    draw::rounded(painter, rect(16, 12, 25, 8), rgba(0xF7F7F7FF), 4);
    draw::rounded(painter, rect(47, 12, 8, 8), rgba(0x9A9A9AFF), 4);

    auto date = shared::CalendarDate::from_clock(context.clock);
    auto clock = fmt::format("{} {}  {}", shared::month_name(date).substr(0, 3), date.day, clock_text(context.clock));
    // The width has to be measured with the same typeface, weight and size as the text drawn
    // below, or the highlight no longer fits. The 24 added to it are 12 pixels of padding on each
    // side.
    I tw = text::metrics::text_width(painter.scene.typeface, draw::bold, clock, 13);
    I x = W / 2 - tw / 2 - 12;
    if (hovered(context, x, 3, tw + 24, 26) || panel == "calendar")
        draw::rounded(painter, rect(x, 3, tw + 24, 26), rgba(0xFFFFFF26), 13);
    text(painter, x, 8, tw + 24, clock, 13, draw::white, draw::bold, draw::Align::Center);
    draw::region(painter, rect(x, 0, tw + 24, 32), "shell:panel:calendar", "Open calendar and notifications");

    // On a screen of 380 pixels or less the status icons and their region are left out, so that
    // they cannot run into the centred clock.
    if (W > 380) {
        if (hovered(context, W - 94, 3, 88, 26) || panel == "quick")
            draw::rounded(painter, rect(W - 94, 3, 88, 26), rgba(0xFFFFFF26), 13);
        auto ink = rgba(0xF2F2F2FF);
        symbol(painter, "wifi", W - 83, 8, 16, ink);
        symbol(painter, "volume", W - 59, 8, 16, ink);
        symbol(painter, context.laptop ? "battery" : "power", W - 35, 8, 16, ink);
        // The region is larger than the highlight: it reaches the top and right edges of the
        // screen, so a pointer pushed into the corner still hits it.
        draw::region(painter, rect(W - 98, 0, 98, 32), "shell:panel:quick", "Open system menu");
    }
}

void dock(Painter& painter, const ShellContext& context)
{
    I H = context.height, body = std::max<I>(H - 32, 0);
    draw::backdrop(painter, rect(0, 32, 68, body), 0, 30);
    draw::box(painter, rect(0, 32, 68, body), rgba(0x1C181ECD));
    draw::box(painter, rect(67, 32, 1, body), rgba(0xFFFFFF12));

    // Counts the icons drawn so far, not the position in favourites. A skipped application
    // therefore leaves no gap.
    I s = 0;
    for (auto id : favourites) {
        auto name = app_name(id);
        if (!name || !draw::installed(context.installed, id))
            continue;
        // The icon's plate ends at 97 + 59 * s and has to stay above the separator and trash at
        // the bottom. With a height of 480 the limit is 355: the fifth icon needs 4 * 59 + 98 =
        // 334 and is drawn, the sixth needs 393 and ends the loop.
        if (59 * s + 98 > H - 125)
            break;
        I top = 41 + 59 * s;
        // The loop keeps overwriting this, so it ends as the last match in the list, which is the
        // application's newest window. It stays null when the application has no window.
        const WindowView* last = nullptr;
        I windows = 0;
        bool focused = false;
        for (const auto& view : context.windows) {
            if (view.app != id)
                continue;
            last = &view;
            ++windows;
            // A minimized window does not light its icon even if it is still flagged as focused,
            // but it does count towards the dots.
            focused = focused || (view.focused && !view.minimized);
        }
        bool hover = hovered(context, 6, top, 56, 56);
        if (hover)
            draw::rounded(painter, rect(6, top, 56, 56), rgba(0xFFFFFF2E), 12);
        else if (focused)
            draw::rounded(painter, rect(6, top, 56, 56), rgba(0xFFFFFF1E), 12);
        // An application with a window gets that window's focus command, and one without is
        // launched. With several windows the icon leads to the newest one.
        auto target = last ? window_target(*last, "focus") : fmt::format("shell:launch:{}", id);
        painter.platform_icon(rect(10, top + 4, 48, 48), "ubuntu", id, target, std::string(*name));
        draw::region(painter, rect(6, top, 56, 56), target, std::string(*name));
        // The name label lies to the right of the dock, over the area that Activities fills, so it
        // is held back while the launcher is open.
        if (hover && !context.launcher_open) {
            I tw = text::metrics::text_width(painter.scene.typeface, draw::regular, *name, 13);
            draw::shadow(painter, rect(68, 47 + 59 * s, tw + 44, 50), rgba(0x00000050), 18, 10);
            draw::bordered(painter, rect(78, 54 + 59 * s, tw + 24, 30), rgba(0x242424FF), rgba(0xFFFFFF1E), 1, 15);
            text(painter, 78, 61 + 59 * s, tw + 24, *name, 13, draw::white, draw::regular, draw::Align::Center);
        }
        // At most four dots stand at the left edge, centred on the icon's middle at 69 + 59 * s.
        // For the first icon, one dot starts at 67, while four start at 55, 63, 71 and 79.
        I k = std::min<I>(4, windows);
        for (I j = 0; j < k; ++j)
            draw::rounded(painter, rect(1, 71 + 59 * s - 4 * k + 8 * j, 4, 4), accent, 2);
        ++s;
    }

    // As the screen gets shorter the trash goes first and the launcher button, which needs only
    // 190 pixels, stays longer. Both are placed from the bottom edge, independent of how many
    // icons were drawn.
    if (H > 320) {
        draw::box(painter, rect(16, H - 122, 36, 1), rgba(0xFFFFFF28));
        if (hovered(context, 6, H - 118, 56, 56))
            draw::rounded(painter, rect(6, H - 118, 56, 56), rgba(0xFFFFFF2E), 12);
        draw::image(painter, rect(10, H - 114, 48, 48), "icon/ubuntu/trash");
        draw::region(painter, rect(6, H - 118, 56, 56), "shell:trash", "Trash");
    }
    if (H > 190) {
        bool lit = context.launcher_open || hovered(context, 6, H - 62, 56, 54);
        draw::rounded(painter, rect(6, H - 62, 56, 54), lit ? rgba(0xFFFFFF28) : draw::transparent, 12,
            Target { "shell:launcher", "Show applications" });
        symbol(painter, "ubuntu", 20, H - 49, 28, rgba(0xF1F1F1FF));
    }
}

// ---- Panels ----

struct Item {
    // Drawn in the row and also used as the label of its region.
    std::string label;
    // The command placed on the row's region; popup_menu passes it on as it stands.
    std::string target;
};

void popup_menu(Painter& painter, const ShellContext& context, I mx, I my, std::span<const Item> items)
{
    // Rows are 34 high with 6 pixels of padding above and below, so four items make a box of 148.
    // The callers' limits are built on this and on the width of 220; a new size here must be
    // carried over to them.
    I n = I(items.size());
    draw::shadow(painter, rect(mx - 18, my - 12, 256, 34 * n + 48), rgba(0x0000006E), 18, 18);
    // The box takes the "shell:noop" command, so a click on its padding does not fall through to
    // the dismiss region that panel_surface laid underneath. The panels below use the same device.
    draw::bordered(painter, rect(mx, my, 220, 34 * n + 12), rgba(0xFAFAFAFF), rgba(0x00000032), 1, 12, Target { "shell:noop", "Menu" });
    for (I i = 0; i < n; ++i) {
        const auto& item = items[std::size_t(i)];
        auto row = rect(mx + 6, my + 6 + 34 * i, 208, 34);
        if (draw::hovered(context.pointer, row))
            draw::rounded(painter, row, rgba(0x00000012), 8);
        text(painter, mx + 18, my + 15 + 34 * i, 184, item.label, 13, dialog_text);
        draw::region(painter, row, item.target, item.label);
    }
}

const WindowView* first_focused(const ShellContext& context)
{
    // Gives a pointer into the context's window list, or null when no window has focus; it is
    // valid only as long as that list is unchanged. The minimized flag is not looked at, so a
    // caller that cares has to test it.
    auto found = std::ranges::find_if(context.windows, &WindowView::focused);
    return found == context.windows.end() ? nullptr : &*found;
}

std::optional<std::string_view> chrome_value(const WindowView& view, std::string_view key)
{
    // The first entry with the key wins. A missing key gives an empty optional, which compares
    // unequal to "1", so callers can treat "absent" and "not set" alike. The result refers to text
    // held by the window view.
    for (const auto& [k, value] : view.chrome)
        if (k == key)
            return value;
    return std::nullopt;
}

void context_menu(Painter& painter, const ShellContext& context)
{
    std::vector<Item> items;
    const auto* focused = first_focused(context);
    // The file entries need a selection in a visible, focused Files window. Their commands are
    // addressed to that window, while the entries added afterwards are general and appear in each
    // context menu.
    if (focused && focused->app == "files" && !focused->minimized && !focused->selected.empty()) {
        items.push_back({ "Open", window_target(*focused, "content:files-open") });
        items.push_back({ chrome_value(*focused, "starred") == "1" ? "Unstar" : "Star", window_target(*focused, "content:files-star") });
        if (chrome_value(*focused, "trash") == "1")
            items.push_back({ "Restore", window_target(*focused, "content:files-restore") });
        else
            items.push_back({ "Move to Trash", window_target(*focused, "content:files-move-to-trash") });
    }
    items.push_back({ "New Window", "shell:new" });
    items.push_back({ "Open in Terminal", "shell:launch:terminal" });
    items.push_back({ "Show Applications", "shell:launcher" });
    items.push_back({ "Settings", "shell:settings" });

    // The items have to be complete before they are counted, because the menu's height decides how
    // low it may start.
    I W = context.width, H = context.height, n = I(items.size());
    auto anchor = draw::menu_anchor(context, W / 2, H / 3);
    // Keeps the 220 wide menu 4 pixels clear of the dock on the left and of the screen's edge on
    // the right.
    I mx = limit(anchor.first, 72, W - 224);
    // The menu is 34 * n + 12 high and keeps 2 more pixels free at the bottom. Four items on a
    // height of 720 may start no lower than 570. The inner maximum stops the upper limit from
    // dropping below the lower one on a very short screen.
    I my = limit(anchor.second, 36, std::max<I>(36, H - 34 * n - 14));
    popup_menu(painter, context, mx, my, items);
}

void app_menu(Painter& painter, const ShellContext& context)
{
    const auto* focused = first_focused(context);
    // Only the terminal and the editor have this menu. In other cases nothing is drawn, though the
    // dismiss region from panel_surface is already in place and can close the panel.
    if (!focused || (focused->app != "terminal" && focused->app != "editor"))
        return;
    std::vector<Item> items;
    if (focused->app == "terminal") {
        items = { { "New Window", "shell:new" },
            { focused->maximized ? "Leave Full Screen" : "Full Screen", window_target(*focused, "maximize") },
            { "Reset and Clear", "shell:terminal:clear" }, { "Close Window", window_target(*focused, "close") } };
    } else {
        // The text to insert is part of the command, so it holds the time at which the menu was
        // drawn, not the time of the click.
        auto date = shared::CalendarDate::from_clock(context.clock);
        items = { { "New Window", "shell:new" }, { "Save", "shell:save" },
            { context.settings.word_wrap ? "✓ Wrap Text" : "Wrap Text", "shell:toggle:word_wrap" },
            { "Insert Date and Time",
                fmt::format("shell:insert:{:04}-{:02}-{:02} {}", date.year, date.month, date.day, clock_text(context.clock)) },
            { "Close", window_target(*focused, "close") } };
    }
    // Puts the menu's right edge 20 pixels inside the window's, under the header's menu button,
    // and keeps it between the dock and the screen's edge. Sums are done in 64 bits, so a window
    // partly off the left side gives a plain negative number.
    I mx = limit(I(focused->frame.x) + I(focused->frame.width) - 240, 72, I(context.width) - 224);
    popup_menu(painter, context, mx, I(focused->frame.y) + 44, items);
}

void date_menu(Painter& painter, const ShellContext& context)
{
    I W = context.width;
    // The calendar column is 320 wide, or less on a narrow screen. From a width of 900 a
    // notification column of 380 is added on its left, so a width of 1280 gives a box of 700
    // starting at 290.
    I calw = std::min<I>(320, std::max<I>(W - 90, 0));
    bool wide = W >= 900;
    I width = wide ? calw + 380 : calw;
    I px = wide ? (W - calw - 380) / 2 : std::max<I>(W - calw, 0) / 2;

    // 1. The box.
    draw::shadow(painter, rect(px - 24, 22, width + 48, 460), rgba(0x00000078), 30, 24);
    draw::bordered(painter, rect(px, 38, width, 412), panel_body, panel_border, 1, 22, Target { "shell:noop", "System menu" });

    // 2. and 3. The notifications and Do Not Disturb, on wide screens.
    if (wide) {
        if (context.notices.empty()) {
            symbol(painter, "bell", px + 166, 188, 48, rgba(0x6E6E6EFF));
            text(painter, px, 252, 380, "No Notifications", 15, panel_secondary, draw::bold, draw::Align::Center);
        } else {
            text(painter, px + 20, 56, 200, "Notifications", 13, panel_secondary, draw::bold);
            draw::rounded(painter, rect(px + 264, 50, 100, 26), rgba(hovered(context, px + 264, 50, 100, 26) ? 0x646464FF : 0x484848FF), 13,
                Target { "shell:notifications:seen", "Mark all as read" });
            text(painter, px + 264, 56, 100, "Clear", 12, panel_text, draw::regular, draw::Align::Center);
            // Five notices are the most that fit: the fifth starts at 88 + 4 * 62 = 336 and ends
            // at 392, above the Do Not Disturb row. The number in the command is the position in
            // the context's list, so drawing them in another order would need the original index.
            for (std::size_t k = 0; k < std::min<std::size_t>(5, context.notices.size()); ++k) {
                const auto& notice = context.notices[k];
                I top = 88 + 62 * I(k);
                draw::rounded(painter, rect(px + 16, top, 348, 56), rgba(hovered(context, px + 16, top, 348, 56) ? 0x505050FF : 0x404040FF), 14);
                draw::image(painter, rect(px + 28, top + 14, 28, 28), fmt::format("icon/ubuntu/{}", notice.app));
                text(painter, px + 68, top + 9, 250, notice.title, 12, panel_text, draw::bold);
                text(painter, px + 68, top + 28, 250, notice.body, 11, panel_secondary);
                if (!notice.seen)
                    draw::rounded(painter, rect(px + 342, top + 12, 8, 8), accent, 4);
                draw::region(painter, rect(px + 16, top, 348, 56), fmt::format("shell:notice:{}", k), notice.title);
            }
        }
        draw::box(painter, rect(px + 380, 39, 1, 410), panel_border);
        text(painter, px + 20, 412, 160, "Do Not Disturb", 13, panel_text);
        bool dnd = context.settings.do_not_disturb;
        draw::rounded(painter, rect(px + 316, 409, 44, 24), dnd ? accent : rgba(0x5F5F5FFF), 12,
            Target { "shell:toggle:do_not_disturb", dnd ? "Turn Do Not Disturb off" : "Turn Do Not Disturb on" });
        // The knob of 20 moves inside a track of 44 and keeps 2 pixels from either end: it starts
        // at 318 when off and at 338 when on.
        draw::rounded(painter, rect(dnd ? px + 338 : px + 318, 411, 20, 20), rgba(0xE6E6E6FF), 10);
    }

    // 4. The calendar.
    I cx = wide ? px + 380 : px;
    // Two dates are in play. The heading at the top stays on today, while the month card below
    // follows month_offset.
    auto today = shared::CalendarDate::from_clock(context.clock);
    auto shown = shared::CalendarDate::shifted_months(context.clock, context.month_offset);
    bool shifted = context.month_offset != 0;
    text(painter, cx + 24, 58, calw - 48, shared::weekday_name(today), 13, panel_secondary);
    text(painter, cx + 24, 78, calw - 48, fmt::format("{} {} {}", shared::month_name(today), today.day, today.year), 19, panel_text,
        draw::bold);
    draw::rounded(painter, rect(cx + 16, 122, calw - 32, 252), rgba(0x404040FF), 14);
    struct Arrow {
        I x;
        std::string_view symbol;
        std::string_view target;
        std::string_view label;
    };
    for (const auto& arrow : { Arrow { cx + 20, "chevron-left", "shell:month:prev", "Previous month" },
             Arrow { cx + calw - 48, "chevron-right", "shell:month:next", "Next month" } }) {
        if (hovered(context, arrow.x, 128, 32, 28))
            draw::rounded(painter, rect(arrow.x, 128, 32, 28), rgba(0xFFFFFF18), 14);
        symbol(painter, arrow.symbol, arrow.x + 8, 136, 12, panel_text);
        draw::region(painter, rect(arrow.x, 128, 32, 28), std::string(arrow.target), std::string(arrow.label));
    }
    // Away from the current month, the month's name turns into a button that leads back, and the
    // year is added to it. In the current month it is plain text.
    if (shifted) {
        if (hovered(context, cx + 60, 128, calw - 120, 28))
            draw::rounded(painter, rect(cx + 60, 128, calw - 120, 28), rgba(0xFFFFFF18), 14);
        draw::region(painter, rect(cx + 60, 128, calw - 120, 28), "shell:month:today",
            fmt::format("Back to {} {}", shared::month_name(today), today.year));
    }
    text(painter, cx + 60, 133, calw - 120,
        shifted ? fmt::format("{} {}", shared::month_name(shown), shown.year) : std::string(shared::month_name(shown)), 13, panel_text,
        draw::bold, draw::Align::Center);
    I dw = (calw - 48) / 7;
    static constexpr std::string_view initials[] = { "M", "T", "W", "T", "F", "S", "S" };
    for (I i = 0; i < 7; ++i)
        text(painter, cx + 24 + i * dw, 164, dw, initials[i], 11, panel_secondary, draw::regular, draw::Align::Center);
    for (I d = 1; d <= I(shown.days); ++d) {
        // Turns a week that counts from Sunday as 0 into columns that start on Monday: 0 becomes
        // column 6 and 1 becomes column 0. If the month starts on weekday 3, day 1 has index 2,
        // and day 10 has index 11, so column 4 of row 1. The largest index, 36, falls in the sixth
        // row, which still fits in the card.
        I index = (I(shown.first_weekday) + 6) % 7 + d - 1, column = index % 7, row = index / 7;
        I x = cx + 24 + column * dw, y = 183 + 30 * row;
        // The context decides which days can be opened and supplies the command. A day without one
        // is drawn the same way but gets no region.
        if (auto target = context.open_day(std::uint32_t(d))) {
            draw::raised_region(painter, rect(x, y, dw, 28), std::move(*target), fmt::format("{} {}", shared::month_name(shown), d));
        }
        // Without the test for a shifted month, the same day number would be marked in each month
        // one pages through.
        bool is_today = !shifted && d == I(today.day);
        if (is_today)
            draw::rounded(painter, rect(x + ((calw - 48) / 2) / 7 - 14, y, 28, 28), accent, 14);
        text(painter, x, 189 + 30 * row, dw, fmt::format("{}", d), 12, panel_text, is_today ? draw::bold : draw::regular,
            draw::Align::Center);
    }
    draw::rounded(painter, rect(cx + 16, 386, calw - 32, 48), rgba(0x404040FF), 14);
    // One flag decides both the behaviour and the wording: with the calendar application the card
    // launches it, without it the card is plain text saying "No Events".
    bool calendar = draw::installed(context.installed, "calendar");
    if (calendar) {
        if (hovered(context, cx + 16, 386, calw - 32, 48))
            draw::rounded(painter, rect(cx + 16, 386, calw - 32, 48), rgba(0xFFFFFF14), 14);
        draw::region(painter, rect(cx + 16, 386, calw - 32, 48), "shell:launch:calendar", "Open calendar application");
    }
    text(painter, cx + 32, 394, calw - 64, "Today", 12, panel_text, draw::bold);
    text(painter, cx + 32, 411, calw - 64, calendar ? "Open Calendar" : "No Events", 12, panel_secondary);
}

void about_dialog(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    // The dialog shrinks with the screen, and the inner maximum keeps its size from going below
    // zero.
    I dw = std::min<I>(std::max<I>(W, 90) - 90, 560), dh = std::min<I>(std::max<I>(H, 60) - 60, 360);
    // Centres the dialog in the space right of the dock and below the top bar. A screen of 1280 by
    // 720 gives a 560 by 360 dialog at 394, 196.
    I dx = (W - dw - 68) / 2 + 68, dy = (H - dh - 32) / 2 + 32;

    draw::shadow(painter, rect(dx - 30, dy - 18, dw + 60, dh + 60), rgba(0x0000006E), 22, 30);
    draw::bordered(painter, rect(dx, dy, dw, dh), rgba(0xFAFAFAFF), rgba(0x0000006E), 1, 12, Target { "shell:noop", "Settings" });
    draw::rounded(painter, rect(dx + 1, dy + 1, dw - 2, 45), rgba(0xEBEBEBFF), 11);
    // Squares off the lower corners of the rounded plate above it, so that only the top of the
    // title bar follows the dialog's corners. The window headers are built the same way.
    draw::box(painter, rect(dx + 1, dy + 24, dw - 2, 22), rgba(0xEBEBEBFF));
    text(painter, dx, dy + 14, dw, "About", 14, dialog_text, draw::bold, draw::Align::Center);

    bool over_close = hovered(context, dx + dw - 36, dy + 9, 28, 28);
    draw::rounded(painter, rect(dx + dw - 34, dy + 11, 24, 24), rgba(over_close ? 0x00000032 : 0x00000016), 12);
    symbol(painter, "close", dx + dw - 27, dy + 18, 10, dialog_text);
    draw::region(painter, rect(dx + dw - 36, dy + 9, 28, 28), "shell:dismiss", "Close Settings");

    text(painter, dx, dy + 70, dw, "Ubuntu 24.04 LTS", 22, dialog_text, draw::bold, draw::Align::Center);
    draw::bordered(painter, rect(dx + 40, dy + 120, dw - 80, 144), draw::white, rgba(0x0000001E), 1, 12);
    const std::pair<std::string_view, std::string> rows[] = {
        { "Device Name", "alice-ubuntu" },
        { "Display", fmt::format("{} × {}", W, H) },
        { "Windowing System", "Wayland" },
        { "Open Windows", fmt::format("{}", context.windows.size()) },
    };
    // The bound has to match the number of rows above, and the white box is sized for the same
    // four: 4 * 34 plus 8 pixels. The last row gets no dividing line.
    for (I i = 0; i < 4; ++i) {
        I y = dy + 130 + 34 * i;
        text(painter, dx + 56, y, 200, rows[i].first, 13, dialog_text);
        text(painter, dx + dw - 256, y, 200, rows[i].second, 13, muted, draw::regular, draw::Align::Right);
        if (i < 3)
            draw::box(painter, rect(dx + 41, dy + 155 + 34 * i, dw - 82, 1), rgba(0x00000014));
    }
    draw::rounded(painter, rect(dx + dw / 2 - 90, dy + dh - 60, 180, 34), accent, 8, Target { "shell:launcher", "Show Applications" });
    text(painter, dx + dw / 2 - 90, dy + dh - 51, 180, "Show Applications", 13, draw::white, draw::bold, draw::Align::Center);
}

void system_menu(Painter& painter, const ShellContext& context)
{
    I W = context.width;
    // The value x0 is not the box's edge: the box starts 8 pixels to its left and so ends 8 pixels
    // before the right side of the screen. The other positions in this menu are measured from x0
    // or W with that shift in mind.
    I mw = std::min<I>(360, std::max<I>(W - 84, 0)), x0 = W - mw;
    auto raised = [&](I x, I y, I w, I h) { return rgba(hovered(context, x, y, w, h) ? 0x6E6E6EFF : 0x505050FF); };

    // 1. The box.
    draw::shadow(painter, rect(x0 - 32, 22, mw + 48, 404), rgba(0x00000078), 30, 24);
    draw::bordered(painter, rect(x0 - 8, 38, mw, 356), panel_body, panel_border, 1, 22, Target { "shell:noop", "System menu" });

    // 2. The battery pill and the round buttons.
    I bx = x0 + 8;
    if (context.laptop) {
        draw::rounded(painter, rect(x0 + 8, 54, 84, 36), raised(x0 + 8, 54, 84, 36), 18,
            Target { "shell:settings", "Power settings, fully charged" });
        symbol(painter, "battery", x0 + 20, 64, 16, panel_text);
        text(painter, x0 + 42, 63, 46, "100 %", 13, panel_text);
        bx += 96;
    }
    struct Round {
        I x;
        std::string_view symbol;
        std::string_view target;
        std::string_view label;
    };
    for (const auto& button : { Round { bx, "screenshot", "shell:screenshot", "Take screenshot" },
             Round { bx + 44, "gear", "shell:settings", "Settings" }, Round { bx + 88, "lock", "shell:power:lock", "Lock screen" },
             Round { W - 60, "power", "shell:power:off", "Power off" } }) {
        draw::rounded(painter, rect(button.x, 54, 36, 36), raised(button.x, 54, 36, 36), 18,
            Target { std::string(button.target), std::string(button.label) });
        symbol(painter, button.symbol, button.x + 10, 64, 16, panel_text);
    }

    // 3. The sliders, each 21 steps of 5 %.
    I tl = mw - 76;
    I s = 0;
    for (std::string_view level : { "volume", "brightness" }) {
        symbol(painter, level == "volume" ? "volume" : "sun", x0 + 14, 114 + 44 * s, 16, panel_text);
        for (I j = 0; j <= 20; ++j) {
            // Each step owns the stretch halfway to its neighbours, so a click picks the nearest 5
            // %. With a track of 284, step 0 covers 0 to 7, step 1 covers 7 to 21 and step 20
            // covers 276 to 284. One step's end uses the same formula as the next one's start, so
            // no gap opens between them.
            I from = j == 0 ? 0 : ((2 * j - 1) * tl) / 40, to = j == 20 ? tl : ((2 * j + 1) * tl) / 40;
            draw::region(painter, rect(x0 + 44 + from, 112 + 44 * s, std::max<I>(to - from, 1), 24),
                fmt::format("shell:set:{}:{}", level, 5 * j), fmt::format("Set {} to {} %", level, 5 * j));
        }
        // A level above 100 is cut, or the knob would leave the track.
        I v = std::min<I>(context.level(level), 100);
        draw::rounded(painter, rect(x0 + 44, 120 + 44 * s, tl, 4), rgba(0x646464FF), 2);
        draw::rounded(painter, rect(x0 + 44, 120 + 44 * s, v * tl / 100, 4), accent, 2);
        // The knob is 18 wide, so it starts 9 pixels before the end of the coloured part. At 50 %
        // of a 284 track it starts at x0 + 177, and its middle is at x0 + 186, which is 44 + 142.
        draw::rounded(painter, rect(x0 + 35 + v * tl / 100, 113 + 44 * s, 18, 18), draw::white, 9);
        ++s;
    }

    // 4. The toggle tiles, two to a row.
    static constexpr draw::Switch toggles[] = {
        { "wifi", "Wi-Fi", "wifi" },
        { "bluetooth", "Bluetooth", "bluetooth" },
        { "leaf", "Power Mode", "battery_saver" },
        { "night-light", "Night Light", "night_light" },
        { "moon", "Dark Style", "dark_mode" },
        { "airplane", "Airplane Mode", "airplane_mode" },
    };
    I tw = (mw - 44) / 2;
    // Tiles fill left, then right, with rows at 208, 268 and 328. A seventh tile would start at
    // 388, while the box ends at 394, so a longer list needs a taller box and shadow in step 1.
    for (I i = 0; i < I(std::size(toggles)); ++i) {
        const auto& toggle = toggles[i];
        I x = i % 2 == 0 ? x0 + 8 : x0 + 20 + tw, y = 208 + 60 * (i / 2);
        // A key the settings do not know counts as off.
        bool on = context.settings.flag(toggle.key).value_or(false);
        bool hover = hovered(context, x, y, tw, 48);
        auto fill = on ? rgba(hover ? 0xF36834FF : 0xE95420FF) : rgba(hover ? 0x6E6E6EFF : 0x505050FF);
        draw::rounded(painter, rect(x, y, tw, 48), fill, 24,
            Target { fmt::format("shell:toggle:{}", toggle.key), fmt::format("Turn {} {}", toggle.label, on ? "off" : "on") });
        symbol(painter, toggle.symbol, x + 16, y + 16, 16, panel_text);
        text(painter, x + 42, y + 8, tw - 52, toggle.label, 13, panel_text, draw::bold);
        // Two keys have wording of their own; the others read "On" or "Off". The choice goes by
        // the settings key and not by the label, so renaming a tile leaves it alone.
        std::string_view state = toggle.key == "battery_saver" ? (on ? "Power Saver" : "Balanced")
            : toggle.key == "wifi"                              ? (on ? "Connected" : "Off")
                                                                : (on ? "On" : "Off");
        text(painter, x + 42, y + 25, tw - 52, state, 11, rgba(0xFFFFFFC8));
    }
}

} // namespace

void chrome(Painter& painter, const ShellContext& context)
{
    // 1. and 2. The power screens hide everything else.
    if (context.screen == ScreenState::off) {
        display_off(painter, context);
        return;
    }
    if (context.screen == ScreenState::locked) {
        lock_screen(painter, context);
        return;
    }

    // 3. to 5. The overview, the top bar and dock above it, then the open panel.
    auto panel = open_panel(context);
    // These two names stand for the Activities overview and not for a panel. They must be kept
    // away from panel_surface, whose last branch would draw the system menu for them.
    bool overview = context.panel && (panel == "overview" || panel == "search");
    if (context.launcher_open || overview)
        activities(painter, context);
    top_bar(painter, context);
    dock(painter, context);
    if (context.panel && !overview)
        panel_surface(painter, context, panel);
}

void panel_surface(Painter& painter, const ShellContext& context, std::string_view panel)
{
    // Goes in before the panel, so the panel's own regions lie over it. It leaves out the dock and
    // the top bar, whose buttons keep their own commands while a panel is open.
    draw::region(painter, rect(68, 32, std::max<I>(context.width, 68) - 68, std::max<I>(context.height, 32) - 32), "shell:dismiss",
        "Dismiss system menu");
    // A name that matches no branch gets the system menu; this is how "quick", opened from the
    // status icons, arrives there.
    if (panel == "context")
        context_menu(painter, context);
    else if (panel == "notifications" || panel == "calendar")
        date_menu(painter, context);
    else if (panel == "settings")
        about_dialog(painter, context);
    else if (panel == "app-menu")
        app_menu(painter, context);
    else
        system_menu(painter, context);
}

void header_button(Painter& painter, const ShellContext& context, const scene::Rect& area, std::string_view name, scene::Color color)
{
    // Paints only the highlight and the symbol. The caller adds the region, or reports the control
    // as disabled, with the same area.
    if (draw::hovered(context.pointer, area))
        draw::rounded(painter, area, rgba(0x80808032), 8);
    // The sizes are made signed before 16 is taken off. In unsigned arithmetic an area narrower
    // than the symbol would wrap to a huge offset.
    symbol(painter, name, I(area.x) + (I(area.width) - 16) / 2, I(area.y) + (I(area.height) - 16) / 2, 16, color);
}

namespace {

struct Segment {
    // The text on the bar, also used in the label of the segment's region.
    std::string name;
    std::optional<std::string> folder; // none for a place shown by its caption
};

// The path bar's segments: the caption alone for a place; else "Home" or "Computer"
// and one segment per folder below it.
std::vector<Segment> path_segments(const WindowView& view)
{
    if (!view.caption.empty())
        return { Segment { view.caption, std::nullopt } };
    // Trailing slashes are dropped so that the prefix test below works. A home of "/" becomes
    // empty and then counts as no home at all.
    std::string_view home = view.home;
    while (home.ends_with('/'))
        home.remove_suffix(1);
    std::string_view path = view.path;
    // The character after the prefix has to be a slash. Otherwise "/home/user2" would pass as a
    // folder inside "/home/user".
    bool under_home = !home.empty() && (path == home || (path.starts_with(home) && path.substr(home.size()).starts_with('/')));
    std::vector<Segment> segments;
    std::string running;
    if (under_home) {
        segments.push_back({ "Home", std::string(home) });
        running = home;
        path.remove_prefix(home.size());
    } else {
        segments.push_back({ "Computer", std::string("/") });
    }
    // Splits what is left of the path and grows the full folder name along with it. With home
    // "/home/user", the path "/home/user/docs/a" gives "Home", "docs" for "/home/user/docs" and
    // "a" for the whole path. Empty pieces from leading, doubled or trailing slashes are skipped.
    // After a trailing slash start equals the size, which substr still accepts.
    std::size_t start = 0;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        auto piece = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!piece.empty()) {
            running += '/';
            running += piece;
            segments.push_back({ std::string(piece), running });
        }
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return segments;
}

void path_bar(Painter& painter, const ShellContext& context, const WindowView& view, I bx, I y, I B, scene::Color ink)
{
    auto segments = path_segments(view);
    bool place = !view.caption.empty();
    I n = I(segments.size());
    std::vector<I> widths;
    widths.reserve(segments.size());
    for (I j = 0; j < n; ++j) {
        I w = text::metrics::text_width(painter.scene.typeface, draw::bold, segments[std::size_t(j)].name, 13);
        // Each segment has 24 pixels of padding, and all but the last have 12 more for the arrow
        // behind them. The first one also needs 22 for its icon, unless it is a place shown by its
        // caption.
        w += j == n - 1 ? 24 : 36;
        if (j == 0 && !place)
            w += 22;
        widths.push_back(w);
    }

    // The first segment shown: the smallest index whose tail fits, the last at worst.
    I first = n - 1, tail = 0;
    // Adds widths from the end and does not stop early; since the sum only grows, the last
    // assignment is the smallest index that fits. With B at 300 and widths of 90, 120, 110 and
    // 100, the sums are 100, 210, 330 and 420 against a limit of 292, so the bar starts at index
    // 2.
    for (I s = n - 1; s >= 0; --s) {
        tail += widths[std::size_t(s)];
        if (tail <= B - 8)
            first = s;
    }
    // Limits a segment that is wider than the bar by itself, such as a very long folder name. The
    // lower bound of 24 keeps it from shrinking to nothing.
    I cap = std::max<I>(B - 8, 24);

    I x0 = bx + 88;
    for (I j = first; j < n && x0 < bx + 84 + B; ++j) {
        const auto& segment = segments[std::size_t(j)];
        bool last = j == n - 1;
        I capped = std::min(widths[std::size_t(j)], cap);
        // The highlight and the region leave out the 12 pixels of the arrow, which is drawn right
        // behind the plate.
        I plate = last ? capped : capped - 12;
        if (hovered(context, x0, y + 10, plate, 26))
            draw::rounded(painter, rect(x0, y + 10, plate, 26), rgba(0x00000018), 6);
        auto style = last ? draw::bold : draw::regular;
        if (j == 0 && !place) {
            symbol(painter, segment.folder == "/" && segment.name == "Computer" ? "drive" : "home", x0 + 10, y + 15, 16, ink);
            text(painter, x0 + 22, y + 15, std::max<I>(plate - 22, 0), segment.name, 13, ink, style, draw::Align::Center);
        } else {
            text(painter, x0, y + 15, plate, segment.name, 13, ink, style, draw::Align::Center);
        }
        // A segment with a folder goes to that folder. A place known only by its caption has no
        // path to go to, so its segment reloads the view instead.
        if (segment.folder)
            draw::region(painter, rect(x0, y + 10, plate, 26), window_target(view, fmt::format("content:files-location:{}", *segment.folder)),
                fmt::format("Go to {}", segment.name));
        else
            draw::region(painter, rect(x0, y + 10, plate, 26), window_target(view, "content:files-reload"),
                fmt::format("Reload {}", segment.name));
        if (!last)
            symbol(painter, "chevron-right", x0 + plate, y + 18, 12, muted);
        x0 += capped;
    }
}

void files_header(Painter& painter, const ShellContext& context, const WindowView& view, I r, scene::Color ink)
{
    I x = view.frame.x, y = view.frame.y, w = view.frame.width, R = x + w;
    // The left edge of the part that holds the arrows and the path bar. It moves right by 180 when
    // the window is wide enough for the strip above the sidebar.
    I bx = x;
    if (w > 470) {
        auto side = rgba(0xF6F6F6FF);
        // Only the top left corner should stay round. The two boxes that follow fill in the right
        // side and the lower half of this plate.
        draw::rounded(painter, rect(x + 1, y + 1, 180, 45), side, std::uint32_t(std::max<I>(r - 1, 0)));
        draw::box(painter, rect(x + 15, y + 1, 166, 45), side);
        draw::box(painter, rect(x + 1, y + 24, 180, 22), side);
        draw::box(painter, rect(x + 180, y + 1, 1, 45), rgba(0x00000018));
        header_button(painter, context, rect(x + 8, y + 7, 32, 32), "search", ink);
        draw::region(painter, rect(x + 8, y + 7, 32, 32), window_target(view, "content:files-search"), "Search this folder");
        text(painter, x + 44, y + 14, 92, "Files", 14, ink, draw::bold, draw::Align::Center);
        bx = x + 180;
    }
    struct History {
        I dx;
        std::string_view symbol;
        bool enabled;
        std::string_view action;
        std::string_view label;
    };
    for (const auto& step : { History { 8, "chevron-left", view.can_back, "content:files-back", "Back to the previous folder" },
             History { 46, "chevron-right", view.can_forward, "content:files-forward", "Forward to the next folder" } }) {
        auto area = rect(bx + step.dx, y + 7, 34, 32);
        header_button(painter, context, area, step.symbol, step.enabled ? ink : muted);
        // An arrow with nowhere to go is drawn in grey and reported as disabled, without a region
        // that could send a command.
        if (step.enabled)
            draw::region(painter, area, window_target(view, step.action), std::string(step.label));
        else
            painter.disabled(step.label);
    }
    // The 294 are the 84 pixels of arrows on the left and 210 kept for the view button and window
    // buttons on the right. A window 900 wide with the sidebar strip gets 720 - 294 = 426. A
    // narrow window keeps a bar of 60, even if that cuts into the reserve.
    I B = R - bx - 294 >= 61 ? R - bx - 294 : 60;
    draw::rounded(painter, rect(bx + 84, y + 7, B, 32), rgba(0x00000012), 8);
    path_bar(painter, context, view, bx, y, B, ink);
    if (w > 560) {
        if (hovered(context, R - 200, y + 7, 48, 32))
            draw::rounded(painter, rect(R - 200, y + 7, 48, 32), rgba(0x80808032), 8);
        symbol(painter, "list-view", R - 194, y + 15, 16, ink);
        symbol(painter, "chevron-down", R - 172, y + 18, 10, ink);
        draw::region(painter, rect(R - 200, y + 7, 48, 32), window_target(view, "content:files-view"), "Change view");
    }
}

void editor_header(Painter& painter, const ShellContext& context, const WindowView& view, scene::Color ink)
{
    I x = view.frame.x, y = view.frame.y, w = view.frame.width, R = x + w;
    auto open = rect(x + 8, y + 7, 74, 32);
    // Opening a document goes through the Files application, so without it the button is drawn as
    // disabled.
    if (draw::installed(context.installed, "files")) {
        draw::rounded(painter, open, rgba(draw::hovered(context.pointer, open) ? 0x00000022 : 0x00000012), 8,
            Target { window_target(view, "content:shell:launch:files"), "Open a document in Files" });
    } else {
        draw::rounded(painter, open, rgba(0x00000012), 8);
        painter.disabled("Open a document");
    }
    text(painter, x + 20, y + 15, 40, "Open", 13, ink);
    symbol(painter, "chevron-down", x + 62, y + 18, 10, ink);
    header_button(painter, context, rect(x + 90, y + 7, 32, 32), "new-tab", ink);
    draw::region(painter, rect(x + 90, y + 7, 32, 32), window_target(view, "content:shell:new"), "New document");

    // The title starts at 130 and so ends 170 before the right edge, short of the menu button at
    // 152.
    I room = std::max<I>(w - 300, 0);
    text(painter, x + 130, y + 7, room, fmt::format("{}{}", view.modified ? "• " : "", window_title(view)), 13, ink, draw::bold,
        draw::Align::Center);
    std::string folder = "Draft";
    if (!view.path.empty()) {
        auto slash = view.path.rfind('/');
        // A file directly under the root, or a path without a slash, shows "/". Cutting at
        // position 0 would otherwise leave an empty folder name. "/home/user/a.txt" gives
        // "/home/user", which tilde may shorten.
        folder = view.tilde(slash == std::string::npos || slash == 0 ? std::string_view("/") : std::string_view(view.path).substr(0, slash));
    }
    text(painter, x + 130, y + 24, room, folder, 11, muted, draw::regular, draw::Align::Center);
    header_button(painter, context, rect(R - 152, y + 7, 32, 32), "menu", ink);
    // This command names no window, unlike the ones beside it. The app_menu function looks up the
    // focused window by itself when the panel is drawn.
    draw::region(painter, rect(R - 152, y + 7, 32, 32), "shell:panel:app-menu", "Primary menu");
}

void browser_tabs(Painter& painter, const WindowView& view, scene::Color ink)
{
    I x = view.frame.x, y = view.frame.y, w = view.frame.width, R = x + w;
    // Counting at least one tab keeps the division below valid when the list is empty. The loop
    // uses the real size, so no tab is drawn then, only the plus button.
    I n = std::max<I>(1, I(view.tabs.size())), A = std::max<I>(w - 190, 0);
    // Tabs share the room evenly between 92 and 232 pixels, but are not wider than the room
    // itself. A window 1000 wide leaves 810, so five tabs get 162 each, while ten would get 81 and
    // are raised to 92.
    I tw = std::min<I>({ 232, A, std::max<I>(92, A / n) });
    // Declared outside the loop because the plus button is placed after the last tab drawn,
    // wherever the loop stops.
    I k = 0;
    for (; k < I(view.tabs.size()); ++k) {
        I xi = x + 8 + k * (tw + 2);
        // Keeps 160 pixels free for the plus and window buttons. With a window 1000 wide and ten
        // tabs of 92, the ninth would end at 852, past 840, so eight are drawn.
        if (xi + tw > R - 160)
            break;
        const auto& title = view.tabs[std::size_t(k)];
        if (std::uint64_t(k) == view.active_tab) {
            draw::shadow(painter, rect(xi - 4, y + 3, tw + 8, 42), rgba(0x00000028), 6, 4);
            draw::rounded(painter, rect(xi, y + 6, tw, 34), draw::white, 5, Target { view.tab_select(std::uint64_t(k)), title });
        } else {
            draw::rounded(painter, rect(xi, y + 6, tw, 34), draw::transparent, 5, Target { view.tab_select(std::uint64_t(k)), title });
        }
        symbol(painter, "globe", xi + 10, y + 16, 14, muted);
        text(painter, xi + 32, y + 15, std::max<I>(tw - 62, 0), title, 12, ink);
        // Added after the tab's own target, so that it lies over it; in the other order the tab
        // would cover its close button.
        draw::rounded(painter, rect(xi + tw - 28, y + 13, 21, 21), draw::transparent, 4, Target { view.tab_close(std::uint64_t(k)), "Close tab" });
        symbol(painter, "close", xi + tw - 22, y + 19, 10, ink);
    }
    I xn = x + 8 + k * (tw + 2);
    draw::rounded(painter, rect(xn + 4, y + 8, 26, 26), draw::transparent, 4, Target { view.tab_new(), "New tab" });
    symbol(painter, "plus", xn + 10, y + 14, 14, ink);
}

void window_buttons(Painter& painter, const ShellContext& context, const WindowView& view, bool terminal, scene::Color header,
    scene::Color ink)
{
    I y = view.frame.y, R = I(view.frame.x) + I(view.frame.width);
    // The line calls take points, so the 64-bit positions are converted to the scene's coordinate
    // type here.
    auto at = [](I px, I py) { return shared::Point { draw::coordinate(px), draw::coordinate(py) }; };
    struct Button {
        // Distance from the window's right edge to the button's left edge. The values are 34 apart
        // for buttons 28 wide.
        I dx;
        std::string_view action;
        std::string_view label;
    };
    for (const auto& button : { Button { 104, "minimize", "Minimize window" }, Button { 70, "maximize", "Maximize or restore window" },
             Button { 36, "close", "Close window" } }) {
        I bx = R - button.dx;
        auto area = rect(bx, y + 9, 28, 28);
        draw::region(painter, area, window_target(view, button.action), std::string(button.label));
        bool hover = draw::hovered(context.pointer, area);
        // The terminal has a dark header and needs a light disc; the other headers are light and
        // get a dark one.
        std::uint32_t disc = terminal ? (hover ? 0xFFFFFF3C : 0xFFFFFF1E) : (hover ? 0x00000032 : 0x00000016);
        draw::rounded(painter, rect(bx + 2, y + 11, 24, 24), rgba(disc), 12);
        if (button.action == "minimize") {
            painter.line({ at(bx + 10, y + 26), at(bx + 18, y + 26) }, ink, 1);
        } else if (button.action == "maximize") {
            if (view.maximized) {
                draw::bordered(painter, rect(bx + 12, y + 18, 7, 7), draw::transparent, ink, 1, 1);
                // The restore symbol is two overlapping squares. Filling the front one with the
                // header's colour hides the lines of the one behind it, so this has to come
                // between the two outlines.
                draw::rounded(painter, rect(bx + 9, y + 21, 7, 7), header, 1);
                draw::bordered(painter, rect(bx + 9, y + 21, 7, 7), draw::transparent, ink, 1, 1);
            } else {
                draw::bordered(painter, rect(bx + 10, y + 19, 9, 9), draw::transparent, ink, 1, 1);
            }
        } else {
            painter.line({ at(bx + 10, y + 19), at(bx + 18, y + 27) }, ink, 1);
            painter.line({ at(bx + 18, y + 19), at(bx + 10, y + 27) }, ink, 1);
        }
    }
}

} // namespace

void window_frame(Painter& painter, const ShellContext& context, const WindowView& view)
{
    I x = view.frame.x, y = view.frame.y, w = view.frame.width, h = view.frame.height, R = x + w;
    bool terminal = view.app == "terminal";
    auto header = rgba(terminal ? (view.focused ? 0x303030FF : 0x3A3A3AFF) : (view.focused ? 0xEBEBEBFF : 0xF2F2F2FF));
    auto ink = rgba(terminal ? (view.focused ? 0xF6F6F6FF : 0xA0A0A0FF) : (view.focused ? 0x3D3D3DFF : 0x929292FF));
    auto body = rgba(terminal ? 0x300A24FF : 0xFAFAFAFF);
    auto edge = rgba(view.focused ? 0x0000006E : 0x00000046);
    // A maximized window has square corners. The header takes one pixel less than this, as it lies
    // inside the border, and stops at 0 so that the unsigned conversion does not wrap.
    I r = view.maximized ? 0 : 12;

    // 1. and 2. The shadow and the body.
    if (!view.maximized) {
        if (view.focused)
            draw::shadow(painter, rect(x - 30, y - 18, w + 60, h + 60), rgba(0x0000006E), std::uint32_t(r + 10), 30);
        else
            draw::shadow(painter, rect(x - 16, y - 11, w + 32, h + 32), rgba(0x00000046), std::uint32_t(r + 5), 16);
    }
    // Fills the whole frame with the body colour and the border; the header is painted over its
    // top.
    draw::bordered(painter, rect(x, y, w, h), body, edge, 1, std::uint32_t(r));

    // 3. The code editor draws its own title bar.
    if (view.app == "code") {
        // Returning here also skips the move region and the window buttons below, so none of this
        // function's controls land on that title bar.
        apps::code::frame::title_bar(painter, context, view);
        return;
    }

    // 4. The header bar and its move region.
    I inner = std::max<I>(w - 2, 0);
    // The header covers the rows from y + 1 up to y + 46. That matches the top inset of 46 for
    // Ubuntu in theme.cpp, which decides where the content starts, so the two have to change
    // together.
    draw::rounded(painter, rect(x + 1, y + 1, inner, 45), header, std::uint32_t(std::max<I>(r - 1, 0)));
    draw::box(painter, rect(x + 1, y + 24, inner, 22), header);
    if (!terminal)
        draw::box(painter, rect(x + 1, y + 45, inner, 1), rgba(0x0000001E));
    // Spans the whole header and goes in before the controls, so that they lie over it and the
    // free space between them moves the window.
    draw::region(painter, rect(x + 1, y + 1, inner, 44), window_target(view, "drag"), fmt::format("Move {}", view.title));

    // 5. to 10. The kind's controls.
    if (view.app == "files") {
        files_header(painter, context, view, r, ink);
    } else if (view.app == "editor") {
        editor_header(painter, context, view, ink);
    } else if (view.app == "browser") {
        browser_tabs(painter, view, ink);
    } else if (terminal) {
        header_button(painter, context, rect(x + 10, y + 7, 32, 32), "new-tab", ink);
        draw::region(painter, rect(x + 10, y + 7, 32, 32), window_target(view, "content:shell:new"), "New terminal window");
        text(painter, x + 120, y + 14, std::max<I>(w - 240, 0), window_title(view), 13, ink, draw::bold, draw::Align::Center);
        // A narrow terminal window drops the menu button to leave room for the title, but keeps
        // the button for a new window.
        if (w >= 421) {
            header_button(painter, context, rect(R - 152, y + 7, 32, 32), "menu", ink);
            draw::region(painter, rect(R - 152, y + 7, 32, 32), "shell:panel:app-menu", "Primary menu");
        }
    } else {
        // Other applications show the stored title as it is, without the naming rules of
        // window_title.
        text(painter, x + 120, y + 14, std::max<I>(w - 240, 0), view.title, 13, ink, draw::bold, draw::Align::Center);
    }

    // 12. The window buttons.
    window_buttons(painter, context, view, terminal, header, ink);
}

} // namespace hv::applications::desktop_scene::ubuntu
