/*
 * Walks text by repeated decoding, advancing by the length each step reports, which is at least 1,
 * so every loop ends even on ill-formed bytes. Counting, conversion and repair follow the caller's
 * replacement rule; trimming uses the default one.
 */
#include "hv/base/utf8.hpp"

namespace hv::utf8 {

std::size_t count(std::string_view text, Replace rule)
{
    std::size_t characters = 0;
    for (std::size_t offset = 0; offset < text.size(); ++characters)
        offset += decode(text, offset, rule).length;
    return characters;
}

std::u32string to_u32(std::string_view text, Replace rule)
{
    std::u32string out;
    // Each character takes at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    for_each(text, [&](char32_t c, std::size_t) { out.push_back(c); }, rule);
    return out;
}

std::string from_u32(std::u32string_view characters)
{
    std::string out;
    out.reserve(characters.size());
    for (char32_t c : characters)
        append_utf8(out, c);
    return out;
}

bool is_valid(std::string_view text)
{
    for (std::size_t offset = 0; offset < text.size();) {
        if (static_cast<unsigned char>(text[offset]) < 0x80) {
            ++offset;
            continue;
        }
        // A genuine U+FFFD in the text has length 3 and passes; only ill-formed bytes give 0.
        std::size_t length = well_formed_length(text, offset);
        if (length == 0)
            return false;
        offset += length;
    }
    return true;
}

std::string lossy(std::string_view bytes, Replace rule)
{
    if (is_valid(bytes))
        return std::string(bytes);
    std::string out;
    // One bad byte can grow to three, so the string may still reallocate past this spare room.
    out.reserve(bytes.size() + 8);
    for_each(bytes, [&](char32_t c, std::size_t) { append_utf8(out, c); }, rule);
    return out;
}

std::string_view trim_white_space_start(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        Decoded d = decode(text, begin);
        if (!is_white_space(d.code_point))
            break;
        begin += d.length;
    }
    return text.substr(begin);
}

std::string_view trim_white_space(std::string_view text)
{
    // The text without its leading white space starts with a character that is not
    // white space; it ends just past the last such character.
    text = trim_white_space_start(text);
    // For "a b  " the end moves to 1, then 3, and the last blanks leave it there; empty text keeps
    // 0.
    std::size_t end = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        Decoded d = decode(text, offset);
        offset += d.length;
        if (!is_white_space(d.code_point))
            end = offset;
    }
    return text.substr(0, end);
}

} // namespace hv::utf8
