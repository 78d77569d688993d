/*
 * Tests the content, quotes, counter-reset and counter-increment properties from declaration text
 * to computed style. Most cases go through a shared helper that compares the text written back,
 * with null for a value that must be refused. The remaining tests apply whole declaration blocks
 * to a ComputedStyle to check initial values, inheritance and the stored content items.
 */
#include "hv/web/values/content.hpp"

#include <gtest/gtest.h>

#include "style_helper.hpp"

namespace hv::web::values {
namespace {

using style::ComputedStyle;
using testing::TextCase;

// Values are written in a normal form, not as typed. The default decimal style is dropped,
// lower-latin becomes lower-alpha, and counters() loses its separator and reads as counter().
// Keywords are lower-cased, but counter and attribute names keep their case. no-close-quote adds
// no item, so it vanishes beside 'x', and a value made only of such keywords is refused.
TEST(ValueContent, Texts)
{
    // A counter without a number gets 0 in counter-reset but 1 in counter-increment. Repeated
    // names are kept in order, so "a a 3" stays two entries. Integers beyond 32 bits clamp to the
    // nearest limit, while 2.5 and 2px are refused. In strings a newline is written as \a and a
    // space, since without the space a following hex digit would join the escape.
    for (const TextCase& c : std::initializer_list<TextCase> {
             { "content", "normal", "normal" },
             { "content", "NONE", "none" },
             { "content", "none 'x'", nullptr },
             { "content", "'x' none", nullptr },
             { "content", "'a' attr(title) counter(c) open-quote", "\"a\" attr(title) counter(c) open-quote" },
             { "content", "OPEN-QUOTE close-quote ATTR(Data-X)", "open-quote close-quote attr(Data-X)" },
             { "content", "counter(c, upper-roman)", "counter(c, upper-roman)" },
             { "content", "counter(c, decimal)", "counter(c)" },
             { "content", "counter(c, lower-latin)", "counter(c, lower-alpha)" },
             { "content", "counter(c,upper-latin)", "counter(c, upper-alpha)" },
             { "content", "counter(Chapter, none)", "counter(Chapter, none)" },
             { "content", "counters(c, '.')", "counter(c)" },
             { "content", "counters(c, '.', lower-roman)", "counter(c, lower-roman)" },
             { "content", "counters(c)", nullptr },
             { "content", "counters(c, x)", nullptr },
             { "content", "counter(inherit)", nullptr },
             { "content", "counter(c, x, y)", nullptr },
             { "content", "counter(c, bogus-style)", nullptr },
             { "content", "counter()", nullptr },
             { "content", "attr(data-x extra)", "attr(data-x)" },
             { "content", "attr()", nullptr },
             { "content", "attr('x')", nullptr },
             { "content", "no-open-quote", nullptr },
             { "content", "no-open-quote no-close-quote", nullptr },
             { "content", "no-close-quote 'x'", "\"x\"" },
             { "content", "url(a.png)", "url(\"a.png\")" },
             { "content", "url('b.png') 'x'", "url(\"b.png\") \"x\"" },
             { "content", "foo(1)", nullptr },
             { "content", "'a' 5", nullptr },
             { "content", "'a', 'b'", nullptr },
             { "content", "'a' bogus", nullptr },
             { "content", "''", "\"\"" },
             { "content", "'a\\A b\"c\\\\d\te'", "\"a\\a b\\\"c\\\\d\te\"" },
             { "quotes", "auto", "\"\u201C\" \"\u201D\" \"\u2018\" \"\u2019\"" },
             { "quotes", "none", "none" },
             { "quotes", "'<' '>' '(' ')'", "\"<\" \">\" \"(\" \")\"" },
             { "quotes", "'<'", nullptr },
             { "quotes", "'<' '>' '('", nullptr },
             { "quotes", "'<' '>' x", nullptr },
             { "quotes", "none '<' '>'", nullptr },
             { "counter-reset", "chapter", "chapter 0" },
             { "counter-increment", "chapter", "chapter 1" },
             { "counter-reset", "a 2 b -1", "a 2 b -1" },
             { "counter-reset", "a a 3", "a 0 a 3" },
             { "counter-increment", "a -5 b", "a -5 b 1" },
             { "counter-reset", "a 99999999999", "a 2147483647" },
             { "counter-reset", "a -99999999999", "a -2147483648" },
             { "counter-reset", "a 2.5", nullptr },
             { "counter-reset", "a 2px", nullptr },
             { "counter-reset", "5", nullptr },
             { "counter-reset", "none", "none" },
             { "counter-increment", "NONE", "none" },
             { "counter-reset", "inherit a", nullptr },
             { "counter-reset", "a, b", nullptr },
             { "counter-reset", "a\\ b 2", "a\\ b 2" },
         })
        testing::expect_text(c);
}

TEST(ValueContent, InitialValuesAndKeywords)
{
    ComputedStyle initial = ComputedStyle::initial();
    EXPECT_EQ(initial.serialize("content"), "normal");
    EXPECT_EQ(initial.serialize("counter-reset"), "none");
    EXPECT_EQ(initial.serialize("counter-increment"), "none");
    EXPECT_EQ(initial.serialize("quotes"), "\"\u201C\" \"\u201D\" \"\u2018\" \"\u2019\"");

    // quotes is inherited; the other three are not.
    ComputedStyle parent = ComputedStyle::initial();
    // The parent gets a value other than the initial one for quotes, content and counter-reset, so
    // that inherited and reset properties can be told apart in the child.
    testing::apply_declarations(parent, "quotes: 'a' 'b'; content: 'x'; counter-reset: c 4", ComputedStyle::initial());
    ComputedStyle child = ComputedStyle::inherit_from(parent);
    EXPECT_EQ(child.serialize("quotes"), "\"a\" \"b\"");
    EXPECT_EQ(child.serialize("content"), "normal");
    EXPECT_EQ(child.serialize("counter-reset"), "none");
    // The returned count is the number of declarations applied. Here quotes goes the other way: it
    // was inherited from the parent and initial must undo that.
    ASSERT_EQ(testing::apply_declarations(child, "content: inherit; counter-reset: inherit; quotes: initial", parent), 3);
    EXPECT_EQ(child.serialize("content"), "\"x\"");
    EXPECT_EQ(child.serialize("counter-reset"), "c 4");
    EXPECT_EQ(child.quotes, ComputedStyle::initial().quotes);
}

TEST(ValueContent, ComputedItems)
{
    ComputedStyle s = ComputedStyle::initial();
    ASSERT_EQ(testing::apply_declarations(s, "content: 'a' counter(n, lower-roman) url(x.png) close-quote", ComputedStyle::initial()), 1);
    using Kind = style::ContentItem::Kind;
    ASSERT_EQ(s.content.kind, style::Content::Kind::Items);
    ASSERT_EQ(s.content.items.size(), 4u);
    // The item is compared whole, so the fields not named here must hold their defaults.
    EXPECT_EQ(s.content.items[0], (style::ContentItem { Kind::String, "a" }));
    EXPECT_EQ(s.content.items[1], (style::ContentItem { Kind::Counter, "n", style::ListStyleType::LowerRoman }));
    EXPECT_EQ(s.content.items[2], (style::ContentItem { Kind::Url, "x.png" }));
    EXPECT_EQ(s.content.items[3].kind, Kind::CloseQuote);
    // A value that does not parse leaves the previous one.
    ASSERT_EQ(testing::apply_declarations(s, "content: 'b' nope(1)", ComputedStyle::initial()), 0);
    EXPECT_EQ(s.content.items.size(), 4u);
}

} // namespace
} // namespace hv::web::values
