// Hand-made deflate data for decoder tests: fields written least significant
// bit first, Huffman codes most significant bit first, as the format sends them.
#pragma once

#include <cstdint>

#include "hv/base/bytes.hpp"

namespace bits {

class Writer {
public:
    Writer& put(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            push((value >> i) & 1);
        return *this;
    }
    Writer& code(std::uint32_t value, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            push((value >> i) & 1);
        return *this;
    }
    Writer& bytes(const hv::Bytes& more)
    {
        align();
        m_out.insert(m_out.end(), more.begin(), more.end());
        return *this;
    }
    Writer& align()
    {
        m_bit = 0;
        return *this;
    }
    hv::Bytes done() const { return m_out; }

private:
    void push(std::uint32_t bit)
    {
        if (m_bit == 0)
            m_out.push_back(0);
        m_out.back() |= static_cast<std::uint8_t>(bit << m_bit);
        m_bit = (m_bit + 1) % 8;
    }
    hv::Bytes m_out;
    int m_bit = 0;
};

// Fixed-code symbols.
inline Writer& fixed_literal(Writer& w, unsigned symbol)
{
    if (symbol < 144)
        return w.code(0x30 + symbol, 8);
    if (symbol < 256)
        return w.code(0x190 + symbol - 144, 9);
    if (symbol < 280)
        return w.code(symbol - 256, 7);
    return w.code(0xC0 + symbol - 280, 8);
}

} // namespace bits
