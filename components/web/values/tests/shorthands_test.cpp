#include "hv/web/values/shorthands.hpp"

#include <gtest/gtest.h>

#include "style_helper.hpp"

namespace hv::web::values {
namespace {

struct Case {
    const char* value;
    const char* result; // the longhands written joined by " | ", or "invalid"
};

TEST(ValueShorthands, Flex)
{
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
    if (out == "invalid")
        return out;
    auto values = css::parse_component_value_list(value);
    Parser p(values);
    auto declarations = p.parse_entirely(read);
    const auto& [id, image] = declarations->at(2);
    EXPECT_EQ(LONGHANDS[id].name, "list-style-image");
    const auto* images = image.get<spec::Images>();
    if (!images || images->images.size() != 1)
        return out + " | ?";
    const auto* url = std::get_if<ImageSpec::Url>(&images->images[0].value);
    bool none = std::holds_alternative<ImageSpec::None>(images->images[0].value);
    return out + " | " + (url ? "url(" + url->url + ")" : none ? "none" : "?");
}

TEST(ValueShorthands, ListStyle)
{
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

} // namespace
} // namespace hv::web::values
