// Pieces of frame composition that need no environment: the part of the screen
// windows may occupy in each look, and the caret of a text field found in a finished
// scene.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/applications/desktop_scene/theme.hpp"
#include "hv/applications/pointer_phase.hpp"
#include "hv/environment/sessions.hpp"
#include "hv/scene/geometry.hpp"
#include "hv/scene/node.hpp"
#include "hv/scene/scene.hpp"

namespace hv::environment {

// The largest frame: 4096 x 4096 pixels.
inline constexpr std::uint64_t max_frame_pixels = 16'777'216;

// Whether a frame of `width` x `height` pixels can be composed: no side 0, and no more
// pixels than the largest frame.
constexpr bool frame_size_fits(std::uint64_t width, std::uint64_t height)
{
    return width != 0 && height != 0 && width * height <= max_frame_pixels;
}

// The work area of a look on a `width` x `height` screen: macOS keeps 28 pixels
// above and 78 below, Windows 52 below, Ubuntu 32 above and 68 at the left, the
// phone looks nothing. Each side is at least 1.
scene::Rect work_area(applications::desktop_scene::DesktopTheme look, std::uint32_t width, std::uint32_t height);

// The standard folders a look keeps in the home folder, in order; none on the phone
// looks.
std::span<const std::string_view> standard_folders(applications::desktop_scene::DesktopTheme look);

// The character cell of a node: 0.6 em wide and at least 1.25 em high (both rounded
// up, size 0 counting as 1) for a text node, 8 x 17 for any other node.
struct TextCell {
    std::uint32_t width = 8;
    std::uint32_t height = 17;
};
TextCell text_cell(const scene::Node& node);

// A caret and the node it sits on (0 for none).
struct CaretAt {
    std::uint64_t node = 0;
    scene::Caret caret;
};

// The caret after `text` as it is shown inside the first node whose interaction is
// `interaction`: after the rightmost text node painted wholly inside that element,
// or, with none, 8 right and 4 below the element's corner. None without the element.
std::optional<CaretAt> tail_caret(std::span<const scene::Node> nodes, std::string_view interaction,
    std::string_view text);

// The indices of the window's text nodes whose painted bounds overlap `area`, in
// reading order: by painted y, then x, then node order.
std::vector<std::size_t> painted_lines(const scene::Scene& scene, std::uint64_t window, const scene::Rect& area);

// The text before a caret byte offset, the offset first clamped to the text and moved
// back to the start of the character it falls in.
std::string_view text_before_caret(std::string_view text, std::size_t caret);

// The caret of a text editor window: at `caret` (a byte offset, clamped and moved back
// onto a character) of `text`, placed on the rows the editor painted. None without
// the editor's text node or with an unreadable first row in its interaction id.
std::optional<CaretAt> editor_caret(const scene::Scene& scene, std::uint64_t window, const scene::Rect& area,
    std::string_view text, std::size_t caret);

// The caret of a terminal window: after the last text on its bottom painted row, with
// `input` the line being typed. None when the window painted no text in `area`.
std::optional<CaretAt> terminal_caret(const scene::Scene& scene, std::uint64_t window, const scene::Rect& area,
    std::string_view input);

// The interaction id of a control inside a window's content:
// "window:<id>:content:<element>".
std::string content_key(std::uint64_t window, std::string_view element);

// The text typed into the page input `id` of the live browser's active tab; none when
// nothing was typed there.
std::optional<std::string> typed_value(const MachineSession& session, std::string_view id);

// What a wheel turn does to a scroll pane: its name, its new offset and its axis.
struct PaneMove {
    std::string pane;
    std::int32_t offset = 0;
    bool horizontal = false;
};

// The pane the wheel moves among the scroll areas of `window` holding (x, y), taken in
// the scene's scrolling order: the first area whose axis the wheel turns (a horizontal
// one by dx, or by dy while shift is held and dx is 0; a vertical one by dy, unless
// shift is held and dx is 0), whose offset moves within 0 up to its extent less its
// size, and whose target names a pane (":content:pane:" and the pane's name). None when
// no area moves.
std::optional<PaneMove> wheel_pane_move(const scene::Scene& scene, std::uint64_t window, std::int32_t x,
    std::int32_t y, const applications::WheelInput& wheel);

// The first node of the window whose interaction names the editor's text
// (":content:editor-text:"); none without one.
const scene::Node* editor_text_node(const scene::Scene& scene, std::uint64_t window);

// Points the scene's keyboard at `route` and `target`: the keyboard takes the focus
// record's window, and the first node with the target's interaction becomes the focus
// node (its role and label the focus's when it has semantics).
void route_keyboard(scene::Scene& scene, std::string_view route, std::optional<std::string> target, bool text_entry);

// The tab a file manager shows: the one at its selected index, else its first; none
// without tabs.
const applications::FileTab* selected_tab(const applications::AppState::Files& files);

// Whether a text field of the machine session has the keyboard: the launcher or the
// search panel, a custom application's or the visible page's focused input, the
// address bar, or the focused window's own field. `mobile` is set on the phone looks,
// where another open panel takes the keyboard away from the windows.
bool text_entry_of(const MachineSession& machine, bool mobile);

// The last 64 characters of the text of the field that has the keyboard (empty when
// none has it): the launcher's search, the visible page's typed value, or the focused
// window's terminal line, browser address, editor text up to its caret, or file
// manager's new name or search text.
std::string entry_text(const MachineSession& machine, bool mobile);

} // namespace hv::environment
