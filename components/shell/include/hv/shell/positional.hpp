// Positional parameters: the entries of the computer's environment named "#" (the
// count) and by decimal numbers ("0" the script or shell name, "1" onward the
// arguments). Sourced scripts and function calls install a set of their own for
// their duration and put the caller's set back afterwards.
#pragma once

#include "hv/shell/forward.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace hv::shell {

// Copies of positional entries, in the environment's name order.
using PositionalSet = std::vector<std::pair<std::string, std::string>>;

struct Positional {
    std::uint64_t count = 0; // "#" as an unsigned decimal with an optional "+"; 0 otherwise
    std::string joined;      // the values of "1".."count" that exist, joined by single blanks
};

// Whether an environment name is positional: "#" or only ASCII digits.
bool is_positional_name(std::string_view name);

Positional positional(const Computer& computer);

// The values of "1".."count" that exist, in order.
std::vector<std::string> positional_values(const Computer& computer);

// Removes every positional entry (keeping "0" when `keep_zero`) and answers copies
// of all of them.
PositionalSet take_positional(Computer& computer, bool keep_zero);

// Installs `arguments[0]` as "0" and the rest as "1".., with "#" their count;
// answers the set it replaced. `arguments` is not empty.
PositionalSet swap_positional(Computer& computer, std::span<const std::string> arguments);

// Removes every positional entry now present and puts the saved ones back.
void restore_positional(Computer& computer, const PositionalSet& saved);

} // namespace hv::shell
