/*
 * Checks the background longhands, the layers they build together, and the shorthand. Single
 * values go through a text table first. The layer test then applies whole declaration blocks to
 * fresh styles, where the image list sets how many layers there are and the other lists are
 * repeated or cut to fit. The shorthand test expands one value into its longhands and compares
 * them all in one joined string.
 */
#include "hv/web/values/background.hpp"

#include <gtest/gtest.h>

#include "hv/web/css/parser.hpp"
#include "style_helper.hpp"

namespace hv::web::values {
namespace {

using style::ComputedStyle;

using testing::TextCase;

TEST(ValueBackground, Longhands)
{
    // A single size gets auto as its second value. A plain -10px is refused, but calc(10px - 20px)
    // is accepted and clamped to 0px. Offsets from the far edge are turned round: right 10px
    // becomes calc(100% - 10px), and right 5% folds to 95%. In the last url() string, the space
    // after \a ends the escape for a newline, so the d that follows stays a separate letter.
    for (const TextCase& c : std::initializer_list<TextCase> {
             { "background-repeat", "repeat no-repeat", "repeat-x" },
             { "background-repeat", "no-repeat repeat", "repeat-y" },
             { "background-repeat", "space round", "space" },
             { "background-repeat", "REPEAT-X", "repeat-x" },
             { "background-repeat", "repeat-x repeat", nullptr },
             { "background-repeat", "no-repeat, repeat", "no-repeat, repeat" },
             { "background-clip", "text", "border-box" },
             { "background-origin", "text", nullptr },
             { "background-origin", "content-box", "content-box" },
             { "background-attachment", "local", "scroll" },
             { "background-attachment", "scroll, fixed", "scroll, fixed" },
             { "background-size", "cover", "cover" },
             { "background-size", "COVER", "cover" },
             { "background-size", "auto auto", "auto" },
             { "background-size", "50%", "50% auto" },
             { "background-size", "auto 50%", "auto 50%" },
             { "background-size", "-10px", nullptr },
             { "background-size", "cover auto", nullptr },
             { "background-size", "calc(10px - 20px)", "0px auto" },
             { "background-position-x", "right", "100%" },
             { "background-position-x", "right 10px", "calc(100% - 10px)" },
             { "background-position-x", "left 10px", "10px" },
             { "background-position-x", "center 10px", nullptr },
             { "background-position-x", "top", nullptr },
             { "background-position-x", "left, right 5%", "0%, 95%" },
             { "background-position-y", "bottom", "100%" },
             { "background-image", "none", "none" },
             { "background-image", "url(a.png), linear-gradient(to top right, red, blue)",
                 "url(\"a.png\"), linear-gradient(45deg, rgb(255, 0, 0), rgb(0, 0, 255))" },
             { "background-image", "linear-gradient(to right top, red, blue)", "linear-gradient(45deg, rgb(255, 0, 0), rgb(0, 0, 255))" },
             { "background-image", "radial-gradient(circle, red 10%, blue)", "radial-gradient(circle, rgb(255, 0, 0) 10%, rgb(0, 0, 255))" },
             { "background-image", "url(\"a\\\"b\\\\c\\a d\")", "url(\"a\\\"b\\\\c\\a d\")" },
             { "background-image", "url(a.png),", nullptr },
         })
        testing::expect_text(c);
}

TEST(ValueBackground, Layers)
{
    // Stays at its initial values throughout, so it serves both as a neutral parent and, at the
    // end, as the style without layers.
    ComputedStyle parent = ComputedStyle::initial();
    // Applies a block to a fresh style, with `from` as the parent for inherit. The expected count
    // is the number of declarations the parser finds, so a refused one fails the check and prints
    // the block.
    auto styled = [&](std::string_view block, const ComputedStyle& from) {
        ComputedStyle st = ComputedStyle::initial();
        EXPECT_EQ(testing::apply_declarations(st, block, from), static_cast<int>(css::parse_declaration_block(block).size())) << block;
        return st;
    };
    // Three images make three layers, and the two repeats cycle over them: the third layer takes
    // index 2 mod 2 = 0, no-repeat again.
    ComputedStyle three = styled("background-image: url(a), url(b), url(c); background-repeat: no-repeat, repeat", parent);
    EXPECT_EQ(*three.serialize("background-repeat"), "no-repeat, repeat, no-repeat");
    // Here the list is longer than the images, and the surplus 1px is dropped without adding a
    // layer.
    ComputedStyle two = styled("background-image: url(a), url(b); background-size: cover, contain, 1px", parent);
    EXPECT_EQ(*two.serialize("background-size"), "cover, contain");
    // With no image declared there is still one layer, needed to hold the repeat value; its image
    // reads as none.
    ComputedStyle alone = styled("background-repeat: no-repeat", parent);
    EXPECT_EQ(*alone.serialize("background-image"), "none");
    EXPECT_EQ(alone.background_layers.size(), 1u);
    EXPECT_EQ(styled("background-image: none", parent).background_layers.size(), 1u);

    // inherit from a two-layer parent over three own layers.
    ComputedStyle two_repeats = styled("background-image: url(a), url(b); background-repeat: space, round", parent);
    // Inheriting follows the same cycle: the parent's two values are spread over the child's three
    // layers, so the third one is space again.
    ComputedStyle child = styled("background-image: url(a), url(b), url(c); background-repeat: inherit", two_repeats);
    EXPECT_EQ(*child.serialize("background-repeat"), "space, round, space");

    // A stop that cannot be computed refuses the image list.
    ComputedStyle refused = ComputedStyle::initial();
    // The calc() adds a plain number to a length, which has no result. The count of 0 shows that
    // the declaration was not applied, and the check below that no layer was left behind.
    EXPECT_EQ(testing::apply_declarations(refused, "background-image: linear-gradient(red calc(1px * 2 + 3), blue)", parent), 0);
    EXPECT_TRUE(refused.background_layers.empty());

    // A style without layers is written with the defaults.
    struct Default {
        const char* property;
        const char* text;
    };
    // Although the style holds no layers, each property must still give a text, so the comparison
    // is with a filled optional.
    for (const Default& d : std::initializer_list<Default> { { "background-image", "none" }, { "background-repeat", "repeat" },
             { "background-size", "auto" }, { "background-position-x", "0%" }, { "background-position-y", "0%" },
             { "background-origin", "padding-box" }, { "background-clip", "border-box" }, { "background-attachment", "scroll" } })
        EXPECT_EQ(parent.serialize(d.property), std::optional<std::string>(d.text)) << d.property;
}

// The shorthand applied in its declaration order to an initial style; "invalid" when refused.
std::string shorthand(std::string_view value)
{
    // The order of these names fixes the order of the fields in the expected strings, which are
    // separated by " | ".
    return testing::expand_and_write([](Parser& q) { return shorthands::background(q); }, value,
        { "background-color", "background-image", "background-position-x", "background-position-y", "background-size",
            "background-repeat", "background-origin", "background-clip", "background-attachment" });
}

TEST(ValueBackground, Shorthand)
{
    // One shorthand value with its joined longhands, or "invalid" when the whole value must be
    // refused.
    struct Short {
        const char* value;
        const char* result;
    };
    // One box keyword sets both origin and clip, two set them in that order, and a third is
    // refused. A colour may stand in the last layer only, so it fails before a comma. A size needs
    // a position before its slash. Parts not given are reset to their defaults, and in a two-layer
    // value each layer gets its own copy of them.
    for (const Short& c : std::initializer_list<Short> {
             { "red", "rgb(255, 0, 0) | none | 0% | 0% | auto | repeat | padding-box | border-box | scroll" },
             { "url(a.png) center / cover no-repeat fixed",
                 "rgba(0, 0, 0, 0) | url(\"a.png\") | 50% | 50% | cover | no-repeat | padding-box | border-box | fixed" },
             { "padding-box content-box", "rgba(0, 0, 0, 0) | none | 0% | 0% | auto | repeat | padding-box | content-box | scroll" },
             { "content-box", "rgba(0, 0, 0, 0) | none | 0% | 0% | auto | repeat | content-box | content-box | scroll" },
             { "padding-box content-box border-box", "invalid" },
             { "url(a.png) red, url(b.png)", "invalid" },
             { "url(a.png), red",
                 "rgb(255, 0, 0) | url(\"a.png\"), none | 0%, 0% | 0%, 0% | auto, auto | repeat, repeat | padding-box, padding-box | "
                 "border-box, border-box | scroll, scroll" },
             { "url(a.png),", "invalid" },
             { "url(a.png) / cover", "invalid" },
             { "text", "invalid" },
             { "", "invalid" },
             { "center /", "invalid" },
             { "none 10px 20px", "rgba(0, 0, 0, 0) | none | 10px | 20px | auto | repeat | padding-box | border-box | scroll" },
         }) {
        // Names the input in a failure message, since the comparison below would show only the two
        // result strings.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(shorthand(c.value), c.result);
    }
}

} // namespace
} // namespace hv::web::values
