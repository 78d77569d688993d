/*
 * Turns a seed text into a picture made of shapes on a canvas of 1000 by 1000 units. The text is
 * hashed into the state of a number generator, whose draws pick a palette, then one of seven
 * layouts, then the shapes' places, sizes and colours. Builder's layout methods append shapes from
 * back to front, so list order is paint order. They share one generator, so adding, dropping or
 * reordering a draw changes what later draws yield, and with it the pictures of existing seeds.
 * All arithmetic is on integers.
 */
#include "hv/artwork/artwork.hpp"

#include <algorithm>
#include <array>

namespace hv::artwork {
namespace {

using Palette = std::array<Colour, 5>;

constexpr Colour rgb(std::uint32_t hex) { return { std::uint8_t(hex >> 16), std::uint8_t(hex >> 8), std::uint8_t(hex), 255 }; }

// Sixteen palettes of five opaque colours.
constexpr std::array<Palette, 16> palettes { {
    { rgb(0x1d2b53), rgb(0x7e2553), rgb(0xff004d), rgb(0xffa300), rgb(0xffec27) },
    { rgb(0x0f2027), rgb(0x2c5364), rgb(0x00c9a7), rgb(0xf9f871), rgb(0xff8066) },
    { rgb(0xf4ecd8), rgb(0xeadcbc), rgb(0xd1495b), rgb(0x00798c), rgb(0x30638e) },
    { rgb(0x1a1a2e), rgb(0x16213e), rgb(0xe94560), rgb(0xf5c26b), rgb(0x3f72af) },
    { rgb(0xfff1e6), rgb(0xfad2e1), rgb(0xff6b6b), rgb(0x4ecdc4), rgb(0x1a535c) },
    { rgb(0x10002b), rgb(0x3c096c), rgb(0xc77dff), rgb(0xe0aaff), rgb(0xff9e00) },
    { rgb(0x003049), rgb(0x1d4e89), rgb(0xfcbf49), rgb(0xf77f00), rgb(0xd62828) },
    { rgb(0x2d3142), rgb(0x4f5d75), rgb(0xef8354), rgb(0xbfc0c0), rgb(0xffffff) },
    { rgb(0x0b132b), rgb(0x1c2541), rgb(0x5bc0be), rgb(0x6fffe9), rgb(0xf25f5c) },
    { rgb(0x264653), rgb(0x2a9d8f), rgb(0xe9c46a), rgb(0xf4a261), rgb(0xe76f51) },
    { rgb(0xf1faee), rgb(0xa8dadc), rgb(0xe63946), rgb(0x457b9d), rgb(0x1d3557) },
    { rgb(0x232946), rgb(0x121629), rgb(0xeebbc3), rgb(0xb8c1ec), rgb(0xffd803) },
    { rgb(0x3d0c11), rgb(0x6a040f), rgb(0xffba08), rgb(0xfaa307), rgb(0xe85d04) },
    { rgb(0x081c15), rgb(0x1b4332), rgb(0x95d5b2), rgb(0xd8f3dc), rgb(0xffd166) },
    { rgb(0xfef9ef), rgb(0xffe8cc), rgb(0x227c9d), rgb(0x17c3b2), rgb(0xfe6d73) },
    { rgb(0x14080e), rgb(0x49475b), rgb(0x799496), rgb(0xacc196), rgb(0xe9eb9e) },
} };

// Each channel (c * p) div 100; the alpha is the colour's own.
Colour scale(Colour c, int p)
{
    return { std::uint8_t(c.red * p / 100), std::uint8_t(c.green * p / 100), std::uint8_t(c.blue * p / 100), c.alpha };
}

// Each channel (a * p + b * q) div 100, with the given alpha.
Colour mix(Colour a, int p, Colour b, int q, std::uint8_t alpha)
{
    // p and q must not add up to more than 100, or a channel can pass 255 and wrap in the cast.
    return { std::uint8_t((a.red * p + b.red * q) / 100), std::uint8_t((a.green * p + b.green * q) / 100),
        std::uint8_t((a.blue * p + b.blue * q) / 100), alpha };
}

// The seeded draws: SplitMix64.
class Draws {
public:
    explicit Draws(std::uint64_t state) : m_state(state) { }

    // Steps the state by an odd constant, so it takes all 2^64 values before repeating, then
    // scrambles a copy; overflow wraps.
    std::uint64_t next()
    {
        m_state += 0x9e3779b97f4a7c15;
        std::uint64_t z = m_state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return z ^ (z >> 31);
    }
    // Yields 0 to n - 1 and spends exactly one draw; n must not be zero. bit() and two_bits()
    // spend a whole draw each as well.
    std::int32_t below(std::uint64_t n) { return std::int32_t(next() % n); }
    std::int32_t bit() { return std::int32_t(next() & 1); }
    std::int32_t two_bits() { return std::int32_t(next() % 4); }

private:
    std::uint64_t m_state;
};

// In C++ the remainder takes the dividend's sign, hence the added turn: -90 stays -90, then
// becomes 270.
std::int32_t reduce(std::int64_t degrees) { return std::int32_t(((degrees % 360) + 360) % 360); }

// The point at distance d and angle theta from (x, y).
Point at(Point from, std::int32_t d, std::int64_t theta)
{
    // y grows downwards, so 0 degrees points right and 90 points down. The division removes the
    // sine's scale of 1024, truncating: distance 50 at 30 degrees adds 885 * 50 / 1024 = 43 to x.
    const std::int32_t t = reduce(theta);
    return { std::int32_t(from.x + std::int64_t(cosine(t)) * d / 1024), std::int32_t(from.y + std::int64_t(sine(t)) * d / 1024) };
}

// The square root rounded down, found one binary digit at a time. For 10, bit 4 leaves n = 6 and r
// = 4, then bit 1 leaves n = 1 and r = 3, the result.
std::uint32_t isqrt(std::uint64_t n)
{
    std::uint64_t r = 0;
    for (std::uint64_t bit = std::uint64_t(1) << 62; bit != 0; bit >>= 2) {
        if (n >= r + bit) {
            n -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
    }
    return std::uint32_t(r);
}

// Holds references to the caller's generator, palette and shape list, so it must not outlive them.
struct Builder {
    Draws& draws;
    const Palette& c;
    std::vector<Shape>& shapes;

    // k must be 0 to 2, giving c[2] to c[4].
    Colour accent(int k) const { return c[std::size_t(2 + k)]; }
    Colour random_accent() { return accent(draws.below(3)); }
    void circle(Point p, std::int32_t r, Colour colour) { shapes.push_back(Circle { p, r, colour }); }
    void ring(Point p, std::int32_t r, std::int32_t w, Colour colour) { shapes.push_back(Ring { p, r, w, colour }); }
    void polygon(std::vector<Point> points, Colour colour) { shapes.push_back(Polygon { std::move(points), colour }); }

    void sunset(Colour bottom)
    {
        // 1. The sun.
        const std::int32_t x = 380 + draws.below(241), y = 470 + draws.below(91), r = 250 + draws.below(71);
        circle({ x, y }, r, c[3]);

        // 2. Five stripes of background colour across it.
        for (std::int32_t i = 0; i < 5; ++i) {
            // Heights grow from 8 to 36 while tops stay 52 apart. The stripes reach 10 units past
            // the sun on both sides to cut its whole width.
            const std::int32_t top = y + 30 + 52 * i, h = 8 + 7 * i, left = x - r - 10, right = x + r + 10;
            // The percentage of the way down the gradient at the stripe's middle, so that the
            // stripe passes for a gap in the sun. With y = 500 the first stripe has top 530 and h
            // 8, so t = 534 / 10 = 53.
            const std::int32_t t = std::min(top + h / 2, 1000) / 10;
            polygon({ { left, top }, { right, top }, { right, top + h }, { left, top + h } }, mix(c[0], 100 - t, bottom, t, c[0].alpha));
        }

        // 3. Back hills, then 4. front hills.
        std::vector<Point> back { { 0, 1000 } };
        // Multiplying before dividing puts the last ridge point at exactly 1000. The outline
        // starts and ends in the bottom corners, so the hill fills down to the edge.
        for (std::int32_t j = 0; j <= 6; ++j)
            back.push_back({ 1000 * j / 6, 640 + draws.below(161) });
        back.push_back({ 1000, 1000 });
        polygon(std::move(back), scale(c[4], 80));
        std::vector<Point> front { { 0, 1000 } };
        for (std::int32_t j = 0; j <= 7; ++j)
            front.push_back({ 1000 * j / 7, 780 + draws.below(121) });
        front.push_back({ 1000, 1000 });
        polygon(std::move(front), scale(c[4], 45));
    }

    void tiles()
    {
        // The repeated 3 makes the larger grid twice as likely.
        static constexpr std::int32_t grids[3] = { 2, 3, 3 };
        const std::int32_t g = grids[draws.below(3)];
        // With g = 3 a cell is 333 units, so the cells end at 999 and the last unit shows the
        // background.
        const std::int32_t n = 1000 / g, half = n / 2, fifth = n / 5;
        // 7282 / 65536 is just above one ninth, so truncation still gives 37 for n = 333.
        const std::int32_t circle_radius = 42 * n / 100, ring_radius = 40 * n / 100, ring_width = 7282 * n / 65536;
        for (std::int32_t row = 0; row < g; ++row)
            for (std::int32_t column = 0; column < g; ++column) {
                const std::int32_t x0 = column * n, y0 = row * n, y1 = y0 + n;
                const Point centre { x0 + half, y0 + half };
                const Colour tint = random_accent();
                if (draws.below(100) < 45) {
                    const Colour tile = draws.bit() == 0 ? c[1] : mix(c[0], 60, tint, 40, tint.alpha);
                    polygon({ { x0, y0 }, { x0 + n, y0 }, { x0 + n, y1 }, { x0, y1 } }, tile);
                }
                const Colour motif = random_accent();
                switch (draws.below(6)) {
                case 0: circle(centre, circle_radius, motif); break;
                case 1: {
                    const std::int32_t q = draws.two_bits();
                    const Point corners[4] = { { x0, y0 }, { x0 + n, y0 }, { x0 + n, y1 }, { x0, y1 } };
                    const Point corner = corners[q];
                    // A quarter disc around corner q. Corners run clockwise from the top left, and
                    // each sweep points into the cell: q = 0 turns from right to down.
                    polygon(wedge(corner.x, corner.y, n, 90 * q, 90 * q + 90), motif);
                    break;
                }
                case 2: {
                    const std::int32_t q = draws.two_bits();
                    // A half disc facing 90 * q, centred on the middle of the opposite edge. For q
                    // = 0 that is the left edge, with a sweep from -90 to 90.
                    const Point middle = at(centre, half, (90 * q + 180) % 360);
                    polygon(wedge(middle.x, middle.y, half, 90 * q - 90, 90 * q + 90), motif);
                    break;
                }
                case 3:
                    if (draws.below(100) < 50)
                        polygon({ { x0, y0 }, { x0 + n, y1 }, { x0, y1 } }, motif);
                    else
                        polygon({ { x0 + n, y0 }, { x0 + n, y1 }, { x0, y1 } }, motif);
                    break;
                case 4: ring(centre, ring_radius, ring_width, motif); break;
                default:
                    polygon({ { x0 + fifth, y0 + fifth }, { x0 + n - fifth, y0 + fifth }, { x0 + n - fifth, y0 + n - fifth },
                                { x0 + fifth, y0 + n - fifth } },
                        motif);
                }
            }
    }

    void waves()
    {
        // 1. A pale sun: C4 mixed with 20 % white.
        const std::int32_t x = 220 + draws.below(561), y = 180 + draws.below(141), r = 80 + draws.below(51);
        // 5100 is 20 * 255, so a channel of 0 becomes 51 and 255 stays 255.
        const Colour sun { std::uint8_t((80 * c[4].red + 5100) / 100), std::uint8_t((80 * c[4].green + 5100) / 100),
            std::uint8_t((80 * c[4].blue + 5100) / 100), c[4].alpha };
        circle({ x, y }, r, sun);

        // 2. Four waves, back to front.
        for (std::int32_t i = 0; i < 4; ++i) {
            // Later waves lie lower and cover the foot of earlier ones. The deepest trough is 910
            // + 70 = 980, still above the bottom edge.
            const std::int32_t baseline = 420 + 150 * i + draws.below(41);
            const std::int32_t amplitude = 28 + draws.below(43);
            const std::int32_t phase = draws.below(360);
            // Degrees over the full width: two periods or one.
            const std::int32_t frequency = draws.bit() == 1 ? 720 : 360;
            std::vector<Point> points { { 0, 1000 } };
            for (std::int32_t j = 0; j <= 16; ++j) {
                const std::int32_t px = 1000 * j / 16;
                const std::int32_t theta = (phase + px * frequency / 1000) % 360;
                points.push_back({ px, baseline + sine(theta) * amplitude / 1024 });
            }
            points.push_back({ 1000, 1000 });
            polygon(std::move(points), scale(accent(i % 3), 100 - 12 * i));
        }
    }

    void orbits()
    {
        const Point centre { 340 + draws.below(321), 340 + draws.below(321) };
        const std::int32_t m = 4 + draws.below(3);
        for (std::int32_t i = 0; i < m; ++i) {
            Colour colour = accent(i % 3);
            colour.alpha = i % 2 == 0 ? 235 : 150;
            const std::int32_t width = 6 + draws.below(17);
            ring(centre, 130 + 95 * i, width, colour);
        }
        circle(centre, 55 + draws.below(41), c[3]);
        for (int k = 0; k < 3; ++k) {
            // m is at least 4, so the bound is not zero. The disc sits on ring orbit + 1, whose
            // outer radius is 225 + 95 * orbit; the 217 below is 8 units further in, near the
            // middle of the band.
            const std::int32_t orbit = draws.below(std::uint64_t(m - 1));
            const std::int32_t theta = draws.below(360);
            const std::int32_t radius = 22 + draws.below(27);
            const Colour colour = random_accent();
            circle(at(centre, 217 + 95 * orbit, theta), radius, colour);
        }
    }

    void shards()
    {
        const std::int32_t count = 7 + draws.two_bits();
        for (std::int32_t k = 0; k < count; ++k) {
            const std::int32_t cx = draws.below(1201), cy = draws.below(1201);
            const std::int32_t size = 260 + draws.below(301);
            const std::int32_t base = draws.below(360);
            std::int32_t factor[3], jitter[3];
            for (int v = 0; v < 3; ++v) {
                factor[v] = 70 + draws.below(31);
                jitter[v] = draws.below(51);
            }
            Colour colour = random_accent();
            colour.alpha = std::uint8_t(170 + draws.below(66));
            std::vector<Point> points;
            // Corners lie 120 degrees apart, each turned by -25 to 25 degrees, so neighbours keep
            // at least 70 degrees between them. Size 400 with factor 85 gives distance 340.
            for (int v = 0; v < 3; ++v)
                points.push_back(at({ cx - 100, cy - 100 }, size * factor[v] / 100, base + 120 * v + jitter[v] - 25));
            polygon(std::move(points), colour);
        }
        if (draws.below(100) < 60) {
            const std::int32_t x = 300 + draws.below(401);
            const std::int32_t y = 300 + draws.below(401);
            Colour moon = c[0];
            moon.alpha = 220;
            circle({ x, y }, 90 + draws.below(81), moon);
        }
    }

    void bands()
    {
        static constexpr std::int32_t slants[3] = { 1000, -1000, 600 };
        const std::int32_t s = slants[draws.below(3)];
        // Starts and ends far outside the canvas because bottom edges are shifted by -s: with s =
        // 1000 they reach at least 1400, with s = -1000 they start at -400.
        std::int32_t x = -1400;
        for (std::int32_t i = 0; x < 2400; ++i) {
            const std::int32_t w = 50 + draws.below(101);
            // Odd bands are gaps showing the background, but their width is drawn too.
            if (i % 2 == 0)
                polygon({ { x, 0 }, { x + w, 0 }, { x + w - s, 1000 }, { x - s, 1000 } }, accent((i / 2) % 3));
            x += w;
        }
        const Point centre { 350 + draws.below(301), 350 + draws.below(301) };
        const std::int32_t r = draws.below(91);
        circle(centre, r + 170, c[0]);
        // Drawn before the call: the accent is a draw as well, and C++ leaves the evaluation order
        // of arguments open.
        const std::int32_t width = 14 + draws.below(17);
        ring(centre, r + 130, width, random_accent());
    }

    void halftone()
    {
        // The disc's centre (800 - a, 800 - b) and the dot pattern's centre (200 + a, 200 + b)
        // mirror each other through the canvas's middle.
        const std::int32_t a = draws.below(601), b = draws.below(601);
        circle({ 800 - a, 800 - b }, 260 + draws.below(101), c[2]);
        Colour dot = c[4];
        dot.alpha = 235;
        for (std::int64_t i = 0; i < 12; ++i)
            for (std::int64_t j = 0; j < 12; ++j) {
                const std::int64_t ex = 90 * j - a - 200, ey = 90 * i - b - 200;
                const std::int64_t d = isqrt(std::uint64_t(ex * ex + ey * ey));
                // Dots shrink from radius 43 at the pattern's centre to 6 at d = 802, the last
                // distance that passes. On a grid of 90 even the largest do not touch.
                if (90 * d < 72200)
                    circle({ std::int32_t(90 * j), std::int32_t(90 * i) }, std::int32_t(43 - 90 * d / 1900), dot);
            }
    }
};

} // namespace

std::int32_t sine(std::int32_t degrees)
{
    // Bhaskara's approximation, scaled so that the sine of 90 degrees is 1024.
    auto bhaskara = [](std::int64_t x) { return std::int32_t(4096 * x * (180 - x) / (40500 - x * (180 - x))); };
    const std::int32_t t = reduce(degrees);
    // The formula holds for 0 to 180 only; the other half turn is its negative, so 270 gives
    // -1024.
    return t <= 180 ? bhaskara(t) : -bhaskara(t - 180);
}

// Reducing first keeps the added 90 from overflowing near the type's limit.
std::int32_t cosine(std::int32_t degrees) { return sine((reduce(degrees) + 90) % 360); }

std::uint64_t seed_hash(std::string_view seed)
{
    std::uint64_t hash = 0xcbf29ce484222325;
    // With a signed char, bytes from 0x80 up would be sign-extended and flip the hash's upper bits
    // too.
    for (unsigned char byte : seed) {
        hash ^= byte;
        hash *= 0x100000001b3;
    }
    return hash ^ 0x5eedc0dea17;
}

std::vector<Point> wedge(std::int32_t cx, std::int32_t cy, std::int32_t radius, std::int32_t from, std::int32_t to)
{
    const Point centre { cx, cy };
    std::vector<Point> points { centre };
    // The strict bound leaves the end point to the push after the loop, so it is not added twice:
    // a quarter turn gives 1 + 9 + 1 = 11 points.
    for (std::int64_t theta = from; theta < to; theta += 10)
        points.push_back(at(centre, radius, theta));
    points.push_back(at(centre, radius, to));
    return points;
}

Artwork artwork(std::string_view seed)
{
    // 1. The generator, 2. the palette, 3. its colours, 4. the layout.
    Draws draws(seed_hash(seed));
    const Palette& c = palettes[std::size_t(draws.below(16))];
    Artwork art;
    art.layout = std::uint8_t(draws.below(7));
    art.top = c[0];

    // 5. The shapes of the layout, and 6. its bottom colour.
    Builder builder { draws, c, art.shapes };
    // The bottom colour is set before the shapes because sunset() needs it.
    switch (art.layout) {
    case 0:
        art.bottom = mix(c[1], 75, c[2], 25, c[1].alpha);
        builder.sunset(art.bottom);
        break;
    case 1:
        art.bottom = c[0];
        builder.tiles();
        break;
    case 2:
        art.bottom = c[1];
        builder.waves();
        break;
    case 3:
        art.bottom = c[1];
        builder.orbits();
        break;
    case 4:
        art.bottom = c[1];
        builder.shards();
        break;
    case 5:
        art.bottom = { std::uint8_t((c[0].red + c[1].red) / 2), std::uint8_t((c[0].green + c[1].green) / 2),
            std::uint8_t((c[0].blue + c[1].blue) / 2), c[0].alpha };
        builder.bands();
        break;
    default:
        art.bottom = c[1];
        builder.halftone();
    }

    // 7. The wash: the darkened third colour on a light picture, the background average
    //    tinted with it on a dark one.
    const Colour m { std::uint8_t((art.top.red + art.bottom.red) / 2), std::uint8_t((art.top.green + art.bottom.green) / 2),
        std::uint8_t((art.top.blue + art.bottom.blue) / 2), art.top.alpha };
    // The weights add up to 1000, so the limit is a brightness of 171 out of 255. An average of
    // (200, 170, 150) scores 176690 and counts as light.
    if (299 * m.red + 587 * m.green + 114 * m.blue >= 171'000)
        art.wash = scale(c[2], 85);
    else
        art.wash = mix(m, 80, c[2], 20, art.top.alpha);
    return art;
}

} // namespace hv::artwork
