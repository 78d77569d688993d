// Pictures as the browser takes them from answers: PNG, JPEG and the RGBA body of
// "application/vnd.halvane.rgba+json", decoded into an ImageAsset under one budget of
// pixels per image, and the check that a stored picture keeps that budget.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "hv/protocol/image_asset.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::browser {

// At most 1,048,576 pixels an image: 4,194,304 bytes of RGBA.
inline constexpr std::uint64_t image_byte_budget = 4'194'304;

// Decodes `body` by its normalized media type: "image/png", "image/jpeg" (or
// "image/jpg") and "application/vnd.halvane.rgba+json"; the body is never sniffed.
// Failures: "image_format" with "undecodable PNG" or "undecodable JPEG" (a broken or
// over-budget picture, refused from its header before any pixel memory is taken; JPEGs
// of 12 or 16 bits a sample among them), "serialization" with the JSON reader's text
// for an RGBA body that does not read, "invalid" with "invalid or oversized RGBA image"
// for one whose sizes are zero, over budget or disagree with its bytes, and
// "image_format" with "unsupported image media type <type>" for any other type.
protocol::Result<protocol::ImageAsset> decode_image(std::string_view media_type, std::span<const std::uint8_t> body);

// Whether a picture has both sides at least 1, keeps the budget, and holds exactly
// width x height x 4 bytes.
bool pixels_valid(const protocol::ImageAsset& image);

} // namespace hv::browser
