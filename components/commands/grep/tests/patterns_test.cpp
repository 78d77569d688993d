#include "hv/commands/grep/patterns.hpp"

#include <gtest/gtest.h>

#include "hv/base/try.hpp"

namespace hv::commands::grep {
namespace {

TEST(GrepPatterns, PreparationWrapsEveryPiece)
{
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        PatternRules rules;
        const char* expression;
    };
    const Case cases[] = {
        { "two -e", { "a", "b" }, {}, "(?:a)|(?:b)" },
        { "a text cut at its line feeds", { "a\n" }, {}, "(?:a)|(?:)" },
        { "-x wins over -w", { "a" }, { .whole_line = true, .whole_word = true }, "^(?:a)$" },
        { "-w", { "foo" }, { .whole_word = true }, "\\b(?:foo)\\b" },
        { "-x wraps each piece", { "ab", "cd" }, { .whole_line = true }, "^(?:ab)$|^(?:cd)$" },
        { "-F quotes", { "a.b" }, { .fixed = true }, "(?:a\\.b)" },
        { "basic", { "a\\+" }, {}, "(?:a+)" },
        { "extended", { "a+" }, { .syntax = Syntax::extended }, "(?:a+)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto expression = prepare_patterns(c.texts, c.rules);
        ASSERT_TRUE(expression) << expression.error().message;
        EXPECT_EQ(*expression, c.expression);
    }

    auto refused = prepare_patterns(std::vector<std::string> { "a", "a\\1" }, {});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.starts_with("sed: backreference `\\1`"));
    EXPECT_EQ(refused.error().code, 2);
}

TEST(GrepPatterns, LinesAndSelection)
{
    auto lines = lines_of("a\r\nb\n\nc\r");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "a");
    EXPECT_EQ(lines[2].text, "");
    EXPECT_EQ(lines[3].text, "c\r");
    EXPECT_TRUE(lines_of("").empty());
    EXPECT_EQ(lines_of("a\n\n").size(), 2u);

    auto regex = HV_MUST(Regex::compile("^$|c"));
    auto selected = select_lines(lines, regex, false);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0].index, 2u);
    EXPECT_EQ(selected[1].index, 3u);
    auto inverted = select_lines(lines, regex, true);
    ASSERT_EQ(inverted.size(), 2u);
    EXPECT_EQ(inverted[1].text, "b");
}

} // namespace
} // namespace hv::commands::grep
