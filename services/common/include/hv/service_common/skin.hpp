// Skin: the look word of a service whose state is a typed record ("plain", or the word
// of a look the service imitates). Its JSON form is the word as a string.
#pragma once

#include <string>

#include "hv/json/forward.hpp"
#include "hv/protocol/sim_error.hpp"
#include "hv/service_common/seed.hpp"

namespace hv::service_common {

struct Skin {
    std::string word;

    // Succeeds when the word is one of the allowed words, compared exactly; else fails
    // with code "invalid" and "unknown skin {word}; expected one of {words joined by ", "}".
    protocol::Result<void> check(Words allowed) const;
};
HV_JSON_DECLARE(Skin);

} // namespace hv::service_common
