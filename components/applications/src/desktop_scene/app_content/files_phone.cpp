// The file manager on the phone looks: on iOS a large title and search field that
// scroll with the list, and a tab bar below it; on Android a breadcrumb bar above the
// list. Both show an action row (move to the trash, restore) and one row per entry.
#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "desktop_scene/app_content/content.hpp"
#include "hv/applications/desktop_scene/app_content/places.hpp"

namespace hv::applications::desktop_scene::app_content {

namespace {

using I = std::int64_t;

struct PhoneStyle {
    scene::Color background;
    scene::Color accent;
    scene::Color folder;
    std::string_view root_name;
    I pitch;
    I name_x;
    I name_dy;
    I subtitle_dy;
    std::string_view restore;
};

const PhoneStyle& style_of(DesktopTheme look)
{
    static constexpr PhoneStyle ios { draw::white, rgba(0x007AFFFF), rgba(0x40A8FAFF), "On My iPhone", 60, 66, 10, 32, "Put Back" };
    static constexpr PhoneStyle android { rgba(0xF8FAF0FF), rgba(0x4C662BFF), rgba(0x5F6368FF), "Internal storage", 64, 72, 13,
        36, "Restore" };
    return look == DesktopTheme::android ? android : ios;
}

struct View {
    Painter& painter;
    const FilesEnv& env;
    const FileTab& tab;
    const PhoneStyle& style;
    bool ios;
    I W, H;
};

void label(View& view, I x, I y, I max, std::string_view text, std::uint16_t size, scene::Color color,
    text::Style style = draw::regular, draw::Align align = draw::Align::Left)
{
    view.painter.label(draw::coordinate(x), draw::coordinate(y), width_of(max), text, size, color, style, align);
}

// 2. The iOS title and search field at the pane's scrolled top y; returns where the
// content continues.
I ios_header(View& view, I y)
{
    auto& p = view.painter;
    const auto& tab = view.tab;
    const I W = view.W;
    auto parts = components(tab.path);
    auto title = tab.scope == FileScope::recents ? std::string("Recents")
        : parts.empty()                          ? std::string(view.style.root_name)
                                                 : parts.back();
    label(view, 16, y + 4, W - 32, title, 32, ink, draw::bold);

    draw::rounded(p, draw::rect(16, y + 54, W - 32, 36), rgba(0x7676801E), 10, shared::Target { "files-search", "Search" });
    p.symbol("search", 24, draw::coordinate(y + 64), 16, grey);
    I used = 0;
    if (!tab.query.empty())
        used = p.label(46, draw::coordinate(y + 62), width_of(W - 102), tab.query, 17, ink, draw::regular, draw::Align::Left);
    else if (!tab.searching)
        label(view, 46, y + 62, W - 102, "Search", 17, light_grey);
    if (tab.searching)
        draw::box(p, draw::rect(46 + used + 1, y + 62, 2, 21), view.style.accent);
    if (!tab.query.empty()) {
        button(p, draw::rect(W - 46, y + 62, 22, 22), "files-search-clear", "Clear");
        p.symbol("close", draw::coordinate(W - 41), draw::coordinate(y + 67), 12, grey);
    }
    return y + 102;
}

// 3. The Android breadcrumb bar: the root, the parent and the folder shown, as far as
// the folder's depth has them; every crumb but the last is clickable.
void android_breadcrumb(View& view)
{
    auto& p = view.painter;
    struct Crumb {
        std::string text;
        std::string_view id; // empty for the folder shown
    };
    auto parts = components(view.tab.path);
    std::vector<Crumb> crumbs;
    crumbs.push_back({ std::string(view.style.root_name), "files-root" });
    if (parts.size() >= 2)
        crumbs.push_back({ parts[parts.size() - 2], "files-up" });
    if (!parts.empty())
        crumbs.push_back({ parts.back(), "" });
    crumbs.back().id = {};

    I x = 16;
    for (std::size_t i = 0; i < crumbs.size(); ++i) {
        if (i > 0) {
            p.symbol("chevron-right", draw::coordinate(x), 15, 10, grey);
            x += 16;
        }
        const auto& crumb = crumbs[i];
        bool clickable = !crumb.id.empty();
        auto style = clickable ? draw::regular : draw::bold;
        I width = text_width(p, crumb.text, 14, style);
        if (clickable)
            button(p, draw::rect(x - 6, 4, width + 12, 32), std::string(crumb.id), crumb.text, 16);
        label(view, x, 11, width, crumb.text, 14, clickable ? grey : ink, style);
        x += width + 10;
    }
    rule(p, 0, 42, view.W, 1);
}

// 4. The action row at y; returns where the list starts.
I action_row(View& view, I y)
{
    auto& p = view.painter;
    const auto& tab = view.tab;
    bool selected = has_selection(tab);
    bool in_trash = tab.in_trash(view.env.trash);
    bool can_trash = selected && tab.scope == FileScope::folder && !in_trash;
    bool can_restore = selected && in_trash;
    I w1 = text_button(p, can_trash, 16, y, 32, 12, 8, "Move to Trash", 13, view.style.accent, "files-move-to-trash");
    text_button(p, can_restore, 16 + w1 + 8, y, 32, 12, 8, view.style.restore, 13, view.style.accent, "files-restore");
    return y + 40;
}

// The subtitle of a row: the holding folder in the recents scope, else what it is.
std::string subtitle(const View& view, const FileRow& row, std::string_view entry)
{
    if (view.tab.scope == FileScope::recents) {
        auto parts = components(entry);
        return parts.size() >= 2 ? parts[parts.size() - 2] : std::string(view.style.root_name);
    }
    if (row.kind == EntryKind::symlink)
        return "Alias";
    if (is_folder_entry(entry))
        return "Folder";
    if (row.size)
        return size_label(*row.size);
    return "Document";
}

// 5. One row at y.
void row(View& view, std::size_t index, I y)
{
    auto& p = view.painter;
    const auto& s = view.style;
    const I W = view.W;
    const auto& entry = view.tab.entries[index];
    auto name = shown_name(entry);
    bool folder = is_folder_entry(entry);
    button(p, draw::rect(0, y, W, s.pitch), fmt::format("open:{}", index), std::string(name));
    if (view.ios) {
        entry_icon(p, s.folder, 16, draw::coordinate(y + 12), 36, folder);
    } else {
        draw::rounded(p, draw::rect(16, y + 12, 40, 40), rgba(0xE8ECDEFF), 20);
        entry_icon(p, s.folder, 25, draw::coordinate(y + 21), 22, folder);
    }
    I max = W - s.name_x - 40;
    label(view, s.name_x, y + s.name_dy, max, name, 16, ink);
    label(view, s.name_x, y + s.subtitle_dy, max, subtitle(view, view.tab.row(index).value_or(FileRow {}), entry), 13, grey);
    if (view.ios) {
        p.symbol("chevron-right", draw::coordinate(W - 26), draw::coordinate(y + 23), 13, light_grey);
        rule(p, 66, y + s.pitch - 1, W - 66, 1);
    }
}

// 8. The iOS tab bar below the pane.
void tab_bar(View& view)
{
    auto& p = view.painter;
    const I W = view.W, H = view.H;
    draw::box(p, draw::rect(0, H - 50, W, 50), rgba(0xF9F9F9F5));
    rule(p, 0, H - 50, W, 1);
    bool recents = view.tab.scope == FileScope::recents;
    struct Tab {
        std::string_view id, text, symbol;
        scene::Color color;
    };
    const std::array<Tab, 3> tabs {
        Tab { "files-recents", "Recents", "clock", recents ? view.style.accent : grey },
        Tab { "", "Shared", "person", grey },
        Tab { "files-browse", "Browse", "folder", recents ? grey : view.style.accent },
    };
    for (I k = 0; k < 3; ++k) {
        const auto& tab = tabs[std::size_t(k)];
        I centre = W / 6 + k * (W / 3);
        if (!tab.id.empty()) {
            button(p, draw::rect(centre - 40, H - 48, 80, 46), std::string(tab.id), std::string(tab.text), 8);
            p.symbol(tab.symbol, draw::coordinate(centre - 12), draw::coordinate(H - 45), 24, tab.color);
        } else {
            p.symbol(tab.symbol, draw::coordinate(centre - 12), draw::coordinate(H - 45), 24, tab.color);
            p.disabled(tab.text);
        }
        label(view, centre - 40, H - 20, 80, tab.text, 10, tab.color, draw::regular, draw::Align::Center);
    }
}

} // namespace

void files_phone(Painter& painter, const FilesEnv& env, const FileTab& tab)
{
    const auto& style = style_of(env.look);
    View view { painter, env, tab, style, env.look == DesktopTheme::ios, env.width, env.height };
    painter.scene.background = style.background;
    const I W = view.W, H = view.H;

    // 3. The Android breadcrumb stays above the pane.
    if (!view.ios)
        android_breadcrumb(view);

    // 1. The pane: the whole height but the tab bar on iOS, below the breadcrumb on Android.
    auto rect = view.ios ? draw::rect(0, 0, W, std::max<I>(H - 50, 1)) : draw::rect(0, 43, W, std::max<I>(H - 43, 1));
    auto pane = painter.pane(files_pane_name(tab), rect);
    const I y_top = I(rect.y) - pane.offset;
    I y = y_top;

    // 2. The iOS header scrolls with the list.
    if (view.ios)
        y = ios_header(view, y);

    // 4. The action row.
    I list_top = action_row(view, y + 7);

    // 5. The rows, or 6. the message of an empty view.
    // Only the rows the pane can show are drawn; the others still take their node ids.
    auto displayed = tab.display();
    auto span = rows_in_view(pane, list_top - y_top, style.pitch, style.pitch, displayed.size());
    const std::uint64_t row_nodes = view.ios ? 6 : 5;
    for (std::size_t k = 0; k < displayed.size(); ++k) {
        if (k < span.first || k >= span.last)
            painter.next_id += row_nodes;
        else
            row(view, displayed[k], list_top + I(k) * style.pitch);
    }
    if (displayed.empty()) {
        auto message = !tab.query.empty() ? "No items match your search."
            : tab.scope == FileScope::recents ? "No recent documents"
            : view.ios                        ? "Folder is Empty"
                                              : "No items";
        label(view, 0, list_top + 70, W, message, 17, grey, draw::regular, draw::Align::Center);
    }

    // 7. The pane's extent is that of its rows.
    painter.end_pane(std::move(pane), displayed.empty() ? std::nullopt : std::optional(span.extent));

    // 8. The iOS tab bar.
    if (view.ios)
        tab_bar(view);
}

} // namespace hv::applications::desktop_scene::app_content
