/*
 * Pins the exact outputs of seeded random streams and prefixed id counters, and the JSON text they
 * are saved as. A generator is built from a seed, and every draw or issued id changes its stored
 * state, so the order of calls within a test matters. The literal values and error texts are
 * compatibility promises: a change that alters one also breaks replay or reading of saved state.
 */
#include <gtest/gtest.h>

#include <limits>

#include "hv/determinism/determinism.hpp"
#include "hv/json/codec.hpp"

namespace {

using hv::determinism::Clock;
using hv::determinism::Determinism;

TEST(Determinism, WorkedExample)
{
    auto d = Determinism::with_seed(0);
    EXPECT_EQ(d.next_u64("computer/alpha/entropy"), 0x60BB06FE1B7CA2C2ull);
    EXPECT_EQ(d.next_u64("computer/alpha/entropy"), 0xAE413D7074B80D77ull);
    EXPECT_EQ(d.next_u64("computer/alpha/entropy"), 0x87EFD003827D92C4ull);
    // The state moves by one fixed constant per draw, so three draws add three times it, wrapping
    // modulo 2^64.
    EXPECT_EQ(d.streams.at("computer/alpha/entropy"), 0xFC9181C26E08C94Aull + 3 * 0x9E3779B97F4A7C15ull);
}

TEST(Determinism, StreamsAreIndependentOfEachOther)
{
    auto a = Determinism::with_seed(42);
    auto b = Determinism::with_seed(42);
    std::uint64_t first = a.next_u64("x");
    b.next_u64("y");
    b.next_u64("X");
    b.next_u64("x ");
    b.next_u64("");
    // Draws on four other names came first, yet x still yields its first value, so streams share
    // no position.
    EXPECT_EQ(b.next_u64("x"), first);
    // Both sides are second draws, so only the case of the name differs.
    EXPECT_NE(b.next_u64("X"), a.next_u64("x"));
    EXPECT_NE(Determinism::with_seed(43).next_u64("x"), first);
    // Names of 21, 22 and 100 bytes make messages of 63, 64 and 142 bytes: one and two
    // digest blocks. Values from an independent computation with Python's hashlib.
    EXPECT_EQ(Determinism::with_seed(1).next_u64(std::string(21, 'n')), 0xD636582D3BE26B33ull);
    EXPECT_EQ(Determinism::with_seed(1).next_u64(std::string(22, 'n')), 0xE2ABBD04492A775Full);
    EXPECT_EQ(Determinism::with_seed(1).next_u64(std::string(100, 'n')), 0x9EBF00D6ED304C2Full);
}

TEST(Determinism, IdsCountPerPrefixAndOverflowOnce)
{
    auto d = Determinism::with_seed(0);
    EXPECT_EQ(d.next_id("http").value(), "http:0");
    EXPECT_EQ(d.next_id("http").value(), "http:1");
    EXPECT_EQ(d.next_id("a:b").value(), "a:b:0");
    EXPECT_EQ(d.next_id("").value(), ":0");
    // The counter holds the next number to issue. Starting at max - 1, that number is still issued
    // and the counter reaches max, where the next call fails; max itself is never issued.
    d.ids["http"] = std::numeric_limits<std::uint64_t>::max() - 1;
    EXPECT_EQ(d.next_id("http").value(), "http:18446744073709551614");
    // The copy shows that a failed call leaves the whole state unchanged.
    auto before = d;
    EXPECT_EQ(d.next_id("http").error(), "id counter overflow");
    EXPECT_EQ(d, before);
}

TEST(Determinism, ContinuesExactlyAfterAJsonRoundTrip)
{
    auto d = Determinism::with_seed(7);
    d.next_u64("b");
    d.next_u64("a");
    (void)d.next_id("http");
    auto text = hv::json::to_text(d);
    // Stream b was drawn first but a is written first: the text follows key order, not order of
    // use.
    EXPECT_TRUE(text.starts_with(R"({"seed":7,"streams":{"a":)")) << text;
    auto back = hv::json::from_text<Determinism>(text);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(*back, d);
    // Stream c has not been used yet, so it must be derived afresh from the restored seed.
    for (auto stream : { "a", "b", "c" })
        EXPECT_EQ(back->next_u64(stream), d.next_u64(stream));
    EXPECT_EQ(back->next_id("http").value(), d.next_id("http").value());
    // Going through a value puts ids first, while direct text starts with seed.
    EXPECT_TRUE(hv::json::to_text(hv::json::to_value(d)).starts_with(R"({"ids":)"));
}

TEST(Determinism, Reading)
{
    struct Case {
        const char* text;
        const char* result;
    };
    static const Case cases[] = {
        { "{}", "missing field `seed` at line 1 column 2" },
        { R"([1,{},{}])", R"({"seed":1,"streams":{},"ids":{}})" },
        { R"([1,{}])", "invalid length 2, expected struct Determinism with 3 elements at line 1 column 6" },
        { R"({"seed":-1,"streams":{},"ids":{}})", "invalid value: integer `-1`, expected u64 at line 1 column 10" },
        { R"("x")", "invalid type: string \"x\", expected struct Determinism at line 1 column 3" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = hv::json::from_text<Determinism>(c.text);
        // One column serves both outcomes: the state written back as JSON, or the error with its
        // position.
        EXPECT_EQ(d ? hv::json::to_text(*d) : d.error().display(), c.result);
    }
    auto absent = hv::json::from_text<std::optional<Determinism>>("null");
    // Reading null succeeds and gives an empty optional, so success and presence are checked
    // separately.
    ASSERT_TRUE(absent);
    EXPECT_FALSE(*absent);
}

TEST(Clock, JsonForms)
{
    EXPECT_EQ(hv::json::to_text(Clock { 1500 }), R"({"tick":1500})");
    EXPECT_EQ(hv::json::from_text<Clock>("[3]")->tick, 3u);
    // The message field leaves out the line and column that display() appends.
    EXPECT_EQ(hv::json::from_text<Clock>("[]").error().message, "invalid length 0, expected struct Clock with 1 element");
    EXPECT_EQ(hv::json::from_text<Clock>("true").error().message, "invalid type: boolean `true`, expected struct Clock");
}

} // namespace
