// Helpers of the desktop renderer's tests: window views with small hand-built content
// scenes, painters set up like the renderer's, and lookups of drawn nodes by target,
// label and kind.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "hv/applications/desktop_scene/render_desktop.hpp"
#include "hv/applications/desktop_scene/shared/painter.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"
#include "hv/scene/scene.hpp"

namespace hv::applications::desktop_scene::testing {

using Box = std::tuple<std::int32_t, std::int32_t, std::uint32_t, std::uint32_t>;

inline Box box_of(const scene::Rect& r) { return { r.x, r.y, r.width, r.height }; }

// A content node at (x, y, w, h) of content coordinates, a region with an optional target.
scene::Node content_node(std::uint64_t id, scene::Rect bounds, std::optional<std::string> target = std::nullopt,
    std::int32_t z = 0);

// A content scene of the nodes, on a light grey background.
scene::Scene content_scene(std::vector<scene::Node> nodes);

// A view of a window with a content scene holding one node.
shared::WindowView window(std::uint64_t id, scene::Rect frame, std::string app = "editor", std::string title = "Notes");

// A painter and a shell context set up like the renderer's for a look and screen.
shared::Painter painter_for(DesktopTheme look, std::uint32_t width = 1024, std::uint32_t height = 768);
shared::ShellContext context_for(DesktopTheme look, std::uint32_t width = 1024, std::uint32_t height = 768);

// The nodes whose interaction id is `target`, in order.
std::vector<const scene::Node*> with_target(const scene::Scene& scene, std::string_view target);

// The first node with that interaction id; a test failure when there is none.
const scene::Node& target(const scene::Scene& scene, std::string_view id);

// The text nodes showing exactly `text`, in order.
std::vector<const scene::Node*> with_text(const scene::Scene& scene, std::string_view text);

// The text a text node shows; empty for other kinds.
std::string text_of(const scene::Node& node);

// Whether a node is a region without target and with empty bounds (the cursor's stand-in).
bool empty_region(const scene::Node& node);

// Whether a target id parses as one of the desktop's families or a window action.
bool well_formed(std::string_view id);

// Whether the renderer's asset set holds an image or symbol of that name.
bool asset_exists(std::string_view name);

// The checks every look's chrome passes in its sweep: a valid scene; every node with a
// target a button or gesture with a label and a well-formed target; every image and
// symbol an existing asset.
void expect_sound_chrome(const scene::Scene& scene);

// A phone window view titled "Window <id>" over a 360 x 640 screen, without content.
shared::WindowView phone_window(std::uint64_t id, std::string app, bool focused = true);

// The labels of the buttons whose targets begin with `prefix`, in drawing order.
std::vector<std::string> labels_with(const scene::Scene& scene, std::string_view prefix);

// Draws a phone look with `draw` over screens from 1 x 1 to 4096 x 4096, the three
// screen states, 0, 1 or 7 windows (some of unknown applications), the launcher open
// and closed, the keyboard hidden and shown in each Shift state and plane, and every
// panel of the list; every scene passes expect_sound_chrome and is drawn alike twice.
// Returns the number of scenes drawn.
std::size_t sweep_phone(DesktopTheme look, std::span<const std::string_view> panels,
    void (*draw)(shared::Painter&, const shared::ShellContext&));

// A scene rendered with the options, for the renderer's tests.
scene::Scene render(DesktopTheme look, std::vector<shared::WindowView> windows, shared::ShellOptions options = {},
    std::uint32_t width = 1024, std::uint32_t height = 768, std::uint64_t clock = 0, bool launcher_open = false);

} // namespace hv::applications::desktop_scene::testing
