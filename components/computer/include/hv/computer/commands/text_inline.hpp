// Small text commands served beside the shell's own: `cat` (also `type` and
// Get-Content), `dirname`, and `expand` and `unexpand`, which turn tabs into blanks
// and back.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "hv/computer/shell/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::computer::commands {

// `cat` with -n, -b, -E, -T, -A, -s, -v, -u; `name` is the lower-cased command name.
[[nodiscard]] shell::CommandOutcome cmd_cat(const Computer& computer, std::string_view name,
    std::span<const std::string> words, std::string_view input);
// `dirname`: each operand's directory part.
[[nodiscard]] shell::CommandOutcome cmd_dirname(std::span<const std::string> words);
// `expand`: every tab becomes blanks up to the next tab stop (-t LIST, default 8;
// -i only while the line holds nothing but blanks and tabs). Columns count
// characters. Fails when the output would pass the largest size this world holds.
[[nodiscard]] shell::CommandOutcome cmd_expand(const Computer& computer, std::span<const std::string> words,
    std::string_view input);
// `unexpand`: the run of blanks that starts a line (every run with -a) becomes tabs
// at the multiples of the first tab stop, and blanks for the rest.
[[nodiscard]] shell::CommandOutcome cmd_unexpand(const Computer& computer, std::span<const std::string> words,
    std::string_view input);

} // namespace hv::computer::commands
