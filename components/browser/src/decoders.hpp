// The PNG and JPEG decoders behind decode_image: each reads the header first and
// refuses a picture over the budget before taking memory for its pixels; any failure
// of the library is nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "hv/protocol/image_asset.hpp"

namespace hv::browser {

std::optional<protocol::ImageAsset> decode_png(std::span<const std::uint8_t> body);
std::optional<protocol::ImageAsset> decode_jpeg(std::span<const std::uint8_t> body);

} // namespace hv::browser
