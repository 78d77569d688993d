// The flex, list-style, transition and animation shorthands: each sets all of its
// longhands, the parts not written to their defaults. CSS-wide keywords and var() are handled by the caller, which
// also refuses the declaration when anything but whitespace is left after the reader.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "hv/web/values/longhands.hpp"

namespace hv::web::values::shorthands {

// The longhand declarations of one shorthand, in the order of its longhand list.
using Pairs = std::vector<std::pair<LonghandId, Specified>>;

// flex-grow, flex-shrink and flex-basis; none when the value is not a flex.
std::optional<std::vector<std::pair<LonghandId, Specified>>> flex(Parser&);
// list-style-type, list-style-position and list-style-image; none when not a list style.
std::optional<std::vector<std::pair<LonghandId, Specified>>> list_style(Parser&);

// The four transition longhands, one list entry per comma-separated item; none when invalid.
std::optional<std::vector<std::pair<LonghandId, Specified>>> transition(Parser&);
// The eight animation longhands, one list entry per comma-separated item; none when invalid.
std::optional<std::vector<std::pair<LonghandId, Specified>>> animation(Parser&);

} // namespace hv::web::values::shorthands
