// The looks' sweeps: drawings of a look over many shell contexts, and the checks that
// every scene must pass (a valid scene, every target a labelled button with a
// well-formed id, every image and symbol an embedded asset, the same scene twice).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/applications/desktop_scene/shared/painter.hpp"
#include "hv/applications/desktop_scene/shared/shell_context.hpp"
#include "hv/applications/desktop_scene/shared/window_view.hpp"
#include "hv/scene/scene.hpp"

#include "desktop_scene_support.hpp"

namespace hv::applications::desktop_scene::testing {

// Whether some node of the scene is a button with that label, enabled or not.
bool has_label(const scene::Scene& scene, std::string_view label);

// A window of that application titled "Window <id>" at (100, 100, 500, 300).
shared::WindowView app_window(std::uint64_t id, std::string app, bool focused = false);

// Draws with `draw` over every combination of: screens from 1 x 1 to 4096 x 4096; 0, 1
// and 7 windows of several kinds (the seventh case with a hostile workspace count);
// installed lists empty, short and `all_apps`; each screen state; the launcher open
// and closed; and each of `panels` ("" for none). Expects every scene sound, drawn the
// same twice and the painter's z level restored; returns the number of scenes.
std::size_t sweep(DesktopTheme look, std::span<const std::string_view> panels, std::span<const std::string_view> all_apps,
    const std::function<void(shared::Painter&, const shared::ShellContext&)>& draw);

// One stored frame of a look: its open panel, Start or launcher, and screen state.
struct GoldenCase {
    const char* name;
    std::optional<std::string> panel;
    bool launcher = false;
    ScreenState screen = ScreenState::active;
};

// Renders each case over the windows (user "ada" on a laptop with a notification, two
// workspaces and a recent file), expects the same scene twice and compares the frame
// with the stored picture "<prefix><name>.png" of the golden folder.
void expect_golden_frames(DesktopTheme look, std::string_view prefix, std::uint32_t width, std::uint32_t height,
    const std::vector<shared::WindowView>& windows, std::span<const GoldenCase> cases);

} // namespace hv::applications::desktop_scene::testing
