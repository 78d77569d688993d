// What the window contents share inside the library: their colours, the controls they
// draw over and over (regions that are buttons, controls drawn disabled), the name of a
// file manager's rows pane, and the drawing of each content kind.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "desktop_scene/draw.hpp"
#include "hv/applications/app_state.hpp"
#include "hv/applications/files_env.hpp"
#include "hv/text/terminal.hpp"

namespace hv::applications::desktop_scene::app_content {

using draw::rgba;
using shared::Painter;

inline constexpr scene::Color ink = rgba(0x1D1D1FFF);
inline constexpr scene::Color grey = rgba(0x707278FF);
inline constexpr scene::Color light_grey = rgba(0xA0A2A8FF);
inline constexpr scene::Color line_color = rgba(0x0000001A);

// A 1-pixel line (or any thin bar) in the line colour.
inline void rule(Painter& painter, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    draw::box(painter, draw::rect(x, y, width, height), line_color);
}

// A button: a transparent rounded box carrying the target.
inline void button(Painter& painter, const scene::Rect& area, std::string id, std::string label, std::uint32_t radius = 4)
{
    draw::rounded(painter, area, draw::transparent, radius, shared::Target { std::move(id), std::move(label) });
}

// A clickable symbol: when enabled a button over `area` and the symbol in ink; when
// disabled only the symbol in light grey, marked disabled with the label.
void symbol_button(Painter& painter, bool enabled, const scene::Rect& area, std::string id, std::string label,
    std::string_view symbol, std::int64_t sx, std::int64_t sy, std::uint32_t size);

// A text button whose width follows its text (size `size`, padded by `pad` each side):
// a button of that width and `height` at (x, y) and the text at (x + pad, y + text_dy)
// in `color` when enabled; only the text in light grey, marked disabled, otherwise.
// Returns the button's width.
std::int64_t text_button(Painter& painter, bool enabled, std::int64_t x, std::int64_t y, std::int64_t height,
    std::int64_t pad, std::int64_t text_dy, std::string_view text, std::uint16_t size, scene::Color color,
    std::string id);

// A width measured in the painter's typeface.
std::uint32_t text_width(const Painter& painter, std::string_view text, std::uint16_t size, text::Style style = draw::regular);

// A size from a wide value: below 0 is 0.
std::uint32_t width_of(std::int64_t value);

// The pane a file-manager tab's rows live in: "files-" and the 16-digit FNV-1a hash of
// the scope's debug name followed by the folder, so each folder keeps its own offset.
std::string files_pane_name(const FileTab& tab);

// The name an entry shows: its last component without the trailing "/".
std::string_view shown_name(std::string_view entry);

// Whether an entry names a folder (a trailing "/").
inline bool is_folder_entry(std::string_view entry) { return !entry.empty() && entry.back() == '/'; }

// Whether a row of the tab is selected.
inline bool has_selection(const FileTab& tab) { return tab.selected && *tab.selected < tab.entries.size(); }

// Whether every byte is below 0x80.
bool is_ascii(std::string_view text);

// Calls visit(piece) for every row of the text's lines at `columns` terminal columns (0
// counts as 1): the text splits at "\n" (a "\r" before it dropped, a final "\n"
// starting no empty line, an empty text giving nothing) and each line is cut as
// text::terminal::wrap cuts it. Pure ASCII lines are cut by bytes without decoding.
template <typename Visit>
void for_each_wrapped(std::string_view text, std::size_t columns, Visit&& visit)
{
    const std::size_t width = columns == 0 ? 1 : columns;
    while (!text.empty()) {
        auto feed = text.find('\n');
        auto line = text.substr(0, feed);
        if (feed != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        if (is_ascii(line)) {
            // An ASCII character is one column.
            std::size_t at = 0;
            do {
                visit(line.substr(at, width));
                at += width;
            } while (at < line.size());
        } else {
            for (const auto& range : text::terminal::wrap(line, width))
                visit(line.substr(range.start, range.end - range.start));
        }
        if (feed == std::string_view::npos)
            break;
        text.remove_prefix(feed + 1);
    }
}

// The items of a pane's uniform list worth drawing, and the pane's extent, for a pane
// whose only nodes below `lead` (content pixels from the pane's top) are `rows` rows
// `pitch` apart, each reaching `height` below its top. Rows that end_pane would drop
// at any stretch lie outside [first, last); drawing only the others, with the extent
// given, yields the same nodes as drawing them all.
struct RowSpan {
    std::size_t first = 0;
    std::size_t last = 0;
    std::uint32_t extent = 0;
};
RowSpan rows_in_view(const scroll::Pane& pane, std::int64_t lead, std::int64_t pitch, std::int64_t height, std::size_t rows);

// The drawing of each content kind, into a painter set up by app_content_scrolled.
void terminal(Painter& painter, const AppState::Terminal& state, const FilesEnv& env);
void editor(Painter& painter, const AppState::Editor& state, const FilesEnv& env);
void files_desktop(Painter& painter, const FilesEnv& env, std::span<const FileTab> tabs, std::size_t shown);
void files_phone(Painter& painter, const FilesEnv& env, const FileTab& tab);

} // namespace hv::applications::desktop_scene::app_content
