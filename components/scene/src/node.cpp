/*
 * Describes how nodes and their primitives are laid out as JSON, and works out where a node lies
 * on the screen. Node::covers tests a point against the clips in screen coordinates, takes it back
 * through the transform in integer arithmetic, then tests the bounds and corners in the node's own
 * coordinates. Node::painted_bounds goes the other way, from the bounds out to the screen.
 * Transform factors count in 1/1024, so 1024 stands for one.
 */
#include "hv/scene/node.hpp"

#include <limits>

#include "corner_test.hpp"
#include "hv/json/record.hpp"

namespace hv::scene {

// ---- colour: a four-number array ----

HV_JSON_RECORD(Color, record("Color").as_array("an array of length 4"),
    HV_FIELD(red),
    HV_FIELD(green),
    HV_FIELD(blue),
    HV_FIELD(alpha))

// ---- records ----

namespace {

// Conditions for omit_if in the records below: true leaves the field out of the text.
bool is_false(const bool& flag) { return !flag; }
// Scene::stamp sets each revision to 0 before hashing the node's JSON, so this condition also
// keeps the revision field out of the hashed text.
bool is_zero_u64(const std::uint64_t& n) { return n == 0; }
bool is_default_lang(const text::Lang& lang) { return lang == text::Lang::none; }

} // namespace

// Scene::stamp hashes the JSON text of each node, so renaming, reordering or newly omitting a
// field in these records changes the stamps of nodes whose content is the same.
HV_JSON_RECORD(Semantic, "Semantic",
    field("role", &Semantic::role),
    field("label", &Semantic::label),
    field("value", &Semantic::value),
    field("disabled", &Semantic::disabled),
    field("focusable", &Semantic::focusable))

HV_JSON_RECORD(NodeState, "NodeState",
    field("checked", &NodeState::checked).omit_if_absent(),
    field("selected", &NodeState::selected).omit_if_absent(),
    field("expanded", &NodeState::expanded).omit_if_absent(),
    field("focused", &NodeState::focused))

HV_JSON_VARIANT(Box, "Primitive::Box",
    field("fill", &Box::fill),
    field("border", &Box::border),
    field("border_width", &Box::border_width))

HV_JSON_VARIANT(RoundedBox, "Primitive::RoundedBox",
    field("fill", &RoundedBox::fill),
    field("border", &RoundedBox::border),
    field("border_width", &RoundedBox::border_width),
    field("radius", &RoundedBox::radius))

// The text fields leave out what holds its default: italic only when true, the
// language unless it is `none`, the typeface unless one is named.
#define HV_SCENE_UI_TEXT_FIELDS(Type)                                        \
    field("text", &Type::text),                                              \
    field("color", &Type::color),                                            \
    field("size", &Type::size),                                              \
    field("italic", &Type::italic).or_default().omit_if(is_false),           \
    field("lang", &Type::lang).or_default().omit_if(is_default_lang),        \
    field("typeface", &Type::typeface).omit_if_absent()

HV_JSON_VARIANT(UiText, "Primitive::UiText", HV_SCENE_UI_TEXT_FIELDS(UiText))
HV_JSON_VARIANT(UiTextBold, "Primitive::UiTextBold", HV_SCENE_UI_TEXT_FIELDS(UiTextBold))
#undef HV_SCENE_UI_TEXT_FIELDS

HV_JSON_VARIANT(Text, "Primitive::Text",
    field("text", &Text::text),
    field("color", &Text::color),
    field("size", &Text::size))

HV_JSON_VARIANT(AssetImage, "Primitive::AssetImage", field("asset", &AssetImage::asset))

HV_JSON_VARIANT(Shadow, "Primitive::Shadow",
    field("color", &Shadow::color),
    field("radius", &Shadow::radius),
    field("blur", &Shadow::blur))

HV_JSON_VARIANT(Image, "Primitive::Image",
    field("width", &Image::width),
    field("height", &Image::height),
    field("rgba", &Image::rgba))

HV_JSON_VARIANT(Path, "Primitive::Path",
    field("points", &Path::points),
    field("fill", &Path::fill),
    field("stroke", &Path::stroke),
    field("stroke_width", &Path::stroke_width),
    field("closed", &Path::closed))

HV_JSON_VARIANT(Symbol, "Primitive::Symbol",
    field("asset", &Symbol::asset),
    field("color", &Symbol::color))

HV_JSON_VARIANT(Backdrop, "Primitive::Backdrop",
    field("radius", &Backdrop::radius),
    field("blur", &Backdrop::blur))

HV_JSON_VARIANT(Region, "Primitive::Region")

HV_JSON_TAGGED_UNION(Primitive, "Primitive", "kind", &Primitive::value,
    alternative<Box>("box"),
    alternative<RoundedBox>("rounded_box"),
    alternative<UiText>("ui_text"),
    alternative<UiTextBold>("ui_text_bold"),
    alternative<Text>("text"),
    alternative<AssetImage>("asset_image"),
    alternative<Shadow>("shadow"),
    alternative<Image>("image"),
    alternative<Path>("path"),
    alternative<Symbol>("symbol"),
    alternative<Backdrop>("backdrop"),
    alternative<Region>("region"))

HV_JSON_RECORD(Node, "Node",
    field("id", &Node::id),
    field("bounds", &Node::bounds),
    field("primitive", &Node::primitive),
    field("semantic", &Node::semantic),
    field("interaction", &Node::interaction),
    field("clip", &Node::clip),
    field("rounded_clip", &Node::rounded_clip).omit_if_absent(),
    field("transform", &Node::transform),
    field("z", &Node::z),
    field("opacity", &Node::opacity),
    field("window", &Node::window).omit_if_absent(),
    field("state", &Node::state).omit_if_absent(),
    field("line", &Node::line).omit_if_absent(),
    field("revision", &Node::revision).or_default().omit_if(is_zero_u64))

// ---- geometry of a node ----

namespace {

// Division rounding so that the remainder is never negative. Operands that fit 64 bits
// (nearly always) take the much cheaper 64-bit division.
template <typename I>
I div_euclid_in(I n, I d)
{
    // C++ division cuts toward zero, which leaves a remainder with the sign of n. A negative one
    // is mended by one step of q: -7 / 2 gives -3 with remainder -1, so q becomes -4 with
    // remainder 1; -7 / -2 gives 3, so q becomes 4. The divisor must not be 0.
    I q = n / d;
    if (n % d < 0)
        q += d > 0 ? -1 : 1;
    return q;
}

bool fits_i64(__int128 v)
{
    return v >= std::numeric_limits<std::int64_t>::min() && v <= std::numeric_limits<std::int64_t>::max();
}

__int128 div_euclid(__int128 n, __int128 d)
{
    // Both operands have to fit, as narrowing either one alone could cut off its high bits and
    // change the quotient.
    if (fits_i64(n) && fits_i64(d))
        return div_euclid_in<std::int64_t>(static_cast<std::int64_t>(n), static_cast<std::int64_t>(d));
    return div_euclid_in<__int128>(n, d);
}

bool fits_i32(__int128 v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

bool Node::covers(std::int32_t px, std::int32_t py) const
{
    // 1. The clip.
    if (clip && !clip->contains(px, py))
        return false;

    // 2. The rounded clip: its rectangle and its corners.
    if (rounded_clip && !(rounded_clip->rect.contains(px, py) && inside_corners(rounded_clip->rect, rounded_clip->radius, px, py)))
        return false;

    // 3. Back through the transform; a singular one maps everything onto a line.
    //    A pure translation (the common case) inverts exactly to a subtraction.
    const Transform& t = transform;
    // Widened before subtracting, because the difference of two 32-bit values can need 33 bits: 0
    // minus -2147483648 is already past the 32-bit range.
    __int128 dx = __int128(px) - t.tx;
    __int128 dy = __int128(py) - t.ty;
    __int128 lx = dx;
    __int128 ly = dy;
    if (t.a != 1024 || t.b != 0 || t.c != 0 || t.d != 1024) {
        // The forward map is x' = (a*x + c*y)/1024 + tx and y' = (b*x + d*y)/1024 + ty; this is
        // the determinant its inverse divides by.
        __int128 det = __int128(t.a) * t.d - __int128(t.b) * t.c;
        if (det == 0)
            return false;
        // The factor 1024 undoes the scale of the matrix entries. With a = d = 2048 and dx = 19
        // this is 39845888 / 4194304 = 9.5, rounded to 9, the last column of a box 10 wide; dx =
        // 20 gives 10, just outside.
        lx = div_euclid(1024 * (t.d * dx - t.c * dy), det);
        ly = div_euclid(1024 * (t.a * dy - t.b * dx), det);
    }
    // Must come before the casts: a far point under a strong shrink, say 5120000000, would wrap to
    // 825032704 and could land inside the bounds.
    if (!fits_i32(lx) || !fits_i32(ly))
        return false;

    // 4. The bounds, in the node's own coordinates.
    auto local_x = static_cast<std::int32_t>(lx);
    auto local_y = static_cast<std::int32_t>(ly);
    if (!bounds.contains(local_x, local_y))
        return false;

    // 5. The rounded corners of a rounded box.
    if (auto* box = std::get_if<RoundedBox>(&primitive.value))
        return inside_corners(bounds, box->radius, local_x, local_y);
    // For the other primitives the whole bounds count as covered, so a path or a text is also hit
    // between its strokes.
    return true;
}

// The clip is applied after the transform, since it is in screen coordinates. The rounded clip is
// not taken into account, so the result can be larger than what covers accepts. A clip that misses
// the node gives an empty rect at the origin instead of no value.
Rect Node::painted_bounds() const
{
    Rect mapped = transform.bounds(bounds);
    if (!clip)
        return mapped;
    return mapped.intersection(*clip).value_or(Rect {});
}

} // namespace hv::scene
