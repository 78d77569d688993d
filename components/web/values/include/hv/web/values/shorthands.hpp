// The flex and list-style shorthands: each sets all three of its longhands, the ones not
// written to their defaults. CSS-wide keywords and var() are handled by the caller, which
// also refuses the declaration when anything but whitespace is left after the reader.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "hv/web/values/longhands.hpp"

namespace hv::web::values::shorthands {

// flex-grow, flex-shrink and flex-basis; none when the value is not a flex.
std::optional<std::vector<std::pair<LonghandId, Specified>>> flex(Parser&);
// list-style-type, list-style-position and list-style-image; none when not a list style.
std::optional<std::vector<std::pair<LonghandId, Specified>>> list_style(Parser&);

} // namespace hv::web::values::shorthands
