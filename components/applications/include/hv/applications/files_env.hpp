// The content environment: what a window's content is drawn against. Filled by the
// frame composer for one window just before drawing its content, read by the drawing
// only. The views (settings, home, starred, clipboard, share) point into the desktop
// state and must not outlive the frame being drawn; home_folders and trash are owned.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/applications/desktop_scene/theme.hpp"
#include "hv/applications/settings.hpp"

namespace hv::applications {

struct FilesEnv {
    std::uint32_t width = 1; // of the content area, at least 1 (see sized)
    std::uint32_t height = 1;
    desktop_scene::DesktopTheme look = desktop_scene::DesktopTheme::macos;
    std::optional<std::pair<std::int32_t, std::int32_t>> pointer; // over the content, from its top-left
    const SystemSettings* settings = nullptr;
    std::string_view home;
    std::vector<std::string> home_folders; // folder names directly in home; empty without a computer
    std::string trash;
    std::span<const std::string> starred;
    std::span<const std::string> clipboard; // paths on the file clipboard
    std::optional<std::string_view> share;  // application id the Share command hands files to

    // Sets the content area's size, a zero side raised to 1.
    void sized(std::uint32_t new_width, std::uint32_t new_height);
    // Whether `path` is starred, both sides compared without trailing "/".
    bool is_starred(std::string_view path) const;
};

} // namespace hv::applications
