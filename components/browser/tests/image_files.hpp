// Test pictures written at test time with libpng's and libjpeg's own encoders, and
// the chunk surgery that makes hostile PNG files out of good ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <png.h>
#include <stdio.h> // jpeglib.h needs FILE
#include <jpeglib.h>

#include "hv/base/bytes.hpp"

namespace hv::browser::testing {

struct PngPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 8;
    int color_type = PNG_COLOR_TYPE_RGBA;
    Bytes rows; // the packed rows as the file stores them (16-bit samples big-endian)
    std::vector<png_color> palette;
    Bytes transparency;          // tRNS entries of a palette picture
    std::optional<png_color_16> transparent_colour; // tRNS of a grey or RGB picture
    bool interlaced = false;
};

Bytes write_png(const PngPicture& picture);

struct PngChunk {
    std::string type;
    Bytes data;
};
std::vector<PngChunk> png_chunks(const Bytes& file);
// The signature and the chunks, each with its correct CRC.
Bytes png_file(const std::vector<PngChunk>& chunks);
// The chunk's data with its width and height replaced.
Bytes ihdr_with_size(Bytes ihdr, std::uint32_t width, std::uint32_t height);

// A JPEG of `samples` (rows of width x components bytes) stored in `space`, at quality 100.
Bytes write_jpeg(std::uint32_t width, std::uint32_t height, J_COLOR_SPACE space, const Bytes& samples,
    bool progressive = false);

} // namespace hv::browser::testing
