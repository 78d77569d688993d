/*
 * Turns a colour adjustment into a mapping from old to new pixel colour and writes it through the
 * selection. prepare chooses between two forms: three 256-entry tables where an output channel
 * depends on its own input byte alone, or a plain function with a pointer to the adjustment where
 * the channels interact. apply finds the rectangle, prepares the mapping once while the canvas
 * still holds its old pixels, then has write_masked call it per pixel. Both forms hand the input
 * alpha back unchanged.
 */
#include "hv/raster/adjust.hpp"

#include <algorithm>
#include <cmath>

#include "hv/raster/fmath.hpp"
#include "hv/raster/gradient.hpp"
#include "masked.hpp"

namespace hv::raster::adjust {

namespace {

// Clamps in 64 bits before narrowing, so 255.5 rounds to 256 and becomes 255 instead of wrapping
// to 0; negative values and NaN give 0.
std::uint8_t byte_of(double value) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(round_half_up(value), 0, 255)); }

std::int32_t clamp(std::int32_t value, std::int32_t low, std::int32_t high) { return std::clamp(value, low, high); }

// The argument order matters for NaN: std::max(0.0, NaN) keeps 0.0, so NaN comes out as 0.
double unit_clamp(double value) { return std::min(1.0, std::max(0.0, value)); }

Table identity()
{
    Table table;
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(i);
    return table;
}

Prepared::Tables same(const Table& table) { return { table, table, table }; }

// The table placed on the channels `channel` selects, the identity elsewhere.
Prepared::Tables placed(const Table& table, Channel channel)
{
    Table plain = identity();
    switch (channel) {
    case Channel::Red:
        return { table, plain, plain };
    case Channel::Green:
        return { plain, table, plain };
    case Channel::Blue:
        return { plain, plain, table };
    // A channel value other than the three above puts the table on red, green and blue together.
    default:
        return same(table);
    }
}

// Positive brightness moves x towards white, negative scales it towards black; contrast then
// stretches the result about mid-grey 0.5. Brightness 50 with contrast 0 takes byte 0 to 0.5,
// which is 127.5 and rounds to 128.
Table brightness_contrast(const BrightnessContrast& adjustment)
{
    double b = clamp(adjustment.brightness, -100, 100) / 100.0;
    // Contrast is capped at 99, a slope of 100, because 100 would divide by zero. At -100 the
    // slope is 0 and the whole table becomes 128.
    double c = adjustment.contrast < 0 ? (std::max(adjustment.contrast, -100) + 100) / 100.0
                                       : 100.0 / (100 - std::min(adjustment.contrast, 99));
    Table table;
    for (int i = 0; i < 256; ++i) {
        double x = i / 255.0;
        double v = b >= 0 ? (((1 - x) * b + x) + (-0.5)) * c + 0.5 : ((x * (b + 1)) + (-0.5)) * c + 0.5;
        table[i] = byte_of(v * 255);
    }
    return table;
}

// Works in linear light: decodes the sRGB curve, multiplies, clamps to 0..1 and encodes again. The
// setting is in hundredths of a doubling, so 100 gives f = 2 and -100 gives 0.5. The powers come
// from fmath to keep the table's bytes the same across machines.
Table exposure(const Exposure& adjustment)
{
    double f = fmath::powf(2, clamp(adjustment.exposure, -1000, 1000) / 100.0);
    Table table;
    for (int i = 0; i < 256; ++i) {
        double x = i / 255.0;
        double linear = x <= 0.04045 ? x / 12.92 : fmath::powf((x + 0.055) / 1.055, 2.4);
        double w = unit_clamp(linear * f);
        double encoded = w <= 0.0031308 ? w * 12.92 : fmath::powf(w, 0.4166666666666667) * 1.055 - 0.055;
        table[i] = byte_of(encoded * 255);
    }
    return table;
}

// Maps black..white to 0..1, bends it by the gamma exponent, then spreads it over the output
// range. Gamma is in hundredths: 200 gives the exponent 0.5, so t = 0.25 rises to 0.5.
Table levels(const Levels& adjustment)
{
    int b = adjustment.black;
    // Keeps white at least one above black: black 100 with white 50 gives 101. Black 255 has no
    // room above it, so w equals b and the loop must avoid dividing by w - b.
    int w = std::max<int>(adjustment.white, std::min(b + 1, 255));
    double e = 1 / (std::clamp<std::uint32_t>(adjustment.gamma, 10, 1000) / 100.0);
    Table table;
    for (int i = 0; i < 256; ++i) {
        double t;
        if (w == b) // black at 255 leaves no input range: everything below is 0, 255 is 1
            t = i < 255 ? 0 : 1;
        else
            t = unit_clamp(static_cast<double>(i - b) / (w - b));
        double p = fmath::powf(t, e);
        double v = ((p * (adjustment.out_white - adjustment.out_black) + adjustment.out_black) / 255) * 255;
        table[i] = byte_of(v);
    }
    return table;
}

// Red and blue move in opposite directions by up to a quarter: at temperature 100, red 200 becomes
// 250 and blue 200 becomes 150. Tint has its sign turned round, so +100 scales green by 0.8 and
// -100 by 1.2.
Prepared::Tables temperature(const Temperature& adjustment)
{
    double t = clamp(adjustment.temperature, -100, 100) / 100.0 * 0.25;
    double g = clamp(adjustment.tint, -100, 100) / -100.0 * 0.2 + 1;
    Prepared::Tables tables;
    for (int i = 0; i < 256; ++i) {
        tables.red[i] = byte_of(i * (1 + t));
        tables.green[i] = byte_of(i * g);
        tables.blue[i] = byte_of(i * (1 - t));
    }
    return tables;
}

Table posterize(const Posterize& adjustment)
{
    // n is the number of steps between levels; treating 0 and 1 levels as 2 keeps it at least 1
    // for the division below.
    unsigned n = std::max<unsigned>(adjustment.levels, 2) - 1;
    Table table;
    for (unsigned i = 0; i < 256; ++i) {
        // Rounds to the nearest step, then spreads the steps over 0..255. With 4 levels n is 3,
        // and input 100 gives k = 427 / 255 = 1 and output 256 / 3 = 85.
        unsigned k = (i * n + 127) / 255;
        table[i] = static_cast<std::uint8_t>((k * 255 + n / 2) / n);
    }
    return table;
}

// Adds s x (1 - x)^2 for shadows and h x^2 (1 - x) for highlights. Both terms vanish at 0 and 1,
// so black and white stay put. Shadows at 100 lift byte 85 (x = 1/3) by about 0.178 to 130.
Table shadows_highlights(const ShadowsHighlights& adjustment)
{
    double s = clamp(adjustment.shadows, -100, 100) / 100.0 * 1.2;
    double h = clamp(adjustment.highlights, -100, 100) / 100.0 * 1.2;
    Table table;
    for (int i = 0; i < 256; ++i) {
        double x = i / 255.0;
        double v = ((h * x * x) * (1 - x) + (((s * x) * (1 - x)) * (1 - x) + x)) * 255;
        table[i] = byte_of(v);
    }
    return table;
}

// Stretches the three colour channels independently, each between its own low and high cut, so a
// colour cast can shift. When the rectangle yields no region, the whole canvas is measured.
Prepared::Tables auto_levels(const Canvas& canvas, const IRect& rect)
{
    auto region = canvas.region(rect);
    const Canvas& pixels = region ? *region : canvas;
    std::array<std::array<std::uint32_t, 256>, 3> histograms {};
    std::uint64_t n = 0;
    for (std::size_t at = 0; at < pixels.data.size(); at += 4) {
        // Fully transparent pixels are left out, so their invisible colour cannot move the cuts.
        if (pixels.data[at + 3] == 0)
            continue;
        ++n;
        for (int c = 0; c < 3; ++c)
            ++histograms[c][pixels.data[at + c]];
    }
    // Half a percent of the counted pixels may lie beyond each cut. With 1000 pixels the limit is
    // 5, and the sixth darkest value sets lo. With no counted pixels the searches find nothing,
    // and lo = 0, hi = 255 yields the identity.
    std::uint64_t limit = n / 200;
    std::array<Table, 3> tables;
    for (int c = 0; c < 3; ++c) {
        int lo = 0;
        std::uint64_t count = 0;
        for (int v = 0; v < 256; ++v) {
            count += histograms[c][v];
            if (count > limit) {
                lo = v;
                break;
            }
        }
        int hi = 255;
        count = 0;
        for (int v = 255; v >= 0; --v) {
            count += histograms[c][v];
            if (count > limit) {
                hi = v;
                break;
            }
        }
        // A channel with a single usable value keeps the identity, which also avoids dividing by
        // zero. Otherwise the division truncates: lo 50 and hi 200 send 125 to 75 * 255 / 150 =
        // 127.
        if (hi > lo) {
            for (int i = 0; i < 256; ++i)
                tables[c][i] = i < lo ? 0 : static_cast<std::uint8_t>(unsigned(std::min(i, hi) - lo) * 255 / unsigned(hi - lo));
        } else {
            tables[c] = identity();
        }
    }
    return { tables[0], tables[1], tables[2] };
}

// The HSL form of a colour.
struct Hsl {
    double h = 0;
    double s = 0;
    double l = 0;
};

// Hue is in degrees from 0 up to but not including 360; saturation and lightness are in 0..1.
// Greys return early with hue and saturation 0, since d would be a zero divisor. Comparing doubles
// with == is exact here because mx is a copy of one of the channels.
Hsl hsl_of(Color color)
{
    double r = color[0] / 255.0;
    double g = color[1] / 255.0;
    double b = color[2] / 255.0;
    double mx = std::max(std::max(r, g), b);
    double mn = std::min(std::min(r, g), b);
    Hsl hsl;
    hsl.l = (mx + mn) * 0.5;
    if (mx == mn)
        return hsl;
    double d = mx - mn;
    hsl.s = hsl.l > 0.5 ? d / ((2 - mx) - mn) : d / (mx + mn);
    // Position on the hue circle in sixths. Adding 6 when red leads and blue exceeds green keeps
    // it positive: (255, 0, 128) gives about 5.5, or 330 degrees.
    double sixths;
    if (mx == r)
        sixths = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        sixths = (b - r) / d + 2;
    else
        sixths = (r - g) / d + 4;
    hsl.h = sixths * 60;
    return hsl;
}

Color hue_saturation(const Adjustment& adjustment, Color color)
{
    const auto& a = std::get<HueSaturation>(adjustment);
    double shift = clamp(a.hue, -180, 180);
    double saturation = clamp(a.saturation, -100, 100) / 100.0;
    double lightness = clamp(a.lightness, -100, 100) / 100.0;
    Hsl hsl = hsl_of(color);
    // The sum lies between -180 and 540, so one correction by 360 in either direction is enough.
    double h = hsl.h + shift;
    if (h < 0)
        h = h + 360;
    if (h >= 360)
        h = h - 360;
    double s = unit_clamp((saturation + 1) * hsl.s);
    Color c = hsl_to_rgb(color[3], h, s, hsl.l);
    if (lightness == 0)
        return c;
    // Lightness mixes the finished bytes towards white or black rather than altering the HSL
    // lightness: at +50, a channel of 100 becomes 177.5, rounded to 178.
    double target = lightness > 0 ? 255 : 0;
    for (int i = 0; i < 3; ++i)
        c[i] = byte_of((target - c[i]) * std::fabs(lightness) + c[i]);
    return c;
}

Color color_balance(const Adjustment& adjustment, Color color)
{
    const auto& a = std::get<ColorBalance>(adjustment);
    double cr = clamp(a.cyan_red, -100, 100) / 100.0;
    double mg = clamp(a.magenta_green, -100, 100) / 100.0;
    double yb = clamp(a.yellow_blue, -100, 100) / 100.0;
    double y = luma(color) / 255.0;
    // Weight of the pixel's tone within the chosen range, with soft edges. Shadows count fully up
    // to a luma of about 0.208 and fade out by 0.458; highlights mirror this, and midtones
    // multiply a rising ramp by a falling one.
    double w;
    switch (a.range) {
    case ToneRange::Shadows:
        w = unit_clamp((0.333 - y) * 4 + 0.5);
        break;
    case ToneRange::Highlights:
        w = unit_clamp((y - 0.667) * 4 + 0.5);
        break;
    default:
        w = unit_clamp((y - 0.333) * 4 + 0.5) * unit_clamp(0.5 - ((y + 0.333) - 1) * 4);
    }
    // Together with the factor 255 * 0.5 below, this limits a full slider at full weight to a
    // shift of 89.25 levels.
    w = w * 0.7;
    return { byte_of(cr * w * 255 * 0.5 + color[0]), byte_of(mg * w * 255 * 0.5 + color[1]),
        byte_of(w * yb * 255 * 0.5 + color[2]), color[3] };
}

Color desaturate(const Adjustment&, Color color)
{
    std::uint8_t y = luma(color);
    return { y, y, y, color[3] };
}

Color threshold(const Adjustment& adjustment, Color color)
{
    const auto& a = std::get<Threshold>(adjustment);
    std::uint8_t y = luma(color);
    // Both ends are inclusive; if low is above high, no luma passes and the result is black.
    std::uint8_t v = a.low <= y && y <= a.high ? 255 : 0;
    return { v, v, v, color[3] };
}

Color vibrance(const Adjustment& adjustment, Color color)
{
    double v = clamp(std::get<Vibrance>(adjustment).amount, -100, 100) / 100.0;
    Hsl hsl = hsl_of(color);
    // The gain shrinks as saturation grows, so dull colours change more: at +100, 0.2 becomes 0.36
    // while 0.9 becomes 0.99. Greys stay grey because the gain multiplies their zero saturation.
    double s = unit_clamp(((1 - hsl.s) * v + 1) * hsl.s);
    return hsl_to_rgb(color[3], hsl.h, s, hsl.l);
}

Color sepia(const Adjustment& adjustment, Color color)
{
    unsigned a = static_cast<unsigned>(clamp(std::get<Sepia>(adjustment).amount, 0, 100)) * 255 / 100;
    if (a == 0)
        return color;
    unsigned r = color[0], g = color[1], b = color[2];
    // Red and green weights exceed 1000 in total and need the cap; blue's sum to 937, so it
    // reaches 238 at most.
    std::array<unsigned, 3> tone = { std::min((393 * r + 769 * g + 189 * b) / 1000, 255u),
        std::min((349 * r + 686 * g + 168 * b) / 1000, 255u), (272 * r + 534 * g + 131 * b) / 1000 };
    if (a >= 255)
        return { static_cast<std::uint8_t>(tone[0]), static_cast<std::uint8_t>(tone[1]),
            static_cast<std::uint8_t>(tone[2]), color[3] };
    Color out = color;
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<std::uint8_t>((tone[i] * a + color[i] * (255 - a) + 127) / 255);
    return out;
}

} // namespace

// The weights add up to 256 and 128 rounds the shift, so a grey keeps its value: 255 gives 65408
// >> 8 = 255.
std::uint8_t luma(Color color)
{
    return static_cast<std::uint8_t>((54u * color[0] + 183u * color[1] + 19u * color[2] + 128) >> 8);
}

// Expects a hue within 0..360, because the channel lambda wraps by a single turn. The three
// channels read one curve between p and q, a third of a turn apart: hue 120 at saturation 1 and
// lightness 0.5 gives p = 0, q = 1 and pure green.
Color hsl_to_rgb(std::uint8_t alpha, double hue, double saturation, double lightness)
{
    if (saturation <= 0) {
        std::uint8_t v = byte_of(lightness * 255);
        return { v, v, v, alpha };
    }
    double q = lightness < 0.5 ? (saturation + 1) * lightness : (saturation + lightness) - saturation * lightness;
    double p = (lightness + lightness) - q;
    double hh = hue / 360;
    constexpr double third = 0.3333333333333333;
    auto channel = [&](double t) {
        if (t < 0)
            t = t + 1;
        if (t > 1)
            t = t - 1;
        double f;
        if (t < 0.16666666666666666)
            f = (q - p) * 6 * t + p;
        else if (t < 0.5)
            f = q;
        else if (t < 0.6666666666666666)
            f = (0.6666666666666666 - t) * (q - p) * 6 + p;
        else
            f = p;
        return byte_of(f * 255);
    };
    return { channel(hh + third), channel(hh), channel(hh - third), alpha };
}

// Builds a monotone cubic through the points, flat beyond the first and last. No points give the
// identity, and a single point a constant table.
Table curve_table(std::span<const std::pair<std::uint8_t, std::uint8_t>> given)
{
    std::vector<std::pair<std::uint8_t, std::uint8_t>> sorted(given.begin(), given.end());
    // The stable sort keeps the given order among equal inputs, so the first point given for an
    // input wins. Dropping the others also keeps the slope divisions below away from zero.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<double, double>> points;
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (i == 0 || sorted[i].first != sorted[i - 1].first)
            points.emplace_back(sorted[i].first, sorted[i].second);
    if (points.empty())
        return identity();
    Table table;
    if (points.size() == 1) {
        table.fill(static_cast<std::uint8_t>(points[0].second));
        return table;
    }
    std::size_t n = points.size();
    std::vector<double> d(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k)
        d[k] = (points[k + 1].second - points[k].second) / (points[k + 1].first - points[k].first);
    std::vector<double> m(n);
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    // Where the slope changes sign or is flat, a zero tangent keeps the curve from overshooting
    // the point.
    for (std::size_t k = 1; k + 1 < n; ++k)
        m[k] = d[k - 1] * d[k] <= 0 ? 0 : (d[k - 1] + d[k]) * 0.5;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // A flat segment gets zero tangents at both ends, which keeps it level and avoids dividing
        // by d[k].
        if (d[k] == 0) {
            m[k] = m[k + 1] = 0;
            continue;
        }
        double alpha = m[k] / d[k];
        double beta = m[k + 1] / d[k];
        // Tangents beyond a circle of radius 3 could make the segment overshoot, so they are
        // scaled back onto it: ratios 4 and 3 give tau = 0.6 and become 2.4 and 1.8. Going left to
        // right, the next segment starts from the reduced m[k + 1].
        if (alpha * alpha + beta * beta > 9) {
            double tau = 3 / std::sqrt(alpha * alpha + beta * beta);
            m[k] = d[k] * (alpha * tau);
            m[k + 1] = d[k] * (beta * tau);
        }
    }
    for (int x = 0; x < 256; ++x) {
        double X = x;
        if (X <= points[0].first) {
            table[x] = static_cast<std::uint8_t>(points[0].second);
            continue;
        }
        if (X >= points[n - 1].first) {
            table[x] = static_cast<std::uint8_t>(points[n - 1].second);
            continue;
        }
        std::size_t k = 0;
        // X lies strictly inside the outer points here, so the search stops before k + 1 passes
        // the last one.
        while (X > points[k + 1].first)
            ++k;
        double h = points[k + 1].first - points[k].first;
        double t = (X - points[k].first) / h;
        double t2 = t * t;
        double t3 = t * t2;
        // The cubic Hermite form, with tangents scaled by the segment width h. At t = 0.5 the end
        // values weigh 0.5 each and the tangents 0.125 h and -0.125 h.
        double v = ((((t3 - (t2 + t2)) + t) * h * m[k] + ((t3 + t3) - t2 * 3 + 1) * points[k].second)
                       + (t2 * 3 - (t3 + t3)) * points[k + 1].second)
            + (t3 - t2) * h * m[k + 1];
        table[x] = byte_of(v);
    }
    return table;
}

Color Prepared::operator()(Color color) const
{
    if (const auto* tables = std::get_if<Tables>(&mapping))
        return { tables->red[color[0]], tables->green[color[1]], tables->blue[color[2]], color[3] };
    const auto& function = std::get<Function>(mapping);
    return function.map(*function.adjustment, color);
}

Prepared prepare(const Adjustment& adjustment, const Canvas& canvas, const IRect& rect)
{
    // Stores the address of the adjustment, not a copy, so the caller's adjustment must outlive
    // the returned Prepared.
    auto function = [&](Color (*map)(const Adjustment&, Color)) { return Prepared { Prepared::Function { map, &adjustment } }; };
    // The canvas and rectangle matter to the last branch alone. That branch takes whatever type
    // the others don't name, so a new adjustment needs its own branch or it will run as auto
    // levels.
    return std::visit(
        [&](const auto& a) -> Prepared {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, BrightnessContrast>)
                return { same(brightness_contrast(a)) };
            else if constexpr (std::is_same_v<T, Exposure>)
                return { same(exposure(a)) };
            else if constexpr (std::is_same_v<T, Levels>)
                return { placed(levels(a), a.channel) };
            else if constexpr (std::is_same_v<T, Curves>)
                return { placed(curve_table(a.points), a.channel) };
            else if constexpr (std::is_same_v<T, HueSaturation>)
                return function(hue_saturation);
            else if constexpr (std::is_same_v<T, ColorBalance>)
                return function(color_balance);
            else if constexpr (std::is_same_v<T, Temperature>)
                return { temperature(a) };
            else if constexpr (std::is_same_v<T, Invert>) {
                Table table;
                for (int i = 0; i < 256; ++i)
                    table[i] = static_cast<std::uint8_t>(255 - i);
                return { same(table) };
            } else if constexpr (std::is_same_v<T, Desaturate>)
                return function(desaturate);
            else if constexpr (std::is_same_v<T, Threshold>)
                return function(threshold);
            else if constexpr (std::is_same_v<T, Posterize>)
                return { same(posterize(a)) };
            else if constexpr (std::is_same_v<T, Vibrance>)
                return function(vibrance);
            else if constexpr (std::is_same_v<T, ShadowsHighlights>)
                return { same(shadows_highlights(a)) };
            else if constexpr (std::is_same_v<T, Sepia>)
                return function(sepia);
            else
                return { auto_levels(canvas, rect) };
        },
        adjustment);
}

std::optional<IRect> apply(Canvas& canvas, const Adjustment& adjustment, const Mask* mask)
{
    auto processed = processed_rect(canvas, mask);
    if (!processed)
        return std::nullopt;
    const IRect rect = *processed;
    Prepared mapping = prepare(adjustment, canvas, rect);
    // Looks up the form once, so the table case skips the variant check at each pixel.
    const auto* tables = std::get_if<Prepared::Tables>(&mapping.mapping);
    write_masked(canvas, rect, mask, [&](std::int64_t, std::int64_t, Color old) {
        return tables ? Color { tables->red[old[0]], tables->green[old[1]], tables->blue[old[2]], old[3] } : mapping(old);
    });
    return rect;
}

} // namespace hv::raster::adjust
