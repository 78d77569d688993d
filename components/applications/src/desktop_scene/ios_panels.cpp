// The iOS look's full-screen panels: the Notification Center, the Today View, the app
// switcher, and the browser's sheets (tab overview, bookmarks, page menu, share).
#include <algorithm>

#include <fmt/format.h>

#include "desktop_scene/draw.hpp"
#include "desktop_scene/ios_parts.hpp"
#include "hv/applications/desktop_scene/shared/calendar_date.hpp"

namespace hv::applications::desktop_scene::ios {

namespace {

using draw::rect;
using draw::rgba;
using shared::CalendarDate;
using shared::Painter;
using shared::ShellContext;
using shared::Target;
using shared::WindowView;

using I = std::int64_t;

// The last byte of these packed colours is the opacity: 0xB2 is 178 of 255, so this white lets
// about 30% of the blurred backdrop through.
constexpr scene::Color soft = rgba(0xFFFFFFB2);
constexpr scene::Color blue = rgba(0x007AFFFF);
constexpr scene::Color grey = rgba(0x8E8E93FF);
constexpr scene::Color rule = rgba(0x3C3C434A);


// A sheet's dimmed background: blur, tint, and a region that closes the sheet.
void sheet_background(Painter& painter, const ShellContext& context, std::uint32_t tint, std::string label)
{
    // Call this before drawing a panel's own controls. The region spans the whole screen, and the
    // controls have to come later to lie over it with targets of their own.
    auto screen = rect(0, 0, context.width, context.height);
    draw::backdrop(painter, screen, 0, 36);
    draw::rounded(painter, screen, rgba(tint), 0);
    draw::region(painter, screen, "shell:dismiss", std::move(label));
}

// Lays the tabs out in order, left to right and then down, and stops at the first row that would
// run under the toolbar. The toolbar is drawn last and counts every tab, including those that
// found no room.
void safari_tabs(Painter& painter, const ShellContext& context, const WindowView& browser)
{
    // The sizes are held as signed 64-bit values so that differences such as W - 48 can go below
    // zero on a narrow screen instead of wrapping round.
    I W = context.width, H = context.height;

    // 1. and 2. Background and the two-column cards.
    sheet_background(painter, context, 0x14141AAA, "Close tab overview");
    // The 48 is two outer margins and one gap of 16 each. With W = 390, c is 171 and h is 228, so
    // the columns start at 16 and 203 and the right one ends at 374, 16 short of the edge.
    I c = (W - 48) / 2, h = 4 * c / 3;
    for (std::size_t i = 0; i < browser.tabs.size(); ++i) {
        // An even i goes left, an odd i right, and i / 2 is the row. The extra 34 between rows is
        // free space below each card. With W = 390 and H = 844, rows start at 104 and 366; a third
        // at 628 would end at 856, past the limit of 772, so four tabs are shown.
        I x = 16 + I(i % 2) * (c + 16), y = 104 + I(i / 2) * (h + 34);
        if (y + h > H - 72)
            break;

        // 3. One card.
        const auto& title = browser.tabs[i];
        bool active = i == browser.active_tab;
        // The frame reaches 3 beyond the card on each side, and its radius of 17 is the card's 14
        // plus those 3, which keeps the two curves parallel.
        if (active)
            draw::bordered(painter, rect(x - 3, y - 3, c + 6, h + 6), draw::transparent, blue, 1, 17);
        draw::rounded(painter, rect(x, y, c, h), draw::white, 14, Target { browser.tab_select(i), title });
        // The title starts 10 in and is c - 44 wide, so it ends 4 before the close button at x + c
        // - 30.
        painter.label(draw::coordinate(x + 10), draw::coordinate(y + 9), draw::extent(c - 44), title, 13, draw::black,
            draw::regular, draw::Align::Left);
        draw::rounded(painter, rect(x, y + 33, c, 1), rule, 0);
        // A card has no page preview. The active tab shows the browser's current path in its
        // middle, and other tabs get an empty text.
        painter.label(draw::coordinate(x), draw::coordinate(y + h / 2 - 8), draw::extent(c), active ? browser.path : "", 12, grey,
            draw::regular, draw::Align::Center);
        // Drawn after the card so that its target lies on top of the card's select target; in the
        // reverse order the card would cover it.
        draw::rounded(painter, rect(x + c - 30, y + 5, 24, 24), rgba(0x76768028), 12,
            Target { browser.tab_close(i), fmt::format("Close {}", title) });
        painter.symbol("close", draw::coordinate(x + c - 24), draw::coordinate(y + 11), 12, grey);
    }

    // 4. to 7. The toolbar: new tab, the count, Done.
    draw::rounded(painter, rect(0, H - 64, W, 64), rgba(0xF9F9F9F0), 0);
    draw::rounded(painter, rect(0, H - 64, W, 1), rule, 0);
    // The transparent box carries the 44 by 44 tap target, while the visible plus is a separate
    // symbol of 20 centred in it. Move both together.
    draw::rounded(painter, rect(12, H - 56, 44, 44), draw::transparent, 22, Target { browser.tab_new(), "New Tab" });
    painter.symbol("plus", 24, draw::coordinate(H - 44), 20, blue);
    auto count = browser.tabs.size() == 1 ? std::string("1 Tab") : fmt::format("{} Tabs", browser.tabs.size());
    painter.label(0, draw::coordinate(H - 45), draw::extent(W), count, 15, draw::black, draw::bold, draw::Align::Center);
    // The tap box runs to W - 12, but the text is right-aligned in a width of 64 and ends at W -
    // 24.
    draw::rounded(painter, rect(W - 88, H - 56, 76, 44), draw::transparent, 12, Target { "shell:dismiss", "Done" });
    painter.label(draw::coordinate(W - 88), draw::coordinate(H - 45), 64, "Done", 17, blue, draw::regular, draw::Align::Right);
}

// The bookmark toggle row of both sheets.
std::pair<std::string_view, std::string_view> bookmark_row(const ShellContext& context)
{
    // The symbol shows the present state and the label names what a tap will do, so a filled star
    // goes with "Remove Bookmark". The views point at string literals and stay valid after the
    // return.
    return context.bookmarked ? std::pair<std::string_view, std::string_view> { "star", "Remove Bookmark" }
                              : std::pair<std::string_view, std::string_view> { "star-outline", "Add Bookmark" };
}

// A white row: a box with the target, a symbol, and its text.
void sheet_row(Painter& painter, I W, I y, std::string_view symbol, std::string target, std::string label)
{
    // The target is moved but the label is passed as it is, because the text drawn below still
    // needs it.
    draw::rounded(painter, rect(16, y, W - 32, 48), draw::white, 14, Target { std::move(target), label });
    painter.symbol(symbol, 32, draw::coordinate(y + 14), 20, blue);
    painter.label(66, draw::coordinate(y + 14), draw::extent(W - 102), label, 16, draw::black, draw::regular, draw::Align::Left);
}

// The location is the length of the open page's path and is tested only for being above zero: with
// no page open there is nothing to bookmark, and the toggle row is left out.
void bookmarks_sheet(Painter& painter, const ShellContext& context, std::size_t location)
{
    I W = context.width, H = context.height;

    // 1. to 3. Background, sheet and Done.
    sheet_background(painter, context, 0x14141A96, "Close Bookmarks");
    // The sheet ends at H - 52. The clamp keeps its height from going negative on a screen shorter
    // than 140.
    draw::rounded(painter, rect(8, 88, W - 16, std::max<I>(H - 140, 0)), rgba(0xF2F2F7FA), 30);
    painter.label(8, 108, draw::extent(W - 16), "Bookmarks", 17, draw::black, draw::bold, draw::Align::Center);
    draw::rounded(painter, rect(W - 92, 100, 68, 40), rgba(0x7676801E), 20, Target { "shell:dismiss", "Done" });
    painter.label(draw::coordinate(W - 92), 110, 68, "Done", 15, draw::black, draw::regular, draw::Align::Center);

    // 4. The toggle for the open page.
    I y0 = 150;
    if (location > 0) {
        auto [symbol, label] = bookmark_row(context);
        // This row has the same measurements as sheet_row at y = 150, so a change to the look of
        // one should be made in the other.
        draw::rounded(painter, rect(16, 150, W - 32, 48), draw::white, 14, Target { "shell:bookmark", std::string(label) });
        painter.symbol(symbol, 32, 164, 20, blue);
        painter.label(66, 164, draw::extent(W - 102), label, 16, draw::black, draw::regular, draw::Align::Left);
        // The list moves down by the toggle's 48 plus a gap of 12.
        y0 = 210;
    }

    // 5. and 6. The bookmarks that fit.
    if (context.bookmarks.empty()) {
        painter.label(8, draw::coordinate(y0 + 24), draw::extent(W - 16), "No Bookmarks", 15, grey, draw::regular,
            draw::Align::Center);
        return;
    }
    for (std::size_t i = 0; i < context.bookmarks.size(); ++i) {
        // Rows are 52 high with a gap of 4. With H = 844 and the list starting at 210, the tenth
        // row ends at 766 and an eleventh would end at 822, past the limit of 784, so ten are
        // drawn.
        I y = y0 + 56 * I(i);
        if (y + 52 > H - 60)
            break;
        const auto& mark = context.bookmarks[i];
        // The target names the bookmark by its position in context.bookmarks, so it only makes
        // sense against a list in the same order as the one drawn.
        draw::rounded(painter, rect(16, y, W - 32, 52), draw::white, 14,
            Target { fmt::format("shell:bookmark:open:{}", i), mark.title });
        painter.symbol("book", 32, draw::coordinate(y + 15), 18, blue);
        painter.label(66, draw::coordinate(y + 8), draw::extent(W - 102), mark.title, 15, draw::black, draw::bold, draw::Align::Left);
        painter.label(66, draw::coordinate(y + 28), draw::extent(W - 102), mark.url, 12, grey, draw::regular, draw::Align::Left);
    }
}

void page_menu(Painter& painter, const ShellContext& context, std::uint16_t zoom)
{
    // A stored zoom of 0 is taken as 100 percent, both for the text shown and for the limit checks
    // below.
    I W = context.width, H = context.height, z = zoom == 0 ? 100 : zoom;

    // 1. to 3. The background and the card.
    draw::region(painter, rect(0, 0, W, H), "shell:dismiss", "Close Page Menu");
    // The card is at most 320 wide and is split into three buttons by whole-number division: 320
    // gives t = 106, which leaves 2 over at the right.
    I c = std::min<I>(std::max<I>(W - 24, 0), 320), t = c / 3;
    // The shadow's box is the card grown by 24 on each side and then shifted 8 down, hence y = 108
    // - 24 + 8 = 92.
    draw::shadow(painter, rect(-12, 92, c + 48, 112), rgba(0x00000046), 24, 24);
    draw::rounded(painter, rect(12, 108, c, 64), rgba(0xF2F2F7FA), 16);
    // Gives the card a target of its own over the full-screen dismiss region, so a tap on the
    // strip the three buttons leave uncovered does not count as a tap outside.
    draw::region(painter, rect(12, 108, c, 64), "shell:noop", "Page Menu");

    // 4. to 7. Smaller, the zoom, larger, and the separators.
    draw::rounded(painter, rect(12, 108, t, 64), draw::transparent, 16, Target { "shell:zoom:out", "Smaller Text" });
    // At 50 or less the letter turns grey, as the larger one does from 300. Only the colour
    // changes; the button keeps its target.
    painter.label(12, 130, draw::extent(t), "A", 14, z <= 50 ? grey : draw::black, draw::regular, draw::Align::Center);
    draw::rounded(painter, rect(t + 12, 108, t, 64), draw::transparent, 0, Target { "shell:zoom:reset", "Actual Size" });
    painter.label(draw::coordinate(t + 12), 130, draw::extent(t), fmt::format("{}%", z), 16, draw::black, draw::regular,
        draw::Align::Center);
    draw::rounded(painter, rect(2 * t + 12, 108, t, 64), draw::transparent, 16, Target { "shell:zoom:in", "Larger Text" });
    painter.label(draw::coordinate(2 * t + 12), 125, draw::extent(t), "A", 22, z < 300 ? draw::black : grey, draw::regular,
        draw::Align::Center);
    draw::rounded(painter, rect(t + 12, 122, 1, 36), rule, 0);
    draw::rounded(painter, rect(2 * t + 12, 122, 1, 36), rule, 0);
}

void share_sheet(Painter& painter, const ShellContext& context, const WindowView& browser)
{
    I W = context.width, H = context.height;

    // 1. and 2. Background and the items of a shown page.
    sheet_background(painter, context, 0x14141A96, "Close Share Sheet");
    // Items hold views, not copies. That works because each one is filled from string literals,
    // including those from bookmark_row; text built at run time would need an owner that outlives
    // the list.
    struct Item {
        std::string_view symbol, target, label;
    };
    std::vector<Item> items;
    if (!browser.path.empty()) {
        if (draw::installed(context.installed, "messages"))
            items.push_back({ "chat", "shell:share:messages", "Messages" });
        if (draw::installed(context.installed, "mail"))
            items.push_back({ "inbox", "shell:share:mail", "Mail" });
        auto [symbol, label] = bookmark_row(context);
        items.push_back({ symbol, "shell:bookmark", label });
    }
    // At least one row's height is reserved, so the sheet has room for its message when there are
    // no items. Three items give e = 168 and a sheet of 276, measured up from the bottom edge.
    I e = std::max<I>(I(items.size()), 1) * 56;

    // 3. to 5. The sheet, its heading and Done.
    draw::rounded(painter, rect(8, H - e - 108, W - 16, e + 108), rgba(0xF2F2F7FA), 30);
    auto width = draw::extent(W - 120);
    // A page without a caption shows its path here as well as on the line below.
    painter.label(28, draw::coordinate(H - e - 90), width, browser.caption.empty() ? browser.path : browser.caption, 16,
        draw::black, draw::bold, draw::Align::Left);
    painter.label(28, draw::coordinate(H - e - 68), width, browser.path, 13, grey, draw::regular, draw::Align::Left);
    draw::rounded(painter, rect(W - 84, H - e - 96, 68, 40), rgba(0x7676801E), 20, Target { "shell:dismiss", "Done" });
    painter.label(draw::coordinate(W - 84), draw::coordinate(H - e - 86), 68, "Done", 15, draw::black, draw::regular,
        draw::Align::Center);

    // 6. and 7. The items, or "Nothing to Share".
    for (std::size_t i = 0; i < items.size(); ++i)
        sheet_row(painter, W, H - e - 38 + 56 * I(i), items[i].symbol, std::string(items[i].target),
            std::string(items[i].label));
    if (items.empty())
        painter.label(0, draw::coordinate(H - 76), draw::extent(W), "Nothing to Share", 15, grey, draw::regular,
            draw::Align::Center);
}

} // namespace

void notification_center(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;

    // 1. and 2. The overlay and the large clock.
    overlay(painter, context, 0x0A0C1878, "shell:noop", "Notification Center");
    // The clock returns the height from which the rest is laid out, so what follows is placed
    // relative to y and moves with it.
    I y = lock_clock(painter, context.clock, context.width, 70);

    // 3. No notices.
    if (context.notices.empty()) {
        painter.label(0, draw::coordinate(y + 36), draw::extent(W), "No Older Notifications", 15, soft, draw::regular,
            draw::Align::Center);
        return;
    }

    // 4. and 5. The heading and "Mark all as read".
    painter.label(24, draw::coordinate(y + 24), draw::extent(W - 200), "Notification Center", 17, draw::white, draw::bold,
        draw::Align::Left);
    // The button appears only while at least one notice is unseen. The heading's width of W - 200
    // ends 20 before it.
    if (std::ranges::any_of(context.notices, [](const auto& n) { return !n.seen; })) {
        draw::rounded(painter, rect(W - 156, y + 18, 140, 30), rgba(0xFFFFFF38), 15,
            Target { "shell:notifications:seen", "Mark all as read" });
        painter.label(draw::coordinate(W - 156), draw::coordinate(y + 26), 140, "Mark all as read", 12, draw::white,
            draw::regular, draw::Align::Center);
    }

    // 6. The cards that fit.
    for (std::size_t i = 0; i < context.notices.size(); ++i) {
        // Cards are 64 high with a gap of 8. With y = 200 and H = 844 the seventh ends at 760, and
        // an eighth would end at 832, past the limit of 804.
        I c = y + 64 + 72 * I(i);
        if (c + 64 > H - 40)
            break;
        const auto& notice = context.notices[i];
        // Unseen notices get a more opaque card as well as the blue dot. The target carries the
        // notice's position in the list, so the order must match when it is handled.
        draw::rounded(painter, rect(16, c, W - 32, 64), notice.seen ? rgba(0xFFFFFF28) : rgba(0xFFFFFF48), 20,
            Target { fmt::format("shell:notice:{}", i), notice.title });
        painter.symbol(draw::notice_symbol(notice.app), 32, draw::coordinate(c + 22), 20, draw::white);
        painter.label(66, draw::coordinate(c + 12), draw::extent(W - 100), notice.title, 14, draw::white, draw::bold,
            draw::Align::Left);
        painter.label(66, draw::coordinate(c + 32), draw::extent(W - 100), notice.body, 13, soft, draw::regular, draw::Align::Left);
        if (!notice.seen)
            draw::rounded(painter, rect(W - 36, c + 12, 8, 8), blue, 4);
    }
}

void today_view(Painter& painter, const ShellContext& context)
{
    I W = context.width;

    // 1. and 2. The overlay and the search field.
    overlay(painter, context, 0x0A0C185A, "shell:noop", "Today View");
    draw::rounded(painter, rect(16, 60, W - 32, 40), rgba(0xFFFFFF38), 12, Target { "shell:search", "Search" });
    painter.symbol("search", 28, 72, 16, soft);
    painter.label(52, 70, draw::extent(W - 112), "Search", 17, soft, draw::regular, draw::Align::Left);

    // 3. and 4. The dates and the card.
    auto today = CalendarDate::from_clock(context.clock);
    // The grid and heading follow the month moved by month_offset, while today stays on the
    // clock's date for the way back and the red circle.
    auto shown = CalendarDate::shifted_months(context.clock, context.month_offset);
    I f = I(shown.first_weekday), n = I(shown.days);
    // Rounds up to whole weeks, counting the f empty cells before the first day. A 31-day month
    // starting in column 6 needs (6 + 31 + 6) / 7 = 6 rows; a 28-day month starting in column 0
    // needs 4. The card's height follows from this.
    I weeks = std::max<I>((f + n + 6) / 7, 1);
    draw::rounded(painter, rect(16, 116, W - 32, 30 * weeks + 76), rgba(0xFFFFFF2E), 22);

    // 5. to 7. The month, the way back and the chevrons.
    painter.label(32, 130, draw::extent(W - 160), fmt::format("{} {}", shared::month_name(shown), shown.year), 17, draw::white,
        draw::bold, draw::Align::Left);
    // The heading can be tapped only when another month is shown. Its region ends at W - 120,
    // clear of the left chevron's region at W - 104.
    if (context.month_offset != 0)
        draw::region(painter, rect(24, 122, std::max<I>(W - 144, 0), 32), "shell:month:today",
            fmt::format("Back to {} {}", shared::month_name(today), today.year));
    painter.symbol("chevron-left", draw::coordinate(W - 91), 130, 16, draw::white);
    draw::region(painter, rect(W - 104, 120, 40, 36), "shell:month:prev", "Previous month");
    painter.symbol("chevron-right", draw::coordinate(W - 47), 130, 16, draw::white);
    draw::region(painter, rect(W - 60, 120, 40, 36), "shell:month:next", "Next month");

    // 8. and 9. The weekday letters, and the grid disabled without the calendar.
    I u = (W - 56) / 7;
    static constexpr std::string_view letters[] = { "S", "M", "T", "W", "T", "F", "S" };
    for (I i = 0; i < 7; ++i)
        painter.label(draw::coordinate(28 + i * u), 162, draw::extent(u), letters[i], 11, soft, draw::regular, draw::Align::Center);
    if (!draw::installed(context.installed, "calendar")) {
        draw::rounded(painter, rect(28, 178, W - 56, 30 * weeks), draw::transparent, 0);
        painter.disabled("Calendar days");
    }

    // 10. The days.
    for (I d = 1; d <= n; ++d) {
        // p is the cell counted from the top left. With f = 3, day 1 is cell 3 of the first row,
        // and day 5 is cell 7, which wraps to column 0 of the second row at y = 207.
        I p = f + d - 1, x = 28 + (p % 7) * u, y = 177 + 30 * (p / 7);
        // A day gets a region only if the context supplies a target for it; its number is drawn
        // either way.
        if (auto target = context.open_day(std::uint32_t(d))) {
            // The region is placed one layer higher, and z is put back at once so that the circle
            // and the number stay on the panel's layer. Keep the two steps paired.
            ++painter.z;
            draw::region(painter, rect(x, y, u, 28), std::move(*target), fmt::format("{} {}", shared::month_name(shown), d));
            --painter.z;
        }
        // The offset has to be checked too, since the same day number occurs in other months. The
        // circle is drawn before the number so that the number stays visible.
        bool is_today = context.month_offset == 0 && I(today.day) == d;
        if (is_today)
            draw::rounded(painter, rect(x + u / 2 - 13, y + 1, 26, 26), rgba(0xFF3B30FF), 13);
        painter.label(draw::coordinate(x), draw::coordinate(y + 5), draw::extent(u), fmt::format("{}", d), 13,
            is_today ? draw::white : rgba(0xFFFFFFE1), draw::regular, draw::Align::Center);
    }
}

void switcher(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;

    // 1. and 2. The overlay, and the empty switcher.
    overlay(painter, context, 0x0A0A126E, "shell:home", "Home Screen");
    if (context.windows.empty()) {
        painter.label(0, draw::coordinate(H / 2 - 12), draw::extent(W), "No Recently Used Apps", 17, soft, draw::regular,
            draw::Align::Center);
        return;
    }

    // 3. The cards fanned out to the left of the topmost.
    I Wc = 68 * W / 100, Hc = 64 * H / 100, x0 = (W - Wc) / 2, y0 = (H - Hc) / 2, q = 2 * Wc / 5;
    I n = I(context.windows.size());
    for (I i = 0; i < n; ++i) {
        // The last window is the topmost and sits at x0 + 26; each earlier one lies q further
        // left. With W = 390 and three windows, x is -124, -18 and 88. Painting in list order puts
        // later cards over earlier ones.
        I x = x0 + 26 + (i + 1 - n) * q;
        // Cards wholly off the left edge are skipped rather than ending the loop, because they
        // come first in the list and the visible ones follow.
        if (x + Wc < 0)
            continue;

        // 4. One card.
        const auto& view = context.windows[std::size_t(i)];
        // As in the page menu, the shadow's box is the card grown on each side, here by 22, and
        // shifted 8 down. The card starts at y0 + 10, so the box starts at y0 - 4.
        draw::shadow(painter, rect(x - 22, y0 - 4, Wc + 44, Hc + 44), rgba(0x00000078), 33, 22);
        auto card = rect(x, y0 + 10, Wc, Hc);
        // A window without content gets a plain light card of the same shape, and it can still be
        // tapped to switch to it.
        if (view.content)
            painter.thumbnail(*view.content, card, 26);
        else
            draw::rounded(painter, card, rgba(0xFAFAFCFF), 26);
        draw::region(painter, card, fmt::format("window:{}:focus", view.id),
            fmt::format("Switch to {}, swipe up to close", view.title));
        if (auto icon = icon_id(view.app)) // the asset set has icons for the table's applications only
            draw::image(painter, rect(x + 4, y0 - 32, 32, 32), fmt::format("icon/ios/{}", *icon));
        // The application's name is preferred, with the window's own title as the fallback when
        // app_name has none.
        painter.label(draw::coordinate(x + 44), draw::coordinate(y0 - 24), draw::extent(Wc - 80),
            app_name(view.app).value_or(view.title), 15, draw::white, draw::bold, draw::Align::Left);
    }
}

// Picks the sheet by the panel's name. A name other than the three tested opens the share sheet,
// so a new panel needs its own branch before the last one.
void browser_sheet(Painter& painter, const ShellContext& context, const WindowView& browser, std::string_view panel)
{
    if (panel == "view")
        safari_tabs(painter, context, browser);
    else if (panel == "file")
        bookmarks_sheet(painter, context, browser.path.size());
    else if (panel == "page")
        page_menu(painter, context, browser.zoom);
    else
        share_sheet(painter, context, browser);
}

} // namespace hv::applications::desktop_scene::ios
