/*
 * Draws a scene in full and compares its pixels with a stored PNG, or rewrites that PNG when
 * HV_UPDATE_GOLDEN is exactly "1".
 */
#include "golden_png.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <png.h>

namespace hv::applications::desktop_scene::testing {

bool write_png(const std::string& path, const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows, so rgba must hold width * height * 4 bytes.
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

std::optional<render::Frame> read_png(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened also reads as empty and ends here.
    if (bytes.empty())
        return std::nullopt;
    return render::assets::decode_encoded(bytes);
}

void expect_golden_picture(const scene::Scene& scene, const std::string& path)
{
    render::Renderer renderer;
    renderer.render_full(scene);
    if (const char* update = std::getenv("HV_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(write_png(path, renderer.frame(), scene.width, scene.height));
        // The skip returns from this function only; the calling test goes on.
        GTEST_SKIP() << "wrote " << path;
    }
    auto golden = read_png(path);
    ASSERT_TRUE(golden) << path;
    EXPECT_EQ(golden->width, scene.width);
    EXPECT_EQ(golden->height, scene.height);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both pixel buffers.
    EXPECT_TRUE(golden->pixels == renderer.frame()) << "the frame differs from " << path;
}

} // namespace hv::applications::desktop_scene::testing
