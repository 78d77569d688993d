/*
 * Writes and reads name-value pairs in the form encoding of web forms, such as "a=1&b=x+y".
 * Writing escapes each name and value byte by byte and joins them with bare "=" and "&"; since
 * those characters are escaped inside a component, reading can split on them first and decode the
 * pieces afterwards. Reading has no failure result: malformed escapes stay as literal text.
 */
#include "hv/network/form_urlencoded.hpp"

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"

namespace hv::network {

namespace {

bool kept_as_is(char c) { return ascii::is_alnum(c) || c == '*' || c == '-' || c == '.' || c == '_'; }

// "+" as a space and percent escapes decoded, then the bytes made well-formed UTF-8.
std::string decode_component(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            // A literal plus sign arrives as "%2B", which the next branch decodes, so the two stay
            // distinct.
            bytes.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && ascii::is_hex_digit(text[i + 1]) && ascii::is_hex_digit(text[i + 2])) {
            bytes.push_back(static_cast<char>(ascii::hex_value(text[i + 1]) * 16 + ascii::hex_value(text[i + 2])));
            // Skips the two hex digits; the loop's own increment passes the "%".
            i += 2;
        } else {
            bytes.push_back(c);
        }
    }
    // Repaired only once all bytes are there, because one character may span several escapes, as
    // "%C3%A9" does.
    return utf8::lossy(bytes);
}

} // namespace

void append_form_bytes(std::string& out, std::string_view text)
{
    for (char c : text) {
        if (kept_as_is(c)) {
            out.push_back(c);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            // Made unsigned before the shift, as a plain char may be negative above 0x7F; byte
            // 0xC3 gives "%C3".
            auto byte = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(ascii::hex_digit(byte >> 4, ascii::Case::upper));
            out.push_back(ascii::hex_digit(byte & 0xF, ascii::Case::upper));
        }
    }
}

std::string form_bytes(std::string_view text)
{
    std::string out;
    append_form_bytes(out, text);
    return out;
}

std::string form_serialize(std::span<const FormPair> pairs)
{
    std::string out;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0)
            out.push_back('&');
        append_form_bytes(out, pairs[i].first);
        out.push_back('=');
        append_form_bytes(out, pairs[i].second);
    }
    return out;
}

std::vector<FormPair> form_parse(std::string_view input)
{
    std::vector<FormPair> pairs;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('&', start);
        if (end == std::string_view::npos)
            end = input.size();
        std::string_view piece = input.substr(start, end - start);
        if (!piece.empty()) {
            std::size_t equals = piece.find('=');
            std::string_view name = piece.substr(0, equals);
            // Only the first "=" splits, so "b=1=2" gives "b" and "1=2"; a piece without one is a
            // name with an empty value.
            std::string_view value = equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
            pairs.emplace_back(decode_component(name), decode_component(value));
        }
        // After the last piece this is input.size() + 1, which ends the loop.
        start = end + 1;
    }
    return pairs;
}

} // namespace hv::network
