// Building the decoding table of one canonical prefix code.
#include "hv/zlib/inflate.hpp"

namespace hv::zlib::inflate {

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
                std::uint32_t reversed = 0;
                for (std::uint32_t bit = 0; bit < length; ++bit)
                    reversed |= ((code >> bit) & 1) << (length - 1 - bit);
                for (std::uint32_t index = reversed; index < 512; index += 1u << length)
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
