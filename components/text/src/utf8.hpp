// A small UTF-8 reader for the text layouts: one code point at a time, with its byte
// offset. A byte that does not start a well-formed sequence reads as U+FFFD and
// advances by one byte, so every text can be walked and every offset is a boundary of
// what was read.
#pragma once

#include <cstddef>
#include <string_view>

namespace hv::text::utf8 {

// The code point starting at `offset` and its length in bytes (at least 1).
struct Decoded {
    char32_t code_point;
    std::size_t length;
};

inline Decoded decode(std::string_view text, std::size_t offset)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(offset);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return {0xFFFD, 1};
    }
    if (offset + length > text.size())
        return {0xFFFD, 1};
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = byte(offset + i);
        if ((next & 0xC0) != 0x80)
            return {0xFFFD, 1};
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {0xFFFD, 1};
    return {value, length};
}

// Calls `visit(code_point, offset)` for each character of `text` in order.
template<typename Visit>
void for_each(std::string_view text, Visit&& visit)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        Decoded d = decode(text, offset);
        visit(d.code_point, offset);
        offset += d.length;
    }
}


} // namespace hv::text::utf8
