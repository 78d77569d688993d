/*
 * Paints the iOS-style system surfaces of a simulated desktop into the scene held by a Painter:
 * lock screen, Control Center, settings, App Library, search, keyboard and status bar. `chrome` is
 * the entry for a frame; it picks the surfaces from the ShellContext and layers them back to
 * front, so the order of its calls decides what covers what. Nothing here changes the context:
 * controls are only nodes tagged with a "shell:..." target string and a spoken label. Layout is
 * integer arithmetic on the screen size, shared through `Sizes` and `KeyboardGeometry`, and
 * applications are passed around as pointers into `app_table`.
 */
#include "hv/applications/desktop_scene/ios.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "desktop_scene/draw.hpp"
#include "desktop_scene/ios_parts.hpp"
#include "desktop_scene/look_names.hpp"
#include "hv/applications/desktop_records.hpp"
#include "hv/applications/desktop_scene/shared/calendar_date.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"
#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/text/metrics/measure.hpp"

namespace hv::applications::desktop_scene::ios {

namespace {

using draw::rect;
using draw::rgba;
using shared::CalendarDate;
using shared::Painter;
using shared::ShellContext;
using shared::Target;

using I = std::int64_t;

// Linear search by id. The result points into `app_table` itself, so callers may keep it, and it
// is null for an id that the table does not list.
const App* row_of(std::string_view app)
{
    auto row = std::ranges::find(app_table, app, &App::id);
    return row == app_table.end() ? nullptr : &*row;
}

// A setting that has no value reads as off, so callers never have to tell "unset" from "false".
bool flag(const ShellContext& context, std::string_view name) { return context.settings.flag(name).value_or(false); }

// Writes to the node added last, so it must directly follow the call that painted the control.
// Painting an icon or label in between would make the value land on the wrong node, and the scene
// must not be empty.
void set_value(Painter& painter, std::string_view value)
{
    auto& node = painter.scene.nodes.back();
    // A node without semantics is left as it is, and the value is dropped silently.
    if (node.semantic)
        node.semantic->value = std::string(value);
}

// Like `set_value` this acts on the last node, but it dereferences `semantic` without a test, so
// it may only follow a call that gave the node a target.
void as_gesture(Painter& painter) { painter.scene.nodes.back().semantic->role = "gesture"; }

// ---- Control Center ----

void switch_tile(Painter& painter, const ShellContext& context, I x, I y, I w, I h, std::string_view symbol,
    std::string_view setting, std::string_view label)
{
    bool on = flag(context, setting);
    draw::rounded(painter, rect(x, y, w, h), on ? draw::white : rgba(0xFFFFFF2E), draw::extent(h / 2),
        Target { fmt::format("shell:toggle:{}", setting), std::string(label) });
    // Set before the symbol is painted, while the tile is still the last node.
    set_value(painter, on ? "On" : "Off");
    painter.symbol(symbol, draw::coordinate(x + w / 2 - 12), draw::coordinate(y + h / 2 - 12), 24,
        on ? draw::black : draw::white);
}

// A vertical slider made of a fill rising from the bottom and a stack of invisible buttons, since
// a level is set by pressing a position and not by dragging.
void level_column(Painter& painter, const ShellContext& context, I x, I y, I w, I h, std::string_view symbol,
    std::string_view level, std::string_view label)
{
    // Multiplying before dividing keeps the precision: a column 158 high at level 50 fills 79,
    // whereas `v / 100` first would give 0 for each level below 100.
    I v = context.level(level), g = h * v / 100;
    draw::rounded(painter, rect(x, y, w, h), rgba(0xFFFFFF2E), 24);
    draw::rounded(painter, rect(x, y + h - g, w, g), draw::white, 24);
    // Squares off the two upper corners that the rounded fill would otherwise show, so its top
    // reads as a flat level line. The height is capped at the fill's own, so a low level does not
    // spill below the column.
    draw::rounded(painter, rect(x, y + h - g, w, std::min<I>(g, 24)), draw::white, 0);
    painter.symbol(symbol, draw::coordinate(x + w / 2 - 11), draw::coordinate(y + h - 36), 22, rgba(0x5A5A60FF));
    // Eleven bands from 100 at the top down to 0 at the bottom. Each height is the difference of
    // two rounded edges, so the bands meet without gaps and end exactly at `h`: for 158 the edges
    // run 0, 14, 28, 43 and so on up to 158.
    for (I k = 0; k <= 10; ++k)
        draw::region(painter, rect(x, y + k * h / 11, w, (k + 1) * h / 11 - k * h / 11),
            fmt::format("shell:set:{}:{}", level, 100 - 10 * k), fmt::format("{} {} percent", label, 100 - 10 * k));
}

// Lays modules on a grid of four columns of width T with gaps of 16. The row offsets further down
// are this grid written out, so a change to T's neighbours, the gap or the top edge at 96 has to
// be carried through all of them.
void control_center(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;

    // 1. The dimmed screen that closes it.
    overlay(painter, context, 0x14141C96, "shell:dismiss", "Dismiss Control Center");

    // 2. The connectivity module.
    I T = W - 104 < 224 ? 56 : std::min<I>((W - 104) / 4, 76);
    // B is a module two cells wide including the gap between them. With W = 390, T is 286 / 4 =
    // 71, B is 158 and x0 is 29, which leaves equal margins. The fixed 56 for narrow screens
    // equals 224 / 4, so the size does not jump at the limit.
    I B = 2 * T + 16, x0 = (W - 4 * T - 48) / 2;
    draw::rounded(painter, rect(x0, 96, B, B), rgba(0xFFFFFF2E), 34);
    // The circle radius is about two fifths of a cell, in integers: T = 71 gives 29110 / 1024 =
    // 28.
    I r = T * 410 / 1024;
    struct Toggle {
        std::string_view symbol, setting;
        std::uint32_t color;
        std::string_view label;
    };
    static constexpr Toggle toggles[] = {
        { "airplane", "airplane_mode", 0xFF9500FF, "Airplane Mode" },
        { "hotspot", "hotspot", 0x34C759FF, "Personal Hotspot" },
        { "wifi", "wifi", 0x007AFFFF, "Wi-Fi" },
        { "bluetooth", "bluetooth", 0x007AFFFF, "Bluetooth" },
    };
    for (I k = 0; k < 4; ++k) {
        const auto& t = toggles[k];
        bool on = flag(context, t.setting);
        // Odd k takes the right column and k of 2 or more the lower row, with centres at one and
        // three quarters of the module. For x0 = 29 and B = 158 the columns are centred on 68 and
        // 147.
        I cx = x0 + B / 4 + (k % 2 == 1 ? B / 2 : 0), cy = 96 + B / 4 + (k >= 2 ? B / 2 : 0);
        draw::rounded(painter, rect(cx - r, cy - r, 2 * r, 2 * r), on ? rgba(t.color) : rgba(0xFFFFFF28), draw::extent(r),
            Target { fmt::format("shell:toggle:{}", t.setting), std::string(t.label) });
        set_value(painter, on ? "On" : "Off");
        painter.symbol(t.symbol, draw::coordinate(cx - 10), draw::coordinate(cy - 10), 20, draw::white);
    }

    // 3. Now Playing.
    I X = x0 + 2 * (T + 16);
    // Without the music application the module keeps its place and look but gets no launch target
    // and is marked as disabled instead.
    bool music = draw::installed(context.installed, "music");
    if (music) {
        draw::rounded(painter, rect(X, 96, B, B), rgba(0xFFFFFF2E), 34, Target { "shell:launch:music", "Now Playing" });
    } else {
        draw::rounded(painter, rect(X, 96, B, B), rgba(0xFFFFFF2E), 34);
        painter.disabled("Now Playing");
    }
    painter.label(draw::coordinate(X + 18), 112, draw::extent(2 * T - 20), "Now Playing", 13, draw::white, draw::bold,
        draw::Align::Left);
    painter.symbol("music", draw::coordinate(X + 18), 140, 24, rgba(0xFFFFFFB2));
    painter.label(draw::coordinate(X + 18), draw::coordinate(2 * T + 78), draw::extent(2 * T - 20),
        music ? "Open Music" : "Not Playing", 14, rgba(0xFFFFFFB2), draw::regular, draw::Align::Left);

    // 4. The second row.
    I y2 = 2 * T + 128;
    switch_tile(painter, context, x0, y2, T, T, "rotate-lock", "rotation_lock", "Rotation Lock");
    switch_tile(painter, context, x0 + T + 16, y2, T, T, "display", "dark_mode", "Dark Mode");
    // The level columns are B high, so they span this row and the Focus row beside it.
    level_column(painter, context, x0 + 2 * (T + 16), y2, T, B, "sun", "brightness", "Brightness");
    level_column(painter, context, x0 + 3 * (T + 16), y2, T, B, "volume", "volume", "Volume");

    // 5. The Focus tile.
    I y3 = 3 * T + 144;
    bool D = flag(context, "do_not_disturb");
    draw::rounded(painter, rect(x0, y3, B, T), D ? rgba(0xFFFFFFBE) : rgba(0xFFFFFF2E), draw::extent(T / 2),
        Target { "shell:toggle:do_not_disturb", "Focus" });
    set_value(painter, D ? "On" : "Off");
    I cx = x0 + T / 2, cy = y3 + T / 2, q = T / 3;
    draw::rounded(painter, rect(cx - q, cy - q, 2 * q, 2 * q), D ? rgba(0x5856D6FF) : rgba(0xFFFFFF32), draw::extent(q));
    painter.symbol("moon", draw::coordinate(cx - 10), draw::coordinate(cy - 10), 20, draw::white);
    painter.label(draw::coordinate(x0 + T + 2), draw::coordinate(cy - 9), draw::extent(T + 8), "Focus", 15,
        D ? draw::black : draw::white, draw::bold, draw::Align::Left);

    // 6. The fourth row, when it fits.
    I y4 = 4 * T + 160;
    // On a short screen the whole row is left out rather than cut off. With T = 71 the row ends at
    // 515, so it needs a height of at least 575.
    if (y4 + T > H - 60)
        return;
    switch_tile(painter, context, x0, y4, T, T, "flashlight", "flashlight", "Flashlight");
    switch_tile(painter, context, x0 + T + 16, y4, T, T, "battery", "battery_saver", "Low Power Mode");
    switch_tile(painter, context, x0 + 2 * (T + 16), y4, T, T, "night-light", "night_light", "Night Shift");
    I X4 = x0 + 3 * (T + 16);
    draw::rounded(painter, rect(X4, y4, T, T), rgba(0xFFFFFF2E), draw::extent(T / 2), Target { "shell:settings", "Settings" });
    painter.symbol("gear", draw::coordinate(X4 + T / 2 - 12), draw::coordinate(y4 + T / 2 - 12), 24, draw::white);
}

// ---- Settings panel ----

enum class RowKind : std::uint8_t { toggle, slider, action };

// What `name` holds depends on `kind`: toggles and sliders build a target from it, while an action
// row uses it as the complete target. Only action rows read `color`.
struct Row {
    RowKind kind;
    std::string_view label;
    std::string_view name; // setting, level or target
    std::uint32_t color = 0x000000FF;
};

// Used both to size a section's card and to step from row to row, so the two cannot drift apart.
// The 42 high press areas of the switch and action rows have to match it.
constexpr I row_height(const Row& row) { return row.kind == RowKind::slider ? 54 : 42; }

void settings_panel(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height, Wc = std::max<I>(W - 32, 0);

    // 1. and 2. The light page and its heading.
    draw::rounded(painter, rect(0, 0, W, H), rgba(0xF2F2F7FF), 0);
    // Covers the page with a target of its own before any row is painted, so the rows' targets lie
    // above it.
    draw::region(painter, rect(0, 0, W, H), "shell:noop", "Settings");
    painter.label(20, 52, draw::extent(W - 40), "Settings", 30, draw::black, draw::bold, draw::Align::Left);

    // 3. The sections that fit whole.
    static const std::vector<std::vector<Row>> sections = {
        { { RowKind::toggle, "Airplane Mode", "airplane_mode" }, { RowKind::toggle, "Wi-Fi", "wifi" },
            { RowKind::toggle, "Bluetooth", "bluetooth" }, { RowKind::toggle, "Personal Hotspot", "hotspot" } },
        { { RowKind::toggle, "Do Not Disturb", "do_not_disturb" }, { RowKind::toggle, "Rotation Lock", "rotation_lock" } },
        { { RowKind::toggle, "Dark Mode", "dark_mode" }, { RowKind::toggle, "Night Shift", "night_light" },
            { RowKind::slider, "Brightness", "brightness" }, { RowKind::slider, "Volume", "volume" },
            { RowKind::toggle, "Low Power Mode", "battery_saver" } },
        { { RowKind::action, "Lock Screen", "shell:power:lock", 0x007AFFFF },
            { RowKind::action, "Restart", "shell:power:restart", 0x007AFFFF },
            { RowKind::action, "Shut Down", "shell:power:off", 0xFF3B30FF } },
    };
    I y = 96;
    for (const auto& section : sections) {
        I S = 0;
        for (const auto& row : section)
            S += row_height(row);
        // The first section that does not fit ends the list, even if a later one is shorter. The
        // sections are 168, 84, 234 and 126 high; at H = 700 the third ends at 606 and is shown,
        // while the fourth would end at 744, past the limit of 680.
        if (y + S > H - 20)
            break;
        draw::rounded(painter, rect(16, y, Wc, S), draw::white, 12);
        I yr = y;
        for (std::size_t i = 0; i < section.size(); ++i) {
            const auto& row = section[i];
            // The divider lies between rows, so the first row has none. It starts in line with the
            // label and runs to the card's right edge: 32 + Wc - 16 = 16 + Wc.
            if (i > 0)
                draw::rounded(painter, rect(32, yr, Wc - 16, 1), rgba(0x3C3C434A), 0);
            switch (row.kind) {
            case RowKind::toggle: {
                // 4. A switch row.
                bool on = flag(context, row.name);
                // An invisible rectangle carries the target, which makes the full width of the row
                // pressable and not just the switch. The value must be set before the label is
                // painted.
                draw::rounded(painter, rect(16, yr, Wc, 42), draw::transparent, 0,
                    Target { fmt::format("shell:toggle:{}", row.name), std::string(row.label) });
                set_value(painter, on ? "On" : "Off");
                painter.label(32, draw::coordinate(yr + 11), draw::extent(W - 122), row.label, 16, draw::black, draw::regular,
                    draw::Align::Left);
                draw::rounded(painter, rect(Wc - 51, yr + 5, 51, 31), on ? rgba(0x34C759FF) : rgba(0xE5E5EAFF), 15);
                // The knob is 26 wide in a track from Wc - 51 to Wc, so it rests 2 from the right
                // end when on and 3 from the left end when off.
                draw::rounded(painter, rect(on ? Wc - 28 : Wc - 48, yr + 7, 26, 26), draw::white, 13);
                break;
            }
            case RowKind::slider: {
                // 5. A slider row with eleven set points.
                I v = context.level(row.name), Wt = std::max<I>(W - 64, 0), f = v * Wt / 100;
                painter.label(32, draw::coordinate(yr + 6), draw::extent(W - 152), row.label, 16, draw::black, draw::regular,
                    draw::Align::Left);
                painter.label(draw::coordinate(Wc - 56), draw::coordinate(yr + 6), 56, fmt::format("{}%", v), 16,
                    rgba(0x8E8E93FF), draw::regular, draw::Align::Right);
                draw::rounded(painter, rect(32, yr + 30, Wt, 12), rgba(0xE5E5EAFF), 6);
                draw::rounded(painter, rect(32, yr + 30, f, 12), rgba(0x007AFFFF), 6);
                // The shadow and the knob are both centred on f + 32, the end of the fill, so half
                // of the knob hangs over the track at levels 0 and 100.
                draw::rounded(painter, rect(f + 21, yr + 25, 22, 22), rgba(0x00000028), 11);
                draw::rounded(painter, rect(f + 22, yr + 26, 20, 20), draw::white, 10);
                // Set points run left to right from 0 to 100, the opposite count to the vertical
                // column in Control Center. Subtracting rounded edges again makes the areas join
                // without gaps.
                for (I k = 0; k <= 10; ++k)
                    draw::region(painter, rect(32 + k * Wt / 11, yr + 24, (k + 1) * Wt / 11 - k * Wt / 11, 28),
                        fmt::format("shell:set:{}:{}", row.name, 10 * k), fmt::format("{} {} percent", row.label, 10 * k));
                break;
            }
            case RowKind::action:
                // 6. An action row.
                draw::rounded(painter, rect(16, yr, Wc, 42), draw::transparent, 0,
                    Target { std::string(row.name), std::string(row.label) });
                painter.label(32, draw::coordinate(yr + 11), draw::extent(W - 64), row.label, 16, rgba(row.color),
                    draw::regular, draw::Align::Left);
                break;
            }
            yr += row_height(row);
        }
        y += S + 12;
    }
}

// ---- App Library and search ----

void app_library(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    auto soft = rgba(0xFFFFFFB2);

    // 1. and 2. The overlay and the search field.
    overlay(painter, context, 0x12121E78, "shell:noop", "App Library");
    draw::rounded(painter, rect(20, 66, W - 40, 42), rgba(0xFFFFFF38), 14, Target { "shell:search", "Search App Library" });

    // 3. and 4. The typed text with its caret, or the centred placeholder.
    if (!context.search.empty()) {
        painter.symbol("search", 34, 79, 16, soft);
        // The width returned by the label places the caret, 2 past the end of the text that starts
        // at 58.
        I u = painter.label(58, 77, draw::extent(W - 100), context.search, 17, draw::white, draw::regular, draw::Align::Left);
        draw::rounded(painter, rect(60 + u, 76, 2, 22), rgba(0x007AFFFF), 1);
    } else {
        // The placeholder is measured first because the icon has to hang 24 to the left of the
        // centred text, which centre alignment alone could not tell.
        I t = text::metrics::text_width(painter.scene.typeface, draw::regular, "App Library", 17);
        I x0 = W / 2 - t / 2;
        painter.symbol("search", draw::coordinate(x0 - 24), 79, 16, soft);
        painter.label(draw::coordinate(x0), 77, draw::extent(t + 4), "App Library", 17, soft, draw::regular, draw::Align::Left);
    }

    // 5. The groups, and 6. the open one.
    auto groups = library_groups(context.installed);
    // Matched by name, not by position, since groups without installed members are absent from the
    // list. An empty or unmatched name falls through to the tiles.
    auto open = std::ranges::find_if(groups, [&](const auto& g) { return context.library_group == g.first; });
    auto sizes = Sizes::of(context.width, context.height);
    if (open != groups.end()) {
        painter.symbol("chevron-left", 18, 124, 22, draw::white);
        I u = painter.label(44, 124, draw::extent(W - 80), open->first, 20, draw::white, draw::bold, draw::Align::Left);
        // The close area covers the chevron and the title, and grows with the title's width: it
        // ends at 56 + u, 12 past the text. The target names no group, in contrast to the tiles'
        // targets.
        draw::region(painter, rect(12, 116, u + 44, 38), "shell:group:", fmt::format("Close {}", open->first));
        for (I j = 0; j < I(open->second.size()); ++j) {
            // Integer division gives the row and the remainder the column, four to a row. Rows
            // only move down, so the first one that does not fit can end the loop; the test covers
            // the icon but not its caption.
            I y = 172 + (j / 4) * (sizes.C + 44);
            if (y + sizes.C > H - 60)
                break;
            const auto* row = open->second[std::size_t(j)];
            app(painter, draw::coordinate(sizes.M + (j % 4) * sizes.Q), draw::coordinate(y), std::uint32_t(sizes.C), row->id,
                row->name, true);
        }
        return;
    }

    // 7. The group tiles.
    I S = (W - 60) / 2, m = (S - 48) / 2;
    for (I i = 0; i < I(groups.size()); ++i) {
        I x = i % 2 == 0 ? 20 : S + 40, y = 132 + (i / 2) * (S + 40);
        if (y + S > H - 60)
            break;
        const auto& [name, members] = groups[std::size_t(i)];
        draw::rounded(painter, rect(x, y, S, S), rgba(0xFFFFFF32), 30,
            Target { fmt::format("shell:group:{}", name), fmt::format("{} group", name) });
        // At most four members are previewed. Each preview has its own launch target painted over
        // the tile, so pressing an icon launches it while the rest of the tile opens the group.
        for (I k = 0; k < std::min<I>(I(members.size()), 4); ++k) {
            const auto* row = members[std::size_t(k)];
            painter.platform_icon(rect(x + 16 + (k % 2) * (m + 16), y + 16 + (k / 2) * (m + 16), m, m), "ios", row->icon,
                fmt::format("shell:launch:{}", row->id), std::string(row->name));
        }
        painter.label(draw::coordinate(x), draw::coordinate(y + S + 8), draw::extent(S), name, 13, draw::white, draw::regular,
            draw::Align::Center);
    }
}

void search_panel(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    auto soft = rgba(0xFFFFFFB2);

    // 1. and 2. The overlay and the matching applications.
    overlay(painter, context, 0x10101A82, "shell:dismiss", "Dismiss Search");
    // `search` lowers the names it compares but not the query, so the query has to be lowered
    // here.
    auto query = ascii::to_lower(context.search);
    auto results = search(context.installed, query);

    // 3. The field stands above the keyboard when it is drawn.
    auto keys = KeyboardGeometry::of(context.width, context.height);
    // Must use the same condition as `chrome` uses to paint the keyboard, or the field would be
    // covered or left floating. On 390 by 844 the panel takes 280, which puts the field at 472
    // instead of 752.
    I F = H - 92 - (context.text_entry && keys.fits ? keys.panel : 0);

    // 4. to 6. The heading and the results, or "No Results".
    painter.label(24, 78, draw::extent(W - 48), query.empty() ? "Siri Suggestions" : "Applications", 13, soft, draw::bold,
        draw::Align::Left);
    auto sizes = Sizes::of(context.width, context.height);
    if (!results.empty()) {
        I p = sizes.C + 40;
        // Only whole rows above the field count, but at least one is shown however little room
        // there is. With F = 472 and p = 100 this gives 350 / 100 = 3 rows, so up to 12 results.
        I rows = std::max<I>((F - 122) / p, 1);
        I n = std::min<I>(I(results.size()), 4 * rows);
        // Adding 3 before dividing rounds up to full rows: 5 results need 2 rows, so the card is
        // 214 high.
        draw::rounded(painter, rect(12, 104, W - 24, (n + 3) / 4 * p + 14), rgba(0xFFFFFF28), 26);
        for (I i = 0; i < n; ++i) {
            const auto* row = results[std::size_t(i)];
            app(painter, draw::coordinate(sizes.M + (i % 4) * sizes.Q), draw::coordinate(122 + (i / 4) * p),
                std::uint32_t(sizes.C), row->id, row->name, true);
        }
    } else {
        painter.label(0, 150, std::uint32_t(W), "No Results", 17, soft, draw::regular, draw::Align::Center);
    }

    // 7. to 9. The field, its text or placeholder, and the dictation mark.
    draw::rounded(painter, rect(16, F, W - 32, 44), rgba(0xFFFFFF3C), 22, Target { "shell:search", "Search applications" });
    painter.symbol("search", 32, draw::coordinate(F + 14), 16, soft);
    if (!context.search.empty()) {
        I u = painter.label(58, draw::coordinate(F + 12), draw::extent(W - 122), context.search, 17, draw::white, draw::regular,
            draw::Align::Left);
        draw::rounded(painter, rect(60 + u, F + 11, 2, 22), rgba(0x007AFFFF), 1);
    } else {
        painter.label(58, draw::coordinate(F + 12), draw::extent(W - 122), "Search", 17, soft, draw::regular, draw::Align::Left);
    }
    painter.symbol("mic", draw::coordinate(W - 50), draw::coordinate(F + 13), 18, soft);
    painter.disabled("Dictation");
}

// ---- Keyboard ----

// A transparent button over a key, grown by half the pad on each side.
void hit_box(Painter& painter, I x, I y, I w, I h, I pad, std::string target, std::string label)
{
    // The left and top grow by the rounded-down half and the right and bottom by the rest, so
    // neighbouring keys meet exactly even for an odd gap: with 5 it is 2 on one side and 3 on the
    // other. No press between two keys is lost.
    draw::rounded(painter, rect(x - pad / 2, y - pad / 2, w + pad, h + pad), draw::transparent, 0,
        Target { std::move(target), std::move(label) });
}

// Paints shadow, face and caption first and the button last, so that the button is on top. As
// `hit_box` comes last, a caller can set a value on the key straight afterwards.
void key(Painter& painter, I x, I y, I w, I h, I pad, std::string_view face, scene::Color fill, std::string target,
    std::string label)
{
    draw::rounded(painter, rect(x, y + 1, w, h), rgba(0x0000002D), 5);
    draw::rounded(painter, rect(x, y, w, h), fill, 5);
    painter.label(draw::coordinate(x), draw::coordinate(y + (h - 24) / 2), draw::extent(w), face, 16, draw::black,
        draw::regular, draw::Align::Center);
    hit_box(painter, x, y, w, h, pad, std::move(target), std::move(label));
}

// Search and the App Library take precedence over the window behind them. Otherwise only a browser
// in front that is being edited changes the caption; the target of the key stays the same in all
// cases.
std::string_view return_caption(const ShellContext& context)
{
    if (context.panel == "search" || context.launcher_open)
        return "search";
    const auto* front = front_window(context);
    return front && front->app == "browser" && front->editing ? "go" : "return";
}

// Expects a geometry made for the same screen size, and is called only if it `fits`. The panel
// hangs from the bottom edge and ten keys with nine gaps set the common width KW that all rows are
// aligned to.
void keyboard(Painter& painter, const ShellContext& context, const KeyboardGeometry& g)
{
    I W = context.width, H = context.height;
    // For a width of 390 the gap is 6 and a key 33 by 41, so KW is 384 and x0 is 3. The wide keys
    // beside the third row are one and a half keys, here 49.
    I k = g.gap, kw = g.key_width, kh = g.key_height, KW = 10 * kw + 9 * k, x0 = (W - KW) / 2;
    I P = H - g.panel, K2 = 3 * kw / 2;
    auto gray = rgba(0xAEB3BDFF);
    auto shade = rgba(0x0000002D);

    // 1. The panel.
    draw::backdrop(painter, rect(0, P, W, g.panel), 0, 20);
    draw::rounded(painter, rect(0, P, W, g.panel), rgba(0xD1D4D9F6), 0);

    // 2. The suggestions.
    I c = W / 3, i = 0;
    for (auto& suggestion : context.suggestions(3)) {
        draw::rounded(painter, rect(i * c, P + 2, c, 36), draw::transparent, 8,
            Target { suggestion.url, suggestion.title });
        painter.label(draw::coordinate(i * c), draw::coordinate(P + 10), draw::extent(c), suggestion.title, 16, draw::black,
            draw::regular, draw::Align::Center);
        if (i >= 1)
            draw::rounded(painter, rect(i * c, P + 10, 1, 20), rgba(0x3C3C433C), 0);
        ++i;
    }

    // 3. The character rows of the plane.
    const auto& rows = plane_rows(context.keyboard.plane);
    // Both a single shift and the lock show capitals; only the shift key itself tells them apart.
    bool shifted = context.keyboard.shift != Shift::off;
    for (I r = 0; r < 3; ++r) {
        const auto& row = rows[std::size_t(r)];
        I n = I(row.size());
        // Centres the row within KW: nine keys are 345 wide, so they start (384 - 345) / 2 = 19
        // further in. The third row must be short enough to leave room for the wide keys on both
        // sides.
        I xr = x0 + (KW - n * kw - (n - 1) * k) / 2, y = P + 46 + r * (kh + k);
        for (I j = 0; j < n; ++j) {
            I x = xr + j * (kw + k);
            char32_t ch = row[std::size_t(j)];
            auto plain = utf8::from_u32(std::u32string_view(&ch, 1));
            auto face = shifted ? upper_case(ch) : plain;
            draw::rounded(painter, rect(x, y + 1, kw, kh), shade, 5);
            draw::rounded(painter, rect(x, y, kw, kh), draw::white, 5);
            painter.label(draw::coordinate(x), draw::coordinate(y + (kh - 33) / 2), draw::extent(kw), face, 22, draw::black,
                draw::regular, draw::Align::Center);
            // The target carries the unshifted character while the label is the face shown, so a
            // capital "A" still sends "shell:type:a". Shift is thus not applied by the target
            // text.
            hit_box(painter, x, y, kw, kh, k, fmt::format("shell:type:{}", plain), face);
        }
    }

    // 4. Shift or the plane key, and Backspace, beside the third row.
    I y2 = P + 46 + 2 * (kh + k);
    // This place holds shift on the letters plane, and on the other two a key that swaps between
    // them. The way back to letters is the first key of the bottom row.
    switch (context.keyboard.plane) {
    case Plane::letters: {
        draw::rounded(painter, rect(x0, y2 + 1, K2, kh), shade, 5);
        draw::rounded(painter, rect(x0, y2, K2, kh), shifted ? draw::white : gray, 5);
        hit_box(painter, x0, y2, K2, kh, k, "shell:key:Shift", "shift");
        auto shift = context.keyboard.shift;
        // Has to follow `hit_box` directly, before the arrow is painted, so that the value belongs
        // to the button.
        set_value(painter, shift == Shift::off ? "Off" : shift == Shift::once ? "Next character" : "Locked");
        painter.symbol("arrow-up", draw::coordinate(x0 + 3 * kw / 4 - 11), draw::coordinate(y2 + kh / 2 - 13), 22, draw::black);
        if (shift == Shift::lock)
            draw::rounded(painter, rect(x0 + 3 * kw / 4 - 8, y2 + kh / 2 + 10, 16, 2), draw::black, 1);
        break;
    }
    case Plane::numbers: key(painter, x0, y2, K2, kh, k, "#+=", gray, "shell:plane:symbols", "#+="); break;
    case Plane::symbols: key(painter, x0, y2, K2, kh, k, "123", gray, "shell:plane:numbers", "123"); break;
    }
    I xb = x0 + KW - K2;
    draw::rounded(painter, rect(xb, y2 + 1, K2, kh), shade, 5);
    draw::rounded(painter, rect(xb, y2, K2, kh), gray, 5);
    hit_box(painter, xb, y2, K2, kh, k, "shell:key:Backspace", "delete");
    painter.symbol("backspace", draw::coordinate(xb + 3 * kw / 4 - 11), draw::coordinate(y2 + kh / 2 - 11), 22, draw::black);

    // 5. The bottom row.
    I y3 = H - 52 - kh;
    bool letters = context.keyboard.plane == Plane::letters;
    auto toggle = letters ? "123" : "ABC";
    // The three keys take 2, 5 and 3 key widths plus the gaps they bridge, which with the two gaps
    // between them adds up to KW: 72 + 6 + 189 + 6 + 111 = 384.
    key(painter, x0, y3, 2 * kw + k, kh, k, toggle, gray, letters ? "shell:plane:numbers" : "shell:plane:letters", toggle);
    // The blank at the end of the target is the character to type and must not be trimmed.
    key(painter, x0 + 2 * kw + 2 * k, y3, 5 * kw + 4 * k, kh, k, "space", draw::white, "shell:type: ", "space");
    auto caption = return_caption(context);
    key(painter, x0 + 7 * kw + 7 * k, y3, 3 * kw + 2 * k, kh, k, caption, gray, "shell:key:Enter", std::string(caption));

    // 6. Dictation, not modelled.
    painter.symbol("mic", draw::coordinate(W - 44), draw::coordinate(H - 31), 20, rgba(0x0000005A));
    painter.disabled("Dictation, no speech input in this simulation");
}

// ---- Screens ----

void display_off(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    draw::rounded(painter, rect(0, 0, W, H), draw::black, 0);
    draw::region(painter, rect(0, 0, W, H), "shell:power:wake", "Wake the display");
    painter.symbol("power", draw::coordinate(W / 2 - 14), draw::coordinate(H / 2 - 14), 28, rgba(0xFFFFFF1A));
}

// The unlock area covers the whole screen and is therefore laid down before the flashlight button,
// which has to stay pressable above it.
void lock_screen(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;

    // 1. to 4. Wallpaper, status bar, lock and clock.
    draw::image(painter, rect(0, 0, W, H), "wallpaper/ios");
    draw::rounded(painter, rect(0, 0, W, H), rgba(0x00000028), 0);
    draw::region(painter, rect(0, 0, W, H), "shell:power:wake", "Unlock");
    // The time is left out of the status bar because the large clock below shows it.
    status(painter, context, draw::white, false);
    painter.symbol("lock", draw::coordinate(W / 2 - 10), 58, 20, rgba(0xFFFFFFD2));
    lock_clock(painter, context.clock, context.width, 92);

    // 5. The flashlight.
    bool on = flag(context, "flashlight");
    draw::rounded(painter, rect(46, H - 104, 50, 50), on ? draw::white : rgba(0x14141A6E), 25,
        Target { "shell:toggle:flashlight", "Flashlight" });
    set_value(painter, on ? "On" : "Off");
    painter.symbol("flashlight", 60, draw::coordinate(H - 90), 22, on ? draw::black : draw::white);

    // 6. The camera, not modelled.
    draw::rounded(painter, rect(W - 96, H - 104, 50, 50), rgba(0x14141A6E), 25);
    painter.disabled("Camera, no camera in this simulation");
    painter.symbol("camera", draw::coordinate(W - 82), draw::coordinate(H - 90), 22, rgba(0xFFFFFFB2));

    // 7. and 8. The hint and the home bar.
    painter.label(0, draw::coordinate(H - 40), std::uint32_t(W), "Swipe up to open", 15, rgba(0xFFFFFFB2), draw::regular,
        draw::Align::Center);
    draw::rounded(painter, rect(W / 2 - 67, H - 13, 134, 5), draw::white, 3);
}

} // namespace

// ---- Shared with the other iOS files ----

Sizes Sizes::of(std::uint32_t width, std::uint32_t height)
{
    I W = width, H = height;
    Sizes s {};
    s.I_ = std::max<I>(W * 30 / 195, 44);
    s.C = std::min<I>(s.I_, 72);
    s.D = std::min<I>(s.I_, 64) + 32;
    s.T = H >= 700 ? 72 : 60;
    s.A = H >= 700 ? H - s.D - 124 : H - s.D - 112;
    // R stays between 1 and 6. The lower bound holds even when A is too small or negative, which
    // also keeps the division on the next line from dividing by zero.
    s.R = s.A < s.C + 30 ? 1 : std::min<I>(s.A / (s.C + 30), 6);
    s.P = std::min<I>(s.C + 44, std::max<I>(s.A, 0) / s.R);
    s.M = W * 27 / 390;
    // The step between four columns, chosen so that the last one ends M from the right edge: 27 +
    // 3 * 92 + 60 = 363 = 390 - 27.
    s.Q = (W - s.C - 2 * s.M) / 3;
    return s;
}

// Callers must check `fits` themselves; the sizes are filled in either way.
KeyboardGeometry KeyboardGeometry::of(std::uint32_t width, std::uint32_t height)
{
    I W = width, H = height;
    KeyboardGeometry g {};
    g.gap = W < 260 ? 4 : std::min<I>(W / 65, 8);
    // Ten keys, nine gaps and a margin of 3 on each side make up the width; the rounding remainder
    // widens the margins.
    g.key_width = (W - 9 * g.gap - 6) / 10;
    g.key_height = std::clamp<I>(5 * g.key_width / 4, 32, 46);
    // This is twice the panel height of the next line, so the keyboard fits when it takes at most
    // half the screen: 2 * 280 = 560 for a width of 390. Changing one formula requires changing
    // the other.
    g.fits = 8 * g.key_height + 6 * g.gap + 196 <= H;
    g.panel = 3 * g.gap + 4 * g.key_height + 98;
    return g;
}

// Returns a reference to tables that live as long as the program. `keyboard` assumes three rows of
// at most ten characters, with a clearly shorter third one.
const std::array<std::u32string, 3>& plane_rows(Plane plane)
{
    static const std::array<std::u32string, 3> letters { U"qwertyuiop", U"asdfghjkl", U"zxcvbnm" };
    static const std::array<std::u32string, 3> numbers { U"1234567890", U"-/:;()$&@\"", U".,?!'" };
    static const std::array<std::u32string, 3> symbols { U"[]{}#%^*+=", U"_\\|~<>€£¥`", U".,?!'" };
    switch (plane) {
    case Plane::numbers: return numbers;
    case Plane::symbols: return symbols;
    case Plane::letters: break;
    }
    return letters;
}

// Runs the character through a throwaway keyboard state with shift locked, so key faces follow the
// same capital rules as that state's `apply`.
std::string upper_case(char32_t c)
{
    KeyboardState state;
    state.shift = Shift::lock;
    return state.apply(c);
}

// Blurs, tints, then covers the whole screen with one target. Callers must paint their own
// controls afterwards, or this area would lie over them. The lowest byte of `tint` is its opacity.
void overlay(Painter& painter, const ShellContext& context, std::uint32_t tint, std::string target, std::string label)
{
    auto screen = rect(0, 0, context.width, context.height);
    draw::backdrop(painter, screen, 0, 36);
    draw::rounded(painter, screen, rgba(tint), 0);
    draw::region(painter, screen, std::move(target), std::move(label));
}

// Windows are searched from the back of the list. A focused window wins over a later unfocused
// one, and only without focus does the last window that is not minimized count. Returns null if
// all are minimized or there are none.
const shared::WindowView* front_window(const ShellContext& context)
{
    for (auto it = context.windows.rbegin(); it != context.windows.rend(); ++it)
        if (it->focused && !it->minimized)
            return &*it;
    for (auto it = context.windows.rbegin(); it != context.windows.rend(); ++it)
        if (!it->minimized)
            return &*it;
    return nullptr;
}

// ---- Public ----

std::optional<std::string> navigation_title(const shared::WindowView& view)
{
    if (view.app == "editor")
        return std::nullopt;
    if (view.app == "files") {
        auto name = names::last_component(view.path);
        return std::string(name.empty() ? "Browse" : name);
    }
    return app_name(view.app).value_or(view.title);
}

std::optional<std::string> app_name(std::string_view app)
{
    if (const auto* row = row_of(app))
        return std::string(row->name);
    return std::nullopt;
}

std::optional<std::string_view> icon_id(std::string_view app)
{
    if (const auto* row = row_of(app))
        return row->icon;
    return std::nullopt;
}

// Falls back to the id itself, in which case the view refers to the caller's string and must not
// outlive it.
std::string_view asset(std::string_view app) { return icon_id(app).value_or(app); }

// Splits the installed applications into dock and pages so that none appears in both. Ids that the
// table does not know are ignored on the pages, while each dock id needs a table row, as `row_of`
// would otherwise put a null into the dock.
Springboard springboard(std::span<const std::string> installed)
{
    // 1. The dock: the installed dock applications in dock order.
    Springboard board;
    for (auto id : dock_ids)
        if (draw::installed(installed, id))
            board.dock.push_back(row_of(id));

    // 2. The pages: every other installed application in table order.
    for (const auto& row : app_table)
        if (draw::installed(installed, row.id) && std::ranges::find(dock_ids, row.id) == dock_ids.end())
            board.home.push_back(&row);
    return board;
}

// Builds the actual pages and counts them, so the count follows `paginate` instead of a separate
// formula.
std::uint32_t home_pages(std::span<const std::string> installed, std::uint32_t width, std::uint32_t height)
{
    auto sizes = Sizes::of(width, height);
    auto board = springboard(installed);
    return std::uint32_t(Home::paginate<const App*>(std::int32_t(sizes.R), board.home).size());
}

void app(Painter& painter, std::int32_t x, std::int32_t y, std::uint32_t size, std::string_view id, std::string_view name,
    bool caption)
{
    // 1. The icon under its launch region.
    painter.platform_icon(scene::Rect { x, y, size, size }, "ios", asset(id), fmt::format("shell:launch:{}", id),
        std::string(name));
    if (!caption)
        return;

    // 2. The caption over its shadow.
    auto left = draw::coordinate(I(x) - 14);
    auto width = draw::extent(I(size) + 28);
    I top = I(y) + size;
    // The dark copy goes first and one lower, so the white text lies over it and stays legible on
    // a bright wallpaper.
    painter.label(left, draw::coordinate(top + 7), width, name, 12, rgba(0x0000005A), draw::regular, draw::Align::Center);
    painter.label(left, draw::coordinate(top + 6), width, name, 12, draw::white, draw::regular, draw::Align::Center);
}

// Returns the y below the clock, so a caller can place content under it. With a width of 390 the
// size is capped at 96, and a top of 92 gives 92 + 18 + 96 + 48 = 254.
std::int32_t lock_clock(Painter& painter, std::uint64_t clock, std::uint32_t width, std::int32_t top)
{
    auto date = CalendarDate::from_clock(clock);
    painter.label(0, top, width, fmt::format("{}, {} {}", shared::weekday_name(date), shared::month_name(date), date.day),
        19, rgba(0xFFFFFFE1), draw::bold, draw::Align::Center);
    I S = std::min<I>(width / 4, 96);
    painter.label(0, draw::coordinate(I(top) + 18), width, time_text(clock), std::uint16_t(S), draw::white, draw::bold,
        draw::Align::Center);
    return draw::coordinate(I(top) + 18 + S + S / 2);
}

std::string time_text(std::uint64_t clock)
{
    // The clock counts microseconds, and 540 minutes are added, so a clock of 0 shows as 9:00.
    auto minutes = clock / 60'000'000 + 540;
    // Twelve-hour time without a morning or afternoon mark. After 195 minutes the sum is 735, hour
    // 12 becomes 0 here and is printed as 12, giving "12:15".
    auto hour = minutes / 60 % 24 % 12;
    return fmt::format("{}:{:02}", hour == 0 ? 12 : hour, minutes % 60);
}

void status(Painter& painter, const ShellContext& context, scene::Color K, bool show_time)
{
    // 1. The left half, narrowed for the moon.
    bool D = flag(context, "do_not_disturb");
    // Taking 20 off the left half while Do Not Disturb is on moves the time 10 to the left, which
    // makes room for the moon between it and the island.
    I W = context.width, Hw = W / 2, A = D ? Hw - 20 : Hw;

    // 2. and 3. The time, and where the moon goes.
    I xm = (Hw - 85) / 2 + 8;
    if (show_time) {
        auto time = time_text(context.clock);
        I t = text::metrics::text_width(painter.scene.typeface, draw::bold, time, 17);
        // Centres the time between the margin of 8 and the island's left edge. With W = 390, a
        // text 36 wide and the moon on, it starts at (175 - 36 - 71) / 2 + 8 = 42 and the moon at
        // 83.
        I xt = (A - t - 71) / 2 + 8;
        painter.label(draw::coordinate(xt), 16, draw::extent(t + 4), time, 17, K, draw::bold, draw::Align::Left);
        xm = xt + t + 5;
    }

    // 4. The moon.
    if (D)
        painter.symbol("moon", draw::coordinate(xm), 20, 14, K);

    // 5. The island.
    draw::rounded(painter, rect(Hw - 63, 11, 126, 37), rgba(0x020203FF), 19);
    draw::rounded(painter, rect(Hw + 34, 23, 12, 12), rgba(0x0E101AFF), 6);
    draw::rounded(painter, rect(Hw + 38, 27, 4, 4), rgba(0x1E2642FF), 2);

    // 6. Network and battery on the right.
    I r = (W - Hw - 63) / 2;
    // Airplane mode replaces only the cellular symbol; Wi-Fi follows its own setting.
    if (flag(context, "airplane_mode"))
        painter.symbol("airplane", draw::coordinate(r + Hw + 25), 19, 17, K);
    else
        painter.symbol("cellular", draw::coordinate(r + Hw + 25), 19, 18, K);
    if (flag(context, "wifi"))
        painter.symbol("wifi", draw::coordinate(r + Hw + 49), 19, 17, K);
    painter.symbol("battery", draw::coordinate(r + Hw + 72), 15, 27, flag(context, "battery_saver") ? rgba(0xFFCC00FF) : K);
}

// Groups and members keep the order of the list below, and a group without installed members is
// dropped. The names view string literals and the rows point into the table, so the result may
// outlive the call. Member ids must exist in `app_table`, or a null row would be added.
std::vector<std::pair<std::string_view, std::vector<const App*>>> library_groups(std::span<const std::string> installed)
{
    struct Group {
        std::string_view name;
        std::vector<std::string_view> members;
    };
    static const Group groups[] = {
        { "Productivity", { "calendar", "notes", "docs", "spreadsheet", "contacts" } },
        { "Utilities", { "files", "clock", "calculator", "settings" } },
        { "Social", { "mail", "messages", "browser" } },
        { "Photo & Video", { "photos", "music", "imovie" } },
        { "Travel", { "maps", "weather" } },
        { "Developer", { "terminal", "editor" } },
    };
    std::vector<std::pair<std::string_view, std::vector<const App*>>> result;
    for (const auto& group : groups) {
        std::vector<const App*> rows;
        for (auto id : group.members)
            if (draw::installed(installed, id))
                rows.push_back(row_of(id));
        if (!rows.empty())
            result.emplace_back(group.name, std::move(rows));
    }
    return result;
}

// Matches a part of the id or of the lowered name. The query must already be lower case, and
// results come in table order without ranking.
std::vector<const App*> search(std::span<const std::string> installed, std::string_view query)
{
    std::vector<const App*> rows;
    for (const auto& row : app_table)
        if (draw::installed(installed, row.id)
            && (row.id.find(query) != std::string_view::npos || ascii::to_lower(row.name).find(query) != std::string::npos))
            rows.push_back(&row);
    return rows;
}

// Off and locked replace everything and return early. Otherwise the order below is also the
// stacking order: library, panel, status bar, gesture strips, keyboard, home indicator.
void chrome(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;

    // 1. and 2. The display is off, or locked.
    if (context.screen == ScreenState::off) {
        display_off(painter, context);
        return;
    }
    if (context.screen == ScreenState::locked) {
        lock_screen(painter, context);
        return;
    }

    // 3. The App Library.
    if (context.launcher_open)
        app_library(painter, context);

    // 4. The open panel.
    const auto* front = front_window(context);
    const auto* browser = front && front->app == "browser" ? front : nullptr;
    const auto& panel = context.panel;
    bool sheet = false;
    if (panel) {
        const auto& name = *panel;
        // The four sheet names count only while the front window is a browser. A name that no
        // branch takes ends in Control Center.
        if ((name == "view" || name == "file" || name == "page" || name == "context") && browser) {
            sheet = true;
            browser_sheet(painter, context, *browser, name);
        } else if (name == "search") {
            search_panel(painter, context);
        } else if (name == "overview") {
            switcher(painter, context);
        } else if (name == "calendar") {
            today_view(painter, context);
        } else if (name == "settings") {
            settings_panel(painter, context);
        } else if (name == "notifications") {
            notification_center(painter, context);
        } else {
            control_center(painter, context);
        }
    }

    // 5. The status bar in a colour that reads over what lies below it.
    scene::Color color = draw::white;
    if (panel == "settings") {
        color = draw::black;
    } else if (!panel && !context.launcher_open && context.any_visible) {
        // Looks for the topmost window regardless of focus, unlike `front_window`, because the
        // bar's colour depends on what lies under it.
        const shared::WindowView* top = nullptr;
        for (auto it = context.windows.rbegin(); it != context.windows.rend() && !top; ++it)
            if (!it->minimized)
                top = &*it;
        color = top && top->app == "terminal" ? draw::white : draw::black;
    }
    status(painter, context, color, panel != "notifications");

    // 6. The gesture strips of the status bar.
    draw::region(painter, rect(0, 0, std::max<I>(W / 2 + 66, 1), 50), "shell:gesture:notifications",
        "Status bar, swipe down for Notification Center");
    // Must come right after its region, since it changes the last node.
    as_gesture(painter);
    draw::region(painter, rect(W / 2 + 66, 0, std::max<I>(W / 2, 67) - 66, 50), "shell:gesture:control-center",
        "Status bar, swipe down for Control Center");
    as_gesture(painter);

    // 7. The keyboard, when asked for and it fits.
    auto keys = KeyboardGeometry::of(context.width, context.height);
    // `search_panel` repeats this test to place its field, so both must change together.
    bool typing = context.text_entry && keys.fits;
    if (typing)
        keyboard(painter, context, keys);

    // 8. The home indicator.
    bool indicator = (!panel && !context.launcher_open && context.any_visible) || panel == "settings"
        || panel == "notifications" || sheet;
    if (indicator) {
        // Painted after the keyboard to lie on top of it, and black then, because the keyboard
        // panel is light whatever colour the status bar uses.
        draw::rounded(painter, rect(W / 2 - 67, H - 13, 134, 5), typing ? draw::black : color, 3);
        draw::region(painter, rect(W / 2 - 100, H - 28, 200, 28), "shell:gesture:home", "Home indicator, swipe up to go home");
        as_gesture(painter);
    }
}

} // namespace hv::applications::desktop_scene::ios
