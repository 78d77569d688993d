/*
 * Turns the bytes of a fetched picture into an RGBA asset, choosing the decoder by media type. The
 * type is compared exactly, so other letter case or added parameters make it unsupported. The PNG
 * and JPEG decoders keep to the pixel budget themselves, while RGBA given as JSON is checked here
 * by pixels_valid.
 */
#include "hv/browser/image.hpp"

#include <string>

#include "decoders.hpp"
#include "hv/base/try.hpp"
#include "hv/protocol/read_json.hpp"

namespace hv::browser {

namespace {

using protocol::ImageAsset;
using protocol::SimError;

constexpr std::string_view rgba_media_type = "application/vnd.halvane.rgba+json";

std::unexpected<SimError> failure(protocol::ErrorCode code, std::string message)
{
    return std::unexpected(SimError::make(code, std::move(message)));
}

} // namespace

protocol::Result<ImageAsset> decode_image(std::string_view media_type, std::span<const std::uint8_t> body)
{
    if (media_type == "image/png") {
        auto image = decode_png(body);
        if (!image)
            return failure(protocol::ErrorCode::image_format, "undecodable PNG");
        // Moves the pixels out of the optional instead of copying them.
        return std::move(*image);
    }
    if (media_type == "image/jpeg" || media_type == "image/jpg") {
        auto image = decode_jpeg(body);
        if (!image)
            return failure(protocol::ErrorCode::image_format, "undecodable JPEG");
        return std::move(*image);
    }
    if (media_type == rgba_media_type) {
        auto image = HV_TRY(protocol::read_json<ImageAsset>(std::string_view(reinterpret_cast<const char*>(body.data()), body.size())));
        // The JSON states the sides and the bytes independently, so they are checked against each
        // other before the image is handed on.
        if (!pixels_valid(image))
            return failure(protocol::ErrorCode::invalid, "invalid or oversized RGBA image");
        return image;
    }
    return failure(protocol::ErrorCode::image_format, "unsupported image media type " + std::string(media_type));
}

bool pixels_valid(const ImageAsset& image)
{
    // Two 32-bit sides multiply within 64 bits; times four they might not.
    std::uint64_t pixels = std::uint64_t(image.width) * image.height;
    // The budget is divided by four and tested first, so the later product cannot overflow. A 2 by
    // 3 image has 6 pixels and needs exactly 24 bytes; a zero side is refused.
    return pixels > 0 && pixels <= image_byte_budget / 4 && image.rgba.size() == pixels * 4;
}

} // namespace hv::browser
