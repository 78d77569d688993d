/*
 * Tests the interpreter's state and helpers directly, without running an awk program. Each
 * interpreter test builds a Machine, makes an Interp with an empty program from it, and then
 * inspects public members or calls single methods. The last test needs no interpreter and calls
 * substitute on its own.
 */
#include "hv/commands/awk/interp.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "hv/command/testing/machine.hpp"
#include "hv/commands/awk/regex.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::awk {
namespace {

// Supplies what an Interp needs. A test that changes the computer must do so before calling
// interp(), as the environment test does, because ENVIRON is already filled in once the
// interpreter exists.
struct Machine {
    computer::Computer computer = command::testing::machine();
    command::testing::FakeHost host;

    Interp interp(std::uint64_t now = 0)
    {
        return Interp(Program {}, computer, host, "input", { "file" }, now, 0);
    }
};

// Throws, and so fails the test, when the name is missing or holds an array.
const Value& scalar(const Interp& interp, const char* name)
{
    return std::get<Value>(interp.globals.at(name).value);
}

TEST(AwkInterp, BuiltInVariables)
{
    Machine run;
    run.computer.env = { { "HOME", "/home/ana" }, { "COUNT", " 12 " } };
    Interp interp = run.interp();
    EXPECT_EQ(scalar(interp, "FS"), Value::of_str(" "));
    EXPECT_EQ(scalar(interp, "ORS"), Value::of_str("\n"));
    EXPECT_EQ(scalar(interp, "SUBSEP"), Value::of_str("\x1c"));
    EXPECT_EQ(scalar(interp, "CONVFMT"), Value::of_str("%.6g"));
    EXPECT_EQ(scalar(interp, "NR"), Value::of_num(0));
    EXPECT_EQ(scalar(interp, "RSTART"), Value::of_num(0));
    EXPECT_EQ(scalar(interp, "RLENGTH"), Value::of_num(-1));
    // NF and ARGV have no entry among the globals of a new interpreter.
    EXPECT_EQ(interp.globals.count("NF"), 0u);
    EXPECT_EQ(interp.globals.count("ARGV"), 0u);
    const auto& environment = *std::get<std::shared_ptr<Array>>(interp.globals.at("ENVIRON").value);
    EXPECT_EQ(environment.at("HOME"), Value::of_str("/home/ana"));
    EXPECT_EQ(environment.at("COUNT"), Value::of_strnum(" 12 ", 12)); // compares as a number
    EXPECT_EQ(interp.stdin_text, "input");
    EXPECT_EQ(interp.operands, std::vector<std::string> { "file" });
}

// The time is XORed with the first constant, then multiplied and increased by one in wrapping
// 64-bit arithmetic. At time 0 the XOR changes nothing, so the first expectation leaves it out.
TEST(AwkInterp, RandomStateFromTheWorldTime)
{
    Machine run;
    EXPECT_EQ(run.interp(0).rand_state, 0x2545F4914F6CDD1Dull * 0x5851F42D4C957F2Dull + 1);
    EXPECT_EQ(run.interp(1'000'000).rand_state, (1'000'000ull ^ 0x2545F4914F6CDD1Dull) * 0x5851F42D4C957F2Dull + 1);
}

// A string is used as it stands, a number as its text, and an unset value as empty text. An array
// or a missing entry falls back to the default format.
TEST(AwkInterp, ConversionFormat)
{
    Machine run;
    Interp interp = run.interp();
    EXPECT_EQ(interp.convfmt(), "%.6g");
    interp.globals["CONVFMT"] = Cell { Value::of_str("%d") };
    EXPECT_EQ(interp.convfmt(), "%d");
    interp.globals["CONVFMT"] = Cell { Value::of_num(0.5) };
    EXPECT_EQ(interp.convfmt(), "0.5");
    interp.globals["CONVFMT"] = Cell { Value() };
    EXPECT_EQ(interp.convfmt(), "");
    interp.globals["CONVFMT"] = Cell { std::make_shared<Array>() };
    EXPECT_EQ(interp.convfmt(), "%.6g");
    interp.globals.erase("CONVFMT");
    EXPECT_EQ(interp.convfmt(), "%.6g");
}

TEST(AwkInterp, CompiledExpressionsAreCachedAndBounded)
{
    Machine run;
    Interp interp = run.interp();
    auto first = interp.compile(regex_source(std::string_view("a+b")));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->matches("xaab"));
    // regex_source leaves a+b unchanged, so this asks for the same text again and the cache still
    // holds one entry.
    EXPECT_TRUE(interp.compile("a+b"));
    EXPECT_EQ(interp.cached_expressions(), 1u);

    for (std::string_view bad : { "(a", "\\1" }) {
        auto refused = interp.compile(regex_source(bad));
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().message.starts_with(fmt::format("awk: bad regular expression /{}/: ", bad)))
            << refused.error().message;
        EXPECT_EQ(refused.error().code, 2);
    }
    EXPECT_EQ(interp.cached_expressions(), 1u); // refusals are not kept

    // A loop over ever new expressions keeps at most 256 and still answers right.
    for (int i = 0; i < 1000; ++i) {
        auto compiled = interp.compile(fmt::format("^x{}$", i));
        ASSERT_TRUE(compiled);
        EXPECT_TRUE(compiled->matches(fmt::format("x{}", i)));
        // Catches a mixed-up cache entry: x10 must fail for ^x1$ although it matches the
        // expression for 10.
        EXPECT_FALSE(compiled->matches(fmt::format("x{}0", i)));
    }
    EXPECT_EQ(interp.cached_expressions(), regex_cache_limit);
    EXPECT_TRUE(interp.compile("a+b")->matches("ab")); // dropped long ago, compiled again
}

TEST(AwkInterp, LongTextsCountAgainstTheStepBudget)
{
    Machine run;
    Interp interp = run.interp();
    ASSERT_TRUE(interp.charge_bytes(text_bytes_per_step - 1));
    EXPECT_EQ(interp.steps, 0u);
    // The byte missing from the first call is made up here: (n - 1) + (10n + 1) = 11n bytes,
    // exactly 11 steps.
    ASSERT_TRUE(interp.charge_bytes(text_bytes_per_step * 10 + 1));
    EXPECT_EQ(interp.steps, 11u); // the first call's bytes carried over
    // Asks for the whole budget on top of the 11 steps already spent, so it must fail.
    auto spent = interp.charge_bytes(text_bytes_per_step * step_limit);
    ASSERT_FALSE(spent);
    EXPECT_EQ(spent.error().message, "awk: program exceeded 2000000 evaluation steps");
}

TEST(AwkInterp, SubstitutionStopsWhenItsSearchesRunOut)
{
    auto regex = *command::Regex::compile("a");
    Substitution all = substitute(regex, "-", "aaaa", true);
    EXPECT_EQ(all.text, "----");
    EXPECT_EQ(all.count, 4u);
    EXPECT_FALSE(all.stopped);
    // Two searches are allowed for four matches, so the work stops early and says so.
    Substitution cut = substitute(regex, "-", "aaaa", true, 2);
    EXPECT_TRUE(cut.stopped);
    EXPECT_EQ(cut.searches, 2u);
}

} // namespace
} // namespace hv::commands::awk
