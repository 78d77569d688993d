// The plain text editor's content: the look's header (the Windows menu bar, the phones'
// navigation bar), the document's visible rows in the "text" pane, which always starts
// at a whole row and follows the caret when asked to, the caret, and the look's bottom
// bar (the Windows status bar, the phones' toolbar).
#include <algorithm>

#include <fmt/format.h>

#include "desktop_scene/app_content/content.hpp"
#include "hv/applications/desktop_scene/app_content/places.hpp"
#include "hv/applications/editor_geometry.hpp"
#include "hv/base/utf8.hpp"

namespace hv::applications::desktop_scene::app_content {

namespace {

constexpr std::int64_t row_height = editor_row_height;
constexpr std::int64_t cell_width = editor_column_width;
constexpr scene::Color touch_accent = rgba(0xCC9500FF);
constexpr std::string_view text_pane = "text";

struct Geometry {
    std::int64_t header;     // h
    std::int64_t bottom;     // b
    std::int64_t left;       // x0
    scene::Color background;
};

Geometry geometry(DesktopTheme look)
{
    switch (look) {
    case DesktopTheme::macos: return { 0, 0, 12, draw::white };
    case DesktopTheme::windows: return { 36, 26, 12, draw::white };
    case DesktopTheme::ubuntu: return { 0, 0, 12, draw::white };
    case DesktopTheme::ios: return { 44, 46, 18, draw::white };
    case DesktopTheme::android: return { 44, 46, 18, rgba(0xF8FAF0FF) };
    }
    return geometry(DesktopTheme::macos);
}

constexpr auto unbounded = std::numeric_limits<std::uint32_t>::max();

void windows_menu_bar(Painter& painter, std::int64_t W)
{
    draw::box(painter, draw::rect(0, 0, W, 36), rgba(0xF9FAFCFF));
    struct Menu {
        std::int64_t x;
        std::string_view name;
        std::string_view label;
    };
    for (auto menu : { Menu { 8, "file", "File" }, Menu { 54, "edit", "Edit" }, Menu { 100, "view", "View" } }) {
        button(painter, draw::rect(menu.x, 3, 44, 29), fmt::format("shell:panel:{}", menu.name), std::string(menu.label));
        painter.label(draw::coordinate(menu.x + 6), 9, 40, menu.label, 13, ink, draw::regular, draw::Align::Left);
    }
    button(painter, draw::rect(W - 40, 3, 32, 29), "shell:panel:app-settings", "Settings");
    painter.symbol("gear", draw::coordinate(W - 32), 10, 16, ink);
    rule(painter, 0, 35, W, 1);
}

void navigation_bar(Painter& painter, const AppState::Editor& state, DesktopTheme look, std::int64_t W)
{
    auto parts = components(state.path);
    auto title = parts.empty() ? std::string("New Note") : parts.back();
    painter.label(16, 11, width_of(W - 110), title, 17, ink, draw::bold, draw::Align::Left);

    std::int64_t x = W - 76;
    std::string_view action = look == DesktopTheme::ios ? "Done" : "Save";
    if (state.path.empty()) {
        painter.label(draw::coordinate(x + 8), 13, 64, action, 13, light_grey, draw::regular, draw::Align::Left);
        painter.disabled(action);
    } else {
        button(painter, draw::rect(x, 6, 64, 32), "editor-save", std::string(action), 6);
        painter.label(draw::coordinate(x), 13, 64, action, 13, touch_accent, draw::bold, draw::Align::Center);
    }
}

// "Ln {}, Col {}" of the cursor, clamped to the text and moved back onto a character.
std::string position_text(std::string_view text, std::size_t cursor)
{
    cursor = std::min(cursor, text.size());
    while (cursor > 0 && cursor < text.size() && (static_cast<unsigned char>(text[cursor]) & 0xC0) == 0x80)
        --cursor;
    auto before = text.substr(0, cursor);
    auto line = std::ranges::count(before, '\n');
    auto last = before.find_last_of('\n');
    auto column = utf8::count(last == std::string_view::npos ? before : before.substr(last + 1));
    return fmt::format("Ln {}, Col {}", line + 1, column + 1);
}

void windows_status_bar(Painter& painter, const AppState::Editor& state, std::int64_t W, std::int64_t y)
{
    draw::box(painter, draw::rect(0, y, W, 26), rgba(0xF9FAFCFF));
    rule(painter, 0, y, W, 1);
    auto ty = draw::coordinate(y + 5);
    painter.label(14, ty, 120, position_text(state.text, state.cursor), 12, grey, draw::regular, draw::Align::Left);
    if (W > 560) {
        rule(painter, 146, y + 5, 1, 16);
        auto n = utf8::count(state.text);
        painter.label(158, ty, 140, fmt::format("{} character{}", n, n == 1 ? "" : "s"), 12, grey, draw::regular,
            draw::Align::Left);
    }
    if (W > 420) {
        std::int64_t k = 0;
        for (std::string_view field : { "100%", "Unix (LF)", "UTF-8" }) {
            rule(painter, W - 312 + 100 * k, y + 5, 1, 16);
            painter.label(draw::coordinate(W - 300 + 100 * k), ty, 100, field, 12, light_grey, draw::regular, draw::Align::Left);
            painter.disabled(field);
            ++k;
        }
    }
}

void touch_toolbar(Painter& painter, DesktopTheme look, std::int64_t W, std::int64_t y)
{
    rule(painter, 0, y, W, 1);
    auto sy = draw::coordinate(y + 12);
    struct Tool {
        std::int64_t x;
        std::string_view symbol;
        std::string_view label;
    };
    for (auto tool : { Tool { W / 8 - 11, "list-view", "Gallery view" }, Tool { W / 8 - 11 + W / 4, "camera", "Insert photo" },
             Tool { W / 8 - 11 + W / 2, "edit", "Markup" } }) {
        painter.symbol(tool.symbol, draw::coordinate(tool.x), sy, 22, light_grey);
        painter.disabled(tool.label);
    }
    std::int64_t compose = W / 8 + 3 * W / 4;
    button(painter, draw::rect(compose - 24, y + 6, 48, 34), "shell:new", "New note", 8);
    painter.symbol("compose", draw::coordinate(compose - 11), sy, 22, look == DesktopTheme::ios ? touch_accent : grey);
}

} // namespace

void editor(Painter& painter, const AppState::Editor& state, const FilesEnv& env)
{
    const std::int64_t W = env.width, H = env.height;
    const auto look = env.look;
    const bool touch = is_touch(look);

    // 1. The background and the look's header.
    auto g = geometry(look);
    painter.scene.background = g.background;
    if (look == DesktopTheme::windows)
        windows_menu_bar(painter, W);
    else if (touch)
        navigation_bar(painter, state, look, W);

    // 2. The geometry: wrapping, rows, the caret's cell and the rows in view.
    const std::int64_t h = g.header, b = g.bottom, x0 = g.left;
    std::int64_t tw = std::max<std::int64_t>(W - x0 - 12, 0);
    bool wrapping = touch || (env.settings && env.settings->word_wrap);
    std::size_t columns = wrapping ? std::size_t(std::max<std::int64_t>(1, tw / cell_width)) : 0;
    auto rows = editor_rows(state.text, columns);
    auto caret = editor_caret_cell(state.text, state.cursor, columns);
    std::int64_t count = std::int64_t(rows.size());
    std::int64_t caret_row = std::int64_t(caret.row);
    std::int64_t v = std::max<std::int64_t>(1, (H - h - b - row_height) / row_height);
    std::int64_t maxtop = std::max<std::int64_t>(count - v, 0);

    // 3. The first row in view and the pane's offset: a stored offset snaps to whole
    // rows and follows the caret when asked to; without one the caret row is the last
    // in view.
    std::int64_t top = 0;
    std::int64_t offset = 0;
    bool reveal = painter.scroll.reveal && *painter.scroll.reveal == text_pane;
    if (auto stored = painter.scroll.offsets.find(std::string(text_pane)); stored != painter.scroll.offsets.end()) {
        std::int64_t wanted = std::max<std::int64_t>(stored->second, 0);
        top = std::min(maxtop, wanted / row_height);
        bool moved = wanted / row_height > maxtop;
        if (reveal && caret_row < top) {
            top = caret_row;
            moved = true;
        } else if (reveal && caret_row >= top + v) {
            top = caret_row - v + 1;
            moved = true;
        }
        offset = moved ? top * row_height : std::clamp<std::int64_t>(wanted, 0, maxtop * row_height);
    } else {
        top = std::max<std::int64_t>(caret_row - v + 1, 0);
        offset = top * row_height;
    }
    // A request honoured is a request done: the view's offset is stored, which clears it.
    if (reveal)
        painter.scroll.set(text_pane, draw::coordinate(offset));

    // 4. The document's region, naming the first row (and the wrap width when wrapping).
    auto id = wrapping ? fmt::format("editor-text:{}:{}", top, columns) : fmt::format("editor-text:{}", top);
    draw::region(painter, draw::rect(x0, h + 10, tw, H - h - b - 10), std::move(id), "Document text");

    // 5. The rows in view.
    auto pane = painter.pane(text_pane, draw::rect(0, h + 10, W, row_height * v));
    pane.offset = draw::coordinate(offset);
    auto last = std::min(top + v, count);
    for (auto row = top; row < last; ++row) {
        const auto& range = rows[std::size_t(row)];
        painter.node(draw::rect(x0, h + 10 + row_height * (row - top), tw, row_height),
            scene::Primitive { scene::Text { std::string(state.text.substr(range.start, range.end - range.start)), ink, 13 } });
    }

    // 6. The caret when its row is in view.
    if (top <= caret_row && caret_row < top + v) {
        draw::rounded(painter,
            draw::rect(x0 + cell_width * std::int64_t(caret.column), h + 10 + row_height * (caret_row - top), touch ? 2 : 1,
                row_height),
            touch ? touch_accent : ink, 0);
    }

    // 7. The pane's extent is the document's.
    painter.end_pane(std::move(pane), width_of(std::max<std::int64_t>(count, 1) * row_height));

    // 8. and 9. The look's bottom bar.
    if (look == DesktopTheme::windows)
        windows_status_bar(painter, state, W, H - b);
    else if (touch)
        touch_toolbar(painter, look, W, H - b);
}

} // namespace hv::applications::desktop_scene::app_content
