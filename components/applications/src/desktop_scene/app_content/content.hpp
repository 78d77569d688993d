// What the window contents share inside the library: their colours, the controls they
// draw over and over (regions that are buttons, controls drawn disabled), the name of a
// file manager's rows pane, and the drawing of each content kind.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "desktop_scene/draw.hpp"
#include "hv/applications/app_state.hpp"
#include "hv/applications/files_env.hpp"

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

// The drawing of each content kind, into a painter set up by app_content_scrolled.
void terminal(Painter& painter, const AppState::Terminal& state, const FilesEnv& env);
void editor(Painter& painter, const AppState::Editor& state, const FilesEnv& env);
void files_desktop(Painter& painter, const FilesEnv& env, std::span<const FileTab> tabs, std::size_t shown);
void files_phone(Painter& painter, const FilesEnv& env, const FileTab& tab);

} // namespace hv::applications::desktop_scene::app_content
