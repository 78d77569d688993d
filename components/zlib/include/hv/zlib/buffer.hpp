// Whole-buffer decoding: one stream with whatever follows it, or a gzip file
// of one or more members. Output is bounded: a stream that would produce more
// than max_output bytes fails with a Data error saying so, without decoding
// further, so a small hostile input cannot exhaust memory.
#pragma once

#include <cstdint>
#include <span>

#include "hv/base/bytes.hpp"
#include "hv/zlib/error.hpp"

namespace hv::zlib {

// The output bound of the whole-buffer decoders (Brotli included) unless the
// caller states another: 256 MiB.
inline constexpr std::uint64_t default_max_output = std::uint64_t { 1 } << 28;

// The message of the Data error raised when output passes max_output.
std::string output_limit_message(std::uint64_t max_output);

struct Decompressed {
    Bytes output;
    Bytes rest; // the bytes after the end of the stream (trailer included in it)
};

// Decodes one stream framed by the window-bits value (see Inflater::create).
// Errors: Stream for a bad window-bits value, the stream's Data errors, NeedDict
// for a zlib stream made with a preset dictionary, Buf for a truncated stream.
ZResult<Decompressed> decompress(std::span<const std::uint8_t> data, int window_bits,
    std::uint64_t max_output = default_max_output);

// Decodes concatenated gzip members; trailing bytes without the gzip magic are
// ignored. max_output bounds the total of all members, of which `spent` bytes
// are taken already (by a caller's earlier output that the bound also covers);
// passing it fails with the message naming max_output. An error of any member
// drops the output of the earlier ones.
ZResult<Bytes> gunzip_members(std::span<const std::uint8_t> data, std::uint64_t max_output = default_max_output,
    std::uint64_t spent = 0);

} // namespace hv::zlib
