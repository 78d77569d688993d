/*
 * Exercises the canvas and its helpers where coordinates and sizes meet their limits: building,
 * reading, writing, pasting and cutting out pixels, joining rectangles and parsing colour text.
 * Several geometry tests start from a canvas whose pixels hold their own coordinates, so an offset
 * wrong by one is visible in the copied colour. Out-of-range requests are expected to clip, clamp
 * or come back empty, while bad sizes and buffers come back as a message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hv/raster/canvas.hpp"

namespace hv::raster {
namespace {

// A canvas whose pixel (x, y) is [x, y, tag, 255], so every copied pixel shows where it
// came from.
Canvas numbered(std::uint32_t width, std::uint32_t height, std::uint8_t tag)
{
    // Coordinates are cut to 8 bits, so pixels are told apart only up to 256 a side.
    Canvas canvas = Canvas::make(width, height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            canvas.set(x, y, Color { std::uint8_t(x), std::uint8_t(y), tag, 255 });
    return canvas;
}

TEST(Canvas, SizeChecksAndTheirMessages)
{
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::size_t bytes;
        std::string result; // "ok" or the message
    };
    // Two limits share one message: a side of 8192 and a count of 4096 * 4096 = 16777216 pixels.
    // 8192 x 2048 meets the count exactly, 8192 x 2049 passes it with both sides allowed. The size
    // is judged before the buffer, so a wrong buffer is reported only for a permitted size.
    const Case cases[] = {
        { "zero height whatever the bytes", 3, 0, 0, "an image needs at least one pixel" },
        { "zero width", 0, 3, 0, "an image needs at least one pixel" },
        { "pixel count names the side limit", 5000, 5000, 0, "5000 x 5000 is larger than the 8192 pixel limit" },
        { "one row past the pixel count", 8192, 2049, 0, "8192 x 2049 is larger than the 8192 pixel limit" },
        { "a side past the limit", 8193, 1, 0, "8193 x 1 is larger than the 8192 pixel limit" },
        { "just over 4096 squared", 4097, 4097, 0, "4097 x 4097 is larger than the 8192 pixel limit" },
        { "exactly the pixel limit", 8192, 2048, std::size_t(8192) * 2048 * 4, "ok" },
        { "a byte short", 2, 2, 15, "pixel buffer does not match the image size" },
        { "a byte over", 2, 2, 17, "pixel buffer does not match the image size" },
        { "exact", 2, 2, 16, "ok" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = Canvas::from_rgba(c.width, c.height, Bytes(c.bytes, 7));
        EXPECT_EQ(canvas ? "ok" : canvas.error(), c.result);
        // check_size sees no buffer, so sizes that fail only for their byte count must pass here.
        auto checked = check_size(c.width, c.height);
        if (c.result == "ok" || c.result.starts_with("pixel buffer"))
            EXPECT_TRUE(checked);
        else
            EXPECT_EQ(checked.error(), c.result);
        if (canvas) {
            EXPECT_EQ(canvas->data, Bytes(c.bytes, 7)); // taken over unchanged
        }
    }
}

TEST(Canvas, MakeAndFilledClampEachSide)
{
    Canvas tiny = Canvas::make(0, 0);
    EXPECT_EQ(tiny.width, 1u);
    EXPECT_EQ(tiny.height, 1u);
    EXPECT_EQ(tiny.data, Bytes(4, 0));

    Canvas wide = Canvas::filled(10000, 3, Color { 1, 2, 3, 4 });
    EXPECT_EQ(wide.width, 8192u);
    EXPECT_EQ(wide.height, 3u);
    EXPECT_EQ(wide.get(8191, 2), (Color { 1, 2, 3, 4 }));
    EXPECT_EQ(wide.data.size(), std::size_t(8192) * 3 * 4);
}

TEST(Canvas, GetClampedAndSet)
{
    Canvas canvas = numbered(4, 5, 9);
    EXPECT_EQ(canvas.get(-1, 0), transparent_black);
    EXPECT_EQ(canvas.get(4, 0), transparent_black);
    EXPECT_EQ(canvas.get(0, 5), transparent_black);
    EXPECT_EQ(canvas.get(3, 4), (Color { 3, 4, 9, 255 }));
    EXPECT_EQ(canvas.get_clamped(-5, 3), canvas.get(0, 3));
    EXPECT_EQ(canvas.get_clamped(4 + 7, 5 + 7), canvas.get(3, 4));
    EXPECT_EQ(canvas.get_clamped(INT32_MIN, INT32_MAX), canvas.get(0, 4));

    Canvas before = canvas;
    canvas.set(-1, 2, Color { 1, 1, 1, 1 });
    canvas.set(2, -1, Color { 1, 1, 1, 1 });
    canvas.set(4, 0, Color { 1, 1, 1, 1 });
    EXPECT_EQ(canvas, before);
    canvas.set(1, 1, Color { 5, 6, 7, 0 });
    EXPECT_EQ(canvas.get(1, 1), (Color { 5, 6, 7, 0 })); // replaced, alpha included
}

TEST(Canvas, PutCopiesOnlyTheOverlap)
{
    Canvas target = Canvas::filled(5, 5, Color { 0, 0, 0, 255 });
    Canvas source = numbered(4, 4, 1);
    // Source pixel (2, 2) lands on (0, 0), so of four columns and rows two remain inside.
    target.put(-2, -2, source);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            Color expected = (x < 2 && y < 2) ? source.get(x + 2, y + 2) : Color { 0, 0, 0, 255 };
            EXPECT_EQ(target.get(x, y), expected) << x << "," << y;
        }
    }

    Canvas untouched = target;
    // The first two miss by touching: x = 5 is one past the last column, and from y = -4 four rows
    // end just above row 0. At INT32_MAX, position plus width does not fit 32 signed bits, so
    // finding the overlap needs wider arithmetic or a test that avoids the sum.
    target.put(5, 0, source);
    target.put(0, -4, source);
    target.put(INT32_MAX, INT32_MAX, source);
    target.put(INT32_MIN, 0, source);
    EXPECT_EQ(target, untouched);

    target.put(3, 4, source); // bottom-right corner: 2 x 1 pixels
    EXPECT_EQ(target.get(3, 4), source.get(0, 0));
    EXPECT_EQ(target.get(4, 4), source.get(1, 0));
    EXPECT_EQ(target.get(2, 4), untouched.get(2, 4));
}

TEST(Canvas, RegionClipsOrGivesNothing)
{
    Canvas canvas = numbered(10, 4, 3);
    // Columns -2, -1 and 0 are asked for and only 0 exists, so the width shrinks to 1.
    auto corner = canvas.region(IRect { -2, 0, 3, 1 });
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->width, 1u);
    EXPECT_EQ(corner->height, 1u);
    EXPECT_EQ(corner->get(0, 0), canvas.get(0, 0));

    auto middle = canvas.region(IRect { 2, 1, 3, 10 });
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->width, 3u);
    EXPECT_EQ(middle->height, 3u);
    EXPECT_EQ(middle->get(2, 2), canvas.get(4, 3));

    EXPECT_FALSE(canvas.region(IRect { 0, 0, 0, 3 }));
    EXPECT_FALSE(canvas.region(IRect { 10, 0, 5, 5 }));
    // Right and bottom edges are exclusive: -5 + 5 = 0 touches the canvas without covering a
    // pixel.
    EXPECT_FALSE(canvas.region(IRect { -5, -5, 5, 5 }));
    // x + w wraps in 32 bits: the right edge lands far left of the canvas.
    EXPECT_FALSE(canvas.region(IRect { INT32_MAX, 0, 10, 1 }));
}

TEST(Canvas, RectangleUnion)
{
    struct Case {
        IRect a, b, expected;
    };
    // An empty rectangle adds nothing, not even its position, so the other comes back unchanged.
    // In the last case x runs from -3 to 1 and y from 0 to 6, giving 4 x 6.
    const Case cases[] = {
        { { 50, 50, 0, 9 }, { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
        { { 1, 2, 3, 4 }, { -7, -7, 5, 0 }, { 1, 2, 3, 4 } },
        { { 0, 0, 2, 2 }, { 5, 5, 1, 1 }, { 0, 0, 6, 6 } },
        { { -3, 4, 2, 2 }, { 0, 0, 1, 1 }, { -3, 0, 4, 6 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IRect::union_of(c.a, c.b), c.expected);
}

TEST(Canvas, ParseHex)
{
    struct Case {
        const char* text;
        std::optional<Color> color;
    };
    // Leading # signs are all dropped, then exactly 6 or 8 hex digits must remain; 6 digits mean
    // alpha 255. "+1a73e" has six characters, so it is the sign that must be refused, which a
    // general number parser might accept.
    const Case cases[] = {
        { "#1a73e8", Color { 0x1a, 0x73, 0xe8, 255 } },
        { "##1A73E880", Color { 0x1a, 0x73, 0xe8, 0x80 } },
        { "1a73e8", Color { 0x1a, 0x73, 0xe8, 255 } },
        { "#00000000", transparent_black },
        { "#fff", std::nullopt },
        { "#12345", std::nullopt },
        { "#1234567", std::nullopt },
        { "#GG0000", std::nullopt },
        { " #1a73e8", std::nullopt },
        { "#1a73e8 ", std::nullopt },
        { "#1a 73e8", std::nullopt },
        { "#+1a73e", std::nullopt },
        { "", std::nullopt },
        { "###", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_hex(c.text), c.color);
    }
}

} // namespace
} // namespace hv::raster
