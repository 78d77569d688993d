/*
 * Pins the contents of the two built-in stylesheets: rule counts, selector text, a few
 * declarations and the position stored in each user agent rule. A helper flattens a sheet into
 * selector strings so that tests can compare text by index. Adding, removing or moving a rule in a
 * sheet means updating these numbers.
 */
#include "hv/web/style/ua.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace hv::web;

// Skips rules that are not style rules, so an index here matches one in s.rules only when nothing
// was skipped.
std::vector<std::string> style_rule_selectors(const css::Stylesheet& s)
{
    std::vector<std::string> out;
    for (const css::Rule& rule : s.rules) {
        if (const auto* style = rule.as<css::Rule::Style>())
            out.push_back(style->selectors.spec_to_string());
    }
    return out;
}

TEST(BuiltinSheets, UserAgentSheetHoldsItsRulesInOrderWithoutReports)
{
    const css::Stylesheet& ua = style::sheet();
    std::vector<std::string> selectors = style_rule_selectors(ua);
    ASSERT_EQ(selectors.size(), 125u);
    // Equal to the selector count, so no rule was skipped and both lists share their indexes.
    EXPECT_EQ(ua.rules.size(), 125u);
    EXPECT_TRUE(ua.unsupported.empty());
    EXPECT_FALSE(ua.origin);
    EXPECT_EQ(selectors[1], "input[type=\"hidden\" i]");
    EXPECT_EQ(selectors[57], ":link");
    EXPECT_EQ(selectors[117], "select[multiple], select[size]:not([size=\"1\"])");
    EXPECT_EQ(selectors[124], "progress");

    // Rule 2 is important; rule 70 keeps its escaped string.
    const auto* hidden = ua.rules[1].as<css::Rule::Style>();
    ASSERT_EQ(hidden->declarations.size(), 1u);
    EXPECT_TRUE(hidden->declarations[0].important);
    const auto* br = ua.rules[69].as<css::Rule::Style>();
    EXPECT_EQ(br->selectors.spec_to_string(), "br::before");
    EXPECT_EQ(br->declarations[0].name, "content");
    // The C++ literal stands for the CSS text "\a ", where the space ends the hex escape; a raw
    // newline would not match.
    EXPECT_EQ(css::component_values_to_string(br->declarations[0].value), "\"\\a \"");
    // Order counts from 0, so the last rule holds 124.
    for (std::size_t i = 0; i < ua.rules.size(); ++i)
        EXPECT_EQ(ua.rules[i].as<css::Rule::Style>()->order, i);
}

TEST(BuiltinSheets, QuirksSheetHoldsFiveRules)
{
    const css::Stylesheet& quirks = style::quirks_sheet();
    EXPECT_EQ(style_rule_selectors(quirks),
        (std::vector<std::string> { "table", "input:not([type=\"image\" i]), textarea", "form", "img[align=\"left\" i]", "img[align=\"right\" i]" }));
    EXPECT_TRUE(quirks.unsupported.empty());
    EXPECT_FALSE(quirks.origin);
    const auto* table = quirks.rules[0].as<css::Rule::Style>();
    EXPECT_EQ(table->declarations.size(), 7u);
}

TEST(BuiltinSheets, ASecondCallReturnsTheSameObject)
{
    // Compares addresses, so an equal copy would fail.
    EXPECT_EQ(&style::sheet(), &style::sheet());
    EXPECT_EQ(&style::quirks_sheet(), &style::quirks_sheet());
    EXPECT_NE(&style::sheet(), &style::quirks_sheet());
}

} // namespace
