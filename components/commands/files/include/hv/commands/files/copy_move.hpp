// The cp and mv commands, and the destination rule that cp, mv, ln and install
// share: where each source goes, given -t, -T and the operands.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/command/fail.hpp"
#include "hv/command/options.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::files {

using computer::Computer;
using command::Fail;
using command::CommandOutcome;
using command::ParsedOptions;

struct Destination {
    std::vector<std::string> sources; // as typed
    std::string dest;                 // absolute and normalized
    bool into_dir = false;            // each source goes into dest under its own name
};

// The destination plan of `command` from its parsed options ('t' with a value,
// 'T') and operands. Fails with the usage or not-a-directory message.
[[nodiscard]] std::expected<Destination, Fail> destination(const Computer& computer, std::string_view command,
    const ParsedOptions& parsed);

// Where one source goes under a plan.
std::string target_of(const Computer& computer, const Destination& plan, std::string_view source);

// Runs cp with the words after the command word at tick `now`.
[[nodiscard]] CommandOutcome cp(Computer& computer, std::span<const std::string> words, std::uint64_t now);
// Runs mv with the words after the command word.
[[nodiscard]] CommandOutcome mv(Computer& computer, std::span<const std::string> words);

} // namespace hv::commands::files
