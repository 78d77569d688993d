// The builtins that act on the running shell itself: `source` (also "."), `read`,
// `local` and `getopts`.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hv/computer/command_result.hpp"
#include "hv/shell/context.hpp"
#include "hv/shell/forward.hpp"

namespace hv::shell {

// The result of one of the four builtins; none for any other name.
std::optional<CommandResult> stateful_builtin(Computer& computer, std::span<const std::string> words,
    std::string_view input, Ctx& ctx, std::uint64_t now, ShellHost& host, std::uint32_t depth);

} // namespace hv::shell
