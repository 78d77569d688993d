/*
 * Splits separated text into rows of fields, and writes single fields back with quotes where they
 * need them. parse walks the text one code point at a time, and in_quotes decides whether
 * separators and line ends count as data. quote chooses between the bare text and quoted; reading
 * and writing both stand for a literal quote by doubling it.
 */
#include "hv/sql/csv.hpp"

#include "hv/base/utf8.hpp"

namespace hv::sql::csv {

Rows parse(std::string_view text, char32_t separator)
{
    Rows rows;
    std::vector<std::string> row;
    std::string field;
    bool in_quotes = false;
    bool had_quotes = false; // the current field had a quoted part
    bool pending = false;    // something was read since the last line end
    auto end_field = [&] {
        row.push_back(std::move(field));
        field.clear();
        had_quotes = false;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        utf8::Decoded d = utf8::decode(text, at);
        char32_t c = d.code_point;
        std::string_view bytes = text.substr(at, d.length);
        at += d.length;
        pending = true;
        if (in_quotes) {
            if (c != '"') {
                field += bytes;
            } else if (at < text.size() && text[at] == '"') {
                field += '"';
                ++at;
            } else {
                in_quotes = false;
            }
            continue;
        }
        // A quote opens a quoted part only at the start of a field; in ab"c it is kept as data.
        if (c == '"' && field.empty() && !had_quotes) {
            in_quotes = true;
            had_quotes = true;
        } else if (c == separator) {
            end_field();
        } else if (c == '\n' || (c == '\r' && at < text.size() && text[at] == '\n')) {
            if (c == '\r')
                ++at;
            end_field();
            rows.push_back(std::move(row));
            row.clear();
            pending = false;
        } else {
            field += bytes;
        }
    }
    // Text without a final line end still yields its last row, and "a," gives "a" and an empty
    // field, while "a\n" adds no extra row.
    if (pending) {
        end_field();
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string quote(std::string_view field, std::string_view separator)
{
    // Searching for an empty separator would match at 0 and force quotes on every field.
    bool plain = separator.empty() || field.find(separator) == std::string_view::npos;
    for (char c : field)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20)
            plain = false;
    return plain ? std::string(field) : quoted(field);
}

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

} // namespace hv::sql::csv
