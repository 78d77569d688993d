// The tar command: creates (-c), lists (-t) and extracts (-x) ustar archives in
// the computer's file system, optionally gzip-compressed (-z), as the acting
// user. Whole buffers: an archive is read completely, or built completely and
// written once. Extraction stays inside its base directory and never writes
// through a symbolic link.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "hv/base/bytes.hpp"
#include "hv/command/fail.hpp"
#include "hv/commands/archive/tar_format.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::archive {

using computer::Computer;
using command::CommandOutcome;

// Runs tar with the words after the command word at world tick `now`.
[[nodiscard]] CommandOutcome tar(Computer& computer, std::span<const std::string> words, std::uint64_t now);

// The listing of -t: names alone, or long lines with mode, owner, size and date.
std::string tar_list(std::span<const Member> members, bool verbose);

// Extracts the members below `base`, dropping `strip` leading name components.
// Stops at the first failure; what was extracted before it stays.
[[nodiscard]] CommandOutcome tar_extract(Computer& computer, std::span<const Member> members,
    std::string_view base, std::uint64_t strip, bool verbose, std::uint64_t now);

// A gzip member of the bytes at level 6 with `time` in its header and nothing
// else (no name), so equal input at an equal time gives equal bytes.
Bytes gzip_member(std::span<const std::uint8_t> bytes, std::uint32_t time);

// The joined output of the gzip members in `bytes`, bounded in size, or the
// reason it failed.
[[nodiscard]] std::expected<Bytes, std::string> gunzip_bytes(std::span<const std::uint8_t> bytes);

} // namespace hv::commands::archive
