// The two check values of the compression library: CRC-32 (gzip members, zip
// entries) and Adler-32 (zlib streams, preset dictionary ids). Both continue
// from an earlier result, so data may be checked in pieces.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace hv::zlib {

using CrcTable = std::array<std::uint32_t, 256>;

// The table of the reflected polynomial 0xEDB88320, built once per process;
// callers that run the CRC loop themselves read it here.
const CrcTable& crc_table();

// The CRC-32 of bytes continued from crc (0 starts a new one). Empty bytes
// return crc unchanged.
std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

} // namespace hv::zlib
