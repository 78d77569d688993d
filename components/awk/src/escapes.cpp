/*
 * Expands the backslash escapes of a string in one left-to-right pass, as the b conversion of
 * format_spec needs. Octal and hex escapes name a code point that is written as UTF-8, not a raw
 * byte, so \377 becomes the two bytes C3 BF. An escape it does not know keeps its backslash.
 */
#include "hv/awk/format.hpp"

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"

namespace hv::awk {

namespace {

bool is_octal(char c) { return c >= '0' && c <= '7'; }

} // namespace

std::string printf_escapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        char c = text[at++];
        if (c != '\\' || at == text.size()) {
            out += c;
            continue;
        }
        char e = text[at++];
        switch (e) {
        case '"': out += '"'; break;
        case '\'': out += '\''; break;
        case '\\': out += '\\'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        // Drops the rest of this text only; format_spec goes on with the format after it.
        case 'c': return out;
        case 'e': out += '\x1b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        case 'x': {
            char32_t code = 0;
            for (int digits = 0; digits < 2 && at < text.size() && ascii::hex_value(text[at]) >= 0; ++digits)
                code = code * 16 + static_cast<char32_t>(ascii::hex_value(text[at++]));
            // With no hex digit after \x the code stays 0, so \xg gives a NUL byte followed by g.
            utf8::append(out, code);
            break;
        }
        default:
            if (is_octal(e)) {
                // "\0" takes up to three more digits; "\1".."\7" up to two more.
                char32_t code = static_cast<char32_t>(e - '0');
                int more = e == '0' ? 3 : 2;
                for (int digits = 0; digits < more && at < text.size() && is_octal(text[at]); ++digits)
                    code = code * 8 + static_cast<char32_t>(text[at++] - '0');
                utf8::append(out, code);
            } else {
                out += '\\';
                out += e;
            }
        }
    }
    return out;
}

} // namespace hv::awk
