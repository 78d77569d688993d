// UTF-8: reading one character at a time, whole-text conversions, validation and
// lossy repair, and the Unicode White_Space property.
//
// Every reader takes the bytes as they are: an ill-formed sequence reads as U+FFFD
// and never fails. Two replacement rules exist, because stored layouts and outputs
// depend on the one they were built with:
//   - `Replace::maximal_subpart` (the default, the Unicode and web standard rule): the
//     longest prefix of a well-formed sequence becomes one U+FFFD;
//   - `Replace::each_byte`: every byte that does not begin a well-formed sequence
//     becomes one U+FFFD (the shell, the text layouts and the renderer count this way).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hv {

// Appends the UTF-8 form of `c` (a scalar value, at most U+10FFFF) to `out`.
inline void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace hv

namespace hv::utf8 {

inline constexpr char32_t replacement_character = 0xFFFD;

enum class Replace {
    maximal_subpart,
    each_byte,
};

// One character and the number of bytes it took (at least 1).
struct Decoded {
    char32_t code_point;
    std::size_t length;
};

// The character that starts at `offset` (which must be below `text.size()`).
constexpr Decoded decode(std::string_view text, std::size_t offset, Replace rule = Replace::maximal_subpart)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(offset);
    if (lead < 0x80)
        return { lead, 1 };

    // 1. The lead byte fixes the length and the range of the first continuation byte,
    //    which rules out overlong forms, surrogates and values past U+10FFFF.
    std::size_t length = 0;
    char32_t value = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return { replacement_character, 1 };
    }

    // 2. Each continuation byte must be in range; the first that is not ends the
    //    ill-formed prefix.
    for (std::size_t i = 1; i < length; ++i) {
        if (offset + i >= text.size())
            return { replacement_character, rule == Replace::each_byte ? 1 : i };
        unsigned char next = byte(offset + i);
        if (next < low || next > high)
            return { replacement_character, rule == Replace::each_byte ? 1 : i };
        low = 0x80, high = 0xBF;
        value = (value << 6) | (next & 0x3F);
    }
    return { value, length };
}

// The length of the well-formed sequence that starts at `offset` (below `text.size()`),
// or 0 when the bytes there are ill-formed (overlong forms, surrogates, values past
// U+10FFFF, stray or missing continuation bytes).
constexpr std::size_t well_formed_length(std::string_view text, std::size_t offset)
{
    Decoded d = decode(text, offset, Replace::each_byte);
    // Under the per-byte rule an ill-formed sequence is a one-byte U+FFFD; the real
    // character takes three.
    return d.code_point == replacement_character && d.length == 1 ? 0 : d.length;
}

// Calls `visit(code_point, offset)` for each character of `text` in order.
template<typename Visit>
constexpr void for_each(std::string_view text, Visit&& visit, Replace rule = Replace::maximal_subpart)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        Decoded d = decode(text, offset, rule);
        visit(d.code_point, offset);
        offset += d.length;
    }
}

// The number of characters `text` reads as.
std::size_t count(std::string_view text, Replace rule = Replace::maximal_subpart);

std::u32string to_u32(std::string_view text, Replace rule = Replace::maximal_subpart);

// The UTF-8 form of `characters` (each a scalar value).
std::string from_u32(std::u32string_view characters);

inline void append(std::string& out, char32_t c) { append_utf8(out, c); }

// Whether the bytes are well-formed UTF-8.
bool is_valid(std::string_view text);

// The text with every ill-formed sequence replaced by U+FFFD; a well-formed text comes
// back unchanged.
std::string lossy(std::string_view bytes, Replace rule = Replace::maximal_subpart);

// The Unicode White_Space property (a fixed set of 25 characters).
constexpr bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

// The text without the White_Space characters at its start (and end); ill-formed bytes
// are not white space and stay as they are.
std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space(std::string_view text);

} // namespace hv::utf8
