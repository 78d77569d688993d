/*
 * Tests the BMP encoder and decoder from three sides: exact bytes and round trips of our own
 * files, exchange with Python's PIL in both directions, and files assembled by hand. The hand-made
 * ones start as a field record that build turns into bytes without checking it, so a test can
 * state lengths, depths or offsets that contradict the data. decoded then folds picture or message
 * into one string that the tables compare. A seeded corruption loop and checks of the
 * little-endian readers close the set.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/raster/bmp.hpp"
#include "peer.hpp"

namespace hv::raster {
namespace {

using testing::hex;
using testing::run_python;
using testing::ScratchDir;

// Low byte first, as BMP stores its numbers, and bits above the sixteenth are dropped: 0x0118
// becomes 18 01.
void put16(Bytes& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put32(Bytes& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A BMP file written field by field, for the shapes no peer writes.
struct Fields {
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t header_length = 40;
    // 0 stands for the full table of the depth: 2 entries at 1 bit, 256 at 8 bits.
    std::uint32_t colours_used = 0;
    std::vector<Color> palette;
    std::optional<std::array<std::uint32_t, 4>> masks; // red, green, blue, alpha
    std::vector<Bytes> rows;                         // in file order, padding included
    // Left empty, it becomes the first byte after header, masks and palette; set, it is written as
    // given, even past the end.
    std::optional<std::uint32_t> pixel_offset;
};

// Builds the info part first, because the pixel offset and file size in front of it depend on its
// final length. Contradictions between fields are written out unchanged, which is how the fault
// tests get their input.
Bytes build(const Fields& fields)
{
    Bytes info;
    put32(info, fields.header_length);
    put32(info, static_cast<std::uint32_t>(fields.width));
    put32(info, static_cast<std::uint32_t>(fields.height));
    put16(info, 1);
    put16(info, fields.bits);
    put32(info, fields.compression);
    put32(info, 0);
    put32(info, 0);
    put32(info, 0);
    put32(info, fields.colours_used);
    put32(info, 0);
    // Forty bytes stand in info here, so masks begin at file offset 54 either way. Four masks fill
    // a 56-byte header exactly, 40 + 16; three after a 40-byte header lie outside its stated
    // length.
    if (fields.masks) {
        // Inside a longer header, or right after a 40-byte one.
        int count = fields.header_length >= 56 ? 4 : 3;
        for (int i = 0; i < count; ++i)
            put32(info, (*fields.masks)[i]);
    }
    // Only ever grows: a 108-byte header with four masks gets 52 zeros, while a 40-byte one
    // followed by three masks is already 52 bytes long and must not be cut.
    if (info.size() < fields.header_length)
        info.resize(fields.header_length, 0);
    for (const Color& c : fields.palette)
        info.insert(info.end(), { c[2], c[1], c[0], 0 });

    Bytes file { 'B', 'M' };
    std::uint32_t offset = fields.pixel_offset.value_or(14 + static_cast<std::uint32_t>(info.size()));
    std::size_t data = 0;
    for (const Bytes& row : fields.rows)
        data += row.size();
    put32(file, static_cast<std::uint32_t>(14 + info.size() + data));
    put32(file, 0);
    put32(file, offset);
    file.insert(file.end(), info.begin(), info.end());
    for (const Bytes& row : fields.rows)
        file.insert(file.end(), row.begin(), row.end());
    return file;
}

// Gives the message on failure, otherwise the size and the RGBA bytes from the top row down, so a
// single comparison covers either outcome.
std::string decoded(const Bytes& file)
{
    auto canvas = bmp::decode(file);
    if (!canvas)
        return canvas.error();
    return fmt::format("{}x{} {}", canvas->width, canvas->height, hex(canvas->data));
}

constexpr Color white { 255, 255, 255, 255 }, black { 0, 0, 0, 255 }, red { 255, 0, 0, 255 }, blue { 0, 0, 255, 255 };

// The expected bytes state a size of 0x3A = 58 and a pixel offset of 0x36 = 54. The last four are
// the row: blue, green, red, then one zero that pads three bytes to a multiple of four.
TEST(Bmp, EncodesOneRedPixel)
{
    EXPECT_EQ(hex(bmp::encode(Canvas::filled(1, 1, red))),
        "42 4D 3A 00 00 00 00 00 00 00 36 00 00 00 28 00 00 00 01 00 00 00 01 00 00 00 01 00 18 00 00 00 00 00 04 "
        "00 00 00 C4 0E 00 00 C4 0E 00 00 00 00 00 00 00 00 00 00 00 00 FF 00");
    Bytes clear = bmp::encode(Canvas::make(1, 1));
    EXPECT_EQ(clear.size(), 58u);
    EXPECT_EQ(hex(Bytes(clear.begin() + 54, clear.end())), "FF FF FF 00");
}

TEST(Bmp, RoundTripLaysPixelsOverWhite)
{
    Canvas canvas = Canvas::make(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            canvas.set(x, y, Color { std::uint8_t(50 * x), std::uint8_t(100 * y), 33, 255 });
    EXPECT_EQ(bmp::decode(bmp::encode(canvas)), canvas);

    canvas.set(2, 1, Color { 100, 0, 200, 128 });
    Canvas back = HV_MUST(bmp::decode(bmp::encode(canvas)));
    // Blends over white in integers, with 127 added to round to nearest. At alpha 128, 100 gives
    // (12800 + 32385 + 127) / 255 = 177, 0 gives 127 and 200 gives 227.
    auto over = [](std::uint32_t c, std::uint32_t a) { return std::uint8_t((c * a + 255 * (255 - a) + 127) / 255); };
    EXPECT_EQ(back.get(2, 1), (Color { over(100, 128), over(0, 128), over(200, 128), 255 }));
}

TEST(Bmp, PilReadsOurFiles)
{
    ScratchDir dir;
    Canvas canvas = Canvas::make(7, 4); // rows of 21 bytes, padded to 24
    std::string expected;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 7; ++x) {
            Color c { std::uint8_t(30 * x), std::uint8_t(60 * y), std::uint8_t(x * y * 9), std::uint8_t(255 - 40 * x) };
            canvas.set(x, y, c);
            for (int k = 0; k < 3; ++k)
                expected += fmt::format("{:02x}", (c[k] * c[3] + 255 * (255 - c[3]) + 127) / 255);
        }
    }
    dir.write("ours.bmp", bmp::encode(canvas));
    std::string out = run_python(dir, R"(
from PIL import Image
image = Image.open("ours.bmp")
print(image.format, image.mode, image.size, image.tobytes().hex())
)");
    EXPECT_EQ(out, "BMP RGB (7, 4) " + expected + "\n");
}

TEST(Bmp, ReadsPilsFiles)
{
    ScratchDir dir;
    // The script prints what PIL reads back from each saved file, not the source image, so colours
    // lost in the conversion to 1 or 8 bits do not count as differences. At width 13 the row
    // lengths are 2, 13, 39 and 52 bytes, and the first three need padding.
    std::string out = run_python(dir, R"(
from PIL import Image
w, h = 13, 5
image = Image.new("RGB", (w, h))
image.putdata([((x * 19) % 256, (y * 50) % 256, (x * y * 7) % 256) for y in range(h) for x in range(w)])
files = {
    "1": image.convert("1"),
    "8": image.convert("P", palette=Image.ADAPTIVE, colors=40),
    "8grey": image.convert("L"),
    "24": image,
    "32": image.convert("RGBA"),
}
for name, picture in files.items():
    picture.save(f"{name}.bmp")
    again = Image.open(f"{name}.bmp")
    print(name, again.convert("RGBA").tobytes().hex())
)");
    ASSERT_FALSE(out.starts_with("python failed")) << out;
    std::istringstream lines(out);
    std::string name, pixels;
    int files = 0;
    while (lines >> name >> pixels) {
        SCOPED_TRACE(name);
        ++files;
        auto canvas = bmp::decode(dir.read(name + ".bmp"));
        ASSERT_TRUE(canvas) << canvas.error();
        EXPECT_EQ(canvas->width, 13u);
        EXPECT_EQ(canvas->height, 5u);
        std::string ours;
        for (std::uint8_t b : canvas->data)
            ours += fmt::format("{:02x}", b);
        EXPECT_EQ(ours, pixels);
    }
    // Guards against empty or shortened output, with which the loop would pass without checking
    // every depth.
    EXPECT_EQ(files, 5);
}

TEST(Bmp, ReadsHandMadeFiles)
{
    // Pixels are taken from the high bits of a byte down: 0x21 at 4 bits names entry 2, then 1,
    // and at 1 bit 0xA0 starts 1, 0, 1. Whole 16-bit pixels are little-endian, so FF 7F is 0x7FFF,
    // white in 5-5-5. In 5-6-5, 0x0400 holds green 32, and 32 * 255 / 63 rounds to 130, or 0x82.
    const struct Case {
        const char* name;
        Fields fields;
        // What decoded must return. With the split mask 0x05, two set bits give a maximum of 3, so
        // the value 5 scales past 255 and is clamped to FF; 2 of 3 under 0x0300 gives AA. A mask
        // of zero reads as 255, for blue as well as alpha.
        std::string result;
    } cases[] = {
        { "4-bit palette, odd width",
            Fields { .width = 3, .height = 1, .bits = 4, .colours_used = 3, .palette = { black, red, blue }, .rows = { { 0x21, 0x00, 0, 0 } } },
            "3x1 00 00 FF FF FF 00 00 FF 00 00 00 FF" },
        { "1-bit, field 0 reads two entries",
            Fields { .width = 9, .height = 1, .bits = 1, .palette = { black, white }, .rows = { { 0xA0, 0x80, 0, 0 } } },
            "9x1 FF FF FF FF 00 00 00 FF FF FF FF FF 00 00 00 FF 00 00 00 FF 00 00 00 FF 00 00 00 FF 00 00 00 FF FF FF FF FF" },
        { "16-bit 5-5-5 without masks",
            Fields { .width = 2, .height = 1, .bits = 16, .rows = { { 0xFF, 0x7F, 0x1F, 0x00 } } }, "2x1 FF FF FF FF 00 00 FF FF" },
        { "16-bit 5-6-5 masks: green 32 of 63 is 130",
            Fields { .width = 1, .height = 1, .bits = 16, .compression = 3, .masks = { { 0xF800, 0x07E0, 0x001F, 0 } },
                .rows = { { 0x00, 0x04, 0, 0 } } },
            "1x1 00 82 00 FF" },
        { "32-bit masks with alpha in a longer header",
            Fields { .width = 1, .height = 1, .bits = 32, .compression = 3, .header_length = 108,
                .masks = { { 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000 } }, .rows = { { 0x30, 0x20, 0x10, 0x80 } } },
            "1x1 10 20 30 80" },
        { "32-bit masks in a 40-byte header: no alpha mask",
            Fields { .width = 1, .height = 1, .bits = 32, .compression = 3,
                .masks = { { 0x0000FF00, 0x00FF0000, 0xFF000000, 0 } }, .rows = { { 0x00, 0x11, 0x22, 0x33 } } },
            "1x1 11 22 33 FF" },
        { "32-bit masks not contiguous: clamped",
            Fields { .width = 1, .height = 1, .bits = 32, .compression = 3, .masks = { { 0x05, 0x0300, 0, 0 } },
                .rows = { { 0x05, 0x02, 0, 0 } } },
            "1x1 FF AA FF FF" },
        { "32-bit full-width mask",
            Fields { .width = 1, .height = 1, .bits = 32, .compression = 3, .masks = { { 0xFFFFFFFF, 0x80000000, 0x1, 0 } },
                .rows = { { 0x00, 0x00, 0x00, 0x80 } } },
            "1x1 80 FF 00 FF" },
        { "32-bit without compression: fourth byte ignored",
            Fields { .width = 1, .height = 1, .bits = 32, .rows = { { 1, 2, 3, 0 } } }, "1x1 03 02 01 FF" },
        { "bottom-up", Fields { .width = 1, .height = 2, .rows = { { 1, 1, 1, 0 }, { 2, 2, 2, 0 } } }, "1x2 02 02 02 FF 01 01 01 FF" },
        { "top-down", Fields { .width = 1, .height = -2, .rows = { { 1, 1, 1, 0 }, { 2, 2, 2, 0 } } }, "1x2 01 01 01 FF 02 02 02 FF" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoded(build(c.fields)), c.result);
    }

    // Colours used above 256 reads 256 entries, as does 0 for 8 bits: index 255 names the last.
    std::vector<Color> palette(256, black);
    palette[255] = red;
    for (std::uint32_t used : { 300u, 0u }) {
        Bytes file = build(Fields { .width = 1, .height = 1, .bits = 8, .colours_used = used, .palette = palette, .rows = { { 255, 0, 0, 0 } } });
        EXPECT_EQ(decoded(file), "1x1 FF 00 00 FF");
        palette.pop_back(); // one entry short: the palette ends in the pixel data
        // 255 entries are 1020 bytes where 1024 are needed, and with no rows the file stops there.
        // A four-byte row would make up exactly the missing length and hide the gap.
        Bytes cut = build(Fields { .width = 1, .height = 1, .bits = 8, .colours_used = used, .palette = palette, .rows = {} });
        EXPECT_EQ(decoded(cut), "the bitmap palette ends early");
        palette.push_back(red);
    }
}

// Several of these files have more than one fault, and the expected message shows which check
// comes first. Reordering the checks in the decoder changes the answers here.
TEST(Bmp, FaultsInOrder)
{
    Bytes bm_and_ten { 'B', 'M' };
    bm_and_ten.resize(12, 0);
    Bytes os2 = build(Fields {});
    // Byte 14 is the low byte of the header length, so 40 becomes 12, the length of the OS/2
    // header.
    os2[14] = 12;
    Bytes no_width = build(Fields { .width = 0 });
    // Ends right after the compression field. The width is refused although the rest of the header
    // is missing, so it is checked before the later fields are needed.
    no_width.resize(34);
    Bytes short_count = build(Fields {});
    // The bit count sits at bytes 28 and 29; this cut leaves half of it.
    short_count.resize(29);
    Bytes no_colours_used = build(Fields { .bits = 8 });
    no_colours_used.resize(48);
    Bytes cut_masks = build(Fields { .bits = 16, .compression = 3, .masks = { { 0xF800, 0x07E0, 0x001F, 0 } } });
    // Masks start at byte 54, so red survives whole and green loses its upper half.
    cut_masks.resize(60);

    // The 2-bit cases show the order: with four palette entries and a row the depth is refused,
    // with the row or an entry missing that fault is reported instead. A height of -2^31 has no
    // positive counterpart in 32 signed bits, so its magnitude 2147483648 needs a wider or
    // unsigned type. In the last case the top bit of 0x80 asks for entry 1 of a one-entry palette.
    const struct Case {
        const char* name;
        Bytes file;
        std::string result;
    } cases[] = {
        { "one byte", { 'B' }, "not a bitmap" },
        { "another signature", { 'B', 'A', 0, 0 }, "not a bitmap" },
        { "BM and ten bytes", bm_and_ten, "the bitmap ends early" },
        { "an OS/2 header", os2, "OS/2 bitmaps are not supported" },
        { "no bit count", short_count, "the bitmap ends early" },
        { "34 bytes and width 0", no_width, "the bitmap has no width" },
        { "a negative width", build(Fields { .width = -4 }), "the bitmap has no width" },
        { "height 0", build(Fields { .height = 0 }), "an image needs at least one pixel" },
        { "width 9000", build(Fields { .width = 9000 }), "9000 x 1 is larger than the 8192 pixel limit" },
        { "height -2^31", build(Fields { .height = INT32_MIN }), "1 x 2147483648 is larger than the 8192 pixel limit" },
        { "4097 x -4097", build(Fields { .width = 4097, .height = -4097 }), "4097 x 4097 is larger than the 8192 pixel limit" },
        { "no colours-used field", no_colours_used, "the bitmap ends early" },
        { "a palette cut short", build(Fields { .bits = 1, .palette = { black } }), "the bitmap palette ends early" },
        { "masks cut short", cut_masks, "the bitmap ends early" },
        { "run-length compression", build(Fields { .bits = 8, .compression = 1 }), "compressed bitmaps are not supported" },
        { "masks with 24 bits", build(Fields { .compression = 3 }), "compressed bitmaps are not supported" },
        { "2-bit: palette and first row first, then the count",
            build(Fields { .bits = 2, .palette = { black, white, red, blue }, .rows = { { 0, 0, 0, 0 } } }), "2-bit bitmaps are not supported" },
        { "2-bit without its first row", build(Fields { .bits = 2, .palette = { black, white, red, blue } }),
            "the bitmap's pixels end early" },
        { "2-bit with a short palette", build(Fields { .bits = 2, .palette = { black, white, red } }),
            "the bitmap palette ends early" },
        { "64-bit", build(Fields { .bits = 64, .rows = { Bytes(8, 0) } }), "64-bit bitmaps are not supported" },
        { "0-bit", build(Fields { .bits = 0, .palette = { black }, .rows = { Bytes(4, 0) } }), "0-bit bitmaps are not supported" },
        { "a second row missing", build(Fields { .height = 2, .rows = { { 1, 1, 1, 0 } } }), "the bitmap's pixels end early" },
        { "pixel offset past the end", build(Fields { .rows = { { 1, 1, 1, 0 } }, .pixel_offset = 0xFFFFFFFF }),
            "the bitmap's pixels end early" },
        { "huge height, no rows", build(Fields { .width = 4096, .height = -4096 }), "the bitmap's pixels end early" },
        { "an index past the palette", build(Fields { .bits = 1, .colours_used = 1, .palette = { black }, .rows = { { 0x80, 0, 0, 0 } } }),
            "a pixel names a missing colour" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoded(c.file), c.result);
    }
}

TEST(Bmp, SurvivesCorruptedFiles)
{
    // Header fields, palettes and sizes overwritten at random: every result is a canvas
    // within the limits or one of the messages.
    std::vector<Bytes> files { bmp::encode(Canvas::filled(6, 5, red)),
        build(Fields { .width = 9, .height = -3, .bits = 4, .palette = { black, red, blue }, .rows = std::vector<Bytes>(3, Bytes(8, 0x12)) }),
        build(Fields { .width = 2, .height = 2, .bits = 32, .compression = 3, .header_length = 56,
            .masks = { { 0xFF, 0xFF00, 0xFF0000, 0xFF000000 } }, .rows = std::vector<Bytes>(2, Bytes(8, 0x77)) }) };
    std::mt19937 random(99);
    for (int round = 0; round < 20000; ++round) {
        Bytes file = files[random() % files.size()];
        for (int k = 0, changes = 1 + random() % 3; k < changes; ++k) {
            // The first 70 bytes cover both headers of every sample, and in the third also its
            // masks, as 14 + 56 = 70.
            std::size_t at = random() % std::min<std::size_t>(file.size(), 70);
            file[at] = random() % 4 == 0 ? 0xFF : std::uint8_t(random());
        }
        if (random() % 4 == 0)
            file.resize(random() % file.size());
        auto canvas = bmp::decode(file);
        if (canvas) {
            ASSERT_TRUE(check_size(canvas->width, canvas->height));
            ASSERT_EQ(canvas->data.size(), std::size_t(canvas->width) * canvas->height * 4);
        } else {
            ASSERT_FALSE(canvas.error().empty());
        }
    }
}

TEST(Bmp, ByteReaders)
{
    Bytes bytes(30, 0);
    bytes[28] = 0x18;
    bytes[29] = 0x01;
    bytes[26] = 0x44;
    // Without an offset u16le reads at 28, where the bit count of a bitmap lies: 18 01 gives
    // 0x0118.
    EXPECT_EQ(bmp::u16le(bytes), 0x0118);
    EXPECT_EQ(bmp::u32le(bytes, 26), 0x01180044u);
    EXPECT_EQ(bmp::u32le(bytes, 27).error(), "the bitmap ends early");
    // Adding 4 to this offset wraps round to 3 in 64 bits, so a bounds check written as offset + 4
    // <= size would accept it.
    EXPECT_EQ(bmp::u32le(bytes, ~std::uint64_t(0)).error(), "the bitmap ends early");
    bytes.pop_back();
    EXPECT_EQ(bmp::u16le(bytes).error(), "the bitmap ends early");
}

} // namespace
} // namespace hv::raster
