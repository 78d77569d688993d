// The colour glyph painter: its trigonometry, filler, colour lines, composite modes and
// canvas stacks on small hand-checked cases, and real emoji of the embedded face.
#include <gtest/gtest.h>

#include <cmath>

#include "hv/render/colr.hpp"
#include "hv/render/renderer.hpp"
#include "hv/render/text_mask.hpp"

namespace hv::render::colr {
namespace {

std::vector<Segment> polygon(std::initializer_list<Point> points)
{
    std::vector<Segment> out;
    const std::vector<Point> p(points);
    for (std::size_t i = 0; i < p.size(); ++i)
        out.push_back({ p[i], p[(i + 1) % p.size()] });
    return out;
}

TEST(ColrTrig, PolynomialValuesAndReductions)
{
    struct Case {
        const char* name;
        float half_turns;
        float sin, cos;
    };
    const Case cases[] = {
        { "zero", 0.0f, 0.0f, 1.0f },
        { "quarter turn is not exactly 1 and 0", 0.5f, 1.0000036f, 0.0000247f },
        { "folded past a quarter", 0.75f, 0.7071068f, -0.7071068f },
        { "a full turn back to zero", 2.0f, 0.0f, 1.0f },
        { "negative, folded", -0.75f, -0.7071068f, -0.7071068f },
        { "half turn", 1.0f, 0.0f, -1.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SinCos sc = sin_cos(c.half_turns);
        EXPECT_NEAR(sc.sin, c.sin, 2e-6f);
        EXPECT_NEAR(sc.cos, c.cos, 2e-6f);
    }
    // The reduction is exact: a turn added changes nothing at all.
    EXPECT_EQ(sin_cos(0.375f).sin, sin_cos(2.375f).sin);
    EXPECT_EQ(sin_cos(0.375f).cos, sin_cos(-1.625f).cos);
}

TEST(ColrTrig, ArctangentQuadrants)
{
    struct Case {
        float x, y, angle;
    };
    const Case cases[] = {
        { 1, 0, 0.0f }, { 1, 1, 0.7853982f }, { 0, 1, 1.5707964f }, { -1, 1, 2.3561945f },
        { -1, 0, 3.1415927f }, { -1, -1, -2.3561945f }, { 0, -1, -1.5707964f }, { 1, -1, -0.7853982f },
        { 1, 0.5f, 0.4636476f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_NEAR(arctangent(c.x, c.y), c.angle, 1e-4f);
    }
}

TEST(ColrFill, CoverageOfSimplePolygons)
{
    // A square on pixel edges covers whole pixels; a half-pixel offset halves the edges.
    const std::vector<std::uint8_t> square = fill(polygon({ { 1, 1 }, { 3, 1 }, { 3, 3 }, { 1, 3 } }), 4, 4);
    const std::vector<std::uint8_t> expected_square = { 0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 0, 0, 0 };
    EXPECT_EQ(square, expected_square);

    const std::vector<std::uint8_t> shifted = fill(polygon({ { 0.5f, 0 }, { 2.5f, 0 }, { 2.5f, 1 }, { 0.5f, 1 } }), 3, 1);
    EXPECT_EQ(shifted, (std::vector<std::uint8_t> { 128, 255, 128 }));

    // Reversed orientation fills the same; a hole wound the other way is empty;
    // a second copy wound the same way stays at full coverage (non-zero rule).
    const auto outer = polygon({ { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } });
    const auto reversed = polygon({ { 0, 0 }, { 0, 4 }, { 4, 4 }, { 4, 0 } });
    EXPECT_EQ(fill(outer, 4, 4), fill(reversed, 4, 4));
    std::vector<Segment> holed = outer;
    for (const Segment& s : polygon({ { 1, 1 }, { 1, 3 }, { 3, 3 }, { 3, 1 } }))
        holed.push_back(s);
    std::vector<std::uint8_t> ring(16, 255);
    ring[5] = ring[6] = ring[9] = ring[10] = 0;
    EXPECT_EQ(fill(holed, 4, 4), ring);
    std::vector<Segment> doubled = outer;
    doubled.insert(doubled.end(), outer.begin(), outer.end());
    EXPECT_EQ(fill(doubled, 4, 4), std::vector<std::uint8_t>(16, 255));

    // A triangle: the diagonal pixels are half covered, the corner ones full or empty.
    const std::vector<std::uint8_t> triangle = fill(polygon({ { 0, 0 }, { 2, 0 }, { 0, 2 } }), 2, 2);
    EXPECT_EQ(triangle[0], 255);
    EXPECT_EQ(triangle[3], 0);
    EXPECT_NEAR(triangle[1], 128, 8);
    EXPECT_NEAR(triangle[2], 128, 8);

    // A shape far larger than the grid covers all of it (long edges take the wide path).
    EXPECT_EQ(fill(polygon({ { -1e12f, -1e12f }, { 1e12f, -1e12f }, { 1e12f, 1e12f }, { -1e12f, 1e12f } }), 2, 2),
        std::vector<std::uint8_t>(4, 255));

    // Outside the grid and not-a-number coordinates neither crash nor paint.
    EXPECT_EQ(fill(polygon({ { -10, -10 }, { -5, -10 }, { -5, -5 } }), 2, 2), std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(fill(polygon({ { NAN, 0 }, { 1, NAN }, { 1, 1 } }), 2, 2).size(), 4u);
}

TEST(ColrLine, ExtendModesAndHardStops)
{
    const ColorStop black_white[] = { { 0, 0, 0, 0, 255 }, { 1, 255, 255, 255, 255 } };
    struct Case {
        const char* name;
        Extend extend;
        float t, grey;
    };
    const Case cases[] = {
        { "pad before", Extend::pad, -0.5f, 0.0f },
        { "pad after", Extend::pad, 1.25f, 1.0f },
        { "middle", Extend::pad, 0.5f, 0.5f },
        { "repeat", Extend::repeat, 1.25f, 0.25f },
        { "repeat below", Extend::repeat, -0.25f, 0.75f },
        { "reflect", Extend::reflect, 1.25f, 0.75f },
        { "reflect below", Extend::reflect, -0.25f, 0.25f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rgba colour = ColorLine(black_white, c.extend).at(c.t);
        EXPECT_NEAR(colour.r, c.grey, 1e-6f);
        EXPECT_EQ(colour.a, 1.0f);
    }

    // Stops come premultiplied and sorted; a hard stop switches at once.
    const ColorStop hard[] = { { 1, 0, 0, 255, 255 }, { 0.5f, 0, 255, 0, 255 }, { 0, 255, 0, 0, 128 },
        { 0.5f, 0, 0, 0, 0 } };
    const ColorLine line(hard, Extend::pad);
    EXPECT_NEAR(line.at(0).r, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(line.at(0.5f), (Rgba { 0, 1, 0, 1 })) << "the first pair containing t is the hard stop";
    EXPECT_EQ(line.at(0.75f), (Rgba { 0, 0, 0.5f, 0.5f }));

    const ColorStop one[] = { { 0.3f, 10, 20, 30, 255 } };
    EXPECT_EQ(ColorLine(one, Extend::repeat).at(7.0f), ColorLine(one, Extend::pad).at(-3.0f));
    EXPECT_EQ(ColorLine({}, Extend::pad).at(0.5f), Rgba {});
    EXPECT_EQ(ColorLine(black_white, Extend::pad).at(NAN), Rgba {});
}

TEST(ColrComposite, ModeFormulasOnPixelPairs)
{
    const Rgba s { 0.4f, 0.2f, 0.0f, 0.5f };  // premultiplied (0.8, 0.4, 0) at half alpha
    const Rgba d { 0.0f, 0.3f, 0.6f, 0.75f }; // (0, 0.4, 0.8) at three quarters
    struct Case {
        std::uint8_t mode;
        Rgba expected;
    };
    const Case cases[] = {
        { 0, { 0, 0, 0, 0 } },
        { 1, s },
        { 2, d },
        { 3, { 0.4f, 0.35f, 0.3f, 0.875f } },
        { 4, { 0.1f, 0.35f, 0.6f, 0.875f } },
        { 5, { 0.3f, 0.15f, 0.0f, 0.375f } },
        { 6, { 0.0f, 0.15f, 0.3f, 0.375f } },
        { 7, { 0.1f, 0.05f, 0.0f, 0.125f } },
        { 8, { 0.0f, 0.15f, 0.3f, 0.375f } },
        { 9, { 0.3f, 0.3f, 0.3f, 0.75f } },
        { 10, { 0.1f, 0.2f, 0.3f, 0.5f } },
        { 11, { 0.1f, 0.2f, 0.3f, 0.5f } },
        { 12, { 0.4f, 0.5f, 0.6f, 1.0f } },
        // Multiply: s(1-da) + d(1-sa) + sa·da·Sc·Dc.
        { 23, { 0.1f, 0.05f + 0.15f + 0.375f * 0.16f, 0.3f, 0.875f } },
        // Darken takes the smaller unpremultiplied colour.
        { 15, { 0.1f, 0.05f + 0.15f + 0.375f * 0.4f, 0.3f, 0.875f } },
        // Screen of 0.8 and 0 is 0.8.
        { 13, { 0.1f + 0.375f * 0.8f, 0.05f + 0.15f + 0.375f * 0.64f, 0.3f + 0.375f * 0.8f, 0.875f } },
        // Difference.
        { 21, { 0.1f + 0.375f * 0.8f, 0.2f, 0.3f + 0.375f * 0.8f, 0.875f } },
        // Hue and the other non-separable modes draw like source over.
        { 24, { 0.4f, 0.35f, 0.3f, 0.875f } },
        { 27, { 0.4f, 0.35f, 0.3f, 0.875f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        const Rgba r = composite(c.mode, s, d);
        EXPECT_NEAR(r.r, c.expected.r, 1e-6f);
        EXPECT_NEAR(r.g, c.expected.g, 1e-6f);
        EXPECT_NEAR(r.b, c.expected.b, 1e-6f);
        EXPECT_NEAR(r.a, c.expected.a, 1e-6f);
    }
    // Plus saturates per channel; colour dodge and burn at their limits.
    EXPECT_EQ(composite(12, { 0.8f, 0, 0, 0.8f }, { 0.7f, 0, 0, 0.7f }).r, 1.0f);
    EXPECT_NEAR(composite(17, { 1, 1, 1, 1 }, { 0.5f, 0, 0.5f, 1 }).r, 1.0f, 1e-6f);
    EXPECT_NEAR(composite(17, { 1, 1, 1, 1 }, { 0.5f, 0, 0.5f, 1 }).g, 0.0f, 1e-6f);
    EXPECT_NEAR(composite(18, { 0, 0, 0, 1 }, { 1, 0.5f, 0, 1 }).r, 1.0f, 1e-6f);
    EXPECT_NEAR(composite(18, { 0, 0, 0, 1 }, { 1, 0.5f, 0, 1 }).g, 0.0f, 1e-6f);
}

TEST(ColrFlatten, CurveSubdivision)
{
    std::vector<Segment> path;
    Flatten flat(path, Affine {});
    flat.move_to({ 0, 0 });
    flat.quad_to({ 5, 0 }, { 10, 0 }); // control point on the chord's middle
    EXPECT_EQ(path.size(), 1u);
    flat.curve_to({ 1000, 1000 }, { -1000, 1000 }, { 0, 0 }); // very bent
    EXPECT_EQ(path.size(), 1u + 24u);
    path.clear();
    Flatten open(path, Affine { 2, 0, 0, 2, 1, 1 });
    open.move_to({ 0, 0 });
    open.line_to({ 1, 0 });
    open.line_to({ 1, 1 });
    open.move_to({ 5, 5 }); // closes the first contour
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path[1].to, (Point { 3, 3 }));
    EXPECT_EQ(path[2].to, (Point { 1, 1 }));
}

TEST(ColrCanvas, StacksAndPaints)
{
    Canvas canvas(4, 4, Affine { 1, 0, 0, -1, 0, 4 }, [](std::uint32_t, Flatten& f) {
        f.move_to({ 0, 0 });
        f.line_to({ 2, 0 });
        f.line_to({ 2, 2 });
        f.line_to({ 0, 2 });
    });
    // Pops on a fresh canvas change nothing.
    canvas.pop_transform();
    canvas.pop_clip();
    canvas.pop_layer();
    EXPECT_EQ(canvas.transform(), (Affine { 1, 0, 0, -1, 0, 4 }));
    EXPECT_EQ(canvas.layer_count(), 1u);

    // A rotation by half a turn uses the polynomial values, not exact ones.
    canvas.push_rotate(0.5f);
    EXPECT_NEAR(canvas.transform().a, 0.0000247f, 1e-7f);
    EXPECT_NEAR(canvas.transform().b, -1.0000036f, 1e-6f); // the base flips y
    canvas.pop_transform();

    // A glyph clip (the bottom-left quarter in canvas pixels) and a solid paint.
    canvas.outline_glyph(1);
    canvas.push_clip();
    canvas.paint(Solid { 255, 0, 0, 255 });
    // A singular transform: gradients paint nothing, solids still do.
    canvas.push_scale(0, 0);
    const ColorStop stops[] = { { 0, 0, 0, 255, 255 } };
    canvas.paint(LinearGradient { { 0, 0 }, { 1, 0 }, { 0, 1 }, ColorLine(stops, Extend::pad) });
    canvas.pop_transform();
    canvas.pop_clip();
    const std::span<const Rgba> root = canvas.root_layer();
    EXPECT_EQ(root[2 * 4 + 0], (Rgba { 1, 0, 0, 1 }));
    EXPECT_EQ(root[3 * 4 + 1], (Rgba { 1, 0, 0, 1 }));
    EXPECT_EQ(root[0], Rgba {});
    EXPECT_EQ(root[2 * 4 + 2], Rgba {});

    // A destination-out layer erases where it paints, under the clip box only.
    canvas.push_layer(std::uint8_t(Mode::destination_out));
    canvas.paint(Solid { 0, 0, 0, 255 });
    canvas.push_clip_box(0, 0, 1, 4);
    canvas.pop_layer();
    canvas.pop_clip();
    EXPECT_EQ(canvas.root_layer()[2 * 4 + 0], Rgba {});
    EXPECT_EQ(canvas.root_layer()[2 * 4 + 1], (Rgba { 1, 0, 0, 1 }));

    // Trimming keeps the inked box and places it.
    const ColorGlyph glyph = finish(canvas, -1, 3);
    EXPECT_EQ(glyph.width, 1u);
    EXPECT_EQ(glyph.height, 2u);
    EXPECT_EQ(glyph.left, 0);
    EXPECT_EQ(glyph.top, 1);
    EXPECT_EQ(glyph.pixels, (std::vector<std::uint8_t> { 255, 0, 0, 255, 255, 0, 0, 255 }));
}

TEST(ColrCanvas, GradientsThatPaintNothing)
{
    Canvas canvas(3, 3, Affine {}, nullptr);
    const ColorStop stops[] = { { 0, 0, 0, 255, 255 }, { 1, 255, 0, 0, 255 } };
    canvas.paint(SweepGradient { { 1, 1 }, 0.25f, 0.25f, ColorLine(stops, Extend::pad) });
    // Equal circles (A = 0) with B = 0 at the centre pixel, and a parallel linear.
    canvas.paint(RadialGradient { { 1.5f, 1.5f }, 0, { 1.5f, 1.5f }, 0, ColorLine(stops, Extend::pad) });
    canvas.paint(LinearGradient { { 0, 0 }, { 0, 0 }, { 1, 0 }, ColorLine(stops, Extend::pad) });
    for (const Rgba& p : canvas.root_layer())
        EXPECT_EQ(p, Rgba {});
    EXPECT_TRUE(finish(canvas, 0, 0).pixels.empty());

    // A sweep about the centre: right of it starts the line, left is halfway.
    canvas.paint(SweepGradient { { 1.5f, 1.5f }, 0, 2, ColorLine(stops, Extend::pad) });
    EXPECT_NEAR(canvas.root_layer()[1 * 3 + 2].r, 0.0f, 1e-5f);
    EXPECT_NEAR(canvas.root_layer()[1 * 3 + 0].r, 0.5f, 1e-5f);
}

TEST(ColrBlit, SourceOverAndClipping)
{
    Mask mask;
    mask.width = 3;
    mask.height = 2;
    mask.coverage.assign(6, 0);
    ColorGlyph glyph;
    glyph.width = 2;
    glyph.height = 2;
    glyph.left = 1;
    glyph.top = 2; // first row two rows above the baseline
    glyph.pixels = { 255, 0, 0, 255, 0, 0, 0, 0, 0, 64, 0, 128, 10, 10, 10, 255 };
    blit_color(mask, glyph, 64, 64, 2); // pen at pixel 1, baseline one pixel up: rows -1 and 0
    ASSERT_EQ(mask.color_layer.size(), 24u);
    // Row -1 is cut off; row 0 holds the glyph's second row from column 2.
    EXPECT_EQ(std::vector<std::uint8_t>(mask.color_layer.begin(), mask.color_layer.begin() + 12),
        (std::vector<std::uint8_t> { 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 128 }));
    blit_color(mask, glyph, 64, 64, 2);
    // Over itself: old · (255 − 128) / 255 + new.
    EXPECT_EQ(mask.color_layer[9], std::uint8_t((64 * 127 + 127) / 255 + 64));
    EXPECT_EQ(mask.color_layer[11], std::uint8_t(std::min(255, (128 * 127 + 127) / 255 + 128)));
}

// Big-endian table bytes for hand-made colour layer tables.
struct Bytes {
    std::vector<std::uint8_t> data;
    Bytes& u8(std::uint32_t v) { return put(v, 1); }
    Bytes& u16(std::uint32_t v) { return put(v, 2); }
    Bytes& u24(std::uint32_t v) { return put(v, 3); }
    Bytes& u32(std::uint32_t v) { return put(v, 4); }
    Bytes& put(std::uint32_t v, int size)
    {
        for (int i = size - 1; i >= 0; --i)
            data.push_back(std::uint8_t(v >> (8 * i)));
        return *this;
    }
};

TEST(ColrWalk, PaintGraphsAreBoundedAndCyclesRefused)
{
    // Glyphs: 1 paints itself again (a cycle), 2 is solid palette red at half alpha,
    // 3 is solid under 63 translations (64 paints deep), 4 under 64 (one too deep),
    // 5 names a palette entry that does not exist, 6 the foreground colour.
    const std::uint16_t chains[] = { 63, 64 };
    const std::size_t list = 34, records = 6;
    const std::size_t first_paint = list + 4 + records * 6;
    Bytes colr;
    colr.u16(1).u16(0).u32(0).u32(0).u16(0).u32(std::uint32_t(list)).u32(0).u32(0).u32(0).u32(0);
    std::vector<std::uint32_t> starts;
    Bytes paints;
    starts.push_back(std::uint32_t(paints.data.size()));
    paints.u8(11).u16(1);
    starts.push_back(std::uint32_t(paints.data.size()));
    paints.u8(2).u16(0).u16(0x2000);
    for (std::uint16_t depth : chains) {
        starts.push_back(std::uint32_t(paints.data.size()));
        for (std::uint16_t i = 0; i < depth; ++i)
            paints.u8(14).u24(8).u16(1).u16(0);
        paints.u8(2).u16(0).u16(0x4000);
    }
    starts.push_back(std::uint32_t(paints.data.size()));
    paints.u8(2).u16(5).u16(0x4000);
    starts.push_back(std::uint32_t(paints.data.size()));
    paints.u8(2).u16(0xFFFF).u16(0x4000);
    colr.u32(records);
    for (std::uint16_t g = 0; g < records; ++g)
        colr.u16(g + 1).u32(std::uint32_t(first_paint - list) + starts[g]);
    colr.data.insert(colr.data.end(), paints.data.begin(), paints.data.end());
    Bytes cpal;
    cpal.u16(0).u16(1).u16(1).u16(1).u32(14).u16(0).u8(0).u8(0).u8(255).u8(255); // blue, green, red, alpha

    struct Case {
        std::uint16_t glyph;
        bool painted;
        Rgba colour;
    };
    const Case cases[] = {
        { 1, false, {} },
        { 2, true, { 128.0f / 255.0f, 0, 0, 128.0f / 255.0f } },
        { 3, true, { 1, 0, 0, 1 } },
        { 4, false, {} },
        { 5, false, {} },
        { 6, true, { 0, 0, 0, 1 } },
        { 7, false, {} }, // not in the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyph);
        Canvas canvas(2, 1, Affine {}, nullptr);
        EXPECT_EQ(walk_color_glyph(colr.data, cpal.data, c.glyph, canvas), c.painted);
        if (c.painted) {
            EXPECT_EQ(canvas.root_layer()[1], c.colour);
        }
    }

    // A table cut short fails instead of reading past its end; no table paints nothing.
    Canvas canvas(2, 1, Affine {}, nullptr);
    const std::span<const std::uint8_t> cut(colr.data.data(), first_paint + 2);
    EXPECT_FALSE(walk_color_glyph(cut, cpal.data, 2, canvas));
    EXPECT_FALSE(walk_color_glyph({}, cpal.data, 2, canvas));
}

TEST(ColrFace, RealEmojiPaintsAtAPlausibleSize)
{
    // Glyph ids of the layout face: shape a grinning face and a flag.
    const ShapedColorRun grin = color_shape("\U0001F600", 32);
    ASSERT_EQ(grin.glyphs.size(), 1u);
    EXPECT_GT(grin.advance, 32 * 64 / 2);
    ColorGlyphCache cache;
    const auto glyph = cache.glyph(grin.glyphs[0].glyph_id, 32);
    ASSERT_NE(glyph, nullptr);
    EXPECT_GE(glyph->width, 24u);
    EXPECT_LE(glyph->width, 40u);
    EXPECT_GE(glyph->height, 24u);
    EXPECT_LE(glyph->height, 40u);
    EXPECT_GT(glyph->top, 16);
    EXPECT_LT(glyph->top, 36);
    // Mostly opaque, and yellow at the centre.
    const std::size_t centre = ((glyph->height / 2) * glyph->width + glyph->width / 2) * 4;
    EXPECT_EQ(glyph->pixels[centre + 3], 255);
    EXPECT_GT(glyph->pixels[centre], 200);
    EXPECT_GT(glyph->pixels[centre + 1], 150);
    EXPECT_LT(glyph->pixels[centre + 2], 100);
    EXPECT_EQ(cache.glyph(grin.glyphs[0].glyph_id, 32), glyph) << "a hit is the shared picture";

    // A flag is one ligature glyph; a glyph without colour layers is cached as absent.
    const ShapedColorRun flag = color_shape("\U0001F1EF\U0001F1F5", 20);
    ASSERT_EQ(flag.glyphs.size(), 1u);
    EXPECT_NE(cache.glyph(flag.glyphs[0].glyph_id, 20), nullptr);
    EXPECT_EQ(cache.glyph(0, 20), nullptr);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_TRUE(color_shape("", 20).glyphs.empty());
}

TEST(ColrTextMask, TerminalEmojiShrinksToItsCells)
{
    // At 20 px a cell is 12 px, so the emoji's two cells (1536/64 px) are narrower than
    // its advance: it is drawn at 20 · 1536 / 1594 = 19 px, centred by (1536 − 1514) / 2.
    const ShapedColorRun grin = color_shape("\U0001F600", 20);
    ASSERT_EQ(grin.advance, 1594);
    TextMaskKey key;
    key.kind = 0;
    key.text = "\U0001F600";
    key.size = 20;
    key.width = 40;
    key.height = 30;
    GlyphCaches glyphs;
    ColorGlyphCache colors;
    const Mask mask = build_text_mask(key, glyphs, colors);

    Mask expected;
    expected.width = 40;
    expected.height = 30;
    ColorGlyphCache reference;
    reference.blit_color(expected, grin.glyphs[0].glyph_id, 19, 11, 0, 20);
    EXPECT_EQ(mask.color_layer, expected.color_layer);
    EXPECT_FALSE(mask.spans.empty()) << "colour pixels make spans";
    for (const Span& span : mask.spans)
        EXPECT_LE(span.end, 24u);

    // UI text: the run is centred in the room the layout gave it, at the text's size.
    key.kind = 1;
    key.text = "a\U0001F600";
    const Mask ui = build_text_mask(key, glyphs, colors);
    ASSERT_FALSE(ui.color_layer.empty());
    EXPECT_EQ(ui.color_layer[(10 * 40 + 2) * 4 + 3], 0) << "the letter's cell holds no colour";
}

TEST(ColrFace, CacheBudgetEmptiesWholesale)
{
    ColorGlyphCache cache;
    for (std::uint16_t size = 1; size <= color_glyph_cache_entries; ++size)
        cache.glyph(0, size); // absent entries count too
    EXPECT_EQ(cache.size(), color_glyph_cache_entries);
    cache.glyph(0, 2000);
    EXPECT_EQ(cache.size(), 1u);
}

} // namespace
} // namespace hv::render::colr
