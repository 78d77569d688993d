/*
 * Pins journal hashes and the JSON form to literal texts, so a change in member order, spacing or
 * escaping fails here. Chains are built with append, then inspected, damaged for first_break to
 * find, or written out and read back. The expected hashes come from sha256 directly and do not
 * pass through entry_hash.
 */
#include "hv/trajectory/journal.hpp"

#include <gtest/gtest.h>

#include "hv/base/sha256.hpp"

namespace hv::trajectory {
namespace {

struct Note {
    std::string text;
};
HV_JSON_RECORD(Note, "Note", HV_FIELD(text))

TEST(Journal, FirstEntryHashesIndexEmptyPreviousAndValue)
{
    Journal<Note> journal;
    journal.append(Note { "a\"b" });
    ASSERT_EQ(journal.entries.size(), 1u);
    const auto& entry = journal.entries[0];
    EXPECT_EQ(entry.index, 0u);
    EXPECT_EQ(entry.previous_hash, "");
    EXPECT_EQ(entry.hash, to_hex(sha256(std::string_view(R"([0,"",{"text":"a\"b"}])"))));
    // SHA-256 yields 32 bytes, two hex digits each.
    EXPECT_EQ(entry.hash.size(), 64u);
    EXPECT_EQ(entry.hash.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(Journal, EntriesChainAndChecksFindTheFirstBreak)
{
    Journal<Note> journal;
    for (auto text : { "one", "two", "three" })
        journal.append(Note { text });
    EXPECT_EQ(journal.entries[1].previous_hash, journal.entries[0].hash);
    EXPECT_EQ(journal.entries[2].previous_hash, journal.entries[1].hash);
    EXPECT_EQ(journal.first_break(), std::nullopt);

    struct Case {
        const char* name;
        void (*spoil)(Journal<Note>&);
        std::size_t at;
    };
    // The dropped entry is found by its index: the old entry 2 slides into position 1 still
    // carrying index 2. The changed value leaves index and previous hash intact, so only the
    // recomputed hash exposes it.
    const Case cases[] = {
        { "changed value", [](Journal<Note>& j) { j.entries[1].value.text = "twO"; }, 1 },
        { "wrong index", [](Journal<Note>& j) { j.entries[2].index = 7; }, 2 },
        { "wrong previous hash", [](Journal<Note>& j) { j.entries[0].previous_hash = "00"; }, 0 },
        { "dropped entry", [](Journal<Note>& j) { j.entries.erase(j.entries.begin() + 1); }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so breaks do not add up from one case to the next.
        auto spoiled = journal;
        c.spoil(spoiled);
        EXPECT_EQ(spoiled.first_break(), c.at);
    }
}

TEST(Journal, JsonFormReadsBack)
{
    Journal<Note> journal;
    journal.append(Note { "x" });
    auto text = json::to_text(journal);
    EXPECT_EQ(text, R"({"entries":[{"index":0,"previous_hash":"","hash":")" + journal.entries[0].hash
            + R"(","value":{"text":"x"}}]})");
    auto back = json::from_text<Journal<Note>>(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, journal);
    auto missing = json::from_text<Journal<Note>>(R"({"entries":[{"index":0,"previous_hash":"","value":{"text":"x"}}]})");
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().message.find("missing field `hash`"), std::string::npos);
    // Well-formed JSON of the wrong shape: an array where the journal's object is expected.
    auto wrong = json::from_text<Journal<Note>>("[]");
    ASSERT_FALSE(wrong.has_value());
    EXPECT_NE(wrong.error().message.find("struct Journal"), std::string::npos) << wrong.error().message;
}

TEST(StableHash, IsTheHashOfTheCompactText)
{
    EXPECT_EQ(stable_hash(Note { "é" }), to_hex(sha256(std::string_view("{\"text\":\"é\"}"))));
}

} // namespace
} // namespace hv::trajectory
