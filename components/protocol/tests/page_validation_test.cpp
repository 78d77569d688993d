/*
 * Checks what Page::validate() and Style::validate() accept and which message they report first.
 * Most cases are given as JSON, so reading must succeed before validation is judged; pages where
 * size or depth matters are built in memory. Limits are mostly tried at the last accepted value
 * and the first refused one. Several cases break two rules at once, and their expected message
 * fixes the order of the checks, so reordering the validator changes results here even if each
 * rule stays the same.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/json/codec.hpp"
#include "hv/protocol/page.hpp"

namespace {

using hv::protocol::Page;
using hv::protocol::PageElement;

// "" when the page passes, else the failure's message (its code is checked to be "invalid").
std::string check(const Page& page)
{
    auto checked = page.validate();
    if (checked)
        return "";
    EXPECT_EQ(checked.error().code, "invalid");
    EXPECT_FALSE(checked.error().reason);
    return checked.error().message;
}

std::string check_text(const std::string& text)
{
    auto page = Page::from_json(std::string_view(text));
    // Reading must succeed for every case, since out-of-range values are the concern of
    // validate(). The streamed text is evaluated only when the expectation fails, so error() is
    // not called on a page that was read.
    EXPECT_TRUE(page) << text << ": " << page.error().message;
    return page ? check(*page) : "unreadable";
}

struct Case {
    const char* json; // a page, a theme, an element list or a style, as the test says
    const char* message;
};

TEST(PageValidation, VersionAndTheme)
{
    // A missing version defaults to 1, which passes, and the neighbours on both sides, 0 and 2,
    // are refused.
    static const Case pages[] = {
        { R"({"title":""})", "" },
        { R"({"version":0,"title":""})", "unsupported page version" },
        { R"({"version":2,"title":""})", "unsupported page version" },
    };
    for (const auto& c : pages) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(check_text(c.json), c.message);
    }
    static const Case themes[] = {
        { "{}", "" },
        { R"({"accent":"#0a0B0c","background":"#1a2b3c80","surface":"#FFFFFF","ink":"#000000","muted":"#abcdef"})", "" },
        { R"({"accent":"#0a0b0"})", "invalid theme colour #0a0b0" },
        { R"({"accent":"#abc","muted":"red"})", "invalid theme colour #abc" },
        { R"({"background":"1a2b3c"})", "invalid theme colour 1a2b3c" },
        { R"({"surface":"#1a2b3g"})", "invalid theme colour #1a2b3g" },
        { R"({"ink":"#1a2b3c8"})", "invalid theme colour #1a2b3c8" },
        { R"({"muted":" #1a2b3c"})", "invalid theme colour  #1a2b3c" },
        { R"({"content_width":0})", "" },
        { R"({"content_width":8192})", "" },
        { R"({"content_width":8193})", "theme content width exceeds 8192" },
        { R"({"content_width":4294967295})", "theme content width exceeds 8192" },
        { R"({"font":"Inter, sans-serif"})", "" },
        { R"({"font":"   "})", "theme font must name a family" },
        { R"({"font":"\u3000\t"})", "theme font must name a family" },
        { R"({"font":""})", "theme font must name a family" },
        { R"({"font":"Inter\t"})", "theme font must be a font-family list of at most 256 characters" },
        { R"({"font":"In\u0085ter"})", "theme font must be a font-family list of at most 256 characters" },
        { R"({"font":"In\u009fter"})", "theme font must be a font-family list of at most 256 characters" },
        { R"({"font":"In\u00a0ter"})", "" },
    };
    for (const auto& c : themes) {
        SCOPED_TRACE(c.json);
        // The theme is spliced into a page whose empty title is valid, so a message can only come
        // from the theme.
        EXPECT_EQ(check_text(std::string(R"({"title":"","theme":)") + c.json + "}"), c.message);
    }
    // The font is measured in bytes.
    auto font = [](std::string text) { return Page { .title = "", .theme = hv::protocol::PageTheme { .font = std::move(text) } }; };
    EXPECT_EQ(check(font(std::string(256, 'a'))), "");
    EXPECT_EQ(check(font(std::string(257, 'a'))), "theme font must be a font-family list of at most 256 characters");
    std::string wide;
    for (int i = 0; i < 100; ++i)
        wide += "\xe2\x82\xac"; // 100 characters, 300 bytes
    EXPECT_EQ(check(font(wide)), "theme font must be a font-family list of at most 256 characters");
}

TEST(PageValidation, ElementsAndStyles)
{
    // Ids must be unique over the whole page, not per list: the x inside the card clashes with the
    // top-level x. They are compared exactly, so X and x differ and a single blank is an id. An
    // element's style is checked before its own fields, so the icon named nope with size 5 reports
    // the size. The walk is depth first: the card's style comes before its children, and in the
    // last case the heading inside the form fails before the later spacer.
    static const Case lists[] = {
        { "[]", "" },
        { R"([{"kind":"text","id":"","text":"x"}])", "empty or duplicate page element id" },
        { R"([{"kind":"text","id":" ","text":"x"}])", "" },
        { R"([{"kind":"text","id":"x","text":""},{"kind":"card","id":"c","children":[{"kind":"divider","id":"x"}]}])", "empty or duplicate page element id" },
        { R"([{"kind":"text","id":"x","text":""},{"kind":"text","id":"X","text":""}])", "" },
        { R"([{"kind":"heading","id":"h","text":"","level":0}])", "heading level must be 1 through 6" },
        { R"([{"kind":"heading","id":"h","text":"","level":1}])", "" },
        { R"([{"kind":"heading","id":"h","text":"","level":6}])", "" },
        { R"([{"kind":"heading","id":"h","text":"","level":7}])", "heading level must be 1 through 6" },
        { R"([{"kind":"row","id":"r","children":[],"gap":128}])", "" },
        { R"([{"kind":"row","id":"r","children":[],"gap":129}])", "row gap exceeds 128" },
        { R"([{"kind":"grid","id":"g","columns":12,"children":[],"gap":128}])", "" },
        { R"([{"kind":"grid","id":"g","columns":1,"children":[]}])", "" },
        { R"([{"kind":"grid","id":"g","columns":0,"children":[]}])", "grid columns must be 1 through 12" },
        { R"([{"kind":"grid","id":"g","columns":13,"children":[]}])", "grid columns must be 1 through 12" },
        { R"([{"kind":"grid","id":"g","columns":0,"children":[],"gap":129}])", "grid gap exceeds 128" },
        { R"([{"kind":"spacer","id":"s","height":8192}])", "" },
        { R"([{"kind":"spacer","id":"s","height":8193}])", "spacer height exceeds 8192" },
        { R"([{"kind":"icon","id":"i","name":"home","label":"Home"}])", "" },
        { R"([{"kind":"icon","id":"i","name":"zoom-out","label":"x"}])", "" },
        { R"([{"kind":"icon","id":"i","name":"Home","label":"Home"}])", "unknown page icon Home" },
        { R"([{"kind":"icon","id":"i","name":"home ","label":"Home"}])", "unknown page icon home " },
        { R"([{"kind":"icon","id":"i","name":"home","label":"  "}])", "an icon needs a label to be its accessible name" },
        { R"([{"kind":"icon","id":"i","name":"home","label":"\u2003"}])", "an icon needs a label to be its accessible name" },
        { R"([{"kind":"icon","id":"i","name":"nope","label":"","style":{"size":5}}])", "style size must be 6 through 96" },
        { R"([{"kind":"link","id":"l","text":"","url":""}])", "" },
        { R"([{"kind":"link","id":"l","text":"","url":"","style":{"color":"red"}}])", "invalid page colour red" },
        { R"([{"kind":"button","id":"b","text":"","action":["GET","/"],"style":{"border":"#12"}}])", "invalid page colour #12" },
        { R"([{"kind":"image","id":"i","source":"","alt":"","width":99999,"height":99999}])", "" },
        { R"([{"kind":"image","id":"i","source":"","alt":"","width":1,"height":1,"style":{"flex":65}}])", "style flex exceeds 64" },
        { R"([{"kind":"row","id":"r","children":[],"gap":999,"style":{"pin":"Top"}}])", "style pin must be top or bottom" },
        { R"([{"kind":"grid","id":"g","columns":0,"children":[],"style":{"padding":65}}])", "style padding exceeds 64" },
        { R"([{"kind":"card","id":"c","children":[{"kind":"text","id":"c","text":""}],"style":{"radius":513}}])", "style radius exceeds 512" },
        { R"([{"kind":"card","id":"c","children":[{"kind":"text","id":"c","text":""}]}])", "empty or duplicate page element id" },
        { R"([{"kind":"styled","id":"s","text":"","style":{"justify":"space-around"}}])", "style justify must be start, center, end or space-between" },
        { R"([{"kind":"thumbnail","id":"t","label":"","style":{"width":8193}}])", "style width or height exceeds 8192" },
        { R"([{"kind":"divider","id":"d","style":{"height":8193}}])", "style width or height exceeds 8192" },
        { R"([{"kind":"input","id":"i","label":"","value":""},{"kind":"form","id":"f","action":["GET","/"],"children":[{"kind":"heading","id":"h","text":"","level":9}]},{"kind":"spacer","id":"s","height":9999}])",
            "heading level must be 1 through 6" },
    };
    // An image's own width and height pass at 99999, while the width and height in a style stop at
    // 8192.
    for (const auto& c : lists) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(check_text(std::string(R"({"title":"","elements":)") + c.json + "}"), c.message);
    }

    // weight, align and lang are not held to fixed words, as "x", "y" and "" pass, while pin and
    // justify are matched exactly, so "Top" and "top " fail. Colours come before sizes: size 200
    // with color red reports the colour. Size has a lower bound as well as an upper one; 6 and 96
    // pass, 5 and 97 fail.
    static const Case styles[] = {
        { "{}", "" },
        { R"({"color":"#0a0B0c","background":"#00000000","border":"#FFFFFF"})", "" },
        { R"({"background":"#0000"})", "invalid page colour #0000" },
        { R"({"radius":512,"padding":64,"width":8192,"height":8192,"flex":64,"size":6})", "" },
        { R"({"size":96,"pin":"bottom","justify":"space-between","weight":"x","align":"y","lang":""})", "" },
        { R"({"radius":513})", "style radius exceeds 512" },
        { R"({"padding":65})", "style padding exceeds 64" },
        { R"({"width":8193})", "style width or height exceeds 8192" },
        { R"({"height":8193})", "style width or height exceeds 8192" },
        { R"({"flex":65})", "style flex exceeds 64" },
        { R"({"size":5})", "style size must be 6 through 96" },
        { R"({"size":97})", "style size must be 6 through 96" },
        { R"({"pin":"Top"})", "style pin must be top or bottom" },
        { R"({"pin":"top "})", "style pin must be top or bottom" },
        { R"({"justify":"space-around"})", "style justify must be start, center, end or space-between" },
        { R"({"size":200,"color":"red"})", "invalid page colour red" },
    };
    for (const auto& c : styles) {
        SCOPED_TRACE(c.json);
        // The style is read and validated without a page around it, so the message comes from the
        // style's own checks.
        auto style = hv::json::from_text<hv::protocol::Style>(c.json);
        ASSERT_TRUE(style);
        auto checked = style->validate();
        EXPECT_EQ(checked ? "" : checked.error().message, c.message);
    }
}

TEST(PageValidation, NestingDepth)
{
    auto nested = [](int groups, PageElement innermost) {
        // Builds from the innermost element outwards while i counts down, so g1 ends up outermost.
        // Distinct ids keep the duplicate-id check from answering in place of the depth check.
        for (int i = groups; i > 0; --i)
            innermost = PageElement { PageElement::Group { .id = "g" + std::to_string(i), .children = { std::move(innermost) } } };
        return Page { .title = "", .elements = { std::move(innermost) } };
    };
    PageElement text { PageElement::Text { .id = "t" } };
    PageElement empty_group { PageElement::Group { .id = "e" } };
    // The depth counts groups, not the text inside them: 64 groups around a text pass. An empty
    // group counts as well, so 63 groups around one make 64 and pass, while 64 around one make 65
    // and fail, just as 65 groups around a text do.
    EXPECT_EQ(check(nested(64, text)), "");
    EXPECT_EQ(check(nested(63, empty_group)), "");
    EXPECT_EQ(check(nested(64, empty_group)), "page nesting exceeds 64 levels");
    EXPECT_EQ(check(nested(65, text)), "page nesting exceeds 64 levels");
}

TEST(PageValidation, ElementBudget)
{
    // 99999 rows in a group: with the group itself, 100000 elements pass.
    Page page { .title = "" };
    PageElement::Group group { .id = "g" };
    // Each row gets its own number as id, since a repeated id would fail with another message
    // before the budget is reached.
    for (int i = 0; i < 99999; ++i)
        group.children.push_back(PageElement { PageElement::Text { .id = std::to_string(i) } });
    page.elements.push_back(PageElement { std::move(group) });
    EXPECT_EQ(check(page), "");
    // The 100001st element fails before its own checks.
    page.elements.push_back(PageElement { PageElement::Heading { .id = "last", .level = 0 } });
    // The budget is one count over all levels: the heading is element 100001 although the
    // top-level list has only two entries. Its level 0 is there to show which message wins.
    EXPECT_EQ(check(page), "page exceeds element budget");
}

} // namespace
