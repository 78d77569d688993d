/*
 * Draws a Windows-style desktop shell: the taskbar with its tray, Start, search, Task view, the
 * flyout panels, the editor's menus and the screens for a locked or switched-off display. chrome
 * picks the visible surfaces from the ShellContext and calls them from back to front, since later
 * shapes cover earlier ones. The functions keep no state of their own; they read sizes, windows,
 * settings and hover from the context and compute positions from them. Clicks are not handled
 * here: shapes and regions carry "shell:..." target strings that name the action. Panels get their
 * background from flyout, and the layout reserves 48 units at the bottom edge for the taskbar.
 */
#include "hv/applications/desktop_scene/windows.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "desktop_scene/chrome_draw.hpp"
#include "desktop_scene/look_names.hpp"
#include "hv/applications/desktop_scene/shared/calendar_date.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"
#include "hv/base/ascii.hpp"
#include "hv/text/metrics/measure.hpp"

namespace hv::applications::desktop_scene::windows {

// The result is empty for an id that app_table lacks, so callers choose their own fallback;
// task_view shows the raw id instead.
std::optional<std::string_view> app_label(std::string_view app) { return names::lookup(app_table, app); }

// Both slash kinds separate components, so "docs/a.txt" and "docs\a.txt" both give "a.txt". An
// empty last component becomes "This PC", so the result is never an empty string.
std::string basename(std::string_view path)
{
    auto name = names::last_component(path, "/\\");
    return std::string(name.empty() ? "This PC" : name);
}

// The rules are filled by position, so their order must match the fields of names::TitleRules. The
// lambdas capture nothing, which lets the table be built once at compile time and shared by all
// calls.
std::string window_title(const shared::WindowView& view)
{
    // A PowerShell prompt names no user: its window is the shell's own.
    static constexpr names::TitleRules rules {
        app_label,
        basename,
        [](const shared::WindowView& v) { return basename(v.path); },
        [](const shared::WindowView& v) {
            // The caption's "PS " prefix is the one sign used here to tell a PowerShell prompt
            // from another terminal session.
            return names::identity_title(v, v.caption.starts_with("PS ") ? "Windows PowerShell" : "Terminal");
        },
        "Untitled",
        "New tab",
    };
    return names::desktop_title(view, rules);
}

namespace {

using draw::hovered, draw::limit, draw::open_panel, draw::rect, draw::rgba, draw::symbol, draw::text, draw::width_of,
    draw::window_target;
using shared::Painter, shared::ShellContext, shared::Target, shared::WindowView;
using I = std::int64_t;

// Colours are written as 0xRRGGBBAA. A last byte of FF is opaque, and smaller values let the
// surface below show through, as the hover and hairline colours do.
constexpr scene::Color ink = rgba(0x1B1B1CFF);
constexpr scene::Color secondary = rgba(0x606064FF);
constexpr scene::Color grey = rgba(0x8C8C92FF);
// The same grey as above at alpha 0x96, about 59 percent, for the symbols of controls that cannot
// be used.
constexpr scene::Color dimmed = rgba(0x8C8C9296);
constexpr scene::Color accent = rgba(0x005FB8FF);
constexpr scene::Color lit = rgba(0xFFFFFF96);
constexpr scene::Color row_hover = rgba(0x0000000E);
constexpr scene::Color hairline = rgba(0x00000016);

// The taskbar's pinned applications with the taskbar's own names.
constexpr std::pair<std::string_view, std::string_view> pins[] = {
    { "browser", "Microsoft Edge" }, { "files", "File Explorer" }, { "mail", "Outlook" },
    { "terminal", "Terminal" }, { "editor", "Notepad" }, { "code", "Visual Studio Code" },
};

// A difference of sizes, taken as 0 when negative.
I room(I value) { return std::max<I>(value, 0); }

// The height left above the taskbar, which is also the taskbar's top edge: 800 gives 752. A screen
// lower than 48 gives 0 rather than a negative height.
I work_height(const ShellContext& context) { return room(I(context.height) - 48); }

// The grey box behind a hovered row or button.
void hover_box(Painter& painter, const ShellContext& context, I x, I y, I w, I h, scene::Color fill = row_hover)
{
    // Nothing is painted without hover, so callers must draw the box before the row's symbol and
    // text, or it would cover them.
    if (hovered(context, x, y, w, h))
        draw::rounded(painter, rect(x, y, w, h), fill, 4);
}

// The light framed box behind a hovered tile or the highlighted search result.
void tile_box(Painter& painter, I x, I y, I w, I h, scene::Color fill)
{
    // Unlike hover_box this paints unconditionally; callers test hover themselves, which lets
    // search_panel keep its first result framed without the pointer.
    draw::bordered(painter, rect(x, y, w, h), fill, hairline, 1, 4);
}

std::string long_date(const shared::CalendarDate& date)
{
    return fmt::format("{}, {} {}", shared::weekday_name(date), shared::month_name(date), date.day);
}

// ---- Power screens ----

void display_off(Painter& painter, const ShellContext& context)
{
    // Sizes are widened to a signed 64-bit type first, so that a subtraction such as cy - 22 on a
    // tiny screen goes negative instead of wrapping round.
    I W = context.width, H = context.height, cx = W / 2, cy = H / 2;
    draw::box(painter, rect(0, 0, W, H), rgba(0x030406FF));
    // The transparent box covers the whole screen and carries the wake target, so a click beside
    // the button has the same effect as one on it.
    draw::box(painter, rect(0, 0, W, H), draw::transparent, Target { "shell:power:wake", "Turn on the display" });
    draw::rounded(painter, rect(cx - 84, cy - 22, 168, 44), rgba(0xFFFFFF10), 6, Target { "shell:power:wake", "Turn on the display" });
    draw::bordered(painter, rect(cx - 84, cy - 22, 168, 44), draw::transparent, rgba(0xFFFFFF3C), 1, 6);
    symbol(painter, "power", cx - 60, cy - 8, 16, rgba(0xFFFFFFBE));
    text(painter, cx - 30, cy - 9, 100, "Turn on", 14, rgba(0xFFFFFFBE));
}

void lock_screen(Painter& painter, const ShellContext& context)
{
    // Text rows span the full width W and are centred by alignment, while shapes and symbols are
    // placed from the centre: the 80 wide circle starts at cx - 40 and the 44 wide symbol at cx -
    // 22.
    I W = context.width, H = context.height, cx = W / 2, cy = H / 2;
    auto date = shared::CalendarDate::from_clock(context.clock);
    draw::image(painter, rect(0, 0, W, H), "wallpaper/windows");
    // A translucent dark layer over the wallpaper keeps the white text readable on bright parts of
    // the picture. It has to come after the image and before the text.
    draw::box(painter, rect(0, 0, W, H), rgba(0x0A0E1A82));
    draw::box(painter, rect(0, 0, W, H), draw::transparent, Target { "shell:power:wake", "Sign in as alice" });
    text(painter, 0, cy - 170, W, shared::time_of_day(context.clock), 56, draw::white, draw::bold, draw::Align::Center);
    text(painter, 0, cy - 80, W, long_date(date), 20, rgba(0xFFFFFFDC), draw::regular, draw::Align::Center);
    // A corner radius of 40 on an 80 by 80 box makes a full circle.
    draw::rounded(painter, rect(cx - 40, cy + 20, 80, 80), rgba(0xFFFFFF2E), 40);
    symbol(painter, "person", cx - 22, cy + 38, 44, rgba(0xFFFFFFD2));
    text(painter, 0, cy + 116, W, context.user, 18, draw::white, draw::bold, draw::Align::Center);
    symbol(painter, "lock", cx - 8, cy + 152, 16, rgba(0xFFFFFFA0));
    text(painter, 0, cy + 178, W, "Click anywhere to sign in", 14, rgba(0xFFFFFFBE), draw::regular, draw::Align::Center);
}

// ---- Taskbar ----

void pin_button(Painter& painter, const ShellContext& context, I x, std::string_view id, std::string_view name)
{
    // B is the taskbar's top edge. The 40 high button starts at B + 4, which leaves 4 free above
    // and below within the 48 high bar.
    I B = work_height(context);
    const WindowView* window = nullptr;
    // The search runs from the end of the list, so with several windows of one application the
    // last one in context.windows stands for the button. The pointer refers into the context and
    // is used only during this call.
    for (auto it = context.windows.rbegin(); it != context.windows.rend() && !window; ++it)
        if (it->app == id)
            window = &*it;
    // A window that is flagged as focused but is also minimized does not count as active, so the
    // button offers to focus it rather than minimize it again.
    bool active = window && window->focused && !window->minimized;
    bool hover = hovered(context, x, B + 4, 40, 40);
    if (active || hover)
        draw::bordered(painter, rect(x, B + 4, 40, 40), active ? lit : rgba(0xFFFFFF64), rgba(0x0000000E), 1, 4);
    // The click has three meanings: launch when the application has no window, minimize when its
    // window is active, and focus otherwise. Icon and button region receive the same target, so
    // the whole 40 by 40 square behaves alike.
    auto target = !window ? fmt::format("shell:launch:{}", id) : window_target(*window, active ? "minimize" : "focus");
    painter.platform_icon(rect(x + 8, B + 10, 24, 24), "windows", id, target, std::string(name));
    draw::region(painter, rect(x, B + 4, 40, 40), target, std::string(name));
    if (window) {
        // The marker is centred under the button at either width: 16 covers x + 12 to x + 28, and
        // 6 covers x + 17 to x + 23.
        I w = active ? 16 : 6;
        draw::rounded(painter, rect(x + 20 - w / 2, B + 41, w, 3), active ? accent : rgba(0x8C8C92FF), 2);
    }
    // The tooltip is held back while a panel or Start is open, because it appears above the
    // taskbar, where those surfaces are.
    if (hover && !context.panel && !context.launcher_open) {
        I tw = text::metrics::text_width(painter.scene.typeface, draw::regular, name, 12);
        // The tooltip is the measured text plus 10 on either side, centred on the button's middle
        // at x + 20. A text width of 60 gives a box 80 wide that starts at x - 20.
        I x0 = x + 20 - (tw + 20) / 2;
        draw::shadow(painter, rect(x0 - 10, B - 43, tw + 40, 48), rgba(0x0000003C), 7, 10);
        draw::bordered(painter, rect(x0, B - 36, tw + 20, 28), rgba(0xF9F9F9FF), rgba(0x00000026), 1, 4);
        text(painter, x0, B - 30, tw + 20, name, 12, ink, draw::regular, draw::Align::Center);
    }
}

void tray(Painter& painter, const ShellContext& context)
{
    // Positions count from the right edge, so the tray stays in its corner at any width. At W =
    // 1280 the clock covers 1174 to 1266 and quick settings 1090 to 1170.
    I W = context.width, B = work_height(context);
    auto panel = open_panel(context);

    // 1. The clock.
    if (hovered(context, W - 106, B + 4, 92, 40) || panel == "calendar")
        draw::rounded(painter, rect(W - 106, B + 4, 92, 40), lit, 4);
    auto date = shared::CalendarDate::from_clock(context.clock);
    text(painter, W - 106, B + 7, 84, shared::time_of_day(context.clock), 12, ink, draw::regular, draw::Align::Right);
    text(painter, W - 106, B + 24, 84, fmt::format("{}/{}/{}", date.month, date.day, date.year), 12, ink, draw::regular,
        draw::Align::Right);
    draw::region(painter, rect(W - 106, B + 4, 92, 40), "shell:panel:calendar", "Date and time");

    // 2. Quick settings.
    if (hovered(context, W - 190, B + 4, 80, 40) || panel == "quick")
        draw::rounded(painter, rect(W - 190, B + 4, 80, 40), lit, 4);
    const auto& settings = context.settings;
    // Airplane mode is tested first, so it decides the symbol even when the Wi-Fi setting is still
    // on. The grey colour is left for the case where both are off.
    std::string_view network = settings.airplane_mode ? "airplane" : settings.wifi ? "wifi-fill" : "wifi";
    symbol(painter, network, W - 182, B + 16, 16, !settings.wifi && !settings.airplane_mode ? grey : ink);
    symbol(painter, context.level("volume") == 0 ? "volume-mute" : "volume", W - 158, B + 16, 16, ink);
    // Without a battery the symbol is left out, but the region keeps its width of 80; its label
    // changes to match.
    if (context.laptop)
        symbol(painter, "battery", W - 134, B + 16, 18, ink);
    draw::region(painter, rect(W - 190, B + 4, 80, 40), "shell:panel:quick",
        context.laptop ? "Network, volume and battery" : "Network and volume");

    // 3. and 4. Hidden icons and the show-desktop strip.
    symbol(painter, "chevron-up", W - 214, B + 18, 12, grey);
    // The arrow has no target: it is reported as disabled under this name instead of being given a
    // region.
    painter.disabled("Hidden icons");
    draw::region(painter, rect(W - 6, B, 6, 48), "shell:desktop", "Show desktop");
}

void taskbar(Painter& painter, const ShellContext& context)
{
    I W = context.width, B = work_height(context);
    // The blur comes before the translucent fill, which tints it. In the opposite order the fill
    // itself would be blurred along with what is behind the bar.
    draw::backdrop(painter, rect(0, B, W, 48), 0, 40);
    draw::box(painter, rect(0, B, W, 48), rgba(0xF3F6FADE));
    draw::box(painter, rect(0, B, W, 1), rgba(0x0000001A));

    std::vector<std::pair<std::string_view, std::string_view>> pinned;
    // Applications that are not installed are dropped before the layout, so the remaining buttons
    // close up and the row is centred on the real count.
    for (const auto& pin : pins)
        if (draw::installed(context.installed, pin.first))
            pinned.push_back(pin);
    I p = I(pinned.size());
    // The search box is 200 wide from a screen width of 1100 upward and 104 below that.
    I sw = W > 1099 ? 200 : 104;
    // Centres the group: 96 for Start, Task view and gaps, the search box, and 44 for each pin.
    // With W = 1280 and six pins, (1280 - 200 - 264 - 96) / 2 gives 360. The lower bound of 4
    // keeps Start on screen when the group is wider than the screen, so the excess runs off to the
    // right.
    I s = std::max<I>(4, (W - sw - 44 * p - 96) / 2);

    // The Start button and its logo.
    bool start_lit = context.launcher_open || hovered(context, s, B + 4, 40, 40);
    draw::rounded(painter, rect(s, B + 4, 40, 40), start_lit ? lit : draw::transparent, 4, Target { "shell:launcher", "Start" });
    // Four 11 by 11 squares with a gap of 1 form the logo, 23 wide in all. They carry no target,
    // as the button beneath already has it.
    draw::rounded(painter, rect(s + 9, B + 13, 11, 11), rgba(0x38B2FAFF), 1);
    draw::rounded(painter, rect(s + 21, B + 13, 11, 11), rgba(0x1A97F0FF), 1);
    draw::rounded(painter, rect(s + 9, B + 25, 11, 11), rgba(0x1A97F0FF), 1);
    draw::rounded(painter, rect(s + 21, B + 25, 11, 11), rgba(0x0078D7FF), 1);

    // The search box.
    draw::rounded(painter, rect(s + 46, B + 8, sw, 32), rgba(0xFFFFFFC8), 16, Target { "shell:search", "Search installed applications" });
    draw::bordered(painter, rect(s + 46, B + 8, sw, 32), draw::transparent, rgba(0x0000001E), 1, 16);
    symbol(painter, "search", s + 58, B + 16, 15, ink);
    text(painter, s + 82, B + 15, sw - 44, "Search", 13, secondary);

    // Task view.
    I t = s + sw + 52;
    // The button also stays lit while Task view is open, as the tray buttons do for their panels.
    if (hovered(context, t, B + 4, 40, 40) || open_panel(context) == "overview")
        draw::rounded(painter, rect(t, B + 4, 40, 40), lit, 4);
    draw::region(painter, rect(t, B + 4, 40, 40), "shell:overview", "Task view");
    draw::bordered(painter, rect(t + 9, B + 15, 14, 14), rgba(0x3C3C42FF), rgba(0x1E1E22FF), 1, 3);
    draw::bordered(painter, rect(t + 16, B + 19, 15, 14), rgba(0xFAFAFCFF), rgba(0x1E1E22FF), 1, 3);

    // The pinned applications.
    for (I j = 0; j < p; ++j)
        pin_button(painter, context, t + 44 + 44 * j, pinned[std::size_t(j)].first, pinned[std::size_t(j)].second);

    // Screens narrower than 760 get no tray at all, so the clock and quick settings cannot be
    // opened from the taskbar there.
    if (W > 759)
        tray(painter, context);
}

// ---- Start menu, search and power menu ----

std::vector<std::pair<std::string_view, std::string_view>> installed_rows(const ShellContext& context)
{
    // Rows keep the order of app_table, on which both the pages of the Start grid and the order of
    // search results depend. The views refer to the table, so no strings are copied.
    std::vector<std::pair<std::string_view, std::string_view>> rows;
    for (const auto& row : app_table)
        if (draw::installed(context.installed, row.first))
            rows.push_back(row);
    return rows;
}

// Fills the lower part of Start with recent files if possible, otherwise with open windows,
// otherwise with a hint. Start calls it when its height limit exceeds 470, where the heading still
// clears the footer.
void recommended(Painter& painter, const ShellContext& context, I x, I top, I mw, I mh)
{
    text(painter, x + 56, top + 372, room(mw - 112), "Recommended", 14, ink, draw::bold);
    // The number of rows that fit between top + 408 and the footer at top + mh - 64, at most
    // three. Height 640 gives 168 / 56 = 3, and 528 is the least height with room for one. At 0
    // rows no file or window tiles are drawn.
    I r2 = mh < 528 ? 0 : std::min<I>(3, (mh - 472) / 56);
    I half = (mw - 80) / 2;
    // Items run left to right in two columns, then down: item 3 is in the second column of the
    // second row, at x + 40 + half and top + 464.
    auto item = [&](I i) { return std::pair<I, I>(x + 40 + (i % 2) * half, top + 408 + (i / 2) * 56); };

    // Recent files open in the editor, so without it the list would offer targets that cannot be
    // launched, and the windows are shown instead.
    if (draw::installed(context.installed, "editor") && r2 >= 1 && !context.recents.empty()) {
        // Two items per row, limited by what exists: three rows and four files give four tiles.
        I count = std::min<I>(2 * r2, I(context.recents.size()));
        for (I i = 0; i < count; ++i) {
            const auto& path = context.recents[std::size_t(i)];
            auto [ix, iy] = item(i);
            if (hovered(context, ix, iy, half, 52))
                tile_box(painter, ix, iy, half, 52, rgba(0xFFFFFFAA));
            auto name = basename(path);
            // The target holds the full path, while the label and the tile show the last
            // component.
            draw::region(painter, rect(ix, iy, half, 52), fmt::format("shell:launch:editor/{}", path), fmt::format("Open {}", name));
            symbol(painter, "document", ix + 18, iy + 12, 26, rgba(0x606E80FF));
            // The second line is the folder, the part before the last '/'. A path without one
            // leaves that line empty, since npos must not be used as a length here.
            auto slash = path.rfind('/');
            text(painter, ix + 58, iy + 9, half - 70, name, 12, ink);
            text(painter, ix + 58, iy + 27, half - 70, slash == std::string::npos ? std::string_view() : std::string_view(path).substr(0, slash),
                12, secondary);
        }
    } else if (context.windows.empty()) {
        painter.paragraph(draw::coordinate(x + 56), draw::coordinate(top + 408), width_of(room(mw - 112)), "Files you open will appear here.",
            13, secondary);
    } else if (r2 >= 1) {
        I count = std::min<I>(2 * r2, I(context.windows.size()));
        for (I i = 0; i < count; ++i) {
            // Windows are read from the end of the list, so the first tile is the last entry. The
            // index is in range because count never exceeds the list's size.
            const auto& view = context.windows[context.windows.size() - 1 - std::size_t(i)];
            auto [ix, iy] = item(i);
            if (hovered(context, ix, iy, half, 52))
                tile_box(painter, ix, iy, half, 52, rgba(0xFFFFFFAA));
            painter.platform_icon(rect(ix + 14, iy + 10, 32, 32), "windows", view.app, window_target(view, "focus"), view.title);
            draw::region(painter, rect(ix, iy, half, 52), window_target(view, "focus"), fmt::format("Switch to {}", view.title));
            text(painter, ix + 58, iy + 9, half - 70, window_title(view), 12, ink);
            text(painter, ix + 58, iy + 27, half - 70, view.minimized ? "Minimized" : "Open now", 12, secondary);
        }
    }
}

void start_menu(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    // The limits leave 12 at either side, and 60 below plus 12 above. At H = 800 the panel is 640
    // high and starts at 100; at H = 600 it shrinks to 528 and starts at 12.
    I mw = std::min<I>(642, room(W - 24)), mh = std::min<I>(640, room(H - 72));
    I x = (W - mw) / 2, top = H - mh - 60;
    flyout(painter, rect(x, top, mw, mh));

    // 1. The search box, the heading and All apps.
    draw::bordered(painter, rect(x + 32, top + 28, mw - 64, 36), rgba(0xFFFFFFEB), rgba(0x00000022), 1, 18);
    // The field is a button drawn as an input: it leads to the search panel, where the typed text
    // is shown.
    draw::region(painter, rect(x + 32, top + 28, mw - 64, 36), "shell:search", "Search apps");
    symbol(painter, "search", x + 46, top + 38, 16, secondary);
    text(painter, x + 74, top + 37, (mw - 64) - 60, "Search for apps, settings, and documents", 13, secondary);
    text(painter, x + 56, top + 92, 180, "Pinned", 14, ink, draw::bold);
    // Narrow screens, up to a width of 444, leave the button out so that it does not crowd the
    // heading on the same line.
    if (W - 24 > 420) {
        bool hover = hovered(context, x + mw - 136, top + 86, 84, 28);
        draw::rounded(painter, rect(x + mw - 136, top + 86, 84, 28), rgba(hover ? 0xFFFFFFEB : 0xFFFFFFBE), 4,
            Target { "shell:search", "All apps" });
        draw::bordered(painter, rect(x + mw - 136, top + 86, 84, 28), draw::transparent, hairline, 1, 4);
        text(painter, x + mw - 126, top + 92, 60, "All apps", 12, ink);
        symbol(painter, "chevron-right", x + mw - 70, top + 95, 10, ink);
    }

    // 2. The pinned grid, one page of it, and the page dots.
    I c = W - 24 > 459 ? 6 : 4, cellw = (mw - 64) / c;
    // Rows of 78 have to fit between top + 124 and the footer, 188 less than the panel's height. A
    // height of 266 gives exactly one row; below it the quotient would be 0, so 1 is fixed, which
    // also keeps n from being a zero divisor in the page count.
    I r = H - 72 > 265 ? std::min<I>(3, (mh - 188) / 78) : 1, n = r * c;
    auto apps = installed_rows(context);
    I N = I(apps.size());
    // The page count is N / n rounded up: 20 applications at 18 per page give 37 / 18 = 2. No
    // applications still count as one page, so P - 1 is never negative. The stored page is capped
    // at the last one, as it may be too high after the window shrinks or applications disappear.
    I P = std::max<I>(1, (N + n - 1) / n), k = std::min<I>(context.home_page, P - 1);
    if (P > 1) {
        for (I i = 0; i < P; ++i) {
            I yd = top + 157 + 18 * i;
            // The click area is 14 by 14, larger than the dot it surrounds. Both dot sizes share
            // its centre, so changing page does not shift them.
            draw::rounded(painter, rect(x + mw - 30, yd - 7, 14, 14), draw::transparent, 7,
                Target { fmt::format("shell:home-page:{}", i), fmt::format("Pinned page {} of {}", i + 1, P) });
            if (i == k)
                draw::rounded(painter, rect(x + mw - 27, yd - 4, 8, 8), ink, 4);
            else
                draw::rounded(painter, rect(x + mw - 26, yd - 3, 6, 6), secondary, 3);
        }
    }
    // The loop ends at the page's last cell or the last application, whichever comes first. With
    // 20 applications, the second page of 18 holds entries 18 and 19.
    for (I j = 0; j < n && k * n + j < N; ++j) {
        auto [id, name] = apps[std::size_t(k * n + j)];
        I cx = x + 32 + (j % c) * cellw, cy = top + 124 + (j / c) * 78;
        if (hovered(context, cx + 2, cy, cellw - 4, 74))
            tile_box(painter, cx + 2, cy, cellw - 4, 74, rgba(0xFFFFFFAA));
        auto launch = fmt::format("shell:launch:{}", id);
        painter.platform_icon(rect(cx + (cellw - 36) / 2, cy + 10, 36, 36), "windows", id, launch, std::string(name));
        // The region repeats the icon's target over the whole tile, so that the label and margins
        // respond as well.
        draw::region(painter, rect(cx + 2, cy, cellw - 4, 74), launch, std::string(name));
        text(painter, cx, cy + 51, cellw, name, 12, ink, draw::regular, draw::Align::Center);
    }

    // 3. Recommended files or windows.
    if (H - 72 > 470)
        recommended(painter, context, x, top, mw, mh);

    // 4. The footer: the account and the power button.
    draw::box(painter, rect(x + 1, H - 124, mw - 2, 63), rgba(0x0000000A));
    draw::box(painter, rect(x + 1, H - 124, mw - 2, 1), hairline);
    if (hovered(context, x + 52, H - 112, 168, 40))
        tile_box(painter, x + 52, H - 112, 168, 40, rgba(0xFFFFFFAA));
    draw::rounded(painter, rect(x + 56, H - 108, 32, 32), rgba(0xCBD6E4FF), 16);
    symbol(painter, "person", x + 63, H - 101, 18, rgba(0x506074FF));
    text(painter, x + 98, H - 100, 110, context.user, 12, ink);
    draw::region(painter, rect(x + 52, H - 112, 168, 40), "shell:settings", fmt::format("Account settings for {}", context.user));
    if (hovered(context, x + mw - 92, H - 112, 40, 40))
        tile_box(painter, x + mw - 92, H - 112, 40, 40, rgba(0xFFFFFFAA));
    symbol(painter, "power", x + mw - 80, H - 100, 16, ink);
    draw::region(painter, rect(x + mw - 92, H - 112, 40, 40), "shell:panel:power", "Power");
}

void search_panel(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    // The same width and bottom edge as Start, but at most 520 high, so switching between the two
    // leaves the base in place.
    I mw = std::min<I>(642, room(W - 24)), mh = std::min<I>(520, room(H - 72));
    I x = (W - mw) / 2, y = H - 60 - mh;
    flyout(painter, rect(x, y, mw, mh));

    // 1. and 2. The field with its placeholder or text and caret.
    draw::bordered(painter, rect(x + 24, y + 24, mw - 48, 38), draw::white, rgba(0x00000022), 1, 19);
    draw::region(painter, rect(x + 24, y + 24, mw - 48, 38), "shell:search", "Search box");
    // The accent line lies in the last 2 of the field's 38 height and is 18 shorter at either end,
    // to stay clear of the rounded corners.
    draw::rounded(painter, rect(x + 42, y + 60, (mw - 48) - 36, 2), accent, 1);
    symbol(painter, "search", x + 38, y + 35, 16, secondary);
    if (context.search.empty()) {
        text(painter, x + 66, y + 34, (mw - 48) - 60, "Type here to search", 14, secondary);
    } else {
        // text returns the width it used, which puts the caret just behind the last character
        // shown.
        I used = text(painter, x + 66, y + 34, (mw - 48) - 60, context.search, 14, ink);
        draw::box(painter, rect(x + 67 + used, y + 34, 1, 18), ink);
    }

    // 3. to 5. The matching applications, the first highlighted.
    text(painter, x + 32, y + 84, room(mw - 64), "Apps", 13, ink, draw::bold);
    // The query and the display name are compared in lower case, with ASCII rules. The id is
    // compared as it stands, so a query can also match an id that differs from the name.
    auto query = ascii::to_lower(context.search);
    // Counts the rows drawn, not the applications examined: a skipped application does not advance
    // it, so the results stay without gaps.
    I i = 0;
    for (const auto& [id, name] : installed_rows(context)) {
        // An empty query accepts every installed application, which makes the panel list them as
        // soon as it opens.
        if (!query.empty() && ascii::to_lower(name).find(query) == std::string::npos && id.find(query) == std::string_view::npos)
            continue;
        // Stops after seven rows or when the next one would leave less than 4 below it. In terms
        // of panel height the test is 158 + 46 * i > mh: at 520 all seven fit, at 400 the row with
        // i = 6 would need 434, so six are drawn.
        if (i == 7 || y + 158 + 46 * i > H - 60)
            break;
        I ry = y + 112 + 46 * i;
        // The first match is framed even without hover, which marks it as the leading result while
        // typing.
        if (i == 0 || hovered(context, x + 24, ry, mw - 48, 42))
            tile_box(painter, x + 24, ry, mw - 48, 42, rgba(0xFFFFFFBE));
        auto launch = fmt::format("shell:launch:{}", id);
        painter.platform_icon(rect(x + 36, ry + 7, 28, 28), "windows", id, launch, std::string(name));
        draw::region(painter, rect(x + 24, ry, mw - 48, 42), launch, std::string(name));
        text(painter, x + 78, ry + 5, room(mw - 180), name, 13, ink);
        text(painter, x + 78, ry + 22, room(mw - 180), "App", 11, secondary);
        ++i;
    }
}

// Rows of the power menu, the context menu and the editor's menus.
struct Row {
    std::string_view symbol;
    std::string label;
    std::string target;
    std::string note; // the right-hand text of the editor's menus
};

void power_menu(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    // Repeats the width and left edge of start_menu, since the menu is placed relative to the
    // power button there. The two calculations must change together.
    I mw = std::min<I>(642, room(W - 24)), sx = (W - mw) / 2;
    I px = W - 220 < 5 ? 4 : W - 220;
    // Centres the 216 wide menu over Start's power button unless the screen edge is nearer. At W =
    // 1280, sx + mw is 961, so px is 781; the menu's middle at 889 is also that of the button,
    // which covers 869 to 909.
    px = std::min(px, sx + mw - 180);
    // Below this limit the previous step would give less than 4 and push the menu over the left
    // edge of the screen.
    if (sx + mw < 184)
        px = 4;
    // Three rows of 36 plus 4 above and below make 116, ending at H - 60 like the other taskbar
    // panels. A further row would have to change the height, the top and the loop's bound.
    flyout(painter, rect(px, H - 176, 216, 116));
    const Row rows[] = {
        { "lock", "Lock", "shell:power:lock", "" },
        { "reload", "Restart", "shell:power:restart", "" },
        { "power", "Shut down", "shell:power:off", "" },
    };
    for (I i = 0; i < 3; ++i) {
        const auto& row = rows[i];
        hover_box(painter, context, px + 4, H - 172 + 36 * i, 208, 36);
        symbol(painter, row.symbol, px + 16, H - 162 + 36 * i, 16, ink);
        text(painter, px + 46, H - 163 + 36 * i, 154, row.label, 13, ink);
        draw::region(painter, rect(px + 4, H - 172 + 36 * i, 208, 36), row.target, row.label);
    }
}

// ---- Quick settings, notifications and calendar ----

void quick_settings(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    I pw = std::min<I>(360, room(W - 24)), ph = std::min<I>(392, room(H - 72));
    // The panel sits in the lower right corner, 12 from the side and 12 above the taskbar.
    I x = W - pw - 12, y = H - ph - 60;
    flyout(painter, rect(x, y, pw, ph));

    // 2. The tiles, three to a row.
    static constexpr draw::Switch tiles[] = {
        { "wifi", "Wi-Fi", "wifi" },
        { "bluetooth", "Bluetooth", "bluetooth" },
        { "airplane", "Airplane mode", "airplane_mode" },
        { "leaf", "Energy saver", "battery_saver" },
        { "night-light", "Night light", "night_light" },
        { "hotspot", "Mobile hotspot", "hotspot" },
    };
    // Three tiles with two gaps and two margins of 12 fill the width: 360 gives tiles of 104 at x
    // + 12, x + 128 and x + 244.
    I tw = (pw - 48) / 3;
    for (I i = 0; i < I(std::size(tiles)); ++i) {
        const auto& tile = tiles[i];
        // Division and remainder by 3 give row and column: tile 4 lies in the second row and
        // second column, at y + 116.
        I tx = x + 12 + (i % 3) * (tw + 12), ty = y + 24 + (i / 3) * 92;
        // The setting is looked up by its key; a key without a flag is drawn as off. The same key
        // goes into the toggle target, so the state shown and the state switched belong together.
        bool on = context.settings.flag(tile.key).value_or(false);
        bool hover = hovered(context, tx, ty, tw, 48);
        auto fill = on ? rgba(hover ? 0x006ED2FF : 0x005FB8FF) : rgba(hover ? 0xFFFFFFEB : 0xFFFFFFBE);
        draw::rounded(painter, rect(tx, ty, tw, 48), fill, 4,
            Target { fmt::format("shell:toggle:{}", tile.key), fmt::format("{}, {}", tile.label, on ? "on" : "off") });
        draw::bordered(painter, rect(tx, ty, tw, 48), draw::transparent, rgba(on ? 0x00000028 : 0x00000016), 1, 4);
        symbol(painter, tile.symbol, tx + (pw - 48) / 6 - 8, ty + 16, 16, on ? draw::white : ink);
        text(painter, tx, ty + 56, tw, tile.label, 12, ink, draw::regular, draw::Align::Center);
    }

    // 3. The sliders, twenty steps of 5 each.
    struct Slider {
        std::string_view symbol;
        std::string_view level;
        std::string_view label;
    };
    // The track starts at x + 60 and leaves 36 on the right, so it is 264 long in a 360 wide
    // panel.
    I tl = pw - 96;
    I i = 0;
    for (const auto& slider : { Slider { "sun", "brightness", "Brightness" }, Slider { "volume", "volume", "Volume" } }) {
        I sy = y + 222 + 48 * i, v = context.level(slider.level);
        // A volume of 0 swaps in the muted symbol, as the tray does; brightness keeps its own
        // symbol at any level.
        symbol(painter, slider.level == "volume" && v == 0 ? "volume-mute" : slider.symbol, x + 24, sy, 16, ink);
        draw::rounded(painter, rect(x + 60, sy + 6, tl, 4), rgba(0x0000005A), 2);
        // Level 50 on a track of 264 fills 132. A result below 2 is drawn as 1, so that a
        // rectangle of zero width is not requested at level 0.
        I f = std::min<I>(100, v) * tl / 100;
        draw::rounded(painter, rect(x + 60, sy + 6, f < 2 ? 1 : f, 4), accent, 2);
        // The slider is not dragged: twenty invisible boxes lie along the track, and clicking one
        // sets its fixed value. The first sets 5 and the last 100, so 0 cannot be chosen here.
        for (I k = 0; k < 20; ++k) {
            // Both ends are computed from the full length rather than by adding a rounded step, so
            // rounding does not add up: on 264 the steps are 13 or 14 wide and the last ends
            // exactly at 264. The boxes are widened by 1 on either side, leaving no gap between
            // neighbours.
            I from = k * tl / 20, to = (k + 1) * tl / 20;
            draw::box(painter, rect(x + 59 + from, sy - 6, to - from + 2, 24), draw::transparent,
                Target { fmt::format("shell:set:{}:{}", slider.level, 5 * (k + 1)), fmt::format("{} {}%", slider.label, 5 * (k + 1)) });
        }
        I knob = x + 60 + v * tl / 100;
        // The white disc, its outline and the accent dot share one centre; 10 and 6 are their
        // radii.
        draw::rounded(painter, rect(knob - 10, sy - 2, 20, 20), draw::white, 10);
        draw::bordered(painter, rect(knob - 10, sy - 2, 20, 20), draw::transparent, rgba(0x00000028), 1, 10);
        draw::rounded(painter, rect(knob - 6, sy + 2, 12, 12), accent, 6);
        ++i;
    }

    // 4. The footer: battery, settings and the disabled edit button.
    draw::box(painter, rect(x + 1, H - 108, pw - 2, 47), rgba(0x0000000A));
    draw::box(painter, rect(x + 1, H - 108, pw - 2, 1), hairline);
    // Desktop machines leave the left of the footer empty. The gear and edit symbols are placed
    // from the right edge, so they do not move.
    if (context.laptop) {
        hover_box(painter, context, x + 12, H - 102, 150, 36);
        symbol(painter, "battery", x + 22, H - 94, 20, ink);
        text(painter, x + 50, H - 93, 104, context.settings.battery_saver ? "Energy saver" : "Plugged in", 12, ink);
        draw::region(painter, rect(x + 12, H - 102, 150, 36), "shell:settings", "Power and battery settings");
    }
    hover_box(painter, context, W - 64, H - 102, 36, 36);
    symbol(painter, "gear", W - 54, H - 92, 16, ink);
    draw::region(painter, rect(W - 64, H - 102, 36, 36), "shell:settings", "All settings");
    symbol(painter, "edit", W - 94, H - 92, 16, dimmed);
    painter.disabled("Edit quick settings");
}

// Draws the box above the calendar, using the calendar's left edge, width and height. It ends at
// py - 12, so the gap between the two panels is 12, and it starts at py - 112, which is why
// calendar checks for room first.
void notifications(Painter& painter, const ShellContext& context, I px, I pw, I ph)
{
    I W = context.width, H = context.height, py = H - ph - 60;
    flyout(painter, rect(px, H - ph - 172, pw, 100));
    text(painter, px + 18, H - ph - 158, 200, "Notifications", 13, ink, draw::bold);
    bool dnd = context.settings.do_not_disturb;
    // The label includes the current state, while the target is the same toggle in both cases.
    draw::rounded(painter, rect(W - 58, H - ph - 162, 32, 32), dnd ? accent : rgba(0xFFFFFFBE), 4,
        Target { "shell:toggle:do_not_disturb", fmt::format("Do not disturb, {}", dnd ? "on" : "off") });
    draw::bordered(painter, rect(W - 58, H - ph - 162, 32, 32), draw::transparent, hairline, 1, 4);
    symbol(painter, dnd ? "dnd" : "bell", W - 50, H - ph - 154, 16, dnd ? draw::white : ink);
    if (context.notices.empty()) {
        text(painter, px, py - 60, pw, dnd ? "Notifications are silenced" : "No new notifications", 13, secondary, draw::regular,
            draw::Align::Center);
        // Leaving here also skips the button at the end, as there is nothing to mark as read.
        return;
    }
    // The box has room for two notices, the first two of the list, 30 apart.
    for (std::size_t k = 0; k < std::min<std::size_t>(2, context.notices.size()); ++k) {
        const auto& notice = context.notices[k];
        I ry = py - 68 + 30 * I(k);
        hover_box(painter, context, px + 12, ry, pw - 24, 28);
        draw::image(painter, rect(px + 16, ry + 5, 18, 18), fmt::format("icon/windows/{}", notice.app));
        text(painter, px + 42, ry + 6, pw - 114, notice.title, 12, ink);
        if (!notice.seen)
            draw::rounded(painter, rect(W - 85, ry + 11, 6, 6), accent, 3);
        // The target names the notice by its position in context.notices, counted from 0, and not
        // by an id of its own.
        draw::region(painter, rect(px + 12, ry, pw - 24, 28), fmt::format("shell:notice:{}", k), notice.title);
    }
    hover_box(painter, context, W - 128, H - ph - 162, 62, 32);
    text(painter, W - 128, H - ph - 154, 62, "Clear all", 12, ink, draw::regular, draw::Align::Center);
    draw::region(painter, rect(W - 128, H - ph - 162, 62, 32), "shell:notifications:seen", "Mark all as read");
}

void calendar(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    I pw = std::min<I>(336, room(W - 24)), ph = std::min<I>(388, room(H - 72));
    I px = W - pw - 12, py = H - ph - 60;
    auto today = shared::CalendarDate::from_clock(context.clock);
    // Two dates are needed: today for the heading and the highlighted day, and the browsed month
    // for the grid. An offset of 0 makes them the same month.
    auto shown = shared::CalendarDate::shifted_months(context.clock, context.month_offset);
    bool shifted = context.month_offset != 0;
    // Without the calendar application, the links that launch it are replaced by a disabled arrow
    // or left out, but the month grid still works.
    bool available = draw::installed(context.installed, "calendar");

    // 6. The notifications above the calendar, when there is room.
    if (py >= 151)
        notifications(painter, context, px, pw, ph);

    // 7. The calendar.
    flyout(painter, rect(px, py, pw, ph));
    text(painter, px + 18, py + 16, pw - 60, long_date(today), 14, ink);
    if (available) {
        hover_box(painter, context, px + 12, py + 10, pw - 24, 32);
        symbol(painter, "chevron-down", W - 46, py + 19, 12, secondary);
        draw::region(painter, rect(px + 12, py + 10, pw - 24, 32), "shell:launch:calendar", "Open Calendar");
    } else {
        symbol(painter, "chevron-down", W - 46, py + 19, 12, dimmed);
        painter.disabled("Expand agenda");
    }
    draw::box(painter, rect(px + 1, py + 50, pw - 2, 1), hairline);
    // The way back to the current month is offered only while another month is shown, on the
    // month's title itself.
    if (shifted) {
        hover_box(painter, context, px + 12, py + 58, 176, 26);
        draw::region(painter, rect(px + 12, py + 58, 176, 26), "shell:month:today",
            fmt::format("Back to {} {}", shared::month_name(today), today.year));
    }
    text(painter, px + 18, py + 64, 164, fmt::format("{} {}", shared::month_name(shown), shown.year), 13, ink, draw::bold);
    hover_box(painter, context, W - 82, py + 58, 28, 26);
    hover_box(painter, context, W - 54, py + 58, 28, 26);
    symbol(painter, "chevron-up", W - 74, py + 66, 12, ink);
    symbol(painter, "chevron-down", W - 46, py + 66, 12, ink);
    draw::region(painter, rect(W - 82, py + 58, 28, 26), "shell:month:prev", "Previous month");
    draw::region(painter, rect(W - 54, py + 58, 28, 26), "shell:month:next", "Next month");

    I cellw = (pw - 24) / 7;
    static constexpr std::string_view heads[] = { "Su", "Mo", "Tu", "We", "Th", "Fr", "Sa" };
    for (I i = 0; i < 7; ++i)
        text(painter, px + 12 + i * cellw, py + 98, cellw, heads[i], 12, ink, draw::regular, draw::Align::Center);
    // Days are placed by a running cell number that starts at the weekday of the first, with
    // Sunday as column 0. If the month starts on a Wednesday, day 1 has p = 3, and day 5 has p =
    // 7, which begins the second row. A 31-day month starting on a Saturday reaches p = 36, the
    // sixth row.
    for (I d = 1; d <= I(shown.days); ++d) {
        I p = d - 1 + I(shown.first_weekday);
        I x = px + 12 + (p % 7) * cellw, y = py + 128 + (p / 7) * 40;
        // Days for which the context gives no target are plain text. The target is moved out of
        // the optional, so it must not be read again after this.
        if (auto target = context.open_day(std::uint32_t(d))) {
            draw::raised_region(painter, rect(x, y - 8, cellw, 36), std::move(*target), fmt::format("{} {}", shared::month_name(shown), d));
        }
        // The day number alone is not enough, as other months have it too, so the mark is limited
        // to an offset of 0.
        bool is_today = !shifted && d == I(today.day);
        // Half a cell minus the radius of 17 centres the disc: a 336 wide panel has a half cell of
        // 156 / 7 = 22, so it starts at x + 5. It is drawn before the number, which then turns
        // white.
        if (is_today)
            draw::rounded(painter, rect(x + ((pw - 24) / 2) / 7 - 17, y - 8, 34, 34), accent, 17);
        text(painter, x, y, cellw, fmt::format("{}", d), 13, is_today ? draw::white : ink, draw::regular, draw::Align::Center);
    }
    if (available) {
        hover_box(painter, context, px + 12, H - 100, pw - 24, 30, rgba(0x0000000C));
        draw::region(painter, rect(px + 12, H - 100, pw - 24, 30), "shell:launch:calendar", "Open calendar");
        text(painter, px + 20, H - 94, pw - 40, "Open Calendar", 13, accent);
    }
}

// ---- Task view ----

void desktops_strip(Painter& painter, const ShellContext& context)
{
    I W = context.width, B = work_height(context);
    // At least one card is drawn even if the count is 0; the "more" test below still uses the
    // count as given.
    I count = context.workspaces, k = std::max<I>(1, count);
    bool more = count < 8;
    // Half the row's width, with 96 wide cards, gaps of 8 and, when another desktop may be added,
    // the card for it. Two desktops at W = 1280 give (3 * 104 - 8) / 2 = 152, so the row covers
    // 488 to 792.
    I half = ((k + (more ? 1 : 0)) * 104 - 8) / 2, x0 = W / 2 - half;
    // Minimized windows are left out, as the count decides how many small window shapes the
    // current card shows.
    I v = std::ranges::count_if(context.windows, [](const WindowView& view) { return !view.minimized; });

    // The desktop state holds at most eight desktops; a larger hostile count draws only
    // the cards that reach into the screen.
    auto [first, last] = draw::visible_slots(x0, 104, 96, k, W, 8);
    for (I i = first; i < last; ++i) {
        I x = x0 + 104 * i;
        // Desktops are counted from 0 in the context and in targets, but from 1 in labels:
        // "Desktop 1" has the target "shell:workspace:0".
        bool current = i == I(context.workspace);
        auto label = fmt::format("Desktop {}", i + 1);
        auto fill = current ? 0xFFFFFF46 : hovered(context, x, B - 74, 96, 54) ? 0xFFFFFF2C : 0xFFFFFF16;
        draw::rounded(painter, rect(x, B - 74, 96, 54), rgba(fill), 4, Target { fmt::format("shell:workspace:{}", i), label });
        draw::bordered(painter, rect(x, B - 74, 96, 54), draw::transparent, current ? draw::white : rgba(0xFFFFFF3C), 1, 4);
        text(painter, x, B - 96, 96, label, 12, current ? draw::white : rgba(0xFFFFFF96));
        // The other cards end here; the window shapes and the close button belong to the current
        // one.
        if (!current)
            continue;
        for (I j = 0; j < std::min<I>(3, v); ++j)
            draw::rounded(painter, rect(x + 10 + 26 * j, B - 60, 20, 26), rgba(0xFFFFFFAA), 2);
        // The last remaining desktop gets no close button.
        if (k > 1) {
            draw::rounded(painter, rect(x + 76, B - 82, 20, 20), rgba(0x3C3C40FF), 10,
                Target { "shell:workspace:close", fmt::format("Close {}", label) });
            symbol(painter, "close", x + 81, B - 77, 10, draw::white);
        }
    }

    // The card for a new desktop takes the slot after the last one. At eight or more desktops it
    // stays visible but is dimmed, has no target and is reported as disabled.
    I x = x0 + 104 * k;
    if (more) {
        draw::rounded(painter, rect(x, B - 74, 96, 54), rgba(hovered(context, x, B - 74, 96, 54) ? 0xFFFFFF2C : 0xFFFFFF12), 4,
            Target { "shell:workspace:new", "New desktop" });
        draw::bordered(painter, rect(x, B - 74, 96, 54), draw::transparent, rgba(0xFFFFFF32), 1, 4);
        text(painter, x, B - 96, 96, "New desktop", 12, rgba(0xFFFFFFBE));
        symbol(painter, "plus", x + 40, B - 55, 16, draw::white);
    } else {
        draw::bordered(painter, rect(x, B - 74, 96, 54), rgba(0xFFFFFF12), rgba(0xFFFFFF32), 1, 4);
        text(painter, x, B - 96, 96, "New desktop", 12, rgba(0xFFFFFF78));
        symbol(painter, "plus", x + 40, B - 55, 16, rgba(0xFFFFFF78));
        painter.disabled("New desktop");
    }
}

void task_view(Painter& painter, const ShellContext& context)
{
    I W = context.width, B = work_height(context);
    // The scene ends at the taskbar's top edge, so the bar, which chrome draws afterwards, remains
    // usable while Task view is open.
    draw::backdrop(painter, rect(0, 0, W, B), 0, 36);
    draw::box(painter, rect(0, 0, W, B), rgba(0x181C2878));
    // The closing region covers the whole area and must come before the cards and the desktop
    // strip, whose own regions are laid over it.
    draw::region(painter, rect(0, 0, W, B), "shell:dismiss", "Close Task view");

    I n = I(context.windows.size());
    if (n == 0) {
        text(painter, 0, B / 2 - 40, W, "No open windows", 16, draw::white, draw::regular, draw::Align::Center);
    } else {
        // Up to six windows in at most three columns. One or two windows get as many columns,
        // which keeps them centred, and c is at least 1 here because the empty list was handled
        // above.
        I shown = std::min<I>(n, 6), c = std::min<I>(3, shown);
        // cp is the column pitch; the card is 24 narrower, and the 12 added to x0 splits that gap
        // evenly. One window at W = 1280 gets x0 = 462 and a card 356 wide, up to 818, centred on
        // 640.
        I cp = std::min<I>(380, (W - 96) / c), x0 = (W - cp * c) / 2 + 12;
        for (I i = 0; i < shown; ++i) {
            I x = x0 + (i % c) * cp, y0 = (i / c) * 250;
            // A card ends at y0 + 286 and must stay above B - 110, where the desktop strip's zone
            // begins. At H = 800 the second row ends at 536 and the limit is 642; at H = 600 the
            // limit is 442, so one row is left. Later cards lie no higher, so the loop can stop.
            if (B - 110 < y0 + 286)
                break;
            // Cards start with the last entry of the list, as the windows under Recommended do, so
            // beyond six windows the earliest entries are the ones left out.
            const auto& view = context.windows[std::size_t(n - 1 - i)];
            auto icon = fmt::format("icon/windows/{}", view.app);
            draw::shadow(painter, rect(x - 20, y0 + 60, cp + 16, 254), rgba(0x0000006E), 14, 20);
            draw::bordered(painter, rect(x, y0 + 72, cp - 24, 214), rgba(0xF9F9F9FF), view.focused ? accent : rgba(0xFFFFFF3C), 1, 8);
            draw::rounded(painter, rect(x + 1, y0 + 73, cp - 26, 32), rgba(0xE8EEF6FF), 7);
            draw::image(painter, rect(x + 10, y0 + 81, 16, 16), icon);
            text(painter, x + 34, y0 + 81, cp - 74,
                fmt::format("{} — {}", window_title(view), app_label(view.app).value_or(view.app)), 12, ink);
            draw::image(painter, rect(x + (cp - 24) / 2 - 28, y0 + 164, 56, 56), icon);
            draw::region(painter, rect(x, y0 + 72, cp - 24, 214), window_target(view, "focus"), fmt::format("Switch to {}", view.title));
        }
    }
    desktops_strip(painter, context);
}

// ---- Context menu, About panel and the editor's menus ----

void context_menu(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    // The screen's third is passed as the position to use when the context has no anchor for the
    // menu.
    auto anchor = draw::menu_anchor(context, W / 3, H / 3);
    // Keeps the 240 wide menu 4 inside either side: at W = 1280 an anchor at 1200 becomes 1036.
    // The lower limit allows for the menu's 152, the taskbar's 48 and a further 20.
    I mx = limit(anchor.first, 4, W - 244), my = limit(anchor.second, 4, H - 220);
    // Four rows of 36 plus 4 above and below give 152; this figure, the limit above and the loop's
    // bound depend on the number of rows.
    flyout(painter, rect(mx, my, 240, 152));
    const Row rows[] = {
        { "grid-view", "View", "shell:panel:overview", "" },
        { "folder", "Open File Explorer", "shell:launch:files", "" },
        { "terminal", "Open in Terminal", "shell:launch:terminal", "" },
        { "display", "Display settings", "shell:settings", "" },
    };
    for (I i = 0; i < 4; ++i) {
        const auto& row = rows[i];
        hover_box(painter, context, mx + 4, my + 4 + 36 * i, 232, 36);
        symbol(painter, row.symbol, mx + 16, my + 14 + 36 * i, 16, ink);
        text(painter, mx + 46, my + 13 + 36 * i, 178, row.label, 13, ink);
        draw::region(painter, rect(mx + 4, my + 4 + 36 * i, 232, 36), row.target, row.label);
    }
}

void about_panel(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    I mw = std::min<I>(560, room(W - 24)), mh = std::min<I>(360, room(H - 72));
    // Centres the panel in the space above the taskbar, not on the whole screen: at H = 800 it is
    // 360 high and starts at 196, with 196 free above and below it.
    I x = (W - mw) / 2, y = (H - mh - 48) / 2;
    flyout(painter, rect(x, y, mw, mh));

    symbol(painter, "gear", x + 16, y + 12, 14, ink);
    text(painter, x + 38, y + 11, 200, "Settings", 12, ink);
    // The hover result is kept because it decides two things: the red background and the symbol's
    // change to white, drawn on top of it.
    bool over_close = hovered(context, x + mw - 46, y + 1, 45, 32);
    if (over_close)
        draw::rounded(painter, rect(x + mw - 46, y + 1, 45, 32), rgba(0xC42B1CFF), 7);
    symbol(painter, "close", x + mw - 29, y + 11, 11, over_close ? draw::white : ink);
    draw::region(painter, rect(x + mw - 46, y + 1, 45, 32), "shell:dismiss", "Close Settings");

    text(painter, x + 32, y + 52, mw - 64, "System  ›  About", 20, ink, draw::bold);
    draw::bordered(painter, rect(x + 32, y + 100, mw - 64, 150), rgba(0xFFFFFFC8), hairline, 1, 6);
    // The values own their text, since two of them are formatted here and must live until the loop
    // has drawn them.
    const std::pair<std::string_view, std::string> rows[] = {
        { "Device name", "alice-pc" },
        { "Edition", "Windows 11 Pro" },
        { "Display", fmt::format("{} × {}", W, H) },
        { "Open windows", fmt::format("{}", context.windows.size()) },
    };
    for (I i = 0; i < 4; ++i) {
        I ry = y + 114 + 33 * i;
        // The link is tied to the position of "Open windows" in the table, so reordering the rows
        // must change this index too.
        bool linked = i == 3;
        if (linked) {
            hover_box(painter, context, x + 40, ry - 5, mw - 80, 30, rgba(0x0000000C));
            draw::region(painter, rect(x + 40, ry - 5, mw - 80, 30), "shell:overview", "Show open windows");
        }
        text(painter, x + 50, ry, 160, rows[i].first, 13, secondary);
        text(painter, x + 222, ry, mw - 272, rows[i].second, 13, linked ? accent : ink);
    }

    draw::rounded(painter, rect(x + 32, y + mh - 56, 120, 32), accent, 4, Target { "shell:launcher", "Open Start" });
    text(painter, x + 32, y + mh - 49, 120, "Open Start", 13, draw::white, draw::regular, draw::Align::Center);
}

void editor_menu(Painter& painter, const ShellContext& context, std::string_view name)
{
    // The menu hangs from the editor window that has the focus. Without one there is no place for
    // it, so nothing is drawn, even if the panel is still named in the context.
    auto found = std::ranges::find_if(context.windows, [](const WindowView& view) { return view.focused && view.app == "editor"; });
    if (found == context.windows.end())
        return;
    const auto& view = *found;
    I fx = view.frame.x, fy = view.frame.y, fw = view.frame.width;
    const auto& settings = context.settings;
    auto on_off = [](bool on) { return std::string(on ? "On" : "Off"); };

    // The branches below fill in the rows and the left edge; the height and the drawing loop
    // follow from the number of rows, so adding an item needs no other change.
    std::vector<Row> rows;
    I mx = 0;
    if (name == "file") {
        rows = { { "", "New window", "shell:new", "Ctrl+N" }, { "", "Save", "shell:save", "Ctrl+S" },
            { "", "Close window", window_target(view, "close"), "Ctrl+W" } };
        // The left edges of the three menus, 9, 55 and 101 from the window's edge, are 46 apart,
        // so each opens at its own title.
        mx = fx + 9;
    } else if (name == "edit") {
        auto date = shared::CalendarDate::from_clock(context.clock);
        // The time and date are written into the target itself when the menu is drawn, so the text
        // inserted is the one of that moment and not of the click.
        rows = { { "", "Time/Date",
            fmt::format("shell:insert:{} {}/{}/{}", shared::time_of_day(context.clock), date.month, date.day, date.year), "F5" } };
        mx = fx + 55;
    } else if (name == "view") {
        rows = { { "", "Word wrap", "shell:toggle:word_wrap", settings.word_wrap ? "✓" : "" } };
        mx = fx + 101;
    } else {
        // The remaining name, "app-settings", ends up here. Its notes spell out the state, where
        // the View menu uses a tick.
        rows = { { "", "Word wrap", "shell:toggle:word_wrap", on_off(settings.word_wrap) },
            { "", "Dark theme", "shell:toggle:dark_mode", on_off(settings.dark_mode) } };
        // This menu is placed from the window's right edge. A window at 100 that is 900 wide gives
        // 100 + 898 - 251 = 747, so the menu ends at 987, 13 inside the window.
        mx = fx + std::max<I>(1, fw - 2) - 251;
    }
    // The window may reach beyond the screen, so the 240 wide menu is kept 4 inside it in any
    // case.
    mx = limit(mx, 4, I(context.width) - 244);
    I n = I(rows.size());
    flyout(painter, rect(mx, fy + 72, 240, 36 * n + 8));
    for (I i = 0; i < n; ++i) {
        const auto& row = rows[std::size_t(i)];
        hover_box(painter, context, mx + 4, fy + 76 + 36 * i, 232, 36);
        text(painter, mx + 18, fy + 85 + 36 * i, 142, row.label, 13, ink);
        text(painter, mx + 4, fy + 85 + 36 * i, 218, row.note, 12, secondary, draw::regular, draw::Align::Right);
        draw::region(painter, rect(mx + 4, fy + 76 + 36 * i, 232, 36), row.target, row.label);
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

    // 4. Task view, the taskbar, Start and the open panel.
    bool overview = context.panel && *context.panel == "overview";
    if (overview)
        task_view(painter, context);
    taskbar(painter, context);
    // Start comes before the open panel, so that the power menu appears on top of Start.
    if (context.launcher_open)
        start_menu(painter, context);
    if (context.panel && !overview)
        panel_surface(painter, context, *context.panel);
}

// The common background of the panels. Callers draw it first and then add their content, as it
// would cover anything painted earlier in its area.
void flyout(Painter& painter, const scene::Rect& area)
{
    I x = area.x, y = area.y, w = area.width, h = area.height;
    // The shadow extends 28 to either side, but 16 above and 40 below, which moves it down by 12
    // as if lit from above.
    draw::shadow(painter, rect(x - 28, y - 16, w + 56, h + 56), rgba(0x0000005A), 17, 28);
    draw::backdrop(painter, area, 8, 40);
    draw::rounded(painter, area, rgba(0xF3F6FADE), 8);
    draw::bordered(painter, area, draw::transparent, rgba(0x00000028), 1, 8);
    // This region covers the dismiss region that panel_surface lays over the screen, so a click on
    // an empty spot of the panel does not close it. The panel's own regions have to follow it.
    draw::region(painter, area, "shell:noop", "Panel");
}

void panel_surface(Painter& painter, const ShellContext& context, std::string_view panel)
{
    // Laid down before the panel, so a click outside it closes it. The area stops at the taskbar,
    // whose buttons keep working while a panel is open.
    draw::region(painter, rect(0, 0, context.width, work_height(context)), "shell:dismiss", "Dismiss panel");
    // Several names share a surface: notifications appear together with the calendar, and the four
    // editor names go to one function that tells them apart. Any other name, including "quick",
    // opens quick settings, so a new panel needs its own branch before the last one.
    if (panel == "power")
        power_menu(painter, context);
    else if (panel == "search" || panel == "spotlight")
        search_panel(painter, context);
    else if (panel == "calendar" || panel == "notifications")
        calendar(painter, context);
    else if (panel == "context")
        context_menu(painter, context);
    else if (panel == "settings")
        about_panel(painter, context);
    else if (panel == "file" || panel == "edit" || panel == "view" || panel == "app-settings")
        editor_menu(painter, context, panel);
    else
        quick_settings(painter, context);
}

} // namespace hv::applications::desktop_scene::windows
