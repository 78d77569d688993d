// Helpers of the window-content tests: a content environment with its owned lists, the
// drawing of one content, and lookups of drawn nodes by text, label and kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_scene/app_content/app_content.hpp"
#include "hv/applications/files_env.hpp"
#include "hv/applications/settings.hpp"

namespace hv::applications::desktop_scene::testing {

// A content environment of a look and size, with the lists it points into.
struct Content {
    SystemSettings settings;
    std::vector<std::string> starred;
    std::vector<std::string> clipboard;
    std::optional<std::string> share;
    FilesEnv env;

    Content(DesktopTheme look, std::uint32_t width, std::uint32_t height);
    Content(const Content&) = delete;

    // The content of `state` drawn against the environment.
    shared::Painter draw(const AppState& state, scroll::Scroll scroll = {});
};

// A file manager holding one tab.
AppState files_state(FileTab tab);

// The text any text node shows (proportional or monospace); empty for other kinds.
std::string any_text(const scene::Node& node);

// The nodes showing exactly `text`, proportional or monospace, in order.
std::vector<const scene::Node*> texts(const scene::Scene& scene, std::string_view text);

// The monospace text nodes, in order.
std::vector<const scene::Node*> mono(const scene::Scene& scene);

// The nodes whose semantic label is `label`, in order.
std::vector<const scene::Node*> labelled(const scene::Scene& scene, std::string_view label);

// Whether a node with that label is drawn disabled (and none with it enabled).
bool is_disabled(const scene::Scene& scene, std::string_view label);

// Whether a node with that id is drawn.
bool has_target(const scene::Scene& scene, std::string_view id);

} // namespace hv::applications::desktop_scene::testing
