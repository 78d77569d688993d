// Whole-buffer Brotli compression and decompression, beside deflate in the same
// library. Decompression is bounded like the deflate helpers.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "hv/base/bytes.hpp"
#include "hv/zlib/buffer.hpp"

namespace hv::zlib {

// A complete Brotli stream of data. quality is capped at 11, window limited to
// 10..24; mode 1 is text, 2 font, anything else generic; size_hint 0 means
// unknown. Empty bytes when the compressor fails.
Bytes brotli_compress(std::span<const std::uint8_t> data, std::uint32_t quality, std::uint32_t window,
    std::int32_t mode, std::uint64_t size_hint);

// The content of the Brotli stream at the start of data (bytes after its end
// are ignored). Errors: "unexpected end of file" when data ends inside the
// stream, "Decompression failed" for corrupt data, the output-limit message
// when the content would pass max_output bytes.
std::expected<Bytes, std::string> brotli_decompress(std::span<const std::uint8_t> data,
    std::uint64_t max_output = default_max_output);

} // namespace hv::zlib
