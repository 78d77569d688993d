// PNG through libpng. libpng reports errors by a long jump: each step that may fail
// sets its own jump target in a frame that holds nothing with a destructor, and the
// reader's structures and every buffer belong to the caller, which frees them however
// the step ends.
#include <algorithm>
#include <csetjmp>
#include <span>
#include <vector>

#include <png.h>

#include "decoders.hpp"
#include "hv/browser/image.hpp"

namespace hv::browser {

namespace {

// The largest side a picture within the budget can have (one row or one column).
constexpr png_uint_32 longest_side = image_byte_budget / 4;

// Ancillary chunks the browser has no use for: skipped unread, so none of them can take
// memory (compressed text and profiles would inflate). The transparency chunk is kept.
constexpr png_byte ignored_chunks[] = {
    'b', 'K', 'G', 'D', '\0', 'c', 'H', 'R', 'M', '\0', 'e', 'X', 'I', 'f', '\0', 'g', 'A', 'M', 'A', '\0',
    'h', 'I', 'S', 'T', '\0', 'i', 'C', 'C', 'P', '\0', 'i', 'T', 'X', 't', '\0', 'o', 'F', 'F', 's', '\0',
    'p', 'C', 'A', 'L', '\0', 'p', 'H', 'Y', 's', '\0', 's', 'B', 'I', 'T', '\0', 's', 'C', 'A', 'L', '\0',
    's', 'P', 'L', 'T', '\0', 's', 'R', 'G', 'B', '\0', 't', 'E', 'X', 't', '\0', 't', 'I', 'M', 'E', '\0',
    'z', 'T', 'X', 't', '\0',
};

struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

void read_source(png_structp png, png_bytep out, std::size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->bytes.size() - source->at)
        png_error(png, "cut off");
    std::copy_n(source->bytes.data() + source->at, length, out);
    source->at += length;
}

[[noreturn]] void jump_out(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void ignore_warning(png_structp, png_const_charp) { }

// The reader's structures, freed when the decoding ends, whatever way it ends.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;

    Reader()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_out, ignore_warning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
};

// The steps that may jump. Nothing in their frames has a destructor.

bool read_header(png_structp png, png_infop info, Source* source)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, source, read_source);
    png_set_user_limits(png, longest_side, longest_side);
    png_set_chunk_malloc_max(png, image_byte_budget);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, ignored_chunks, sizeof ignored_chunks / 5);
    png_read_info(png, info);
    return true;
}

// Asks for 8-bit RGBA whatever the stored form: palettes, low depths and transparency
// expanded, 16-bit samples cut to their high byte, grey spread to red, green and blue,
// an opaque alpha added where there is none.
bool ask_for_rgba(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool read_rows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

} // namespace

std::optional<protocol::ImageAsset> decode_png(std::span<const std::uint8_t> body)
{
    // 1. The header; a picture over the budget ends here.
    Reader reader;
    Source source { body };
    if (!reader.info || !read_header(reader.png, reader.info, &source))
        return std::nullopt;
    png_uint_32 width = png_get_image_width(reader.png, reader.info);
    png_uint_32 height = png_get_image_height(reader.png, reader.info);
    std::uint64_t pixels = std::uint64_t(width) * height;
    if (pixels == 0 || pixels > image_byte_budget / 4)
        return std::nullopt;

    // 2. The output form: four 8-bit samples a pixel.
    if (!ask_for_rgba(reader.png, reader.info) || png_get_channels(reader.png, reader.info) != 4
        || png_get_bit_depth(reader.png, reader.info) != 8 || png_get_rowbytes(reader.png, reader.info) != std::size_t(width) * 4)
        return std::nullopt;

    // 3. The pixels of the first image, row by row.
    protocol::ImageAsset image { width, height, Bytes(pixels * 4) };
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.rgba.data() + std::size_t(y) * width * 4;
    if (!read_rows(reader.png, rows.data()))
        return std::nullopt;
    return image;
}

} // namespace hv::browser
