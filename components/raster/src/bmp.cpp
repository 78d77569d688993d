/*
 * Reads Windows bitmaps into RGBA canvases and writes canvases out as 24-bit bitmaps. Decoding
 * goes through the headers, the size check, the palette or colour masks and then the rows, and the
 * first failed check ends it with its message. Header fields go through bounds-checked
 * little-endian readers, and each row is checked against the data before its pixels are touched.
 * Encoding builds the whole file in one buffer and flattens alpha onto white, so transparency does
 * not survive a round trip.
 */
#include "hv/raster/bmp.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "hv/base/try.hpp"

namespace hv::raster::bmp {

namespace {

constexpr const char* ends_early = "the bitmap ends early";

// A colour mask: its shift, and the largest value of its bits.
struct Channel {
    std::uint32_t mask = 0;
    unsigned shift = 0;
    std::uint64_t maximum = 0;

    // A mask of 0x7C00 gives shift 10 and, with five bits set, maximum 31. A zero mask leaves both
    // at 0.
    explicit Channel(std::uint32_t m) : mask(m)
    {
        if (m != 0) {
            shift = static_cast<unsigned>(std::countr_zero(m));
            // The 1 is 64 bits wide because a full mask has 32 bits set, and shifting a 32-bit
            // value by 32 is undefined.
            maximum = (std::uint64_t(1) << std::popcount(m)) - 1;
        }
    }

    // The channel scaled to 0..255; 255 without a mask. A mask whose bits are not
    // contiguous can give more than 255, which is clamped.
    std::uint8_t operator()(std::uint32_t value) const
    {
        // This return also keeps the division below away from a maximum of 0.
        if (mask == 0)
            return 255;
        // Half the maximum is added to round to nearest: with mask 0x7C00, the value 0x4000 holds
        // 16, and (16 * 255 + 15) / 31 is 132.
        std::uint64_t scaled = (std::uint64_t((value & mask) >> shift) * 255 + maximum / 2) / maximum;
        return static_cast<std::uint8_t>(std::min<std::uint64_t>(scaled, 255));
    }
};

void put_u16(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_u32(Bytes& out, std::uint32_t value)
{
    // Low half first, and low byte first within each half, so 0x01020304 is written as 04 03 02
    // 01.
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

} // namespace

std::expected<std::uint32_t, std::string> u32le(std::span<const std::uint8_t> bytes, std::uint64_t offset)
{
    // The offset is compared first so that the subtraction cannot wrap below zero.
    if (offset > bytes.size() || bytes.size() - offset < 4)
        return std::unexpected(ends_early);
    const std::uint8_t* at = bytes.data() + offset;
    // The bytes are widened before shifting; a byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    return at[0] | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16) | (std::uint32_t(at[3]) << 24);
}

// Reads one fixed field, the bit count at offset 28, and so takes no offset.
std::expected<std::uint16_t, std::string> u16le(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 30)
        return std::unexpected(ends_early);
    return static_cast<std::uint16_t>(bytes[28] | (bytes[29] << 8));
}

std::expected<Canvas, std::string> decode(std::span<const std::uint8_t> bytes)
{
    // 1.1-1.4. The signature and the information header's length.
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::unexpected("not a bitmap");
    if (bytes.size() < 18)
        return std::unexpected(ends_early);
    std::uint32_t header_length = HV_TRY(u32le(bytes, 14));
    if (header_length < 40)
        return std::unexpected("OS/2 bitmaps are not supported");
    if (bytes.size() < 22)
        return std::unexpected(ends_early);
    std::uint32_t pixel_offset = HV_TRY(u32le(bytes, 10));
    // A stored width with its top bit set turns negative here and is refused by the width test
    // below.
    auto width = static_cast<std::int32_t>(HV_TRY(u32le(bytes, 18)));

    // 1.5. Height, bit count and compression, in that order.
    auto height = static_cast<std::int32_t>(HV_TRY(u32le(bytes, 22)));
    std::uint16_t bit_count = HV_TRY(u16le(bytes));
    std::uint32_t compression = HV_TRY(u32le(bytes, 30));

    // 1.6-1.7. The size, |height| taken in 64 bits (a height of -2^31 has no 32-bit
    // magnitude).
    if (width < 1)
        return std::unexpected("the bitmap has no width");
    // A negative height marks rows stored from the top down, and only its magnitude counts as
    // size. A height of 0 is refused by check_size.
    std::uint64_t rows = height < 0 ? -std::int64_t(height) : std::int64_t(height);
    if (auto checked = check_size(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(rows)); !checked)
        return std::unexpected(std::move(checked.error()));

    // 1.8-1.10. The palette, or the colour masks.
    std::vector<Color> palette;
    // These masks serve 16-bit pixels that bring none of their own: five bits per colour, the top
    // bit unused. Masks read from the file replace them.
    Channel red(0x7C00), green(0x03E0), blue(0x001F), alpha(0);
    bool masked = false;
    if (compression == 0) {
        if (bit_count <= 8) {
            std::uint32_t used = HV_TRY(u32le(bytes, 46));
            // A count of 0 stands for the full palette, 16 entries at 4 bits. The shift stays
            // within 256 because this branch has at most 8 bits.
            std::uint32_t entries = used == 0 ? (std::uint32_t(1) << bit_count) : std::min<std::uint32_t>(used, 256);
            // The palette follows the 14-byte file header and an information header of whatever
            // length was declared.
            std::uint64_t at = 14 + std::uint64_t(header_length);
            palette.reserve(entries);
            for (std::uint32_t i = 0; i < entries; ++i, at += 4) {
                if (at > bytes.size() || bytes.size() - at < 4)
                    return std::unexpected("the bitmap palette ends early");
                // Entries are stored blue, green, red and a fourth byte that is ignored, so
                // palette colours are opaque.
                palette.push_back(Color { bytes[at + 2], bytes[at + 1], bytes[at], 255 });
            }
        }
    } else if (compression == 3 && (bit_count == 16 || bit_count == 32)) {
        red = Channel(HV_TRY(u32le(bytes, 54)));
        green = Channel(HV_TRY(u32le(bytes, 58)));
        blue = Channel(HV_TRY(u32le(bytes, 62)));
        // The alpha mask occupies bytes 66 to 69, which belong to the header only from a length of
        // 56 on (14 + 56 = 70). In a shorter one they may already be pixel data.
        alpha = Channel(header_length >= 56 ? HV_TRY(u32le(bytes, 66)) : 0);
        masked = true;
    } else {
        return std::unexpected("compressed bitmaps are not supported");
    }

    // 2. Rows of whole 32-bit words, each checked against the data before it is read.
    // The first row is checked and the bit count known before the canvas is allocated.
    std::uint64_t row_size = (std::uint64_t(bit_count) * std::uint64_t(width) + 31) / 32 * 4;
    // Finds row k in file order. Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits,
    // which take 12 bytes.
    auto row_start = [&](std::uint64_t k) -> std::expected<const std::uint8_t*, std::string> {
        std::uint64_t start = pixel_offset + k * row_size;
        if (start > bytes.size() || bytes.size() - start < row_size)
            return std::unexpected("the bitmap's pixels end early");
        return bytes.data() + start;
    };
    HV_TRY(row_start(0));
    // The switch below has no default case, so only the bit counts it handles may pass.
    if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 16 && bit_count != 24 && bit_count != 32)
        return std::unexpected(fmt::format("{}-bit bitmaps are not supported", bit_count));

    Canvas canvas = Canvas::make(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(rows));
    std::uint32_t w = canvas.width;
    for (std::uint64_t k = 0; k < rows; ++k) {
        const std::uint8_t* row = HV_TRY(row_start(k));
        // Rows stored bottom-up are flipped: of 3 rows, the first in the file becomes canvas row
        // 2.
        std::uint64_t target = height < 0 ? k : rows - 1 - k;
        std::uint8_t* to = canvas.data.data() + canvas.offset(0, static_cast<std::uint32_t>(target));
        switch (bit_count) {
        case 1:
        case 4:
        case 8:
            for (std::uint32_t x = 0; x < w; ++x, to += 4) {
                // Most significant bits first within each byte.
                std::uint64_t bit = std::uint64_t(x) * bit_count;
                // At 4 bits, pixel 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0, so its low
                // four bits are the index.
                unsigned index = (row[bit / 8] >> (8 - bit_count - bit % 8)) & ((1u << bit_count) - 1);
                // A palette may hold fewer colours than the index bits can name, so each index is
                // checked before use.
                if (index >= palette.size())
                    return std::unexpected("a pixel names a missing colour");
                std::memcpy(to, palette[index].data(), 4);
            }
            break;
        case 16:
            for (std::uint32_t x = 0; x < w; ++x, to += 4) {
                std::uint32_t value = row[2 * x] | (std::uint32_t(row[2 * x + 1]) << 8);
                to[0] = red(value), to[1] = green(value), to[2] = blue(value), to[3] = 255;
            }
            break;
        case 24:
            for (std::uint32_t x = 0; x < w; ++x, to += 4) {
                const std::uint8_t* p = row + 3 * std::size_t(x);
                to[0] = p[2], to[1] = p[1], to[2] = p[0], to[3] = 255;
            }
            break;
        case 32:
            for (std::uint32_t x = 0; x < w; ++x, to += 4) {
                const std::uint8_t* p = row + 4 * std::size_t(x);
                if (masked) {
                    std::uint32_t value = p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
                        | (std::uint32_t(p[3]) << 24);
                    // The masks apply to the little-endian word; a file without an alpha mask gets
                    // 255 from the channel itself.
                    to[0] = red(value), to[1] = green(value), to[2] = blue(value), to[3] = alpha(value);
                } else {
                    to[0] = p[2], to[1] = p[1], to[2] = p[0], to[3] = 255;
                }
            }
            break;
        }
    }
    return canvas;
}

Bytes encode(const Canvas& canvas)
{
    std::uint32_t w = canvas.width, h = canvas.height;
    // Rounds the row up to a multiple of four: 5 pixels take 15 bytes, and 18 with the low two
    // bits cleared is 16. Sides of up to 8192 keep the image size near 201 million, well inside 32
    // bits.
    std::uint32_t row_size = (3 * w + 3) & ~std::uint32_t(3);
    std::uint32_t image_size = row_size * h;

    // 1. The file header.
    Bytes out;
    out.reserve(54 + std::size_t(image_size));
    out.push_back('B');
    out.push_back('M');
    put_u32(out, 54 + image_size);
    put_u32(out, 0);
    // The pixels start right after the two headers, 14 + 40 bytes.
    put_u32(out, 54);

    // 2. The information header: bottom-up rows, 24 bits, 96 dots per inch.
    put_u32(out, 40);
    put_u32(out, w);
    put_u32(out, h);
    put_u16(out, 1);
    put_u16(out, 24);
    put_u32(out, 0);
    put_u32(out, image_size);
    // Resolution is stored in pixels per metre: 96 / 0.0254 is about 3780.
    put_u32(out, 3780);
    put_u32(out, 3780);
    put_u32(out, 0);
    put_u32(out, 0);

    // 3. The rows from the bottom up, each pixel laid over white, blue first, each row
    // padded with zero bytes.
    out.resize(54 + std::size_t(image_size), 0);
    for (std::uint32_t k = 0; k < h; ++k) {
        const std::uint8_t* from = canvas.data.data() + canvas.offset(0, h - 1 - k);
        // The position is worked out anew for each row, which steps over the padding that resize
        // has already zeroed.
        std::uint8_t* to = out.data() + 54 + std::size_t(k) * row_size;
        for (std::uint32_t x = 0; x < w; ++x, from += 4, to += 3) {
            std::uint32_t a = from[3];
            // Rounded to nearest: black at alpha 128 gives (255 * 127 + 127) / 255 = 127. Alpha 0
            // gives white and alpha 255 leaves the colour unchanged.
            auto over_white = [&](std::uint32_t c) { return static_cast<std::uint8_t>((c * a + 255 * (255 - a) + 127) / 255); };
            to[0] = over_white(from[2]);
            to[1] = over_white(from[1]);
            to[2] = over_white(from[0]);
        }
    }
    return out;
}

} // namespace hv::raster::bmp
