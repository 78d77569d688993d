// ImageAsset: a decoded picture as the browser keeps it and as services send it in
// the body of "application/vnd.halvane.rgba+json" answers. The pixels run row by row
// from the top, left to right, four bytes each: red, green, blue and alpha, alpha not
// premultiplied.
//
// JSON: {"width":W,"height":H,"rgba":[r,g,b,a,...]}, every byte a number from 0 to
// 255; on reading, members in any order, unknown members skipped, or the array
// [W, H, [bytes]]. Reading checks the JSON only: whether the sizes agree with the bytes
// is for the reader of the picture to check.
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
