// The built-in style sheets: the user-agent sheet (the defaults of HTML rendering) and
// the quirks sheet (five adjustments for documents in quirks mode). Each is parsed once,
// on first use, and then shared read-only by every document of the process.
//
//   const css::Stylesheet& defaults = style::sheet();
#pragma once

#include "hv/web/css/stylesheet.hpp"

namespace hv::web::style {

// The shared user-agent sheet (origin false).
const css::Stylesheet& sheet();
// The shared quirks sheet (origin false); the cascade adds it only in quirks mode.
const css::Stylesheet& quirks_sheet();

} // namespace hv::web::style
