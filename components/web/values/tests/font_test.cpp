/*
 * Applies short declaration blocks to computed styles and compares the fields they leave, or the
 * text those fields are written back as. Lengths are whole sixty-fourths of a pixel, so 16px is
 * 1024, and line-height numbers are thousandths. Size and line-height checks inherit from a parent
 * style first, while weight checks set the parent's weight by hand. A refused declaration must
 * leave the earlier value standing, which several checks show by expecting 1024 or 400 again.
 */
#include "hv/web/values/font.hpp"

#include <gtest/gtest.h>

#include "style_helper.hpp"

namespace hv::web::values {
namespace {

using style::ComputedStyle;

// The style of a child of `parent` after the declarations.
ComputedStyle child_of(const ComputedStyle& parent, std::string_view block)
{
    // Inheriting comes first, so that the block overwrites the parent's values. The parent is
    // passed again for values relative to it, such as a font-size percentage.
    ComputedStyle st = ComputedStyle::inherit_from(parent);
    testing::apply_declarations(st, block, parent);
    return st;
}

using testing::TextCase;

TEST(ValueFont, Sizes)
{
    ComputedStyle root = ComputedStyle::initial();
    EXPECT_EQ(child_of(root, "font-size: medium").font.size, 1024);
    EXPECT_EQ(child_of(root, "font-family: monospace; font-size: medium").font.size, 832);
    EXPECT_EQ(child_of(root, "font-size: -webkit-xxx-large").font.size, 3072);
    EXPECT_EQ(child_of(root, "font-size: XX-small").font_size_keyword, 0);

    // A keyword size follows the family between monospace and the others.
    ComputedStyle mono = child_of(root, "font-family: monospace");
    // No size is declared here: the inherited medium keyword is resolved again for the new family,
    // 16px to 13px and back for serif. A list of monospace and another family stays at 1024, and
    // an explicit 20px has no keyword to resolve, so it stays at 1280.
    EXPECT_EQ(mono.font.size, 832);
    ComputedStyle serif = child_of(mono, "font-family: serif");
    EXPECT_EQ(serif.font.size, 1024);
    EXPECT_EQ(child_of(serif, "font-family: monospace, serif").font.size, 1024);
    EXPECT_EQ(child_of(child_of(root, "font-size: 20px"), "font-family: monospace").font.size, 1280);

    // 1024 * 1.2 is 1228.8, rounded to 1229, and 1229 / 64 prints as 19.203125. The result no
    // longer counts as a keyword size. Smaller divides by the same factor: 1024 / 1.2 is 853.3,
    // stored as 853.
    ComputedStyle larger = child_of(root, "font-size: larger");
    EXPECT_EQ(larger.font.size, 1229);
    EXPECT_EQ(larger.font_size_keyword, std::nullopt);
    EXPECT_EQ(larger.serialize("font-size"), "19.203125px");
    EXPECT_EQ(child_of(root, "font-size: smaller").font.size, 853);
    EXPECT_EQ(child_of(root, "font-size: 150%").font.size, 1536);
    EXPECT_EQ(child_of(root, "font-size: 1.5em").font.size, 1536);
    // A negative calc() result is clamped to 0, while the plain -10px below is refused.
    // Percentages take the parent's size: 50% + 2px is 8 + 2 = 10px, or 640.
    EXPECT_EQ(child_of(root, "font-size: calc(10px - 20px)").font.size, 0);
    EXPECT_EQ(child_of(root, "font-size: calc(50% + 2px)").font.size, 640);
    EXPECT_EQ(child_of(root, "font-size: min(50%, 4px)").font.size, 256);
    EXPECT_EQ(child_of(root, "font-size: -10px").font.size, 1024); // dropped
    EXPECT_EQ(child_of(root, "font-size: calc(2 * 3)").font.size, 1024);
}

TEST(ValueFont, Weights)
{
    struct WeightCase {
        std::uint16_t parent;
        const char* value;
        std::uint16_t weight;
    };
    // Weights from 1 to 1000 are accepted and fractions are rounded, 450.5 to 451. At the ends,
    // 950 bolder and 50 lighter keep the parent's weight.
    for (const WeightCase& c : std::initializer_list<WeightCase> { { 300, "bolder", 400 }, { 400, "bolder", 700 }, { 600, "bolder", 900 },
             { 950, "bolder", 950 }, { 50, "lighter", 50 }, { 400, "lighter", 100 }, { 600, "lighter", 400 }, { 800, "lighter", 700 },
             { 400, "450.5", 451 }, { 400, "1", 1 }, { 400, "1000", 1000 }, { 400, "0", 400 }, { 400, "1001", 400 }, { 400, "-1", 400 },
             { 400, "bold", 700 }, { 700, "normal", 400 }, { 400, "calc(100 * 3)", 300 } }) {
        SCOPED_TRACE(c.value);
        ComputedStyle parent = ComputedStyle::initial();
        parent.font.weight = c.parent;
        // Starting from the initial 400 instead of inheriting shows that bolder reads the parent
        // argument: 300 gives 400, where the style's own 400 would give 700.
        ComputedStyle st = ComputedStyle::initial();
        testing::apply_declarations(st, std::string("font-weight: ") + c.value, parent);
        EXPECT_EQ(st.font.weight, c.weight);
    }
}

TEST(ValueFont, LineHeight)
{
    ComputedStyle root = ComputedStyle::initial();
    auto lh = [&](const char* block) { return child_of(root, block).line_height; };
    using style::LineHeight;
    EXPECT_EQ(lh("line-height: 1.5"), (LineHeight { LineHeight::Kind::Number, 1500 }));
    EXPECT_EQ(lh("line-height: 0"), (LineHeight { LineHeight::Kind::Number, 0 }));
    // A percentage becomes a length at once, from the element's own font size: 50% of the 20px set
    // in the same block is 10px, or 640.
    EXPECT_EQ(lh("line-height: 150%"), (LineHeight { LineHeight::Kind::Length, 1536 }));
    EXPECT_EQ(lh("font-size: 20px; line-height: 50%"), (LineHeight { LineHeight::Kind::Length, 640 }));
    EXPECT_EQ(lh("line-height: calc(1 + 0.5)"), (LineHeight { LineHeight::Kind::Number, 1500 }));
    EXPECT_EQ(lh("line-height: -1"), LineHeight {});
    EXPECT_EQ(lh("line-height: 1.5; line-height: normal"), LineHeight {});
    // A number is written as its length at the element's size, which reads back as a length.
    testing::expect_text({ "line-height", "1.5", "24px" }, testing::SameRecord::No);
    for (const TextCase& c : std::initializer_list<TextCase> { { "line-height", "normal", "normal" },
             { "line-height", "12px", "12px" }, { "line-height", "-1", nullptr }, { "line-height", "-1px", nullptr } })
        testing::expect_text(c);
}

TEST(ValueFont, Texts)
{
    // A null third field means the declaration must be refused. Unquoted family words are joined
    // by single spaces and then quoted; the escaped newline is written back as \a and a space.
    // Blink is accepted but not kept, and decoration lines come out in a fixed order. With two
    // text-overflow values the second wins. Tab sizes round, 4.5 to 5, and stop at 255.
    for (const TextCase& c : std::initializer_list<TextCase> {
             { "font-family", "\"Times New Roman\", serif", "\"Times New Roman\", serif" },
             { "font-family", "Times   New Roman", "\"Times New Roman\"" },
             { "font-family", "Arial", "Arial" },
             { "font-family", "Foo inherit", nullptr },
             { "font-family", "serif,", nullptr },
             { "font-family", "\"a\\\"b\\\\c\\a d\"", "\"a\\\"b\\\\c\\a d\"" },
             { "font-style", "oblique 10deg", "oblique" },
             { "font-style", "oblique 10px", nullptr },
             { "font-style", "Italic", "italic" },
             { "font-variant", "none", "normal" },
             { "font-weight", "bold", "700" },
             { "text-decoration-line", "underline overline", "underline overline" },
             { "text-decoration-line", "line-through blink underline", "underline line-through" },
             { "text-decoration-line", "underline underline", nullptr },
             { "text-decoration-line", "blink", "none" },
             { "text-decoration-line", "none underline", nullptr },
             { "text-overflow", "clip ellipsis", "ellipsis" },
             { "text-overflow", "ellipsis clip", "clip" },
             { "text-align", "match-parent", "start" },
             { "text-align", "-webkit-left", "left" },
             { "text-align", "justify-all", "justify" },
             { "white-space", "-moz-pre-wrap", "pre-wrap" },
             { "text-transform", "full-width", "none" },
             { "vertical-align", "10%", "10%" },
             { "vertical-align", "-2px", "-2px" },
             { "vertical-align", "text-top", "text-top" },
             { "vertical-align", "center", nullptr },
             { "letter-spacing", "normal", "normal" },
             { "letter-spacing", "10%", nullptr },
             { "letter-spacing", "-1px", "-1px" },
             { "word-spacing", "normal", "0px" },
             { "word-spacing", "0.5em", "8px" },
             { "tab-size", "4.5", "5" },
             { "tab-size", "300", "255" },
             { "tab-size", "0", "0" },
             { "text-indent", "-10%", "-10%" },
             { "word-break", "keep-all", "keep-all" },
             { "overflow-wrap", "anywhere", "anywhere" },
             { "text-decoration-style", "wavy", "wavy" },
         })
        testing::expect_text(c);
    ComputedStyle st = ComputedStyle::initial();
    // The expected name is looked up from the style's own typeface, so the check holds whichever
    // family is the initial one.
    EXPECT_EQ(st.serialize("font-family"), "\"" + std::string(text::family_name(st.font.typeface)) + "\"");
    EXPECT_EQ(st.serialize("vertical-align"), "baseline");
    ComputedStyle va = child_of(st, "vertical-align: 10%");
    // Percentages are stored in hundredths, so 10% is 1000.
    EXPECT_EQ(va.vertical_align.value, style::LengthPercentage::of_percentage(1000));
    EXPECT_EQ(child_of(st, "letter-spacing: -1px").letter_spacing, -64);
}

} // namespace
} // namespace hv::web::values
