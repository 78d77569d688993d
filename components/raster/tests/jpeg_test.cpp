/*
 * Checks the JPEG encoder at three levels: the tables it derives from the quality, the exact bytes
 * for a single pixel, and whole files decoded by Python's PIL. entropy_data cuts the coded data
 * out of a file so that it can be compared without the headers. The decoding tests write their
 * files to a scratch directory and are skipped when PIL is not installed. Quality is limited to 1
 * to 100, and fully transparent pixels are coded as white.
 */
#include "hv/raster/jpeg.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "hv/json/testing.hpp"
#include "peer.hpp"

namespace hv::raster::jpeg {
namespace {

using testing::hex;
using testing::run_python;
using testing::ScratchDir;

// The entropy-coded data: the bytes between the end of the SOS segment and EOI.
Bytes entropy_data(const Bytes& file)
{
    // Starts after the two SOI bytes. A segment length is big-endian and counts its own two bytes
    // but not the marker, hence the extra 2. The file must end in EOI, since the last two bytes
    // are cut off unseen.
    std::size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        std::uint8_t marker = file[at + 1];
        std::size_t length = (std::size_t(file[at + 2]) << 8) | file[at + 3];
        at += 2 + length;
        if (marker == 0xDA)
            break;
    }
    return Bytes(file.begin() + std::ptrdiff_t(at), file.end() - 2);
}

TEST(RasterJpeg, QuantisationTables)
{
    EXPECT_EQ(quantisation_tables(50)[0][0], 16);
    EXPECT_EQ(quantisation_tables(50)[1][63], 99);
    // Quality 75 halves the entries of quality 50, so the first goes from 16 to 8.
    auto three_quarters = quantisation_tables(75)[0];
    EXPECT_EQ((std::array<int, 4> { three_quarters[0], three_quarters[1], three_quarters[2], three_quarters[3] }),
        (std::array<int, 4> { 8, 6, 5, 8 }));
    // At quality 100 the entries stop at 1, because the encoder divides by them; at quality 1 they
    // stop at 255, the most a one-byte entry can hold.
    for (auto table : quantisation_tables(100))
        for (auto entry : table)
            EXPECT_EQ(entry, 1);
    for (auto table : quantisation_tables(1))
        for (auto entry : table)
            EXPECT_EQ(entry, 255);
    EXPECT_EQ(quantisation_tables(0), quantisation_tables(1));
    EXPECT_EQ(quantisation_tables(200), quantisation_tables(100));
}

TEST(RasterJpeg, OneWhitePixel)
{
    Canvas white = Canvas::filled(1, 1, { 255, 255, 255, 255 });
    Bytes full = encode(white, 50, Subsampling::Full);
    EXPECT_EQ(full.size(), 628u);
    // In bits this is 1110 111111 for a brightness level of 63, 1010 to end the block, 00 00 for
    // each of the two empty colour blocks, and 11 as padding to a whole byte.
    EXPECT_EQ(hex(entropy_data(full)), "EF E8 03");
    Bytes quartered = encode(white, 50, Subsampling::Quartered);
    EXPECT_EQ(quartered.size(), 630u);
    // Quartered colour needs four brightness blocks per unit. The level is coded as a difference
    // from the previous block, so the three further blocks cost 00 1010 each, and the 40 bits fill
    // five bytes without padding. The headers take 625 bytes in both files.
    EXPECT_EQ(hex(entropy_data(quartered)), "EF E8 A2 8A 00");
    EXPECT_EQ(full[0], 0xFF);
    EXPECT_EQ(full[1], 0xD8);
    EXPECT_EQ(full[full.size() - 2], 0xFF);
    EXPECT_EQ(full.back(), 0xD9);
    // A fully transparent pixel is coded as white.
    EXPECT_EQ(encode(Canvas::make(1, 1), 50, Subsampling::Full), full);
}

TEST(RasterJpeg, QualityLimitsAndStuffing)
{
    Canvas canvas = Canvas::make(19, 11);
    for (std::size_t i = 0; i < canvas.data.size(); ++i)
        canvas.data[i] = static_cast<std::uint8_t>(i * 131 % 251);
    EXPECT_EQ(encode(canvas, 0, Subsampling::Full), encode(canvas, 1, Subsampling::Full));
    EXPECT_EQ(encode(canvas, 100, Subsampling::Quartered), encode(canvas, 200, Subsampling::Quartered));
    Bytes data = entropy_data(encode(canvas, 100, Subsampling::Full));
    // A 0xFF inside the coded data would read as the start of a marker, so a zero byte has to
    // follow it.
    for (std::size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] == 0xFF)
            ASSERT_EQ(data[i + 1], 0) << i;
}

TEST(RasterJpeg, SubsamplingJson)
{
    EXPECT_EQ(json::testing::round_trip<Subsampling>(R"("quartered")"), R"("quartered")");
    // A variant may also be an object whose single key is the name, with null or an empty object
    // as the value; it is written back as a plain string.
    EXPECT_EQ(json::testing::round_trip<Subsampling>(R"({"full": null})"), R"("full")");
    EXPECT_EQ(json::testing::round_trip<Subsampling>(R"({"quartered": {}})"), R"("quartered")");
    EXPECT_EQ(json::testing::round_trip_value<Subsampling>(R"({"quartered": {}})"), R"("quartered")");
    EXPECT_EQ(json::testing::round_trip<Subsampling>(R"(3)"), "invalid type: integer `3`, expected variant identifier at line 1 column 1");
    EXPECT_EQ(json::testing::round_trip<Subsampling>(R"("half")"),
        "unknown variant `half`, expected `full` or `quartered` at line 1 column 6");
}

TEST(RasterJpeg, PeerDecodesEveryShape)
{
    ScratchDir dir;
    std::vector<std::string> names;
    int n = 0;
    // The sizes mix canvases smaller than a block, ones that leave partial blocks at the right and
    // bottom, and ones that divide evenly by 16. With four qualities and two samplings that makes
    // 40 files.
    for (auto [width, height] : { std::pair { 1u, 1u }, { 7u, 3u }, { 17u, 9u }, { 64u, 48u }, { 1024u, 768u } }) {
        Canvas canvas = Canvas::make(width, height);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                canvas.set(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                    { static_cast<std::uint8_t>(x * 255 / width), static_cast<std::uint8_t>(y * 255 / height),
                        static_cast<std::uint8_t>((x + y) * 3), static_cast<std::uint8_t>(255 - (x * 7) % 64) });
        for (std::uint8_t quality : { 1, 37, 75, 100 })
            for (Subsampling sampling : { Subsampling::Full, Subsampling::Quartered }) {
                std::string name = fmt::format("f{}.jpg", n++);
                dir.write(name, encode(canvas, quality, sampling));
                names.push_back(fmt::format("('{}', {}, {})", name, width, height));
            }
    }
    // PIL's open reads little more than the header; load forces the full decode, so damaged coded
    // data would raise an error there.
    std::string script = "from PIL import Image\nfiles = [" + fmt::format("{}", fmt::join(names, ", ")) + R"(]
for name, w, h in files:
    image = Image.open(name)
    image.load()
    assert image.size == (w, h), (name, image.size)
    assert image.mode == 'RGB', image.mode
print('ok', len(files))
)";
    std::string out = run_python(dir, script);
    if (out.find("No module named 'PIL'") != std::string::npos)
        GTEST_SKIP() << "PIL is not installed";
    EXPECT_EQ(out, fmt::format("ok {}\n", names.size()));
}

TEST(RasterJpeg, HighQualityIsClose)
{
    ScratchDir dir;
    Canvas smooth = Canvas::make(96, 64);
    // The ranges stay within a byte (190, 189 and 65 to 223), so there are no wrap-around edges,
    // which JPEG reproduces badly.
    for (std::int32_t y = 0; y < 64; ++y)
        for (std::int32_t x = 0; x < 96; ++x)
            smooth.set(x, y, { static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 3), static_cast<std::uint8_t>(128 + x - y), 255 });
    dir.write("smooth.jpg", encode(smooth, 95, Subsampling::Full));
    dir.write("smooth.rgba", smooth.data);
    // Prints the mean absolute error over the colour bytes. Every fourth byte is alpha, which JPEG
    // does not store, so it is left out.
    std::string out = run_python(dir, R"(
from PIL import Image
decoded = Image.open('smooth.jpg').convert('RGBA').tobytes()
original = open('smooth.rgba', 'rb').read()
errors = [abs(a - b) for i, (a, b) in enumerate(zip(decoded, original)) if i % 4 != 3]
print('%.3f' % (sum(errors) / len(errors)))
)");
    if (out.find("No module named 'PIL'") != std::string::npos)
        GTEST_SKIP() << "PIL is not installed";
    // Has to come before stod, which throws on text that is not a number.
    ASSERT_FALSE(out.starts_with("python failed")) << out;
    EXPECT_LT(std::stod(out), 2.0) << out;
}

} // namespace
} // namespace hv::raster::jpeg
