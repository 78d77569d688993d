// The ls command: lists files and directories one name a line, in the long layout
// or as JSON, with its sort orders, indicators and the recursive walk; and the JSON
// string quoting the trash listing shares.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::files {

using computer::Computer;
using command::CommandOutcome;

// Runs ls with the words after the command word, as the computer's user.
[[nodiscard]] CommandOutcome ls(const Computer& computer, std::span<const std::string> words);

// The text as a JSON string literal: quote and backslash escaped, tab and line feed
// as \t and \n, other controls as \u00XX in lower case, everything else as it is.
std::string json_string(std::string_view text);

} // namespace hv::commands::files
