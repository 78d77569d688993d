// Reading a language tag into the `Lang` that chooses CJK glyph forms.
#include "hv/text/typeface.hpp"

#include <string>
#include <vector>

#include "white_space.hpp"

namespace hv::text {

Lang lang_from_tag(std::string_view tag)
{
    // 1. Trim white space at both ends, lowercase ASCII letters, "_" becomes "-".
    std::string normal(trim_end_white_space(trim_start_white_space(tag)));
    for (char& ch : normal) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
        else if (ch == '_')
            ch = '-';
    }

    // 2. The first subtag decides the language.
    std::vector<std::string_view> subtags;
    std::string_view rest = normal;
    while (true) {
        std::size_t dash = rest.find('-');
        subtags.push_back(rest.substr(0, dash));
        if (dash == std::string_view::npos)
            break;
        rest.remove_prefix(dash + 1);
    }
    std::string_view first = subtags.front();
    if (first == "ja" || first == "jpn")
        return Lang::ja;
    if (first == "ko" || first == "kor")
        return Lang::ko;
    if (first != "zh" && first != "zho" && first != "chi" && first != "cmn" && first != "yue" && first != "lzh")
        return Lang::none;

    // 3. Chinese: the script subtag wins over the region; Cantonese is traditional.
    auto any = [&](std::initializer_list<std::string_view> wanted) {
        for (std::string_view s : subtags)
            for (std::string_view w : wanted)
                if (s == w)
                    return true;
        return false;
    };
    if (any({"hant"}))
        return Lang::zh_hant;
    if (any({"hans"}))
        return Lang::zh_hans;
    if (any({"tw", "hk", "mo"}))
        return Lang::zh_hant;
    if (normal.starts_with("yue"))
        return Lang::zh_hant;
    return Lang::zh_hans;
}

} // namespace hv::text
