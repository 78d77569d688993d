// Stored pictures of the golden-frame tests: written with libpng, read back through the
// renderer's own decoder, and the comparison of a rendered scene with its picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hv/render/renderer.hpp"
#include "hv/scene/scene.hpp"

namespace hv::applications::desktop_scene::testing {

bool write_png(const std::string& path, const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height);

// The stored picture's pixels, decoded as the renderer decodes its embedded images.
std::optional<render::Frame> read_png(const std::string& path);

// Renders the scene and compares the frame with the picture at `path`; with
// HV_UPDATE_GOLDEN=1 writes the picture instead and skips the test.
void expect_golden_picture(const scene::Scene& scene, const std::string& path);

} // namespace hv::applications::desktop_scene::testing
