// PageTheme: the look a native page may choose for itself. Every field is optional and
// none has a filled-in default: an absent field leaves the drawing side's own value in
// force. A page with an empty theme differs from a page without one (the first writes
// "theme":{}). The limits on colours, width and font are checked by Page::validate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hv/json/forward.hpp"

namespace hv::protocol {

struct PageTheme {
    std::optional<std::string> accent;
    std::optional<std::string> background;
    std::optional<std::string> surface;
    std::optional<std::string> ink;   // text colour
    std::optional<std::string> muted; // colour of secondary text
    std::optional<std::uint32_t> content_width;
    std::optional<std::string> font;  // a font-family list
};
HV_JSON_DECLARE(PageTheme);

} // namespace hv::protocol
