// JPEG through libjpeg, which reads 8-bit samples only: pictures of 12 or 16 bits a
// sample fail like broken ones. libjpeg reports errors by a long jump: each step that
// may fail sets its own jump target in a frame that holds nothing with a destructor,
// and the decompressor and every buffer belong to the caller, which frees them however
// the step ends. Corrupt data, which the library would only warn about and fill in
// with grey, fails the decoding too.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "decoders.hpp"
#include "hv/browser/image.hpp"

namespace hv::browser {

namespace {

struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jump_out(j_common_ptr info) { std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1); }

// Level -1 is a warning about corrupt data; higher levels are traces.
void on_message(j_common_ptr info, int level)
{
    if (level < 0)
        jump_out(info);
}

void print_nothing(j_common_ptr) { }

// The decompressor, freed when the decoding ends, whatever way it ends.
struct Reader {
    jpeg_decompress_struct info {};
    Errors errors {};

    Reader()
    {
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = jump_out;
        errors.manager.emit_message = on_message;
        errors.manager.output_message = print_nothing;
    }
    // Safe on a decompressor that was never created: its memory manager is still null.
    ~Reader() { jpeg_destroy_decompress(&info); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
};

// The steps that may jump. Nothing in their frames has a destructor.

bool read_header(Reader* reader, std::span<const std::uint8_t> body)
{
    if (setjmp(reader->errors.jump))
        return false;
    jpeg_create_decompress(&reader->info);
    jpeg_mem_src(&reader->info, body.data(), static_cast<unsigned long>(body.size()));
    jpeg_read_header(&reader->info, TRUE);
    return true;
}

// Decodes every row into `row` and spreads it into the RGBA pixels: grey v as
// (v, v, v, 255), RGB with an opaque alpha, CMYK (c, m, y, k) as (c k / 255, m k / 255,
// y k / 255, 255) from the stored values, not inverted.
bool read_rows(Reader* reader, JSAMPROW row, std::uint8_t* rgba)
{
    if (setjmp(reader->errors.jump))
        return false;
    jpeg_decompress_struct& info = reader->info;
    jpeg_start_decompress(&info);
    std::size_t width = info.output_width;
    while (info.output_scanline < info.output_height) {
        std::uint8_t* out = rgba + std::size_t(info.output_scanline) * width * 4;
        jpeg_read_scanlines(&info, &row, 1);
        for (std::size_t x = 0; x < width; ++x, out += 4) {
            const std::uint8_t* in = row + x * static_cast<std::size_t>(info.output_components);
            switch (info.out_color_space) {
            case JCS_GRAYSCALE: out[0] = out[1] = out[2] = in[0]; break;
            case JCS_RGB: out[0] = in[0], out[1] = in[1], out[2] = in[2]; break;
            default:
                out[0] = static_cast<std::uint8_t>(in[0] * in[3] / 255);
                out[1] = static_cast<std::uint8_t>(in[1] * in[3] / 255);
                out[2] = static_cast<std::uint8_t>(in[2] * in[3] / 255);
                break;
            }
            out[3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

// The output form for the stored colour space: grey, RGB or CMYK; nothing for others.
std::optional<J_COLOR_SPACE> output_space(J_COLOR_SPACE stored)
{
    switch (stored) {
    case JCS_GRAYSCALE: return JCS_GRAYSCALE;
    case JCS_YCbCr:
    case JCS_RGB: return JCS_RGB;
    case JCS_CMYK:
    case JCS_YCCK: return JCS_CMYK;
    default: return std::nullopt;
    }
}

} // namespace

std::optional<protocol::ImageAsset> decode_jpeg(std::span<const std::uint8_t> body)
{
    // 1. The header; a picture over the budget ends here.
    Reader reader;
    if (!read_header(&reader, body))
        return std::nullopt;
    std::uint64_t pixels = std::uint64_t(reader.info.image_width) * reader.info.image_height;
    auto space = output_space(reader.info.jpeg_color_space);
    if (pixels == 0 || pixels > image_byte_budget / 4 || !space)
        return std::nullopt;
    reader.info.out_color_space = *space;

    // 2. The pixels.
    std::size_t components = *space == JCS_GRAYSCALE ? 1 : *space == JCS_RGB ? 3 : 4;
    protocol::ImageAsset image { reader.info.image_width, reader.info.image_height, Bytes(pixels * 4) };
    std::vector<JSAMPLE> row(std::size_t(reader.info.image_width) * components);
    if (!read_rows(&reader, row.data(), image.rgba.data()))
        return std::nullopt;
    return image;
}

} // namespace hv::browser
