/*
 * Builds PNG and JPEG files in memory for tests, and takes PNG files apart so that single chunks
 * can be altered. A file from write_png can go through png_chunks, have its chunks edited, for
 * example with ihdr_with_size, and be put together again by png_file, which recomputes lengths and
 * checksums. The JPEG writer stands alone.
 */
#include "image_files.hpp"

#include <cstdlib>
#include <cstring>
#include <span>

#include "hv/zlib/checksum.hpp"

namespace hv::browser::testing {

namespace {

// Writes the most significant byte first, as PNG requires: 0x01020304 becomes 01 02 03 04.
void append_u32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The bytes are widened to unsigned before shifting; as plain int, a first byte of 0x80 or more
// would reach the sign bit.
std::uint32_t read_u32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

// libpng delivers the file in pieces, so each one is appended to the Bytes registered in
// write_png.
void write_to_bytes(png_structp png, png_bytep data, std::size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given a null flush function, libpng would use its default one, which treats the io pointer as a
// FILE.
void flush_nothing(png_structp) { }

const std::uint8_t signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

} // namespace

// Errors in these writers are mistakes in a test: libpng and libjpeg then abort.
Bytes write_png(const PngPicture& picture)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, write_to_bytes, flush_nothing);
    png_set_compression_level(png, 1);
    // Lifts libpng's default limits on width and height so that very large dimensions can be
    // written.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bit_depth, picture.color_type,
        picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before its transparency table. The other tRNS form holds a single
    // colour, for pictures without a palette.
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    if (!picture.transparency.empty())
        png_set_tRNS(png, info, picture.transparency.data(), static_cast<int>(picture.transparency.size()), nullptr);
    if (picture.transparent_colour)
        png_set_tRNS(png, info, nullptr, 0, &*picture.transparent_colour);
    png_write_info(png, info);
    // Rows are packed at equal length, so 16 bytes over 2 rows give a stride of 8. The height must
    // not be zero.
    std::size_t stride = picture.rows.size() / picture.height;
    std::vector<png_bytep> rows(picture.height);
    for (std::uint32_t y = 0; y < picture.height; ++y)
        rows[y] = const_cast<png_bytep>(picture.rows.data() + y * stride);
    // Interlacing passes over the picture several times, which is why libpng gets all row pointers
    // at once.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<PngChunk> png_chunks(const Bytes& file)
{
    std::vector<PngChunk> chunks;
    // Skips the 8-byte signature. Each chunk then takes 12 bytes besides its data: length, type
    // and checksum. An IHDR with 13 data bytes therefore moves on by 25, from 8 to 33.
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        std::uint32_t length = read_u32(file.data() + at);
        PngChunk chunk { std::string(file.begin() + at + 4, file.begin() + at + 8), {} };
        chunk.data.assign(file.begin() + at + 8, file.begin() + at + 8 + length);
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

Bytes png_file(const std::vector<PngChunk>& chunks)
{
    Bytes out(signature, signature + 8);
    for (const auto& chunk : chunks) {
        append_u32(out, static_cast<std::uint32_t>(chunk.data.size()));
        // The checksum covers type and data but not the length, so those two are joined first.
        Bytes typed(chunk.type.begin(), chunk.type.end());
        typed.insert(typed.end(), chunk.data.begin(), chunk.data.end());
        out.insert(out.end(), typed.begin(), typed.end());
        append_u32(out, zlib::crc32(0, typed));
    }
    return out;
}

// Width and height are the first 8 bytes of the IHDR data, which must be at least that long; the
// rest stays as it was.
Bytes ihdr_with_size(Bytes ihdr, std::uint32_t width, std::uint32_t height)
{
    Bytes size;
    append_u32(size, width);
    append_u32(size, height);
    std::copy(size.begin(), size.end(), ihdr.begin());
    return ihdr;
}

Bytes write_jpeg(std::uint32_t width, std::uint32_t height, J_COLOR_SPACE space, const Bytes& samples, bool progressive)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    // The error handler must be in place before the compressor is created, since creation can
    // already report errors.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.in_color_space = space;
    info.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
    // The defaults depend on the input colour space, and would overwrite quality and progression
    // if set after them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::size_t stride = std::size_t(width) * info.input_components;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The library sets buffer and size on finishing. It allocated the buffer with malloc, so it is
    // copied and then freed here.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

} // namespace hv::browser::testing
