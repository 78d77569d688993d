/*
 * Tests the text form of an unsupported-feature report and the list insertion that drops exact
 * duplicates.
 */
#include "hv/web/unsupported.hpp"

#include <gtest/gtest.h>

namespace {

using hv::web::Unsupported;
using hv::web::UnsupportedKind;

TEST(Unsupported, DisplayNamesTheKindAndQuotesTheTexts)
{
    EXPECT_EQ(display(Unsupported { UnsupportedKind::AtRule, "@page", "unknown at-rule" }),
        R"(Unsupported { kind: AtRule, name: "@page", detail: "unknown at-rule" })");
    // Each quote gains a backslash and each backslash is doubled, so the three characters "\"
    // become \"\\\".
    EXPECT_EQ(display(Unsupported { UnsupportedKind::Selector, R"(a[x="\"])", "" }),
        R"(Unsupported { kind: Selector, name: "a[x=\"\\\"]", detail: "" })");
}

TEST(Unsupported, ListsKeepEachDistinctReportOnce)
{
    std::vector<Unsupported> reports;
    EXPECT_TRUE(add_once(reports, { UnsupportedKind::Property, "zoom", "not rendered" }));
    EXPECT_FALSE(add_once(reports, { UnsupportedKind::Property, "zoom", "not rendered" }));
    // A report is a duplicate only when kind, name and detail all match; one difference is enough
    // to add it.
    EXPECT_TRUE(add_once(reports, { UnsupportedKind::Value, "zoom", "not rendered" }));
    EXPECT_TRUE(add_once(reports, { UnsupportedKind::Property, "zoom", "other" }));
    ASSERT_EQ(reports.size(), 3u);
    // The rejected duplicate took no slot, so the second accepted report sits at index 1.
    EXPECT_EQ(reports[1].kind, UnsupportedKind::Value);
}

} // namespace
