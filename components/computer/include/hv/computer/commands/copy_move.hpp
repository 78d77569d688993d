// The cp and mv commands, and the destination rule that cp, mv, ln and install
// share: where each source goes, given -t, -T and the operands.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/computer/shell/fail.hpp"
#include "hv/computer/shell/options.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::computer::commands {

struct Destination {
    std::vector<std::string> sources; // as typed
    std::string dest;                 // absolute and normalized
    bool into_dir = false;            // each source goes into dest under its own name
};

// The destination plan of `command` from its parsed options ('t' with a value,
// 'T') and operands. Fails with the usage or not-a-directory message.
[[nodiscard]] std::expected<Destination, shell::Fail> destination(const Computer& computer, std::string_view command,
    const shell::ParsedOptions& parsed);

// Where one source goes under a plan.
std::string target_of(const Computer& computer, const Destination& plan, std::string_view source);

// Runs cp with the words after the command word at tick `now`.
[[nodiscard]] shell::CommandOutcome cp(Computer& computer, std::span<const std::string> words, std::uint64_t now);
// Runs mv with the words after the command word.
[[nodiscard]] shell::CommandOutcome mv(Computer& computer, std::span<const std::string> words);

} // namespace hv::computer::commands
