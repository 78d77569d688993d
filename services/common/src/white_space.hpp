// Trimming and splitting UTF-8 text at Unicode white space.
#pragma once

#include <string_view>
#include <vector>

#include "hv/base/utf8.hpp"

namespace hv::service_common {

// The text without the white space at either end.
inline std::string_view trim_white_space(std::string_view text)
{
    std::size_t begin = text.size();
    std::size_t end = 0;
    utf8::for_each(text, [&](char32_t c, std::size_t offset) {
        if (utf8::is_white_space(c))
            return;
        if (begin == text.size())
            begin = offset;
        end = offset + utf8::decode(text, offset).length;
    });
    return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

// The words of the text: the pieces between runs of white space, in order.
inline std::vector<std::string_view> split_white_space(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t start = std::string_view::npos;
    utf8::for_each(text, [&](char32_t c, std::size_t offset) {
        bool white = utf8::is_white_space(c);
        if (white && start != std::string_view::npos) {
            words.push_back(text.substr(start, offset - start));
            start = std::string_view::npos;
        } else if (!white && start == std::string_view::npos) {
            start = offset;
        }
    });
    if (start != std::string_view::npos)
        words.push_back(text.substr(start));
    return words;
}

} // namespace hv::service_common
