/*
 * Checks how the flex, list-style, transition and animation shorthands spread one value over their
 * longhands. Each test walks a table, has the shared helper read the whole value, apply the
 * resulting declarations to an initial style and write the named longhands, then compares the
 * joined text. A refused value comes back as the word "invalid", so accepted and refused cases
 * share one comparison. list-style also parses its value a second time, because its image is read
 * from the declaration and not from the style.
 */
#include "hv/web/values/shorthands.hpp"

#include <gtest/gtest.h>

#include "style_helper.hpp"

namespace hv::web::values {
namespace {

// Both pointers must be set, unlike the text of a TextCase: a refusal is spelled out as "invalid",
// and the result is compared with a std::string, which cannot be done with null.
struct Case {
    const char* value;
    const char* result; // the longhands written joined by " | ", or "invalid"
};

TEST(ValueShorthands, Flex)
{
    // Omitted parts do not fall back to the longhands' initial values: a lone 2 gives 2, 1 and 0%,
    // and a lone 10px gives 1, 1 and 10px. A unitless 0 is a number while grow or shrink can still
    // take it, and a basis only in third place, so "1 0" sets shrink to 0 but "1 1 0" sets the
    // basis to 0px.
    for (const Case& c : std::initializer_list<Case> {
             { "none", "0 | 0 | auto" },
             { "NONE", "0 | 0 | auto" },
             { "Auto", "1 | 1 | auto" },
             { "2", "2 | 1 | 0%" },
             { "2 3", "2 | 3 | 0%" },
             { "2 3 10px", "2 | 3 | 10px" },
             { "2 10px", "2 | 1 | 10px" },
             { "10px", "1 | 1 | 10px" },
             { "10px 2", "2 | 1 | 10px" },
             { "10px 2 3", "2 | 3 | 10px" },
             { "content", "1 | 1 | max-content" },
             { "0", "0 | 1 | 0%" },
             { "1 0", "1 | 0 | 0%" },
             { "1 1 0", "1 | 1 | 0px" },
             { "1.5 0.25 50%", "1.5 | 0.25 | 50%" },
             { "-1", "invalid" },
             { "1 -1", "invalid" },
             { "10px -2", "invalid" },
             { "10px 20px", "invalid" },
             { "1 2 3", "invalid" },
             { "calc(1) 10px", "invalid" },
             { "none 1", "invalid" },
             { "none", "0 | 0 | auto" },
             { "", "invalid" },
             { "bogus", "invalid" },
         }) {
        SCOPED_TRACE(c.value);
        // The order of the names fixes the order of the columns in the expected text, whatever
        // order the shorthand emits its declarations in.
        EXPECT_EQ(testing::expand_and_write([](Parser& q) { return shorthands::flex(q); }, c.value,
                      { "flex-grow", "flex-shrink", "flex-basis" }),
            c.result);
    }
}

// list-style-image has no computed value to write: its declared image is shown instead.
std::string list_style(std::string_view value)
{
    auto read = [](Parser& q) { return shorthands::list_style(q); };
    std::string out = testing::expand_and_write(read, value, { "list-style-type", "list-style-position" });
    // This return must stay ahead of the second parse: the same reader over the same value has
    // succeeded once here, which is why the declarations are dereferenced below without a check.
    if (out == "invalid")
        return out;
    auto values = css::parse_component_value_list(value);
    Parser p(values);
    auto declarations = p.parse_entirely(read);
    // The image is expected as the third declaration, and the name check below catches a change of
    // that order.
    const auto& [id, image] = declarations->at(2);
    EXPECT_EQ(LONGHANDS[id].name, "list-style-image");
    const auto* images = image.get<spec::Images>();
    if (!images || images->images.size() != 1)
        return out + " | ?";
    const auto* url = std::get_if<ImageSpec::Url>(&images->images[0].value);
    bool none = std::holds_alternative<ImageSpec::None>(images->images[0].value);
    // A "?" matches no expected result, so an image that is neither a single url() nor a single
    // none shows up as a mismatch.
    return out + " | " + (url ? "url(" + url->url + ")" : none ? "none" : "?");
}

TEST(ValueShorthands, ListStyle)
{
    // A single none fills whichever of type and image is still open: alone it sets both, in
    // "square none" it goes to the image, and in "none url(a.png)" to the type. With both already
    // given, as in "disc url(a.png) none", it has no place and the value is refused.
    for (const Case& c : std::initializer_list<Case> {
             { "none", "none | outside | none" },
             { "square", "square | outside | none" },
             { "inside", "disc | inside | none" },
             { "url(a.png)", "disc | outside | url(a.png)" },
             { "none inside", "none | inside | none" },
             { "square none", "square | outside | none" },
             { "none url(a.png)", "none | outside | url(a.png)" },
             { "inside square url(a.png)", "square | inside | url(a.png)" },
             { "URL(a.png) INSIDE lower-latin", "lower-alpha | inside | url(a.png)" },
             { "none none", "invalid" },
             { "disc url(a.png) none", "invalid" },
             { "inside inside", "invalid" },
             { "square disc", "invalid" },
             { "inside square url(a.png) disc", "invalid" },
             { "", "invalid" },
             { "10px", "invalid" },
         }) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(list_style(c.value), c.result);
    }
}

TEST(ValueShorthands, Transition)
{
    // The first time is the duration and the second the delay; a third is refused. The first
    // easing keyword is taken as the timing function, so in "linear linear" the second becomes the
    // property name. none is accepted only as the sole item, and each comma-separated item adds
    // one entry to all four lists.
    for (const Case& c : std::initializer_list<Case> {
             { "opacity 1s ease-in 0.5s", "opacity | 1s | ease-in | 0.5s" },
             { "1s 0.5s opacity", "opacity | 1s | ease | 0.5s" },
             { "1s 2s 3s", "invalid" },
             { "opacity, ", "invalid" },
             { "opacity 1s, transform 2s", "opacity, transform | 1s, 2s | ease, ease | 0s, 0s" },
             { "none", "none | 0s | ease | 0s" },
             { "none, opacity 1s", "invalid" },
             { "opacity 1s, none", "invalid" },
             { "ease", "all | 0s | ease | 0s" },
             { "linear linear", "linear | 0s | linear | 0s" },
             { "Opacity 1S", "opacity | 1s | ease | 0s" },
             { "opacity 1s opacity", "invalid" },
             { "steps(2, jump-both) -1s width", "width | -1s | steps(2, start) | 0s" },
             { "'opacity'", "invalid" },
             { "1s, , 2s", "invalid" },
             { "", "invalid" },
         }) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(testing::expand_and_write([](Parser& q) { return shorthands::transition(q); }, c.value,
                      { "transition-property", "transition-duration", "transition-timing-function", "transition-delay" }),
            c.result);
    }
}

TEST(ValueShorthands, Animation)
{
    // A word goes to a keyword longhand before it can be the name: "ease 1s" has no name, while
    // the quoted 'ease' is one. In "none slide" the none goes to the fill mode, leaving the name
    // to slide. A bare number is the iteration count, even 0, since a time needs its unit.
    for (const Case& c : std::initializer_list<Case> {
             { "slide 2s ease-in 1s infinite alternate both paused", "slide | 2s | ease-in | 1s | infinite | alternate | both | paused" },
             { "3 slide", "slide | 0s | ease | 0s | 3 | normal | none | running" },
             { "slide 0", "slide | 0s | ease | 0s | 0 | normal | none | running" },
             { "none", "none | 0s | ease | 0s | 1 | normal | none | running" },
             { "none none", "none | 0s | ease | 0s | 1 | normal | none | running" },
             { "none slide", "slide | 0s | ease | 0s | 1 | normal | none | running" },
             { "backwards slide", "slide | 0s | ease | 0s | 1 | normal | backwards | running" },
             { "'ease' 1s", "ease | 1s | ease | 0s | 1 | normal | none | running" },
             { "ease 1s", "none | 1s | ease | 0s | 1 | normal | none | running" },
             { "a b", "invalid" },
             { "slide 1s 2s 3s", "invalid" },
             { "slide, initial", "invalid" },
             { "a 1s, 2s b reverse", "a, b | 1s, 2s | ease, ease | 0s, 0s | 1, 1 | normal, reverse | none, none | running, running" },
             { "1s", "none | 1s | ease | 0s | 1 | normal | none | running" },
             { "slide,", "invalid" },
             { "", "invalid" },
         }) {
        SCOPED_TRACE(c.value);
        // Properties that an item leaves out still get an entry, so all eight lists have as many
        // entries as there are items.
        EXPECT_EQ(testing::expand_and_write([](Parser& q) { return shorthands::animation(q); }, c.value,
                      { "animation-name", "animation-duration", "animation-timing-function", "animation-delay",
                          "animation-iteration-count", "animation-direction", "animation-fill-mode", "animation-play-state" }),
            c.result);
    }
}

} // namespace
} // namespace hv::web::values
