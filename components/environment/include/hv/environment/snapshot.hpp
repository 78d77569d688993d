// Snapshot: a whole environment saved in memory: the kernel's snapshot, the session
// map and the journal (both shared with the environment that took it; the
// environment copies them before its next write), the session counter, the module
// and interface versions the state was made with, and the step-verification flag.
// Restoring, forking and importing check the versions and every session against this
// program and the snapshot's own kernel state before anything changes.
//
// JSON (the portable document): one compact object of the eight members in the order
// below; read with members in any order, unknown ones skipped, every one required.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "hv/base/shared.hpp"
#include "hv/environment/sessions.hpp"
#include "hv/json/forward.hpp"
#include "hv/kernel/snapshot.hpp"

namespace hv::environment {

struct Snapshot {
    static constexpr std::uint32_t format_version = 1;

    std::uint32_t version = format_version;
    kernel::Snapshot kernel;
    Shared<SessionMap> sessions;
    std::uint64_t next_session = 0;
    Shared<Journal> journal;
    std::map<std::string, std::uint32_t> app_modules;       // "service:<kind>" and "app:<name>"
    std::map<std::string, std::uint32_t> interface_modules; // "action:<name>" and "observation:<name>"
    bool verify_steps = false;
};
HV_JSON_DECLARE(Snapshot);

} // namespace hv::environment
