// The message digests of the checksum commands: MD5 (RFC 1321) and SHA-1 (FIPS 180-4)
// computed here, SHA-256 through the platform's facility.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hv::commands::datautils {

std::array<std::uint8_t, 16> md5(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, 20> sha1(std::span<const std::uint8_t> bytes);

// The digest of the bytes as lowercase hexadecimal: MD5 for "md5sum", SHA-1 for
// "sha1sum", SHA-256 for any other command name.
std::string digest(std::string_view command, std::span<const std::uint8_t> bytes);

} // namespace hv::commands::datautils
