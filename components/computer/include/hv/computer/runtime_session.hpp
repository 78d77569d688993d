// RuntimeSession: the interactive python3 or node session open on a computer. The
// program is run again from its start on every typed line; the recorded host
// answers of earlier runs are kept as hexadecimal journal text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hv/json/forward.hpp"

namespace hv::computer {

struct RuntimeSession {
    std::string runtime;           // "python3" or "node"
    std::vector<std::string> args; // the program's operands
    std::string input;             // every line typed so far, each ending in "\n"
    std::string journal;           // the latest run's host journal, lowercase hexadecimal
    std::uint64_t shown = 0;       // bytes of output already on the terminal
    std::string prompt;            // the unfinished last line of output
    std::string cwd;               // where the program runs
};
HV_JSON_DECLARE(RuntimeSession);

} // namespace hv::computer
