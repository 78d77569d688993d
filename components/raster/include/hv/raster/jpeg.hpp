// The library's JPEG writer: a canvas as a baseline, sequential, Huffman-coded JFIF file
// (laid over white), with integer colour conversion, a separable matrix DCT with a
// rounded cosine table, the quality-scaled example tables and the standard Huffman
// tables, so the same canvas, quality and subsampling always give the same bytes.
// Reading JPEG is not part of this library.
#pragma once

#include <array>
#include <cstdint>

#include "hv/base/bytes.hpp"
#include "hv/json/forward.hpp"
#include "hv/raster/canvas.hpp"

namespace hv::raster::jpeg {

// The chroma sampling: "full" keeps every sample (4:4:4), "quartered" averages 2 x 2
// pixels (4:2:0).
enum class Subsampling : std::uint8_t { Full, Quartered };
HV_JSON_DECLARE_ENUM(Subsampling);

// The file for the canvas at a quality of 1..100 (0 counts as 1, above 100 as 100).
Bytes encode(const Canvas& canvas, std::uint8_t quality, Subsampling subsampling);

// Appends a marker segment: FF, the marker, the big-endian length (payload + 2), the payload.
void segment(Bytes& output, std::uint8_t marker, const Bytes& payload);

// The quantisation tables (luminance, chrominance) in natural order for a quality.
std::array<std::array<std::uint8_t, 64>, 2> quantisation_tables(std::uint8_t quality);

} // namespace hv::raster::jpeg
