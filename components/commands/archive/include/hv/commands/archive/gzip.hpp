// The gzip, gunzip and zcat commands: files compressed in place into NAME.gz
// gzip members (name and modification time in the header), decompressed back,
// listed, tested or printed. The shell's streams carry text, so compressed data
// is never read from standard input nor written to standard output.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hv/computer/command_result.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::archive {

using computer::Computer;
using computer::CommandResult;

// Runs gzip, gunzip or zcat; `words` start with the command word. The result
// carries standard output, standard error and the exit status (0, 1 or 2).
CommandResult gzip_command(Computer& computer, std::span<const std::string> words, std::uint64_t now);

// The name without its compression suffix (".tar.gz" and ".tgz" and ".taz"
// become ".tar"; ".gz", ".z", ".Z", "-gz" and "-z" go), or none when the name
// has no such suffix after at least one character.
std::optional<std::string> strip_gz_suffix(std::string_view name);

// Gives the target the source's permission bits and access and modification
// times, as `user`; failures are ignored.
void carry_attributes(Computer& computer, std::string_view source, std::string_view target, std::string_view user,
    std::uint64_t now);

} // namespace hv::commands::archive
