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
        Decoded d = decode(text, offset);
        // A decoded U+FFFD is well-formed only when the text really holds its encoding.
        if (d.code_point == replacement_character && text.substr(offset, 3) != "\xEF\xBF\xBD")
            return false;
        offset += d.length;
    }
    return true;
}

std::string lossy(std::string_view bytes, Replace rule)
{
    if (is_valid(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    for_each(bytes, [&](char32_t c, std::size_t) { append_utf8(out, c); }, rule);
    return out;
}

} // namespace hv::utf8
