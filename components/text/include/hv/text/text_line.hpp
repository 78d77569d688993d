// Where a displayed row of a wrapped text comes from: the logical line it was cut from
// and the place in it. Scene nodes that show such rows carry this record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hv/json/forward.hpp"

namespace hv::text {

// The identity of a node that shows one row of a wrapped text.
struct TextLine {
    std::uint32_t logical = 0;                // index of the unwrapped line
    bool continuation = false;                // the row continues a line begun earlier
    std::uint32_t offset = 0;                 // where in the logical line the row starts
    std::optional<std::uint64_t> wrapped_from; // node showing the row this one was wrapped from
    std::optional<std::string> pane;          // name of the pane the row belongs to
};
HV_JSON_DECLARE(TextLine);

} // namespace hv::text
