// Routines every text command of the shell shares: reading a count-valued option
// and gathering a command's inputs from its file operands or standard input.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hv/command/fail.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::textutils {

using computer::Computer;
using command::Fail;

// The value of a count option as typed: an optional "+" and decimal digits only,
// within 64 bits. Anything else fails with status 2 and
// "{command}: invalid number of {noun}: '{text}'" followed by the command's usage line.
[[nodiscard]] std::expected<std::uint64_t, Fail> count(std::string_view command, std::string_view noun,
    std::string_view text);

// One input of a text command: the operand as written ("-" for standard input) and
// its text (a file's bytes decoded as UTF-8, invalid sequences replaced by U+FFFD).
struct Source {
    std::string name;
    std::string text;
};

// The inputs named by `operands`, in order; with no operand, standard input alone.
// Every "-" yields the whole standard input again. The first file that cannot be
// read ends the gathering with its failure ("{command}: {operand}: {reason}",
// status 1) and nothing gathered is returned.
[[nodiscard]] std::expected<std::vector<Source>, Fail> sources(const Computer& computer,
    std::string_view command, std::span<const std::string> operands, std::string_view input);

} // namespace hv::commands::textutils
