// JPEG through libjpeg. libjpeg reports errors by calling its error handler, which
// keeps the text and jumps back: each stage that may fail sets its own jump target in a
// function that holds nothing with a destructor, and the decompressor and the pixel
// buffer belong to the caller.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "hv/world/png_capture.hpp"

namespace hv::world {

namespace {

// A progressive file may repeat scans without end, and each scan walks every block of
// the picture: more scans than this are refused so that no file can stall a world.
constexpr int max_scans = 256;

struct ErrorHandler {
    jpeg_error_mgr manager {};
    std::jmp_buf jump {};
    char text[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void fail(j_common_ptr info)
{
    auto* handler = reinterpret_cast<ErrorHandler*>(info->err);
    // A grey picture of more than 8 bits a sample is 16-bit grey, which stays refused.
    bool wide_grey = info->err->msg_code == JERR_BAD_PRECISION && info->is_decompressor
        && reinterpret_cast<j_decompress_ptr>(info)->num_components == 1;
    if (wide_grey)
        std::strcpy(handler->text, "unsupported JPEG pixel format L16");
    else
        info->err->format_message(info, handler->text);
    std::longjmp(handler->jump, 1);
}

// Warnings (corrupt data the decoder works around) change nothing in the result.
void ignore_message(j_common_ptr) { }

void count_scans(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > max_scans) {
        auto* handler = reinterpret_cast<ErrorHandler*>(info->err);
        std::strcpy(handler->text, "JPEG has too many scans");
        std::longjmp(handler->jump, 1);
    }
}

struct Decoder {
    jpeg_decompress_struct info {};
    ErrorHandler handler;
    jpeg_progress_mgr progress {};

    Decoder()
    {
        info.err = jpeg_std_error(&handler.manager);
        handler.manager.error_exit = fail;
        handler.manager.output_message = ignore_message;
        progress.progress_monitor = count_scans;
    }
    ~Decoder() { jpeg_destroy_decompress(&info); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

enum class HeaderRead : std::uint8_t { Failed, NoImage, Read };

// Starts the decompressor and reads the markers up to the first scan.
HeaderRead read_header(Decoder& decoder, std::span<const std::uint8_t> file)
{
    if (setjmp(decoder.handler.jump))
        return HeaderRead::Failed;
    jpeg_create_decompress(&decoder.info);
    decoder.info.progress = &decoder.progress;
    jpeg_mem_src(&decoder.info, file.data(), static_cast<unsigned long>(file.size()));
    if (jpeg_read_header(&decoder.info, FALSE) != JPEG_HEADER_OK)
        return HeaderRead::NoImage;
    return HeaderRead::Read;
}

// Decodes the whole picture straight into RGBA rows.
bool read_rows(Decoder& decoder, std::uint8_t* rgba)
{
    if (setjmp(decoder.handler.jump))
        return false;
    decoder.info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&decoder.info);
    std::size_t stride = std::size_t(decoder.info.output_width) * 4;
    while (decoder.info.output_scanline < decoder.info.output_height) {
        JSAMPROW row = rgba + std::size_t(decoder.info.output_scanline) * stride;
        jpeg_read_scanlines(&decoder.info, &row, 1);
    }
    jpeg_finish_decompress(&decoder.info);
    return true;
}

} // namespace

std::expected<environment::RasterPixels, std::string> decode_jpeg(std::span<const std::uint8_t> file)
{
    // 1. Read the metadata up to the frame.
    Decoder decoder;
    switch (read_header(decoder, file)) {
    case HeaderRead::Failed:
        return std::unexpected(std::string(decoder.handler.text));
    case HeaderRead::NoImage:
        return std::unexpected(std::string("JPEG has no header"));
    case HeaderRead::Read:
        break;
    }

    // 2. Refuse a picture over the pixel limit.
    std::uint32_t width = decoder.info.image_width;
    std::uint32_t height = decoder.info.image_height;
    if (std::uint64_t(width) * height > max_decoded_pixels)
        return std::unexpected(std::string("image is too large to decode"));

    // 3. Only grey and colour pictures become RGBA; four-channel ones are refused.
    switch (decoder.info.jpeg_color_space) {
    case JCS_CMYK:
    case JCS_YCCK:
        return std::unexpected(std::string("unsupported JPEG pixel format CMYK32"));
    default:
        break;
    }

    // 4. Decode: grey g becomes g, g, g, 255 and colour r, g, b becomes r, g, b, 255.
    environment::RasterPixels out { width, height, {} };
    out.rgba.resize(std::size_t(width) * height * 4);
    if (!read_rows(decoder, out.rgba.data()))
        return std::unexpected(std::string(decoder.handler.text));
    return out;
}

} // namespace hv::world
