/*
 * Checks how transform and transform-origin values are read, stored and written. The text table
 * goes through the shared round-trip helper, while the computed cases compare the stored function
 * list directly, with expected records built by small lambdas. The two views differ: the style
 * keeps a list of functions, and writing it multiplies them into one matrix where that is
 * possible. The last test covers a product too large to be written that way.
 */
#include "hv/web/values/transform.hpp"

#include <gtest/gtest.h>

#include "style_helper.hpp"

namespace hv::web::values {
namespace {

using style::ComputedStyle;
using style::TransformFunction;

using testing::TextCase;

TEST(ValueTransform, Texts)
{
    // The second round compares only text, since a folded list is stored differently once its
    // matrix is declared. Functions multiply left to right: scale(2) before translate(10px, 20px)
    // gives offsets 20 and 40, while the reverse order leaves 10 and 20. A percentage offset keeps
    // the list unfolded, as does skewX(90deg), whose tangent is not finite. Huge matrix entries
    // are clamped: 1e30 ends near 2^63 millionths.
    for (const TextCase& c : std::initializer_list<TextCase> {
             { "transform", "none", "none" },
             { "transform", "translateZ(5px)", "none" },
             { "transform", "translate(10px, 20px) scale(2)", "matrix(2, 0, 0, 2, 10, 20)" },
             { "transform", "scale(2) translate(10px, 20px)", "matrix(2, 0, 0, 2, 20, 40)" },
             { "transform", "translateX(50%) rotate(10deg)", "translate(50%, 0px) rotate(10deg)" },
             { "transform", "translate(calc(50% + 1px)) scale(0.5, 2) skewY(-1.5deg)",
                 "translate(calc(50% + 1px), 0px) scale(0.5, 2) skewY(-1.5deg)" },
             { "transform", "skewX(90deg)", "skewX(90deg)" },
             { "transform", "scaleX(50%)", nullptr },
             { "transform", "scale(1, 2, 3)", nullptr },
             { "transform", "matrix(1, 0.5, 0, 1, 0, 0)", "matrix(1, 0.5, 0, 1, 0, 0)" },
             { "transform", "matrix(1, 0.5, 0, 1, 0) ", nullptr },
             { "transform", "matrix(1e30, 1, 0, 1, -1e30, 0.0000005)", "matrix(9223372036854.775391, 1, 0, 1, -9223372036854.775391, 0)" },
             { "transform", "translateX(50%) matrix(1, 2, 3, 4, 5.5, -6)", "translate(50%, 0px) matrix(1, 2, 3, 4, 5.5, -6)" },
             { "transform", "rotate(45deg) translate(10px, 20px)", "matrix(0.707107, 0.707107, -0.707107, 0.707107, -7.071068, 21.213203)" },
             { "transform", "rotate(90deg)", "matrix(0, 1, -1, 0, 0, 0)" },
             { "transform", "skew(30deg, 20deg)", "matrix(1.210138, 0.36397, 0.57735, 1, 0, 0)" },
             { "transform", "skewX(30deg) skewY(20deg)", "matrix(1.210138, 0.36397, 0.57735, 1, 0, 0)" },
             { "transform", "rotate(30deg) matrix(0, 1, -1, 0, 0, 0) scale(2)", "matrix(-1, 1.732051, -1.732051, -1, 0, 0)" },
             { "transform", "rotate(0)", "matrix(1, 0, 0, 1, 0, 0)" },
             { "transform", "rotate(10)", nullptr },
             { "transform", "rotate(calc(10deg))", nullptr },
             { "transform", "rotateX(10deg)", nullptr },
             { "transform", "translate(10px 20px)", nullptr },
             { "transform", "translate(10px), rotate(5deg)", nullptr },
             { "transform", "translate(10px) 5px", nullptr },
             { "transform", "translate3d(1px, 2px)", nullptr },
             { "transform", "translate3d(1px, 2px, 3%)", "matrix(1, 0, 0, 1, 1, 2)" },
             { "transform", "translateZ(5%)", nullptr },
             { "transform-origin", "10px 20px", "10px 20px" },
             { "transform-origin", "left top 5px", "0% 5px" },
             { "transform-origin", "left 10px top 20px 5px", "10px 20px" },
             { "transform-origin", "right 10px bottom", "calc(100% - 10px) 100%" },
             { "transform-origin", "left 10px top 20px 5%", nullptr },
         })
        testing::expect_text(c, testing::SameRecord::No);
    EXPECT_EQ(ComputedStyle::initial().serialize("transform-origin"), "50% 50%");
}

std::vector<TransformFunction> computed(std::string_view value)
{
    ComputedStyle parent = ComputedStyle::initial();
    ComputedStyle st = parent;
    // The count of applied declarations is not looked at, so a refused value returns the initial
    // transform.
    testing::apply_declarations(st, "transform: " + std::string(value), parent);
    return st.transform;
}

TEST(ValueTransform, Computed)
{
    using Kind = TransformFunction::Kind;
    // Scales are in thousandths, so 50% is 500 and 2 is 2000. Fields not set here keep their
    // defaults and take part in the comparison too.
    auto scale = [](std::int32_t x, std::int32_t y) {
        TransformFunction f;
        f.kind = Kind::Scale;
        f.scale_x = x;
        f.scale_y = y;
        return f;
    };
    // The kind is left at its default, which the cases below rely on being a translation. Offsets
    // are in 64ths of a pixel: 10px is 640.
    auto translate = [](std::int32_t x, std::int32_t y) {
        TransformFunction f;
        f.x = style::LengthPercentage::of_length(x);
        f.y = style::LengthPercentage::of_length(y);
        return f;
    };
    EXPECT_EQ(computed("scale(50%)"), std::vector { scale(500, 500) });
    // The third factor is dropped, as only the x and y scales are stored.
    EXPECT_EQ(computed("scale3d(2, 3, 4)"), std::vector { scale(2000, 3000) });
    EXPECT_EQ(computed("matrix(1, 0, 0, 1, 10, 20)"), std::vector { translate(640, 1280) });
    // The translation comes before the scale, so the offsets are not multiplied by it.
    EXPECT_EQ(computed("matrix(1.0, 0, 0, 1, 10, 20)"), (std::vector { translate(640, 1280), scale(1000, 1000) }));
    // Functions that act only on the z axis leave no entry at all, not an identity one.
    EXPECT_EQ(computed("translateZ(1px) scaleZ(2)"), std::vector<TransformFunction> {});
    TransformFunction matrix;
    matrix.kind = Kind::Matrix;
    // All six entries are in millionths, the offsets included, unlike the 64ths of a translation:
    // 1.5 becomes 1500000 and -0.000002 becomes -2.
    matrix.matrix = { 0, 1000000, -1000000, 0, 1500000, -2 };
    EXPECT_EQ(computed("matrix(0, 1, -1, 0, 1.5, -0.000002)"), std::vector { matrix });
    // A folded rotation reads back as the same matrix, and that reads back as itself.
    testing::expect_text({ "transform", "matrix(0.707107, 0.707107, -0.707107, 0.707107, -7.071068, 21.213203)",
        "matrix(0.707107, 0.707107, -0.707107, 0.707107, -7.071068, 21.213203)" });
}

TEST(ValueTransform, HugeProductsStayText)
{
    std::string value;
    // Sixty factors of 10^6 multiply to 10^360, past the largest double of about 1.8 x 10^308,
    // while one factor, 10^9 in thousandths, still fits a signed 32-bit integer.
    for (int i = 0; i < 60; ++i)
        value += "scale(1000000) ";
    ComputedStyle parent = ComputedStyle::initial();
    ComputedStyle st = parent;
    ASSERT_EQ(testing::apply_declarations(st, "transform: " + value, parent), 1);
    std::string text = *st.serialize("transform");
    EXPECT_EQ(text.find("inf"), std::string::npos);
    // The list is written function by function instead of as a matrix, with the single argument of
    // scale spelled out for both axes.
    EXPECT_TRUE(text.starts_with("scale(1000000, 1000000)"));
}

} // namespace
} // namespace hv::web::values
