/*
 * Takes the transform and transform-origin properties through three stages that share units but no
 * state. The parse functions turn component values into specs, the apply functions compute those
 * specs against the style's lengths and store them in ComputedStyle, and the serialize functions
 * write the stored values back as text. Specs hold numbers in millionths, while computed scales
 * are in thousandths, angles in hundredths of a degree and lengths in 64ths of a pixel. The order
 * of the functions is kept throughout, because the first one is the outermost when the matrices
 * are multiplied.
 */
#include "hv/web/values/transform.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/determinism/math.hpp"
#include "hv/web/values/box.hpp"
#include "hv/web/values/image.hpp"
#include "hv/web/values/number.hpp"

namespace hv::web::values {

using style::ComputedStyle;
using style::TransformFunction;
using Kind = style::TransformFunction::Kind;

namespace {

// An angle: a dimension of an angle unit or a plain 0; math functions are not angles.
std::optional<std::int32_t> read_angle(Parser& p)
{
    // Remembered so that a failed read gives the component back and the caller sees the parser
    // unmoved.
    std::size_t start = p.position();
    const css::ComponentValue* v = p.next_non_whitespace();
    const css::Token* t = v ? v->if_token() : nullptr;
    // A dimension whose unit angle_to_centi does not accept falls through to the restore below, so
    // 10px is no angle.
    if (t && t->is(css::TokenKind::Dimension))
        if (auto angle = angle_to_centi(t->number.value, t->unit()))
            return angle;
    // Zero is the one number that needs no unit: rotate(0) is valid, rotate(5) is not.
    if (t && t->is(css::TokenKind::Number) && t->number.value == 0)
        return 0;
    p.restore(start);
    return std::nullopt;
}

// A scale() value: a number, or a percentage as its fraction.
std::optional<Number> read_scale(Parser& p)
{
    // Values are in millionths, so 50% arrives as 50000000 and becomes 500000, which is 0.5.
    if (const css::Token* t = p.expect_token(css::TokenKind::Percentage))
        return Number { t->number.value / 100, false };
    return parse_number_spec(p);
}

// The comma-separated arguments of a function, all of them; none when any fails or
// anything else is left.
template<typename Reader>
auto arguments(const css::ComponentValue::Function& f, Reader read) -> decltype(std::declval<Parser&>().comma_list(read))
{
    // The arguments get a parser of their own, so a failure inside the function cannot move the
    // outer parser.
    Parser args(f.value);
    return args.parse_entirely([&](Parser& q) { return q.comma_list(read); });
}

// Stands in for the axis that a one-axis translation does not name.
LpSpec zero_px() { return LpSpec { Length { Number { 0, true }, LengthUnit::Px } }; }
// The factor 1 in millionths, for the axis that scaleX() or scaleY() leaves alone.
Number one() { return Number { 1000000, true }; }

// The three builders fill TransformSpec by position: kind, x, y, scale x, scale y, angle. A
// reordering of its fields has to be repeated here.
TransformSpec translate(LpSpec x, LpSpec y) { return TransformSpec { Kind::Translate, std::move(x), std::move(y), {}, {}, 0 }; }
TransformSpec scale(Number x, Number y) { return TransformSpec { Kind::Scale, {}, {}, x, y, 0 }; }
TransformSpec rotation(Kind kind, std::int32_t angle) { return TransformSpec { kind, {}, {}, {}, {}, angle }; }

// One function's specs appended to `out`; false when the function is invalid.
bool read_function(const css::ComponentValue::Function& f, std::vector<TransformSpec>& out)
{
    // Function names match in any letter case, so the comparisons below are all written in lower
    // case.
    std::string name = ascii::to_lower(f.name);
    auto lp = [](Parser& q) { return parse_lp(q, AllowNegative::Yes, AllowPercent::Yes); };
    auto number = [](Parser& q) { return parse_number_spec(q); };
    auto angle = [](Parser& q) { return read_angle(q); };

    if (name == "translate" || name == "translatex" || name == "translatey" || name == "translate3d") {
        auto v = arguments(f, lp);
        // A count of 0 marks translate(), which takes one or two values; the others need exactly 1
        // or 3. The third value of translate3d() must parse but is not stored.
        std::size_t count = name == "translate3d" ? 3 : name == "translate" ? 0 : 1;
        if (!v || (count && v->size() != count) || (!count && v->size() > 2))
            return false;
        // The single value of translateY() is the vertical offset, so it must not land in the x
        // slot that the other names fill first.
        if (name == "translatey")
            out.push_back(translate(zero_px(), std::move((*v)[0])));
        else
            out.push_back(translate(std::move((*v)[0]), v->size() > 1 ? std::move((*v)[1]) : zero_px()));
        return true;
    }
    // A valid translateZ() returns true without adding a spec: the list holds flat transforms
    // only, yet the declaration stays valid.
    if (name == "translatez") {
        auto v = arguments(f, [](Parser& q) { return parse_lp(q, AllowNegative::Yes, AllowPercent::No); });
        return v && v->size() == 1;
    }
    if (name == "scale") {
        auto v = arguments(f, [](Parser& q) { return read_scale(q); });
        if (!v || v->size() > 2)
            return false;
        // One value scales both axes, so scale(2) gives the same spec as scale(2, 2).
        out.push_back(scale((*v)[0], v->size() > 1 ? (*v)[1] : (*v)[0]));
        return true;
    }
    // scaleZ() is checked for its one number and adds nothing; scale3d() needs three numbers and
    // keeps the first two.
    if (name == "scalex" || name == "scaley" || name == "scalez" || name == "scale3d") {
        auto v = arguments(f, number);
        if (!v || v->size() != (name == "scale3d" ? 3u : 1u))
            return false;
        if (name == "scalex")
            out.push_back(scale((*v)[0], one()));
        else if (name == "scaley")
            out.push_back(scale(one(), (*v)[0]));
        else if (name == "scale3d")
            out.push_back(scale((*v)[0], (*v)[1]));
        return true;
    }
    if (name == "rotate" || name == "rotatez" || name == "skewx" || name == "skewy" || name == "skew") {
        auto v = arguments(f, angle);
        // Only skew() may carry a second angle; a second one for the other names makes the
        // function invalid.
        if (!v || v->size() > (name == "skew" ? 2u : 1u))
            return false;
        Kind kind = name == "skewx" || name == "skew" ? Kind::SkewX : name == "skewy" ? Kind::SkewY : Kind::Rotate;
        out.push_back(rotation(kind, (*v)[0]));
        if (v->size() == 2)
            out.push_back(rotation(Kind::SkewY, (*v)[1]));
        return true;
    }
    if (name == "matrix") {
        auto v = arguments(f, number);
        if (!v || v->size() != 6)
            return false;
        // A rotated or skewed matrix is kept whole: it is what a written-back rotation or
        // skew reads as.
        if ((*v)[1].value != 0 || (*v)[2].value != 0) {
            // The entries stay in millionths from here to the serializer, without the rounding to
            // thousandths that a scale goes through.
            TransformSpec matrix { Kind::Matrix };
            for (std::size_t i = 0; i < 6; ++i)
                matrix.matrix[i] = (*v)[i].value;
            out.push_back(matrix);
            return true;
        }
        // A scale and translation.
        auto px_of = [](Number n) { return LpSpec { Length { n, LengthUnit::Px } }; };
        // The translation has to come before the scale. matrix(2, 0, 0, 3, 10, 20) becomes
        // translate(10px, 20px) scale(2, 3), whose product is the same matrix; the other order
        // would multiply the offsets to 20 and 60.
        out.push_back(translate(px_of((*v)[4]), px_of((*v)[5])));
        // With a factor of 1 on both axes the translation alone says everything, so matrix(1, 0,
        // 0, 1, 5, 6) adds one spec.
        bool identity = (*v)[0] == one() && (*v)[3] == one();
        if (!identity)
            out.push_back(scale((*v)[0], (*v)[3]));
        return true;
    }
    return false;
}

// A matrix entry: six decimals, halves away from zero, no negative zero, trailing zeros cut.
std::string matrix_number(double v)
{
    double rounded = std::round(v * 1000000.0) / 1000000.0;
    // Catches both a tiny value and negative zero, since -0.0 == 0 holds: -0.0000001 is written as
    // "0" and not as "-0.000000".
    if (rounded == 0)
        return "0";
    std::string text = fmt::format("{:.6f}", rounded);
    // The decimal point stops this loop, so zeros of the whole part survive: "10.000000" becomes
    // "10." here and "10" below.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// The functions one by one.
std::string function_texts(const std::vector<TransformFunction>& functions)
{
    // The second argument of milli_to_string is the number of stored units in one: a scale of 1500
    // over 1000 reads 1.5, an angle of 4500 over 100 reads 45.
    std::string out;
    for (const TransformFunction& f : functions) {
        if (!out.empty())
            out += ' ';
        switch (f.kind) {
        case Kind::Translate: out += "translate(" + serialize::lp(f.x) + ", " + serialize::lp(f.y) + ")"; break;
        case Kind::Scale:
            out += "scale(" + serialize::milli_to_string(f.scale_x, 1000) + ", " + serialize::milli_to_string(f.scale_y, 1000) + ")";
            break;
        case Kind::Rotate: out += "rotate(" + serialize::milli_to_string(f.angle, 100) + "deg)"; break;
        case Kind::SkewX: out += "skewX(" + serialize::milli_to_string(f.angle, 100) + "deg)"; break;
        case Kind::SkewY: out += "skewY(" + serialize::milli_to_string(f.angle, 100) + "deg)"; break;
        case Kind::Matrix:
            out += "matrix(";
            for (std::size_t i = 0; i < 6; ++i)
                out += (i ? ", " : "") + number_text(f.matrix[i]);
            out += ")";
            break;
        }
    }
    return out;
}

} // namespace

namespace parse {

std::optional<Specified> transform(Parser& p)
{
    // 1. none.
    if (p.expect_ident("none"))
        return Specified { spec::Transforms {} };

    // 2. Functions up to the first other component.
    std::size_t start = p.position();
    std::vector<TransformSpec> functions;
    // Kept apart from functions.empty(), because translateZ(5px) is a valid function that leaves
    // the list empty.
    bool any = false;
    for (;;) {
        std::size_t before = p.position();
        const css::ComponentValue* v = p.next_non_whitespace();
        const auto* f = v ? v->if_function() : nullptr;
        if (!f) {
            // The component that is no function is handed back, so the caller can still find it
            // and decide whether it may follow.
            p.restore(before);
            break;
        }
        // One invalid function refuses the whole value, including the specs already collected from
        // earlier functions.
        if (!read_function(*f, functions)) {
            p.restore(start);
            return std::nullopt;
        }
        any = true;
    }
    if (!any) {
        p.restore(start);
        return std::nullopt;
    }
    return Specified { spec::Transforms { std::move(functions) } };
}

std::optional<Specified> transform_origin(Parser& p)
{
    auto position = parse_position(p);
    if (!position)
        return std::nullopt;
    // A z offset is read and dropped.
    parse_lp(p, AllowNegative::Yes, AllowPercent::No);
    return Specified { spec::LpPair { std::move(position->first), std::move(position->second) } };
}

} // namespace parse

namespace apply {

bool transform(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    const auto* list = v.get<spec::Transforms>();
    if (!list)
        return false;
    // Built on the side and moved in at the end, so a length that cannot be computed returns false
    // and leaves the style's old transform whole.
    std::vector<TransformFunction> out;
    out.reserve(list->functions.size());
    for (const TransformSpec& spec : list->functions) {
        TransformFunction f;
        f.kind = spec.kind;
        if (spec.kind == Kind::Translate) {
            auto x = compute_lp(spec.x, c.lengths, NonNegative::No);
            auto y = compute_lp(spec.y, c.lengths, NonNegative::No);
            if (!x || !y)
                return false;
            f.x = *x;
            f.y = *y;
        } else if (spec.kind == Kind::Scale) {
            // From millionths to thousandths: 1500000 becomes 1500. The result is clamped to 32
            // bits, so a huge factor saturates instead of wrapping.
            f.scale_x = sat_i32(round_div(spec.scale_x.value, 1000));
            f.scale_y = sat_i32(round_div(spec.scale_y.value, 1000));
        } else if (spec.kind == Kind::Matrix) {
            f.matrix = spec.matrix;
        } else {
            // Rotations and skews end up here; their angle is already in hundredths of a degree
            // and needs no length context.
            f.angle = spec.angle;
        }
        out.push_back(f);
    }
    st.transform = std::move(out);
    return true;
}

bool transform_origin(ComputedStyle& st, const Specified& v, const ComputeContext& c)
{
    const auto* pair = v.get<spec::LpPair>();
    if (!pair)
        return false;
    auto x = compute_lp(pair->first, c.lengths, NonNegative::No);
    auto y = compute_lp(pair->second, c.lengths, NonNegative::No);
    // Both axes must compute before either is stored, so a failure cannot leave a half-changed
    // origin.
    if (!x || !y)
        return false;
    st.transform_origin = { *x, *y };
    return true;
}

} // namespace apply

namespace serialize {

std::string transform(const std::vector<TransformFunction>& functions)
{
    // 1. none.
    if (functions.empty())
        return "none";

    // 2. Percentages and calc() forms cannot fold into a matrix.
    for (const TransformFunction& f : functions)
        if (f.kind == Kind::Translate && (f.x.kind != LengthPercentage::Kind::Length || f.y.kind != LengthPercentage::Kind::Length))
            return function_texts(functions);

    // 3. The product of the functions' matrices, the first outermost.
    std::array<double, 6> m { 1, 0, 0, 1, 0, 0 };
    // Starting from the identity, each function's matrix n is multiplied onto the right of m. The
    // six entries are a, b, c, d, e, f, stored column by column.
    for (const TransformFunction& f : functions) {
        std::array<double, 6> n { 1, 0, 0, 1, 0, 0 };
        // Hundredths of a degree to radians: 9000 becomes 90 and then about 1.5708.
        double theta = f.angle / 100.0 * 0.017453292519943295;
        switch (f.kind) {
        case Kind::Translate: n = { 1, 0, 0, 1, f.x.length / 64.0, f.y.length / 64.0 }; break;
        case Kind::Scale: n = { f.scale_x / 1000.0, 0, 0, f.scale_y / 1000.0, 0, 0 }; break;
        case Kind::Rotate: n = { math::cos(theta), math::sin(theta), -math::sin(theta), math::cos(theta), 0, 0 }; break;
        case Kind::SkewX: n = { 1, 0, math::tan(theta), 1, 0, 0 }; break;
        case Kind::SkewY: n = { 1, math::tan(theta), 0, 1, 0, 0 }; break;
        case Kind::Matrix:
            for (std::size_t i = 0; i < 6; ++i)
                n[i] = static_cast<double>(f.matrix[i]) / 1000000.0;
            break;
        }
        // The right side is built in full from the old m before the assignment. For
        // translate(10px, 0px) scale(2, 2) the result is 2, 0, 0, 2, 10, 0: the offset added last
        // is not scaled.
        m = { m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1], m[0] * n[2] + m[2] * n[3], m[1] * n[2] + m[3] * n[3],
            m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5] };
    }

    // 4. A matrix that is not finite (a skew of 90 degrees, huge scales) has no text:
    //    the functions are written one by one instead.
    std::string out = "matrix(";
    for (std::size_t i = 0; i < m.size(); ++i) {
        // The tangent near 90 degrees can be a finite number of about 1.6e16, which isfinite alone
        // would let through; the size limit catches it. Returning here also discards the partly
        // written matrix text.
        if (!std::isfinite(m[i]) || std::fabs(m[i]) > 1e15)
            return function_texts(functions);
        out += (i ? ", " : "") + matrix_number(m[i]);
    }
    return out + ")";
}

namespace transform_row {
// The call must be qualified, since the plain name would find this one-argument overload for a
// style and hide the serializer of the list.
std::string transform(const ComputedStyle& s) { return serialize::transform(s.transform); }
std::string transform_origin(const ComputedStyle& s) { return lp(s.transform_origin.first) + " " + lp(s.transform_origin.second); }
} // namespace transform_row

} // namespace serialize

} // namespace hv::web::values
