// Nesting and size limits: every construct that nests may open MAX_NESTING levels, the
// token that opens one more fails with "Maximum call stack size exceeded" (a RangeError),
// far deeper inputs fail the same way without exhausting the native stack, and chains
// read in loops parse and are destroyed at any length.
#include "hv/jsvm/parser.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <pthread.h>

#include <fmt/format.h>

#include "syntax_support.hpp"

namespace hv::jsvm::parser {
namespace {

using testing::run_with_stack;

std::string repeat(std::string_view text, std::size_t count)
{
    std::string out;
    out.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

// A construct nested `count` times: prefix, opens, middle, closes, suffix. Each nesting
// opens `levels` levels; the surrounding text opens `overhead` of its own.
struct Nesting {
    const char* name;
    const char* prefix;
    const char* open;
    const char* middle;
    const char* close;
    const char* suffix;
    std::uint32_t levels;
    std::uint32_t overhead;
    Goal goal = Goal::Script;

    std::string source(std::size_t count) const
    {
        return prefix + repeat(open, count) + middle + repeat(close, count) + suffix;
    }
    // The nestings that fill MAX_NESTING exactly.
    std::size_t full() const { return (MAX_NESTING - overhead) / levels; }
};

const Nesting nestings[] = {
    { "parentheses", "", "(", "a", ")", "", 1, 0 },
    { "array literals", "", "[", "", "]", "", 1, 0 },
    { "object literals", "x = ", "{a:", "1", "}", "", 1, 1 },
    { "blocks", "", "{", "", "}", "", 1, 0 },
    { "computed members", "a", "[a", "", "]", "", 1, 0 },
    { "computed keys", "x = ", "{[", "k", "]: 1}", "", 2, 1 },
    { "argument lists", "", "f(", "", ")", "", 1, 0 },
    { "template substitutions", "", "`${", "a", "}`", "", 1, 0 },
    { "logical not", "", "!", "a", "", "", 1, 0 },
    { "typeof", "", "typeof ", "a", "", "", 1, 0 },
    { "unary minus", "", "- ", "a", "", "", 1, 0 },
    { "void", "", "void ", "a", "", "", 1, 0 },
    { "new", "", "new ", "A", "", "", 1, 0 },
    { "await", "", "await ", "x", "", "", 1, 0, Goal::Module },
    { "yield", "function* g() { ", "yield ", "x", "", " }", 1, 1 },
    { "array spread", "", "[...", "a", "]", "", 2, 0 },
    { "argument spread", "", "f(...", "a", ")", "", 2, 0 },
    { "object spread", "x = ", "{...", "a", "}", "", 2, 1 },
    { "arrows", "", "a => ", "a", "", "", 1, 0 },
    // The innermost arrow's parameter list opens one level more.
    { "parenthesised arrows", "", "(a) => ", "a", "", "", 1, 1 },
    { "conditional consequents", "", "a ? ", "a", " : a", "", 1, 0 },
    { "conditional alternates", "", "a ? a : ", "a", "", "", 1, 0 },
    { "assignments", "", "a = ", "a", "", "", 1, 0 },
    { "compound assignments", "", "a += ", "1", "", "", 1, 0 },
    { "exponents", "", "a ** ", "a", "", "", 1, 0 },
    { "array binding patterns", "let ", "[", "a", "]", " = x", 1, 0 },
    { "object binding patterns", "let ", "{a:", "b", "}", " = x", 1, 0 },
    { "array assignment patterns", "", "[", "a", "]", " = x", 1, 0 },
    { "object assignment patterns", "(", "{a:", "b", "}", " = x)", 1, 1 },
    { "parameter patterns", "function f(", "[", "a", "]", ") {}", 1, 1 },
    { "if statements", "", "if (a) ", "b;", "", "", 1, 0 },
    { "else if chains", "", "if (a) b; else ", "c;", "", "", 1, 0 },
    { "while statements", "", "while (a) ", ";", "", "", 1, 0 },
    { "functions", "", "function f() {", "", "}", "", 1, 0 },
    { "function expressions", "", "(function () {", "", "})", "", 2, 0 },
    { "object methods", "x = ", "{ m() { return ", "1", " } }", "", 2, 1 },
    { "classes", "", "class A { m() {", "", "} }", "", 2, 0 },
    { "switch statements", "", "switch (a) { case 1: ", "", "}", "", 1, 0 },
    { "for bodies", "", "for (;;) ", ";", "", "", 1, 0 },
    { "do bodies", "", "do ", ";", " while (0)", "", 1, 0 },
    { "with bodies", "", "with (a) ", ";", "", "", 1, 0 },
    { "static blocks", "", "class A { static {", "", "} }", "", 2, 0 },
    { "parameter defaults", "", "function f(a = function (b = ", "1", ") {}) {}", "", 2, 0 },
};

// Sanitizers give every frame red zones several times its size: their builds run the
// deep cases on a larger stack, and the stack budget is measured in ordinary builds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
constexpr std::size_t test_stack = sanitized ? std::size_t(256) << 20 : std::size_t(8) << 20;

void expect_too_deep(const std::expected<Program, ParseError>& program)
{
    ASSERT_FALSE(program.has_value());
    EXPECT_EQ(program.error().msg, "Maximum call stack size exceeded");
    EXPECT_EQ(program.error().kind, ErrorKind::Range);
}

// Each construct at its limit parses, and far past it fails; `one_more` also checks the
// first nesting past the limit.
void check_nestings(bool one_more)
{
    for (const Nesting& nesting : nestings) {
        SCOPED_TRACE(nesting.name);
        auto full = parse(nesting.source(nesting.full()), nesting.goal);
        EXPECT_TRUE(full.has_value()) << full.error().msg;
        if (one_more)
            expect_too_deep(parse(nesting.source(nesting.full() + 1), nesting.goal));
        expect_too_deep(parse(nesting.source(100'000), nesting.goal));
    }
}

TEST(ParserLimits, EveryNestingConstructStopsAtItsLimit)
{
    run_with_stack(test_stack, [] { check_nestings(true); });
}

TEST(ParserLimits, FullNestingFitsFourMebibytesOfStack)
{
    if (sanitized)
        GTEST_SKIP() << "frames are larger under sanitizers";
    run_with_stack(4 << 20, [] { check_nestings(false); });
}

TEST(ParserLimits, TheCrossingTokenIsMarked)
{
    run_with_stack(test_stack, [] {
        auto parens = parse(repeat("(", 1'001) + "a" + repeat(")", 1'001), Goal::Script);
        ASSERT_FALSE(parens.has_value());
        EXPECT_EQ(parens.error(), (ParseError { "Maximum call stack size exceeded", 1, 1'001, 1, ErrorKind::Range }));

        auto arrows = parse(repeat("a => ", 1'001) + "a", Goal::Script);
        ASSERT_FALSE(arrows.has_value());
        EXPECT_EQ(arrows.error(), (ParseError { "Maximum call stack size exceeded", 1, 1 + 1'000 * 5, 1, ErrorKind::Range }));

        // An arrow head two levels from the limit fails on the arrow's own levels, at
        // the "(", even though the parenthesised expression alone would fit.
        auto head = parse(repeat("[", 999) + "(1) => 1", Goal::Script);
        ASSERT_FALSE(head.has_value());
        EXPECT_EQ(head.error(), (ParseError { "Maximum call stack size exceeded", 1, 1'000, 1, ErrorKind::Range }));

        auto lines = parse(repeat("[\n", 1'001) + repeat("]", 1'001), Goal::Script);
        ASSERT_FALSE(lines.has_value());
        EXPECT_EQ(lines.error(), (ParseError { "Maximum call stack size exceeded", 1'001, 1, 1, ErrorKind::Range }));
    });
}

TEST(ParserLimits, LabelledStatementsNest)
{
    // Labels must differ, so the nesting is written out.
    auto labels = [](std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i)
            out += fmt::format("l{}: ", i);
        return out + ";";
    };
    run_with_stack(test_stack, [&] {
        auto full = parse(labels(MAX_NESTING), Goal::Script);
        EXPECT_TRUE(full.has_value()) << full.error().msg;
        expect_too_deep(parse(labels(MAX_NESTING + 1), Goal::Script));
        expect_too_deep(parse(labels(20'000), Goal::Script));
    });
}

TEST(ParserLimits, ChainsHaveNoLimit)
{
    struct Chain {
        const char* name;
        const char* first;
        const char* link;
        std::size_t count;
    };
    const Chain chains[] = {
        { "a sum", "a", " + a", 1'000'000 },
        { "a concatenation", "'s'", "+'s'", 200'000 },
        { "logical operators", "a", " && a || a ?? a", 100'000 },
        { "a member chain", "a", ".b", 100'000 },
        { "a computed member chain", "a", "[0]", 100'000 },
        { "a call chain", "f", "()", 100'000 },
        { "a method chain", "a", ".b(c)", 100'000 },
        { "an optional chain", "a", "?.b", 100'000 },
        { "a tagged template chain", "f", "``", 100'000 },
        { "a comma list", "a", ", a", 200'000 },
        { "an argument list", "f(a", ", a", 200'000 },
        { "an array literal", "[a", ", a", 200'000 },
        { "statements", "a", "; a", 200'000 },
    };
    for (const Chain& chain : chains) {
        SCOPED_TRACE(chain.name);
        std::string source = chain.first + repeat(chain.link, chain.count);
        if (source.starts_with("f(a"))
            source += ")";
        else if (source.starts_with("[a"))
            source += "]";
        auto program = parse(source, Goal::Script);
        ASSERT_TRUE(program.has_value()) << program.error().msg;
        EXPECT_EQ(program->body.empty(), false);
    }
}

TEST(ParserLimits, LongParameterListsAreCheckedForDuplicatesInLinearTime)
{
    std::string params;
    for (int i = 0; i < 100'000; ++i)
        params += fmt::format("p{}, ", i);
    auto unique = parse("function f(" + params + ") { 'use strict' }", Goal::Script);
    EXPECT_TRUE(unique.has_value());
    auto repeated = parse("function f(" + params + "p7) { 'use strict' }", Goal::Script);
    ASSERT_FALSE(repeated.has_value());
    EXPECT_EQ(repeated.error().msg, "Duplicate parameter name not allowed in this context");
    EXPECT_EQ(repeated.error().col, 12 + params.size());
    EXPECT_EQ(repeated.error().len, 2u);
}

TEST(ParserLimits, LongChainsAreDestroyedOnASmallStack)
{
    // Destruction of a chain detaches its links one at a time.
    run_with_stack(1 << 20, [] {
        auto sum = parse("a" + repeat(" + a", 300'000), Goal::Script);
        ASSERT_TRUE(sum.has_value());
        auto members = parse("a" + repeat(".b", 300'000) + " = 1", Goal::Script);
        ASSERT_TRUE(members.has_value());
    });
}

} // namespace
} // namespace hv::jsvm::parser
