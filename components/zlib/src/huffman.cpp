// Building the decoding tables of one canonical prefix code: the canonical decoder
// of the careful path and the multi-level table of the fast loop.
#include "hv/zlib/inflate.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "inflate_tables.hpp"

namespace hv::zlib::inflate {

namespace {

// Each byte with its bits in reverse order.
constexpr std::array<std::uint8_t, 256> byte_reversals = [] {
    std::array<std::uint8_t, 256> table {};
    for (std::uint32_t value = 0; value < 256; ++value) {
        std::uint32_t out = 0;
        for (std::uint32_t bit = 0; bit < 8; ++bit)
            out |= ((value >> bit) & 1) << (7 - bit);
        table[value] = static_cast<std::uint8_t>(out);
    }
    return table;
}();

// A code of `length` bits (at most 16) sent most significant bit first, as read
// from the least significant end of the bit buffer.
std::uint32_t reversed(std::uint32_t code, std::uint32_t length)
{
    std::uint32_t both = static_cast<std::uint32_t>(byte_reversals[code & 0xFF]) << 8 | byte_reversals[(code >> 8) & 0xFF];
    return both >> (16 - length);
}

} // namespace

std::optional<Huffman> Huffman::build(std::span<const std::uint8_t> lengths, bool strict)
{
    Huffman table;

    // 1. Count the symbols of each length.
    for (std::uint8_t length : lengths)
        table.m_counts[length] += 1;

    // 2. Kraft test: a negative remainder means an over-subscribed code.
    std::int32_t left = 1;
    for (int length = 1; length <= 15; ++length) {
        left = 2 * left - table.m_counts[length];
        if (left < 0)
            return std::nullopt;
    }

    // 3. Completeness: an incomplete code is accepted only when it is empty, or
    //    (not strict) when it holds a single 1-bit code.
    int max = 0;
    for (int length = 1; length <= 15; ++length) {
        if (table.m_counts[length] > 0)
            max = length;
    }
    if (left > 0 && !(max == 0 || (max == 1 && !strict)))
        return std::nullopt;

    // 4. Canonical order: by length, then by symbol value.
    std::array<std::uint16_t, 17> offsets {};
    for (int length = 1; length <= 15; ++length)
        offsets[length + 1] = static_cast<std::uint16_t>(offsets[length] + table.m_counts[length]);
    table.m_symbols.assign(lengths.size(), 0);
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] != 0)
            table.m_symbols[offsets[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
    }

    // 5. Direct table for codes of up to 9 bits. Codes are sent most significant
    //    bit first inside the LSB-first stream, so each index is the reversed code.
    std::uint32_t code = 0;
    std::size_t k = 0;
    for (std::uint32_t length = 1; length <= 15; ++length) {
        for (std::uint32_t i = 0; i < table.m_counts[length]; ++i) {
            if (length <= 9) {
                for (std::uint32_t index = reversed(code, length); index < 512; index += 1u << length)
                    table.m_fast[index] = FastEntry { table.m_symbols[k], static_cast<std::uint8_t>(length) };
            }
            code += 1;
            k += 1;
        }
        code <<= 1;
    }
    return table;
}

} // namespace hv::zlib::inflate

namespace hv::zlib::inflate {

namespace {


// Root bits: literal/length codes are mostly short, so a wide root takes most of
// them (and many pairs of literals) in one lookup; distance codes are fewer.
constexpr unsigned literal_root = 10;
constexpr unsigned distance_root = 8;
constexpr unsigned short_literal_root = 9;

constexpr std::uint32_t entry(std::uint32_t bits, std::uint32_t op, std::uint32_t value)
{
    return bits | op << 8 | value << 16;
}

constexpr std::uint32_t invalid_entry = entry(0, DecodeTable::op_invalid, 0);

// What each symbol means, without the bits of its code: one table per alphabet.
using Meanings = std::array<std::uint32_t, 288>;

constexpr Meanings literal_meanings()
{
    Meanings meanings {};
    for (std::uint32_t symbol = 0; symbol < 288; ++symbol) {
        if (symbol < 256)
            meanings[symbol] = entry(0, DecodeTable::op_literal, symbol);
        else if (symbol == 256)
            meanings[symbol] = entry(0, DecodeTable::op_end, 0);
        else if (symbol > 285)
            meanings[symbol] = invalid_entry;
        else
            meanings[symbol] = entry(0, DecodeTable::op_base | length_extra[symbol - 257], length_base[symbol - 257]);
    }
    return meanings;
}

constexpr Meanings distance_meanings()
{
    Meanings meanings {};
    for (std::uint32_t symbol = 0; symbol < 288; ++symbol) {
        meanings[symbol] = symbol < 30 ? entry(0, DecodeTable::op_base | distance_extra[symbol], distance_base[symbol])
                                       : invalid_entry;
    }
    return meanings;
}

constexpr Meanings literal_table_meanings = literal_meanings();
constexpr Meanings distance_table_meanings = distance_meanings();

} // namespace

DecodeTable DecodeTable::build(const Huffman& code, Alphabet alphabet, Pairs pairs)
{
    DecodeTable table;
    // A block too short to repay pairs takes a narrower root, quicker to fill.
    const unsigned root = alphabet == Alphabet::Distance ? distance_root : pairs == Pairs::Yes ? literal_root : short_literal_root;
    const std::uint32_t root_size = 1u << root;
    table.m_root_bits = root;
    table.m_entries.assign(root_size, invalid_entry);

    // 1. Every code in canonical order: (reversed code, length, symbol).
    struct Code {
        std::uint32_t bits;
        std::uint32_t length;
        std::uint32_t symbol;
    };
    const Meanings& meanings = alphabet == Alphabet::Distance ? distance_table_meanings : literal_table_meanings;
    std::array<Code, 288> codes;
    std::size_t count = 0;
    std::uint32_t next = 0;
    for (std::uint32_t length = 1; length <= 15; ++length) {
        for (std::uint32_t i = 0; i < code.counts()[length]; ++i, ++count)
            codes[count] = { reversed(next++, length), length, code.symbols()[count] };
        next <<= 1;
    }

    // 2. Short codes fill every root entry whose low bits they are.
    std::array<std::uint8_t, 1u << literal_root> longest {}; // the longest long code under each root index
    for (const Code& c : std::span(codes.data(), count)) {
        if (c.length <= root) {
            std::uint32_t meaning = meanings[c.symbol] | c.length;
            for (std::uint32_t index = c.bits; index < root_size; index += 1u << c.length)
                table.m_entries[index] = meaning;
        } else {
            std::uint32_t prefix = c.bits & (root_size - 1);
            longest[prefix] = std::max<std::uint8_t>(longest[prefix], static_cast<std::uint8_t>(c.length));
        }
    }

    // 3. Two literals in one root entry, where the first literal's code leaves room
    //    for the whole code of the second. The second lies at a lower index (the
    //    bits after the first code), so going down reads it before it changes.
    if (alphabet == Alphabet::LiteralLength && pairs == Pairs::Yes) {
        for (std::uint32_t index = root_size; index-- > 0;) {
            std::uint32_t first = table.m_entries[index];
            std::uint32_t first_bits = first & 0xFF;
            if (((first >> 8) & 0xFF) != op_literal || first_bits >= root)
                continue;
            std::uint32_t second = table.m_entries[index >> first_bits];
            std::uint32_t second_bits = second & 0xFF;
            if (((second >> 8) & 0xFF) != op_literal || second_bits > root - first_bits)
                continue;
            table.m_entries[index] = entry(first_bits + second_bits, op_two_literals, (first >> 16) | (second >> 16) << 8);
        }
    }

    // 4. A second-level table for each root index that long codes start with,
    //    wide enough for the longest of them (made when the first of them comes);
    //    then the long codes fill it.
    for (const Code& c : std::span(codes.data(), count)) {
        std::uint32_t prefix = c.bits & (root_size - 1);
        if (c.length <= root || ((table.m_entries[prefix] >> 8) & op_link))
            continue;
        std::uint32_t sub_bits = longest[prefix] - root;
        table.m_entries[prefix] = entry(root, op_link | sub_bits, static_cast<std::uint32_t>(table.m_entries.size()));
        table.m_entries.resize(table.m_entries.size() + (std::size_t { 1 } << sub_bits), invalid_entry);
    }
    for (const Code& c : std::span(codes.data(), count)) {
        if (c.length <= root)
            continue;
        std::uint32_t prefix = c.bits & (root_size - 1);
        std::uint32_t start = table.m_entries[prefix] >> 16;
        std::uint32_t sub_bits = longest[prefix] - root;
        std::uint32_t step = 1u << (c.length - root);
        for (std::uint32_t index = c.bits >> root; index < (1u << sub_bits); index += step)
            table.m_entries[start + index] = meanings[c.symbol] | c.length;
    }
    return table;
}

BlockCodes BlockCodes::of(Huffman literals, Huffman distances, DecodeTable::Pairs pairs)
{
    DecodeTable literal_table = DecodeTable::build(literals, DecodeTable::Alphabet::LiteralLength, pairs);
    DecodeTable distance_table = DecodeTable::build(distances, DecodeTable::Alphabet::Distance);
    return BlockCodes { std::move(literals), std::move(distances), std::move(literal_table), std::move(distance_table) };
}

} // namespace hv::zlib::inflate
