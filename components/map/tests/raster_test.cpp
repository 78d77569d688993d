/*
 * Checks the drawing of maps in two stages: Canvas polygons and polylines pixel by pixel, then
 * rasterize() on small hand-made Maps with one layer each. Shapes are compared as text pictures,
 * colours as RGBA bytes read from the canvas at chosen pixels. Expected values follow from one
 * convention, that a pixel is painted when its centre, half a unit in from its corner, lies in the
 * shape. The last test runs geometry() and rasterize() together and writes a PNG for a person to
 * judge.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <string>

#include "hv/map/raster.hpp"

namespace hv::map {
namespace {

// Colours are packed with red in the highest byte and alpha in the lowest.
constexpr std::uint32_t ink = 0xFF0000FFu; // red
constexpr std::uint32_t paper = 0xFFFFFFFFu;

// The painted pixels of a canvas as rows of '#' (not white) and '.'.
std::vector<std::string> picture(const Canvas& canvas)
{
    std::vector<std::string> rows;
    for (std::uint32_t y = 0; y < canvas.height(); ++y) {
        std::string row;
        // Reads the green byte: ink and paper both have red 255, so the first byte could not tell
        // them apart.
        for (std::uint32_t x = 0; x < canvas.width(); ++x)
            row += canvas.pixels()[(std::size_t(y) * canvas.width() + x) * 4 + 1] == 255 ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

TEST(Canvas, PolygonsSampleCentres)
{
    Canvas square(10, 10, paper);
    // Centres 2.5 to 7.5 lie between 2 and 8, so pixels 2 to 7 are painted and row 8 stays empty.
    square.polygon(std::vector<PixelPoint> { { 2, 2 }, { 8, 2 }, { 8, 8 }, { 2, 8 } }, ink);
    const auto rows = picture(square);
    EXPECT_EQ(rows[1], "..........");
    EXPECT_EQ(rows[2], "..######..");
    EXPECT_EQ(rows[7], "..######..");
    EXPECT_EQ(rows[8], "..........");

    Canvas triangle(6, 5, paper);
    // The slanted edge is x + y = 4. In row 0 the centre (2.5, 0.5) sums to 3 and is painted;
    // (3.5, 0.5) sums to exactly 4 and is not.
    triangle.polygon(std::vector<PixelPoint> { { 0, 0 }, { 4, 0 }, { 0, 4 } }, ink);
    EXPECT_EQ(picture(triangle), (std::vector<std::string> { "###...", "##....", "#.....", "......", "......" }));

    // Too few points draw nothing: two for a polygon, one for a polyline.
    Canvas two(4, 4, paper);
    two.polygon(std::vector<PixelPoint> { { 0, 0 }, { 4, 4 } }, ink);
    two.polyline(std::vector<PixelPoint> { { 1, 1 } }, 3, ink);
    EXPECT_EQ(picture(two), (std::vector<std::string>(4, "....")));
}

TEST(Canvas, PolylinesAreRoundAndNeverThin)
{
    Canvas dot(8, 8, paper);
    // A segment of no length still draws a round dot. With radius 1.5, the centre (4.5, 4.5) is
    // 0.71 away and painted, while (3.5, 4.5) is 1.58 away and is not.
    dot.polyline(std::vector<PixelPoint> { { 5, 5 }, { 5, 5 } }, 3, ink);
    EXPECT_EQ(picture(dot), (std::vector<std::string> { "........", "........", "........", "........", "....##..", "....##..",
                                "........", "........" }));
    struct Case {
        std::uint32_t width;
        const char* row;
    };
    // The line runs along the border between rows 4 and 5, so both rows have centres 0.5 away and
    // are painted even at width 1. The round ends show at width 2: the centre (1.5, 4.5) is 0.71
    // from the end point, within radius 1 but not within 0.5.
    for (const Case c : { Case { 1, "..######.." }, Case { 2, ".########." } }) {
        SCOPED_TRACE(c.width);
        Canvas line(10, 8, paper);
        line.polyline(std::vector<PixelPoint> { { 2, 5 }, { 8, 5 } }, c.width, ink);
        const auto rows = picture(line);
        EXPECT_EQ(rows[3], "..........");
        EXPECT_EQ(rows[4], c.row);
        EXPECT_EQ(rows[5], c.row);
        EXPECT_EQ(rows[6], "..........");
    }
}

TEST(Rasterize, EmptyMapsRoadFillsPinsAndLabels)
{
    // A default map still gives a canvas of one pixel, in the background colour.
    const Canvas empty = rasterize(Map {});
    EXPECT_EQ(empty.pixels(), (std::vector<std::uint8_t> { 0xF2, 0xF0, 0xE9, 255 }));

    // A road of width 2 keeps a white fill of width 1 over its casing.
    Map roads { { layer::Roads { 2, { { { 0, 5 }, { 10, 5 } } } } }, 10, 10 };
    const Canvas r = rasterize(roads);
    auto pixel = [](const Canvas& c, std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = &c.pixels()[(std::size_t(y) * c.width() + x) * 4];
        return std::array<std::uint8_t, 4> { p[0], p[1], p[2], p[3] };
    };
    // The background is off-white, so pure white here can only be the road's fill.
    EXPECT_EQ(pixel(r, 3, 4), (std::array<std::uint8_t, 4> { 0xFF, 0xFF, 0xFF, 255 }));

    // A pin at the edge draws the part of its discs on the canvas.
    Map pin { { layer::Pins { { Pin { "p", "P", 0, 0, PinKind::Plain } } } }, 10, 10 };
    const Canvas p = rasterize(pin);
    // Going right from the pin's centre, the pixels pass a white core, a red ring, a white rim and
    // then the background.
    EXPECT_EQ(pixel(p, 0, 0), (std::array<std::uint8_t, 4> { 0xFF, 0xFF, 0xFF, 255 }));
    EXPECT_EQ(pixel(p, 4, 0), (std::array<std::uint8_t, 4> { 0xD9, 0x30, 0x25, 255 }));
    EXPECT_EQ(pixel(p, 7, 0), (std::array<std::uint8_t, 4> { 0xFF, 0xFF, 0xFF, 255 }));
    EXPECT_EQ(pixel(p, 9, 0), (std::array<std::uint8_t, 4> { 0xF2, 0xF0, 0xE9, 255 }));

    // "Ave" in street style at (10, 20): a plate from (7, 18) to (29, 28), glyphs at 10, 16, 22.
    Map label { { layer::Labels { { Label { "Ave", 10, 20, false, true } } } }, 40, 40 };
    const Canvas l = rasterize(label);
    // White at alpha 220 over the background: 56100 is 220 * 255, and 35 is 255 - 220. For 0xF2
    // this gives (8470 + 56100) / 255 = 253, the fraction cut off.
    const auto plate = std::array<std::uint8_t, 4> { std::uint8_t((35 * 0xF2 + 56100) / 255), std::uint8_t((35 * 0xF0 + 56100) / 255),
        std::uint8_t((35 * 0xE9 + 56100) / 255), 255 };
    const auto text = std::array<std::uint8_t, 4> { 0x5F, 0x63, 0x68, 255 };
    EXPECT_EQ(pixel(l, 7, 18), plate);
    EXPECT_EQ(pixel(l, 29, 28), plate);
    EXPECT_EQ(pixel(l, 6, 18)[0], 0xF2);
    EXPECT_EQ(pixel(l, 30, 28)[0], 0xF2);
    EXPECT_EQ(pixel(l, 29, 29)[0], 0xF2);
    EXPECT_EQ(pixel(l, 12, 20), text); // A's top row 0E: columns 1 to 3
    EXPECT_EQ(pixel(l, 10, 20), plate);
    EXPECT_EQ(pixel(l, 16, 20), plate); // v's first rows are blank, its row 2 is 11
    EXPECT_EQ(pixel(l, 16, 22), text);
    EXPECT_EQ(pixel(l, 23, 22), text); // e's row 2 is 0E
    // An accented letter leaves a blank cell of the advance's width.
    Map accented { { layer::Labels { { Label { "\xc3\xa9" "A", 10, 20, false, false } } } }, 40, 40 };
    const Canvas a = rasterize(accented);
    for (std::uint32_t x = 10; x < 17; ++x)
        EXPECT_EQ(pixel(a, x, 23)[0], plate[0]) << x;
    EXPECT_EQ(pixel(a, 17, 23), (std::array<std::uint8_t, 4> { 0x20, 0x21, 0x24, 255 })); // bold A, row 3 1F
}

// HV_MAP_PNG_DIR=<folder>: writes a rasterised map there, to look at.
void write_png(const Canvas& canvas, const std::string& path)
{
    // Zeroed first because libpng expects the unused fields to be clear. A row stride of 0 means
    // tightly packed rows, which is how the canvas stores its pixels.
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = canvas.width();
    image.height = canvas.height();
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, canvas.pixels().data(), 0, nullptr));
}

TEST(Rasterize, WritesAMapToLookAt)
{
    const char* folder = std::getenv("HV_MAP_PNG_DIR");
    if (folder == nullptr)
        GTEST_SKIP() << "set HV_MAP_PNG_DIR to write a map";
    const std::vector<Place> places {
        { "cafe", "Blue Cup", "1 Oak Ave", "Oak Ave", 52'000, 130'000 },
        { "books", "Paper & Ink", "9 Main Street", "Main Street", 50'500, 134'000 },
        { "park", "City Park", "", "Elm", 54'000, 138'500 },
        { "home", "Home", "3 Hill Road", "Hill Road", 48'800, 128'500 },
    };
    MapRequest request;
    request.places = places;
    request.view = { 47'000, 124'000, 56'000, 142'000 };
    request.width = 640;
    request.height = 400;
    request.selected = "cafe";
    // The ends are the exact positions of "home" and "park", so the route joins two places, with a
    // third one selected.
    request.route = std::pair { Position { 48'800, 128'500 }, Position { 54'000, 138'500 } };
    request.extent = { 47'000, 126'000, 56'000, 140'000 };
    write_png(rasterize(geometry(request)), std::string(folder) + "/map.png");
}

} // namespace
} // namespace hv::map
