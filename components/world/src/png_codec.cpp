// PNG through libpng. libpng reports errors by a long jump: each stage that may fail
// sets its own jump target in a function that holds nothing with a destructor; the
// codec's structures and every buffer belong to the caller, which frees them however
// the stage ends.
#include "codecs.hpp"

#include <csetjmp>
#include <cstring>

#include <png.h>

#include "hv/world/png_capture.hpp"

namespace hv::world {

namespace {

// Where libpng's error text is kept until the jump lands.
struct Failure {
    char text[256] = {};
};

[[noreturn]] void fail(png_structp png, png_const_charp message)
{
    auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
    std::strncpy(failure->text, message ? message : "PNG codec failure", sizeof failure->text - 1);
    png_longjmp(png, 1);
}

// Warnings (a bad ancillary chunk skipped, say) change nothing in the result.
void ignore_warning(png_structp, png_const_charp) { }

// --- Writing --------------------------------------------------------------------------

struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Failure failure;
    std::vector<std::uint8_t> out;

    Writer()
    {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, fail, ignore_warning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~Writer() { png_destroy_write_struct(&png, &info); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
};

void write_bytes(png_structp png, png_bytep data, std::size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) { }

// Writes the whole file; false when libpng failed (its text is in the writer).
bool write_stages(Writer& writer, std::uint32_t width, std::uint32_t height, const png_bytep* rows)
{
    if (setjmp(png_jmpbuf(writer.png)))
        return false;
    png_set_write_fn(writer.png, &writer.out, write_bytes, flush_nothing);
    // Frames may be one pixel high and 16,777,216 wide: lift the default side limits.
    png_set_user_limits(writer.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(writer.png, writer.info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_filter(writer.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(writer.png, 1);
    png_write_info(writer.png, writer.info);
    png_write_image(writer.png, const_cast<png_bytepp>(rows));
    png_write_end(writer.png, nullptr);
    return true;
}

// --- Reading --------------------------------------------------------------------------

struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Failure failure;
    std::span<const std::uint8_t> unread; // the part of the file libpng has not taken yet

    explicit Reader(std::span<const std::uint8_t> file)
        : unread(file)
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, fail, ignore_warning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
};

void read_bytes(png_structp png, png_bytep out, std::size_t length)
{
    auto& unread = static_cast<Reader*>(png_get_io_ptr(png))->unread;
    if (length > unread.size())
        png_error(png, "Read Error");
    std::memcpy(out, unread.data(), length);
    unread = unread.subspan(length);
}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bit_depth = 0;
    int color_type = 0;
};

// Reads the signature and the chunks up to the image data.
bool read_header(Reader& reader, Header& header)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    png_set_read_fn(reader.png, &reader, read_bytes);
    // The zlib checksum is not checked; chunk CRCs are (a bad one on an ancillary
    // chunk only skips it). No ancillary chunk is kept: none changes the pixels.
    png_set_option(reader.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_set_crc_action(reader.png, PNG_CRC_DEFAULT, PNG_CRC_DEFAULT);
    png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_user_limits(reader.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(reader.png, reader.info);
    int interlace = 0;
    png_get_IHDR(reader.png, reader.info, &header.width, &header.height, &header.bit_depth, &header.color_type,
        &interlace, nullptr, nullptr);
    return true;
}

// Decodes every row (deinterlacing an interlaced image) and reads the chunks after them.
bool read_rows(Reader& reader, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    png_read_image(reader.png, rows);
    png_read_end(reader.png, nullptr);
    return true;
}

std::uint32_t samples_per_pixel(int color_type)
{
    switch (color_type) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGBA:
        return 4;
    default:
        return 1;
    }
}

// Sample `index` of a row as 8 bits: a 16-bit sample gives its high byte, and a 1-,
// 2- or 4-bit one is scaled so that its largest value becomes 255.
std::uint8_t sample(const std::uint8_t* row, std::size_t index, int bit_depth)
{
    switch (bit_depth) {
    case 16:
        return row[index * 2];
    case 8:
        return row[index];
    default: {
        std::size_t bit = index * std::size_t(bit_depth);
        unsigned shift = 8 - unsigned(bit_depth) - unsigned(bit % 8);
        unsigned largest = (1u << bit_depth) - 1;
        unsigned value = (row[bit / 8] >> shift) & largest;
        return std::uint8_t(value * 255 / largest);
    }
    }
}

} // namespace

std::expected<std::vector<std::uint8_t>, std::string> write_png(std::uint32_t width, std::uint32_t height,
    std::span<const std::uint8_t> rgba)
{
    Writer writer;
    if (!writer.png || !writer.info)
        return std::unexpected(std::string("PNG encoder could not start"));
    std::vector<png_bytep> rows(height);
    for (std::uint32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgba.data() + std::size_t(y) * width * 4);
    if (!write_stages(writer, width, height, rows.data()))
        return std::unexpected(std::string(writer.failure.text));
    return std::move(writer.out);
}

std::expected<environment::RasterPixels, std::string> read_png(std::span<const std::uint8_t> file)
{
    // 1. Read the header at the decoder's settings. A file shorter than the signature
    // has none, and is refused in the decoder's words for a missing one.
    if (file.size() < 8)
        return std::unexpected(std::string("Not a PNG file"));
    Reader reader(file);
    if (!reader.png || !reader.info)
        return std::unexpected(std::string("PNG decoder could not start"));
    Header header;
    if (!read_header(reader, header))
        return std::unexpected(std::string(reader.failure.text));

    // 2. Refuse a picture whose undecoded rows or whose pixels pass the limits.
    std::uint32_t samples = samples_per_pixel(header.color_type);
    std::uint64_t row_bytes = (std::uint64_t(header.width) * samples * std::uint64_t(header.bit_depth) + 7) / 8;
    std::uint64_t pixel_count = std::uint64_t(header.width) * header.height;
    if (row_bytes * header.height > max_png_buffer_bytes || pixel_count > max_decoded_pixels)
        return std::unexpected(std::string("image is too large to decode"));

    // 3. Decode the rows into a zeroed buffer.
    std::vector<std::uint8_t> buffer(row_bytes * header.height);
    std::vector<png_bytep> rows(header.height);
    for (std::uint32_t y = 0; y < header.height; ++y)
        rows[y] = buffer.data() + y * row_bytes;
    if (!read_rows(reader, rows.data()))
        return std::unexpected(std::string(reader.failure.text));

    // 4. Convert the samples to RGBA by the colour type.
    if (header.color_type == PNG_COLOR_TYPE_PALETTE)
        return std::unexpected(std::string("unsupported image format Indexed"));
    environment::RasterPixels out { header.width, header.height, {} };
    if (header.color_type == PNG_COLOR_TYPE_RGBA && header.bit_depth == 8) {
        out.rgba = std::move(buffer);
        return out;
    }
    out.rgba.resize(pixel_count * 4);
    std::uint8_t* to = out.rgba.data();
    for (std::uint32_t y = 0; y < header.height; ++y) {
        const std::uint8_t* row = rows[y];
        for (std::size_t x = 0; x < header.width; ++x, to += 4) {
            std::size_t first = x * samples;
            switch (header.color_type) {
            case PNG_COLOR_TYPE_RGBA:
                for (std::size_t i = 0; i < 4; ++i)
                    to[i] = sample(row, first + i, header.bit_depth);
                break;
            case PNG_COLOR_TYPE_RGB:
                for (std::size_t i = 0; i < 3; ++i)
                    to[i] = sample(row, first + i, header.bit_depth);
                to[3] = 255;
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                to[0] = to[1] = to[2] = sample(row, first, header.bit_depth);
                to[3] = sample(row, first + 1, header.bit_depth);
                break;
            default:
                to[0] = to[1] = to[2] = sample(row, first, header.bit_depth);
                to[3] = 255;
                break;
            }
        }
    }
    return out;
}

} // namespace hv::world
