// The wire form of pixel data: bytes cut into chunks (4 for a canvas, 1 for a mask),
// packed into run and literal groups, written as base64 behind the tag "rle:". Every
// canvas and mask held in a state record travels, is exported and is fingerprinted in
// this form.
//
// Packed stream: groups of a header e (unsigned LEB128, fewest bytes) and a payload.
// An odd e is a literal of (e - 1) / 2 + 1 chunks copied as they are; an even e is one
// chunk standing for e / 2 + 1 equal chunks.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "hv/base/bytes.hpp"
#include "hv/json/forward.hpp"

namespace hv::raster {

// The JSON object of a canvas or mask as it travels: its sides and the "rle:" text of
// its packed bytes. Readers turn it into a Canvas or Mask after checking it.
struct Wire {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string data;
};
HV_JSON_DECLARE(Wire);

// Writes the Wire of pixel data straight from the bytes: the same text as the record's
// writer, without building the record or escaping the text, which never needs it.
void write_wire(json::Writer& writer, std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> bytes,
    std::size_t chunk);

} // namespace hv::raster

namespace hv::raster::codec {

// The packed form of the bytes: equal neighbouring chunks as runs, the rest as
// literals, with no bound on a group. A chunk size of 0 is an internal failure.
Bytes pack(std::span<const std::uint8_t> bytes, std::size_t chunk);

// The bytes of a packed stream, which must unpack to exactly expected_size bytes.
// Failures, in the order met: "truncated run header", "run header too long", "pixel
// data is longer than the image" (checked from the header, before its payload),
// "truncated literal", "truncated run", "pixel data is shorter than the image".
std::expected<Bytes, std::string> unpack(std::span<const std::uint8_t> packed, std::size_t chunk,
    std::uint64_t expected_size);

// Standard base64 with "=" padding, no line breaks.
std::string base64(std::span<const std::uint8_t> bytes);
// Reads base64 up to its first "=" (the rest ignored); any byte outside the alphabet
// before it fails with "invalid base64 character". Padding is optional.
std::expected<Bytes, std::string> unbase64(std::string_view text);

// "rle:" followed by the base64 of the packed bytes; append_encoded writes the same
// text after what `text` holds.
std::string encode(std::span<const std::uint8_t> bytes, std::size_t chunk);
void append_encoded(std::string& text, std::span<const std::uint8_t> bytes, std::size_t chunk);
// The bytes of an "rle:" text: "pixel data has no encoding tag" without the tag (in
// lower case), then the failures of unbase64 and unpack.
std::expected<Bytes, std::string> decode(std::string_view text, std::size_t chunk, std::uint64_t expected_size);

} // namespace hv::raster::codec
