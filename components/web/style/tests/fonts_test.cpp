#include "hv/web/style/fonts.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "hv/text/metrics/family.hpp"

namespace hv::web::style::fonts {
namespace {

TEST(StyleFonts, SerializeFamily)
{
    struct Case {
        const char* name;
        const char* text;
    };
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
