// Window contents: everything inside one window's content rectangle, in content
// coordinates. The frame composer calls app_content_scrolled for every visible window
// with the window's content environment and scroll state; it draws the terminal and the
// plain text editor itself, hands file managers to `files` and native applications to
// NativeApp::render, draws nothing for a browser (its pages are composed elsewhere), and
// finishes every node: clips cut to the content rectangle, text inputs given the role
// "textbox". The returned painter holds the nodes, the panes' scroll areas and the
// scroll state to store back in the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/applications/desktop_scene/scroll.hpp"
#include "hv/applications/desktop_scene/shared/painter.hpp"
#include "hv/applications/file_tab.hpp"
#include "hv/scene/geometry.hpp"

namespace hv::applications {
struct AppState;
struct FilesEnv;
} // namespace hv::applications

namespace hv::applications::desktop_scene::app_content {

// The first node id of a window's content, far from the desktop scene's ids.
inline constexpr std::uint64_t content_first_id = std::uint64_t(1) << 52;

// The content of one window drawn into a painter of its own: a scene of the content
// area's size (env.width x env.height) in the look's typeface, the given scroll state
// in, node ids from content_first_id. Never fails; any state draws.
shared::Painter app_content_scrolled(const AppState& state, const FilesEnv& env, scroll::Scroll scroll);

// A coloured line of a terminal transcript.
using TerminalLine = std::pair<std::string, scene::Color>;

// Appends the text's lines, each wrapped to `columns` terminal columns, in the colour:
// the text splits at "\n" (a "\r" before it dropped, a final "\n" starting no empty
// line, an empty text adding nothing).
void wrap_into(std::vector<TerminalLine>& lines, std::string_view text, scene::Color color, std::size_t columns);

// The file manager of a window from its tabs: the active tab, or the first when
// `active` is out of range; nothing without tabs. Reads the tabs, never changes them;
// sets the scene background of its look.
void files(shared::Painter& painter, const FilesEnv& env, std::span<const FileTab> tabs, std::size_t active);

} // namespace hv::applications::desktop_scene::app_content
