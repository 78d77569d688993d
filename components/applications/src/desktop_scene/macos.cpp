/*
 * Paints a macOS-style shell (menus, Dock, panels and window buttons) from a ShellContext into a
 * Painter, keeping no state between calls. panel_surface picks a panel by name and hands names it
 * does not know to menu(), which builds a list of Items, measures it and draws it. Clicks are
 * described by text targets such as "shell:dismiss" or "window:7:close" that are laid over the
 * drawing as regions. Order matters: a menu lays the dismiss region first, then the popover with
 * its own no-op region, then its rows, so the more specific target lies on top. Positions are
 * worked out in signed 64-bit numbers and narrowed only when they are handed to the drawing calls.
 */
#include "hv/applications/desktop_scene/macos.hpp"

#include <algorithm>
#include <array>
#include <ranges>
#include <span>
#include <tuple>

#include <fmt/format.h>

#include "desktop_scene/chrome_draw.hpp"
#include "desktop_scene/look_names.hpp"
#include "hv/applications/desktop_scene/shared/calendar_date.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"
#include "hv/base/ascii.hpp"
#include "hv/text/metrics/measure.hpp"

namespace hv::applications::desktop_scene::macos {

namespace {

using draw::rect;
using draw::rgba;
using shared::Painter;
using shared::ShellContext;
using shared::Target;
using shared::WindowView;

using I = std::int64_t;

// The text colours are used by role: ink for main text, grey for second lines and captions,
// secondary for disabled rows, shortcut hints and placeholders.
constexpr scene::Color ink = rgba(0x1D1D1FFF);
constexpr scene::Color secondary = rgba(0xA0A0A6FF);
constexpr scene::Color grey = rgba(0x6E6E73FF);
constexpr scene::Color accent = rgba(0x007AFFFF);
// The last byte is the opacity: 0x1C is 28 of 255, about 11 % black, so the line darkens whatever
// panel lies below it instead of having a colour of its own.
constexpr scene::Color separator = rgba(0x0000001C);
constexpr scene::Color red = rgba(0xFF3B30FF);

// Builds the target that addresses one window by its id: id 7 and "close" give "window:7:close".
// The action may itself contain colons, as in "content:files-back", so the id has to stay in front
// of it.
std::string window_target(const WindowView& view, std::string_view action)
{
    return fmt::format("window:{}:{}", view.id, action);
}

// Widths here come from subtractions such as w - label_room, which go below zero on a narrow
// screen. The clamp turns -12 into 0; a bare cast would turn it into 4294967284.
std::uint32_t width_of(I value) { return std::uint32_t(std::clamp<I>(value, 0, UINT32_MAX)); }

// The region under a panel or menu that closes it; the menu bar above stays usable.
void dismiss_region(Painter& painter, const ShellContext& context, std::string label)
{
    // The bar is 28 pixels high, so the region starts there. The height is widened to a signed
    // type before the subtraction and stops at 0, otherwise a screen lower than 28 pixels would
    // wrap round to a huge region.
    draw::region(painter, rect(0, 28, context.width, std::max<I>(I(context.height) - 28, 0)), "shell:dismiss", std::move(label));
}

// The value of a chrome key, if the view's application gave one.
std::optional<std::string_view> chrome_value(const WindowView& view, std::string_view key)
{
    // The first entry with the key wins. The result only refers to text held by the view, so it
    // must not be kept longer than the view.
    for (const auto& [k, value] : view.chrome)
        if (k == key)
            return value;
    return std::nullopt;
}

// The first window with the focus, minimized or not.
const WindowView* focused_window(const ShellContext& context)
{
    // menu() takes its commands from this window even when it is minimized, while menu_layout()
    // skips minimized windows for the name in the bar. A change to one rule does not carry over to
    // the other.
    auto found = std::ranges::find_if(context.windows, &WindowView::focused);
    return found == context.windows.end() ? nullptr : &*found;
}

} // namespace

// The names are views into app_table, which is why the Dock and Spotlight can keep them without
// copying. An id without a row gives nothing, and callers choose their own fallback.
std::optional<std::string_view> app_name(std::string_view app) { return names::lookup(app_table, app); }

std::string window_title(const shared::WindowView& view)
{
    // The values fill TitleRules by position, so their order must follow its fields: name,
    // basename, place, terminal, untitled, new_tab. The two lambdas capture nothing, which is what
    // lets them become plain function pointers.
    static constexpr names::TitleRules rules {
        app_name,
        basename,
        [](const shared::WindowView& v) { return basename(v.path); },
        [](const shared::WindowView& v) {
            // A prompt whose user is "ana" gives "ana — -zsh". Without a recognised prompt there
            // is no user to show and the plain name stands in.
            auto identity = v.shell_identity();
            return identity ? fmt::format("{} — -zsh", identity->user) : std::string("Terminal");
        },
        "Untitled",
        "New Tab",
    };
    return names::desktop_title(view, rules);
}

std::string basename(std::string_view path)
{
    // "/Users/ana/" gives "ana". Both "/" and the empty path have no last component and are shown
    // as the disk's name.
    auto name = names::last_component(path);
    return std::string(name.empty() ? "Macintosh HD" : name);
}

// Draws one toolbar symbol centred in its area, with a faint plate under the pointer. It lays no
// region, so the caller has to add the click target. The parameter `rect` hides the helper
// function of the same name inside this body.
void tool(shared::Painter& painter, const shared::ShellContext& context, const scene::Rect& rect,
    std::string_view symbol, scene::Color color)
{
    if (draw::hovered(context.pointer, rect))
        draw::rounded(painter, rect, draw::rgba(0x00000012), 6);
    // The symbol is at most 16 pixels and shrinks with a lower area. In an area of 28 by 22 it is
    // 16 pixels, set in by 6 and 3. The offsets are signed because an area narrower than the
    // symbol gives a negative one.
    auto size = std::min<std::uint32_t>(rect.height, 16);
    auto x = std::int64_t(rect.x) + (std::int64_t(rect.width) - size) / 2;
    auto y = std::int64_t(rect.y) + (std::int64_t(rect.height) - size) / 2;
    painter.symbol(symbol, draw::coordinate(x), draw::coordinate(y), size, color);
}

// ---- The menu bar's titles and menus ----

std::vector<MenuTitle> menu_layout(text::Typeface typeface, const ShellContext& context)
{
    // 1. The application's name: the first focused window that is not minimized.
    std::string_view name = "Finder";
    // A focused window whose application has no table row also counts as "Finder" and so gets the
    // "Go" title too. The choice of titles below compares this name, not the application's id.
    auto focused = std::ranges::find_if(context.windows, [](const auto& view) { return view.focused && !view.minimized; });
    if (focused != context.windows.end())
        name = app_name(focused->app).value_or("Finder");

    // 2. The titles; only the Finder has "Go".
    static constexpr std::string_view finder[] = { "File", "Edit", "View", "Go", "Window", "Help" };
    static constexpr std::string_view other[] = { "File", "Edit", "View", "Window", "Help" };
    auto titles = name == "Finder" ? std::span<const std::string_view>(finder) : std::span<const std::string_view>(other);

    // 3. Left to right after the name, while they end before the bar's right 300 pixels.
    std::vector<MenuTitle> layout;
    // The titles start 66 pixels after the width of the bold name, and each slot is its text plus
    // 20. A name 44 wide puts the first title at 110; if that title is 24 wide, its slot is 44 and
    // the next starts at 154.
    I x = I(text::metrics::text_width(typeface, draw::bold, name, 13)) + 66;
    for (auto title : titles) {
        I w = I(text::metrics::text_width(typeface, draw::regular, title, 13)) + 20;
        // Stopping at the first title that does not fit, rather than skipping it, keeps the titles
        // a prefix of the list. At a width of 1000 a slot may end at 700 at the latest.
        if (x + w > I(context.width) - 300)
            break;
        layout.push_back(MenuTitle { std::string(title), draw::coordinate(x), width_of(w) });
        x += w;
    }
    // Each entry holds the left edge of its slot. menu() calls this function again and hangs the
    // open menu from that edge, so whatever draws the bar has to use the same layout.
    return layout;
}

void popover(Painter& painter, const scene::Rect& area, std::uint32_t radius)
{
    I x = area.x, y = area.y, w = area.width, h = area.height;
    // The shadow reaches 26 pixels past the sides, 16 above and 36 below: a margin of 26 moved
    // down by 10, so the light seems to come from above.
    draw::shadow(painter, rect(x - 26, y - 16, w + 52, h + 52), rgba(0x00000050), radius + 8, 26);
    draw::backdrop(painter, area, radius, 30);
    // The fill is translucent and needs the blurred backdrop drawn before it. The light line here
    // sits on the edge, and the dark one below lies one pixel further out, which keeps the panel
    // visible on both light and dark wallpapers.
    draw::bordered(painter, area, rgba(0xF6F6F8C8), rgba(0xFFFFFF78), 1, radius);
    draw::bordered(painter, rect(x - 1, y - 1, w + 2, h + 2), draw::transparent, rgba(0x00000030), 1, radius + 1);
    // Takes the clicks that hit the panel between its controls, so they do not fall through to the
    // dismiss region laid earlier. Controls have to be added after this call to lie above it.
    draw::region(painter, area, "shell:noop", "Panel");
}

namespace {

// One row of a menu: an empty label makes a separator. A row without target is drawn
// greyed and becomes a disabled button labelled `reason`.
struct Item {
    // The label doubles as the row's kind: menu() and generic_menu() test it for emptiness to find
    // separators, so a real entry must have a label.
    std::string label;
    std::string target;
    std::string keys;
    bool enabled = true;
    // Read only when `enabled` is false; an enabled row is announced by its label.
    std::string reason;
};

Item separator_item() { return Item {}; }

// Where a source's menus sit and how wide their columns are.
struct MenuStyle {
    // In all three styles keys_offset is 14 more than keys_width, so the right-aligned shortcuts
    // end 14 pixels before the menu's right edge. Change the two together to keep that margin.
    I max_width;     // the menu's width, at most the screen less 16
    I label_room;    // the label's maximum width is w less this
    I keys_offset;   // the keys' column starts at x + w less this
    I keys_width;    // and is this wide
    bool keys_always; // keys drawn even when empty
};

constexpr MenuStyle code_style { 280, 100, 96, 82, true };
constexpr MenuStyle cad_style { 300, 110, 100, 86, true };
constexpr MenuStyle generic_style { 250, 80, 76, 62, false };

// FIXME: the code editor's menu and command tables come with the code editor; until
// then its menus have no entries.
std::vector<Item> code_menu(const WindowView&, std::string_view) { return {}; }

// The CAD application's menu from its chrome text: records split at U+001E, fields at
// U+001F (label, command, disabled reason, shortcut).
std::vector<Item> cad_menu(const WindowView& view, std::string_view value)
{
    std::vector<Item> items;
    // Without this return the loop would read the empty text as one empty record and give a menu
    // with a single separator.
    if (value.empty())
        return items;
    std::size_t start = 0;
    while (true) {
        auto end = value.find('\x1E', start);
        auto record = value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Fields that the record leaves out stay empty, and text after a fourth separator is not
        // read. Writing | for the field separator, "New|new||Ctrl+N" gives the label "New", the
        // command "new", no reason and the shortcut "Ctrl+N".
        std::array<std::string_view, 4> fields {};
        std::size_t field_start = 0;
        for (std::size_t k = 0; k < fields.size(); ++k) {
            auto cut = record.find('\x1F', field_start);
            fields[k] = record.substr(field_start, cut == std::string_view::npos ? std::string_view::npos : cut - field_start);
            if (cut == std::string_view::npos)
                break;
            field_start = cut + 1;
        }
        auto [label, command, reason, shortcut] = fields;
        // An empty record, such as the one after a final record separator, also lands here and
        // becomes a separator. Unlike generic_menu(), this function does not strip separators from
        // the end.
        if (label.empty()) {
            items.push_back(separator_item());
        } else {
            std::string keys;
            // Each "Ctrl+" becomes one sign and the other bytes are copied unchanged, so
            // "Ctrl+Shift+S" turns into "⌘Shift+S". Copying byte by byte keeps multi-byte
            // characters whole, because their bytes stay in order.
            for (std::size_t at = 0; at < shortcut.size();) {
                if (shortcut.substr(at).starts_with("Ctrl+")) {
                    keys += "⌘";
                    at += 5;
                } else {
                    keys += shortcut[at++];
                }
            }
            // A row can be clicked only with a command and without a reason. In window 7 the
            // command "new" becomes "window:7:content:new"; a row with the reason "Nothing
            // selected" gets an empty target and is announced as its label, a colon and that
            // reason.
            bool enabled = reason.empty() && !command.empty();
            items.push_back(Item { std::string(label), enabled ? window_target(view, fmt::format("content:{}", command)) : std::string(),
                std::move(keys), enabled, fmt::format("{}: {}", label, reason) });
        }
        // The end is tested after the record has been handled, so the last record needs no
        // separator behind it.
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return items;
}

// The desktop's own menus.
std::vector<Item> generic_menu(const ShellContext& context, std::string_view name, const WindowView* focused)
{
    // Takes the shortcut before the target, the other way round from the fields of Item, and swaps
    // them here. Rows made this way are enabled.
    auto item = [](std::string_view label, std::string_view keys, std::string target) {
        return Item { std::string(label), std::move(target), std::string(keys) };
    };
    // Dereferences `focused`, so it may be called only where a focused window is known to exist.
    // `finder` being true implies that as well.
    auto on_focused = [&](std::string_view action) { return window_target(*focused, action); };
    bool finder = focused && focused->app == "files";
    std::vector<Item> items;

    if (name == "apple") {
        items = { item("About This Mac", "", "shell:settings"), separator_item(), item("System Settings…", "", "shell:settings"),
            item("Applications…", "", "shell:launcher"), separator_item(), item("Show Desktop", "", "shell:home"),
            separator_item(), item("Lock Screen", "⌃⌘Q", "shell:power:lock"), item("Restart…", "", "shell:power:restart"),
            item("Shut Down…", "", "shell:power:off") };
    } else if (name == "file") {
        items = { item("New Window", "⌘N", "shell:new"), item("New Finder Window", "⌥⌘N", "shell:launch:files"),
            item("New Text Document", "", "shell:launch:editor"), separator_item(), item("Save", "⌘S", "shell:save") };
        if (finder) {
            items.push_back(separator_item());
            // A window that gives no "trash" value compares unequal to "1" and is offered the move
            // to the Trash, just as one that gives another value.
            if (chrome_value(*focused, "trash") == "1")
                items.push_back(item("Put Back", "", on_focused("content:files-restore")));
            else
                items.push_back(item("Move to Trash", "⌘⌫", on_focused("content:files-move-to-trash")));
        }
        if (focused)
            items.push_back(item("Close Window", "⌘W", on_focused("close")));
    } else if (name == "edit") {
        items = { item("Find Applications…", "⌘F", "shell:panel:spotlight") };
    } else if (name == "view") {
        items = { item("Show Desktop", "", "shell:home"), item("Show Applications", "", "shell:launcher"),
            item("Mission Control", "⌃↑", "shell:panel:overview") };
        if (focused && focused->app == "editor") {
            items.push_back(item(context.settings.word_wrap ? "✓ Wrap to Window" : "Wrap to Window", "", "shell:toggle:word_wrap"));
        } else if (focused && focused->app == "browser") {
            items.push_back(separator_item());
            // A zoom of 0 is treated like 100: neither offers the way back to actual size.
            if (focused->zoom != 0 && focused->zoom != 100)
                items.push_back(item("Actual Size", "⌘0", "shell:zoom:reset"));
            items.push_back(item("Zoom In", "⌘+", "shell:zoom:in"));
            items.push_back(item("Zoom Out", "⌘−", "shell:zoom:out"));
            if (!focused->path.empty())
                items.push_back(item(context.bookmarked ? "Remove Bookmark" : "Add Bookmark…", "⌘D", "shell:bookmark"));
        }
        if (!context.bookmarks.empty()) {
            items.push_back(separator_item());
            // At most eight bookmarks are listed. The target carries the position in
            // context.bookmarks, not the address, so the list must keep its order between drawing
            // and the click.
            for (std::size_t k = 0; k < std::min<std::size_t>(context.bookmarks.size(), 8); ++k) {
                const auto& mark = context.bookmarks[k];
                items.push_back(item(mark.title.empty() ? mark.url : mark.title, "", fmt::format("shell:bookmark:open:{}", k)));
            }
        }
    } else if (name == "go") {
        if (finder) {
            if (focused->can_back)
                items.push_back(item("Back", "⌘[", on_focused("content:files-back")));
            if (focused->can_forward)
                items.push_back(item("Forward", "⌘]", on_focused("content:files-forward")));
            // A files window with a caption of its own has no parent to go to in this menu, and
            // neither has the root.
            if (focused->caption.empty() && focused->path != "/")
                items.push_back(item("Enclosing Folder", "⌘↑", on_focused("content:files-up")));
            items.push_back(separator_item());
            items.push_back(item("Recents", "⇧⌘F", on_focused("content:files-recents")));
        }
        // Trimming first makes "/Users/ana/" give "/Users/ana/Documents" without a doubled slash.
        // A home of "/" trims to nothing, and the block then adds no folders.
        auto home = names::trim_trailing(context.home);
        if (!home.empty() && draw::installed(context.installed, "files")) {
            struct Folder {
                std::string_view label;
                std::string_view keys;
                std::string path;
            };
            const Folder folders[] = {
                { "Documents", "⇧⌘O", fmt::format("{}/Documents", home) },
                { "Desktop", "⇧⌘D", fmt::format("{}/Desktop", home) },
                { "Downloads", "⌥⌘L", fmt::format("{}/Downloads", home) },
                { "Home", "⇧⌘H", std::string(home) },
                { "Computer", "⇧⌘C", "/" },
            };
            // With a focused files window the folder opens in that window; otherwise the row
            // launches the files application with the path.
            for (const auto& folder : folders)
                items.push_back(item(folder.label, folder.keys,
                    finder ? on_focused(fmt::format("content:files-location:{}", folder.path))
                           : fmt::format("shell:launch:files/{}", folder.path)));
        }
    } else if (name == "window") {
        if (focused) {
            items = { item("Minimize", "⌘M", on_focused("minimize")), item("Zoom", "", on_focused("maximize")), separator_item() };
        }
        // Lists minimized windows too, so this menu can also address a window that is not on the
        // screen. The title is used when the application has no table name.
        for (const auto& view : context.windows)
            items.push_back(item(app_name(view.app).value_or(view.title), "", window_target(view, "focus")));
    } else if (name == "help") {
        items = { item("Search Applications", "", "shell:panel:spotlight"), item("System Settings", "", "shell:settings") };
    } else {
        items = { item("New Finder Window", "", "shell:launch:files"), item("System Settings…", "", "shell:settings"),
            item("Search Applications", "", "shell:panel:spotlight") };
    }

    // Save only for the applications that save; no separator at the end.
    bool saves = focused && (focused->app == "editor" || focused->app == "pixelmator" || focused->app == "preview");
    if (!saves)
        std::erase_if(items, [](const Item& entry) { return entry.target == "shell:save"; });
    while (!items.empty() && items.back().label.empty())
        items.pop_back();
    return items;
}

} // namespace

void menu(Painter& painter, const ShellContext& context, std::string_view name)
{
    I W = context.width, H = context.height;

    // 1. The region below the bar that closes the menu.
    dismiss_region(painter, context, "Close menu");

    // 2. The source: the code editor's or the CAD application's own menus, else ours.
    static constexpr std::string_view code_menus[] = { "file", "edit", "selection", "view", "go", "run", "terminal", "help", "manage" };
    const auto* focused = focused_window(context);
    std::vector<Item> items;
    const MenuStyle* style = &generic_style;
    I fallback_x = W - 260;
    I y = 29;
    std::optional<std::string_view> cad;
    // The CAD menus depend on what the window offers: for the name "file" it is asked for
    // "mac:file", and when it has no such value the generic menu of that name is used. An empty
    // value still counts as given.
    if (focused && focused->app == "vuvozoz")
        cad = chrome_value(*focused, fmt::format("mac:{}", name));
    // Only the listed names go to the code editor; "apple", "window" and "context" fall through to
    // the generic menus even while it has the focus.
    if (focused && focused->app == "code" && std::ranges::find(code_menus, name) != std::end(code_menus)) {
        items = code_menu(*focused, name);
        style = &code_style;
        fallback_x = W - 280;
    } else if (cad) {
        items = cad_menu(*focused, *cad);
        style = &cad_style;
        fallback_x = W - 280;
    } else {
        items = generic_menu(context, name, focused);
        if (name == "context") {
            // A context menu opens at its anchor, else at the pointer; its top stays
            // below the bar and, where the screen allows, 200 pixels above the bottom.
            auto at = context.panel_at ? context.panel_at : context.pointer;
            // On a screen 800 high an anchor at 700 opens the menu at 600, and an anchor at 10
            // opens it at 30. With neither an anchor nor a pointer it opens a third of the way
            // across at 120.
            fallback_x = at ? at->first : W / 3;
            I ay = at ? at->second : 120;
            y = std::max<I>(std::min<I>(ay, H - 200), 30);
        }
    }
    I w = std::min<I>(std::max<I>(W - 16, 0), style->max_width);

    // 3. Under the bar title of that name (the Apple menu at the left), else at the
    // source's default place; always on the screen where it fits.
    I x = fallback_x;
    // Other names are searched among the bar's titles, ignoring case because the titles are
    // capitalised. A name without a title there, such as "context" or one that did not fit in the
    // bar, keeps the fallback position.
    if (name == "apple" && style == &generic_style) {
        x = 8;
    } else {
        for (const auto& title : menu_layout(painter.scene.typeface, context)) {
            if (ascii::equal_ignoring_case(title.title, name)) {
                x = title.x;
                break;
            }
        }
    }
    // Keeps 8 pixels free on both sides. On a screen 1280 wide the CAD fallback is 1000, but a
    // menu 300 wide may start at 972 at most, so it is moved there.
    x = std::min<I>(std::max<I>(W - w - 8, 0), std::max<I>(x, 8));

    // 4. The surface and the rows.
    I h = 10;
    for (const auto& entry : items)
        h += entry.label.empty() ? 11 : 24;
    popover(painter, rect(x, y, w, h), 7);
    I row = y + 5;
    for (const auto& entry : items) {
        if (entry.label.empty()) {
            draw::box(painter, rect(x + 12, row + 5, w - 24, 1), separator);
            row += 11;
            continue;
        }
        auto area = rect(x + 5, row, w - 10, 24);
        // A disabled row does not light up, so the accent colour marks just the rows that can be
        // chosen.
        bool lit = entry.enabled && draw::hovered(context.pointer, area);
        if (lit)
            draw::rounded(painter, area, accent, 5);
        auto label_colour = lit ? draw::white : entry.enabled ? ink : secondary;
        auto keys_colour = lit ? draw::white : secondary;
        painter.label(draw::coordinate(x + 16), draw::coordinate(row + 4), width_of(w - style->label_room), entry.label, 13,
            label_colour, draw::regular, draw::Align::Left);
        if (style->keys_always || !entry.keys.empty())
            painter.label(draw::coordinate(x + w - style->keys_offset), draw::coordinate(row + 4), width_of(style->keys_width),
                entry.keys, 13, keys_colour, draw::regular, draw::Align::Right);
        // An enabled row gets its own region above the popover's no-op one. A disabled row gets no
        // target: a transparent shape marks its area and carries the reason.
        if (entry.enabled) {
            draw::region(painter, area, entry.target, entry.label);
        } else {
            draw::rounded(painter, area, draw::transparent, 0);
            painter.disabled(entry.reason);
        }
        row += 24;
    }
}

// ---- The Dock ----

namespace {

// Holds views only, into literals and app_table, so building the list on each draw copies no text.
struct DockItem {
    std::string_view id;
    std::string_view name;
    std::string_view target; // fixed; empty for applications
};

constexpr std::string_view pinned[] = { "browser", "messages", "mail", "maps", "photos", "calendar", "contacts", "notes",
    "music", "docs", "editor", "terminal", "code" };

} // namespace

void tooltip(Painter& painter, std::int32_t cx, std::int32_t bottom, std::string_view text)
{
    // The bubble is the text plus 12 pixels on each side, centred on `cx`, and is 28 high with its
    // lower edge at `bottom`. The text is measured with the same font and size as the label below;
    // if they differ, the bubble no longer fits.
    I tw = text::metrics::text_width(painter.scene.typeface, draw::regular, text, 13);
    I bw = tw + 24, x0 = I(cx) - bw / 2, y = bottom;
    draw::shadow(painter, rect(x0 - 10, y - 35, tw + 44, 48), rgba(0x0000003C), 10, 10);
    draw::backdrop(painter, rect(x0, y - 28, bw, 28), 7, 16);
    draw::bordered(painter, rect(x0, y - 28, bw, 28), rgba(0xECECF0CD), rgba(0x00000028), 1, 7);
    // The arrow starts one pixel inside the bubble to cover its lower border and ends 6 pixels
    // below `bottom`, so callers must leave that much room above the icon.
    painter.path({ { draw::coordinate(I(cx) - 7), draw::coordinate(y - 1) }, { draw::coordinate(I(cx) + 7), draw::coordinate(y - 1) },
                     { cx, draw::coordinate(y + 6) } },
        rgba(0xECECF0EB));
    painter.label(draw::coordinate(x0), draw::coordinate(y - 22), width_of(bw), text, 13, ink, draw::regular, draw::Align::Center);
}

void dock(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    bool wide = W >= 700;
    // `step` is the icon plus a gap of 6, and `e` is what the Dock needs besides its items. On a
    // wide screen it is 79, which holds the padding and the Trash; on a narrow one it is 8,
    // padding alone.
    I s = wide ? 50 : 40, step = s + 6, e = wide ? s + 29 : 8;

    // 1. and 2. Finder, Launchpad, the pinned applications, System Settings; only the
    // installed applications.
    std::vector<DockItem> items;
    items.push_back({ "files", "Finder", "" });
    items.push_back({ "launcher", "Launchpad", "shell:launcher" });
    for (auto id : pinned)
        items.push_back({ id, app_name(id).value_or(id), "" });
    items.push_back({ "settings", "System Settings", "shell:settings" });
    // Items with a fixed target belong to the shell and stay whether or not they are installed.
    // Going on, an empty target is what marks an item as an application.
    std::erase_if(items, [&](const DockItem& item) { return item.target.empty() && !draw::installed(context.installed, item.id); });

    // 3. Applications left out from the right until the Dock fits; never the Finder.
    auto total_of = [&] { return I(items.size()) * step + e; };
    I limit = std::max<I>(W - 24, 0);
    // With everything installed there are 16 items, 975 pixels wide. A screen of 800 allows 776,
    // so four applications go, from "code" back to "docs", and 12 items take 751. Launchpad and
    // System Settings are never picked, and the loop stops at three items even if they are still
    // too wide.
    while (items.size() >= 4 && total_of() > limit) {
        auto last = std::find_if(items.rbegin(), items.rend(), [](const DockItem& item) { return item.target.empty(); });
        if (last == items.rend() || std::next(last) == items.rend())
            break;
        // A reverse iterator's base() lies one place after its element, so the step forward is
        // needed to erase the element `last` refers to and not its right neighbour.
        items.erase(std::next(last).base());
    }

    // The body.
    I total = total_of();
    // The Dock is 15 pixels higher than its icons and stands 6 above the bottom edge. A Dock that
    // is still wider than the screen starts at 0 and runs off the right.
    I x0 = std::max<I>(W - total, 0) / 2, dh = s + 15, y0 = H - dh - 6;
    draw::shadow(painter, rect(x0 - 22, H - dh - 20, total + 44, s + 59), rgba(0x00000046), 26, 22);
    draw::backdrop(painter, rect(x0, y0, total, dh), 19, 30);
    draw::bordered(painter, rect(x0, y0, total, dh), rgba(0xF6F6FA5C), rgba(0xFFFFFF60), 1, 19);
    draw::bordered(painter, rect(x0 - 1, y0 - 1, total + 2, dh + 2), draw::transparent, rgba(0x00000024), 1, 20);

    // The items.
    I x = x0 + 7;
    for (const auto& item : items) {
        // Searching from the back finds the newest window of the application, since the list ends
        // with the newest. The iterator points into context.windows itself, which is why it can be
        // compared with the end of a second reversed view.
        auto running = std::ranges::find(context.windows | std::views::reverse, item.id, &WindowView::app);
        bool runs = running != (context.windows | std::views::reverse).end();
        // A fixed target wins over everything; a running application has its newest window
        // focused; one that is not running is launched.
        std::string target = !item.target.empty() ? std::string(item.target)
            : runs                                ? window_target(*running, "focus")
                                                  : fmt::format("shell:launch:{}", item.id);
        // The hit area is as wide as the step, so neighbours touch and the pointer never falls
        // into a gap between two icons.
        auto hit = rect(x - 3, y0, s + 6, dh);
        bool lit = draw::hovered(context.pointer, hit);
        // Under the pointer the icon grows by a fifth, 10 pixels on a wide screen. It spreads to
        // both sides and upwards by the full growth, so its lower edge stays where it was.
        I g = lit ? s / 5 : 0;
        painter.platform_icon(rect(x - g / 2, H - dh - 1 - g, s + g, s + g), "macos", item.id, target, std::string(item.name));
        draw::region(painter, hit, target, std::string(item.name));
        if (lit)
            tooltip(painter, draw::coordinate(x + s / 2), draw::coordinate(H - dh - 18 - g), item.name);
        if (runs)
            draw::rounded(painter, rect(x + s / 2 - 2, H - 13, 4, 4), rgba(0x000000AA), 2);
        x += step;
    }

    // The Trash on wide screens.
    if (!wide)
        return;
    // The literal sizes below suit the wide Dock's icons of 50. After n items `x` is x0 + 7 + 56n,
    // and the Trash's hit area ends at x0 + 74 + 56n, five pixels inside the Dock. This is the
    // room reserved by `e`, so the two have to change together.
    I xt = x;
    draw::box(painter, rect(xt + 3, H - dh + 3, 1, 47), rgba(0x00000032));
    auto hit = rect(xt + 11, y0, 56, dh);
    bool lit = draw::hovered(context.pointer, hit);
    I g = lit ? 10 : 0;
    draw::image(painter, rect(xt + 14 - g / 2, H - dh - 1 - g, 50 + g, 50 + g), "icon/macos/trash");
    draw::region(painter, hit, "shell:trash", "Trash");
    if (lit)
        tooltip(painter, draw::coordinate(xt + 39), draw::coordinate(H - dh - g - 18), "Trash");
}

// ---- Panels ----

void badge(Painter& painter, std::int32_t x, std::int32_t y, std::string_view symbol, bool on)
{
    // A disc of 28 pixels with a symbol of 16 set in by 6 on each side. It only shows the state;
    // the caller adds the region that toggles it.
    draw::rounded(painter, rect(x, y, 28, 28), on ? accent : rgba(0x00000028), 14);
    painter.symbol(symbol, draw::coordinate(I(x) + 6), draw::coordinate(I(y) + 6), 16, on ? draw::white : ink);
}

namespace {

// A switch of the settings; a name the settings do not know counts as off.
bool flag_of(const ShellContext& context, std::string_view key) { return context.settings.flag(key).value_or(false); }

std::string_view on_off(bool on) { return on ? "on" : "off"; }

// The translucent tile of Control Center.
void tile(Painter& painter, const scene::Rect& area)
{
    draw::bordered(painter, area, rgba(0xFFFFFF96), rgba(0xFFFFFF6E), 1, 14);
}

void control_center(Painter& painter, const ShellContext& context)
{
    I W = context.width;
    // At full width `half` is 144: three margins of 12 and two tiles of 144 make up the 324. The
    // panel starts at L - 10, so it ends 10 pixels before the screen's right edge.
    I pw = std::min<I>(std::max<I>(W - 24, 0), 324), L = W - pw, half = (pw - 36) / 2;

    // 1. to 3. The background, the surface and the connectivity tile.
    dismiss_region(painter, context, "Close Control Center");
    popover(painter, rect(L - 10, 34, pw, 254), 18);
    tile(painter, rect(L + 2, 46, half, 106));

    // 4. Wi-Fi and Bluetooth.
    struct Row {
        I y;
        std::string_view name;
        std::string_view key;
    };
    // The key serves three ends: the flag to read, the name of the symbol and the end of the
    // toggle's target. Renaming one therefore needs a look at the other two.
    for (const auto& row : { Row { 52, "Wi-Fi", "wifi" }, Row { 96, "Bluetooth", "bluetooth" } }) {
        bool on = flag_of(context, row.key);
        auto area = rect(L + 8, row.y, half - 12, 40);
        if (draw::hovered(context.pointer, area))
            draw::rounded(painter, area, rgba(0xFFFFFF6E), 10);
        badge(painter, draw::coordinate(L + 14), draw::coordinate(row.y + 6), row.key, on);
        painter.label(draw::coordinate(L + 50), draw::coordinate(row.y + 5), width_of(half - 56), row.name, 13, ink, draw::bold, draw::Align::Left);
        painter.label(draw::coordinate(L + 50), draw::coordinate(row.y + 21), width_of(half - 56), on ? "On" : "Off", 11, grey,
            draw::regular, draw::Align::Left);
        draw::region(painter, area, fmt::format("shell:toggle:{}", row.key), fmt::format("{} {}", row.name, on_off(on)));
    }

    // 5. Focus.
    I fx = L + 14 + half;
    bool focus = flag_of(context, "do_not_disturb");
    auto focus_tile = rect(fx, 46, half, 106);
    tile(painter, focus_tile);
    if (draw::hovered(context.pointer, focus_tile))
        draw::rounded(painter, focus_tile, rgba(0xFFFFFF5A), 14);
    // Here the symbol's name differs from the flag's key, so this tile cannot use the loop above.
    badge(painter, draw::coordinate(fx + 12), 82, "dnd", focus);
    painter.label(draw::coordinate(fx + 48), 81, width_of(half - 56), "Focus", 13, ink, draw::bold, draw::Align::Left);
    painter.label(draw::coordinate(fx + 48), 97, width_of(half - 56), focus ? "Do Not Disturb" : "Off", 11, grey, draw::regular,
        draw::Align::Left);
    draw::region(painter, focus_tile, "shell:toggle:do_not_disturb", fmt::format("Focus {}", on_off(focus)));

    // 6. Display and Sound, each twenty steps of 5 %.
    struct Slider {
        std::string_view name;
        std::string_view key;
        std::string_view symbol;
    };
    I tw = pw - 48;
    I i = 0;
    for (const auto& slider : { Slider { "Display", "brightness", "sun" }, Slider { "Sound", "volume", "volume" } }) {
        I v = context.level(slider.key);
        I top = 190 + 60 * i;
        tile(painter, rect(L + 2, 164 + 60 * i, pw - 24, 54));
        painter.label(draw::coordinate(L + 16), draw::coordinate(171 + 60 * i), 140, slider.name, 12, ink, draw::bold, draw::Align::Left);
        draw::bordered(painter, rect(L + 14, top, tw, 22), rgba(0x00000016), rgba(0x00000014), 1, 11);
        // The fill is never narrower than the 22-pixel knob at its end. With a track of 276, a
        // level of 50 fills 138; a level of 5 would fill 13 and is raised to 22, which keeps the
        // knob inside the track.
        I fw = std::max<I>(tw * v / 100, 22);
        draw::rounded(painter, rect(L + 14, top, fw, 22), draw::white, 11);
        draw::bordered(painter, rect(L + 14 + fw - 22, top, 22, 22), draw::white, rgba(0x00000028), 1, 11);
        painter.symbol(slider.symbol, draw::coordinate(L + 20), draw::coordinate(194 + 60 * i), 14, grey);
        // Both edges of a step are computed from the whole track, so rounding leaves neither gaps
        // nor overlaps. With 276 pixels the first step covers 0 to 13, the second 13 to 27 and the
        // last ends at exactly 276. A click sets the value at its step's right end, from 5 to 100.
        for (I k = 0; k < 20; ++k) {
            I from = L + 14 + tw * k / 20, to = L + 14 + tw * (k + 1) / 20;
            draw::region(painter, rect(from, top, to - from, 22), fmt::format("shell:set:{}:{}", slider.key, 5 * (k + 1)),
                fmt::format("{} {}%", slider.name, 5 * (k + 1)));
        }
        ++i;
    }
}

void spotlight(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    // The field sits a fifth of the way down, but no higher than 45, which keeps it clear of the
    // menu bar on low screens.
    I sw = std::min<I>(std::max<I>(W - 48, 0), 640), x = (W - sw) / 2, top = std::max<I>(H / 5, 45);

    // 1. The background.
    dismiss_region(painter, context, "Close Spotlight");

    // 2. The first six installed applications whose name or id holds the query.
    auto query = ascii::to_lower(context.search);
    std::vector<std::pair<std::string_view, std::string_view>> results;
    for (const auto& [id, name] : app_table) {
        if (results.size() == 6)
            break;
        if (!draw::installed(context.installed, id))
            continue;
        // An empty query matches everything, so the first six installed applications of the table
        // are shown. Names are lowered before the comparison and ids are taken as they stand. The
        // table's order is the order of the results; there is no ranking.
        if (query.empty() || ascii::to_lower(name).find(query) != std::string::npos || id.find(query) != std::string_view::npos)
            results.emplace_back(id, name);
    }
    I n = I(results.size());

    // 3. The surface.
    popover(painter, rect(x, top, sw, n == 0 ? 56 : 40 * n + 94), 14);

    // 4. The search field with its caret, or the placeholder.
    painter.symbol("search", draw::coordinate(x + 18), draw::coordinate(top + 17), 22, grey);
    if (!context.search.empty()) {
        // The label returns the width it used, and the caret is placed 2 pixels after it.
        I used = painter.label(draw::coordinate(x + 52), draw::coordinate(top + 14), width_of(sw - 80), context.search, 22, ink,
            draw::regular, draw::Align::Left);
        draw::box(painter, rect(x + used + 54, top + 15, 2, 26), accent);
    } else {
        painter.label(draw::coordinate(x + 52), draw::coordinate(top + 14), width_of(sw - 80), "Spotlight Search", 22, secondary,
            draw::regular, draw::Align::Left);
    }
    draw::region(painter, rect(x, top, sw, 56), "shell:search", "Spotlight search field");

    // 5. The results, the first one highlighted.
    if (n == 0)
        return;
    draw::box(painter, rect(x + 1, top + 56, sw - 2, 1), separator);
    painter.label(draw::coordinate(x + 18), draw::coordinate(top + 66), 200, "Applications", 11, grey, draw::bold, draw::Align::Left);
    for (I k = 0; k < n; ++k) {
        auto [id, name] = results[std::size_t(k)];
        I row = top + 88 + 40 * k;
        auto area = rect(x + 8, row, sw - 16, 38);
        // The first result keeps its highlight wherever the pointer is, so it is tested before
        // hovering and the lighter plate is left to the other rows.
        bool first = k == 0;
        if (first)
            draw::rounded(painter, area, accent, 8);
        else if (draw::hovered(context.pointer, area))
            draw::rounded(painter, area, rgba(0x00000010), 8);
        draw::image(painter, rect(x + 18, row + 5, 28, 28), fmt::format("icon/macos/{}", id));
        painter.label(draw::coordinate(x + 58), draw::coordinate(row + 10), width_of(sw - 200), name, 14, first ? draw::white : ink,
            draw::regular, draw::Align::Left);
        painter.label(draw::coordinate(x + sw - 150), draw::coordinate(row + 11), 130, "Application", 12,
            first ? rgba(0xFFFFFFC8) : secondary, draw::regular, draw::Align::Right);
        draw::region(painter, area, fmt::format("shell:launch:{}", id), std::string(name));
    }
}

void settings_card(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    // The card is 320 high and stands 10 pixels above the exact middle where there is room: at a
    // height of 800 it starts at 230. On low screens it starts at 40, still below the menu bar.
    I sw = std::min<I>(std::max<I>(W - 48, 0), 520), x = (W - sw) / 2, y = std::max<I>(H - 340, 80) / 2;
    auto full = width_of(sw);

    // 1. to 5. The background, the card, its close dot and title.
    dismiss_region(painter, context, "Dismiss System Settings");
    draw::shadow(painter, rect(x - 34, y - 18, sw + 68, 388), rgba(0x00000069), 23, 34);
    // The card's own no-op target keeps clicks on its empty parts from closing it. The close dot
    // and the buttons come later, so their targets lie above it.
    draw::bordered(painter, rect(x, y, sw, 320), rgba(0xF6F6F7FF), rgba(0x0000003A), 1, 12, Target { "shell:noop", "System Settings" });
    draw::rounded(painter, rect(x + 14, y + 15, 12, 12), rgba(0xFF5F57FF), 6);
    draw::region(painter, rect(x + 10, y + 11, 20, 20), "shell:dismiss", "Close System Settings");
    painter.label(draw::coordinate(x), draw::coordinate(y + 13), full, "System Settings", 13, ink, draw::bold, draw::Align::Center);

    // 6. and 7. The icon, the system's name and version.
    draw::image(painter, rect(x + sw / 2 - 36, y + 54, 72, 72), "icon/macos/settings");
    painter.label(draw::coordinate(x), draw::coordinate(y + 136), full, "macOS", 22, ink, draw::bold, draw::Align::Center);
    painter.label(draw::coordinate(x), draw::coordinate(y + 166), full, "Version 15.0", 12, grey, draw::regular, draw::Align::Center);

    // 8. The display and the open windows.
    draw::bordered(painter, rect(x + 24, y + 196, sw - 48, 64), draw::white, rgba(0x00000012), 1, 8);
    // One row of 30 pixels, with `top` counted from the top of the screen. The value's column ends
    // 38 pixels before the card's right edge, matching the name's inset on the left.
    auto info_row = [&](I top, std::string_view name, std::string value, std::string target, std::string label) {
        auto area = rect(x + 25, top, sw - 50, 30);
        if (draw::hovered(context.pointer, area))
            draw::rounded(painter, area, rgba(0x0000000C), 6);
        painter.label(draw::coordinate(x + 38), draw::coordinate(top + 8), 200, name, 13, ink, draw::regular, draw::Align::Left);
        painter.label(draw::coordinate(x + sw - 238), draw::coordinate(top + 8), 200, value, 13, grey, draw::regular, draw::Align::Right);
        draw::region(painter, area, std::move(target), std::move(label));
    };
    info_row(y + 197, "Display", fmt::format("{} × {}", W, H), "shell:panel:control", "Display settings");
    draw::box(painter, rect(x + 38, y + 228, sw - 62, 1), separator);
    info_row(y + 228, "Open windows", fmt::format("{}", context.windows.size()), "shell:panel:overview", "Show all windows");

    // 9. Show Applications and Done.
    draw::bordered(painter, rect(x + 24, y + 274, 150, 28), draw::white, rgba(0x00000028), 1, 6, Target { "shell:launcher", "Show Applications" });
    painter.label(draw::coordinate(x + 24), draw::coordinate(y + 280), 150, "Show Applications", 13, ink, draw::regular, draw::Align::Center);
    draw::rounded(painter, rect(x + sw - 100, y + 274, 76, 28), accent, 6, Target { "shell:dismiss", "Done" });
    painter.label(draw::coordinate(x + sw - 100), draw::coordinate(y + 280), 76, "Done", 13, draw::white, draw::regular, draw::Align::Center);
}

void notification_center(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    // At full width each of the two upper widgets is 164 wide with 12 between them, which adds up
    // to the 340 of the wide ones below. L - 12 is the column's left edge, so it ends 12 pixels
    // before the screen's right edge.
    I nw = std::min<I>(std::max<I>(W - 24, 0), 340), L = W - nw, hw = (nw - 12) / 2;
    bool calendar = draw::installed(context.installed, "calendar");
    auto today = shared::CalendarDate::from_clock(context.clock);

    // 1. The background.
    dismiss_region(painter, context, "Close Notification Center");

    // 2. The date widget.
    auto date_widget = rect(L - 12, 40, hw, 156);
    popover(painter, date_widget, 20);
    painter.label(draw::coordinate(L + 4), 54, 120, ascii::to_upper(shared::weekday_name(today)), 11, red, draw::bold, draw::Align::Left);
    painter.label(draw::coordinate(L + 3), 68, 120, fmt::format("{}", today.day), 44, ink, draw::regular, draw::Align::Left);
    painter.paragraph(draw::coordinate(L + 4), 136, width_of(hw - 32), "No events today", 12, grey);
    // Without the calendar application the widget keeps the popover's no-op region and a click on
    // it does nothing.
    if (calendar)
        draw::region(painter, date_widget, "shell:launch:calendar", "Open Calendar");

    // 3. The clock widget: the time large, its AM or PM beside it.
    popover(painter, rect(L + hw, 40, hw, 156), 20);
    painter.label(draw::coordinate(L + hw + 16), 54, 120, "LOCAL TIME", 11, grey, draw::bold, draw::Align::Left);
    auto time = shared::time_of_day(context.clock);
    // The time is split at its blank: "9:05 AM" gives a large "9:05" and a small "AM". The split
    // relies on time_of_day() putting a blank between the two parts.
    auto blank = time.find(' ');
    I tw = painter.label(draw::coordinate(L + hw + 15), 80, width_of(hw - 30), std::string_view(time).substr(0, blank), 34, ink,
        draw::regular, draw::Align::Left);
    painter.label(draw::coordinate(L + hw + 15 + tw + 4), 98, 40, std::string_view(time).substr(blank + 1), 13, grey, draw::regular,
        draw::Align::Left);
    painter.label(draw::coordinate(L + hw + 16), 136, width_of(hw - 32), "Today", 12, grey, draw::regular, draw::Align::Left);

    // 4. The month widget.
    auto shown = shared::CalendarDate::shifted_months(context.clock, context.month_offset);
    // The header shows the year and becomes a way back to the present month only when another
    // month is shown.
    bool shifted = context.month_offset != 0;
    popover(painter, rect(L - 12, 208, nw, 236), 20);
    auto header = rect(L, 216, 150, 24);
    if (shifted && draw::hovered(context.pointer, header))
        draw::rounded(painter, header, rgba(0x0000000E), 6);
    auto month = ascii::to_upper(shared::month_name(shown));
    painter.label(draw::coordinate(L + 6), 222, 140, shifted ? fmt::format("{} {}", month, shown.year) : month, 11, red, draw::bold,
        draw::Align::Left);
    auto previous = rect(W - 76, 214, 26, 24), next = rect(W - 46, 214, 26, 24);
    for (const auto& [area, symbol, sx] : { std::tuple(previous, "chevron-left", W - 69), std::tuple(next, "chevron-right", W - 39) }) {
        if (draw::hovered(context.pointer, area))
            draw::rounded(painter, area, rgba(0x0000000E), 6);
        painter.symbol(symbol, draw::coordinate(sx), 219, 13, grey);
    }
    // At full width a column is 44 pixels. The remainder of the division is left free on the
    // right.
    I cellw = (nw - 28) / 7;
    static constexpr std::string_view letters[] = { "S", "M", "T", "W", "T", "F", "S" };
    for (I c = 0; c < 7; ++c)
        painter.label(draw::coordinate(L + 2 + c * cellw), 246, width_of(cellw), letters[c], 11, secondary, draw::regular,
            draw::Align::Center);
    for (I d = 1; d <= I(shown.days); ++d) {
        // `index` counts cells from the first Sunday, because the letters start with Sunday. When
        // the month begins on weekday 3, the 10th has index 12 and lands in column 5 of row 1. The
        // longest case, 31 days from weekday 6, ends in row 5, which still fits the widget.
        I index = I(shown.first_weekday) + d - 1, column = index % 7, row = index / 7;
        I cx = L + 2 + column * cellw;
        if (auto target = context.open_day(std::uint32_t(d))) {
            // The region is added before the day's circle and number are painted, so it is put one
            // level higher for this one call. The level has to come back down at once or the rest
            // of the panel would be raised as well.
            ++painter.z;
            draw::region(painter, rect(cx, 266 + 28 * row, cellw, 26), std::move(*target), fmt::format("{} {}", shared::month_name(shown), d));
            --painter.z;
        }
        // The day number alone is not enough: another month has the same number, so the mark
        // appears only when the month shown is the present one.
        bool is_today = !shifted && d == I(today.day);
        if (is_today)
            draw::rounded(painter, rect(cx + cellw / 2 - 12, 267 + 28 * row, 24, 24), red, 12);
        painter.label(draw::coordinate(cx), draw::coordinate(271 + 28 * row), width_of(cellw), fmt::format("{}", d), 12,
            is_today ? draw::white : ink, is_today ? draw::bold : draw::regular, draw::Align::Center);
    }
    draw::region(painter, previous, "shell:month:prev", "Previous month");
    draw::region(painter, next, "shell:month:next", "Next month");
    if (shifted)
        draw::region(painter, header, "shell:month:today", fmt::format("Back to {} {}", shared::month_name(today), today.year));

    // 5. The notifications while they fit above the bottom 80 pixels.
    I y = 456;
    std::size_t i = 0;
    for (; i < context.notices.size(); ++i) {
        const auto& notice = context.notices[i];
        // A card is 62 high and 16 more must stay free above the bottom 80 pixels, where the Dock
        // stands. With cards 70 apart, a screen 900 high shows five, at 456 to 736; a sixth would
        // need 884 of the 820 available.
        if (y + 78 > H - 80)
            break;
        popover(painter, rect(L - 12, y, nw, 62), 16);
        draw::image(painter, rect(L + 2, y + 16, 30, 30), fmt::format("icon/macos/{}", notice.app));
        painter.label(draw::coordinate(L + 42), draw::coordinate(y + 12), width_of(nw - 90), notice.title, 13, ink, draw::bold, draw::Align::Left);
        painter.label(draw::coordinate(L + 42), draw::coordinate(y + 32), width_of(nw - 90), notice.body, 12, grey, draw::regular, draw::Align::Left);
        if (!notice.seen)
            draw::rounded(painter, rect(W - 36, y + 16, 8, 8), accent, 4);
        // The target carries the position in context.notices, so the list must not be reordered
        // between drawing and the click.
        draw::region(painter, rect(L - 12, y, nw, 62), fmt::format("shell:notice:{}", i), notice.title);
        y += 70;
    }

    // 6. Clear, below the notifications shown; 7. or the empty card.
    if (!context.notices.empty() && y + 38 < H - 80) {
        auto clear = rect(W - 104, y + 4, 80, 26);
        if (draw::hovered(context.pointer, clear))
            draw::rounded(painter, clear, rgba(0xFFFFFF3C), 13);
        draw::rounded(painter, clear, rgba(0x00000028), 13, Target { "shell:notifications:seen", "Mark all as read" });
        painter.label(draw::coordinate(W - 104), draw::coordinate(y + 10), 80, "Clear", 12, draw::white, draw::regular, draw::Align::Center);
    }
    // The empty card ends at 500 and asks for the same 16 free pixels as a notification.
    if (context.notices.empty() && H - 80 > 516) {
        popover(painter, rect(L - 12, 456, nw, 44), 16);
        painter.label(draw::coordinate(L - 12), 470, width_of(nw), "No Notifications", 13, grey, draw::regular, draw::Align::Center);
    }
}

void mission_control(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;

    // 1. The dimmed screen that closes the overview.
    auto screen = rect(0, 0, W, H);
    draw::backdrop(painter, screen, 0, 30);
    draw::rounded(painter, screen, rgba(0x14182446), 0);
    draw::region(painter, screen, "shell:dismiss", "Close Mission Control");

    // 2. No window.
    if (context.windows.empty()) {
        painter.label(0, draw::coordinate(H / 2 - 10), width_of(W), "No Open Windows", 17, draw::white, draw::regular, draw::Align::Center);
        spaces_bar(painter, context);
        return;
    }

    // 3. The six newest windows, newest first, three to a row. A screen narrower than
    // 120 pixels has no room for cards: their width stops at 0.
    I m = std::min<I>(6, I(context.windows.size()));
    // Fewer than three windows share the full width, so one window gets a wide card. At 1280
    // pixels and three columns each column is 386, and its card is 32 narrower to leave a gap.
    I cols = std::min<I>(m, 3), cardw = std::max<I>(W - 120, 0) / cols;
    for (I i = 0; i < m; ++i) {
        // The list ends with the newest window, so it is read backwards. The fifth card, i = 4,
        // goes to column 1 of row 1.
        const auto& view = context.windows[context.windows.size() - 1 - std::size_t(i)];
        I dx = (i % cols) * cardw, ry = 250 * (i / cols);
        const auto& title = view.title;
        draw::shadow(painter, rect(dx + 52, ry + 82, cardw + 16, 238), rgba(0x0000006E), 18, 24);
        auto card = rect(dx + 76, ry + 96, cardw - 32, 190);
        draw::bordered(painter, card, rgba(0xFAFAFBFF), view.focused ? accent : rgba(0x0000003C), 1, 10);
        draw::rounded(painter, rect(dx + 77, ry + 97, cardw - 34, 26), rgba(0xF6F6F7FF), 9);
        // The whole card focuses its window. It has to be laid before the three small buttons,
        // whose regions lie on top of it.
        draw::region(painter, card, window_target(view, "focus"), fmt::format("Switch to {}", title));
        struct Button {
            I dx;
            std::uint32_t colour;
            std::string_view action;
            std::string_view word;
        };
        for (const auto& button : { Button { 86, 0xFF5F57FF, "close", "Close" }, Button { 100, 0xFEBC2EFF, "minimize", "Minimize" },
                 Button { 114, 0x28C840FF, "maximize", "Zoom" } }) {
            draw::rounded(painter, rect(dx + button.dx, ry + 106, 8, 8), rgba(button.colour), 4);
            // The button's area is larger than its 8-pixel dot: 14 wide, exactly the distance
            // between the dots, so the three areas touch without overlapping.
            draw::region(painter, rect(dx + button.dx - 3, ry + 99, 14, 22), window_target(view, button.action),
                fmt::format("{} {}", button.word, title));
        }
        draw::image(painter, rect(dx + 76 + (cardw - 32) / 2 - 32, ry + 166, 64, 64), fmt::format("icon/macos/{}", view.app));
        painter.label(draw::coordinate(dx + 76), draw::coordinate(ry + 296), width_of(cardw - 32), app_name(view.app).value_or(title), 13,
            draw::white, draw::bold, draw::Align::Center);
    }

    // 4. The desktops.
    spaces_bar(painter, context);
}

} // namespace

void spaces_bar(Painter& painter, const ShellContext& context)
{
    I W = context.width, H = context.height;
    if (H < 420)
        return;

    // 1. The slots, centred; the new-desktop slot counts only while it can be used.
    I count = context.workspaces, n = std::max<I>(count, 1), slots = n < 8 ? n + 1 : n;
    // A slot is 120 wide with gaps of 12, and the last gap is not counted. Four slots take 516, so
    // on a screen 1280 wide they start at 382.
    I half = (132 * slots - 12) / 2, x0 = W / 2 - half;
    I v = std::ranges::count_if(context.windows, [](const WindowView& view) { return !view.minimized; });

    // 2. The desktops. A desktop holds at most eight; a larger count from a hostile state
    // draws only the slots that reach into the screen, so the work stays bounded.
    auto [first, last] = draw::visible_slots(x0, 132, 120, n, W, 8);
    for (I i = first; i < last; ++i) {
        I x = x0 + 132 * i;
        auto slot = rect(x, H - 74, 120, 54);
        bool current = i == I(context.workspace);
        auto label = fmt::format("Desktop {}", i + 1);
        draw::rounded(painter, slot, rgba(current ? 0xFFFFFF3E : 0xFFFFFF16), 6, Target { fmt::format("shell:workspace:{}", i), label });
        draw::bordered(painter, slot, draw::transparent, rgba(current ? 0xFFFFFFFF : 0xFFFFFF46), 1, 6);
        painter.label(draw::coordinate(x), draw::coordinate(H - 56), 120, label, 12, current ? draw::white : rgba(0xFFFFFFAA),
            current ? draw::bold : draw::regular, draw::Align::Center);
        // The window marks and the close button belong to the current desktop alone. The marks
        // stand for windows that are not minimized and stop at three.
        if (!current)
            continue;
        for (I k = 0; k < std::min<I>(v, 3); ++k)
            draw::rounded(painter, rect(x + 10 + 16 * k, H - 34, 12, 9), rgba(0xFFFFFFAA), 2);
        // The only desktop offers no close button. The visible disc is 18 pixels, and a
        // transparent one of 20 above it carries the target.
        if (count >= 2) {
            draw::rounded(painter, rect(x + 101, H - 81, 18, 18), rgba(0x3C3C40FF), 9);
            draw::rounded(painter, rect(x + 100, H - 82, 20, 20), draw::transparent, 10,
                Target { "shell:workspace:close", fmt::format("Close {}", label) });
            painter.symbol("close", draw::coordinate(x + 105), draw::coordinate(H - 77), 10, draw::white);
        }
    }

    // 3. The new-desktop slot, greyed out at eight desktops.
    I x = x0 + 132 * n;
    auto slot = rect(x, H - 74, 120, 54);
    // At eight the slot lies to the right of the centred group, since it was not counted in
    // `slots`. It is then drawn fainter, does not react to the pointer and has no target.
    if (count < 8) {
        draw::rounded(painter, slot, rgba(draw::hovered(context.pointer, slot) ? 0xFFFFFF2E : 0xFFFFFF12), 6,
            Target { "shell:workspace:new", "New desktop" });
        draw::bordered(painter, slot, draw::transparent, rgba(0xFFFFFF46), 1, 6);
        painter.symbol("plus", draw::coordinate(x + 52), draw::coordinate(H - 55), 16, draw::white);
    } else {
        draw::bordered(painter, slot, rgba(0xFFFFFF0E), rgba(0xFFFFFF32), 1, 6);
        painter.symbol("plus", draw::coordinate(x + 52), draw::coordinate(H - 55), 16, rgba(0xFFFFFF6E));
        painter.disabled("New desktop");
    }
}

void panel_surface(Painter& painter, const ShellContext& context, std::string_view panel)
{
    // Several names share a panel. Anything unmatched, an empty name included, is taken for a
    // menu, and menu() shows its short default list for names it does not know; call this only
    // while a panel is open.
    if (panel == "quick" || panel == "control")
        control_center(painter, context);
    else if (panel == "search" || panel == "spotlight")
        spotlight(painter, context);
    else if (panel == "settings")
        settings_card(painter, context);
    else if (panel == "calendar" || panel == "notifications")
        notification_center(painter, context);
    else if (panel == "overview")
        mission_control(painter, context);
    else
        menu(painter, context, panel);
}

// ---- Title-bar controls ----

void traffic_lights(Painter& painter, const ShellContext& context, const WindowView& view, std::int32_t lift)
{
    // `lift` moves the group up from the window's top edge; the drawing, the hover band and the
    // hit areas are all measured from this `top`, so they move together.
    I x = view.frame.x, top = I(view.frame.y) - lift;

    // 1. and 2. The group is hovered inside its band; coloured when focused or hovered.
    bool hover = false;
    if (context.pointer) {
        auto [px, py] = *context.pointer;
        // The band is 72 by 24 pixels and excludes its right and lower edges. It covers all three
        // buttons, so the pointer over one of them shows the glyphs of the whole group, and a
        // window without focus regains its colours.
        hover = x + 10 <= px && px < x + 82 && top + 9 <= py && py < top + 33;
    }
    bool coloured = view.focused || hover;

    // 3. Close, minimize and zoom.
    struct Light {
        std::string_view action;
        std::string_view label;
        std::uint32_t fill;
        std::uint32_t border;
        std::uint32_t glyph;
    };
    static constexpr Light lights[] = {
        { "close", "Close window", 0xFF5F57FF, 0xE0443EFF, 0x4D0000FF },
        { "minimize", "Minimize window", 0xFEBC2EFF, 0xDEA123FF, 0x995700FF },
        { "maximize", "Zoom window", 0x28C840FF, 0x1AAB29FF, 0x006500FF },
    };
    auto at = [](I px, I py) { return shared::Point { draw::coordinate(px), draw::coordinate(py) }; };
    for (I i = 0; i < 3; ++i) {
        const auto& light = lights[i];
        I bx = x + 14 + 20 * i;
        draw::bordered(painter, rect(bx, top + 15, 12, 12), rgba(coloured ? light.fill : 0xCECDCFFF),
            rgba(coloured ? light.border : 0xBAB9BBFF), 1, 6);
        // The glyphs are a cross for closing, a bar for minimizing and two triangles in opposite
        // corners for zooming. They follow the pointer alone, so focus by itself shows plain
        // coloured discs.
        if (hover) {
            auto glyph = rgba(light.glyph);
            if (i == 0) {
                painter.line({ at(bx + 4, top + 19), at(bx + 8, top + 23) }, glyph, 1);
                painter.line({ at(bx + 4, top + 23), at(bx + 8, top + 19) }, glyph, 1);
            } else if (i == 1) {
                painter.line({ at(bx + 3, top + 21), at(bx + 9, top + 21) }, glyph, 1);
            } else {
                painter.path({ at(bx + 3, top + 18), at(bx + 8, top + 18), at(bx + 3, top + 23) }, glyph);
                painter.path({ at(bx + 9, top + 24), at(bx + 4, top + 24), at(bx + 9, top + 19) }, glyph);
            }
        }
        // The regions are laid whether or not the buttons are coloured, so a window in the
        // background can be closed without focusing it first. Each is 19 wide at a distance of 20,
        // larger than its 12-pixel disc but clear of its neighbour.
        draw::region(painter, rect(x + 11 + 20 * i, top + 11, 19, 20), window_target(view, light.action), std::string(light.label));
    }
}

} // namespace hv::applications::desktop_scene::macos
