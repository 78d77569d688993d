/*
 * Checks PngCapture in both directions: RGBA pixels to PNG, PNG or JPEG bytes back to RGBA, and
 * scenes to pixels or PNG. Pictures are written by the image helpers, then altered byte by byte
 * where a test needs a broken or oversized file. Results go through expect_pixels or
 * expect_failure, which pin the exact pixels or the exact error text. The machine's libpng and a
 * separate Renderer serve as independent references, so an encoder and decoder that shared a
 * mistake would still be caught.
 */
#include "hv/world/png_capture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "image_files.hpp"

#include "hv/render/renderer.hpp"
#include "hv/scene/scene.hpp"

namespace hv::world {
namespace {

using Bytes = std::vector<std::uint8_t>;
using environment::RasterPixels;

// One const object serves all the tests, so no test may count on state left in it by another.
const PngCapture capture;

// --- Test pictures: written with libpng, then cut into chunks where a test needs surgery

using browser::testing::PngPicture;
using browser::testing::png_chunks;
using browser::testing::write_png;

// A picture whose every row holds `row` (packed as the file stores it).
PngPicture picture(std::uint32_t width, std::uint32_t height, int bit_depth, int color_type, const Bytes& row)
{
    PngPicture out { width, height, bit_depth, color_type, {} };
    for (std::uint32_t y = 0; y < height; ++y)
        out.rows.insert(out.rows.end(), row.begin(), row.end());
    return out;
}

// A file that says it is `width` x `height` but holds the image data of one pixel:
// enough for everything checked before the data is read.
Bytes header_only(std::uint32_t width, std::uint32_t height, int bit_depth, int color_type)
{
    // Eight bytes are one pixel of 16-bit RGBA, the largest kind used here; smaller kinds need
    // fewer.
    auto chunks = png_chunks(write_png(picture(1, 1, bit_depth, color_type, Bytes(8, 0))));
    chunks.front().data = browser::testing::ihdr_with_size(chunks.front().data, width, height);
    return browser::testing::png_file(chunks);
}

// The file with the CRC of its chunk number `index` spoilt.
Bytes spoil_crc(Bytes file, std::size_t index)
{
    // The chunks start after the 8-byte PNG signature.
    std::size_t at = 8;
    for (const auto& chunk : png_chunks(file)) {
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so this lands on
        // the first CRC byte. For index 0, the 13 bytes of IHDR give 8 + 8 + 13 = 29, and byte 32
        // is the one changed.
        at += 8 + chunk.data.size();
        if (index-- == 0) {
            file[at + 3] ^= 1;
            break;
        }
        // Steps over the CRC to the start of the next chunk.
        at += 4;
    }
    return file;
}

// The machine's libpng as a black box: any PNG file to RGBA.
RasterPixels libpng_rgba(const Bytes& file)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
    // The format is chosen after the header is read and before the size is computed:
    // PNG_IMAGE_SIZE depends on it, and the final read converts to it.
    image.format = PNG_FORMAT_RGBA;
    RasterPixels out { image.width, image.height, Bytes(PNG_IMAGE_SIZE(image)) };
    // A row stride of 0 means rows packed without gaps, which is how RasterPixels holds them.
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) << image.message;
    return out;
}

// A failed ASSERT returns from this helper only; the calling test goes on.
void expect_pixels(const std::expected<RasterPixels, std::string>& got, std::uint32_t width, std::uint32_t height,
    const Bytes& rgba)
{
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(got->width, width);
    EXPECT_EQ(got->height, height);
    EXPECT_EQ(got->rgba, rgba);
}

// The parameter is generic because encoding yields file bytes and decoding yields pixels, while
// both carry a string error.
void expect_failure(const auto& got, const std::string& text)
{
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), text);
}

// Gives noise that is the same on each run, from a linear congruential generator with a fixed
// seed, so neighbouring pixels differ and a misplaced row or byte shows up.
Bytes patterned(std::size_t size)
{
    Bytes out(size);
    std::uint32_t state = 12345;
    for (auto& byte : out) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after short
        // periods: the lowest eight cycle every 256 steps.
        byte = std::uint8_t(state >> 16);
    }
    return out;
}

// --- Encoding --------------------------------------------------------------------------

TEST(Encode, WritesHeaderSubFilteredRowsAndNoAncillaryChunk)
{
    auto file = capture.encode({ 2, 1, { 10, 20, 30, 40, 50, 60, 70, 80 } });
    ASSERT_TRUE(file.has_value()) << file.error();
    auto chunks = png_chunks(*file);
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    // Width 2 and height 1 as big-endian words, then bit depth 8, colour type 6 (RGBA), and zeros
    // for compression, filter method and no interlacing.
    EXPECT_EQ(chunks.front().data, (Bytes { 0, 0, 0, 2, 0, 0, 0, 1, 8, 6, 0, 0, 0 }));
    EXPECT_EQ(chunks.back().type, "IEND");
    Bytes compressed;
    // The image data is one zlib stream that may be split over several IDAT chunks, so the pieces
    // are joined in order before inflating.
    for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].type, "IDAT");
        compressed.insert(compressed.end(), chunks[i].data.begin(), chunks[i].data.end());
    }

    // The image data inflates to one Sub-filtered row.
    Bytes raw(9);
    // Holds the room in raw on entry and the number of bytes written on return.
    uLongf size = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &size, compressed.data(), uLong(compressed.size())), Z_OK);
    // The leading 1 is the Sub filter type. Each later byte is stored minus the byte one pixel (4
    // bytes) to its left: the first pixel stays 10, 20, 30, 40, and the second becomes 50 - 10 =
    // 40, 60 - 20 = 40 and so on.
    EXPECT_EQ(raw, (Bytes { 1, 10, 20, 30, 40, 40, 40, 40, 40 }));
}

TEST(Encode, RefusesBuffersThatDoNotMatchTheSize)
{
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::size_t bytes;
    };
    // A 2 x 1 image needs 2 * 1 * 4 = 8 bytes. With a zero side the empty buffer does match the
    // product, so those two rows show that zero sizes are refused in their own right.
    static const Case cases[] = {
        { "one byte short", 2, 1, 7 },
        { "one byte over", 2, 1, 9 },
        { "zero width", 0, 1, 0 },
        { "zero height", 1, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_failure(capture.encode({ c.width, c.height, Bytes(c.bytes) }), "pixel buffer does not match the image size");
    }
}

TEST(Encode, RoundTripsThroughItsOwnDecoderAndTheMachinesLibpng)
{
    RasterPixels pixels { 37, 23, patterned(37 * 23 * 4) };
    auto file = capture.encode(pixels);
    ASSERT_TRUE(file.has_value()) << file.error();
    expect_pixels(capture.decode(*file), 37, 23, pixels.rgba);
    auto peer = libpng_rgba(*file);
    EXPECT_EQ(peer.width, 37u);
    EXPECT_EQ(peer.rgba, pixels.rgba);
    // Encoding the same pixels again has to give the same bytes, not just an equivalent file.
    EXPECT_EQ(capture.encode(pixels), file);
}

TEST(Encode, OneRowAsWideAsTheLargestFrame)
{
    // 16,777,216 is 4096 * 4096, so the whole pixel allowance sits in a single row of 67,108,864
    // bytes.
    RasterPixels pixels { 16'777'216, 1, Bytes(std::size_t(16'777'216) * 4, 9) };
    auto file = capture.encode(pixels);
    ASSERT_TRUE(file.has_value()) << file.error();
    auto back = capture.decode(*file);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(back->rgba, pixels.rgba);
}

// --- Decoding PNG ----------------------------------------------------------------------

TEST(DecodePng, EveryColourTypeAndDepthBecomesRgba)
{
    struct Case {
        const char* name;
        std::uint32_t width;
        int bit_depth, color_type;
        Bytes row; // one row as the file stores it
        Bytes rgba;
    };
    // Grey below 8 bits is scaled to the full range: times 255 for 1 bit, 85 for 2 and 17 for 4.
    // So 0b1110'0100 holds 3, 2, 1, 0 and gives 255, 170, 85, 0, and 0x51 gives 5 * 17 = 85 and 1
    // * 17 = 17. Samples of 16 bits keep their high byte: 0x1234 becomes 0x12. Pixels are packed
    // from the top bit down, and spare low bits are padding.
    static const Case cases[] = {
        { "grey 8", 1, 8, PNG_COLOR_TYPE_GRAY, { 7 }, { 7, 7, 7, 255 } },
        { "grey with alpha 8", 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, { 7, 9 }, { 7, 7, 7, 9 } },
        { "rgb 8", 1, 8, PNG_COLOR_TYPE_RGB, { 1, 2, 3 }, { 1, 2, 3, 255 } },
        { "rgba 8", 1, 8, PNG_COLOR_TYPE_RGBA, { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
        { "grey 1", 3, 1, PNG_COLOR_TYPE_GRAY, { 0b1010'0000 }, { 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255 } },
        { "grey 2", 4, 2, PNG_COLOR_TYPE_GRAY, { 0b1110'0100 },
            { 255, 255, 255, 255, 170, 170, 170, 255, 85, 85, 85, 255, 0, 0, 0, 255 } },
        { "grey 4", 2, 4, PNG_COLOR_TYPE_GRAY, { 0x51 }, { 85, 85, 85, 255, 17, 17, 17, 255 } },
        { "grey 16", 1, 16, PNG_COLOR_TYPE_GRAY, { 0x12, 0x34 }, { 0x12, 0x12, 0x12, 255 } },
        { "grey with alpha 16", 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, { 7, 0xff, 9, 0 }, { 7, 7, 7, 9 } },
        { "rgb 16", 1, 16, PNG_COLOR_TYPE_RGB, { 1, 9, 2, 9, 3, 9 }, { 1, 2, 3, 255 } },
        { "rgba 16", 1, 16, PNG_COLOR_TYPE_RGBA, { 1, 0, 2, 0, 3, 0, 4, 0 }, { 1, 2, 3, 4 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_pixels(capture.decode(write_png(picture(c.width, 1, c.bit_depth, c.color_type, c.row))), c.width, 1, c.rgba);
    }
}

TEST(DecodePng, PaletteStaysRefused)
{
    auto indexed = picture(1, 1, 8, PNG_COLOR_TYPE_PALETTE, { 0 });
    // The one entry makes index 0 valid, so the refusal is about the format and not about a broken
    // palette.
    indexed.palette = { { 1, 2, 3 } };
    expect_failure(capture.decode(write_png(indexed)), "unsupported image format Indexed");
}

TEST(DecodePng, InterlacedEqualsPlain)
{
    // Neither side is a multiple of 8, the size of the interlacing pattern, so its passes end in
    // partial blocks. The rows are already 8-bit RGBA and double as the expected pixels.
    PngPicture plain { 13, 11, 8, PNG_COLOR_TYPE_RGBA, patterned(13 * 11 * 4) };
    PngPicture interlaced = plain;
    interlaced.interlaced = true;
    expect_pixels(capture.decode(write_png(plain)), 13, 11, plain.rows);
    expect_pixels(capture.decode(write_png(interlaced)), 13, 11, plain.rows);
}

TEST(DecodePng, ChecksumsAsTheDecoderDefaults)
{
    auto grey = write_png(picture(1, 1, 8, PNG_COLOR_TYPE_GRAY, { 7 }));
    auto chunks = png_chunks(grey);
    // Exactly IHDR, IDAT and IEND: the index 1 used below relies on the image data being the
    // second chunk.
    ASSERT_EQ(chunks.size(), 3u);

    // A bad CRC on an ancillary chunk skips the chunk.
    auto with_text = chunks;
    with_text.insert(with_text.begin() + 1, { "tEXt", { 'a', 0, 'b' } });
    expect_pixels(capture.decode(spoil_crc(browser::testing::png_file(with_text), 1)), 1, 1, { 7, 7, 7, 255 });

    // A bad CRC on the image data fails.
    EXPECT_FALSE(capture.decode(spoil_crc(grey, 1)).has_value());

    // The zlib stream's own checksum is not checked.
    auto bad_adler = chunks;
    // The last four bytes of the zlib stream are its Adler-32, so this changes the checksum and
    // leaves the compressed pixels alone.
    bad_adler[1].data.back() ^= 1;
    expect_pixels(capture.decode(browser::testing::png_file(bad_adler)), 1, 1, { 7, 7, 7, 255 });
}

TEST(DecodePng, BrokenFilesFailWithTheDecodersText)
{
    // Two bytes of a JPEG start are too few to choose the JPEG decoder; the input is treated as a
    // PNG and fails there.
    expect_failure(capture.decode({ 0xFF, 0xD8 }), "Not a PNG file");
    expect_failure(capture.decode({}), "Not a PNG file");
    expect_failure(capture.decode(Bytes { 'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0 }), "Not a PNG file");
    auto cut = write_png(PngPicture { 4, 4, 8, PNG_COLOR_TYPE_RGBA, patterned(64) });
    // The last 12 bytes are the whole IEND chunk; the other 8 take the CRC of the image data and
    // the last four bytes of the data itself.
    cut.resize(cut.size() - 20);
    EXPECT_FALSE(capture.decode(cut).has_value());
}

TEST(DecodePng, LimitsCountTheBufferAndThePixels)
{
    // Only the header is read before the limits are checked.
    struct Case {
        const char* name;
        std::uint32_t width, height;
        int bit_depth, color_type;
    };
    // Two limits apply: 67,108,864 bytes of decoded buffer in the file's own format, and
    // 16,777,216 pixels. 4096 x 4097 at 4 bytes is 67,125,248, over by one row of 16,384. The
    // 1-bit picture needs only 513 * 4096 = 2,101,248 bytes but has 16,781,312 pixels, so the
    // pixel limit alone stops it.
    static const Case too_large[] = {
        { "rgba 8, 4096 x 4097: a buffer one row over", 4096, 4097, 8, PNG_COLOR_TYPE_RGBA },
        { "rgba 16, 4096 x 2049: a buffer one row over", 4096, 2049, 16, PNG_COLOR_TYPE_RGBA },
        { "grey 1, 4097 x 4096: a small buffer but too many pixels", 4097, 4096, 1, PNG_COLOR_TYPE_GRAY },
        { "grey 8, 1 x 16777217", 1, 16'777'217, 8, PNG_COLOR_TYPE_GRAY },
    };
    for (const auto& c : too_large) {
        SCOPED_TRACE(c.name);
        expect_failure(capture.decode(header_only(c.width, c.height, c.bit_depth, c.color_type)),
            "image is too large to decode");
    }

    // Exactly at the limits: whole images decode.
    auto rgba = capture.decode(write_png(picture(4096, 4096, 8, PNG_COLOR_TYPE_RGBA, Bytes(4096 * 4, 5))));
    ASSERT_TRUE(rgba.has_value()) << rgba.error();
    EXPECT_EQ(rgba->rgba.size(), 67'108'864u);
    EXPECT_EQ(rgba->rgba[67'108'863], 5);
    // A row of 4096 one-bit pixels packs into 512 bytes; the result still grows to four bytes a
    // pixel.
    auto grey = capture.decode(write_png(picture(4096, 4096, 1, PNG_COLOR_TYPE_GRAY, Bytes(512, 0xff))));
    ASSERT_TRUE(grey.has_value()) << grey.error();
    EXPECT_EQ(grey->rgba.size(), 67'108'864u);
    EXPECT_EQ(grey->rgba[0], 255);
}

// --- Decoding JPEG ---------------------------------------------------------------------

struct JpegSpec {
    std::uint32_t width = 8;
    std::uint32_t height = 8;
    J_COLOR_SPACE space = JCS_RGB;
    // Must agree with space (1 for grey, 3 for RGB, 4 for CMYK), since jpeg_file sizes the sample
    // buffer from it.
    int components = 3;
    bool progressive = false;
};

// Every sample has the same value, so lossy compression barely moves it and tests can compare with
// a tolerance of 1.
Bytes jpeg_file(const JpegSpec& spec, std::uint8_t value)
{
    return browser::testing::write_jpeg(spec.width, spec.height, spec.space,
        Bytes(std::size_t(spec.width) * spec.height * spec.components, value), spec.progressive);
}

// A datastream of tables only: a JPEG file's segments before its frame, then its end.
Bytes tables_only()
{
    Bytes file = jpeg_file({}, 7);
    Bytes out { 0xFF, 0xD8 };
    // Starts after the two-byte start marker and walks whole segments up to FF C0, the baseline
    // frame header. The default spec is not progressive; a progressive file has FF C2 there
    // instead.
    for (std::size_t at = 2; at + 4 <= file.size() && file[at + 1] != 0xC0;) {
        // The big-endian length counts its own two bytes but not the marker, hence 2 + length for
        // a whole segment: 00 43 is 67, so 69 bytes are copied.
        std::size_t length = std::size_t(file[at + 2]) << 8 | file[at + 3];
        out.insert(out.end(), file.begin() + at, file.begin() + at + 2 + length);
        at += 2 + length;
    }
    out.insert(out.end(), { 0xFF, 0xD9 });
    return out;
}

// The offset of the frame header's marker.
std::size_t frame_header(const Bytes& file)
{
    // Accepts baseline (C0) and progressive (C2) frames. The bound keeps at + 8, the last byte
    // resize_frame writes, inside the file.
    for (std::size_t at = 2; at + 9 < file.size(); ++at)
        if (file[at] == 0xFF && (file[at + 1] == 0xC0 || file[at + 1] == 0xC2))
            return at;
    ADD_FAILURE() << "no frame header";
    return 0;
}

// Sets the frame header's height and width.
void resize_frame(Bytes& file, std::uint16_t width, std::uint16_t height)
{
    std::size_t at = frame_header(file);
    // The marker is followed by a two-byte length and the precision at + 4, then height before
    // width, each high byte first: 4097 is stored as 16, 1.
    file[at + 5] = std::uint8_t(height >> 8);
    file[at + 6] = std::uint8_t(height);
    file[at + 7] = std::uint8_t(width >> 8);
    file[at + 8] = std::uint8_t(width);
}

TEST(DecodeJpeg, GreyAndColourBecomeOpaqueRgba)
{
    struct Case {
        const char* name;
        JpegSpec spec;
    };
    static const Case cases[] = {
        { "grey baseline", { 8, 8, JCS_GRAYSCALE, 1 } },
        { "colour baseline", { 16, 8, JCS_RGB, 3 } },
        { "colour progressive", { 16, 16, JCS_RGB, 3, true } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = capture.decode(jpeg_file(c.spec, 7));
        ASSERT_TRUE(got.has_value()) << got.error();
        EXPECT_EQ(got->width, c.spec.width);
        EXPECT_EQ(got->height, c.spec.height);
        ASSERT_EQ(got->rgba.size(), std::size_t(c.spec.width) * c.spec.height * 4);
        for (std::size_t i = 0; i < got->rgba.size(); i += 4) {
            // The value may drift by one through the lossy coding, but the three channels must
            // stay equal to each other.
            EXPECT_NEAR(got->rgba[i], 7, 1);
            EXPECT_EQ(got->rgba[i + 1], got->rgba[i]);
            EXPECT_EQ(got->rgba[i + 2], got->rgba[i]);
            EXPECT_EQ(got->rgba[i + 3], 255);
        }
        // The general entry point and decode_jpeg called directly must agree on the same file.
        expect_pixels(decode_jpeg(jpeg_file(c.spec, 7)), got->width, got->height, got->rgba);
    }
}

TEST(DecodeJpeg, RefusalsHaveTheirTexts)
{
    expect_failure(capture.decode(jpeg_file({ 8, 8, JCS_CMYK, 4 }, 7)), "unsupported JPEG pixel format CMYK32");
    expect_failure(capture.decode(tables_only()), "JPEG has no header");

    Bytes large = jpeg_file({ 8, 8, JCS_GRAYSCALE, 1 }, 7);
    resize_frame(large, 4097, 4096);
    expect_failure(capture.decode(large), "image is too large to decode");
    // Only the header grows; the scan data still covers 8 x 8 pixels. Success here shows that the
    // size limit is inclusive and that missing scan data does not fail the decode.
    resize_frame(large, 4096, 4096);
    auto exact = capture.decode(large);
    ASSERT_TRUE(exact.has_value()) << exact.error();
    EXPECT_EQ(exact->rgba.size(), 67'108'864u);

    // Samples of 12 bits: a grey picture is 16-bit grey, a colour one the decoder refuses.
    Bytes wide_grey = jpeg_file({ 8, 8, JCS_GRAYSCALE, 1 }, 7);
    // The byte 4 after the marker is the sample precision, normally 8.
    wide_grey[frame_header(wide_grey) + 4] = 12;
    expect_failure(capture.decode(wide_grey), "unsupported JPEG pixel format L16");
    Bytes wide_colour = jpeg_file({ 8, 8, JCS_RGB, 3 }, 7);
    wide_colour[frame_header(wide_colour) + 4] = 12;
    expect_failure(capture.decode(wide_colour), "Unsupported JPEG data precision 12");

    // After FF D8 FF, the decoder's own words.
    auto broken = capture.decode({ 0xFF, 0xD8, 0xFF, 0x00, 0x01 });
    ASSERT_FALSE(broken.has_value());
    EXPECT_FALSE(broken.error().empty());
}

TEST(DecodeJpeg, EndlessScansAreRefused)
{
    Bytes file = jpeg_file({ 16, 16, JCS_RGB, 3, true }, 7);
    // Repeat the last scan (a refinement the decoder tolerates again) many times.
    std::size_t last_scan = 0;
    // Keeps the last match, the start of the final scan. Inside compressed data an FF byte is
    // followed by 00 or a restart marker, so FF DA does not turn up there.
    for (std::size_t at = 2; at + 1 < file.size(); ++at)
        if (file[at] == 0xFF && file[at + 1] == 0xDA)
            last_scan = at;
    ASSERT_GT(last_scan, 0u);
    // Leaves out the two-byte end marker, so that copies can follow one another; a single end
    // marker is added after the last copy.
    Bytes scan(file.begin() + last_scan, file.end() - 2);
    Bytes repeated(file.begin(), file.end() - 2);
    for (int i = 0; i < 300; ++i)
        repeated.insert(repeated.end(), scan.begin(), scan.end());
    repeated.insert(repeated.end(), { 0xFF, 0xD9 });
    expect_failure(capture.decode(repeated), "JPEG has too many scans");
}

// --- Scenes ----------------------------------------------------------------------------

scene::Node box_node(std::uint64_t id, scene::Rect bounds, scene::Color fill)
{
    scene::Node node;
    node.id = id;
    node.bounds = bounds;
    node.primitive.value = scene::Box { fill, scene::Color { 0, 0, 0, 255 }, 1 };
    return node;
}

scene::Scene sample_scene(std::uint32_t width = 64, std::uint32_t height = 40)
{
    scene::Scene s;
    s.width = width;
    s.height = height;
    s.background = { 240, 240, 240, 255 };
    // Node positions do not depend on width and height, so callers can ask for empty or oversized
    // scenes with the same content. Ids 1 and 2 are taken here.
    s.nodes.push_back(box_node(1, { 4, 4, 30, 20 }, { 200, 30, 30, 255 }));
    scene::Node text;
    text.id = 2;
    text.bounds = { 6, 22, 56, 16 };
    text.primitive.value = scene::UiText { "Hello", { 0, 0, 0, 255 }, 12 };
    s.nodes.push_back(text);
    return s;
}

TEST(Scenes, PixelsAndPngShowTheFullRender)
{
    auto s = sample_scene();
    render::Renderer renderer;
    renderer.render_full(s);
    // The reference is a fresh Renderer's full render, so capture must match it byte for byte.
    expect_pixels(capture.pixels(s), 64, 40, renderer.frame());
    auto file = capture.png(s);
    ASSERT_TRUE(file.has_value()) << file.error();
    EXPECT_EQ(libpng_rgba(*file).rgba, renderer.frame());
    // Capturing the same scene twice gives the same file, so nothing carries over from the first
    // call.
    EXPECT_EQ(capture.png(s), file);
}

TEST(Scenes, RefusedScenesAndEmptyFrames)
{
    // The sample uses ids 1 and 2, so the clash is between the two added nodes alone.
    auto twice = sample_scene();
    twice.nodes.push_back(box_node(5, { 0, 0, 2, 2 }, {}));
    twice.nodes.push_back(box_node(5, { 0, 0, 2, 2 }, {}));
    expect_failure(capture.png(twice), "duplicate node id 5");
    expect_failure(capture.pixels(twice), "duplicate node id 5");

    // 4097 * 4096 is 4,096 pixels over 4096 * 4096.
    auto huge = sample_scene(4097, 4096);
    expect_failure(capture.png(huge), "scene dimensions exceed raster bounds");
    expect_failure(capture.pixels(huge), "scene dimensions exceed raster bounds");

    // An empty frame is a valid result as pixels but cannot be a PNG, which has no zero sizes. The
    // error names the side that is zero, unlike the buffer message encode gives for such sizes.
    expect_pixels(capture.pixels(sample_scene(0, 10)), 0, 10, {});
    expect_failure(capture.png(sample_scene(0, 10)), "Zero width not allowed");
    expect_failure(capture.png(sample_scene(10, 0)), "Zero height not allowed");
}

} // namespace
} // namespace hv::world
