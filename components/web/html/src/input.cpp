#include "hv/web/html/input.hpp"

#include <cstring>

#include "hv/base/utf8.hpp"

namespace hv::web::html {

std::string decode(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        // 1. Copy the longest ASCII run at once.
        std::size_t run = at;
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80)
            ++run;
        out.append(bytes.substr(at, run - at));
        at = run;
        if (at == bytes.size())
            break;

        // 2. One multi-byte character; an ill-formed maximal subpart reads as U+FFFD.
        auto decoded = utf8::decode(bytes, at);
        if (decoded.code_point == utf8::replacement_character)
            append_utf8(out, utf8::replacement_character);
        else
            out.append(bytes.substr(at, decoded.length));
        at += decoded.length;
    }
    return out;
}

std::string decode(std::span<const unsigned char> bytes)
{
    return decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string preprocess(std::string_view text)
{
    // 1. A leading byte order mark goes.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    // 2. Without a carriage return the text is returned as it is.
    if (std::memchr(text.data(), '\r', text.size()) == nullptr)
        return std::string(text);

    // 3. CR LF becomes LF, and any other CR becomes LF.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out.push_back(text[i]);
            continue;
        }
        out.push_back('\n');
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return out;
}

} // namespace hv::web::html
