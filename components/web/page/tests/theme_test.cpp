/*
 * Checks how a page's theme and title resolve to final colours, font and content width, and how
 * text, colours, style declarations, CSS identifiers and form labels are turned into output. Table
 * rows are resolved independently, so their order does not matter. Much of the input is bad on
 * purpose and must yield a fallback or no value.
 */
#include "hv/web/page/page_html.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

using hv::protocol::Page;
using hv::protocol::PageTheme;
using namespace hv::web::page;

// A theme colour counts only as # with 6 or 8 hex digits and is then kept as written, case and
// alpha included. A bad accent falls back to the accent of the title, so "Chat" gives #592f70 and
// not the general #2270cd.
TEST(PageTheme, ResolvedValues)
{
    struct Case {
        const char* name;
        std::optional<PageTheme> theme;
        const char* title;
        // background, font, ink, accent, muted, surface, border, themed
        std::array<std::string, 7> expected;
        bool themed;
    };
    const std::string sans = "'DejaVu Sans', sans-serif";
    // With a theme present, even an empty one, the border is mixed from surface and ink. The
    // values fit 86% surface and 14% ink with the fraction dropped: for blue, #102030 and #FFFFFF
    // give 0.86 × 48 + 0.14 × 255 = 76.98, then 76, which is 4c.
    const Case cases[] = {
        { "no theme", std::nullopt, "Notes",
            { "#f8fafd", sans, "#252b36", "#2270cd", "#6f7885", "#ffffff", "#e1e5eb" }, false },
        { "empty theme: the border is the mix of the defaults", PageTheme {}, "Notes",
            { "#f8fafd", sans, "#252b36", "#2270cd", "#6f7885", "#ffffff", "#e0e1e2" }, true },
        { "colours as written, 6 or 8 digits", PageTheme { .accent = "#ABCDEF80", .background = "#000000", .surface = "#102030", .ink = "#FFFFFF", .muted = "#010203" }, "Mail",
            { "#000000", sans, "#FFFFFF", "#ABCDEF80", "#010203", "#102030", "#313f4c" }, true },
        { "bad colours fall back", PageTheme { .accent = "#abc", .background = "red", .surface = " #abcdef", .ink = "#abcdeg", .muted = "#abcdef0" }, "Chat",
            { "#f8fafd", sans, "#252b36", "#592f70", "#6f7885", "#ffffff", "#e0e1e2" }, true },
        { "title accents", std::nullopt, "Documents", { "#f8fafd", sans, "#252b36", "#218464", "#6f7885", "#ffffff", "#e1e5eb" }, false },
        { "title accents", std::nullopt, "Calendar", { "#f8fafd", sans, "#252b36", "#1f70c9", "#6f7885", "#ffffff", "#e1e5eb" }, false },
        { "title accents are case-sensitive", std::nullopt, "chat", { "#f8fafd", sans, "#252b36", "#2270cd", "#6f7885", "#ffffff", "#e1e5eb" }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.title);
        Theme theme = resolve_theme(Page { .title = c.title, .theme = c.theme });
        EXPECT_EQ((std::array<std::string, 7> { theme.background, theme.font, theme.ink, theme.accent, theme.muted, theme.surface, theme.border }),
            c.expected);
        EXPECT_EQ(theme.themed, c.themed);
    }
}

// One bad name drops the whole list, as in "a,,b". Blanks at both ends are trimmed, U+3000 and
// U+2028 included, but a no-break space inside a name is refused. The default fonts are appended
// even to a list that already ends in sans-serif.
TEST(PageTheme, FontsMustBePlainFamilyLists)
{
    struct Case {
        std::string font;
        std::string family; // the resolved font-family value
    };
    const std::string sans = "'DejaVu Sans', sans-serif";
    const Case cases[] = {
        { "  Inter  ", "Inter, " + sans },
        { "\u3000Inter\u2028", "Inter, " + sans },
        { "   ", sans },
        { "", sans },
        { "'Open Sans', Arial, sans-serif", "'Open Sans', Arial, sans-serif, " + sans },
        { "\"Source Serif 4\"", "\"Source Serif 4\", " + sans },
        { "Noto_Sans-Display Bold", "Noto_Sans-Display Bold, " + sans },
        { "\u00dcbersch\u00f6n Sans", "\u00dcbersch\u00f6n Sans, " + sans },
        // Anything that could leave the rule or the style element counts as blank.
        { "x</style><script>alert(1)</script>", sans },
        { "x; } body { color: red", sans },
        { "x; color: red", sans },
        { "'x</style>'", sans },
        { "'a\\' b'", sans },
        { "'a\nb'", sans },
        { "'a\" b'", sans },
        { "'unterminated", sans },
        { "a,,b", sans },
        { "a,", sans },
        { "a\nb", sans },
        { "a\u00a0b", sans },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.font));
        EXPECT_EQ(resolve_theme(Page { .theme = PageTheme { .font = c.font } }).font, c.family);
    }
    // Without a theme the font is never read.
    EXPECT_EQ(resolve_theme(Page {}).font, sans);
}

TEST(PageTheme, ContentWidthZeroMeansNone)
{
    // An optional that holds 0 converts to true, so this fails if the 0 is stored instead of
    // dropped.
    EXPECT_FALSE(resolve_theme(Page { .theme = PageTheme { .content_width = 0 } }).content_width);
    EXPECT_EQ(resolve_theme(Page { .theme = PageTheme { .content_width = 720 } }).content_width, 720u);
}

TEST(PageText, EscapesColoursDeclarationsAndIdentifiers)
{
    EXPECT_EQ(esc_attr("a\"b'c"), "a&quot;b'c");
    EXPECT_EQ(esc_text("a\"b'c"), "a\"b'c");
    EXPECT_EQ(esc_text("A<B&C>\u00a0"), "A&lt;B&amp;C&gt;\u00a0");

    EXPECT_EQ(rgb("#0a0B0c"), (std::array<std::uint8_t, 3> { 10, 11, 12 }));
    // The two alpha digits are accepted but do not reach the result.
    EXPECT_EQ(rgb("#ffffff80"), (std::array<std::uint8_t, 3> { 255, 255, 255 }));
    for (const char* bad : { "#fff", "fff000", "#ff ff00", "#ffff00 ", "#ffff0000f", "" })
        EXPECT_FALSE(rgb(bad)) << bad;

    // Without declarations the result is empty, not an empty style attribute; otherwise it starts
    // with a space so that it can follow a tag name. Repeated properties stay, in push order.
    Decls decls;
    EXPECT_EQ(decls.attr(), "");
    decls.push("width", "10px");
    decls.push("height", "4px");
    decls.push("width", "10px");
    decls.push("font-family", "\"A&B\"");
    EXPECT_EQ(decls.attr(), " style=\"width: 10px; height: 4px; width: 10px; font-family: &quot;A&amp;B&quot;\"");

    struct Case {
        const char* id;
        const char* identifier;
    };
    // A digit at the start, or right after a leading dash, is written as its hex code and a space.
    // The space ends the escape: without it the c of "2col" would be read as another hex digit.
    const Case identifiers[] = {
        { "tiles", "tiles" },
        { "2col", "\\32 col" },
        { "-1x", "-\\31 x" },
        { "a-1", "a-1" },
        { "--x", "--x" },
        { "-", "\\-" },
        { "_9", "_9" },
        { "a b.c#d", "a\\ b\\.c\\#d" },
        { "a\nb\x7f", "a\\a b\\7f " },
        { "\u00e9t\u00e9", "\\\u00e9t\\\u00e9" },
    };
    for (const auto& c : identifiers) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(css_identifier(c.id), c.identifier);
    }
}

// The label follows from words within the id: "site-search" gives Search, while "Search" with a
// capital is not recognised and gets Submit. An id may yield a label but no title.
TEST(PageText, FormPurposes)
{
    struct Case {
        const char* id;
        std::optional<std::string_view> title;
        std::string_view label;
    };
    const Case cases[] = {
        { "compose-new", "New message", "Send" },
        { "new_event", "New event", "Create" },
        { "settings", std::nullopt, "Submit" },
        { "Search", std::nullopt, "Submit" },
        { "site-search", std::nullopt, "Search" },
        { "q", std::nullopt, "Search" },
        { "dm-reply", std::nullopt, "Send" },
        { "post_comment", "Add a comment", "Post comment" },
        { "file-upload", "Upload a file", "Upload" },
        { "profile-edit", "Edit", "Save" },
        { "sheet--cell", std::nullopt, "Save" },
        { "", std::nullopt, "Submit" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto purpose = form_purpose(c.id);
        EXPECT_EQ(purpose.title, c.title);
        EXPECT_EQ(purpose.label, c.label);
    }
}

} // namespace
