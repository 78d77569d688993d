#include "hv/world/png_capture.hpp"

#include "codecs.hpp"
#include "hv/render/renderer.hpp"
#include "hv/scene/scene.hpp"

namespace hv::world {

namespace {

// Paints the scene on a renderer of its own, which is dropped afterwards: nothing is
// shared with any other call or with a world's frame renderer.
std::expected<environment::RasterPixels, std::string> paint(const scene::Scene& scene)
{
    render::Renderer renderer;
    if (auto valid = scene.validate(); !valid)
        return std::unexpected(valid.error().display());
    renderer.render_full(scene);
    return environment::RasterPixels { scene.width, scene.height, renderer.frame() };
}

} // namespace

std::expected<std::vector<std::uint8_t>, std::string> PngCapture::png(const scene::Scene& scene) const
{
    auto frame = paint(scene);
    if (!frame)
        return std::unexpected(std::move(frame.error()));
    // The encoder refuses an empty picture in its own words.
    if (frame->width == 0)
        return std::unexpected(std::string("Zero width not allowed"));
    if (frame->height == 0)
        return std::unexpected(std::string("Zero height not allowed"));
    return write_png(frame->width, frame->height, frame->rgba);
}

std::expected<environment::RasterPixels, std::string> PngCapture::decode(const std::vector<std::uint8_t>& file) const
{
    if (file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF)
        return decode_jpeg(file);
    return read_png(file);
}

std::expected<std::vector<std::uint8_t>, std::string> PngCapture::encode(const environment::RasterPixels& pixels) const
{
    std::uint64_t expected = std::uint64_t(pixels.width) * pixels.height * 4;
    if (pixels.width == 0 || pixels.height == 0 || pixels.rgba.size() != expected)
        return std::unexpected(std::string("pixel buffer does not match the image size"));
    return write_png(pixels.width, pixels.height, pixels.rgba);
}

std::expected<environment::RasterPixels, std::string> PngCapture::pixels(const scene::Scene& scene) const
{
    return paint(scene);
}

} // namespace hv::world
