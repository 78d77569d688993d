/*
 * Checks how the transition and animation longhands are read, computed and written. One test runs
 * a table of inputs through a shared helper and compares the text that comes back. The other looks
 * at the initial values, at the way parallel lists are paired into items, and at a name that has
 * to survive being written and read again. Each case starts from known input and shares no style
 * with the next test.
 */
#include "hv/web/values/animation.hpp"

#include <gtest/gtest.h>

#include "style_helper.hpp"

namespace hv::web::values {
namespace {

using style::ComputedStyle;
using testing::TextCase;

// Times are kept to whole milliseconds, so 0.0004s drops to 0s while 0.0005s rounds up to 0.001s.
// A huge value stops at 2147483.647s, the largest signed 32-bit count of milliseconds; iteration
// counts have the same rounding and ceiling. A zero without a unit is refused.
TEST(ValueAnimation, Texts)
{
    // A null text marks input that must be refused. The first and third numbers of cubic-bezier()
    // must lie between 0 and 1, though 1.0004 passes as 1, while the second and fourth may go
    // outside. Step counts must be written as positive integers, so 2.0 fails like 2.5. Lists
    // refuse empty entries and trailing commas. Keywords come back in lower case, but an animation
    // name such as Slide keeps its capitals.
    for (const TextCase& c : std::initializer_list<TextCase> {
             { "transition-duration", "0", nullptr },
             { "transition-duration", "0s", "0s" },
             { "transition-duration", "0ms", "0s" },
             { "transition-duration", "0S", "0s" },
             { "transition-duration", "250ms", "0.25s" },
             { "transition-duration", "1.5s", "1.5s" },
             { "transition-duration", "0.0004s", "0s" },
             { "transition-duration", "0.0005s", "0.001s" },
             { "transition-duration", "10%", nullptr },
             { "transition-duration", "calc(1s)", nullptr },
             { "transition-delay", "-1s", "-1s" },
             { "animation-duration", "-2s", "-2s" },
             { "animation-delay", "99999999s", "2147483.647s" },
             { "transition-duration", "1s, 2s", "1s, 2s" },
             { "transition-duration", "1s 2s", nullptr },
             { "transition-duration", "1s,", nullptr },
             { "transition-duration", "1s,,2s", nullptr },
             { "transition-timing-function", "cubic-bezier(0.25, 0.1, 0.25, 1)", "cubic-bezier(0.25, 0.1, 0.25, 1)" },
             { "transition-timing-function", "cubic-bezier(0, -2, 1, 3)", "cubic-bezier(0, -2, 1, 3)" },
             { "transition-timing-function", "cubic-bezier(1.1, 0, 0, 1)", nullptr },
             { "transition-timing-function", "cubic-bezier(-0.1, 0, 0, 1)", nullptr },
             { "transition-timing-function", "cubic-bezier(0.1, 0.2, 0.3)", nullptr },
             { "transition-timing-function", "cubic-bezier(0.1, 0.2, 0.3, 0.4, 0.5)", nullptr },
             { "transition-timing-function", "cubic-bezier(1.0004, 0, 0, 1)", "cubic-bezier(1, 0, 0, 1)" },
             { "transition-timing-function", "cubic-bezier(calc(0.5), 0, 0, 1)", "cubic-bezier(0.5, 0, 0, 1)" },
             { "transition-timing-function", "steps(3)", "steps(3, end)" },
             { "transition-timing-function", "steps(3, jump-both)", "steps(3, start)" },
             { "transition-timing-function", "steps(3, jump-none)", "steps(3, end)" },
             { "transition-timing-function", "STEPS(2, Start)", "steps(2, start)" },
             { "transition-timing-function", "steps(2147483647, jump-start)", "steps(2147483647, start)" },
             { "transition-timing-function", "steps(0)", nullptr },
             { "transition-timing-function", "steps(-1)", nullptr },
             { "transition-timing-function", "steps(2.5)", nullptr },
             { "transition-timing-function", "steps(2.0)", nullptr },
             { "transition-timing-function", "steps(2, middle)", nullptr },
             { "transition-timing-function", "steps(2, end, end)", nullptr },
             { "transition-timing-function", "steps()", nullptr },
             { "transition-timing-function", "STEP-START", "step-start" },
             { "animation-timing-function", "ease-in, linear, ease-in-out, ease-out, step-end",
                 "ease-in, linear, ease-in-out, ease-out, step-end" },
             { "transition-timing-function", "linear(0, 1)", nullptr },
             { "transition-timing-function", "bogus", nullptr },
             { "animation-iteration-count", "infinite, 2.5, 0", "infinite, 2.5, 0" },
             { "animation-iteration-count", "-1", nullptr },
             { "animation-iteration-count", "0.0005", "0.001" },
             { "animation-iteration-count", "1e12", "2147483.647" },
             { "animation-iteration-count", "INFINITE", "infinite" },
             { "animation-iteration-count", "infinitely", nullptr },
             { "animation-direction", "alternate-reverse, normal", "alternate-reverse, normal" },
             { "animation-direction", "Reverse, alternate", "reverse, alternate" },
             { "animation-direction", "sideways", nullptr },
             { "animation-fill-mode", "forwards, BACKWARDS, both, none", "forwards, backwards, both, none" },
             { "animation-play-state", "PAUSED", "paused" },
             { "animation-play-state", "running, paused", "running, paused" },
             { "animation-play-state", "stopped", nullptr },
             { "transition-property", "none", "none" },
             { "transition-property", "none, opacity", "none, opacity" },
             { "transition-property", "none opacity", nullptr },
             { "transition-property", "Opacity", "opacity" },
             { "transition-property", "'opacity'", nullptr },
             { "transition-property", "opacity,", nullptr },
             { "transition-property", "all, inherit, --x", "all, inherit, --x" },
             { "animation-name", "Slide, 'my anim'", "Slide, my\\ anim" },
             { "animation-name", "initial, slide", nullptr },
             { "animation-name", "default", nullptr },
             { "animation-name", "NONE", "none" },
             { "animation-name", "a, none, b", "a, none, b" },
         })
        testing::expect_text(c);
}

// Covers what the text table cannot show: the state before any declaration, and the computed lists
// behind the text.
TEST(ValueAnimation, DefaultsAndLists)
{
    // The middle column stays empty here, because these rows read an untouched style and parse
    // nothing. Comparing optionals makes a property with no text fail the check instead of being
    // dereferenced.
    ComputedStyle initial = ComputedStyle::initial();
    for (const TextCase& c : std::initializer_list<TextCase> {
             { "transition-property", "", "all" },
             { "transition-duration", "", "0s" },
             { "transition-timing-function", "", "ease" },
             { "transition-delay", "", "0s" },
             { "animation-name", "", "none" },
             { "animation-duration", "", "0s" },
             { "animation-timing-function", "", "ease" },
             { "animation-delay", "", "0s" },
             { "animation-iteration-count", "", "1" },
             { "animation-direction", "", "normal" },
             { "animation-fill-mode", "", "none" },
             { "animation-play-state", "", "running" },
         })
        EXPECT_EQ(initial.serialize(c.property), std::optional<std::string>(c.text)) << c.property;

    // The computed lists pair up per name, skipping "none", the other lists repeated.
    ComputedStyle s = ComputedStyle::initial();
    // The returned 3 says that all three declarations were taken. The lists differ in length on
    // purpose: three names, two durations, one timing function.
    ASSERT_EQ(testing::apply_declarations(s,
                  "transition-property: opacity, none, color; transition-duration: 1s, 2s; transition-timing-function: steps(2)",
                  ComputedStyle::initial()),
        3);
    auto items = s.transition_list.items();
    // A wrong size ends the test here, before the indexing below could read past the end.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].property, "opacity");
    // Durations are held in milliseconds, so 1s reads as 1000.
    EXPECT_EQ(items[0].duration, 1000);
    EXPECT_EQ(items[1].property, "color");
    // color is the third name, at index 2, and the two durations repeat, so it takes index 2 mod 2
    // = 0, which is 1s. Had "none" been removed before the pairing, color would sit at index 1 and
    // get 2000.
    EXPECT_EQ(items[1].duration, 1000);
    // The only timing function is repeated for every name. steps(2) names no position, so the
    // false here belongs to the same form that the table writes with "end".
    EXPECT_EQ(items[1].timing_function, (style::TimingFunction { style::TimingFunction::Kind::Steps, 0, 0, 0, 0, false, 2 }));

    // A name read from a string with a space is written so that it reads back as one name.
    ComputedStyle a = ComputedStyle::initial();
    // The count is asserted first, so the serialized text used below comes from a declaration that
    // was accepted.
    ASSERT_EQ(testing::apply_declarations(a, "animation-name: 'my anim'", ComputedStyle::initial()), 1);
    ComputedStyle b = ComputedStyle::initial();
    ASSERT_EQ(testing::apply_declarations(b, "animation-name: " + *a.serialize("animation-name"), ComputedStyle::initial()), 1);
    // The stored name has neither quotes nor backslash; the escape belongs to the written form
    // alone.
    EXPECT_EQ(b.animation_list.names, std::vector<std::string> { "my anim" });
}

} // namespace
} // namespace hv::web::values
