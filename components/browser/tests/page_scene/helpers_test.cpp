/*
 * Checks the helpers that turn page data into scene values: hex colours, text nodes with packed
 * flags, the label found in an element tree, and the colours, typeface and language of a page.
 * Each test calls its helper directly, without laying anything out. The tests run over tables name
 * the case in a trace, so a failure tells which row broke.
 */
#include <gtest/gtest.h>

#include "hv/browser/page_scene/helpers.hpp"
#include "pages.hpp"

namespace {

using namespace hv::browser::page_scene;
using namespace hv::browser::page_scene::testing;
using hv::scene::Color;

TEST(PageSceneHelpers, ParseColor)
{
    // Only '#' with exactly six or eight hex digits counts, in either case. Six digits give alpha
    // 255; with eight the last pair is the alpha, so 80 gives 128. Short forms, colour names and a
    // leading space give nullopt.
    struct Case {
        const char* text;
        std::optional<Color> colour;
    };
    const Case cases[] = {
        { "#3366cc", Color { 0x33, 0x66, 0xcc, 255 } },
        { "#3366cc80", Color { 0x33, 0x66, 0xcc, 128 } },
        { "#ABCDEF", Color { 0xab, 0xcd, 0xef, 255 } },
        { "#36c", std::nullopt },
        { "#36c8", std::nullopt },
        { "#GG0000", std::nullopt },
        { "3366cc", std::nullopt },
        { "#3366cc8", std::nullopt },
        { " #3366cc", std::nullopt },
        { "blue", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = parse_color(c.text);
        // This has to stop the test on a mismatch: past it, a value in got means that the case
        // holds one too, and the checks below may dereference both.
        ASSERT_EQ(got.has_value(), c.colour.has_value());
        if (got) {
            EXPECT_EQ(got->red, c.colour->red);
            EXPECT_EQ(got->green, c.colour->green);
            EXPECT_EQ(got->blue, c.colour->blue);
            EXPECT_EQ(got->alpha, c.colour->alpha);
        }
    }
}

TEST(PageSceneHelpers, UiTextFlags)
{
    const Color ink { 1, 2, 3, 255 };
    // The bold flag chooses which alternative the variant holds, UiTextBold or UiText, while
    // italic and language become fields of it.
    auto bold = ui_text(hv::text::Typeface::inter, "a", 12, ink, text_flags(true, true, hv::text::Lang::zh_hant));
    ASSERT_TRUE(std::holds_alternative<hv::scene::UiTextBold>(bold.value));
    const auto& run = std::get<hv::scene::UiTextBold>(bold.value);
    EXPECT_EQ(run.text, "a");
    EXPECT_EQ(run.size, 12);
    EXPECT_TRUE(run.italic);
    EXPECT_EQ(run.lang, hv::text::Lang::zh_hant);
    EXPECT_EQ(run.typeface, hv::text::Typeface::inter);

    auto plain = ui_text(std::nullopt, "b", 13, ink, 0x63u << text_lang_shift); // a number that names no language
    ASSERT_TRUE(std::holds_alternative<hv::scene::UiText>(plain.value));
    EXPECT_EQ(std::get<hv::scene::UiText>(plain.value).lang, hv::text::Lang::none);
    EXPECT_FALSE(std::get<hv::scene::UiText>(plain.value).italic);
}

TEST(PageSceneHelpers, LabelOf)
{
    // The search runs in document order and goes into a container before its next sibling. In the
    // third case it passes the image in the card, which gives nothing, and stops at the badge's
    // "New" before it comes to the heading "Later".
    struct Case {
        const char* name;
        hv::protocol::Elements elements;
        std::string label;
    };
    const Case cases[] = {
        { "nothing", {}, "" },
        { "inputs, images and empty texts give nothing",
          { input("i", "Label"), image("m", 1, 1), text("t", ""), divider("d"), spacer("s", 1) }, "" },
        { "depth first into containers",
          { row("r", { card("c", { image("m", 1, 1), badge("b", "New") }) }), heading("h", "Later") }, "New" },
        { "thumbnail and icon labels", { thumbnail("t", "Sunset"), icon("i", "star") }, "Sunset" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(label_of(c.elements), c.label);
    }
}

TEST(PageSceneHelpers, LabelOfDeepTree)
{
    // The only label lies under 10000 groups. A search that used a call frame for each level could
    // run out of stack here.
    PageElement deepest = text("t", "found");
    for (int i = 0; i < 10000; ++i)
        deepest = group("g", { std::move(deepest) });
    EXPECT_EQ(label_of({ deepest }), "found");
}

TEST(PageSceneLook, AccentsAndTheme)
{
    // The title is compared with its case: "documents" does not get the accent of "Documents" but
    // the same one as "Mail".
    struct Case {
        const char* title;
        Color accent;
    };
    const Case cases[] = {
        { "Documents", { 0x21, 0x84, 0x64, 255 } },
        { "Calendar", { 0x1f, 0x70, 0xc9, 255 } },
        { "Chat", { 0x59, 0x2f, 0x70, 255 } },
        { "Mail", { 0x22, 0x70, 0xcd, 255 } },
        { "documents", { 0x22, 0x70, 0xcd, 255 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Page page;
        page.title = c.title;
        Look look = look_of(page);
        EXPECT_EQ(look.palette.accent.red, c.accent.red);
        EXPECT_EQ(look.palette.accent.green, c.accent.green);
        EXPECT_EQ(look.palette.accent.blue, c.accent.blue);
        // The theme keeps the title's accent unless it gives a colour of its own.
        page.theme = hv::protocol::PageTheme {};
        EXPECT_EQ(look_of(page).palette.accent.blue, c.accent.blue);
    }

    Page page;
    page.title = "Page";
    Look plain = look_of(page);
    EXPECT_EQ(plain.palette.line.red, 0xe1);
    EXPECT_EQ(plain.palette.line.blue, 0xeb);
    EXPECT_EQ(plain.background.green, 0xfa);
    EXPECT_FALSE(plain.typeface.has_value());

    // A three-digit ink is no colour; the line mixes 86 % surface with 14 % ink.
    page.theme = hv::protocol::PageTheme { .accent = "#010203", .background = "#102030", .surface = "#ffffff80",
                                           .ink = "#123", .muted = "nope", .content_width = {}, .font = "Inter, sans-serif" };
    page.lang = "ja-JP";
    Look themed = look_of(page);
    // The rejected ink and muted values leave the default colours 0x252b36 and 0x6f in place, and
    // the line below is then mixed from that default ink.
    EXPECT_EQ(themed.palette.ink.red, 0x25);
    EXPECT_EQ(themed.palette.ink.green, 0x2b);
    EXPECT_EQ(themed.palette.ink.blue, 0x36);
    EXPECT_EQ(themed.palette.muted.red, 0x6f);
    EXPECT_EQ(themed.palette.accent.blue, 3);
    // Integer division drops the remainder: red is (21930 + 518) / 100 = 224 and blue (21930 +
    // 756) / 100 = 226. Alpha is not mixed but comes from the surface.
    EXPECT_EQ(themed.palette.line.red, (86 * 255 + 14 * 0x25) / 100);
    EXPECT_EQ(themed.palette.line.blue, (86 * 255 + 14 * 0x36) / 100);
    EXPECT_EQ(themed.palette.line.alpha, 0x80);
    EXPECT_EQ(themed.background.blue, 0x30);
    EXPECT_EQ(themed.face, hv::text::Typeface::inter);
    EXPECT_EQ(themed.typeface, hv::text::Typeface::inter);
    EXPECT_EQ(themed.lang, hv::text::Lang::ja);
}

} // namespace
