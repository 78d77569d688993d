// Style: the presentation record a page element may carry. Every field is optional;
// one that is not set leaves the renderer's own default in force, and the default
// Style asks for no styling at all. Texts are held exactly as received; the bounds on
// the values are checked by validate(), never when a style is read or built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hv/json/forward.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::protocol {

struct Style {
    std::optional<std::uint16_t> size;       // text size in pixels, 6 to 96
    std::optional<std::string> weight;       // a word; "bold" and "medium" draw bold
    std::optional<std::string> color;        // text colour, "#" and 6 or 8 hex digits
    std::optional<std::string> background;   // box background colour
    std::optional<std::string> border;       // colour of a one-pixel border
    std::optional<std::uint32_t> radius;     // corner radius, at most 512
    std::optional<std::uint32_t> padding;    // inner padding, at most 64
    std::optional<std::string> align;        // horizontal text alignment, any word
    std::optional<std::uint32_t> width;      // fixed box width, at most 8192
    std::optional<std::uint32_t> height;     // fixed box height, at most 8192
    std::optional<std::uint32_t> flex;       // share of a row's free space, at most 64
    std::optional<bool> one_line;            // one line, cut with an ellipsis
    std::optional<std::string> pin;          // "top" or "bottom"
    std::optional<std::string> justify;      // "start", "center", "end" or "space-between"
    std::optional<bool> mono;                // monospaced face
    std::optional<bool> scroll_x;            // horizontal scrolling
    std::optional<bool> italic;              // italics
    std::optional<std::string> lang;         // language tag, any text

    // Checks the bounds above, in field order, and returns the first failure as a
    // SimError with the code "invalid". Changes nothing.
    Result<void> validate() const;
};
HV_JSON_DECLARE(Style);

} // namespace hv::protocol
