/*
 * Exercises the path a CSS declaration takes from text to computed value and back to text, one
 * longhand property at a time. Names are normalized and looked up in the LONGHANDS table, values
 * are parsed into specified values, applied to a ComputedStyle against a parent style, and
 * serialized again. Parser-level tests stop at the specified value through parse_text, while
 * table-driven cases go through the shared testing helpers, which also read the produced text
 * back. The expected strings rest on the initial style and a fixed reference context, so a change
 * to either shifts many cases at once. Several tests also depend on the order of the table's rows,
 * because a row's id is its index.
 */
#include "hv/web/values/longhands.hpp"

#include <gtest/gtest.h>

#include "hv/web/values/box.hpp"
#include "style_helper.hpp"

namespace hv::web::values {
namespace {

// An unknown property name and a value that fails to parse both come back as nullopt, so a
// misspelled name in a test that expects nullopt would still pass. The name goes through the same
// normalization as a declaration's, which lets tests use prefixed or upper-case names.
std::optional<Specified> parse_text(std::string_view name, std::string_view value)
{
    auto id = longhand_id(normalize_property_name(name));
    if (!id)
        return std::nullopt;
    return parse_longhand(*id, css::parse_component_value_list(value));
}

// Pins the layout that lookups elsewhere rely on: LONGHANDS[id] is used directly as the row for
// that id, so ids must run from zero without gaps and in table order.
TEST(Longhands, Table)
{
    int inherited = 0;
    for (std::size_t i = 0; i < LONGHANDS.size(); ++i) {
        const Longhand& row = LONGHANDS[i];
        EXPECT_EQ(row.id, i);
        // Looking the name up must lead back to the same row, which also rules out two rows
        // sharing one name.
        EXPECT_EQ(longhand_id(row.name), row.id);
        // Rows 0 to 4 are the font properties and form group 0, rows 5 and 6 are line-height and
        // color in group 1, and the rest are group 2. A row inserted near the top moves these
        // boundaries.
        EXPECT_EQ(row.group, i <= 4 ? 0 : i <= 6 ? 1 : 2) << row.name;
        EXPECT_NE(row.copy, nullptr);
        // The flag is added as a number, so the sum is a count of inherited rows as long as each
        // flag is 0 or 1.
        inherited += row.inherited;
    }
    // The total catches a flag flipped on a row that the two name lists below do not mention.
    // Adding an inherited property means raising it.
    EXPECT_EQ(inherited, 30);
    // The lookup result is dereferenced unchecked here and in the next loop, so these lists may
    // hold only names that are in the table.
    for (std::string_view name : { "border-spacing", "quotes", "list-style-image", "color", "cursor" })
        EXPECT_EQ(LONGHANDS[*longhand_id(name)].inherited, 1) << name;
    for (std::string_view name : { "text-decoration-line", "vertical-align", "margin-top", "opacity" })
        EXPECT_EQ(LONGHANDS[*longhand_id(name)].inherited, 0) << name;
    EXPECT_EQ(LONGHANDS[0].name, "font-family");
    EXPECT_EQ(LONGHANDS[139].name, "animation-play-state");
    // Fixes one id in the middle as well as both ends, so an insertion balanced by a removal
    // elsewhere is still noticed.
    EXPECT_EQ(longhand_id("-webkit-box-orient"), 123);
}

// The result behaves as if three steps ran in order: lower-case the name, strip a -webkit- or
// -moz- prefix, then map aliases. "-moz-grid-gap" shows why the order matters: only after
// stripping does it become "grid-gap", which then maps to "gap".
TEST(Longhands, NormalizeNames)
{
    struct Case {
        const char* name;
        const char* normalized;
    };
    // Some names keep or even gain their prefix: "-webkit-box-orient" stays whole and plain
    // "box-orient" maps to it. "-ms-" is not a stripped prefix. "-webkit-" strips to the empty
    // string, while "-webkit" lacks the closing hyphen and is left alone.
    for (const Case& c : std::initializer_list<Case> { { "-WEBKIT-Transform", "transform" }, { "-moz-box-sizing", "box-sizing" },
             { "-webkit-box-orient", "-webkit-box-orient" }, { "-webkit-word-wrap", "overflow-wrap" }, { "-webkit-box-pack", "-webkit-box-pack" },
             { "-webkit-", "" }, { "-moz-", "" }, { "Grid-Gap", "gap" }, { "-moz-grid-gap", "gap" }, { "-ms-transform", "-ms-transform" },
             { "-WEBKIT-font-smoothing", "-webkit-font-smoothing" }, { "box-orient", "-webkit-box-orient" }, { "-webkit", "-webkit" } }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normalize_property_name(c.name), c.normalized);
    }
}

// CSS-wide keywords and var() are handled for any property ahead of its own grammar. A keyword
// counts only when it is the whole value, whereas a var() found at any depth defers the whole
// value as Unparsed.
TEST(Longhands, CssWideAndVar)
{
    // The keyword matches in any case, and the next line adds surrounding whitespace, which is
    // ignored.
    EXPECT_EQ(parse_text("margin-top", "INHERIT"), (Specified { spec::CssWide { CssWideKeyword::Inherit } }));
    EXPECT_EQ(parse_text("margin-top", "  revert-layer "), (Specified { spec::CssWide { CssWideKeyword::RevertLayer } }));
    // With a second component the keyword is no longer the whole value, and margin-top's own
    // grammar does not know "inherit", so nothing is left to accept it.
    EXPECT_EQ(parse_text("margin-top", "inherit inherit"), std::nullopt);
    EXPECT_EQ(parse_text("margin-top", "inherit 1px"), std::nullopt);
    EXPECT_EQ(parse_text("width", "unset"), (Specified { spec::CssWide { CssWideKeyword::Unset } }));

    auto unparsed = parse_text("-webkit-transform", "var(--x)");
    ASSERT_TRUE(unparsed);
    // Each ASSERT protects the dereference after it: first the optional, then the pointer that get
    // returns when the value holds another alternative.
    ASSERT_TRUE(unparsed->get<spec::Unparsed>());
    // The deferred value carries the normalized name, not the one written, so later substitution
    // can find the right row.
    EXPECT_EQ(unparsed->get<spec::Unparsed>()->name, "transform");
    // The search has to enter functions, parentheses and square brackets, and must match the
    // function name in any case. The last text could never be a valid margin, yet it is kept,
    // because validity can be judged only after substitution.
    for (const char* text : { "calc(1px + var(--a))", "(VAR(--b))", "1px [x var(--c)]" }) {
        SCOPED_TRACE(text);
        auto v = parse_text("margin-top", text);
        ASSERT_TRUE(v);
        EXPECT_TRUE(v->get<spec::Unparsed>());
    }
    // Only the exact function name counts. "variable(" merely begins with the same letters, so the
    // value goes to the normal grammar and fails.
    EXPECT_EQ(parse_text("margin-top", "variable(--x)"), std::nullopt);
    EXPECT_EQ(parse_text("grid-auto-flow", "initial"), (Specified { spec::CssWide { CssWideKeyword::Initial } }));
    // A leftover comma makes the value invalid, while the trailing space on the next line does
    // not.
    EXPECT_EQ(parse_text("margin-top", "10px,"), std::nullopt);
    EXPECT_TRUE(parse_text("margin-top", "10px "));
}

// One stack frame per level would exhaust the stack at 100000 levels, so contains_var must keep
// its own list of pending values.
TEST(Longhands, DeepValuesAreWalkedWithoutRecursion)
{
    css::ComponentValue v;
    // Build a block nested far beyond the parser's limit by hand.
    for (int i = 0; i < 100000; ++i) {
        css::ComponentValue::Block b;
        // Moving the value in and then the block back out keeps each round constant in cost. A
        // copy here would duplicate the whole nest on every pass.
        b.value.push_back(std::move(v));
        v = css::ComponentValue(std::move(b));
    }
    // The nest holds no var(), so the walk cannot stop early and has to reach the innermost value.
    EXPECT_FALSE(contains_var(v));
    // Release iteratively as well: unwrap one level at a time.
    while (auto* b = v.if_block()) {
        if (b->value.empty())
            break;
        // The child is moved into a local first. Assigning it straight to v would overwrite the
        // block that still owns the child while it is being read.
        css::ComponentValue inner = std::move(b->value[0]);
        v = std::move(inner);
    }
}

// Parse, apply and serialize; every case also makes the second round.
using testing::SameRecord;
// The declarations field may hold several declarations separated by semicolons, which lets a case
// set up a property that the tested one depends on, such as a border style before its width.
struct RoundCase {
    const char* declarations;
    const char* property;
    std::optional<std::string> text; // none: a declaration is dropped
    // No where the text is written from more than the record keeps apart: a width under a
    // style that draws nothing, opacity's two decimals, a ratio with a zero term, a
    // decoration colour that follows color.
    SameRecord same_record = SameRecord::Yes;
};

// Runs each case through testing::round_trip and checks two things separately: the text produced,
// and an empty error string from the helper. The trace names the declarations, since all cases
// report from the same two lines.
void run_round_cases(std::initializer_list<RoundCase> cases)
{
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(std::string(c.declarations) + " => " + c.property);
        // Declared inside the loop so that a message from one case cannot carry over into the
        // next.
        std::string error;
        EXPECT_EQ(testing::round_trip(c.declarations, c.property, &error, c.same_record), c.text);
        EXPECT_EQ(error, "");
    }
}

// Stands for the expected result of a rejected declaration. It differs from the initial value's
// text: "margin-top: 5" must give this, not "0px".
const std::optional<std::string> dropped;

TEST(Longhands, BoxLengthRounds)
{
    // Range limits act in two places. A plain negative such as "padding-top: -1px" is rejected
    // while parsing, but calc(0px - 5px) is accepted and clamped to 0px when computed. calc(10% -
    // 5px) stays whole, as its sign depends on the basis. Border widths compute to 0px while the
    // style is none or hidden, which is why some cases set the style first. "grid-gap" is dropped
    // because it normalizes to "gap", which is not a longhand row.
    run_round_cases({
        { "margin-top: 0.5px", "margin-top", "0.5px" },
        { "margin-top: 1.99px", "margin-top", "1.984375px" },
        { "margin-top: -0.5px", "margin-top", "-0.5px" },
        { "margin-top: 0", "margin-top", "0px" },
        { "margin-top: 5", "margin-top", dropped },
        { "margin-top: auto", "margin-top", "auto" },
        { "margin-top: 20000000px", "margin-top", "16777215.984375px" },
        { "margin-top: calc(50% - 10px)", "margin-top", "calc(50% - 10px)" },
        { "margin-top: calc(50% + 0px)", "margin-top", "calc(50% + 0px)" },
        { "margin-top: min(10px, 50%)", "margin-top", "min(10px, calc(50% + 0px))" },
        { "margin-top: clamp(10px, 50%, 200px)", "margin-top", "clamp(10px, calc(50% + 0px), 200px)" },
        { "margin-top: calc(10px / 4)", "margin-top", "2.5px" },
        { "margin-top: calc(2)", "margin-top", dropped },
        { "top: 2em", "top", "32px" },
        { "left: initial", "left", "auto" },
        { "padding-top: -1px", "padding-top", dropped },
        { "padding-top: calc(0px - 5px)", "padding-top", "0px" },
        { "padding-top: calc(10% - 5px)", "padding-top", "calc(10% - 5px)" },
        { "padding-left: 12.5%", "padding-left", "12.5%" },
        { "width: none", "width", dropped },
        { "max-width: none", "max-width", "none" },
        { "width: stretch", "width", "auto" },
        { "width: -webkit-fill-available", "width", "auto" },
        { "width: fit-content(200px)", "width", "fit-content" },
        { "width: fit-content(-1px)", "width", dropped },
        { "width: fit-content(200px) 1px", "width", dropped },
        { "height: -webkit-min-content", "height", "min-content" },
        { "min-height: 50%", "min-height", "50%" },
        { "width: calc(100% - 2rem)", "width", "calc(100% - 32px)" },
        { "width: min(10px, 50%)", "width", "min(10px, calc(50% + 0px))" },
        { "height: calc(1px + 2)", "height", dropped },
        { "width: calc(-5px)", "width", "0px" },
        { "flex-basis: content", "flex-basis", "max-content" },
        { "flex-basis: none", "flex-basis", dropped },
        { "row-gap: normal", "row-gap", "0px" },
        { "column-gap: -1px", "column-gap", dropped },
        { "grid-gap: 3px", "row-gap", dropped },
        { "border-top-width: medium", "border-top-width", "0px", SameRecord::No },
        { "border-top-style: solid; border-top-width: medium", "border-top-width", "3px" },
        { "border-top-style: hidden; border-top-width: thick", "border-top-width", "0px", SameRecord::No },
        { "border-left-style: dashed; border-left-width: thin", "border-left-width", "1px" },
        { "border-top-width: 10%", "border-top-width", dropped },
        { "border-top-style: solid; border-top-width: calc(0px - 2px)", "border-top-width", "0px" },
        { "border-right-style: Groove", "border-right-style", "groove" },
        { "border-right-style: wavy", "border-right-style", dropped },
        { "outline-style: auto", "outline-style", "solid" },
        { "outline-style: solid; outline-width: 2px", "outline-width", "2px" },
        { "outline-offset: -3px", "outline-offset", "-3px" },
        { "outline-offset: 5%", "outline-offset", dropped },
        { "border-top-left-radius: 10px", "border-top-left-radius", "10px" },
        { "border-top-left-radius: 10px 20%", "border-top-left-radius", "10px 20%" },
        { "border-bottom-right-radius: 10px 10px", "border-bottom-right-radius", "10px" },
        { "border-bottom-left-radius: 10px 20px 30px", "border-bottom-left-radius", dropped },
        { "border-spacing: 2px", "border-spacing", "2px 2px" },
        { "border-spacing: 2px 3px", "border-spacing", "2px 3px" },
        { "border-spacing: 5%", "border-spacing", dropped },
        { "opacity: 50%", "opacity", "0.5" },
        { "opacity: 0.5", "opacity", "0.5" },
        { "opacity: -1", "opacity", "0" },
        { "opacity: 2", "opacity", "1" },
        { "opacity: 0.008", "opacity", "0.01", SameRecord::No },
        { "opacity: calc(1 / 4)", "opacity", "0.25" },
        { "flex-grow: 0.0005", "flex-grow", "0.001" },
        { "flex-grow: -1", "flex-grow", dropped },
        { "flex-shrink: 2.5", "flex-shrink", "2.5" },
        { "flex-shrink: initial", "flex-shrink", "1" },
        { "order: 1.5", "order", "2" },
        { "order: -2.5", "order", "-3" },
        { "order: 1e30", "order", "2147483647" },
        { "z-index: auto", "z-index", "auto" },
        { "z-index: -7", "z-index", "-7" },
        { "line-clamp: 0", "line-clamp", dropped },
        { "line-clamp: -1", "line-clamp", dropped },
        { "line-clamp: 3", "line-clamp", "3" },
        { "line-clamp: none", "line-clamp", "none" },
        { "aspect-ratio: 16 / 9", "aspect-ratio", "16 / 9" },
        { "aspect-ratio: 2", "aspect-ratio", "2 / 1" },
        { "aspect-ratio: auto 4/3", "aspect-ratio", "auto 4 / 3" },
        { "aspect-ratio: 4/3 auto", "aspect-ratio", "auto 4 / 3" },
        { "aspect-ratio: 0 / 1", "aspect-ratio", "auto", SameRecord::No },
        { "aspect-ratio: 1 / -1", "aspect-ratio", dropped },
        { "aspect-ratio: 1 /", "aspect-ratio", dropped },
        { "aspect-ratio: auto", "aspect-ratio", "auto" },
        { "aspect-ratio: 1.5 / 1", "aspect-ratio", "1.5 / 1" },
    });
}

// max() is written with its bound first, so reading it back exchanges the base and the
// bound: the same value, resolved alike against any basis.
TEST(Longhands, MaxReadsBackAsTheSameValue)
{
    style::ComputedStyle parent = style::ComputedStyle::initial();
    // The second style starts from the same parent and sees only the first one's text, so the two
    // agree only if the text carries the full meaning.
    style::ComputedStyle first = parent, second = parent;
    testing::apply_declarations(first, "margin-top: max(10px, 50%)", parent);
    // The input 10px becomes the base and 50% the lower bound. Writing the bound first swaps their
    // roles on the next reading, so the two records differ and only resolved lengths can be
    // compared.
    EXPECT_EQ(first.serialize("margin-top"), "max(calc(50% + 0px), 10px)");
    testing::apply_declarations(second, "margin-top: " + *first.serialize("margin-top"), parent);
    // The two sides of max() meet where half the basis equals 10px, or 640 units, which is a basis
    // of 1280. The list takes values below, at, just past and far beyond that point. At 640, half
    // is 320 and the 10px side wins.
    for (std::int32_t basis : { 0, 640, 1280, 1281, 100000 })
        EXPECT_EQ(first.margin_top->maybe_resolve(basis), second.margin_top->maybe_resolve(basis)) << basis;
}

// An offset measured from the right or bottom edge becomes 100% minus that offset, so that one
// length-percentage is enough for either edge. This is what turns "right 10px" into "calc(100% -
// 10px)".
TEST(Longhands, OffsetFromFarEdge)
{
    // A default context is enough here because the inputs use only px and percentages, which need
    // no font size.
    auto computed = [](LpSpec spec) { return apply::compute_lp(parse::offset_from(true, std::move(spec)), LengthContext {}, apply::NonNegative::No); };
    // 10px is 640 units and percentages are kept in hundredths, so 100% - 10px gives -640 with
    // 10000.
    EXPECT_EQ(computed(LpSpec { Length { Number { 10000000, true }, LengthUnit::Px } }), LengthPercentage::of_calc(-640, 10000));
    // A pure percentage must stay one: 100% - 25% is 7500 with no length part, rather than a
    // calc() holding a zero length.
    EXPECT_EQ(computed(LpSpec { LpSpec::Percentage { Number { 25000000, true } } }), LengthPercentage::of_percentage(7500));
    auto values = css::parse_component_value_list("calc(10% + 1px)");
    Parser p(values);
    auto calc = parse_lp(p, AllowNegative::Yes, AllowPercent::Yes);
    ASSERT_TRUE(calc);
    // Both terms of the calc() change sign: 100% - (10% + 1px) leaves 9000 and -64.
    EXPECT_EQ(computed(*calc), LengthPercentage::of_calc(-64, 9000));
    LpSpec near { Length { Number { 10000000, true }, LengthUnit::Px } };
    // From the near edge the specified value passes through untouched, so it is compared before
    // computing.
    EXPECT_EQ(parse::offset_from(false, near), near);
}

// Channels are stored as bytes and halves round up: hsl(30 100% 50%) has a green of 127.5, written
// as 128. Alpha takes two decimals when they lead back to the same byte and three otherwise. Byte
// 2 is 0.0078, and 0.01 would read back as 3, so 0.008 is written.
TEST(Longhands, ColorRounds)
{
    // In the color-mix() case 30% and 30% add up to 60%: the shares are scaled to 50% each and the
    // missing part shows up as alpha 0.6. Outside the color property, currentcolor takes the
    // element's own color, so background-color turns lime. Comma syntax cannot be combined with a
    // slash alpha, hence the dropped case.
    run_round_cases({
        { "color: red", "color", "rgb(255, 0, 0)" },
        { "color: currentcolor", "color", "rgb(0, 0, 0)" },
        { "color: rgb(10 20 30 / 50%)", "color", "rgba(10, 20, 30, 0.5)" },
        { "color: transparent", "color", "rgba(0, 0, 0, 0)" },
        { "color: #0000ff02", "color", "rgba(0, 0, 255, 0.008)" },
        { "color: hsl(30 100% 50%)", "color", "rgb(255, 128, 0)" },
        { "color: rgb(calc(100 + 27) 0 0)", "color", "rgb(127, 0, 0)" },
        { "color: color-mix(in srgb, red 30%, blue 30%)", "color", "rgba(128, 0, 128, 0.6)" },
        { "color: lime; background-color: currentcolor", "background-color", "rgb(0, 255, 0)" },
        { "background-color: initial", "background-color", "rgba(0, 0, 0, 0)" },
        { "color: blue; border-top-color: color-mix(in srgb, currentcolor, white)", "border-top-color", "rgb(128, 128, 255)" },
        { "outline-color: invert", "outline-color", "rgb(0, 0, 0)" },
        { "color: navy; text-decoration-color: currentcolor", "text-decoration-color", "rgb(0, 0, 128)", SameRecord::No },
        { "text-decoration-color: red", "text-decoration-color", "rgb(255, 0, 0)" },
        { "color: rgb(1, 2, 3 / 0.5)", "color", dropped },
    });
}

// For this property currentcolor is stored as an empty optional instead of a resolved color, so it
// keeps following color. Serializing resolves it to a concrete color, and reading that back stores
// an explicit one, so such a case in ColorRounds compares text only.
TEST(Longhands, TextDecorationColorFollowsColor)
{
    style::ComputedStyle parent = style::ComputedStyle::initial();
    style::ComputedStyle s = style::ComputedStyle::initial();
    testing::apply_declarations(s, "text-decoration-color: currentcolor", parent);
    EXPECT_EQ(s.text_decoration.color, std::nullopt);
    // Applied to the same style again, to show that an explicit color replaces the empty state.
    testing::apply_declarations(s, "text-decoration-color: red", parent);
    EXPECT_EQ(s.text_decoration.color, (Color { 255, 0, 0, 255 }));
}

// In the color property itself, currentcolor cannot mean the element's own color, which is being
// set, so it takes the parent's.
TEST(Longhands, ColorUsesParentsColorForCurrentColor)
{
    style::ComputedStyle parent = style::ComputedStyle::initial();
    // A color other than the initial black, since with black the test would pass even if the
    // parent were ignored.
    parent.color = Color { 1, 2, 3, 255 };
    style::ComputedStyle s = style::ComputedStyle::initial();
    testing::apply_declarations(s, "color: currentcolor", parent);
    EXPECT_EQ(s.color, parent.color);
}

TEST(Longhands, SerializeNames)
{
    style::ComputedStyle s = style::ComputedStyle::initial();
    // Lookup by name applies the same normalization as parsing, so case and a vendor prefix make
    // no difference.
    EXPECT_EQ(s.serialize("MARGIN-TOP"), "0px");
    EXPECT_EQ(s.serialize("-webkit-margin-top"), "0px");
    // A shorthand has no row and yields nullopt, while an unset custom property on the next line
    // yields an empty string. Callers can tell the two apart.
    EXPECT_EQ(s.serialize("margin"), std::nullopt);
    EXPECT_EQ(s.serialize("--missing"), "");
    s.custom_properties["--x"] = css::parse_component_value_list(" a  b(1)");
    // Whitespace in a custom property is kept as a token, but a run of it is written as one space:
    // two spaces before "b" become one, and the leading one stays.
    EXPECT_EQ(s.serialize("--x"), " a b(1)");
    EXPECT_EQ(s.serialize("--X"), ""); // custom property names keep their case
    // Identifiers and URLs are written escaped, so the text reads back as the same values.
    auto tricky = css::parse_component_value_list("\\7b x url(a\\\"b) \"q\\\"\"");
    s.custom_properties["--y"] = tricky;
    // The hex escape \7b takes the space after it as its terminator, so the first identifier is
    // "{x". It is written as \{x, since a bare brace would open a block, and the unquoted url()
    // comes back in quoted form.
    EXPECT_EQ(s.serialize("--y"), "\\{x url(\"a\\\"b\") \"q\\\"\"");
    auto again = css::parse_component_value_list(*s.serialize("--y"));
    EXPECT_EQ(again[0], tricky[0]);
    // Skips the identifier already compared. The URL is checked by its content because the quoted
    // form need not parse to the same kind of component value as the unquoted original.
    Parser url(std::span<const css::ComponentValue>(again).subspan(1));
    EXPECT_EQ(url.expect_url(), "a\"b");
    // Ids are table indexes: 23 is margin-top and 109 is grid-auto-flow. 140 is one past the last
    // row and must give nullopt instead of reading out of range.
    EXPECT_EQ(s.serialize_longhand(23), "0px");
    EXPECT_EQ(s.serialize_longhand(109), "row");
    EXPECT_EQ(s.serialize_longhand(140), std::nullopt);
}

} // namespace
} // namespace hv::web::values

namespace hv::web::values {
namespace {

// Random values from a small vocabulary, for every row whose grammar is built: whatever
// parses must compute, serialize, and read back to the same text (a seeded generator, so
// the cases are the same on every run).
TEST(Longhands, RandomValuesReadBackStably)
{
    // The mix is deliberate in range: huge numbers to reach saturation, separators to form lists
    // and ratios, and keywords from many grammars so that most rows can accept something. Adding,
    // removing or reordering entries changes every case drawn from the fixed seed.
    static const char* const pieces[] = { "0", "1", "-1", "2.5", "1e9", "-1e30", "10px", "-3.5em", "50%", "-20%", "1q", "2vmin", "auto",
        "none", "thin", "medium", "solid", "hidden", "red", "currentcolor", "#abc", "rgb(1 2 3 / 50%)", "hsl(120 50% 50%)",
        "calc(50% - 10px)", "calc(1px * 1e30 * 1e30)", "min(10px, 5%)", "max(1em, 50%, 2px)", "clamp(1px, 50%, 1e9px)", "calc(2 / 3)",
        "fit-content(10px)", "content", "normal", "/", ",", "inherit", "max-content", "color-mix(in srgb, red 10%, blue)", "3 / 2",
        "invert", "block", "flex", "left", "center", "url(a.png)", "linear-gradient(red, blue)", "serif", "'a b'", "bolder", "larger",
        "underline", "inset", "scale(2)", "translate(10px)", "top", "no-repeat", "cover", "fixed", "content-box", "italic", "2px 3px", "1s", "-250ms", "ease-in", "steps(3, jump-both)", "cubic-bezier(0.1, -2, 0.3, 4)", "infinite", "alternate",
        "paused", "both", "open-quote", "counter(c, lower-latin)", "attr(x)", "'q\\a'", "chapter", "[a]", "repeat(2, [b] 1fr)",
        "repeat(auto-fill, minmax(10px, 1fr))", "span", "dense", "column", "'a .'", "fit-content(5%)", "matrix(1, 2, 3, 4, 5, 6)" };
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t bound) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, which keeps the sequence the same
        // on each platform. The low bits of such a generator repeat quickly, so the return line
        // shifts them away. The bound must not be zero.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    style::ComputedStyle parent = style::ComputedStyle::initial();
    int parsed = 0;
    for (const Longhand& row : LONGHANDS) {
        // Rows without a parser or a serializer cannot make the trip and are left out.
        if (!row.parser || !row.serialize)
            continue;
        for (int round = 0; round < 300; ++round) {
            std::string value;
            // Joins one to three pieces with single spaces, the count being drawn once before the
            // loop starts.
            for (std::uint32_t n = 1 + next(3); n > 0; --n)
                value += std::string(value.empty() ? "" : " ") + pieces[next(std::size(pieces))];
            std::string declaration = std::string(row.name) + ": " + value;
            // Starts afresh from the parent each round, so that nothing set by an earlier
            // declaration can influence the text.
            style::ComputedStyle s = parent;
            // The helper returns how many declarations took effect. Random values are often
            // invalid, and those are skipped, not counted as failures.
            if (testing::apply_declarations(s, declaration, parent) != 1)
                continue;
            ++parsed;
            auto text = s.serialize(row.name);
            ASSERT_TRUE(text) << declaration;
            style::ComputedStyle again = parent;
            // Text written by the serializer must be accepted by the same row's parser. This is an
            // ASSERT because the styles compared below would otherwise hold only the parent's
            // values.
            ASSERT_EQ(testing::apply_declarations(again, std::string(row.name) + ": " + *text, parent), 1) << declaration << " => " << *text;
            auto second = again.serialize(row.name);
            if (text->find("max(") != std::string::npos) {
                // max() is written with its bound first, so each reading exchanges base and
                // bound: the text comes back after two rounds.
                style::ComputedStyle third = parent;
                ASSERT_EQ(testing::apply_declarations(third, std::string(row.name) + ": " + *second, parent), 1) << *second;
                EXPECT_EQ(third.serialize(row.name), text) << declaration;
            } else {
                EXPECT_EQ(second, text) << declaration;
            }
        }
    }
    // Rejected values are skipped silently, so a parser that refused nearly everything would
    // otherwise pass with hardly a comparison made.
    EXPECT_GT(parsed, 1000);
}

} // namespace
} // namespace hv::web::values

namespace hv::web::values {
namespace {

// Every row parses, computes and serializes: one case per longhand, in table order, whose
// text reads back to the same text and computed value.
TEST(Longhands, EveryRowHasACase)
{
    // Values compute against the initial style. "larger" is 16px * 1.2 = 19.2px, which is 1228.8
    // units, rounded to 1229 and written as 19.203125px. The border and outline widths come out as
    // 0px because no style is set beside them. Omitted parts are filled in, as in "chapter 0" for
    // counter-reset and "chapter 1" for counter-increment, and repeat(2, 1fr) is expanded while an
    // auto-fit repeat is kept.
    static const testing::TextCase cases[] = {
        { "font-family", "Arial, serif", "Arial, serif" },
        { "font-size", "larger", "19.203125px" },
        { "font-weight", "bolder", "700" },
        { "font-style", "oblique", "oblique" },
        { "font-variant", "small-caps", "small-caps" },
        { "line-height", "20px", "20px" },
        { "color", "#0f08", "rgba(0, 255, 0, 0.533)" },
        { "display", "-webkit-box", "flex" },
        { "position", "sticky", "sticky" },
        { "float", "left", "left" },
        { "clear", "both", "both" },
        { "visibility", "collapse", "collapse" },
        { "box-sizing", "border-box", "border-box" },
        { "overflow-x", "scroll", "scroll" },
        { "overflow-y", "clip", "clip" },
        { "z-index", "-2", "-2" },
        { "direction", "rtl", "rtl" },
        { "width", "calc(100% - 2rem)", "calc(100% - 32px)" },
        { "height", "min-content", "min-content" },
        { "min-width", "5em", "80px" },
        { "min-height", "50%", "50%" },
        { "max-width", "none", "none" },
        { "max-height", "10vw", "128px" },
        { "margin-top", "auto", "auto" },
        { "margin-right", "-1px", "-1px" },
        { "margin-bottom", "10%", "10%" },
        { "margin-left", "0", "0px" },
        { "padding-top", "1px", "1px" },
        { "padding-right", "2%", "2%" },
        { "padding-bottom", "0.5px", "0.5px" },
        { "padding-left", "1in", "96px" },
        { "border-top-width", "thick", "0px" },
        { "border-right-width", "1px", "0px" },
        { "border-bottom-width", "thin", "0px" },
        { "border-left-width", "medium", "0px" },
        { "border-top-style", "solid", "solid" },
        { "border-right-style", "dashed", "dashed" },
        { "border-bottom-style", "double", "double" },
        { "border-left-style", "outset", "outset" },
        { "border-top-color", "red", "rgb(255, 0, 0)" },
        { "border-right-color", "currentcolor", "rgb(0, 0, 0)" },
        { "border-bottom-color", "transparent", "rgba(0, 0, 0, 0)" },
        { "border-left-color", "hsl(120 100% 50%)", "rgb(0, 255, 0)" },
        { "border-top-left-radius", "10px 20%", "10px 20%" },
        { "border-top-right-radius", "5px", "5px" },
        { "border-bottom-right-radius", "1%", "1%" },
        { "border-bottom-left-radius", "0", "0px" },
        { "top", "auto", "auto" },
        { "right", "1px", "1px" },
        { "bottom", "-50%", "-50%" },
        { "left", "calc(1px + 1px)", "2px" },
        { "text-align", "center", "center" },
        { "text-indent", "2em", "32px" },
        { "text-transform", "uppercase", "uppercase" },
        { "text-decoration-line", "underline line-through", "underline line-through" },
        { "text-decoration-color", "blue", "rgb(0, 0, 255)" },
        { "text-decoration-style", "wavy", "wavy" },
        { "text-overflow", "ellipsis", "ellipsis" },
        { "white-space", "pre-wrap", "pre-wrap" },
        { "word-break", "break-all", "break-all" },
        { "overflow-wrap", "anywhere", "anywhere" },
        { "scrollbar-width", "thin", "thin" },
        { "letter-spacing", "1px", "1px" },
        { "word-spacing", "normal", "0px" },
        { "vertical-align", "super", "super" },
        { "text-shadow", "2px 3px", "rgb(0, 0, 0) 2px 3px 0px" },
        { "tab-size", "4", "4" },
        { "list-style-type", "lower-latin", "lower-alpha" },
        { "list-style-position", "inside", "inside" },
        { "list-style-image", "url(a.png)", "none" },
        { "table-layout", "fixed", "fixed" },
        { "border-collapse", "collapse", "collapse" },
        { "border-spacing", "2px 3px", "2px 3px" },
        { "caption-side", "bottom", "bottom" },
        { "empty-cells", "hide", "hide" },
        { "background-color", "red", "rgb(255, 0, 0)" },
        { "background-image", "url(a.png), none", "url(\"a.png\"), none" },
        { "background-repeat", "no-repeat", "no-repeat" },
        { "background-size", "cover", "cover" },
        { "background-position-x", "right 10px", "calc(100% - 10px)" },
        { "background-position-y", "50%", "50%" },
        { "background-origin", "content-box", "content-box" },
        { "background-clip", "padding-box", "padding-box" },
        { "background-attachment", "fixed", "fixed" },
        { "box-shadow", "inset 1px 1px red", "rgb(255, 0, 0) 1px 1px 0px 0px inset" },
        { "opacity", "0.5", "0.5" },
        { "transform", "rotate(90deg)", "matrix(0, 1, -1, 0, 0, 0)" },
        { "transform-origin", "left top", "0% 0%" },
        { "outline-width", "thick", "0px" },
        { "outline-style", "auto", "solid" },
        { "outline-color", "invert", "rgb(0, 0, 0)" },
        { "outline-offset", "2px", "2px" },
        { "flex-direction", "column", "column" },
        { "flex-wrap", "wrap-reverse", "wrap-reverse" },
        { "flex-grow", "2", "2" },
        { "flex-shrink", "0.5", "0.5" },
        { "flex-basis", "content", "max-content" },
        { "order", "-1", "-1" },
        { "justify-content", "space-between", "space-between" },
        { "align-items", "center", "center" },
        { "align-self", "end", "end" },
        { "align-content", "space-around", "space-around" },
        { "row-gap", "1px", "1px" },
        { "column-gap", "normal", "0px" },
        { "grid-template-rows", "[a] repeat(2, 1fr) [b]", "[a] 1fr 1fr [b]" },
        { "grid-template-columns", "repeat(auto-fit, minmax(10px, 1fr))", "repeat(auto-fit, minmax(10px, 1fr))" },
        { "grid-template-areas", "'a b' 'c .'", "\"a b\" \"c .\"" },
        { "grid-auto-rows", "min-content 10%", "min-content 10%" },
        { "grid-auto-columns", "fit-content(10px)", "fit-content(10px)" },
        { "grid-auto-flow", "column dense", "column dense" },
        { "grid-row-start", "span 2", "span 2" },
        { "grid-row-end", "-1 x", "-1 x" },
        { "grid-column-start", "x", "x" },
        { "grid-column-end", "auto", "auto" },
        { "justify-items", "stretch", "normal" },
        { "justify-self", "center", "center" },
        { "cursor", "hand", "pointer" },
        { "pointer-events", "none", "none" },
        { "user-select", "all", "all" },
        { "appearance", "none", "none" },
        { "object-fit", "scale-down", "scale-down" },
        { "aspect-ratio", "16 / 9", "16 / 9" },
        { "line-clamp", "3", "3" },
        { "-webkit-box-orient", "vertical", "vertical" },
        { "content", "'a' counter(c, lower-latin)", "\"a\" counter(c, lower-alpha)" },
        { "quotes", "'<' '>'", "\"<\" \">\"" },
        { "counter-reset", "chapter", "chapter 0" },
        { "counter-increment", "chapter", "chapter 1" },
        { "transition-property", "opacity, all", "opacity, all" },
        { "transition-duration", "250ms", "0.25s" },
        { "transition-timing-function", "steps(3)", "steps(3, end)" },
        { "transition-delay", "-1s", "-1s" },
        { "animation-name", "slide", "slide" },
        { "animation-duration", "2s, 1s", "2s, 1s" },
        { "animation-timing-function", "ease-in-out", "ease-in-out" },
        { "animation-delay", "0s", "0s" },
        { "animation-iteration-count", "infinite, 0", "infinite, 0" },
        { "animation-direction", "alternate-reverse", "alternate-reverse" },
        { "animation-fill-mode", "both", "both" },
        { "animation-play-state", "paused", "paused" },
    };
    // Both arrays are walked with one index, so a differing size has to stop the test before the
    // loop reads past the shorter one.
    ASSERT_EQ(std::size(cases), LONGHANDS.size());
    for (std::size_t i = 0; i < LONGHANDS.size(); ++i) {
        // A new longhand needs its case at the same position as its row; a case out of order stops
        // the test here with both names shown.
        ASSERT_EQ(cases[i].property, LONGHANDS[i].name);
        // One setting serves the whole table, and some rows write less than the record holds: a
        // thick border-top-width is written as 0px, which cannot restore the original width.
        testing::expect_text(cases[i], SameRecord::No);
    }
}

} // namespace
} // namespace hv::web::values
