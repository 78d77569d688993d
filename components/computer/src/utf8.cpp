/*
 * Decodes and encodes UTF-8 and classifies characters with ICU. Decoding and validation both loop
 * over next_character, which consumes at least one byte per call, so they end on malformed input
 * too.
 */
#include "hv/computer/utf8.hpp"

#include <unicode/uchar.h>

namespace hv::computer {

namespace {

// One character from `text` at `i`; advances `i`. Malformed input yields U+FFFD
// and consumes one byte.
char32_t next_character(std::string_view text, std::size_t& i)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t length = 0;
    char32_t value = 0;
    // The smallest value that needs this length. Bytes C0 80 would give 0, below 0x80, and are
    // refused as an overlong form.
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, value = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, value = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, value = b0 & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The sequence is cut off by the end of the text; checked before the bytes after the first are
    // read.
    if (i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return value;
}

} // namespace

std::u32string decode_utf8(std::string_view text)
{
    std::u32string out;
    // Each character uses at least one byte, so this is enough room.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out.push_back(next_character(text, i));
    return out;
}

std::string encode_utf8(std::u32string_view characters)
{
    std::string out;
    out.reserve(characters.size());
    for (char32_t c : characters)
        append_utf8(out, c);
    return out;
}

bool is_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        std::size_t before = i;
        char32_t c = next_character(text, i);
        // A properly encoded U+FFFD consumes three bytes, a malformed one only one; this tells
        // them apart.
        if (c == 0xFFFD && !(i - before == 3 && text.substr(before, 3) == "\xEF\xBF\xBD"))
            return false;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) { return encode_utf8(decode_utf8(bytes)); }

bool is_alphanumeric(char32_t c)
{
    auto cp = static_cast<UChar32>(c);
    // Numerals count besides letters and digits, so U+00BD, one half, qualifies.
    return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) || u_charType(cp) == U_DECIMAL_DIGIT_NUMBER
        || u_charType(cp) == U_LETTER_NUMBER || u_charType(cp) == U_OTHER_NUMBER;
}

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

} // namespace hv::computer
