// `split`: one input cut into pieces of N lines or N bytes, each written to a file
// named by a prefix and a suffix.
#pragma once

#include <cstdint>

#include "hv/command/fail.hpp"
#include "hv/command/forward.hpp"

namespace hv::commands::textutils {

using command::CommandOutcome;
using command::Invocation;

// The most pieces one split writes.
inline constexpr std::uint64_t max_split_pieces = 65536;

// `split [-l N] [-b SIZE] [-a N] [-d] [INPUT [PREFIX]]`. The input is read as bytes
// and each piece holds exactly its bytes, so the pieces join into the input (lines
// mode ends the last piece with a line feed). Everything is checked before the first
// file is written; a write that fails ends the command and earlier pieces stay.
[[nodiscard]] CommandOutcome cmd_split(const Invocation& call);

} // namespace hv::commands::textutils
