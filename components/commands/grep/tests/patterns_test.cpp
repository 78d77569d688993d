/*
 * Checks the two halves of grep's matching apart from its command line. The first test compares
 * prepared expressions as text, without compiling them; the second runs the line splitter, then
 * selects lines from a similar text with a compiled expression.
 */
#include "hv/commands/grep/patterns.hpp"

#include <gtest/gtest.h>

#include "hv/base/try.hpp"

namespace hv::commands::grep {
namespace {

// Covers cutting, quoting, translation and wrapping, then a refused translation.
TEST(GrepPatterns, PreparationWrapsEveryPiece)
{
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        PatternRules rules;
        const char* expression;
    };
    // Rules left as {} mean basic syntax without wrapping options, so `a\+` there and `a+` under
    // extended syntax must both give "(?:a+)".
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

    // The first text is fine and the second isn't: one refusal fails the whole preparation, and
    // the translation's own message and status come through unchanged.
    auto refused = prepare_patterns(std::vector<std::string> { "a", "a\\1" }, {});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.starts_with("sed: backreference `\\1`"));
    EXPECT_EQ(refused.error().code, 2);
}

TEST(GrepPatterns, LinesAndSelection)
{
    auto texts = [](std::string_view text) {
        std::vector<std::string> out;
        for_each_line(text, [&](const Line& line) { out.push_back(std::to_string(line.index) + ":" + std::string(line.text)); });
        return out;
    };
    // The carriage return after "a" goes because a line feed follows it; the one after "c" stays
    // because the text ends there.
    EXPECT_EQ(texts("a\r\nb\n\nc\r"), (std::vector<std::string> { "0:a", "1:b", "2:", "3:c\r" }));
    EXPECT_TRUE(texts("").empty());
    EXPECT_EQ(texts("a\n\n"), (std::vector<std::string> { "0:a", "1:" }));

    auto regex = HV_MUST(Regex::compile("^$|c"));
    auto selected = [&](bool invert) {
        std::vector<std::size_t> out;
        for_each_selected("a\r\nb\n\nc\r", regex, invert, [&](const Line& line) { out.push_back(line.index); });
        return out;
    };
    EXPECT_EQ(selected(false), (std::vector<std::size_t> { 2, 3 }));
    EXPECT_EQ(selected(true), (std::vector<std::size_t> { 0, 1 }));
}

} // namespace
} // namespace hv::commands::grep
