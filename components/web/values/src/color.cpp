/*
 * Turns CSS colour syntax into 8-bit RGBA values, and those values back into tokens or text.
 * parse_color picks a route from the first component value: a name, hex digits, or a function
 * whose arguments are read by a nested parser; parse_legacy_color is a separate, lenient route
 * from plain text. currentcolor and color-mix() stay unresolved in a ColorSpec until resolve is
 * given the current colour. The arithmetic is all on integers: numbers, fractions and degrees are
 * in millionths, percentage tokens in millionths of a percent, mix weights in ten-thousandths. So
 * 100% is 100000000 while the fraction 1 is 1000000, and a step that crosses scales must convert.
 */
#include "hv/web/values/color.hpp"

#include <algorithm>
#include <array>
#include <tuple>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/web/values/lp.hpp"

namespace hv::web::values {

namespace {

struct NamedColor {
    std::string_view name;
    std::uint8_t red, green, blue;
};

constexpr NamedColor named_colors[] = {
#define HV_NAMED_COLOR(name, r, g, b) { name, r, g, b },
#include "named_colors.def"
#undef HV_NAMED_COLOR
};

struct SystemColor {
    std::string_view name;
    std::uint32_t rgb;
};

constexpr SystemColor system_colors[] = {
    { "canvas", 0xffffff }, { "field", 0xffffff }, { "menu", 0xffffff }, { "window", 0xffffff }, { "buttonface", 0xffffff },
    { "threedface", 0xffffff }, { "infobackground", 0xffffff }, { "highlighttext", 0xffffff }, { "selecteditemtext", 0xffffff },
    { "accentcolortext", 0xffffff }, { "canvastext", 0x000000 }, { "fieldtext", 0x000000 }, { "menutext", 0x000000 },
    { "windowtext", 0x000000 }, { "buttontext", 0x000000 }, { "infotext", 0x000000 }, { "marktext", 0x000000 },
    { "captiontext", 0x000000 }, { "activecaption", 0x000000 }, { "linktext", 0x0000ee }, { "activetext", 0x0000ee },
    { "visitedtext", 0x551a8b }, { "highlight", 0x0078d7 }, { "selecteditem", 0x0078d7 }, { "accentcolor", 0x0078d7 },
    { "mark", 0xffff00 }, { "graytext", 0x6d6d6d }, { "inactivecaptiontext", 0x6d6d6d }, { "buttonborder", 0x767676 },
    { "activeborder", 0x767676 }, { "inactiveborder", 0x767676 }, { "threedshadow", 0x767676 }, { "threeddarkshadow", 0x767676 },
    { "threedhighlight", 0x767676 }, { "threedlightshadow", 0x767676 },
};

constexpr Color opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Color { r, g, b, 255 }; }

std::optional<Color> table_color(std::string_view lower_name)
{
    // A binary search, so the rows of named_colors.def must stay sorted by name in byte order and
    // in lower case; a row out of place can make lookups miss.
    auto it = std::lower_bound(std::begin(named_colors), std::end(named_colors), lower_name,
        [](const NamedColor& row, std::string_view name) { return row.name < name; });
    // lower_bound gives the first row not less than the name, which may be a different name or the
    // end, so equality is still checked.
    if (it == std::end(named_colors) || it->name != lower_name)
        return std::nullopt;
    return opaque(it->red, it->green, it->blue);
}

std::uint8_t clamp_255(i128 v) { return static_cast<std::uint8_t>(std::clamp<i128>(v, 0, 255)); }

using ascii::hex_value;

// Consumes the comma when there is one, so each call stands for one separator.
bool next_is_comma(Parser& p) { return p.expect_token(css::TokenKind::Comma) != nullptr; }

// Three values and an optional alpha, in the comma form (commas throughout, alpha after a
// comma) or the space form (alpha after "/"); the two forms never mix.
template<typename First, typename Rest>
auto three_and_alpha(Parser& p, First read_first, Rest read_rest)
    -> std::optional<std::tuple<typename decltype(read_first(p))::value_type, typename decltype(read_rest(p))::value_type,
        typename decltype(read_rest(p))::value_type, std::uint8_t>>
{
    auto a = read_first(p);
    if (!a)
        return std::nullopt;
    // The separator after the first value settles the form for the rest of the list. With "1, 2 3"
    // the missing second comma fails below; with "1 2, 3" the third read meets the comma instead
    // of a value.
    bool commas = next_is_comma(p);
    auto b = read_rest(p);
    if (!b || (commas && !next_is_comma(p)))
        return std::nullopt;
    auto c = read_rest(p);
    if (!c)
        return std::nullopt;
    std::optional<std::uint8_t> alpha = 255;
    // No separator here means no alpha was written and 255 stands. A separator of the other form
    // is left unread, and parse_entirely in parse_color then rejects the leftover.
    if (commas ? next_is_comma(p) : p.expect_delim('/'))
        alpha = alpha_255(p);
    if (!alpha)
        return std::nullopt;
    return std::tuple { *a, *b, *c, *alpha };
}

std::optional<Color> rgb_args(Parser& p)
{
    auto v = three_and_alpha(p, channel_255, channel_255);
    if (!v)
        return std::nullopt;
    auto [r, g, b, a] = *v;
    return Color { r, g, b, a };
}

std::optional<Color> hsl_args(Parser& p)
{
    // The hue comes back in millionths of a degree, already wrapped into one turn, as hue_ramp
    // needs; the other two are fractions in millionths.
    auto v = three_and_alpha(p, parse_hue, percent_fraction);
    if (!v)
        return std::nullopt;
    auto [h, s, l, a] = *v;
    Rgb rgb = hsl_to_rgb(h, s, l);
    return Color { rgb.red, rgb.green, rgb.blue, a };
}

std::optional<Color> parse_hwb_args(Parser& p)
{
    auto h = parse_hue(p);
    // Each read runs only if the one before succeeded, so the single test of b covers all three.
    // No comma is ever consumed, which leaves this function with the space form only.
    auto w = h ? percent_fraction(p) : std::nullopt;
    auto b = w ? percent_fraction(p) : std::nullopt;
    if (!b)
        return std::nullopt;
    std::optional<std::uint8_t> a = 255;
    if (p.expect_delim('/'))
        a = alpha_255(p);
    if (!a)
        return std::nullopt;
    Rgb rgb = hwb_to_rgb(*h, *w, *b);
    return Color { rgb.red, rgb.green, rgb.blue, *a };
}

struct MixSide {
    ColorSpec color;
    std::optional<std::int64_t> percent; // millionths of a percent
};

std::optional<std::int64_t> optional_percentage(Parser& p)
{
    if (const css::Token* t = p.expect_token(css::TokenKind::Percentage))
        return t->number.value;
    return std::nullopt;
}

std::optional<MixSide> parse_color_mix_args(Parser& p)
{
    // Nothing is rewound when this side fails: the parser is local to the function's arguments,
    // and parse_color restores the outer one.
    auto before = optional_percentage(p);
    auto color = parse_color(p);
    if (!color)
        return std::nullopt;
    // The percentage may stand before or after the colour, but not both: once one was read in
    // front, a second is left unread and the caller fails on it.
    return MixSide { std::move(*color), before ? before : optional_percentage(p) };
}

std::optional<ColorSpec> color_mix_args(Parser& p)
{
    if (!p.expect_ident("in") || p.expect_ident_lower() != "srgb" || !next_is_comma(p))
        return std::nullopt;
    auto first = parse_color_mix_args(p);
    if (!first || !next_is_comma(p))
        return std::nullopt;
    auto second = parse_color_mix_args(p);
    if (!second)
        return std::nullopt;

    // 1. A missing percentage is what the other leaves of 100%; both missing are 50% each.
    constexpr i128 hundred = 100000000;
    // With only "30%" on the first side, p1 is 30000000 and p2 becomes 70000000. With only "120%"
    // on one side the other becomes -20000000, which the next step rejects.
    i128 p1 = first->percent ? *first->percent : second->percent ? hundred - *second->percent : hundred / 2;
    i128 p2 = second->percent ? *second->percent : first->percent ? hundred - *first->percent : hundred / 2;

    // 2. Negative weights or weights adding up to nothing fail.
    if (p1 < 0 || p2 < 0 || p1 + p2 == 0)
        return std::nullopt;

    // 3. A total below 100% scales the alpha; a larger one only normalises the weights.
    i128 total = p1 + p2;
    ColorSpec::Mix mix { Box<ColorSpec>(std::move(first->color)), Box<ColorSpec>(std::move(second->color)) };
    // For 20% and 30% the total is 50000000, so alpha_scale is 5000, one half. The weights then
    // become 4000 and 6000.
    mix.alpha_scale = total < hundred ? static_cast<std::int32_t>(round_div(total, 10000)) : 10000;

    // 4. The weights in ten-thousandths.
    mix.first_weight = static_cast<std::int32_t>(round_div(p1 * 10000, total));
    // Taken as the remainder instead of being rounded by itself, so that the two weights add up to
    // exactly 10000, the divisor mix_srgb uses.
    mix.second_weight = 10000 - mix.first_weight;
    return ColorSpec { std::move(mix) };
}

} // namespace

std::optional<Color> named_color(std::string_view lower_name)
{
    if (auto c = table_color(lower_name))
        return c;
    // A linear scan, so this table may be in any order. The value is packed as 0xRRGGBB: 0x551a8b
    // unpacks to 85, 26, 139. parse_legacy_color calls table_color directly to leave these names
    // out.
    for (const SystemColor& s : system_colors)
        if (s.name == lower_name)
            return opaque(s.rgb >> 16, (s.rgb >> 8) & 0xff, s.rgb & 0xff);
    return std::nullopt;
}

std::optional<Color> parse_hex_color(std::string_view digits)
{
    // Must come first, because the lambdas below use hex_value without looking for its negative
    // result. An empty string passes this test and fails in the switch.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return hex_value(c) >= 0; }))
        return std::nullopt;
    // Times 17 writes the digit twice: 8 becomes 0x88, which is 136, and f becomes 255.
    auto digit = [&](std::size_t i) { return static_cast<std::uint8_t>(hex_value(digits[i]) * 17); };
    auto pair = [&](std::size_t i) { return static_cast<std::uint8_t>(hex_value(digits[i]) * 16 + hex_value(digits[i + 1])); };
    switch (digits.size()) {
    case 3: return opaque(digit(0), digit(1), digit(2));
    case 4: return Color { digit(0), digit(1), digit(2), digit(3) };
    case 6: return opaque(pair(0), pair(2), pair(4));
    case 8: return Color { pair(0), pair(2), pair(4), pair(6) };
    default: return std::nullopt;
    }
}

std::optional<std::uint8_t> channel_255(Parser& p)
{
    if (p.expect_ident("none"))
        return 0;
    // 20% is 20000000, and 20000000 * 255 / 100000000 is 51. A plain number is already on the 0 to
    // 255 scale and only drops its millionths; values outside the range are clamped, not refused.
    if (const css::Token* t = p.expect_token(css::TokenKind::Percentage))
        return clamp_255(round_div(static_cast<i128>(t->number.value) * 255, 100000000));
    if (auto n = parse_number_spec(p))
        return clamp_255(round_div(n->value, 1000000));
    return std::nullopt;
}

std::optional<std::uint8_t> alpha_255(Parser& p)
{
    if (p.expect_ident("none"))
        return 0;
    std::optional<std::int64_t> fraction;
    if (const css::Token* t = p.expect_token(css::TokenKind::Percentage))
        fraction = t->number.value / 100;
    else if (auto n = parse_number_spec(p))
        fraction = n->value;
    if (!fraction)
        return std::nullopt;
    return clamp_255(round_div(static_cast<i128>(*fraction) * 255, 1000000));
}

std::optional<std::int64_t> parse_hue(Parser& p)
{
    // Saved because next_non_whitespace consumes the component before its type is known; a failed
    // read must leave the parser where it was.
    std::size_t start = p.position();
    const css::ComponentValue* v = p.next_non_whitespace();
    const css::Token* t = v ? v->if_token() : nullptr;
    std::optional<i128> degrees;
    if (t && t->kind == css::TokenKind::Ident && ascii::to_lower(t->text) == "none")
        degrees = 0;
    else if (t && t->kind == css::TokenKind::Dimension) {
        // Hundredths of a degree times 10000 are millionths: 90 degrees is 9000, then 90000000. A
        // unit that is not an angle leaves degrees empty and ends in the restore below.
        if (auto centi = angle_to_centi(t->number.value, t->unit()))
            degrees = static_cast<i128>(*centi) * 10000;
    } else if (t && t->kind == css::TokenKind::Number)
        degrees = t->number.value;
    if (!degrees) {
        p.restore(start);
        return std::nullopt;
    }
    constexpr i128 turn = 360000000;
    // The remainder keeps the sign of the dividend, so -90 degrees gives -90000000 and needs one
    // turn added to become 270000000. The result is at least 0 and below one turn.
    i128 h = *degrees % turn;
    return static_cast<std::int64_t>(h < 0 ? h + turn : h);
}

namespace {

// The position of a channel on the hue wheel: t in -1000000 ..= 1000000 (millionths).
i128 hue_ramp(std::int64_t hue, int n)
{
    // Expects a hue that is not negative, or the remainder could be negative too. k is the
    // position on a wheel of twelve steps, in millionths. For hue 0, offset 0 gives k = 0 and a
    // ramp of -1000000, while offsets 8 and 4 both give 1000000; the callers subtract the ramp, so
    // red is high and the others low.
    i128 k = ((static_cast<i128>(hue) + n * 30000000) % 360000000) / 30;
    return std::clamp<i128>(std::min<i128>(k - 3000000, 9000000 - k), -1000000, 1000000);
}

// In the order red, green, blue; the loops below write their results by the same index.
constexpr int channel_offsets[3] = { 0, 8, 4 };

} // namespace

Rgb hsl_to_rgb(std::int64_t hue, std::int64_t saturation, std::int64_t lightness)
{
    i128 s = saturation, l = lightness;
    // The furthest a channel may move from the lightness without leaving 0 to 1. For hue 0, full
    // saturation and lightness 500000, a is 500000: red is 500000 + 500000, so 255, and green and
    // blue are 0.
    i128 a = round_div(s * std::min<i128>(l, 1000000 - l), 1000000);
    std::uint8_t out[3];
    for (int i = 0; i < 3; ++i) {
        i128 v = l - round_div(a * hue_ramp(hue, channel_offsets[i]), 1000000);
        out[i] = clamp_255(round_div(v * 255, 1000000));
    }
    return { out[0], out[1], out[2] };
}

Rgb hwb_to_rgb(std::int64_t hue, std::int64_t whiteness, std::int64_t blackness)
{
    i128 w = whiteness, b = blackness;
    // Whiteness and blackness fill the whole colour, so the hue drops out and only their ratio
    // counts: 600000 and 900000 give 600000 * 255 / 1500000 = 102. This also keeps the factor
    // 1000000 - w - b below above zero.
    if (w + b >= 1000000) {
        std::uint8_t grey = clamp_255(round_div(w * 255, w + b));
        return { grey, grey, grey };
    }
    std::uint8_t out[3];
    for (int i = 0; i < 3; ++i) {
        i128 q = round_div(hue_ramp(hue, channel_offsets[i]), 2);
        // c is the pure hue's channel from 0 to 255, as q runs from 500000 down to -500000. It is
        // then shrunk to the room left by white and black, and the white is added: for hue 0 with
        // whiteness 200000 and no blackness, red is 204 + 51 = 255 and green is 0 + 51 = 51.
        i128 c = (127500000 - 255 * q) / 1000000;
        out[i] = clamp_255(round_div(c * (1000000 - w - b), 1000000) + round_div(w * 255, 1000000));
    }
    return { out[0], out[1], out[2] };
}

Color mix_srgb(Color first, Color second, std::int32_t w1, std::int32_t w2, std::int32_t alpha_scale)
{
    // The mixed alpha before scaling. Channels are weighted by their own alpha and divided by
    // this, so a transparent side adds no colour: opaque red at 4000 with a fully transparent side
    // at 6000 gives alpha 102 and red still 255.
    i128 m = round_div(static_cast<i128>(w1) * first.alpha + static_cast<i128>(w2) * second.alpha, 10000);
    // Also guards the division in channel.
    if (m == 0)
        return Color { 0, 0, 0, 0 };
    auto channel = [&](std::uint8_t c1, std::uint8_t c2) {
        // The clamp matters because m is already rounded: a true alpha of 102.4 becomes 102, and a
        // channel of 255 would then come out as 256.
        return clamp_255(round_div(static_cast<i128>(w1) * c1 * first.alpha + static_cast<i128>(w2) * c2 * second.alpha, m * 10000));
    };
    // alpha_scale touches the alpha alone, after the channels are settled.
    return Color { channel(first.red, second.red), channel(first.green, second.green), channel(first.blue, second.blue),
        clamp_255(round_div(m * alpha_scale, 10000)) };
}

Color ColorSpec::resolve(Color current) const
{
    if (const auto* c = std::get_if<Color>(&value))
        return *c;
    if (std::holds_alternative<CurrentColor>(value))
        return current;
    // color-mix() nests only as deep as component values do (bounded by the parser).
    const Mix& mix = std::get<Mix>(value);
    // The same current colour goes down to both sides, so each currentcolor in a nested mix
    // resolves alike.
    return mix_srgb(mix.first->resolve(current), mix.second->resolve(current), mix.first_weight, mix.second_weight, mix.alpha_scale);
}

std::optional<ColorSpec> parse_color(Parser& p)
{
    // Each failing path goes through fail, so a caller can try another grammar from the same
    // position.
    std::size_t start = p.position();
    auto fail = [&]() -> std::optional<ColorSpec> {
        p.restore(start);
        return std::nullopt;
    };
    const css::ComponentValue* v = p.next_non_whitespace();
    if (!v)
        return fail();

    // 1. Keywords and named colours.
    if (v->is(css::TokenKind::Ident)) {
        std::string name = ascii::to_lower(v->if_token()->text);
        // Handled apart from the tables, whose entries all come out opaque.
        if (name == "transparent")
            return ColorSpec { Color { 0, 0, 0, 0 } };
        if (name == "currentcolor")
            return ColorSpec { ColorSpec::CurrentColor {} };
        if (auto c = named_color(name))
            return ColorSpec { *c };
        return fail();
    }

    // 2. Hex colours.
    if (v->is(css::TokenKind::Hash)) {
        if (auto c = parse_hex_color(v->if_token()->text))
            return ColorSpec { *c };
        return fail();
    }

    // 3. Colour functions; only whitespace may follow the last argument.
    const auto* f = v->if_function();
    if (!f)
        return fail();
    std::string name = ascii::to_lower(f->name);
    // A nested parser over the arguments. The outer one has already stepped past the whole
    // function, so success needs no further move. color_mix_args calls parse_color again on this
    // inner parser.
    Parser args(f->value);
    std::optional<ColorSpec> result;
    auto as_spec = [](std::optional<Color> c) { return c ? std::optional<ColorSpec>(ColorSpec { *c }) : std::nullopt; };
    if (name == "rgb" || name == "rgba")
        result = as_spec(args.parse_entirely(rgb_args));
    else if (name == "hsl" || name == "hsla")
        result = as_spec(args.parse_entirely(hsl_args));
    else if (name == "hwb")
        result = as_spec(args.parse_entirely(parse_hwb_args));
    else if (name == "color-mix")
        result = args.parse_entirely(color_mix_args);
    return result ? result : fail();
}

std::optional<Color> parse_legacy_color(std::string_view text)
{
    // 1. Trim ASCII whitespace; nothing left fails.
    auto is_space = [](char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; };
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;

    // 2. "transparent" fails; a named colour (not a system keyword) is itself.
    std::string lower = ascii::to_lower(text);
    if (lower == "transparent")
        return std::nullopt;
    if (auto c = table_color(lower))
        return c;

    // 3. "#rgb".
    if (text.size() == 4 && text[0] == '#')
        if (auto c = parse_hex_color(text.substr(1)))
            return c;

    // 4. Code points beyond the BMP count as one "0"; at most 128 kept; a leading "#"
    //    dropped; anything but a hex digit becomes "0"; padded to a multiple of three.
    std::u32string points = utf8::to_u32(text);
    if (points.size() > 128)
        points.resize(128);
    std::string digits;
    for (std::size_t i = 0; i < points.size(); ++i) {
        char32_t c = points[i];
        // Only a "#" in first place is dropped, and after the cut, so it uses up one of the 128; a
        // later one becomes "0".
        if (i == 0 && c == '#')
            continue;
        // The range test comes before the narrowing cast; otherwise U+0141 would be cut to 0x41
        // and pass as the digit A.
        digits += c < 0x80 && hex_value(static_cast<char>(c)) >= 0 ? static_cast<char>(c) : '0';
    }
    // The test for empty is needed because 0 is itself a multiple of three; "#" alone becomes
    // "000" and each component has at least one digit.
    while (digits.empty() || digits.size() % 3 != 0)
        digits += '0';

    // 5. Three equal components, cut to their last 8, stripped of shared leading zeros,
    //    then cut to their first 2.
    std::size_t length = digits.size() / 3;
    // Views into digits, which must not change from here on.
    std::array<std::string_view, 3> parts;
    for (std::size_t i = 0; i < 3; ++i)
        parts[i] = std::string_view(digits).substr(i * length, length);
    if (length > 8) {
        for (auto& part : parts)
            part = part.substr(length - 8);
        length = 8;
    }
    // A zero goes only when all three components start with one, so they stay equal in length. For
    // "chucknorris" the digits are c00c00000000, split into c00c, 0000 and 0000; the c stops the
    // stripping, and the cut to two leaves c0, 00, 00, which is 192, 0, 0.
    while (length > 2 && parts[0][0] == '0' && parts[1][0] == '0' && parts[2][0] == '0') {
        for (auto& part : parts)
            part.remove_prefix(1);
        --length;
    }
    if (length > 2)
        for (auto& part : parts)
            part = part.substr(0, 2);

    // 6. Each component as a hex number.
    std::uint8_t rgb[3];
    for (std::size_t i = 0; i < 3; ++i) {
        // At most two digits remain in each part, so the value fits in 8 bits.
        int value = 0;
        for (char c : parts[i])
            value = value * 16 + hex_value(c);
        rgb[i] = static_cast<std::uint8_t>(value);
    }
    return opaque(rgb[0], rgb[1], rgb[2]);
}

css::ComponentValue tok_color(Color color)
{
    css::ComponentValue::Function f;
    f.name = "rgba";
    for (std::uint8_t channel : { color.red, color.green, color.blue }) {
        f.value.push_back(tok_number(static_cast<std::int64_t>(channel) * 1000000, true));
        f.value.push_back(css::ComponentValue(css::Token::of(css::TokenKind::Comma)));
    }
    // Truncated to millionths, but close enough for alpha_255 to restore the same byte: 128
    // becomes 501960, and 501960 * 255 / 1000000 rounds back to 128.
    f.value.push_back(tok_number(static_cast<std::int64_t>(color.alpha) * 1000000 / 255, false));
    return css::ComponentValue(std::move(f));
}

namespace serialize {

std::string alpha_text(std::uint8_t alpha)
{
    std::int64_t scale = 10;
    // Looks for the fewest decimals that convert back to the same byte. Alpha 51 passes with one
    // digit, 2 of 10; 64 needs two, 25 of 100; alpha 2 passes with neither and falls to three, 8
    // of 1000.
    for (int d = 1; d <= 2; ++d, scale *= 10) {
        std::int64_t q = static_cast<std::int64_t>(round_div(static_cast<i128>(alpha) * scale, 255));
        if (round_div(static_cast<i128>(q) * 255, scale) == alpha)
            return milli_to_string(q, static_cast<std::uint64_t>(scale));
    }
    return milli_to_string(static_cast<std::int64_t>(round_div(static_cast<i128>(alpha) * 1000, 255)), 1000);
}

std::string color(Color c)
{
    if (c.alpha == 0)
        return "rgba(0, 0, 0, 0)";
    if (c.alpha == 255)
        return fmt::format("rgb({}, {}, {})", c.red, c.green, c.blue);
    return fmt::format("rgba({}, {}, {}, {})", c.red, c.green, c.blue, alpha_text(c.alpha));
}

} // namespace serialize

} // namespace hv::web::values
