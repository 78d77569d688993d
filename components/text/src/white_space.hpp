// Trimming Unicode white space (the White_Space property) off the ends of a UTF-8
// text, reading ill-formed bytes one U+FFFD each as the layouts do. Language tags,
// wrapped lines and ellipsized prefixes are trimmed this way.
#pragma once

#include <string_view>

#include "hv/base/utf8.hpp"

namespace hv::text {

inline std::string_view trim_start_white_space(std::string_view text)
{
    while (!text.empty()) {
        auto d = utf8::decode(text, 0, utf8::Replace::each_byte);
        if (!utf8::is_white_space(d.code_point))
            break;
        text.remove_prefix(d.length);
    }
    return text;
}

inline std::string_view trim_end_white_space(std::string_view text)
{
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        auto d = utf8::decode(text, start, utf8::Replace::each_byte);
        if (start + d.length != text.size() || !utf8::is_white_space(d.code_point))
            break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

} // namespace hv::text
