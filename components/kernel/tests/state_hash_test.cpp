#include <gtest/gtest.h>

#include <random>

#include "hash_members.hpp"
#include "hv/json/codec.hpp"
#include "world_fixture.hpp"

namespace hv::kernel {
namespace {

using testing::build;
using testing::reference_state_hash;
using testing::World;

protocol::WorldDefinition two_machines()
{
    return World()
        .computer("ws")
        .computer("db")
        .node("web")
        .link("ws", "web", 100)
        .link("db", "web", 100)
        .service("site", "echo", "web")
        .service("clock", "effects", "db", 8080)
        .definition;
}

std::string hash_of(const Runtime& runtime) { return HV_MUST(runtime.state_hash()); }

// Numbers sort as the texts an object's keys are.
TEST(StateHash, DecimalTextOrder)
{
    struct Case {
        const char* name;
        std::vector<std::uint64_t> numbers; // ascending
        std::vector<std::uint64_t> expected;
    };
    const Case cases[] = {
        { "one length", { 2, 5, 9 }, { 2, 5, 9 } },
        { "ten before nine", { 1, 2, 9, 10, 11, 99, 100, 101 }, { 1, 10, 100, 101, 11, 2, 9, 99 } },
        { "prefix first", { 12, 120, 1200, 121, 13 }, { 12, 120, 1200, 121, 13 } },
        { "largest numbers", { 7, 18446744073709551614u, 18446744073709551615u },
            { 18446744073709551614u, 18446744073709551615u, 7 } },
        { "empty", {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint64_t> numbers = c.numbers;
        std::sort(numbers.begin(), numbers.end());
        std::vector<std::uint64_t> ordered;
        for (auto index : decimal_text_order(numbers))
            ordered.push_back(numbers[index]);
        EXPECT_EQ(ordered, c.expected);
    }
}

TEST(StateHash, FreshWorldMatchesThePlainRecipe)
{
    auto runtime = build(two_machines());
    auto hash = hash_of(runtime);
    EXPECT_EQ(hash.size(), 64u);
    EXPECT_EQ(hash, reference_state_hash(runtime));
    // Kept pieces give the same bytes again.
    EXPECT_EQ(hash_of(runtime), hash);

    // The document is the engine tag, ten records and the event count.
    auto document = testing::state_document(runtime);
    ASSERT_EQ(document.as_array().size(), 11u);
    EXPECT_EQ(document.as_array().front(), json::Value("halvane/0.2.0"));
}

TEST(StateHash, SameDefinitionAndSeedSameHash)
{
    auto a = build(two_machines());
    auto b = build(two_machines());
    EXPECT_EQ(hash_of(a), hash_of(b));
    auto other_seed = build(two_machines(), testing::test_registry(), 8);
    EXPECT_NE(hash_of(a), hash_of(other_seed));
}

// Event contents, the baseline, live effects and the generation are not hashed; the
// number of events is.
TEST(StateHash, WhatIsNotHashed)
{
    auto a = build(two_machines());
    auto b = build(two_machines());
    a.event("agent.note", "ws", "agent", json::Value(1));
    b.event("other.kind", std::nullopt, std::nullopt, json::Value("different"));
    EXPECT_EQ(hash_of(a), hash_of(b));
    a.event("agent.note", "ws", "agent", json::Value(1));
    EXPECT_NE(hash_of(a), hash_of(b));
    b.event("agent.note", "ws", "agent", json::Value(1));

    // Rebuilt with another seed, then restored to a's state, at another generation
    // and with a live effect: still a's hash.
    ASSERT_TRUE(b.reset(99));
    ASSERT_TRUE(b.restore(a.snapshot()));
    testing::RuntimeAccess::add_live_effect(b, "http:9");
    EXPECT_EQ(b.generation(), 2u);
    EXPECT_EQ(hash_of(a), hash_of(b));
}

// A write to one file changes the hash, and the kept pieces of every other record
// and file stay valid: the cached hash equals the plain recipe at every step.
TEST(StateHash, OneFileWriteAmongMany)
{
    auto runtime = build(two_machines());
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(runtime.write_file("ws", "agent", "f" + std::to_string(i), to_bytes("contents " + std::to_string(i))));
    auto before = hash_of(runtime);
    EXPECT_EQ(before, reference_state_hash(runtime));

    ASSERT_TRUE(runtime.write_file("ws", "agent", "f7", to_bytes("changed")));
    auto after = hash_of(runtime);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, reference_state_hash(runtime));

    // The unchanged files kept their pieces; the written one has a new piece.
    const auto& holder = runtime.state().computers.at("ws");
    auto piece = holder.piece();
    ASSERT_NE(piece, nullptr);
    std::size_t contents_written = 0;
    for (const auto& inode : piece->inodes)
        contents_written += inode->contents && to_string(*inode->contents) == "changed";
    EXPECT_EQ(contents_written, 1u);
}

// A snapshot shares the records with their pieces: hashing one world after the other
// changed keeps both right.
TEST(StateHash, SharedRecordsKeepTheirPieces)
{
    auto runtime = build(two_machines());
    ASSERT_TRUE(runtime.write_file("ws", "agent", "notes.txt", to_bytes("one")));
    auto first = hash_of(runtime);
    auto snapshot = runtime.snapshot();
    auto forked = HV_MUST(runtime.fork(snapshot));

    ASSERT_TRUE(runtime.write_file("ws", "agent", "notes.txt", to_bytes("two")));
    EXPECT_EQ(hash_of(forked), first);
    EXPECT_EQ(hash_of(runtime), reference_state_hash(runtime));
    EXPECT_NE(hash_of(runtime), first);

    ASSERT_TRUE(runtime.restore(snapshot));
    EXPECT_EQ(hash_of(runtime), first);
}

// Large file contents are written into the hash as their byte values, as the plain
// recipe writes them, whatever their size and values.
TEST(StateHash, FileContentsOfEverySize)
{
    auto runtime = build(World().computer("ws").definition);
    std::mt19937 random(3);
    for (std::size_t size : { 0, 1, 2, 15, 16383, 16384, 16385, 70000, 200001 }) {
        SCOPED_TRACE(size);
        Bytes bytes(size);
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        ASSERT_TRUE(runtime.write_file("ws", "agent", "blob", bytes));
        EXPECT_EQ(hash_of(runtime), reference_state_hash(runtime));
    }
}

} // namespace
} // namespace hv::kernel
