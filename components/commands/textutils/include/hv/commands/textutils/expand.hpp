// `expand` and `unexpand`, which turn tabs into blanks and back.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::textutils {

using command::CommandOutcome;
using computer::Computer;

// `expand`: every tab becomes blanks up to the next tab stop (-t LIST, default 8;
// -i only while the line holds nothing but blanks and tabs). Columns count
// characters. Fails when the output would pass the largest size this world holds.
[[nodiscard]] CommandOutcome cmd_expand(const Computer& computer, std::span<const std::string> words,
    std::string_view input);
// `unexpand`: the run of blanks that starts a line (every run with -a) becomes tabs
// at the multiples of the first tab stop, and blanks for the rest.
[[nodiscard]] CommandOutcome cmd_unexpand(const Computer& computer, std::span<const std::string> words,
    std::string_view input);

} // namespace hv::commands::textutils
