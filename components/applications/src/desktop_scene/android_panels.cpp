// The Android look's larger sections: the recents overview, the on-screen keyboard,
// the calendar and About-phone pages, and the context sheet.
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "desktop_scene/android_parts.hpp"
#include "desktop_scene/draw.hpp"
#include "hv/applications/desktop_records.hpp"
#include "hv/applications/desktop_scene/shared/calendar_date.hpp"
#include "hv/base/utf8.hpp"

namespace hv::applications::desktop_scene::android {

namespace {

using draw::rect;
using draw::rgba;
using shared::CalendarDate;
using shared::Painter;
using shared::ShellContext;
using shared::Target;
using shared::WindowView;

using I = std::int64_t;

// Colours are packed as RRGGBBAA, so the last byte is the opacity: FF here is solid, while the 46
// of the text highlight lets the card show through.
constexpr scene::Color paper = rgba(0xF8FAF0FF);
constexpr scene::Color key_grey = rgba(0xD6DCCCFF);

// Writes to the node added last, so it has to run straight after the call that adds the target
// node and needs a scene that isn't empty. A node without semantics is left as it is.
void set_value(Painter& painter, std::string_view value)
{
    auto& node = painter.scene.nodes.back();
    if (node.semantic)
        node.semantic->value = std::string(value);
}

// The highlights of the text nodes of a captured scene, scaled into its card.
void text_highlights(Painter& painter, const scene::Scene& content, I x, I Wc, I Hc)
{
    // The scale is a fixed-point factor in 1024ths, and the max keeps an empty scene from dividing
    // by zero. A card 288 wide over content 1000 wide gives 288 * 1024 / 1000 = 294, so a text at
    // 500 lands 143 from the card's left edge. The same factor serves both axes, which keeps the
    // proportions.
    I F = Wc * 1024 / std::max<I>(content.width, 1);
    for (const auto& node : content.nodes) {
        // Only text with something besides white space.
        std::string_view text;
        // Three primitive kinds carry text; for the others the view stays empty, and the white
        // space test below then skips the node.
        if (const auto* t = std::get_if<scene::UiText>(&node.primitive.value))
            text = t->text;
        else if (const auto* b = std::get_if<scene::UiTextBold>(&node.primitive.value))
            text = b->text;
        else if (const auto* p = std::get_if<scene::Text>(&node.primitive.value))
            text = p->text;
        if (utf8::trim_white_space(text).empty())
            continue;

        // 1. The transformed bounds, cut by the clip.
        auto bounds = node.transform.bounds(node.bounds);
        if (node.clip)
            bounds = bounds.intersection(*node.clip).value_or(scene::Rect {});

        // 2. to 4. Scaled into the card, at least 2 wide and high, clamped to it.
        I bx = I(bounds.x) * F / 1024 + x, by = I(bounds.y) * F / 1024 + 124;
        // Integer scaling can shrink a thin text to 0 or 1, hence the lower bound of 2 that
        // follows.
        I bw = I(bounds.width) * F / 1024, bh = I(bounds.height) * F / 1024;
        bw = bw < 3 ? 2 : bw;
        bh = bh < 3 ? 2 : bh;
        // 124 is the top edge that recents() gives its cards, so the two functions must change
        // together. A text reaching past the card is cut here, and one wholly outside ends with
        // right <= left or bottom <= top and draws nothing.
        I left = std::max(bx, x), top = std::max<I>(by, 124);
        I right = std::min(bx + bw, x + Wc), bottom = std::min<I>(by + bh, 124 + Hc);
        if (right > left && bottom > top)
            draw::rounded(painter, rect(left, top, right - left, bottom - top), rgba(0x4C662B46), 2);
    }
}

// A key's background, and its region grown by half a gap.
void key_region(Painter& painter, I x, I y, I w, I h, I g, std::string target, std::string label)
{
    // Growing by half a gap on each side makes neighbouring regions meet, so a tap between two
    // keys still hits one. With an odd gap of 5 the region starts 2 before the key and ends 3
    // after it, exactly where the next one begins.
    painter.node(rect(x - g / 2, y - g / 2, w + g, h + g), scene::Primitive { scene::Region {} },
        Target { std::move(target), std::move(label) });
}

// Runs the character through a throwaway state locked to Shift, so the caption follows the
// keyboard's own mapping and the live state in the context stays untouched.
std::string upper(char32_t c)
{
    KeyboardState state;
    state.shift = Shift::lock;
    return state.apply(c);
}

// Picks the Enter key's caption, which keyboard() also compares with "Search" to choose the icon.
// Search wins over any window; otherwise the front window decides.
std::string_view enter_label(const ShellContext& context)
{
    if (context.launcher_open || context.panel == "search")
        return "Search";
    // The list is searched from its end: first for a focused window that isn't minimized, then, if
    // there is none, for the last one that isn't minimized. With no such window front stays null
    // and the caption is "Enter".
    const WindowView* front = nullptr;
    for (auto it = context.windows.rbegin(); it != context.windows.rend() && !front; ++it)
        if (it->focused && !it->minimized)
            front = &*it;
    for (auto it = context.windows.rbegin(); it != context.windows.rend() && !front; ++it)
        if (!it->minimized)
            front = &*it;
    return front && front->app == "browser" && front->editing ? "Go" : "Enter";
}

// The back arrow and light page of the calendar and About-phone pages.
void page_header(Painter& painter, const ShellContext& context, std::string label)
{
    auto screen = rect(0, 0, context.width, context.height);
    draw::rounded(painter, screen, paper, 0);
    // The page-wide region goes in before Back and before the controls the callers add, so those
    // come later in the scene and lie over it.
    draw::region(painter, screen, "shell:noop", std::move(label));
    painter.symbol("arrow-left", 18, 58, 24, dark_ink);
    draw::region(painter, rect(8, 48, 48, 44), "shell:dismiss", "Back");
}

} // namespace

// Derives every key measure from the screen size. For a width of 412 the gap is 206 / 35 = 5, the
// key width (412 - 45 - 8) / 10 = 35, the key height 35 * 6 / 5 = 42 and the panel 4 * 42 + 3 * 5
// + 60 = 243.
KeyboardGeometry KeyboardGeometry::of(std::uint32_t width, std::uint32_t height)
{
    // Signed copies, because the subtractions below would wrap round in unsigned arithmetic on a
    // very narrow screen.
    I W = width, H = height;
    KeyboardGeometry g {};
    // From 280 on the division gives at least 4, so the fixed 4 below that width joins on without
    // a jump; the upper bound of 8 is reached at 560.
    g.gap = W < 280 ? 4 : std::min<I>(W / 2 / 35, 8);
    g.key_width = (W - 9 * g.gap - 8) / 10;
    g.key_height = std::clamp<I>(g.key_width * 6 / 5, 34, 48);
    // This equals 2 * (panel + 48) <= H: the key panel and the 48 high suggestion strip above it
    // may take at most half the screen. With the numbers above, 336 + 30 + 216 = 582 is the least
    // height that fits.
    g.fits = 8 * g.key_height + 6 * g.gap + 216 <= H;
    g.panel = 4 * g.key_height + 3 * g.gap + 60;
    return g;
}

// Lays the windows out as a horizontal row of cards in list order, shifted so that the selected
// one is centred. Position -1, left of the first card, belongs to "Clear all". Cards, buttons and
// icon strip all follow from the selection s and the count n.
void recents(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    auto screen = rect(0, 0, W, H);

    // 1. and 2. The background, and the empty list.
    draw::backdrop(painter, screen, 0, 30);
    draw::rounded(painter, screen, rgba(0xE1E8D2AA), 0);
    // Added before the empty check, so the screen still leads home when there are no windows.
    draw::region(painter, screen, "shell:home", "Home screen");
    I n = I(context.windows.size());
    if (n == 0) {
        painter.label(0, draw::coordinate(H / 2 - 12), draw::extent(W), "No recent items", 18, dark_ink, draw::regular,
            draw::Align::Center);
        return;
    }

    // The sizes and the selected card.
    I Wc = W * 72 / 100, Hc = H * 62 / 100, hw = W * 72 / 200, hh = H * 62 / 200;
    // P is the distance from one card to the next and L the left edge of the centred card. A width
    // of 400 gives Wc = 288, P = 306 and L = 56, so the next card starts at 362 and shows its
    // first 38 pixels.
    I P = Wc + 18, L = (W - Wc) / 2;
    I s = n - 1;
    // An explicit slot wins over the focused window, and without either the last window is
    // selected.
    if (context.overview.slot) {
        s = *context.overview.slot;
    } else {
        auto focused = std::ranges::find_if(context.windows, [](const auto& w) { return w.focused; });
        if (focused != context.windows.end())
            s = focused - context.windows.begin();
    }
    // A slot may lie outside the current list, for example if it was set when there were more
    // windows. The lower bound is -1 rather than 0, since that is the "Clear all" position.
    s = std::clamp<I>(s, -1, n - 1);

    // 3. "Clear all", one pitch left of the first card.
    I xc = L + hw - (s + 1) * P - 60;
    if (xc + 120 > 0 && xc < W) {
        draw::rounded(painter, rect(xc, hh + 102, 120, 44), paper, 22, Target { "shell:recents:clear", "Clear all" });
        painter.label(draw::coordinate(xc), draw::coordinate(hh + 114), 120, "Clear all", 14, dark_ink, draw::bold,
            draw::Align::Center);
    }

    // 4. The cards on screen.
    bool select = context.overview.select;
    for (I k = 0; k < n; ++k) {
        I x = (k - s) * P + L;
        // Cards wholly off either side are skipped, which saves drawing thumbnails nobody sees.
        // The icon strip below still lists every window.
        if (x >= W || x + Wc <= 0)
            continue;
        const auto& view = context.windows[std::size_t(k)];
        // The shadow reaches 16 past the card at the sides, 10 above and 22 below, so it seems to
        // fall downwards.
        draw::shadow(painter, rect(x - 16, 114, Wc + 32, Hc + 32), rgba(0x00000046), 29, 16);
        auto card = rect(x, 124, Wc, Hc);
        if (view.content)
            painter.thumbnail(*view.content, card, 24);
        else
            draw::rounded(painter, card, paper, 24);
        // Must come after the thumbnail, or the card would cover the marks. A window without
        // captured content has no text to mark.
        if (k == s && select && view.content)
            text_highlights(painter, *view.content, x, Wc, Hc);
        if (app_name(view.app)) // the asset set has icons for the table's applications only
            draw::image(painter, rect(x + hw - 22, 68, 44, 44), fmt::format("icon/android/{}", view.app));
        draw::region(painter, card, fmt::format("window:{}:focus", view.id),
            fmt::format("Resume {}, swipe up to dismiss", view.title));
    }

    // 5. The action buttons under a selected card.
    if (s >= 0) {
        struct Button {
            std::string_view symbol, target, label;
        };
        // Both arms need the same type for the conditional, hence to_array with an explicit
        // element type. Each holds exactly two buttons, which the loop below relies on.
        auto buttons = select ? std::to_array<Button>({ { "copy", "shell:recents:copy", "Copy" }, { "check", "shell:recents:select", "Done" } })
                              : std::to_array<Button>({ { "screenshot", "shell:recents:screenshot", "Screenshot" },
                                    { "text-tool", "shell:recents:select", "Select" } });
        I M = W / 2;
        for (std::size_t b = 0; b < 2; ++b) {
            I x = b == 0 ? M - 130 : M + 6;
            const auto& button = buttons[b];
            draw::rounded(painter, rect(x, Hc + 146, 124, 40), paper, 20,
                Target { std::string(button.target), std::string(button.label) });
            painter.symbol(button.symbol, draw::coordinate(x + 16), draw::coordinate(Hc + 158), 16, dark_ink);
            painter.label(draw::coordinate(x + 40), draw::coordinate(Hc + 157), 80, button.label, 14, dark_ink, draw::regular,
                draw::Align::Left);
        }
    }

    // 6. The icon strip, one icon a window.
    I Si = std::clamp<I>(W / (n + 1), 22, 40);
    for (I k = 0; k < n; ++k) {
        const auto& view = context.windows[std::size_t(k)];
        auto area = rect((k + 1) * W / (n + 1) - Si / 2, H - 100, Si, Si);
        auto id = fmt::format("window:{}:focus", view.id);
        auto label = fmt::format("Resume {}", view.title);
        if (app_name(view.app))
            painter.platform_icon(area, "android", view.app, std::move(id), std::move(label));
        else // no icon in the asset set: the button alone
            draw::region(painter, area, std::move(id), std::move(label));
    }
}

// Draws the keyboard from the bottom up to 48 above T, using the measures of KeyboardGeometry::of,
// which must have been made for the same screen size. The keys hold no state: each only names a
// target, and plane and Shift are read from the context.
void keyboard(Painter& painter, const ShellContext& context, const KeyboardGeometry& geometry)
{
    I W = context.width, H = context.height;
    I g = geometry.gap, kw = geometry.key_width, kh = geometry.key_height, KH = geometry.panel;
    // KW is the width of ten keys with their gaps and x0 centres it; K2 is one and a half keys,
    // for the wide keys at the row ends. At width 412 that is KW = 395, x0 = 8 and K2 = 52.
    I KW = 10 * kw + 9 * g, x0 = (W - KW) / 2, T = H - KH, K2 = 3 * kw / 2;
    auto row_top = [&](I r) { return T + 4 + r * (kh + g); };

    // 1. The background.
    draw::rounded(painter, rect(0, T - 48, W, KH), rgba(0xECF0E4FF), 0);

    // 2. The suggestion chips, the pressed one shaded.
    I sw = std::max<I>(std::max<I>(W - x0 - 112, 0) / 3, 1), i = 0;
    for (auto& suggestion : context.suggestions(3)) {
        I x = x0 + i * sw;
        if (context.panel && context.panel_at) {
            auto [px, py] = *context.panel_at;
            // The ranges are half open, so a point on a shared edge belongs to one chip: with x0 =
            // 8 and sw = 97, a press at 105 shades the second.
            if (px >= x && px < x + sw && py >= T - 44 && py < T - 6)
                draw::rounded(painter, rect(x, T - 44, sw, 38), rgba(0x0000000E), 19);
        }
        // The box is invisible and is there to carry the target, so the shade has to be drawn as a
        // box of its own.
        draw::rounded(painter, rect(x, T - 44, sw, 38), draw::transparent, 19, Target { suggestion.url, suggestion.title });
        painter.label(draw::coordinate(x), draw::coordinate(T - 34), draw::extent(sw), suggestion.title, 15,
            i == 0 ? dark_ink : rgba(0x44483CE6), draw::regular, draw::Align::Center);
        if (i >= 1)
            draw::rounded(painter, rect(x, T - 34, 1, 18), rgba(0x0000001E), 0);
        ++i;
    }

    // 3. and 4. Voice typing, settings and the separator.
    painter.symbol("mic", draw::coordinate(W - 96), draw::coordinate(T - 36), 20, muted_ink);
    painter.disabled("Voice typing");
    painter.symbol("gear", draw::coordinate(W - 46), draw::coordinate(T - 34), 20, muted_ink);
    draw::region(painter, rect(W - 56, T - 42, 40, 36), "shell:settings", "Settings");
    draw::rounded(painter, rect(0, T - 4, W, 1), rgba(0x00000012), 0);

    // 5. The character rows.
    static const std::array<std::u32string, 3> letters { U"qwertyuiop", U"asdfghjkl", U"zxcvbnm" };
    // The last row has seven characters in each plane. Centred, it leaves one and a half keys plus
    // one and a half gaps at both ends, room for Shift or the plane key and for Backspace. An
    // eighth character would run into them.
    static const std::array<std::u32string, 3> numbers { U"1234567890", U"@#$_&-+()/", U"*\"':;!?" };
    static const std::array<std::u32string, 3> symbols { U"~`|•÷×¶°§µ", U"£¢€¥^%={}\\", U"©®™[]<>" };
    auto plane = context.keyboard.plane;
    const auto& rows = plane == Plane::numbers ? numbers : plane == Plane::symbols ? symbols : letters;
    bool shifted = context.keyboard.shift != Shift::off;
    for (I r = 0; r < 3; ++r) {
        const auto& row = rows[std::size_t(r)];
        I m = I(row.size()), y = row_top(r);
        // Centres a shorter row under the full one. Nine letters at width 412 start (395 - 315 -
        // 40) / 2 = 20 further right, half a key and gap.
        I xr = (KW - m * kw - (m - 1) * g) / 2 + x0;
        for (I j = 0; j < m; ++j) {
            I x = xr + j * (kw + g);
            char32_t c = row[std::size_t(j)];
            auto plain = utf8::from_u32(std::u32string_view(&c, 1));
            auto shown = shifted ? upper(c) : plain;
            draw::rounded(painter, rect(x, y, kw, kh), paper, 8);
            painter.label(draw::coordinate(x), draw::coordinate(y + (kh - 30) / 2), draw::extent(kw), shown, 20, dark_ink,
                draw::regular, draw::Align::Center);
            // The target carries the unshifted character even when a capital is shown, so the
            // handler has to apply Shift. The label follows the caption.
            key_region(painter, x, y, kw, kh, g, fmt::format("shell:type:{}", plain), shown);
        }
    }

    // 6. Shift or the plane key, and Backspace.
    I y2 = row_top(2);
    if (plane == Plane::letters) {
        auto shift = context.keyboard.shift;
        draw::rounded(painter, rect(x0, y2, K2, kh), shift == Shift::off ? key_grey : active_fill, 8);
        key_region(painter, x0, y2, K2, kh, g, "shell:key:Shift", "Shift");
        // Has to stay between key_region and the symbol: set_value writes to the last node, which
        // here is the key's region.
        set_value(painter, shift == Shift::off ? "Off" : shift == Shift::once ? "Next character" : "Locked");
        painter.symbol("arrow-up", draw::coordinate(x0 + 3 * kw / 4 - 11), draw::coordinate(y2 + kh / 2 - 13), 22,
            shift == Shift::off ? muted_ink : active_ink);
        // "Once" and "lock" share the same fill, so this bar under the arrow is what tells them
        // apart.
        if (shift == Shift::lock)
            draw::rounded(painter, rect(x0 + 3 * kw / 4 - 8, y2 + kh / 2 + 10, 16, 2), active_ink, 1);
    } else {
        bool numbers_plane = plane == Plane::numbers;
        // This key switches between numbers and symbols; the way back to letters is the "ABC" key
        // in the bottom row.
        std::string_view caption = numbers_plane ? "=\\<" : "?123";
        draw::rounded(painter, rect(x0, y2, K2, kh), key_grey, 8);
        painter.label(draw::coordinate(x0), draw::coordinate(y2 + (kh - 22) / 2), draw::extent(K2), caption, 15, dark_ink,
            draw::regular, draw::Align::Center);
        key_region(painter, x0, y2, K2, kh, g, numbers_plane ? "shell:plane:symbols" : "shell:plane:numbers",
            std::string(caption));
    }
    // Aligned to the right edge of the ten-key row, mirroring the key at x0.
    I xb = x0 + KW - K2;
    draw::rounded(painter, rect(xb, y2, K2, kh), key_grey, 8);
    key_region(painter, xb, y2, K2, kh, g, "shell:key:Backspace", "Delete");
    painter.symbol("backspace", draw::coordinate(xb + 3 * kw / 4 - 11), draw::coordinate(y2 + kh / 2 - 11), 22, muted_ink);

    // 7. The bottom row.
    I y3 = row_top(3);
    bool letters_plane = plane == Plane::letters;
    auto enter = enter_label(context);
    // The captions and labels are views, which is fine because they all point at string literals,
    // including the one enter_label returns.
    struct Key {
        I width;
        scene::Color fill;
        std::string_view caption, target, label;
    };
    std::string_view toggle = letters_plane ? "?123" : "ABC";
    // The widths and four gaps add up to KW, or one less when the key width is odd: at 412 they
    // are 52 + 35 + 177 + 35 + 75 + 20 = 394 against 395. The blank that ends the space key's
    // target is the character typed, so it must not be trimmed. An empty caption means a mark is
    // drawn below instead.
    const Key keys[] = {
        { K2, key_grey, toggle, letters_plane ? "shell:plane:numbers" : "shell:plane:letters", toggle },
        { kw, key_grey, ",", "shell:type:,", "comma" },
        { (W - 9 * g - 8) / 20 + 4 * (kw + g), paper, "", "shell:type: ", "space" },
        { kw, key_grey, ".", "shell:type:.", "period" },
        { 2 * kw + g, active_fill, "", "shell:key:Enter", enter },
    };
    I x = x0;
    for (std::size_t k = 0; k < std::size(keys); ++k) {
        const auto& key = keys[k];
        draw::rounded(painter, rect(x, y3, key.width, kh), key.fill, 8);
        if (!key.caption.empty())
            painter.label(draw::coordinate(x), draw::coordinate(y3 + (kh - 27) / 2), draw::extent(key.width), key.caption, 18,
                dark_ink, draw::regular, draw::Align::Center);
        key_region(painter, x, y3, key.width, kh, g, std::string(key.target), std::string(key.label));
        // The marks go by position in the array, 2 being space and 4 Enter, so reordering the keys
        // means changing these tests too.
        if (k == 2)
            draw::rounded(painter, rect(x + key.width / 2 - 26, y3 + kh / 2, 52, 1), rgba(0x44483C78), 0);
        if (k == 4)
            painter.symbol(enter == "Search" ? "search" : "send", draw::coordinate(x + key.width / 2 - 11),
                draw::coordinate(y3 + kh / 2 - 11), 22, active_ink);
        x += key.width + g;
    }
}

// Lays out the month that lies month_offset months from the clock's date. The grid's top edge G
// moves with the "Today" button, and everything below it is placed from G.
void calendar_page(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    page_header(painter, context, "Calendar");

    // 1. and 2. The dates and the title.
    auto shown = CalendarDate::shifted_months(context.clock, context.month_offset);
    auto today = CalendarDate::from_clock(context.clock);
    painter.label(24, 108, draw::extent(W - 160), fmt::format("{} {}", shared::month_name(shown), shown.year), 28, dark_ink,
        draw::regular, draw::Align::Left);

    // 3. The month buttons.
    struct Chevron {
        I x;
        std::string_view symbol, target, label;
    };
    for (auto c : { Chevron { W - 112, "chevron-left", "shell:month:prev", "Previous month" },
             Chevron { W - 60, "chevron-right", "shell:month:next", "Next month" } }) {
        draw::rounded(painter, rect(c.x, 102, 44, 44), rgba(0xE8ECDEFF), 22);
        painter.symbol(c.symbol, draw::coordinate(c.x + 12), 114, 20, dark_ink);
        draw::region(painter, rect(c.x, 102, 44, 44), std::string(c.target), std::string(c.label));
    }

    // 4. "Today" when moved away.
    I G = 164;
    if (context.month_offset != 0) {
        draw::rounded(painter, rect(24, 164, 104, 40), active_fill, 20,
            Target { "shell:month:today", fmt::format("Back to {} {}", shared::month_name(today), today.year) });
        painter.label(24, 176, 104, "Today", 14, active_ink, draw::bold, draw::Align::Center);
        // Makes room for the button, 56 lower than without it.
        G = 220;
    }

    // 5. and 6. The weekday letters and the rows.
    I wd = (W - 32) / 7;
    static constexpr std::string_view letters[] = { "S", "M", "T", "W", "T", "F", "S" };
    for (I k = 0; k < 7; ++k)
        painter.label(draw::coordinate(16 + k * wd), draw::coordinate(G), draw::extent(wd), letters[k], 12, muted_ink,
            draw::regular, draw::Align::Center);
    I first = I(shown.first_weekday), days = I(shown.days);
    // Rounds up to whole weeks. A month of 31 days starting in column 5 needs (5 + 31 + 6) / 7 = 6
    // rows, one of 28 days starting in column 0 needs 4. The row height follows the column width
    // up to 54.
    I rows = (first + days + 6) / 7, rh = std::min<I>(wd, 54);

    // 7. Without the calendar the grid is one disabled button.
    bool calendar = draw::installed(context.installed, "calendar");
    if (!calendar) {
        // Starts at G + 28, the top of the first day's tap area, and spans all rows. It comes
        // right before the disabled call, which describes it.
        painter.node(rect(16, G + 28, W - 32, rh * rows), scene::Primitive { scene::RoundedBox { draw::transparent, std::nullopt, 0, 0 } });
        painter.disabled("Calendar days");
    }

    // 8. The days.
    for (I d = 1; d <= days; ++d) {
        // i counts cells from the Sunday of the first row. If the month starts in column 5, day 1
        // is cell 5 of row 0, and day 3 is cell 7, so column 0 of row 1.
        I i = first + d - 1, x = (i % 7) * wd + 16, y = (i / 7) * rh + G + 32;
        // A day for which the context gives no target is still drawn, but can't be tapped. The
        // region sits one layer higher, and z has to be put back, or everything drawn later would
        // move up as well.
        if (auto target = context.open_day(std::uint32_t(d))) {
            ++painter.z;
            draw::region(painter, rect(x, y - 4, wd, std::max<I>(rh, 3) - 2), std::move(*target),
                fmt::format("{} {}", shared::month_name(shown), d));
            --painter.z;
        }
        // The offset is part of the test because the same day number occurs in other months too.
        bool is_today = context.month_offset == 0 && I(today.day) == d;
        if (is_today)
            draw::rounded(painter, rect(x + (W - 32) / 2 / 7 - 18, y - 8, 36, 36), accent, 18);
        painter.label(draw::coordinate(x), draw::coordinate(y), draw::extent(wd), fmt::format("{}", d), 15,
            is_today ? draw::white : dark_ink, draw::regular, draw::Align::Center);
    }

    // 9. "Open Calendar", when it fits.
    if (calendar && G + rh * rows + 80 < H - 56) {
        draw::rounded(painter, rect(24, G + rh * rows + 36, 180, 44), accent, 22, Target { "shell:launch:calendar", "Open Calendar" });
        painter.label(24, draw::coordinate(G + rh * rows + 50), 180, "Open Calendar", 14, draw::white, draw::bold,
            draw::Align::Center);
    }
}

// Shows three plain facts, then three rows that open other parts of the shell with their current
// values. All positions are fixed from the top, and the width alone stretches the rows.
void about_phone(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    page_header(painter, context, "Settings");

    // 1. and 2. The title and the device facts.
    painter.label(24, 112, draw::extent(W - 48), "About phone", 32, dark_ink, draw::regular, draw::Align::Left);
    const std::pair<std::string, std::string> facts[] = {
        { "Device name", "Pixel" },
        { "Android version", "15" },
        { "Display", fmt::format("{} × {} pixels", W, H) },
    };
    for (I i = 0; i < 3; ++i) {
        // Rows at 184, 246 and 308, the last ending above the divider at 372; a fourth fact would
        // need the divider and links moved down.
        I y = 184 + 62 * i;
        painter.label(24, draw::coordinate(y), draw::extent(W - 48), facts[i].first, 18, dark_ink, draw::regular, draw::Align::Left);
        painter.label(24, draw::coordinate(y + 25), draw::extent(W - 48), facts[i].second, 14, muted_ink, draw::regular,
            draw::Align::Left);
    }

    // 3. and 4. The divider and the three links.
    draw::rounded(painter, rect(24, 372, W - 48, 1), rgba(0x0000001C), 0);
    std::size_t unread = std::ranges::count_if(context.notices, [](const auto& n) { return !n.seen; });
    // No notices give "None", five with two unseen give "2 unread", and five all seen give "5
    // read".
    std::string notices = context.notices.empty() ? "None"
        : unread > 0                             ? fmt::format("{} unread", unread)
                                                 : fmt::format("{} read", context.notices.size());
    const std::array<std::string, 3> links[] = {
        { "Display & brightness", fmt::format("{}%", context.settings.brightness), "shell:quick-settings" },
        { "Notifications", notices, "shell:notifications" },
        { "Open applications", fmt::format("{}", context.windows.size()), "shell:overview" },
    };
    for (I i = 0; i < 3; ++i) {
        I y = 392 + 62 * i;
        const auto& [title, value, target] = links[i];
        painter.label(24, draw::coordinate(y), draw::extent(W - 88), title, 18, dark_ink, draw::regular, draw::Align::Left);
        painter.label(24, draw::coordinate(y + 25), draw::extent(W - 88), value, 14, muted_ink, draw::regular, draw::Align::Left);
        painter.symbol("chevron-right", draw::coordinate(W - 44), draw::coordinate(y + 12), 18, muted_ink);
        // Each region is as high as the row pitch of 62, so the three join without a gap: 384 to
        // 446, 446 to 508 and 508 to 570. The value is in the label because the texts are separate
        // nodes.
        draw::region(painter, rect(16, y - 8, W - 32, 62), target, fmt::format("{}, {}", title, value));
    }
}

// Collects the actions first and then sizes the sheet from their number, so adding an action needs
// no change to the layout.
void context_sheet(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;

    // 1. The focused window.
    auto focused = std::ranges::find_if(context.windows, [](const auto& w) { return w.focused && !w.minimized; });

    // 2. The actions.
    struct Action {
        // Target and label own their text since some are formatted from a window id or title; the
        // symbols are literals, so a view is enough.
        std::string_view symbol;
        std::string target, label;
    };
    std::vector<Action> actions;
    // Has to be tested first, because the other branches read through the iterator.
    if (focused == context.windows.end()) {
        actions.push_back({ "apps", "shell:launcher", "All apps" });
        actions.push_back({ "clock", "shell:overview", "Recent apps" });
    } else if (focused->app == "browser") {
        actions.push_back({ "new-tab", "shell:tab:new", "New tab" });
        // Counts at least one tab, so a browser window with an empty tab list shows "Tabs (1)".
        actions.push_back({ "tabs", "shell:panel:window", fmt::format("Tabs ({})", std::max<std::size_t>(focused->tabs.size(), 1)) });
        actions.push_back({ "reload", fmt::format("window:{}:content:shell:reload", focused->id), "Reload" });
        actions.push_back({ "close", fmt::format("window:{}:close", focused->id), "Close Chrome" });
    } else {
        actions.push_back({ "plus", "shell:new", "New window" });
        if (focused->app == "editor")
            actions.push_back({ "document", "shell:save", "Save" });
        actions.push_back({ "close", fmt::format("window:{}:close", focused->id),
            fmt::format("Close {}", app_name(focused->app).value_or("app")) });
    }
    // These two close the list in every case, giving four rows without a window and six for the
    // browser.
    actions.push_back({ "gear", "shell:settings", "Settings" });
    actions.push_back({ "lock", "shell:power:lock", "Lock screen" });

    // 3. The dimmed screen, the sheet, its handle and the rows.
    I Q = 56 * I(actions.size());
    auto screen = rect(0, 0, W, H);
    draw::backdrop(painter, screen, 0, 18);
    draw::rounded(painter, screen, rgba(0x12141096), 0);
    // Added before the rows, so they lie over it and a tap beside them closes the sheet.
    draw::region(painter, screen, "shell:dismiss", "Close menu");
    // The height runs 8 past the bottom of the screen.
    draw::rounded(painter, rect(0, H - Q - 92, W, Q + 100), rgba(0x1E221CFF), 28);
    draw::rounded(painter, rect(W / 2 - 16, H - Q - 78, 32, 4), rgba(0xE2E4D86E), 2);
    auto light = rgba(0xE2E4D8FF);
    for (I k = 0; k < I(actions.size()); ++k) {
        I y = H - Q - 58 + 56 * k;
        auto& action = actions[std::size_t(k)];
        draw::rounded(painter, rect(8, y, W - 16, 52), rgba(0xFFFFFF0A), 26, Target { action.target, action.label });
        painter.symbol(action.symbol, 26, draw::coordinate(y + 16), 20, light);
        painter.label(64, draw::coordinate(y + 15), draw::extent(W - 88), action.label, 16, light, draw::regular,
            draw::Align::Left);
    }
}

} // namespace hv::applications::desktop_scene::android
