// The small text tools of the page conversion: escapes, colour texts, declaration
// lists, form purposes and CSS identifiers.
#include "hv/web/page/page_html.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"

namespace hv::web::page {

namespace {

// Builds the pieces of text that HTML and CSS output is put together from. Escaping shares one
// loop, which copies other bytes unchanged, so UTF-8 passes through whole. Declarations are
// collected raw and escaped once, when they are joined into an attribute. Colour texts are checked
// before they are split into channels, and a form's title and label come from an ordered table
// matched against the words of its id. The functions keep no state between calls.
std::string escaped(std::string_view text, bool quotes)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // Quotes matter just inside attributes. The single quote is never escaped, so escaped
        // values have to stand between double quotes.
        case '"':
            out += quotes ? "&quot;" : "\"";
            break;
        default: out += c;
        }
    }
    return out;
}

// Rows with fewer than five keywords are filled up with empty strings, which the lookup has to
// skip.
struct PurposeRow {
    std::array<std::string_view, 5> keywords; // empty past the row's last keyword
    std::optional<std::string_view> title;
    std::string_view label;
};

constexpr std::optional<std::string_view> none;

// In order: the first row with a keyword equal to a word of the id wins.
constexpr PurposeRow purposes[] = {
    { { "search", "find", "q" }, none, "Search" },
    { { "compose" }, "New message", "Send" },
    { { "send", "dm", "composer", "message", "prompt" }, none, "Send" },
    { { "reply" }, none, "Reply" },
    { { "comment" }, "Add a comment", "Post comment" },
    { { "rsvp" }, none, "RSVP" },
    { { "react" }, none, "React" },
    { { "move" }, none, "Move" },
    { { "share" }, "Share", "Share" },
    { { "upload" }, "Upload a file", "Upload" },
    { { "folder" }, "New folder", "Create" },
    { { "playlist" }, "New playlist", "Create" },
    { { "event" }, "New event", "Create" },
    { { "subscribe", "email" }, none, "Subscribe" },
    { { "create", "new" }, "Create", "Create" },
    { { "label" }, none, "Apply" },
    { { "edit" }, "Edit", "Save" },
    { { "metadata", "cell", "slide" }, none, "Save" },
};

} // namespace

std::string esc_text(std::string_view text) { return escaped(text, false); }

std::string esc_attr(std::string_view text) { return escaped(text, true); }

bool is_colour(std::string_view text)
{
    // The length is tested first, so the first character exists when it is read. "#cbd5e4" and a
    // form with two more digits pass; "#fff" and colour names do not.
    return (text.size() == 7 || text.size() == 9) && text[0] == '#'
        && std::all_of(text.begin() + 1, text.end(), ascii::is_hex_digit);
}

std::optional<std::array<std::uint8_t, 3>> rgb(std::string_view text)
{
    if (!is_colour(text))
        return std::nullopt;
    // Two hex digits make one byte: "#cbd5e4" gives 12 * 16 + 11 = 203, then 213 and 228. The last
    // two digits of the longer form are not read.
    auto pair = [&](std::size_t at) {
        return static_cast<std::uint8_t>(ascii::hex_value(text[at]) * 16 + ascii::hex_value(text[at + 1]));
    };
    return std::array<std::uint8_t, 3> { pair(1), pair(3), pair(5) };
}

void Decls::push(std::string_view name, std::string_view value)
{
    std::string item(name);
    item += ": ";
    item += value;
    m_items.push_back(std::move(item));
}

// Yields nothing without declarations, so callers can append it unconditionally. Otherwise the
// items keep the order they were pushed in, which matters in CSS because a later declaration of
// the same property wins.
std::string Decls::attr() const
{
    if (m_items.empty())
        return {};
    std::string joined;
    for (const auto& item : m_items) {
        if (!joined.empty())
            joined += "; ";
        joined += item;
    }
    return " style=\"" + esc_attr(joined) + "\"";
}

FormPurpose form_purpose(std::string_view id)
{
    // 1. The words of the id, split at every "_" and "-" (empty words included).
    std::vector<std::string_view> words;
    std::size_t start = 0;
    // The loop runs one step past the end so that the last word is closed like the others; the
    // test for the end comes first and keeps the index within the text.
    for (std::size_t i = 0; i <= id.size(); ++i) {
        if (i == id.size() || id[i] == '_' || id[i] == '-') {
            words.push_back(id.substr(start, i - start));
            start = i + 1;
        }
    }

    // 2. The first row, in order, with a keyword among the words.
    for (const auto& row : purposes) {
        // Row order decides, not word order: "new-comment" matches the "comment" row before the
        // later "new" row. Empty keywords are skipped because an id such as "a--b" has an empty
        // word that would match them.
        for (std::string_view keyword : row.keywords) {
            if (!keyword.empty() && std::ranges::find(words, keyword) != words.end())
                return { row.title, row.label };
        }
    }

    // 3. None.
    return { std::nullopt, "Submit" };
}

std::string css_identifier(std::string_view text)
{
    std::string out;
    auto hex_escape = [&](unsigned code) {
        out += '\\';
        char digits[8];
        int count = 0;
        // The digits come out lowest first and are written back in reverse. The closing space ends
        // the escape; without it a following hex digit would be read as part of the code.
        do {
            digits[count++] = ascii::hex_digit(code & 0xF, ascii::Case::lower);
            code >>= 4;
        } while (code);
        while (count)
            out += digits[--count];
        out += ' ';
    };
    // A hyphen alone is not a valid CSS identifier, though it may stand within a longer one.
    if (text == "-")
        return "\\-";
    for (std::size_t at = 0; at < text.size();) {
        auto [c, length] = utf8::decode(text, at);
        // An identifier may not begin with a digit, nor with a hyphen and a digit, so "2x" becomes
        // "\32 x" and "-2x" becomes "-\32 x", while "x2" stays as it is.
        bool leading = at == 0 || (at == 1 && text[0] == '-');
        if (c < 0x80 && (ascii::is_alpha(static_cast<char>(c)) || c == '-' || c == '_')) {
            out += static_cast<char>(c);
        } else if (c < 0x80 && ascii::is_digit(static_cast<char>(c))) {
            if (leading)
                hex_escape(c);
            else
                out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            hex_escape(c);
        } else {
            // Other characters keep their form behind a backslash, so "a.b" becomes "a\.b". A
            // multi-byte character is copied whole, with one backslash before its first byte.
            out += '\\';
            out.append(text, at, length);
        }
        at += length;
    }
    return out;
}

} // namespace hv::web::page
