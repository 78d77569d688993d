// Nesting 100,000 levels deep: every parser finishes quickly, on the default stack,
// with the outcome set for nesting past max_nesting.
#include <string>

#include <gtest/gtest.h>

#include "hv/web/css/media.hpp"
#include "hv/web/css/parser.hpp"
#include "hv/web/css/selector.hpp"
#include "hv/web/css/stylesheet.hpp"
#include "hv/web/css/supports.hpp"

namespace {

using namespace hv::web::css;

constexpr int depth = 100000;

std::string repeat(std::string_view piece, int times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::string nested(std::string_view open, std::string_view inner, std::string_view close)
{
    return repeat(open, depth) + std::string(inner) + repeat(close, depth);
}

// The depth of the deepest function or block.
std::size_t depth_of(const std::vector<ComponentValue>& values)
{
    // Plain values add nothing, so an empty or flat list has depth 0 and "(f(x))" has depth 2. The
    // recursion stays shallow because the lists passed in come from a parser that itself stops
    // nesting.
    std::size_t deepest = 0;
    for (const ComponentValue& v : values) {
        if (const auto* f = v.if_function())
            deepest = std::max(deepest, 1 + depth_of(f->value));
        else if (const auto* b = v.if_block())
            deepest = std::max(deepest, 1 + depth_of(b->value));
    }
    return deepest;
}

TEST(DeepNesting, ComponentValuesStopAtTheLimit)
{
    for (const char* open : { "(", "[", "{", "f(" }) {
        SCOPED_TRACE(open);
        // Both "(" and "f(" close with ")", so the first character is enough to choose the closer.
        std::string close = open[0] == '[' ? "]" : open[0] == '{' ? "}" : ")";
        std::vector<ComponentValue> values = parse_component_value_list(nested(open, "x", close) + " y");
        ASSERT_EQ(values.size(), 3u); // the outer value, whitespace, y: the brackets matched
        // The kept value goes one level past the limit and holds_too_deep is true for it; the list
        // of exactly max_nesting levels further down is still within the limit.
        EXPECT_EQ(depth_of(values), max_nesting + 1);
        EXPECT_TRUE(holds_too_deep(values));
        // Each kept level writes its opener and one closing character, and the last 2 is the " y";
        // for "f(" that makes 3 characters a level. The innermost x has no place in the sum, so it
        // went with the levels beyond the limit.
        EXPECT_EQ(component_values_to_string(values).size(), (max_nesting + 1) * (std::string(open).size() + 1) + 2);
        std::vector<ComponentValue> copy = values; // copies and compares stay bounded
        EXPECT_EQ(copy, values);
    }
    std::vector<ComponentValue> shallow = parse_component_value_list(repeat("(", max_nesting) + repeat(")", max_nesting));
    EXPECT_EQ(depth_of(shallow), max_nesting);
    EXPECT_FALSE(holds_too_deep(shallow));
}

TEST(DeepNesting, DeclarationsHoldingItAreDropped)
{
    // The declaration that is too deep goes alone: its brackets match, so the parser finds the
    // semicolon after them and still reads c.
    std::vector<Declaration> declarations = parse_declaration_block("a: 1; b: " + nested("(", "x", ")") + "; c: 2");
    ASSERT_EQ(declarations.size(), 2u);
    EXPECT_EQ(declarations[0].name, "a");
    EXPECT_EQ(declarations[1].name, "c");
}

TEST(DeepNesting, SelectorsFail)
{
    for (const char* open : { ":is(", ":not(", ":where(", ":nth-child(n of " }) {
        SCOPED_TRACE(open);
        auto list = parse_selector_list(nested(open, "a", ")"));
        ASSERT_FALSE(list);
        EXPECT_EQ(list.error().kind, SelectorErrorKind::Syntax);
        EXPECT_EQ(list.error().message, too_deep_message);
    }
    // An attribute selector's brackets reach the limit by another path than the selector functions
    // above, yet must end in the same message. The 100 levels of :is() below show that moderate
    // nesting still parses.
    auto list = parse_selector_list("a" + nested("[", "x", "]"));
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().message, too_deep_message);
    EXPECT_TRUE(parse_selector_list(repeat(":is(", 100) + "a" + repeat(")", 100)));
}

TEST(DeepNesting, MediaQueriesBecomeNotAll)
{
    MediaQueryList list = MediaQueryList::parse("screen, " + nested("(", "color", ")"));
    // The query that is too deep is replaced in its place in the list, and its neighbour screen is
    // kept. In the next check 100 redundant parentheses are within the limit and are written back
    // as one pair.
    EXPECT_EQ(list.to_string(), "screen, not all");
    EXPECT_EQ(MediaQueryList::parse(repeat("(", 100) + "color" + repeat(")", 100)).to_string(), "(color)");
}

TEST(DeepNesting, SupportsConditionsDoNotParse)
{
    std::vector<ComponentValue> values = parse_component_value_list(nested("(", "a: b", ")"));
    EXPECT_FALSE(parse_supports_condition(values));
    values = parse_component_value_list(repeat("(", 100) + "a: b" + repeat(")", 100));
    EXPECT_TRUE(parse_supports_condition(values));
}

TEST(DeepNesting, StyleSheets)
{
    struct Case {
        std::string text;
        std::size_t rules;
        const char* report; // the last report's detail, or "" for none
    };
    // In the first case the brackets and the a after them form one selector, so a{} falls with it
    // and 0 rules are left; in the second the braces end the bad rule and a{} survives. Nested
    // style rules are lifted into the top-level list, so the chain of a{ counts max_nesting rules,
    // while a chain of @media or @layer blocks stays one rule.
    const Case cases[] = {
        { nested("(", "", ")") + " a{}", 0, "Syntax: selector nested too deeply" },
        { nested("{", "", "}") + " a{}", 1, "Empty: expected a compound selector" },
        { nested("[", "", "]") + " {} a{}", 1, "Syntax: selector nested too deeply" },
        { nested(":is(", "a", ")") + " {} b{}", 1, "Syntax: selector nested too deeply" },
        { nested(":not(", "a", ")") + " {} b{}", 1, "Syntax: selector nested too deeply" },
        { nested("@media (", "color", ")") + " { a {} } b {}", 2, "" },
        { nested("@supports (", "a: b", ")") + " { a {} } b {}", 1, "invalid condition `" },
        { "a { b: " + nested("f(", "", ")") + "; c: d }", 1, "" },
        { "@foo " + nested("[", "", "]") + "; b{}", 1, "nested too deeply" },
        { nested("a{", "b: c", "}"), max_nesting, "nested too deeply" },
        { nested("@media screen{", "a{}", "}"), 1, "nested too deeply" },
        { nested("@layer x{", "a{}", "}"), 1, "nested too deeply" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        auto sheet = parse_stylesheet(c.text, true, false);
        ASSERT_TRUE(sheet);
        // Rules are counted at the top level, nested conditional rules as one.
        std::size_t rules = sheet->rules.size();
        EXPECT_EQ(rules, c.rules);
        if (*c.report) {
            ASSERT_FALSE(sheet->unsupported.empty());
            EXPECT_TRUE(sheet->unsupported.back().detail.starts_with(c.report)) << sheet->unsupported.back().detail.substr(0, 80);
        } else {
            EXPECT_TRUE(sheet->unsupported.empty());
        }
        // Cloning, comparing and collecting the effective rules walk the nested rules as well, so
        // they are run on what the parser kept of each case.
        Stylesheet copy = sheet->clone();
        EXPECT_EQ(copy, *sheet);
        MediaEnvironment environment;
        EXPECT_LE(sheet->effective_style_rules(environment, {}).size(), max_nesting);
    }
}

TEST(LongInput, ManyFailedItemsInOneBlockStayLinear)
{
    // 200,000 pieces that fail both as declarations and as rules, in one block and at the
    // top level: each is read once.
    std::string block = "a { " + repeat("x y; ", 200000) + "color: red }";
    // The trailing "p q; " pieces meet no block before the input ends, so they give no rule and
    // the one expected is a. Inside the block, "x y" has no colon and fails as a declaration, and
    // color: red after it must still be found.
    auto sheet = parse_stylesheet(block + repeat("p q; ", 200000), true, false);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->rules.size(), 1u);
    EXPECT_EQ(sheet->rules[0].as<Rule::Style>()->declarations.size(), 1u);
    // In "a b: c" the name is followed by another identifier instead of a colon, so each piece is
    // dropped and d alone remains.
    std::vector<Declaration> declarations = parse_declaration_block(repeat("a b: c; ", 200000) + "d: e");
    ASSERT_EQ(declarations.size(), 1u);
    EXPECT_EQ(declarations[0].name, "d");
}

TEST(LongInput, ManyLayersAreLookedUpByName)
{
    std::string text;
    // Every layer name is new, so layers get the indexes 0 to 99,999 in source order, and the last
    // rule must carry the index of l99999. A linear search by name would need billions of
    // comparisons here.
    for (int i = 0; i < 100000; ++i)
        text += "@layer l" + std::to_string(i) + " { a {} }";
    auto sheet = parse_stylesheet(text, true, false);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->layers.size(), 100000u);
    std::vector<EffectiveStyleRule> rules = sheet->effective_style_rules(MediaEnvironment {}, {});
    ASSERT_EQ(rules.size(), 100000u);
    EXPECT_EQ(rules[99999].layer, 99999u);
}

} // namespace
