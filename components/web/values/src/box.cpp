/*
 * Carries box-related CSS values through three stages: the parse functions turn component values
 * into a Specified, the apply functions resolve a Specified against a LengthContext into style
 * types, and the serialize functions turn style types back into text. An empty optional means that
 * the value did not match or could not be computed. Numbers are held as integers in millionths, so
 * 1 is 1000000 and 100% is 100000000. Several keywords are merged along the way, some while
 * parsing and some in apply, so the text that comes out can differ from what was written.
 */
#include "hv/web/values/box.hpp"

#include <algorithm>
#include <array>

#include "hv/base/ascii.hpp"

namespace hv::web::values {

namespace {

// Moves a typed result into a Specified and passes an empty one on, which lets functions such as
// sizing_spec serve typed callers as well as the generic wrappers below.
template<typename T>
std::optional<Specified> as_specified(std::optional<T> v)
{
    if (!v)
        return std::nullopt;
    return Specified { std::move(*v) };
}

// The result is wrapped in spec::Lp, the type that lp_value looks for when it computes the value.
std::optional<Specified> lp_with(Parser& p, AllowNegative negative, AllowPercent percent)
{
    auto v = parse_lp(p, negative, percent);
    if (!v)
        return std::nullopt;
    return Specified { spec::Lp { std::move(*v) } };
}

// border_style_keyword casts the index of a word straight to style::BorderStyle, so the order here
// must match the order of the enumerators.
constexpr std::array<std::string_view, 10> border_style_words { "none", "hidden", "solid", "dashed", "dotted", "double", "groove",
    "ridge", "inset", "outset" };

// A number rounded to a whole number, halves away from zero, saturated to 32 bits.
std::optional<std::int32_t> integer_value(Parser& p)
{
    // Values arrive in millionths: 2.5 is 2500000 and becomes 3, while 2.4 is 2400000 and becomes
    // 2.
    auto n = parse_number_spec(p);
    if (!n)
        return std::nullopt;
    return sat_i32(round_div(n->value, 1000000));
}

// One or two length-percentages; a missing second is a copy of the first.
std::optional<Specified> lp_pair(Parser& p, AllowPercent percent)
{
    auto first = parse_lp(p, AllowNegative::No, percent);
    if (!first)
        return std::nullopt;
    auto second = parse_lp(p, AllowNegative::No, percent);
    // The fallback copies first, and must do so before the next line moves first away.
    LpSpec second_value = second ? std::move(*second) : *first;
    return Specified { spec::LpPair { std::move(*first), std::move(second_value) } };
}

} // namespace

namespace parse {

std::optional<LpaSpec> lpa_spec(Parser& p)
{
    // An LpaSpec without an lp stands for auto; lpa_value relies on this to tell auto from a
    // failure.
    if (p.expect_ident("auto"))
        return LpaSpec {};
    auto v = parse_lp(p, AllowNegative::Yes, AllowPercent::Yes);
    if (!v)
        return std::nullopt;
    return LpaSpec { std::move(*v) };
}

std::optional<Specified> lpa(Parser& p) { return as_specified(lpa_spec(p)); }
std::optional<Specified> lp(Parser& p) { return lp_with(p, AllowNegative::Yes, AllowPercent::Yes); }
std::optional<Specified> lp_non_negative(Parser& p) { return lp_with(p, AllowNegative::No, AllowPercent::Yes); }
std::optional<Specified> length(Parser& p) { return lp_with(p, AllowNegative::Yes, AllowPercent::No); }

std::optional<Specified> gap(Parser& p)
{
    // The keyword becomes a plain length of 0px, so later stages need no separate case for it.
    if (p.expect_ident("normal"))
        return Specified { spec::Lp { LpSpec { Length { Number { 0, true }, LengthUnit::Px } } } };
    return lp_with(p, AllowNegative::No, AllowPercent::Yes);
}

// Tries a keyword, then a function, then a plain length-percentage. Each failure puts the parser
// back at start, so a caller can try something else from the same place.
std::optional<SizingSpec> sizing_spec(Parser& p, AllowNone allow_none)
{
    using Kind = SizingSpec::Kind;
    std::size_t start = p.position();

    // 1. A keyword.
    if (auto word = p.expect_ident_lower()) {
        std::optional<Kind> kind;
        // The fill keywords are folded into Auto here, so a width of "stretch" is later serialized
        // as "auto".
        if (*word == "auto" || *word == "stretch" || *word == "-moz-available" || *word == "-webkit-fill-available")
            kind = Kind::Auto;
        else if (*word == "none" && allow_none == AllowNone::Yes)
            kind = Kind::None;
        else if (*word == "min-content" || *word == "-webkit-min-content")
            kind = Kind::MinContent;
        else if (*word == "max-content" || *word == "-webkit-max-content")
            kind = Kind::MaxContent;
        else if (*word == "fit-content" || *word == "-webkit-fit-content")
            kind = Kind::FitContent;
        if (kind)
            return SizingSpec { *kind, std::nullopt };
        // An unknown word, or "none" where it is not allowed, has already been consumed and must
        // be handed back.
        p.restore(start);
        return std::nullopt;
    }

    // 2. fit-content(<length-percentage>): the argument only decides validity.
    p.skip_whitespace();
    // peek leaves the function in place, so parse_lp can still read it whole when it is a math
    // function such as calc().
    if (const css::ComponentValue* v = p.peek(); v && v->if_function()) {
        const auto* f = v->if_function();
        if (ascii::to_lower(f->name) != "fit-content") {
            // Only math functions remain possible.
            auto lp = parse_lp(p, AllowNegative::No, AllowPercent::Yes);
            if (!lp) {
                p.restore(start);
                return std::nullopt;
            }
            return SizingSpec { Kind::Lp, std::move(*lp) };
        }
        // The argument gets its own parser and its value is dropped: fit-content(200px) and
        // fit-content(50%) both give the same FitContent as the bare keyword, while
        // fit-content(1px 2px) fails because something is left over.
        Parser args(f->value);
        if (!args.parse_entirely([](Parser& q) { return parse_lp(q, AllowNegative::No, AllowPercent::Yes); })) {
            p.restore(start);
            return std::nullopt;
        }
        // Only now is the function itself consumed, since args walked its contents without moving
        // p.
        p.next();
        return SizingSpec { Kind::FitContent, std::nullopt };
    }

    // 3. A length-percentage.
    auto lp = parse_lp(p, AllowNegative::No, AllowPercent::Yes);
    if (!lp) {
        p.restore(start);
        return std::nullopt;
    }
    return SizingSpec { Kind::Lp, std::move(*lp) };
}

std::optional<Specified> sizing(Parser& p) { return as_specified(sizing_spec(p, AllowNone::No)); }
std::optional<Specified> max_sizing(Parser& p) { return as_specified(sizing_spec(p, AllowNone::Yes)); }

std::optional<Specified> flex_basis(Parser& p)
{
    // sizing itself never yields Content. The kind stays distinct until sizing_value, which maps
    // it to max-content.
    if (p.expect_ident("content"))
        return Specified { SizingSpec { SizingSpec::Kind::Content, std::nullopt } };
    return sizing(p);
}

std::optional<BorderWidthSpec> border_width_spec(Parser& p)
{
    using Kind = BorderWidthSpec::Kind;
    // A keyword leaves the length empty, so readers must check kind before using it.
    for (auto [word, kind] : { std::pair { "thin", Kind::Thin }, std::pair { "medium", Kind::Medium }, std::pair { "thick", Kind::Thick } })
        if (p.expect_ident(word))
            return BorderWidthSpec { kind, std::nullopt };
    auto lp = parse_lp(p, AllowNegative::No, AllowPercent::No);
    if (!lp)
        return std::nullopt;
    return BorderWidthSpec { Kind::Length, std::move(*lp) };
}

std::optional<Specified> border_width(Parser& p) { return as_specified(border_width_spec(p)); }

std::optional<style::BorderStyle> border_style_keyword(Parser& p)
{
    for (std::size_t i = 0; i < border_style_words.size(); ++i)
        if (p.expect_ident(border_style_words[i]))
            return static_cast<style::BorderStyle>(i);
    return std::nullopt;
}

std::optional<Specified> border_style(Parser& p)
{
    auto v = border_style_keyword(p);
    if (!v)
        return std::nullopt;
    return Specified { spec::BorderStyle { *v } };
}

std::optional<Specified> outline_style(Parser& p)
{
    // This check has to come before border_style, whose word list does not contain "auto". The
    // keyword is stored as Solid.
    if (p.expect_ident("auto"))
        return Specified { spec::BorderStyle { style::BorderStyle::Solid } };
    return border_style(p);
}

std::optional<Specified> radius(Parser& p) { return lp_pair(p, AllowPercent::Yes); }
std::optional<Specified> border_spacing(Parser& p) { return lp_pair(p, AllowPercent::No); }

std::optional<Specified> non_negative_number(Parser& p)
{
    std::size_t start = p.position();
    auto n = parse_number_spec(p);
    // The sign is known only once the number has been consumed, so a negative one has to be given
    // back. Zero is accepted.
    if (!n || n->value < 0) {
        p.restore(start);
        return std::nullopt;
    }
    return Specified { *n };
}

std::optional<Specified> opacity(Parser& p)
{
    std::optional<std::int64_t> v;
    // A percentage token holds 50% as 50000000, so dividing by 100 gives 500000, the same as the
    // number 0.5. Values out of range are clamped rather than refused: 150% gives 1500000 and is
    // stored as 1000000.
    if (const css::Token* t = p.expect_token(css::TokenKind::Percentage))
        v = t->number.value / 100;
    else if (auto n = parse_number_spec(p))
        v = n->value;
    if (!v)
        return std::nullopt;
    return Specified { Number { std::clamp<std::int64_t>(*v, 0, 1000000), false } };
}

std::optional<Specified> integer(Parser& p)
{
    auto v = integer_value(p);
    if (!v)
        return std::nullopt;
    return Specified { spec::Integer { *v } };
}

std::optional<Specified> z_index(Parser& p)
{
    // An empty ZIndex means auto, which keeps it distinct from an explicit 0.
    if (p.expect_ident("auto"))
        return Specified { spec::ZIndex { std::nullopt } };
    auto v = integer_value(p);
    if (!v)
        return std::nullopt;
    return Specified { spec::ZIndex { *v } };
}

std::optional<Specified> line_clamp(Parser& p)
{
    if (p.expect_ident("none"))
        return Specified { spec::LineClamp { std::nullopt } };
    std::size_t start = p.position();
    auto v = integer_value(p);
    // The test runs on the rounded value: 0.5 becomes 1 and is accepted, 0.4 becomes 0 and is
    // refused. A value of at least 1 also goes through the unsigned cast below unchanged.
    if (!v || *v < 1) {
        p.restore(start);
        return std::nullopt;
    }
    return Specified { spec::LineClamp { static_cast<std::uint32_t>(*v) } };
}

namespace {

// W, optionally "/" H (1 without); none for a negative term or a "/" without a number.
std::optional<std::pair<std::int64_t, std::int64_t>> ratio(Parser& p)
{
    std::size_t start = p.position();
    auto w = parse_number_spec(p);
    if (!w)
        return std::nullopt;
    // This is 1 in millionths: "2" alone yields 2000000 and 1000000, "16/9" yields 16000000 and
    // 9000000.
    std::int64_t h = 1000000;
    if (p.expect_delim('/')) {
        auto hn = parse_number_spec(p);
        if (!hn) {
            p.restore(start);
            return std::nullopt;
        }
        h = hn->value;
    }
    if (w->value < 0 || h < 0) {
        p.restore(start);
        return std::nullopt;
    }
    return std::pair { w->value, h };
}

} // namespace

std::optional<Specified> aspect_ratio(Parser& p)
{
    std::size_t start = p.position();
    style::AspectRatio v;
    std::optional<std::pair<std::int64_t, std::int64_t>> r;
    if (p.expect_ident("auto")) {
        // 1. "auto", optionally followed by a ratio.
        v.is_auto = true;
        // After "auto" a missing or bad ratio is no error. Going back to this position leaves
        // whatever follows to the caller.
        std::size_t after_auto = p.position();
        r = ratio(p);
        if (!r)
            p.restore(after_auto);
    } else {
        // 2. A ratio, optionally followed by "auto".
        r = ratio(p);
        if (!r) {
            p.restore(start);
            return std::nullopt;
        }
        v.is_auto = p.expect_ident("auto");
    }
    if (r) {
        v.width = r->first;
        v.height = r->second;
        // A zero term parses but gives no usable ratio: "0/1" keeps its two numbers while
        // has_ratio is false.
        v.has_ratio = r->first != 0 && r->second != 0;
    }
    return Specified { v };
}

std::optional<Specified> color(Parser& p) { return as_specified(parse_color(p)); }

std::optional<Specified> outline_color(Parser& p)
{
    if (p.expect_ident("invert"))
        return Specified { ColorSpec { ColorSpec::CurrentColor {} } };
    return color(p);
}

// A near-edge offset passes through unchanged. A far-edge one becomes a distance from the near
// edge, so 10px turns into calc(100% - 10px), and the result is a calc tree even when the offset
// was a plain length.
LpSpec offset_from(bool far_edge, LpSpec offset)
{
    if (!far_edge)
        return offset;
    // calc(100% - offset), built as that text parses.
    CalcNode tree;
    if (const auto* length = std::get_if<Length>(&offset.value))
        tree = CalcNode::of_length(*length);
    else if (const auto* percentage = std::get_if<LpSpec::Percentage>(&offset.value))
        tree = CalcNode::of_percentage(percentage->number);
    else
        tree = std::move(std::get<CalcNode>(offset.value));
    return LpSpec { CalcNode::hundred_percent_minus(std::move(tree)) };
}

} // namespace parse

namespace apply {

// Only a calc tree can fail here, either because its units do not combine or because it comes out
// as a bare number.
std::optional<LengthPercentage> compute_lp(const LpSpec& spec, const LengthContext& context, NonNegative non_negative)
{
    std::optional<LengthPercentage> v;
    if (const auto* length = std::get_if<Length>(&spec.value)) {
        v = LengthPercentage::of_length(micro_px_to_units(length->to_micro_px(context)));
    } else if (const auto* percentage = std::get_if<LpSpec::Percentage>(&spec.value)) {
        // Percentages go from millionths to hundredths of a percent: 50% is 50000000 and becomes
        // 5000.
        v = LengthPercentage::of_percentage(sat_i32(round_div(percentage->number.value, 10000)));
    } else {
        auto calc = std::get<CalcNode>(spec.value).eval(context);
        if (!calc)
            return std::nullopt;
        v = calc->to_length_percentage();
    }
    if (v && non_negative == NonNegative::Yes) {
        // calc(10px - 30px) evaluates to a plain length of -20px and is raised to 0 here. Mixed
        // and clamped values are left alone, because their sign depends on what the percentage
        // resolves against.
        if (v->kind == LengthPercentage::Kind::Length && v->length < 0)
            v->length = 0;
        if (v->kind == LengthPercentage::Kind::Percentage && v->percent < 0)
            v->percent = 0;
    }
    return v;
}

std::optional<LengthPercentage> lp_value(const Specified& s, const LengthContext& context, NonNegative non_negative)
{
    const auto* v = s.get<spec::Lp>();
    return v ? compute_lp(v->value, context, non_negative) : std::nullopt;
}

// The result has two layers: an empty outer optional is a failure, an empty inner one is auto.
std::optional<std::optional<LengthPercentage>> lpa_value(const Specified& s, const LengthContext& context)
{
    const auto* v = s.get<LpaSpec>();
    if (!v)
        return std::nullopt;
    if (!v->lp)
        return std::optional<LengthPercentage> {};
    auto lp = compute_lp(*v->lp, context, NonNegative::No);
    // Returning an empty lp directly would wrap it in a filled outer optional and turn a failed
    // calc into auto.
    if (!lp)
        return std::nullopt;
    return lp;
}

std::optional<style::Sizing> sizing_value(const Specified& s, const LengthContext& context)
{
    using Kind = SizingSpec::Kind;
    using Out = style::Sizing::Kind;
    const auto* v = s.get<SizingSpec>();
    if (!v)
        return std::nullopt;
    switch (v->kind) {
    case Kind::Auto: return style::Sizing { Out::Auto, {} };
    case Kind::None: return style::Sizing { Out::None, {} };
    case Kind::MinContent: return style::Sizing { Out::MinContent, {} };
    case Kind::MaxContent:
    case Kind::Content: return style::Sizing { Out::MaxContent, {} };
    case Kind::FitContent: return style::Sizing { Out::FitContent, {} };
    case Kind::Lp: break;
    }
    // Only Kind::Lp gets this far, and sizing_spec fills lp whenever it picks that kind. Other
    // code that builds a SizingSpec must keep to this, since lp is read unchecked.
    auto lp = compute_lp(*v->lp, context, NonNegative::Yes);
    if (!lp)
        return std::nullopt;
    return style::Sizing { Out::LengthPercentage, *lp };
}

std::optional<style::LengthPercentagePair> radius_value(const Specified& s, const LengthContext& context)
{
    const auto* v = s.get<spec::LpPair>();
    if (!v)
        return std::nullopt;
    auto first = compute_lp(v->first, context, NonNegative::Yes);
    auto second = compute_lp(v->second, context, NonNegative::Yes);
    if (!first || !second)
        return std::nullopt;
    return style::LengthPercentagePair { *first, *second };
}

} // namespace apply

namespace serialize {

std::string sizing(const style::Sizing& v)
{
    using Kind = style::Sizing::Kind;
    switch (v.kind) {
    case Kind::Auto: return "auto";
    case Kind::MinContent: return "min-content";
    case Kind::MaxContent: return "max-content";
    case Kind::FitContent: return "fit-content";
    case Kind::None: return "none";
    case Kind::LengthPercentage: break;
    }
    return lp(v.value);
}

std::string radius(const style::LengthPercentagePair& v)
{
    // Equal halves print once, which mirrors lp_pair reading a lone value as both.
    if (v.first == v.second)
        return lp(v.first);
    return lp(v.first) + " " + lp(v.second);
}

} // namespace serialize

} // namespace hv::web::values
