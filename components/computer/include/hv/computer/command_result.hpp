// CommandResult: what running one shell command line returns, and its JSON value
// as handed to agents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hv/json/forward.hpp"
#include "hv/json/value.hpp"

namespace hv::computer {

struct CommandResult {
    std::string stdout_text;       // everything written to standard output ("stdout")
    std::string stderr_text;       // everything written to standard error ("stderr")
    std::int32_t exit_code = 0;
    std::uint64_t pid = 0;         // the shell process that ran it; 0 when none
    bool clear = false;            // the terminal clears its screen first
    std::vector<std::string> open; // paths or addresses to open on the desktop, in order

    // A line the shell ends at once with a usage error: the message as given on
    // standard error, exit code 2.
    static CommandResult make(std::string message);

    // The JSON value: "open" only when not empty; keys in byte order as in any value.
    json::Value serialize() const;
};
HV_JSON_DECLARE(CommandResult);

} // namespace hv::computer
