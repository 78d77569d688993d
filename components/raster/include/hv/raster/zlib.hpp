// The raster library's own zlib stream codec, for the tiles of layered image files.
// compress writes one final deflate block with the fixed codes, matches found greedily
// on hash chains, so the same input always gives the same bytes; decompress reads any
// zlib stream (stored, fixed and dynamic blocks) up to a declared size and refuses
// malformed input with one message per fault.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "hv/base/bytes.hpp"

namespace hv::raster::zlib {

// A complete zlib stream of the bytes. Never fails.
Bytes compress(std::span<const std::uint8_t> bytes);

// The inflated bytes, never more than declared_size (fewer are returned as they are),
// or the first fault met: "zlib stream is too short", "not a zlib stream", "zlib preset
// dictionaries are not supported", "stored block header ends early", "stored block
// length check failed", "stored block ends early", "repeat with no previous length",
// "code lengths overflow", "invalid block type", "invalid Huffman code", "invalid
// literal/length code", "invalid distance code", "distance reaches before the data",
// "inflated data exceeds its declared size", "deflate data ends early", "zlib stream
// has no checksum", "zlib checksum does not match".
std::expected<Bytes, std::string> decompress(std::span<const std::uint8_t> bytes, std::uint64_t declared_size);

// The deflate data of one final fixed-code block (no zlib header or checksum).
Bytes deflate(std::span<const std::uint8_t> bytes);

} // namespace hv::raster::zlib
