// The phase of one pointer input within a gesture: the press that starts it, the moves
// that follow, and the release or cancel that ends it.
#pragma once

#include <cstdint>

namespace hv::applications {

enum class PointerPhase : std::uint8_t {
    press = 0,
    move = 1,
    release = 2,
    cancel = 3,
};

} // namespace hv::applications
