// The file manager on the desktop looks: the side bar of standard places, the look's
// header (the macOS tab strip, the Windows toolbar with address, search and command
// bar), the narrow header of small windows, the macOS and Ubuntu action bar, the column
// header, the rows as a list or a grid in the folder's own pane, the empty-folder
// message and the bottom bar (the macOS path bar, the Windows status line).
#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "desktop_scene/app_content/content.hpp"
#include "hv/applications/desktop_scene/app_content/app_content.hpp"
#include "hv/applications/desktop_scene/app_content/places.hpp"
#include "hv/applications/desktop_scene/shared/calendar_date.hpp"
#include "hv/base/ascii.hpp"

namespace hv::applications::desktop_scene::app_content {

namespace {

using I = std::int64_t;

// Passed as the width limit of the address crumbs, whose drawn width decides where the next crumb
// starts.
constexpr auto unbounded = std::numeric_limits<std::uint32_t>::max();

// The side bar appears from this content width up.
constexpr I side_bar_min_width = 471;

// The colours and measures that differ between the looks. The tables in style_of fill it by
// position, so a field added or moved here must be added or moved in all three of them.
struct LookStyle {
    I side_width;
    scene::Color side_background;
    scene::Color selection;
    scene::Color folder;
    scene::Color accent;
    std::string_view root_name;
    I side_row;
    std::uint16_t side_text;
    // Corner radius of the highlight behind a side-bar place.
    std::uint32_t highlight_radius;
    // Space above the first item of the side bar.
    I side_padding;
    I row_height;
    // Where the parts below the look's header begin: 28 is the height of the macOS tab strip, 89
    // is the 88 of the Windows toolbar plus its closing rule, and 0 fits Ubuntu, which draws no
    // such header.
    I content_top;
};

// Returns a reference to a static table, so the reference kept in View stays valid for the whole
// run. Any theme other than Windows and Ubuntu gets the macOS table.
const LookStyle& style_of(DesktopTheme look)
{
    static constexpr LookStyle macos { 172, rgba(0xE8E7EAFF), rgba(0x00000018), rgba(0x3AA0F0FF), rgba(0x007AFFFF),
        "Macintosh HD", 26, 13, 5, 4, 24, 28 };
    static constexpr LookStyle windows { 184, rgba(0xF9F9F9FF), rgba(0xE5F1FBFF), rgba(0xF5BB40FF), rgba(0x005FB8FF),
        "This PC", 32, 12, 4, 8, 32, 89 };
    static constexpr LookStyle ubuntu { 180, rgba(0xF6F6F6FF), rgba(0x00000016), rgba(0xE95420FF), rgba(0xE95420FF),
        "Computer", 36, 13, 6, 8, 40, 0 };
    switch (look) {
    case DesktopTheme::windows: return windows;
    case DesktopTheme::ubuntu: return ubuntu;
    default: return macos;
    }
}

// The key's name in control ids: "name", "kind", "size", "modified".
std::string sort_key_name(SortKey key) { return ascii::to_lower(debug_text(key)); }

// What every part of the view reads.
struct View {
    Painter& painter;
    const FilesEnv& env;
    const FileTab& tab;
    const LookStyle& style;
    DesktopTheme look;
    I W, H;
    I x0; // the view's left, right of the side bar
    I V;  // the view's width
    std::string title;
    bool trash_place; // the tab shows a named place (a scope, or the trash)
    bool in_trash;
    // status_text dereferences tab.selected on the strength of this flag, so it must be true only
    // when the tab has a selection.
    bool selected;
    // True only for a tab that shows an ordinary folder scope; creating, cutting, pasting,
    // renaming and deleting are all tied to it.
    bool folder_scope;
};

// Draws text in the view's signed coordinates and drops the drawn width. Code that places
// something after the text calls painter.label itself, because it needs that result.
void label(View& view, I x, I y, I max, std::string_view text, std::uint16_t size, scene::Color color,
    text::Style style = draw::regular, draw::Align align = draw::Align::Left)
{
    view.painter.label(draw::coordinate(x), draw::coordinate(y), width_of(max), text, size, color, style, align);
}

// The id of a side-bar place and whether the tab shows it.
std::pair<std::string, bool> place_control(const FileTab& tab, const Place& place)
{
    // A place without a path gets an empty one here; only the home_path, folder and trash cases
    // read it.
    auto path = place.path.value_or("");
    switch (place.kind) {
    case PlaceKind::recents: return { "files-recents", tab.scope == FileScope::recents };
    case PlaceKind::starred: return { "files-starred", tab.scope == FileScope::starred };
    case PlaceKind::home: return { "files-quick-access", tab.scope == FileScope::quick_access };
    case PlaceKind::gallery: return { "files-gallery", tab.scope == FileScope::gallery };
    case PlaceKind::home_path: return { "files-home", places(tab, path) };
    case PlaceKind::folder: return { fmt::format("files-location:{}", path), places(tab, path) };
    case PlaceKind::trash: return { "files-trash", places(tab, path) };
    case PlaceKind::root: return { "files-root", places(tab, "/") };
    }
    // Reached only when the kind matches none of the cases, as the switch has no default.
    return { "files-root", false };
}

// 1. The side bar of standard places, down to the last place that fits.
void side_bar(View& view)
{
    auto& p = view.painter;
    const auto& s = view.style;
    const I sw = s.side_width;
    const bool windows = view.look == DesktopTheme::windows;
    // The background comes first so that the places are painted over it.
    draw::box(p, draw::rect(0, 0, sw, view.H), s.side_background);
    rule(p, sw - 1, 0, 1, view.H);

    I y = s.side_padding;
    for (const auto& item : standard_places(view.look, view.env)) {
        if (const auto* header = std::get_if<SectionHeader>(&item)) {
            label(view, 18, y + 8, sw - 28, header->text, 11, light_grey, draw::bold);
            y += 28;
            continue;
        }
        if (std::holds_alternative<Separator>(item)) {
            rule(p, 12, y + 6, sw - 24, 1);
            y += 13;
            continue;
        }
        const auto& place = std::get<Place>(item);
        // A place is drawn only when its whole row fits, and the first one that does not ends the
        // side bar. With 32-pixel rows and a height of 400, the last row may start at 368.
        if (y + s.side_row > view.H)
            break;

        // The place's id and whether it is the one shown.
        auto [id, active] = place_control(view.tab, place);
        // The box is drawn for inactive places too, in a transparent colour, because it carries
        // the click target. It is 2 pixels shorter than the row, which leaves a gap between
        // neighbouring highlights.
        draw::rounded(p, draw::rect(8, y, sw - 16, s.side_row - 2), active ? s.selection : draw::transparent,
            s.highlight_radius, shared::Target { std::move(id), place.label });
        // A place's own tint wins; without one, Ubuntu draws the icon in ink and the other looks
        // use their accent.
        auto icon_color = place.tint ? *place.tint : view.look == DesktopTheme::ubuntu ? ink : s.accent;
        p.symbol(place.icon, windows ? 20 : 18, draw::coordinate(y + (s.side_row - 18) / 2), 16, icon_color);
        // A pinned place gives up 30 pixels instead of 12 to make room for the pin. For macOS that
        // is 172 - 46 - 30 = 96, so a label starting at 44 ends at 140, just where the pin begins.
        I max = (windows ? sw - 44 : sw - 46) - (place.pinned ? 30 : 12);
        label(view, windows ? 46 : 44, y + (s.side_row - 20) / 2, max, place.label, s.side_text, ink);
        if (place.pinned)
            p.symbol("pin", draw::coordinate(sw - 32), draw::coordinate(y + (s.side_row - 14) / 2), 12, light_grey);
        y += s.side_row;
    }
}

// 2. The macOS tab strip, drawn even for one tab.
void tab_strip(View& view, std::span<const FileTab> tabs, std::size_t shown)
{
    auto& p = view.painter;
    const I x0 = view.x0, V = view.V;
    draw::box(p, draw::rect(x0, 0, V, 28), rgba(0xECECEEFF));
    rule(p, x0, 27, V, 1);
    I n = I(tabs.size());
    // The tabs share the width left of the new-tab button, each held between 60 and 240 pixels:
    // with V at 600, four tabs get 142 each and two get 240. The division needs at least one tab,
    // which files_desktop already requires by indexing the list.
    I tw = std::min<I>(std::max<I>((V - 30) / n, 60), 240);
    for (I i = 0; i < n; ++i) {
        bool active = std::size_t(i) == shown;
        I left = x0 + i * tw;
        I right = left + tw;
        auto name = tabs[std::size_t(i)].name();
        draw::box(p, draw::rect(left, 0, tw, 27), active ? draw::white : draw::transparent,
            shared::Target { fmt::format("files-tab:{}", i), name });
        rule(p, right - 1, 4, 1, 19);
        // The name starts 10 in and is limited to tw - 34, so it stops at right - 24, where the
        // close button starts.
        label(view, left + 10, 5, tw - 34, name, 12, active ? ink : grey, active ? draw::bold : draw::regular);
        // Drawn after the tab's own box, so that the smaller close target lies on top of it.
        button(p, draw::rect(right - 24, 5, 18, 18), fmt::format("files-closetab:{}", i), "Close tab");
        p.symbol("close", draw::coordinate(right - 20), 9, 10, grey);
    }
    button(p, draw::rect(x0 + V - 30, 3, 22, 22), "files-newtab", "New tab");
    p.symbol("plus", draw::coordinate(x0 + V - 25), 8, 12, grey);
}

// The address crumbs: the title alone for a place, else the root and the folders with
// the paths up to them.
struct Crumb {
    std::string text;
    // Empty for a crumb that is plain text; windows_toolbar adds a button only when there is a
    // path.
    std::optional<std::string> path;
};

std::vector<Crumb> address_crumbs(const View& view)
{
    std::vector<Crumb> crumbs;
    // A named place has no chain of folders to walk, so its title stands alone and cannot be
    // clicked.
    if (view.trash_place) {
        crumbs.push_back({ view.title, std::nullopt });
        return crumbs;
    }
    crumbs.push_back({ std::string(view.style.root_name), std::string("/") });
    std::string_view path = view.tab.path;
    std::size_t start = 0;
    while (start < path.size()) {
        // Both kinds of slash separate folders.
        auto end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        // Empty pieces from leading or doubled slashes are skipped, while the crumb's path keeps
        // the original spelling up to its end. "/a//b" gives "a" with "/a" and "b" with "/a//b".
        if (end > start)
            crumbs.push_back({ std::string(path.substr(start, end - start)), std::string(path.substr(0, end)) });
        // After the last piece this is one past the size, which ends the loop.
        start = end + 1;
    }
    return crumbs;
}

// 2. The Windows toolbar: navigation, address, search, command bar, sort and view.
void windows_toolbar(View& view)
{
    auto& p = view.painter;
    const auto& tab = view.tab;
    const I x0 = view.x0, V = view.V;
    draw::box(p, draw::rect(x0, 0, V, 88), rgba(0xF9FAFCFF));

    // Navigation.
    struct Nav {
        I dx;
        std::string_view id, label, symbol;
        bool enabled;
    };
    // Going up makes sense only in a folder scope and below the root, where the path has at least
    // one component.
    bool has_parent = !components(tab.path).empty() && view.folder_scope;
    // Forward needs an entry after the current position. The bounds test comes before the
    // subtraction so that the difference cannot wrap: with three entries, position 1 leaves 2 and
    // enables it, position 2 leaves 1 and does not.
    for (const auto& nav : { Nav { 8, "files-back", "Back", "arrow-left", tab.position > 0 },
             Nav { 42, "files-forward", "Forward", "arrow-right", tab.position < tab.history.size() && tab.history.size() - tab.position > 1 },
             Nav { 76, "files-up", "Up one level", "arrow-up", has_parent },
             Nav { 110, "files-reload", "Refresh", "reload", true } }) {
        I x = x0 + nav.dx;
        symbol_button(p, nav.enabled, draw::rect(x, 6, 32, 32), std::string(nav.id), std::string(nav.label), nav.symbol,
            x + 8, 14, 16);
    }

    // The address box and its crumbs.
    draw::bordered(p, draw::rect(x0 + 150, 7, V - 340, 30), draw::white, line_color, 1, 4);
    auto place_symbol = tab.scope == FileScope::gallery ? "image" : tab.scope == FileScope::quick_access ? "home" : "desktop";
    p.symbol(place_symbol, draw::coordinate(x0 + 160), 15, 14, grey);
    I x = x0 + 182;
    for (auto& crumb : address_crumbs(view)) {
        p.symbol("chevron-right", draw::coordinate(x), 17, 10, grey);
        // The label is drawn before its button because the button's width depends on the drawn
        // width.
        I used = p.label(draw::coordinate(x + 16), 14, unbounded, crumb.text, 12, ink, draw::regular, draw::Align::Left);
        if (crumb.path)
            button(p, draw::rect(x + 13, 11, used + 6, 24), fmt::format("files-location:{}", *crumb.path), crumb.text);
        // Moves past the 16 pixels before the text, the text itself and a gap of 8. With x at 500
        // and a text 40 wide, the text covers 516 to 556, the button 513 to 559, and the next
        // chevron sits at 564.
        x += used + 24;
    }

    // The search box.
    draw::bordered(p, draw::rect(x0 + V - 182, 7, 172, 30), draw::white, line_color, 1, 4,
        shared::Target { "files-search", "Search this folder" });
    p.symbol("search", draw::coordinate(x0 + V - 174), 15, 13, light_grey);
    // While a rename is open the caret belongs to the rename box in the list, so the search box
    // shows none.
    bool typing = tab.searching && !tab.rename;
    I text_x = x0 + V - 156;
    // Starts at the left edge of the text, so that an empty query still puts the caret at the
    // beginning of the box.
    I text_end = text_x;
    // The placeholder appears only when there is no query and nobody is typing; an empty box with
    // the caret stays blank.
    if (!tab.query.empty())
        text_end += I(p.label(draw::coordinate(text_x), 14, 118, tab.query, 12, ink, draw::regular, draw::Align::Left));
    else if (!typing)
        label(view, text_x, 14, 118, fmt::format("Search {}", view.title), 12, light_grey);
    if (typing)
        draw::box(p, draw::rect(text_end + 1, 14, 1, 16), ink);
    if (!tab.query.empty()) {
        button(p, draw::rect(x0 + V - 34, 13, 18, 18), "files-search-clear", "Clear", 9);
        p.symbol("close", draw::coordinate(x0 + V - 30), 17, 10, grey);
    }
    rule(p, x0, 44, V, 1);

    // The command bar.
    bool folder = view.folder_scope;
    // Both branches draw a box of the same size, and the plus sign and text follow in either case,
    // so the command bar does not shift between a folder and a named place.
    if (folder) {
        button(p, draw::rect(x0 + 10, 50, 74, 28), "files-new-folder", "New folder");
    } else {
        draw::rounded(p, draw::rect(x0 + 10, 50, 74, 28), draw::transparent, 4);
        p.disabled("New folder");
    }
    p.symbol("plus", draw::coordinate(x0 + 16), 58, 14, folder ? ink : light_grey);
    label(view, x0 + 36, 56, 44, "New", 12, folder ? ink : light_grey);

    struct Command {
        std::string_view symbol, label, id;
        bool enabled;
    };
    // Cut, copy, rename and delete need a selected entry in a real folder scope; paste needs the
    // folder and a filled clipboard, but no selection.
    bool acts = view.selected && folder;
    // The fifth slot changes with the place: in the trash it restores, which needs just a
    // selection, and elsewhere it deletes. The number of slots stays the same, so the buttons to
    // the right keep their positions.
    const std::array<Command, 5> commands {
        Command { "scissors", "Cut", "files-cut", acts },
        Command { "copy", "Copy", "files-copy", acts },
        Command { "paste", "Paste", "files-paste", folder && !view.env.clipboard.empty() },
        Command { "rename", "Rename", "files-rename", acts },
        view.in_trash ? Command { "restore", "Restore the selected items", "files-restore", view.selected }
                      : Command { "trash", "Delete", "files-delete", acts },
    };
    for (I k = 0; k < I(commands.size()); ++k) {
        const auto& c = commands[std::size_t(k)];
        symbol_button(p, c.enabled, draw::rect(x0 + 94 + 36 * k, 50, 32, 28), std::string(c.id), std::string(c.label),
            c.symbol, x0 + 100 + 36 * k, 57, 16);
    }

    // The later uses of *env.share depend on this test, which is false when no share target is
    // set.
    bool can_share = view.selected && view.env.share.has_value();
    // Any share target other than "messages" is labelled as Mail, so a new target needs its own
    // case here.
    auto share_label = !can_share ? std::string("Share")
        : *view.env.share == "messages" ? std::string("Share with Messages")
                                        : std::string("Share with Mail");
    symbol_button(p, can_share, draw::rect(x0 + 268, 50, 28, 28),
        can_share ? fmt::format("shell:share:{}", *view.env.share) : std::string(), std::move(share_label), "share",
        x0 + 274, 57, 16);

    // This slot empties the trash when the trash is shown and has entries, and otherwise creates a
    // file, enabled only in a folder scope.
    if (view.in_trash)
        symbol_button(p, !tab.entries.empty(), draw::rect(x0 + 306, 50, 28, 28), "files-empty-trash", "Empty Recycle Bin",
            "trash", x0 + 310, 57, 16);
    else
        symbol_button(p, folder, draw::rect(x0 + 306, 50, 28, 28), "files-new-file", "New file", "document", x0 + 310, 57, 16);

    // Sort and view, when there is room.
    if (V > 520) {
        auto sort = fmt::format("Sort {}", tab.descending ? "↓" : "↑");
        // The id names the current sort key, the same id that the matching column header uses.
        button(p, draw::rect(x0 + 344, 50, 78, 28), fmt::format("files-sort:{}", sort_key_name(tab.sort)), sort);
        p.symbol("sort", draw::coordinate(x0 + 350), 57, 16, ink);
        label(view, x0 + 372, 56, 50, sort, 12, ink);
        bool grid = tab.view == FileView::grid;
        // The button names the view now shown, not the one a click would bring.
        std::string_view shown = grid ? "Grid" : "List";
        button(p, draw::rect(x0 + 428, 50, 78, 28), "files-view", std::string(shown));
        p.symbol(grid ? "grid-view" : "list-view", draw::coordinate(x0 + 434), 57, 16, ink);
        label(view, x0 + 456, 56, 50, shown, 12, ink);
    }
    rule(p, x0, 88, V, 1);
}

// 3. The narrow header of windows without a side bar; returns the new content top.
I narrow_header(View& view, I top)
{
    auto& p = view.painter;
    const I W = view.W;
    draw::box(p, draw::rect(0, top, W, 30), rgba(0xF8F8F9FF));
    // At the root there is no component left to remove, so the control is drawn in grey and
    // disabled.
    bool up = !components(view.tab.path).empty();
    auto color = up ? view.style.accent : light_grey;
    if (up) {
        button(p, draw::rect(6, top + 2, 72, 26), "files-up", "Enclosing folder", 5);
    } else {
        draw::rounded(p, draw::rect(6, top + 2, 72, 26), draw::transparent, 5);
        p.disabled("Enclosing folder");
    }
    p.symbol("chevron-left", 10, draw::coordinate(top + 8), 13, color);
    // The visible text is "Back", but the control is files-up, the enclosing folder, not a step in
    // the tab's history.
    label(view, 26, top + 6, 50, "Back", 13, color);
    button(p, draw::rect(W - 118, top + 2, 112, 26), "files-root", std::string(view.style.root_name), 5);
    label(view, W - 112, top + 6, 100, view.style.root_name, 13, view.style.accent, draw::regular, draw::Align::Right);
    // The header's height, handed back so that the next part starts right below it.
    return top + 30;
}

// 4. The macOS and Ubuntu action bar; returns the new content top.
I action_bar(View& view, I top)
{
    auto& p = view.painter;
    const I x0 = view.x0;
    draw::box(p, draw::rect(x0, top, view.V, 32), rgba(0xFAFAFAFF));
    // Moving to the trash is ruled out inside the trash itself and in places that are not folders.
    bool can_trash = view.selected && !view.in_trash && view.folder_scope;
    bool can_restore = view.in_trash && view.selected;
    bool can_empty = view.in_trash && !view.tab.entries.empty();
    auto restore = view.look == DesktopTheme::macos ? "Put Back" : "Restore";
    I x = x0 + 10;
    // Each call returns the width it used, and x moves on by that plus a gap of 8. Disabled
    // buttons go through the same call, so the positions do not depend on what is selected.
    x += text_button(p, can_trash, x, top + 3, 26, 11, 6, "Move to Trash", 12, view.style.accent, "files-move-to-trash") + 8;
    x += text_button(p, can_restore, x, top + 3, 26, 11, 6, restore, 12, view.style.accent, "files-restore") + 8;
    text_button(p, can_empty, x, top + 3, 26, 11, 6, "Empty Trash", 12, view.style.accent, "files-empty-trash");
    rule(p, x0, top + 32, view.V, 1);
    // The bar's 32 pixels and the rule of 1 below it.
    return top + 33;
}

// The columns of the list, from the right; a column left out sits at the right end.
struct Columns {
    I name;   // left of the name column
    I kind;   // left of the kind column, the name column's right
    I size;
    I date;
    I right;
    bool has_kind, has_size, has_date;

    // Never less than 40, so a very narrow view still has a column to draw the name and the rename
    // box in.
    I name_width() const { return std::max<I>(kind - name, 40); }
};

// Lays the columns out from the right edge leftwards. In a macOS view with x0 at 172 and V at 700,
// right is 862, date 738, size 658, kind 528 and name 212, which leaves 316 for the name.
Columns columns_of(const View& view)
{
    Columns c {};
    // The Ubuntu list keeps 50 pixels at the right for the star toggle; the grid puts the star
    // inside the cell and needs no such column.
    bool star_column = view.look == DesktopTheme::ubuntu && view.tab.view == FileView::list;
    c.right = view.x0 + view.V - (star_column ? 50 : 10);
    // The limits are nested, so as the view narrows the date goes first, then the size, then the
    // kind; a column is never shown without those to its left.
    c.has_date = view.V >= 621;
    c.has_size = view.V >= 481;
    c.has_kind = view.V >= 331;
    // A hidden column collapses onto the right edge, so the next one is measured from there. With
    // x0 at 0 and V at 400, date and size both sit at 390 and kind at 260.
    c.date = c.has_date ? c.right - 124 : c.right;
    c.size = c.has_size ? c.date - 80 : c.right;
    c.kind = c.has_kind ? c.size - 130 : c.right;
    c.name = view.x0 + 40;
    return c;
}

// 5. The column header; each header sorts by its key.
void column_header(View& view, const Columns& c, I y)
{
    auto& p = view.painter;
    const auto& tab = view.tab;
    // Only the column the tab is sorted by gets an arrow, up for ascending.
    auto arrow = [&](SortKey key) { return tab.sort != key ? "" : tab.descending ? " ↓" : " ↑"; };
    struct Header {
        bool shown;
        I x, width;
        SortKey key;
        std::string_view text, label;
    };
    bool windows = view.look == DesktopTheme::windows;
    // Each width is the distance to the next column's left edge, which works for hidden neighbours
    // too because they sit at the right end.
    for (const auto& header : {
             Header { true, c.name, c.name_width(), SortKey::name, "Name", "Sort by name" },
             Header { c.has_kind, c.kind, c.size - c.kind, SortKey::kind, windows ? "Type" : "Kind", "Sort by kind" },
             Header { c.has_size, c.size, c.date - c.size, SortKey::size, "Size", "Sort by size" },
             Header { c.has_date, c.date, c.right - c.date, SortKey::modified,
                 view.look == DesktopTheme::macos ? "Date Modified" : "Date modified", "Sort by date modified" },
         }) {
        if (!header.shown)
            continue;
        rule(p, header.x, y + 5, 1, 16);
        button(p, draw::rect(header.x, y, header.width, 26), fmt::format("files-sort:{}", sort_key_name(header.key)),
            std::string(header.label));
        label(view, header.x + 8, y + 3, header.width - 12, fmt::format("{}{}", header.text, arrow(header.key)), 12, grey);
    }
    rule(p, view.x0, y + 26, view.V, 1);
}

// The folder holding a path, with the home folder written "~".
std::string home_relative_folder(std::string_view path, std::string_view home)
{
    auto cut = path.find_last_of('/');
    // A path with no slash, or with only a leading one, lies in the root.
    auto folder = cut == std::string_view::npos || cut == 0 ? std::string_view("/") : path.substr(0, cut);
    // Drops trailing slashes so that "/home/al/" compares like "/home/al"; a lone "/" is kept and
    // excluded by the test below.
    while (home.size() > 1 && home.back() == '/')
        home.remove_suffix(1);
    // The slash after the prefix keeps "/home/alice" from matching the home "/home/al". Equality
    // is tested first, so the index is inside the text. "/home/al/docs/a.txt" becomes "~/docs".
    if (!home.empty() && home != "/" && (folder == home || (folder.starts_with(home) && folder[home.size()] == '/')))
        return fmt::format("~{}", folder.substr(home.size()));
    return std::string(folder);
}

// The full path of entry `index`: the entry itself in the scopes of full paths.
std::string entry_path(const FileTab& tab, std::size_t index)
{
    auto name = entry_name(tab.entries[index]);
    if (tab.scope == FileScope::recents || tab.scope == FileScope::starred || tab.scope == FileScope::quick_access)
        return std::string(name);
    // Reached by folders and by the gallery, whose entries are names relative to the tab.
    return tab.child(name);
}

// "YYYY-MM-DD hh:mm" of a world clock.
std::string date_text(std::uint64_t clock)
{
    auto date = shared::CalendarDate::from_clock(clock);
    // Microseconds become minutes, shifted by nine hours, so a clock of 0 reads 09:00 and midnight
    // falls 900 minutes later. The date comes separately from CalendarDate and has to change day
    // at that same moment.
    auto minutes = clock / 60'000'000 + 540;
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", date.year, date.month, date.day, minutes / 60 % 24, minutes % 60);
}

// The Ubuntu star toggle of an entry.
void star(View& view, std::size_t index, I x, I y)
{
    auto path = entry_path(view.tab, index);
    bool starred = view.env.is_starred(path);
    // The id holds the full path and not the index, so it still names the same file after the list
    // is sorted or filtered.
    button(view.painter, draw::rect(x, y, 28, 28), fmt::format("files-star:{}", path), starred ? "Unstar" : "Star");
    view.painter.symbol(starred ? "star" : "star-outline", draw::coordinate(x + 6), draw::coordinate(y + 6), 16,
        starred ? ink : light_grey);
}

// 7. One row of the list at y.
void list_row(View& view, const Columns& c, std::size_t k, std::size_t index, I y)
{
    auto& p = view.painter;
    const auto& tab = view.tab;
    const auto& s = view.style;
    const I x0 = view.x0, V = view.V, rh = s.row_height;
    const bool macos = view.look == DesktopTheme::macos;
    const bool ubuntu = view.look == DesktopTheme::ubuntu;
    // An entry without row details gets an empty row, so the columns below have something to read.
    auto row = tab.row(index).value_or(FileRow {});
    const auto& entry = tab.entries[index];
    auto name = shown_name(entry);
    bool folder = is_folder_entry(entry);

    // The selection wins over the stripes. Stripes follow k, the position on screen, and not the
    // index into the entries, so they keep alternating when some entries are filtered out.
    auto fill = tab.selected == index ? s.selection : macos && k % 2 == 1 ? rgba(0xF4F5F5FF) : draw::transparent;
    // The id carries the index into tab.entries, not the position on screen.
    shared::Target target { fmt::format("open:{}", index), std::string(name) };
    if (macos)
        draw::rounded(p, draw::rect(x0 + 8, y, V - 16, rh), fill, 5, std::move(target));
    else
        draw::rounded(p, draw::rect(x0 + 4, y, V - 8, rh), fill, 4, std::move(target));

    // The icon, after a chevron for macOS folders.
    I icon = ubuntu ? 24 : 16;
    if (macos && folder)
        p.symbol("chevron-right", draw::coordinate(x0 + 12), draw::coordinate(y + (rh - 9) / 2), 9, grey);
    entry_icon(p, s.folder, draw::coordinate(x0 + (macos ? 24 : 16)), draw::coordinate(y + (rh - icon) / 2),
        std::uint32_t(icon), folder);

    // The name, or the rename box in its place.
    I name_x = x0 + (ubuntu ? 52 : 48);
    I text_y = y + (rh - 20) / 2;
    I name_end = c.name + c.name_width();
    // The row being renamed is found by its entry name, so the box follows the entry and not a
    // position.
    if (tab.rename && entry_name(entry) == tab.rename->from) {
        draw::bordered(p, draw::rect(name_x - 4, y + (rh - 22) / 2, name_end - name_x, 22), draw::white, ink, 1, 3);
        I used = p.label(draw::coordinate(name_x), draw::coordinate(text_y), width_of(name_end - name_x - 8),
            tab.rename->name, 12, ink, draw::regular, draw::Align::Left);
        draw::box(p, draw::rect(name_x + used + 1, y + (rh - 15) / 2, 1, 15), ink);
    } else {
        I used = p.label(draw::coordinate(name_x), draw::coordinate(text_y), width_of(c.name_width()), name, 12, ink,
            draw::regular, draw::Align::Left);
        // Entries of these scopes come from many folders, so the holding folder follows the name
        // in the space left of the kind column.
        if (tab.scope == FileScope::recents || tab.scope == FileScope::starred)
            label(view, name_x + used + 8, text_y, name_end - (name_x + used + 8),
                home_relative_folder(entry_name(entry), view.env.home), 12, grey);
    }

    // The kind, size and date columns.
    if (c.has_kind)
        label(view, c.kind + 8, text_y, 122, kind_label(view.look, row), 12, grey);
    if (c.has_size) {
        // Folders and files of unknown size show a dash; an unknown date, by contrast, leaves its
        // column blank.
        auto size = row.kind == EntryKind::file && row.size ? size_label(*row.size) : std::string("—");
        label(view, c.size + 8, text_y, 72, size, 12, grey);
    }
    if (c.has_date && row.modified)
        label(view, c.date + 8, text_y, 116, date_text(*row.modified), 12, grey);

    if (ubuntu)
        star(view, index, x0 + V - 40, y + (rh - 28) / 2);
}

// How many nodes list_row draws for the row, without drawing it.
std::uint64_t list_row_nodes(const View& view, const Columns& c, std::size_t index)
{
    // Must mirror list_row branch by branch: any node added or removed there has to be counted
    // here, or the ids of everything after a skipped row will shift while scrolling.
    const auto& tab = view.tab;
    const auto& entry = tab.entries[index];
    bool renaming = tab.rename && entry_name(entry) == tab.rename->from;
    bool path_scope = tab.scope == FileScope::recents || tab.scope == FileScope::starred;
    // Has to agree with the row that list_row gets from tab.row: details count only if they exist,
    // belong to this very entry and hold a date.
    bool dated = index < tab.rows.size() && tab.rows[index].entry == entry && tab.rows[index].modified;
    // The 2 are the row's box and icon; a rename takes box, text and caret, and the star takes a
    // button and a symbol. A macOS folder with all columns in a normal folder gives 2 + 1 + 1 + 3
    // = 7.
    return 2 + (view.look == DesktopTheme::macos && is_folder_entry(entry)) + (renaming ? 3 : 1 + path_scope) + c.has_kind
        + c.has_size + (c.has_date && dated) + (view.look == DesktopTheme::ubuntu ? 2 : 0);
}

// 8. One cell of the grid at (x, y).
void grid_cell(View& view, std::size_t index, I x, I y)
{
    auto& p = view.painter;
    const auto& tab = view.tab;
    const auto& entry = tab.entries[index];
    auto name = shown_name(entry);
    // The box is 88 wide inside a cell of 96, leaving a margin of 4 on each side. It uses the same
    // "open:" id as a list row.
    draw::rounded(p, draw::rect(x + 4, y + 4, 88, 88), tab.selected == index ? view.style.selection : draw::transparent, 6,
        shared::Target { fmt::format("open:{}", index), std::string(name) });
    entry_icon(p, view.style.folder, draw::coordinate(x + 30), draw::coordinate(y + 14), 36, is_folder_entry(entry));
    label(view, x + 6, y + 58, 84, name, 12, ink, draw::regular, draw::Align::Center);
    if (view.look == DesktopTheme::ubuntu)
        star(view, index, x + 62, y + 6);
}

// How many nodes grid_cell draws.
std::uint64_t grid_cell_nodes(const View& view) { return view.look == DesktopTheme::ubuntu ? 5 : 3; }

// 9. The message of a view without rows.
std::string_view empty_message(const View& view)
{
    const auto& tab = view.tab;
    // Tested first, so a search without results says so in every place, even in an empty trash.
    if (!tab.query.empty())
        return "No items match your search.";
    // This branch always returns, so on Windows the recents and the trash share the general
    // message.
    if (view.look == DesktopTheme::windows) {
        if (tab.scope == FileScope::starred)
            return "Files you add to Favorites will appear here.";
        if (tab.scope == FileScope::gallery)
            return "Photos you save to Pictures will appear here.";
        return "This folder is empty.";
    }
    if (tab.scope == FileScope::recents)
        return "No Recent Files";
    if (tab.scope == FileScope::starred)
        return "No Starred Files";
    if (view.in_trash)
        return "Trash is Empty";
    return "Folder is Empty";
}

// 6. to 10. The rows in the folder's pane.
void rows_pane(View& view, const Columns& c, I header_y, const std::vector<std::size_t>& shown)
{
    auto& p = view.painter;
    const bool ubuntu = view.look == DesktopTheme::ubuntu;
    // Clears the 26 pixels of the column header and the rule below it.
    I pane_top = header_y + 27;
    // The pane stops 26 above the bottom for the bottom bar, which Ubuntu does not have, and is at
    // least 1 high in a tiny window.
    auto pane = p.pane(files_pane_name(view.tab), draw::rect(view.x0, pane_top, view.V,
        std::max<I>(view.H - pane_top - (ubuntu ? 0 : 26), 1)));
    // Where the first row falls once the pane is scrolled; every row is placed relative to it.
    I origin = pane_top - pane.offset;

    if (shown.empty()) {
        label(view, view.x0, header_y + 60 - pane.offset, view.V, empty_message(view), 15, light_grey, draw::regular,
            draw::Align::Center);
        // The pane must be closed on this early return as well; there are no rows, so no extent is
        // given.
        p.end_pane(std::move(pane), std::nullopt);
        return;
    }

    // Only the rows the pane can show are drawn; the others still take their node ids,
    // so every node keeps the id it has when all rows are drawn.
    bool grid = view.tab.view == FileView::grid;
    // At least one cell per row, so the divisions below never divide by zero. A view 600 wide
    // holds 6.
    std::size_t per_row = grid ? std::size_t(std::max<I>(1, view.V / 96)) : 1;
    I pitch = grid ? 96 : view.style.row_height;
    // The row count is rounded up, so 13 entries at 6 per row make 3 rows. A cell counts as 92
    // high in its pitch of 96, because its box ends 4 short of the next cell.
    auto span = rows_in_view(pane, 0, pitch, grid ? 92 : pitch, (shown.size() + per_row - 1) / per_row);
    std::size_t first = span.first * per_row;
    // The last row may be partly filled: 3 rows of 6 would reach 18, which is cut to the 13
    // entries there are.
    std::size_t last = std::min(shown.size(), span.last * per_row);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        if (k < first || k >= last) {
            p.next_id += grid ? grid_cell_nodes(view) : list_row_nodes(view, c, shown[k]);
            continue;
        }
        // k gives the position and shown[k] the entry. With 6 per row, k = 8 lands in column 2 of
        // row 1, at x0 + 192 and origin + 96.
        if (grid)
            grid_cell(view, shown[k], view.x0 + I(k % per_row) * 96, origin + I(k / per_row) * 96);
        else
            list_row(view, c, k, shown[k], origin + I(k) * pitch);
    }
    p.end_pane(std::move(pane), span.extent);
}

// 11. The macOS path bar: the root, then the folders, separated by chevrons.
void path_bar(View& view, I y)
{
    auto& p = view.painter;
    const I right = view.x0 + view.V;
    I x = view.x0 + 12;
    // Reads x by reference, so the caller moves x before each call, and returns the right end of
    // the text it drew.
    auto crumb = [&](std::string_view symbol, scene::Color color, std::string_view name) {
        p.symbol(symbol, draw::coordinate(x), draw::coordinate(y + 6), 13, color);
        I used = p.label(draw::coordinate(x + 18), draw::coordinate(y + 4), width_of(right - x - 18), name, 11, grey,
            draw::regular, draw::Align::Left);
        return x + 18 + used;
    };
    I end = crumb("drive", grey, view.style.root_name);
    for (const auto& part : components(view.tab.path)) {
        p.symbol("chevron-right", draw::coordinate(end + 9), draw::coordinate(y + 9), 8, light_grey);
        // Leaves room for the chevron between two crumbs; it has to be set before the next crumb
        // is drawn.
        x = end + 26;
        end = crumb("folder", view.style.folder, part);
    }
}

// 11. The Windows status line: how many items, of how many, and the selection.
std::string status_text(const View& view, std::size_t displayed)
{
    const auto& tab = view.tab;
    // The full-path scopes count every entry, since the leading-dot test below is meant for bare
    // names.
    bool all = tab.show_hidden || tab.scope == FileScope::recents || tab.scope == FileScope::starred
        || tab.scope == FileScope::quick_access;
    auto visible = all ? tab.entries.size()
                       : std::size_t(std::ranges::count_if(tab.entries, [](const std::string& e) { return !e.starts_with('.'); }));
    // Appears only when fewer entries are displayed than could be: 10 entries with 2 hidden and 3
    // matching a search read "3 items of 8".
    auto of = visible != displayed ? fmt::format(" of {}", visible) : std::string();
    auto selection = view.selected ? fmt::format("  ·  {} selected", shown_name(tab.entries[*tab.selected])) : std::string();
    return fmt::format("{} item{}{}{}", displayed, displayed == 1 ? "" : "s", of, selection);
}

void bottom_bar(View& view, std::size_t displayed)
{
    auto& p = view.painter;
    // The same 26 pixels that rows_pane keeps free below its pane.
    I y = view.H - 26;
    draw::box(p, draw::rect(view.x0, y, view.V, 26), rgba(0xF8F8F9FF));
    rule(p, view.x0, y, view.V, 1);
    if (view.look == DesktopTheme::macos)
        path_bar(view, y);
    else
        label(view, view.x0 + 14, view.H - 21, view.V - 28, status_text(view, displayed), 12, grey);
}

} // namespace

// Draws the whole view from top to bottom. `shown` must be a valid index into a non-empty `tabs`.
// The variable `top` is handed from part to part: in a narrow macOS window it goes from 28 to 58
// after the narrow header and 91 after the action bar, where the column header starts.
void files_desktop(Painter& painter, const FilesEnv& env, std::span<const FileTab> tabs, std::size_t shown)
{
    const auto& tab = tabs[shown];
    const auto look = env.look;
    const auto& style = style_of(look);
    painter.scene.background = draw::white;

    I W = env.width, H = env.height;
    // Zero stands for no side bar, and then the view takes the full width and the narrow header is
    // drawn instead.
    I sw = W >= side_bar_min_width ? style.side_width : 0;
    // Filled by position, so the order must match the members of View; the side bar's width serves
    // as the view's left edge.
    View view { painter, env, tab, style, look, W, H, sw, W - sw, tab.title(look, env.home, env.trash),
        tab.is_place(env.trash), tab.in_trash(env.trash), has_selection(tab), tab.scope == FileScope::folder };

    // 1. The side bar.
    if (sw != 0)
        side_bar(view);

    // 2. The look's header.
    if (look == DesktopTheme::macos)
        tab_strip(view, tabs, shown);
    else if (look == DesktopTheme::windows)
        windows_toolbar(view);
    I top = style.content_top;

    // 3. The narrow header.
    if (sw == 0)
        top = narrow_header(view, top);

    // 4. The action bar.
    if (look != DesktopTheme::windows)
        top = action_bar(view, top);

    // 5. to 10. The column header and the rows.
    auto columns = columns_of(view);
    column_header(view, columns, top);
    // Taken once, so that the rows and the count in the status line agree.
    auto displayed = tab.display();
    rows_pane(view, columns, top, displayed);

    // 11. The bottom bar.
    if (look != DesktopTheme::ubuntu)
        bottom_bar(view, displayed.size());
}

} // namespace hv::applications::desktop_scene::app_content
