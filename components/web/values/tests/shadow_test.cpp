/*
 * Checks how box-shadow and text-shadow values are read, computed and written back. One test runs
 * a table of declarations through the shared round-trip helper, which also declares the written
 * text again. The other looks at the stored records, where lengths are whole numbers and colours
 * are already resolved.
 */
#include "hv/web/values/shadow.hpp"

#include <gtest/gtest.h>

#include "style_helper.hpp"

namespace hv::web::values {
namespace {

using style::ComputedStyle;

using testing::TextCase;

TEST(ValueShadow, Texts)
{
    // A null text means the declaration must be dropped. A literal negative blur is refused, but a
    // calc() one is accepted and clamped, so calc(0px - 2px) is written as 0px. Spread may be
    // negative.
    for (const TextCase& c : std::initializer_list<TextCase> {
             { "box-shadow", "2px 3px", "rgb(0, 0, 0) 2px 3px 0px 0px" },
             { "text-shadow", "2px 3px", "rgb(0, 0, 0) 2px 3px 0px" },
             { "box-shadow", "red 1px 1px", "rgb(255, 0, 0) 1px 1px 0px 0px" },
             { "box-shadow", "1px 1px red", "rgb(255, 0, 0) 1px 1px 0px 0px" },
             { "box-shadow", "inset 1px 1px red", "rgb(255, 0, 0) 1px 1px 0px 0px inset" },
             { "box-shadow", "1px 1px red INSET", "rgb(255, 0, 0) 1px 1px 0px 0px inset" },
             { "text-shadow", "inset 1px 1px red", nullptr },
             { "box-shadow", "1px 1px -2px", nullptr },
             { "box-shadow", "1px 1px calc(0px - 2px)", "rgb(0, 0, 0) 1px 1px 0px 0px" },
             { "text-shadow", "1px 1px 1px 1px", nullptr },
             { "box-shadow", "1px 1px 1px -1px", "rgb(0, 0, 0) 1px 1px 1px -1px" },
             { "box-shadow", "1px 1px 1px 1px 1px", nullptr },
             { "box-shadow", "1px red 1px", nullptr },
             { "box-shadow", "10% 5px", nullptr },
             { "box-shadow", "none", "none" },
             { "text-shadow", "NONE", "none" },
             { "box-shadow", "none, 1px 1px", nullptr },
             { "box-shadow", "1px 1px,", nullptr },
             { "box-shadow", "red red 1px 1px", nullptr },
             { "box-shadow", "inset inset 1px 1px", nullptr },
             { "box-shadow", "1px 1px red, inset 0 0 4px blue",
                 "rgb(255, 0, 0) 1px 1px 0px 0px, rgb(0, 0, 255) 0px 0px 4px 0px inset" },
             { "box-shadow", "1em 1px calc(1px + 1%)", nullptr },
         })
        testing::expect_text(c);
}

TEST(ValueShadow, Computed)
{
    ComputedStyle parent = ComputedStyle::initial();
    ComputedStyle st = parent;
    // Declarations apply in order, so the colour is already lime when the shadows store it, one by
    // leaving the colour out and the other through currentcolor.
    ASSERT_EQ(testing::apply_declarations(st, "color: lime; box-shadow: 2px 3px; text-shadow: 1px 2px 3px currentcolor", parent), 3);
    ASSERT_EQ(st.box_shadow.size(), 1u);
    // Lengths are stored in 64ths of a pixel: 2px is 2 x 64 = 128 and 3px is 192.
    EXPECT_EQ(st.box_shadow[0], (style::BoxShadow { 128, 192, 0, 0, Color { 0, 255, 0, 255 }, false }));
    EXPECT_EQ(st.text_shadow, (std::vector { style::TextShadow { 64, 128, 192, Color { 0, 255, 0, 255 } } }));
    // A shadow whose length needs a percentage basis is refused whole.
    ComputedStyle refused = parent;
    EXPECT_EQ(testing::apply_declarations(refused, "box-shadow: 1px 1px, calc(1px + 1%) 1px", parent), 0);
    // The first shadow is valid by itself, so the empty list shows that nothing of the declaration
    // was kept.
    EXPECT_TRUE(refused.box_shadow.empty());
}

} // namespace
} // namespace hv::web::values
