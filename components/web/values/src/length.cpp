/*
 * Turns CSS lengths into integer pixel amounts and writes them back as CSS text. A length first
 * becomes millionths of a pixel against a LengthContext, then units of 1/64 pixel. Mixes of
 * lengths and percentages stay symbolic until maybe_resolve gets a basis in those units, and the
 * serialize functions print the unresolved form.
 */
#include "hv/web/values/length.hpp"

#include <algorithm>
#include <array>

#include "hv/base/ascii.hpp"

namespace hv::web::values {

namespace {

// Indexed by the numeric value of LengthUnit in both directions, so the order here must match the
// enumerators.
constexpr std::array<std::string_view, 17> unit_texts { "px", "em", "rem", "ex", "ch", "vw", "vh", "vmin", "vmax",
    "cm", "mm", "q", "in", "pt", "pc", "lh", "rlh" };

} // namespace

std::optional<LengthUnit> parse_length_unit(std::string_view text)
{
    std::string lower = ascii::to_lower(text);
    for (std::size_t i = 0; i < unit_texts.size(); ++i)
        if (lower == unit_texts[i])
            return static_cast<LengthUnit>(i);
    return std::nullopt;
}

std::string_view length_unit_text(LengthUnit unit) { return unit_texts[static_cast<std::size_t>(unit)]; }

const LengthContext& LengthContext::reference()
{
    static const LengthContext context;
    return context;
}

i128 Length::to_micro_px(const LengthContext& c) const
{
    // v counts millionths and is widened so that the products below are formed in 128 bits.
    // Context sizes are in 1/64 pixel: 1.5em with em = 1024 gives 1500000 * 1024 / 64 = 24000000,
    // which is 24px.
    i128 v = number.value;
    auto relative = [&](std::int32_t f) { return round_div(v * f, 64); };
    auto viewport = [&](std::int32_t f) { return round_div(round_div(v * f, 64), 100); };
    switch (unit) {
    case LengthUnit::Px: return v;
    case LengthUnit::Em: return relative(c.em);
    case LengthUnit::Rem: return relative(c.rem);
    case LengthUnit::Ex: return relative(c.ex);
    case LengthUnit::Ch: return relative(c.ch);
    case LengthUnit::Lh: return relative(c.lh);
    case LengthUnit::Rlh: return relative(c.rlh);
    case LengthUnit::Vw: return viewport(c.viewport_width);
    case LengthUnit::Vh: return viewport(c.viewport_height);
    case LengthUnit::Vmin: return viewport(std::min(c.viewport_width, c.viewport_height));
    case LengthUnit::Vmax: return viewport(std::max(c.viewport_width, c.viewport_height));
    // 96px are 2.54cm; both numbers are scaled by 100 to stay integers: 2540000 * 9600 / 254 =
    // 96000000.
    case LengthUnit::Cm: return round_div(v * 9600, 254);
    case LengthUnit::Mm: return round_div(v * 9600, 2540);
    case LengthUnit::Q: return round_div(v * 9600, 10160);
    case LengthUnit::In: return v * 96;
    case LengthUnit::Pt: return round_div(v * 4, 3);
    case LengthUnit::Pc: return v * 16;
    }
    return v;
}

std::int32_t micro_px_to_units(i128 micro_px) { return clamp_length(round_div(sat_mul(micro_px, 64), 1000000)); }

std::optional<std::int32_t> LengthPercentage::maybe_resolve(std::optional<std::int32_t> basis) const
{
    auto scale = [&](std::int32_t p) -> std::int64_t {
        // p is in hundredths of a percent and the division truncates toward zero: 50% of 6400 is
        // 6400 * 5000 / 10000 = 3200.
        return basis ? clamp_length(static_cast<std::int64_t>(*basis) * p / 10000) : 0;
    };
    auto term = [&](std::int32_t l, std::int32_t p) { return sat_i32(static_cast<i128>(l) + scale(p)); };

    // 1. A plain length needs no basis.
    if (kind == Kind::Length)
        return length;

    // 3. Without a basis, only terms without a percentage resolve.
    if (!basis) {
        // A pure percentage stays unresolved even at 0%, unlike a zero percentage inside a calc or
        // clamp.
        if (kind == Kind::Percentage)
            return std::nullopt;
        if (percent != 0 || (lower && lower->second != 0) || (upper && upper->second != 0))
            return std::nullopt;
    }

    // 2. Resolve the value term, then apply the upper and the lower bound.
    if (kind == Kind::Percentage)
        return scale(percent);
    std::int32_t v = term(length, percent);
    if (kind == Kind::Clamp) {
        if (upper)
            v = std::min(v, term(upper->first, upper->second));
        // The lower bound is applied last, so it wins when the bounds cross: lower 200 and upper
        // 100 give 200.
        if (lower)
            v = std::max(v, term(lower->first, lower->second));
    }
    return v;
}

namespace serialize {

std::string percentage(std::int32_t hundredths) { return milli_to_string(static_cast<std::int64_t>(hundredths) * 10, 1000) + "%"; }

namespace {

std::string calc_text(std::int32_t length, std::int32_t percent)
{
    if (length >= 0)
        return "calc(" + percentage(percent) + " + " + px(length) + ")";
    // The sign moves into the operator. Negating in 128 bits keeps the smallest int32 from
    // overflowing.
    return "calc(" + percentage(percent) + " - " + px(sat_i32(-static_cast<i128>(length))) + ")";
}

std::string term_text(LengthPercentage::Term t) { return t.second == 0 ? px(t.first) : calc_text(t.first, t.second); }

} // namespace

std::string lp(const LengthPercentage& v)
{
    using Kind = LengthPercentage::Kind;
    switch (v.kind) {
    case Kind::Length: return px(v.length);
    case Kind::Percentage: return percentage(v.percent);
    case Kind::Calc: return calc_text(v.length, v.percent);
    case Kind::Clamp: {
        std::string base = term_text({ v.length, v.percent });
        if (v.lower && v.upper)
            return "clamp(" + term_text(*v.lower) + ", " + base + ", " + term_text(*v.upper) + ")";
        if (v.lower)
            return "max(" + term_text(*v.lower) + ", " + base + ")";
        if (v.upper)
            return "min(" + base + ", " + term_text(*v.upper) + ")";
        return base;
    }
    }
    return {};
}

std::string lpa(const std::optional<LengthPercentage>& v) { return v ? lp(*v) : std::string("auto"); }

} // namespace serialize

} // namespace hv::web::values
