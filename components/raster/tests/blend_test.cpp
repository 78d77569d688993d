/*
 * Pins down the blending of one pixel and the drawing of one canvas onto another, byte for byte.
 * Fixed tables and threshold cases check blend::composite, and a sweep compares it with a plain
 * version of the formula written out here. Canvas::draw is then held to composite pixel by pixel,
 * so the two comparisons together tie the drawing loop to the formula. The last tests cover
 * clipping at the canvas edges and the mode names in text and JSON.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "hv/json/testing.hpp"
#include "hv/raster/blend.hpp"
#include "hv/raster/canvas.hpp"

namespace hv::raster {
namespace {

// The loops over modes run through this list, so a mode left out of it is missed by the sweep, the
// draw comparison and the name round trip.
constexpr std::array<BlendMode, 7> all_modes { BlendMode::Normal, BlendMode::Multiply, BlendMode::Screen,
    BlendMode::Overlay, BlendMode::Add, BlendMode::Darken, BlendMode::Lighten };

// Red under Normal in the translucent case: the result alpha is 200 + 128 - (25600 + 127) / 255 =
// 228, and (200 * 25400 + 100 * 7040 + 200 * 25600 + 29070) / 58140 = 188. The alpha is 228 in
// every row because the mode affects only the colour channels.
TEST(Blend, OpaqueAndTranslucentTables)
{
    struct Case {
        BlendMode mode;
        Color opaque;      // [200, 100, 50, 255] over [100, 150, 200, 255]
        Color translucent; // [200, 100, 50, 200] over [100, 150, 200, 128]
    };
    const Case cases[] = {
        { BlendMode::Normal, { 200, 100, 50, 255 }, { 188, 106, 68, 228 } },
        { BlendMode::Multiply, { 78, 59, 39, 255 }, { 134, 88, 63, 228 } },
        { BlendMode::Screen, { 222, 191, 211, 255 }, { 197, 146, 139, 228 } },
        { BlendMode::Overlay, { 157, 127, 167, 255 }, { 169, 118, 120, 228 } },
        { BlendMode::Add, { 255, 250, 250, 255 }, { 212, 172, 156, 228 } },
        { BlendMode::Darken, { 100, 100, 50, 255 }, { 144, 106, 68, 228 } },
        { BlendMode::Lighten, { 200, 150, 200, 255 }, { 188, 128, 134, 228 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(name(c.mode)));
        // The arguments are destination, source, opacity, mode.
        EXPECT_EQ(blend::composite({ 100, 150, 200, 255 }, { 200, 100, 50, 255 }, 255, c.mode), c.opaque);
        EXPECT_EQ(blend::composite({ 100, 150, 200, 128 }, { 200, 100, 50, 200 }, 255, c.mode), c.translucent);
    }
}

// Opacity times source alpha decides visibility: a product of 127 rounds to an effective alpha of
// 0, and 128 rounds to 1.
TEST(Blend, ThresholdsAndTransparentDestinations)
{
    Color destination { 10, 200, 30, 77 };
    for (BlendMode mode : all_modes) {
        SCOPED_TRACE(std::string(name(mode)));
        // Invisible sources leave the destination as it is.
        EXPECT_EQ(blend::composite(destination, { 1, 2, 3, 255 }, 0, mode), destination);
        EXPECT_EQ(blend::composite(destination, { 1, 2, 3, 0 }, 255, mode), destination);
        EXPECT_EQ(blend::composite(destination, { 1, 2, 3, 1 }, 127, mode), destination);
        // At opacity 128 the effective alpha is 1.
        EXPECT_NE(blend::composite(destination, { 1, 2, 3, 1 }, 128, mode), destination);
        // The overlap term (77 + 127) / 255 is 0, so the alpha rises from 77 to 78.
        EXPECT_EQ(blend::composite(destination, { 1, 2, 3, 1 }, 128, mode)[3], 77 + 1 - (77 + 127) / 255);
        // Over alpha 0 the source colour is taken and the mode plays no part.
        EXPECT_EQ(blend::composite({ 90, 90, 90, 0 }, { 10, 20, 30, 255 }, 100, mode), (Color { 10, 20, 30, 100 }));
    }
    // Alpha 128 at opacity 255 and alpha 255 at opacity 128 have the same product, so both calls
    // must give the same colour. Green is 127.5 before the division drops the fraction, hence 127.
    EXPECT_EQ(blend::composite({ 255, 255, 255, 255 }, { 255, 0, 0, 128 }, 255, BlendMode::Normal),
        (Color { 255, 127, 127, 255 }));
    EXPECT_EQ(blend::composite({ 255, 255, 255, 255 }, { 255, 0, 0, 255 }, 128, BlendMode::Normal),
        (Color { 255, 127, 127, 255 }));
}

// The written formula with a division for every pixel: the opaque fast path must give
// the same bytes.
Color reference(Color d, Color s, std::uint32_t o, BlendMode mode)
{
    // Adding 127 before dividing by 255 rounds to the nearest integer; 255 is odd, so there are no
    // ties.
    auto mul = [](std::uint32_t a, std::uint32_t b) { return (a * b + 127) / 255; };
    // The parameters are single channel values and hide the colours s and d of the enclosing
    // function.
    auto b_of = [&](std::uint32_t s, std::uint32_t d) -> std::uint32_t {
        switch (mode) {
        case BlendMode::Normal: return s;
        case BlendMode::Multiply: return mul(s, d);
        case BlendMode::Screen: return s + d - mul(s, d);
        // The upper branch is Screen of s with 2 * d - 255. It starts at d = 128, where that term
        // is 1, so the unsigned subtraction does not wrap.
        case BlendMode::Overlay: return d < 128 ? (2 * d * s + 127) / 255 : s + 2 * d - 255 - (s * (2 * d - 255) + 127) / 255;
        case BlendMode::Add: return std::min<std::uint32_t>(s + d, 255);
        case BlendMode::Darken: return std::min<std::uint32_t>(s, d);
        case BlendMode::Lighten: return std::max<std::uint32_t>(s, d);
        }
        return 0;
    };
    std::uint32_t c = o * s[3];
    // The rounded alpha below would be 0, so the destination is returned untouched, even when it
    // is itself transparent.
    if (c < 128)
        return d;
    std::uint32_t sa = (c + 127) / 255, da = d[3];
    if (da == 0)
        return Color { s[0], s[1], s[2], std::uint8_t(sa) };
    // The weights ws, wd and p stand for source alone, destination alone and both overlapping.
    // Their sum is 255 * (sa + da) - p, while q uses the rounded t, so the two can differ
    // slightly. Adding r, half of q, rounds the quotient to nearest.
    std::uint32_t p = da * sa, t = (p + 127) / 255, ra = sa + da - t, q = 255 * ra, r = q / 2;
    std::uint32_t ws = (255 - da) * sa, wd = (255 - sa) * da;
    Color out;
    // The clamp is needed because t may round up and make q smaller than the sum of the weights.
    // White over white with sa = 128 and da = 1 has weights of 32767 against q = 32640, which
    // gives 256 and would become 0 in a byte.
    for (int k = 0; k < 3; ++k)
        out[k] = std::uint8_t(std::min<std::uint32_t>(255, (s[k] * ws + d[k] * wd + b_of(s[k], d[k]) * p + r) / q));
    out[3] = std::uint8_t(ra);
    return out;
}

TEST(Blend, AgreesWithTheFormulaOnASweep)
{
    for (BlendMode mode : all_modes) {
        SCOPED_TRACE(std::string(name(mode)));
        int mismatches = 0;
        // The inputs depend only on i, so each run and each mode sees the same pairs. The loop
        // stops at five mismatches, as the count only has to differ from 0.
        for (std::uint32_t i = 0; i < 200000 && mismatches < 5; ++i) {
            // A fixed walk over channels, alphas and opacities, opaque destinations often.
            std::uint32_t h = i * 2654435761u;
            Color d { std::uint8_t(h), std::uint8_t(h >> 8), std::uint8_t(h >> 16), std::uint8_t(i % 3 == 0 ? 255 : h >> 24) };
            std::uint32_t g = (i + 17) * 40503u * 2246822519u;
            Color s { std::uint8_t(g), std::uint8_t(g >> 8), std::uint8_t(g >> 16), std::uint8_t(g >> 24) };
            // 7 is odd, so the product modulo 256 passes through all 256 opacities.
            std::uint8_t o = std::uint8_t(i * 7);
            if (blend::composite(d, s, o, mode) != reference(d, s, o, mode))
                ++mismatches;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(Blend, DrawEqualsCompositeOnEveryPixel)
{
    // Opaque rows (the branch-free path) and rows with other alphas, every mode and a
    // few opacities, sources with every alpha.
    Canvas destination = Canvas::make(256, 6), source = Canvas::make(256, 6);
    for (std::uint32_t y = 0; y < 6; ++y) {
        for (std::uint32_t x = 0; x < 256; ++x) {
            std::uint32_t h = (y * 256 + x + 1) * 2654435761u;
            // Rows 0 to 2 are fully opaque and rows 3 to 5 take their alpha from the hash, so both
            // kinds of row meet in one draw.
            std::uint8_t alpha = y < 3 ? 255 : std::uint8_t(h >> 24);
            destination.set(x, y, Color { std::uint8_t(h), std::uint8_t(h >> 8), std::uint8_t(h >> 16), alpha });
            // The alpha wraps modulo 256, so each row of 256 pixels holds every source alpha once,
            // shifted by 7 per row.
            source.set(x, y, Color { std::uint8_t(h >> 5), std::uint8_t(h >> 13), std::uint8_t(h >> 21), std::uint8_t(x + 7 * y) });
        }
    }
    for (BlendMode mode : all_modes) {
        for (std::uint8_t opacity : { 0, 1, 127, 128, 200, 255 }) {
            // The opacity is cast to int because a std::uint8_t would be printed as a character.
            SCOPED_TRACE(::testing::Message() << name(mode) << " " << int(opacity));
            // A fresh copy for each draw: the expected pixels are computed from the unchanged
            // destination.
            Canvas drawn = destination;
            drawn.draw(0, 0, source, mode, opacity);
            int mismatches = 0;
            // Mismatches are counted, so a broken path gives one failure per mode and opacity
            // instead of up to 1,536.
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 256; ++x)
                    mismatches += drawn.get(x, y) != blend::composite(destination.get(x, y), source.get(x, y), opacity, mode);
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST(Blend, DrawClipsToTheOverlap)
{
    Canvas destination = Canvas::filled(4, 4, Color { 0, 0, 0, 255 });
    Canvas source = Canvas::make(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            source.set(x, y, Color { std::uint8_t(10 * x), std::uint8_t(10 * y), 200, 255 });
    // Source pixel (1, 1) lands on (0, 0), and only a 2 by 2 corner of the source falls inside.
    // Add over opaque black returns an opaque source unchanged, so the source pixels can be
    // compared directly.
    destination.draw(-1, -1, source, BlendMode::Add, 255);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            Color expected = (x < 2 && y < 2) ? source.get(x + 1, y + 1) : Color { 0, 0, 0, 255 };
            EXPECT_EQ(destination.get(x, y), expected) << x << "," << y;
        }
    }
    Canvas before = destination;
    // These offsets leave no overlap: just past the right edge, ending just before the left edge
    // (-3 plus the width 3 is 0), and at the largest coordinate, where offset plus width does not
    // fit in 32 bits.
    destination.draw(4, 0, source, BlendMode::Normal, 255);
    destination.draw(-3, 0, source, BlendMode::Normal, 255);
    destination.draw(INT32_MAX, INT32_MAX, source, BlendMode::Normal, 255);
    EXPECT_EQ(destination, before);

    // Every pixel of the overlap goes through composite.
    Canvas half = Canvas::filled(2, 2, Color { 255, 0, 0, 128 });
    // Only the top left pixel of the 2 by 2 source lands on the canvas. Its effective alpha is
    // (200 * 128 + 127) / 255 = 100, so this also checks opacity and mode on a clipped draw.
    destination.draw(3, 3, half, BlendMode::Screen, 200);
    EXPECT_EQ(destination.get(3, 3), blend::composite(before.get(3, 3), Color { 255, 0, 0, 128 }, 200, BlendMode::Screen));
}

TEST(Blend, ModeNamesAndJson)
{
    // Names match exactly: case counts, spaces are not trimmed, and an unknown name gives no
    // value.
    EXPECT_EQ(parse_blend_mode("overlay"), BlendMode::Overlay);
    EXPECT_EQ(parse_blend_mode("Overlay"), std::nullopt);
    EXPECT_EQ(parse_blend_mode(" overlay"), std::nullopt);
    EXPECT_EQ(parse_blend_mode("Multiply"), std::nullopt);
    EXPECT_EQ(parse_blend_mode("dissolve"), std::nullopt);
    for (BlendMode mode : all_modes)
        EXPECT_EQ(parse_blend_mode(name(mode)), mode);

    EXPECT_EQ(json::testing::round_trip<BlendMode>(R"("lighten")"), R"("lighten")");
    // On a failed read the helper returns the message in place of the JSON text. Column 9 is the
    // closing quote of the nine-character input.
    EXPECT_EQ(json::testing::round_trip<BlendMode>(R"("Lighten")"),
        "unknown variant `Lighten`, expected one of `normal`, `multiply`, `screen`, `overlay`, `add`, `darken`, "
        "`lighten` at line 1 column 9");
}

} // namespace
} // namespace hv::raster
