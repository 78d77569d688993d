#include "hv/commands/textutils/common.hpp"

#include <gtest/gtest.h>

#include "hv/command/testing/machine.hpp"

namespace hv::commands::textutils {
namespace {

using command::testing::machine;
using command::testing::put_file;

TEST(Count, AcceptsDecimalCounts)
{
    struct Case {
        std::string_view text;
        std::uint64_t value;
    };
    const Case cases[] = {
        { "5", 5 },
        { "+5", 5 },
        { "007", 7 },
        { "0", 0 },
        { "+0", 0 },
        { "18446744073709551615", 18446744073709551615u },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto value = textutils::count("head", "lines", c.text);
        ASSERT_TRUE(value.has_value()) << value.error().message;
        EXPECT_EQ(*value, c.value);
    }
}

TEST(Count, RefusesAnythingElseQuotingItUnchanged)
{
    const std::string_view texts[] = { "", "+", "-", "-3", "++5", " 5", "5 ", "1e3", "0x10", "5a", "٣",
        "18446744073709551616", "99999999999999999999999" };
    for (auto text : texts) {
        SCOPED_TRACE(text);
        auto value = textutils::count("head", "lines", text);
        ASSERT_FALSE(value.has_value());
        EXPECT_EQ(value.error().message,
            "head: invalid number of lines: '" + std::string(text) + "'\nUsage: head [OPTION]... [FILE]...");
        EXPECT_EQ(value.error().code, 2);
        EXPECT_TRUE(value.error().stdout_text.empty());
    }
}

TEST(Count, EndsWithTheCommandsOwnUsageLine)
{
    auto split = textutils::count("split", "lines", "abc");
    ASSERT_FALSE(split.has_value());
    EXPECT_EQ(split.error().message,
        "split: invalid number of lines: 'abc'\nUsage: split [OPTION]... [FILE [PREFIX]]");
    auto unexpand = textutils::count("unexpand", "tab size", "x");
    ASSERT_FALSE(unexpand.has_value());
    EXPECT_EQ(unexpand.error().message,
        "unexpand: invalid number of tab size: 'x'\nUsage: expand [OPTION]... [FILE]...");
}

class Sources : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)computer.vfs.mkdir_all("/home/ana/docs", "ana", 0);
        put_file(computer, "/home/ana/a", "alpha\n");
        put_file(computer, "/home/ana/docs/b", "beta");
        put_file(computer, "/home/ana/secret", "s", 0200);
        put_file(computer, "/home/ana/broken", "a\xff" "b");
    }

    std::expected<std::vector<Source>, Fail> gather(std::vector<std::string> operands,
        std::string_view input = "in\n")
    {
        return sources(computer, "wc", operands, input);
    }

    Computer computer = machine();
};

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs pairs_of(const std::vector<Source>& gathered)
{
    Pairs out;
    for (const auto& source : gathered)
        out.emplace_back(source.name, source.text);
    return out;
}

TEST_F(Sources, ReadsOperandsInOrder)
{
    struct Case {
        std::vector<std::string> operands;
        Pairs expected;
    };
    const Case cases[] = {
        { {}, { { "-", "in\n" } } },
        { { "-", "-" }, { { "-", "in\n" }, { "-", "in\n" } } },
        { { "docs/b", "-", "a" }, { { "docs/b", "beta" }, { "-", "in\n" }, { "a", "alpha\n" } } },
        { { "/home/ana/a", "./docs/../a" }, { { "/home/ana/a", "alpha\n" }, { "./docs/../a", "alpha\n" } } },
        { { "broken" }, { { "broken", "a\xEF\xBF\xBD" "b" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.operands));
        auto gathered = gather(c.operands);
        ASSERT_TRUE(gathered.has_value()) << gathered.error().message;
        EXPECT_EQ(pairs_of(*gathered), c.expected);
    }
}

TEST_F(Sources, FirstUnreadableOperandEndsTheGathering)
{
    struct Case {
        std::vector<std::string> operands;
        std::string message;
    };
    const Case cases[] = {
        { { "a", "missing", "secret" }, "wc: missing: No such file or directory" },
        { { "a", "secret", "missing" }, "wc: secret: Permission denied" },
        { { "docs" }, "wc: docs: Is a directory" },
        { { "-", "docs/" }, "wc: docs/: Is a directory" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto gathered = gather(c.operands);
        ASSERT_FALSE(gathered.has_value());
        EXPECT_EQ(gathered.error().message, c.message);
        EXPECT_EQ(gathered.error().code, 1);
    }
}

} // namespace
} // namespace hv::commands::textutils
