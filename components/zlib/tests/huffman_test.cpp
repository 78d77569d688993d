/*
 * Checks how Huffman::build turns code lengths into decoding tables: which sets of lengths it
 * accepts, how symbols are ordered, and what the direct lookup table holds. Lengths are indexed by
 * symbol, and 0 means the symbol is unused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hv/zlib/inflate.hpp"

namespace {

using hv::zlib::inflate::Huffman;

TEST(Huffman, AcceptanceOfCodes)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> lengths;
        bool strict;
        bool accepted;
    };
    // A code of length n takes 1/2^n of the code space, and a complete set sums to 1: 1/4 + 1/2 +
    // 1/8 + 1/8. { 1, 1, 1 } makes 3/2 and { 1, 2 } only 3/4, so both are refused. No codes at all
    // is accepted either way, a single 1-bit code only without strict.
    const Case cases[] = {
        { "complete", { 2, 1, 3, 3 }, false, true },
        { "complete, strict", { 2, 1, 3, 3 }, true, true },
        { "empty", { 0, 0, 0 }, false, true },
        { "empty, strict", { 0, 0, 0 }, true, true },
        { "single 1-bit code", { 0, 1, 0 }, false, true },
        { "single 1-bit code, strict", { 0, 1, 0 }, true, false },
        { "over-subscribed", { 1, 1, 1 }, false, false },
        { "incomplete beyond one bit", { 1, 2 }, false, false },
        { "single 2-bit code", { 2 }, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Huffman::build(c.lengths, c.strict).has_value(), c.accepted);
    }
}

TEST(Huffman, CanonicalOrderAndDirectTable)
{
    // Codes: symbol 1 = 0, symbol 0 = 10, symbol 2 = 110, symbol 3 = 111.
    const std::uint8_t lengths[] = { 2, 1, 3, 3 };
    auto table = Huffman::build(lengths, false);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->symbols(), (std::vector<std::uint16_t> { 1, 0, 2, 3 }));
    EXPECT_EQ(table->counts()[1], 1);
    EXPECT_EQ(table->counts()[2], 1);
    EXPECT_EQ(table->counts()[3], 2);
    // The direct table is indexed by stream bits, first bit lowest.
    struct Expect {
        unsigned index;
        unsigned symbol;
        unsigned length;
    };
    // Symbol 0 has code 10, read as 1 then 0, so it sits at the indexes ending in 01. Bits above a
    // code's length do not matter, hence 0b111 + 8 also finds symbol 3.
    const Expect expects[] = { { 0b000, 1, 1 }, { 0b110, 1, 1 }, { 0b001, 0, 2 }, { 0b101, 0, 2 },
        { 0b011, 2, 3 }, { 0b111, 3, 3 }, { 0b111 + 8, 3, 3 } };
    for (const auto& e : expects) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(table->fast()[e.index].symbol, e.symbol);
        EXPECT_EQ(table->fast()[e.index].length, e.length);
    }
}

TEST(Huffman, LongCodesStayOutOfTheDirectTable)
{
    // A complete code with lengths 1..15 and two codes of 15 bits.
    std::vector<std::uint8_t> lengths;
    for (std::uint8_t l = 1; l <= 15; ++l)
        lengths.push_back(l);
    lengths.push_back(15);
    auto table = Huffman::build(lengths, true);
    ASSERT_TRUE(table);
    // An entry of length 0 marks an index whose code is too long for the table. Lengths 1 to 9
    // fill 256 + 128 + ... + 1 = 511 of the 512 entries.
    int direct = 0;
    for (const auto& entry : table->fast())
        direct += entry.length != 0;
    // Codes of up to 9 bits cover all but 1/512 of the index space.
    EXPECT_EQ(direct, 511);
}

} // namespace
