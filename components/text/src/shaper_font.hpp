// The shaper font of a fallback face, for this component's own use: the public
// interface (hv/text/shaper.hpp) never shows the shaping library's types.
#pragma once

#include <hb.h>

#include "hv/text/face.hpp"

namespace hv::text {

// The shaper font of `face` (a face sharing another's data gets that one's font).
hb_font_t* shaper(FaceId face);

} // namespace hv::text
