#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <set>
#include <string>

#include "hv/artwork/artwork.hpp"

namespace hv::artwork {
namespace {

TEST(Artwork, SeedHashAndSineTable)
{
    EXPECT_EQ(seed_hash(""), 0xcbf2990a582fc932u);
    struct Case {
        std::int32_t degrees, sine, cosine;
    };
    constexpr Case cases[] = {
        { 0, 0, 1024 }, { 90, 1024, 0 }, { 180, 0, -1024 }, { 270, -1024, 0 }, { 360, 0, 1024 }, { -90, -1024, 0 }, { 450, 1024, 0 },
        { 30, 512, 885 }, // B(30) = 18432000 / 36000; B(120) = 29491200 / 33300
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(sine(c.degrees), c.sine);
        EXPECT_EQ(cosine(c.degrees), c.cosine);
    }
}

TEST(Artwork, Wedge)
{
    // From 0 to 25: the centre, the rim at 0, 10 and 20, then the rim at 25.
    const auto points = wedge(100, 100, 50, 0, 25);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0], (Point { 100, 100 }));
    EXPECT_EQ(points[1], (Point { 150, 100 }));
    EXPECT_EQ(points.back(), (Point { 100 + cosine(25) * 50 / 1024, 100 + sine(25) * 50 / 1024 }));
    // An empty sweep keeps the centre and the end point; negative angles wrap.
    EXPECT_EQ(wedge(0, 0, 10, 90, 90), (std::vector<Point> { { 0, 0 }, { 0, 10 } }));
    EXPECT_EQ(wedge(0, 0, 10, -90, -80).at(1), (Point { 0, -10 }));
}

TEST(Artwork, SameSeedSameDrawingAndEveryLayoutReached)
{
    EXPECT_EQ(artwork(""), artwork(""));
    EXPECT_EQ(artwork("Blue Train"), artwork("Blue Train"));
    EXPECT_NE(artwork("Blue Train"), artwork("Blue Train "));
    std::set<int> layouts;
    for (int i = 0; i < 200; ++i) {
        const Artwork art = artwork("album " + std::to_string(i));
        SCOPED_TRACE(i);
        layouts.insert(art.layout);
        ASSERT_LE(art.layout, 6);
        EXPECT_FALSE(art.shapes.empty());
        // The bottom colour by layout.
        if (art.layout == 1) {
            EXPECT_EQ(art.bottom, art.top);
        }
        if (art.layout == 0) {
            // A sun, five stripes, and two hills of 9 and 10 vertices.
            ASSERT_EQ(art.shapes.size(), 8u);
            EXPECT_TRUE(std::holds_alternative<Circle>(art.shapes[0]));
            EXPECT_EQ(std::get<Polygon>(art.shapes[6]).points.size(), 9u);
            EXPECT_EQ(std::get<Polygon>(art.shapes[7]).points.size(), 10u);
        }
        if (art.layout == 2) {
            ASSERT_EQ(art.shapes.size(), 5u);
            EXPECT_EQ(std::get<Polygon>(art.shapes[1]).points.size(), 19u);
        }
        // The wash, where the drawing shows the third palette colour (the halftone's
        // disc): darkened on a light picture, mixed into the background on a dark one.
        if (art.layout == 6) {
            const Colour c2 = std::get<Circle>(art.shapes[0]).colour;
            const int red = (art.top.red + art.bottom.red) / 2, green = (art.top.green + art.bottom.green) / 2;
            const int blue = (art.top.blue + art.bottom.blue) / 2;
            const Colour expected = 299 * red + 587 * green + 114 * blue >= 171'000
                ? Colour { std::uint8_t(c2.red * 85 / 100), std::uint8_t(c2.green * 85 / 100), std::uint8_t(c2.blue * 85 / 100), 255 }
                : Colour { std::uint8_t((red * 80 + c2.red * 20) / 100), std::uint8_t((green * 80 + c2.green * 20) / 100),
                      std::uint8_t((blue * 80 + c2.blue * 20) / 100), 255 };
            EXPECT_EQ(art.wash, expected);
        }
    }
    EXPECT_EQ(layouts.size(), 7u);
}

TEST(Rasterize, SizesCornersAndDiscs)
{
    Artwork art;
    art.top = { 0, 0, 0, 255 };
    art.bottom = { 200, 100, 0, 255 };
    EXPECT_EQ(rasterize(art, 0, 0).size(), 4u);
    EXPECT_EQ(rasterize(art, 5000, 0).size(), 1024u * 1024u * 4u);

    // The gradient: sample rows at the quarter points, t = min(row / 2, 1000) / 10.
    const auto plain = rasterize(art, 10, 0);
    for (std::size_t i = 3; i < plain.size(); i += 4)
        EXPECT_EQ(plain[i], 255);
    // Row 0 samples half-units 50 and 150 (t 2 and 7): red (4 + 14) / 2 * 2 / 2.
    EXPECT_EQ(plain[0], (2 * (200 * 2 / 100) + 2 * (200 * 7 / 100)) / 4);

    // A radius past half the side makes a disc: corners transparent, middle opaque.
    const auto disc = rasterize(art, 8, 100);
    EXPECT_EQ(disc[3], 0);
    EXPECT_EQ(disc[(3 * 8 + 3) * 4 + 3], 255);
    EXPECT_LT(disc[(1 * 8 + 1) * 4 + 3], 255);

    // A ring as wide as its radius covers a full disc; a narrower one leaves a hole.
    art.shapes = { Ring { { 500, 500 }, 400, 400, { 255, 255, 255, 255 } } };
    const auto full = rasterize(art, 10, 0);
    EXPECT_EQ(full[(5 * 10 + 5) * 4], 255);
    art.shapes = { Ring { { 500, 500 }, 400, 100, { 255, 255, 255, 255 } } };
    const auto hole = rasterize(art, 10, 0);
    EXPECT_NE(hole[(5 * 10 + 5) * 4], 255);
    EXPECT_EQ(hole[(5 * 10 + 1) * 4], 255);

    // A half-transparent polygon blends over the gradient. Size 4: row 0 samples the
    // half-unit rows 125 and 375, where the background's red is 200 * 6 / 100 and
    // 200 * 18 / 100.
    art.shapes = { Polygon { { { 0, 0 }, { 999, 0 }, { 999, 999 }, { 0, 999 } }, { 255, 255, 255, 128 } } };
    const auto veil = rasterize(art, 4, 0);
    auto over = [](std::uint32_t below) { return (255 * 128 + below * 127) / 255; };
    EXPECT_EQ(veil[0], (2 * over(12) + 2 * over(36)) / 4);
    // Three columns of cells end at design unit 999: the last unit is background.
    art.shapes = { Polygon { { { 0, 0 }, { 999, 0 }, { 999, 1000 }, { 0, 1000 } }, { 255, 255, 255, 255 } } };
    const auto edge = rasterize(art, 1000, 0);
    EXPECT_EQ(edge[(500 * 1000 + 998) * 4], 255);
    EXPECT_NE(edge[(500 * 1000 + 999) * 4 + 1], 255);
}

// HV_ARTWORK_PNG_DIR=<folder>: writes a cover per layout there, to look at.
TEST(Rasterize, WritesCoversToLookAt)
{
    const char* folder = std::getenv("HV_ARTWORK_PNG_DIR");
    if (folder == nullptr)
        GTEST_SKIP() << "set HV_ARTWORK_PNG_DIR to write covers";
    std::set<int> written;
    for (int i = 0; written.size() < 7 && i < 500; ++i) {
        const Artwork art = artwork("album " + std::to_string(i));
        if (!written.insert(art.layout).second)
            continue;
        const auto pixels = rasterize(art, 256, 24);
        const std::string path = std::string(folder) + "/cover_layout" + std::to_string(art.layout) + ".png";
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        image.width = 256;
        image.height = 256;
        image.format = PNG_FORMAT_RGBA;
        ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
    }
}

} // namespace
} // namespace hv::artwork
