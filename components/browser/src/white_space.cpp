#include "white_space.hpp"

#include "hv/base/utf8.hpp"

namespace hv::browser {

std::string_view trim_white_space_start(std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        auto character = utf8::decode(text, offset);
        if (!utf8::is_white_space(character.code_point))
            break;
        offset += character.length;
    }
    return text.substr(offset);
}

std::string_view trim_white_space(std::string_view text)
{
    text = trim_white_space_start(text);
    // The text now starts with a character that is not white space: the end of the last
    // such character is where the trimmed text ends.
    std::size_t end = 0;
    utf8::for_each(text, [&](char32_t c, std::size_t offset) {
        if (!utf8::is_white_space(c))
            end = offset + utf8::decode(text, offset).length;
    });
    return text.substr(0, end);
}

} // namespace hv::browser
