// ImageAsset: a picture as services answer it and the browser draws it, its width and
// height in pixels and its RGBA bytes (rows top to bottom, four bytes a pixel: red,
// green, blue, alpha). JSON: {"width", "height", "rgba"}, the bytes as an array of
// numbers from 0 to 255; the answer's media type is "application/vnd.halvane.rgba+json".
// Nothing here checks that the bytes number width x height x 4.
#pragma once

#include <cstdint>

#include "hv/base/bytes.hpp"
#include "hv/json/forward.hpp"

namespace hv::protocol {

struct ImageAsset {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes rgba;
};
HV_JSON_DECLARE(ImageAsset);

} // namespace hv::protocol
