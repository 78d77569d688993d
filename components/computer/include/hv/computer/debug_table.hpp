// The table of program debug sessions of a computer: one session per program a
// debugger launched on the machine and has not terminated, numbered from 1 and never
// renumbered. Each session's `state` is its debug adapter's own record, opaque here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/json/value.hpp"

namespace hv::computer::debug {

struct Session {
    std::uint64_t id = 0;
    std::string kind;    // the adapter kind serving it: "python" or "node"
    std::string program; // as the launch request named it
    bool done = false;   // the program's run has ended
    json::Value state;   // the adapter's record of the run; null when absent
};
HV_JSON_DECLARE(Session);

struct DebugTable {
    std::vector<Session> sessions; // in launch order
    std::uint64_t next = 0;        // the id counter; only grows

    // No session and a counter never used: such a table is left out of the computer's JSON.
    bool is_pristine() const { return sessions.empty() && next == 0; }
};
HV_JSON_DECLARE(DebugTable);

} // namespace hv::computer::debug
