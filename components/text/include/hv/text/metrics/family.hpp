// Font-family resolution: a web-style font-family list ("Helvetica Neue", Arial,
// sans-serif) lands on one of the built-in typefaces.
#pragma once

#include <string_view>

#include "hv/text/typeface.hpp"

namespace hv::text::metrics {

// The typeface of the first name in `list` that is a built-in family name (ASCII case
// ignored) or a known alias of one; Arimo when no name matches. Never fails.
Typeface resolve_family(std::string_view list);

} // namespace hv::text::metrics
