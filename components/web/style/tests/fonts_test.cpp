/*
 * Checks three stages of font handling: writing family names as CSS text, mapping a family list to
 * one typeface, and turning a declaration block into a FontFace. The first two tests call the
 * functions directly from tables of inputs and expected results. The last goes through face_of,
 * which parses the block with the CSS parser first, so its cases depend on that parser as well.
 */
#include "hv/web/style/fonts.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "hv/text/metrics/family.hpp"
#include "hv/web/css/parser.hpp"

namespace hv::web::style::fonts {
namespace {

TEST(StyleFonts, SerializeFamily)
{
    struct Case {
        const char* name;
        const char* text;
    };
    // A name stays bare only when it reads as a CSS identifier, so "-x" and the UTF-8 bytes pass
    // but "3D", "-1" and a lone "-" are quoted. The newline becomes "\a " with a closing space;
    // without it the "b" of "break" is a hex digit and would join the escape.
    for (const Case& c : std::initializer_list<Case> { { "Arial", "Arial" }, { "Times New Roman", "\"Times New Roman\"" },
             { "SERIF", "SERIF" }, { "3D", "\"3D\"" }, { "-x", "-x" }, { "-1", "\"-1\"" }, { "-", "\"-\"" },
             { "a\"b", "\"a\\\"b\"" }, { "a\\b", "\"a\\\\b\"" }, { "", "\"\"" }, { "line\nbreak", "\"line\\a break\"" },
             { "caf\xC3\xA9", "caf\xC3\xA9" }, { "_x-1", "_x-1" }, { "a.b", "\"a.b\"" } }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serialize_family(c.name), c.text);
    }
    std::vector<std::string> names { "Times New Roman", "serif" };
    EXPECT_EQ(serialize_family_list(names), "\"Times New Roman\", serif");
    EXPECT_EQ(serialize_family_list({}), "");
}

TEST(StyleFonts, ResolveMetricCompatible)
{
    struct Case {
        std::vector<std::string> names;
        text::Typeface typeface;
    };
    // An unmatched name falls through to the next, so "Helvetica Neue", "serif" gives tinos, and a
    // list with no match, or an empty one, gives arimo. Runs of blanks collapse, U+00A0 included.
    for (const Case& c : std::initializer_list<Case> { { { "Helvetica Neue", "serif" }, text::Typeface::tinos },
             { { "  Times   New  Roman " }, text::Typeface::tinos }, { { "Nope", "Other" }, text::Typeface::arimo },
             { { "monospace" }, text::Typeface::cousine }, { { "Consolas" }, text::Typeface::mono },
             { { "Times\xC2\xA0New Roman" }, text::Typeface::tinos }, { {}, text::Typeface::arimo },
             { { "DejaVu Sans" }, text::Typeface::deja_vu } }) {
        SCOPED_TRACE(c.names.empty() ? "" : c.names[0]);
        EXPECT_EQ(resolve_family_in(c.names, true), c.typeface);
    }
    std::vector<std::string> mono { "monospace" };
    EXPECT_EQ(resolve_family_in(mono, false), text::metrics::resolve_family("monospace"));
}

} // namespace
} // namespace hv::web::style::fonts

namespace hv::web::style::fonts {
namespace {

std::optional<FontFace> face_of(std::string_view block)
{
    auto declarations = css::parse_declaration_block(block);
    return font_face(declarations);
}

TEST(StyleFonts, FontFaceRules)
{
    auto face = face_of("font-family: Foo; src: url(a.woff2) format('woff2'), local('Foo Bar'), local(Baz)");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->family, "Foo");
    EXPECT_EQ(face->sources, (std::vector<std::string> { "a.woff2", "local:Foo Bar", "local:Baz" }));
    EXPECT_EQ(face->declarations.size(), 2u);
    // A format() after local() ends the list: the entries before it stay and url(b.woff) is lost.
    EXPECT_EQ(face_of("font-family: x; src: local(Foo) format('x'), url(b.woff)")->sources, (std::vector<std::string> { "local:Foo" }));
    EXPECT_EQ(face_of("font-family: x; src: bogus, url(a.woff)")->sources, std::vector<std::string> {});
    // A second src adds to the first instead of replacing it.
    EXPECT_EQ(face_of("font-family: x; src: url(a); src: url(b)")->sources, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(face_of("src: url(a.woff)"), std::nullopt);
    EXPECT_EQ(face_of("font-family: A; font-family: 'B c'")->family, "B c");
    // An invalid later family rejects the whole face; there is no return to "A".
    EXPECT_EQ(face_of("font-family: A; font-family: 12px"), std::nullopt);

    struct Weights {
        const char* value;
        std::uint16_t min, max;
    };
    // A single weight fills both ends, and a relative keyword counts as absent: "bolder" leaves
    // 400 and "500 bolder" leaves 500 for both.
    for (const Weights& w : std::initializer_list<Weights> { { "300 700", 300, 700 }, { "bold", 700, 700 }, { "bolder", 400, 400 },
             { "700 400", 700, 400 }, { "x", 400, 400 }, { "500 bolder", 500, 500 } }) {
        SCOPED_TRACE(w.value);
        auto f = face_of(std::string("font-family: x; font-weight: ") + w.value);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->weight_min, w.min);
        EXPECT_EQ(f->weight_max, w.max);
    }
    EXPECT_EQ(face_of("font-family: x; font-style: oblique 10deg")->style, 2);
    EXPECT_EQ(face_of("font-family: x; font-style: italic; font-style: bogus")->style, 1);
}

} // namespace
} // namespace hv::web::style::fonts
