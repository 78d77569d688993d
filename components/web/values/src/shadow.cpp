/*
 * Carries box and text shadows from parsing through computed style to text. Parsing yields a list
 * of specs with unevaluated lengths and an optional colour; applying resolves them against the
 * length context and the element's colour; serializing prints the computed list. Both kinds share
 * one item parser and one length routine, with flags for what just box shadows have: a spread and
 * inset. An empty list stands for "none" at each stage.
 */
#include "hv/web/values/shadow.hpp"

#include <algorithm>
#include <array>

#include "hv/base/ascii.hpp"

namespace hv::web::values {

using style::ComputedStyle;

namespace {

LpSpec zero_px() { return LpSpec { Length { Number { 0, true }, LengthUnit::Px } }; }

bool is_negative(const LpSpec& lp)
{
    if (const auto* length = std::get_if<Length>(&lp.value))
        return length->number.value < 0;
    if (const auto* percentage = std::get_if<LpSpec::Percentage>(&lp.value))
        return percentage->number.value < 0;
    // A math function has no known sign yet, so it passes here; a negative blur from one is raised
    // to zero in shadow_lengths.
    return false;
}

template<typename Reader>
std::optional<Specified> shadow_list(Parser& p, Reader read)
{
    // The keyword is tried first and becomes an empty list, which is distinct from the empty
    // optional of a failed parse.
    if (p.expect_ident("none"))
        return Specified { spec::Shadows {} };
    auto shadows = p.comma_list(read);
    return shadows ? std::optional(Specified { spec::Shadows { std::move(*shadows) } }) : std::nullopt;
}

// The computed lengths of a shadow (x, y, blur, spread); none when one has no length.
std::optional<std::array<std::int32_t, 4>> shadow_lengths(const ShadowSpec& s, const LengthContext& context, bool with_spread)
{
    std::array<std::int32_t, 4> out {};
    const LpSpec* parts[] = { &s.offset_x, &s.offset_y, &s.blur, &s.spread };
    // Without spread the fourth entry keeps its initial zero.
    for (std::size_t i = 0; i < (with_spread ? 4u : 3u); ++i) {
        auto units = parts[i]->compute_length(context);
        if (!units)
            return std::nullopt;
        out[i] = *units;
    }
    out[2] = std::max(out[2], 0);
    return out;
}

} // namespace

namespace parse {

// Accepts the parts in varying order but the lengths only as one unbroken run. For "2px 3px red"
// the first round reads both lengths, the second takes the colour and the third finds nothing new
// and stops. For "2px red 3px" the run ends after one length, so the item is rejected.
std::optional<ShadowSpec> shadow(Parser& p, BoxShadow box)
{
    std::size_t start = p.position();
    bool inset = false;
    std::optional<ColorSpec> color;
    std::vector<LpSpec> lengths;
    // The loop ends because each further round has to fill a slot that was empty: inset, the
    // colour or the lengths.
    for (;;) {
        // 1. inset (box shadows), then a colour, then the run of lengths; each once.
        if (box == BoxShadow::Yes && !inset) {
            std::size_t before = p.position();
            const css::Token* t = p.expect_token(css::TokenKind::Ident);
            if (t && ascii::equal_ignoring_case(t->text, "inset")) {
                inset = true;
                continue;
            }
            // The identifier may be a colour name, so it is put back for parse_color.
            p.restore(before);
        }
        if (!color) {
            if ((color = parse_color(p)))
                continue;
        }
        if (!lengths.empty())
            break;
        // Up to four lengths are read for text shadows too, so that a fourth is seen and refused
        // by the count below.
        while (lengths.size() < 4) {
            auto lp = parse_lp(p, AllowNegative::Yes, AllowPercent::No);
            if (!lp)
                break;
            lengths.push_back(std::move(*lp));
        }
        if (lengths.empty())
            break;
    }

    // 2. Two or three lengths (four for box shadows); no negative blur.
    std::size_t most = box == BoxShadow::Yes ? 4 : 3;
    if (lengths.size() < 2 || lengths.size() > most || (lengths.size() > 2 && is_negative(lengths[2]))) {
        p.restore(start);
        return std::nullopt;
    }
    // An omitted blur or spread becomes 0px, so later steps can rely on four lengths.
    lengths.resize(4, zero_px());
    return ShadowSpec { std::move(lengths[0]), std::move(lengths[1]), std::move(lengths[2]), std::move(lengths[3]), std::move(color), inset };
}

std::optional<Specified> box_shadow(Parser& p)
{
    return shadow_list(p, [](Parser& q) { return shadow(q, BoxShadow::Yes); });
}

std::optional<Specified> text_shadow(Parser& p)
{
    return shadow_list(p, [](Parser& q) { return shadow(q, BoxShadow::No); });
}

} // namespace parse

namespace apply {

// Needs st.color to be final already, since a shadow without a colour takes it and a written
// colour is resolved against it.
bool box_shadow(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    const auto* list = v.get<spec::Shadows>();
    if (!list)
        return false;
    // The list is built aside and moved in at the end, so a length that can't be computed leaves
    // the style untouched.
    std::vector<style::BoxShadow> out;
    for (const ShadowSpec& s : list->shadows) {
        auto l = shadow_lengths(s, c.lengths, true);
        if (!l)
            return false;
        out.push_back({ (*l)[0], (*l)[1], (*l)[2], (*l)[3], s.color ? s.color->resolve(st.color) : st.color, s.inset });
    }
    st.box_shadow = std::move(out);
    return true;
}

// Follows the same steps as the box version, including the dependence on st.color, but computes no
// spread.
bool text_shadow(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    const auto* list = v.get<spec::Shadows>();
    if (!list)
        return false;
    std::vector<style::TextShadow> out;
    for (const ShadowSpec& s : list->shadows) {
        auto l = shadow_lengths(s, c.lengths, false);
        if (!l)
            return false;
        out.push_back({ (*l)[0], (*l)[1], (*l)[2], s.color ? s.color->resolve(st.color) : st.color });
    }
    st.text_shadow = std::move(out);
    return true;
}

} // namespace apply

namespace serialize {

// Puts the colour first and inset last, whatever order the author of the style sheet used. Blur is
// printed even when zero; spread is left out only when none is passed, as for text shadows.
std::string shadow_common(std::int32_t x, std::int32_t y, std::int32_t blur, std::optional<std::int32_t> spread, Color color, bool inset)
{
    std::string out = serialize::color(color) + " " + px(x) + " " + px(y) + " " + px(blur);
    if (spread)
        out += " " + px(*spread);
    if (inset)
        out += " inset";
    return out;
}

namespace shadow_row {

std::string box_shadow(const ComputedStyle& s)
{
    std::string out;
    // The separator depends on whether text exists already, so the first shadow gets no comma
    // before it.
    for (const style::BoxShadow& b : s.box_shadow)
        out += (out.empty() ? "" : ", ") + shadow_common(b.offset_x, b.offset_y, b.blur, b.spread, b.color, b.inset);
    return out.empty() ? "none" : out;
}

std::string text_shadow(const ComputedStyle& s)
{
    std::string out;
    for (const style::TextShadow& t : s.text_shadow)
        out += (out.empty() ? "" : ", ") + shadow_common(t.offset_x, t.offset_y, t.blur, std::nullopt, t.color, false);
    return out.empty() ? "none" : out;
}

} // namespace shadow_row

} // namespace serialize

} // namespace hv::web::values
