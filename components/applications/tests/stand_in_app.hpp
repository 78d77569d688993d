// A stand-in application record, for trying the NativeApp union before any
// application exists: a few kinds of field, one with a default, and a Status.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "apps/member.hpp"
#include "hv/applications/status.hpp"

namespace hv::applications::testing {

struct StandInApp {
    std::string base;
    std::vector<std::string> items;
    std::optional<std::string> selected;
    Status status;
    bool open = false;
};
HV_JSON_DECLARE(StandInApp);

// The union's member for StandInApp, to lend to tags with StandInMember.
const MemberKind& stand_in_member();

} // namespace hv::applications::testing
