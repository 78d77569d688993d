#include "hv/browser/omnibox.hpp"

#include <array>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/browser/url_policy.hpp"
#include "hv/network/form_urlencoded.hpp"
#include "hv/protocol/address_text.hpp"

namespace hv::browser {

namespace {

// Schemes of addresses that have no "//" after their colon.
constexpr std::array<std::string_view, 10> schemes_without_authority = {
    "tel", "sms", "ftp", "file", "data", "blob", "about", "mailto", "javascript", "view-source",
};

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool has_space_or_control(std::string_view text)
{
    bool found = false;
    utf8::for_each(text, [&](char32_t c, std::size_t) { found = found || utf8::is_white_space(c) || is_control(c); });
    return found;
}

// A scheme followed by "://": a letter, then letters, digits, "+", "-" and ".".
bool starts_with_scheme_and_slashes(std::string_view text)
{
    auto at = text.find("://");
    if (at == std::string_view::npos || at == 0 || !ascii::is_alpha(text[0]))
        return false;
    for (char c : text.substr(0, at)) {
        if (!ascii::is_alnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

bool names_scheme_without_authority(std::string_view text)
{
    auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return false;
    for (auto scheme : schemes_without_authority) {
        if (ascii::equal_ignoring_case(text.substr(0, colon), scheme))
            return true;
    }
    return false;
}

bool all_letters(std::string_view text)
{
    for (char c : text) {
        if (!ascii::is_alpha(c))
            return false;
    }
    return true;
}

bool is_label(std::string_view label)
{
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    for (char c : label) {
        if (!ascii::is_alnum(c) && c != '-')
            return false;
    }
    return true;
}

bool is_port(std::string_view digits, std::size_t min_length)
{
    if (digits.size() < min_length || digits.size() > 5)
        return false;
    for (char c : digits) {
        if (!ascii::is_digit(c))
            return false;
    }
    return true;
}

} // namespace

OmniboxTarget omnibox(std::string_view input, std::string_view search_template)
{
    using Target = OmniboxTarget;

    // 1. The text without white space at its ends.
    std::string_view text = utf8::trim_white_space(input);

    // 2. A leading "?" forces a search for the rest.
    if (text.starts_with('?'))
        return { Target::Search { search_url(search_template, utf8::trim_white_space_start(text.substr(1))) } };

    // 3. A scheme and "://" make an address, blanks and all.
    if (starts_with_scheme_and_slashes(text))
        return { Target::Url { std::string(text) } };

    // 4. Nothing typed.
    if (text.empty())
        return { Target::Url { "" } };

    // 5. White space or control characters inside make a search.
    if (has_space_or_control(text))
        return { Target::Search { search_url(search_template, text) } };

    // 6. Schemes written without "//" (about:blank, mailto:someone, ...).
    if (names_scheme_without_authority(text))
        return { Target::Url { std::string(text) } };

    // 7. Paths and fragments relative to the page on show.
    if (text.starts_with('/') || text.starts_with('#') || text.starts_with("./") || text.starts_with("../"))
        return { Target::Url { std::string(text) } };

    // 8. A host-shaped start is tried as an https address; anything else is a search.
    std::string_view host = text.substr(0, text.find_first_of("/?#"));
    if (host_shaped(host))
        return { Target::Host { "https://" + std::string(text), search_url(search_template, text) } };
    return { Target::Search { search_url(search_template, text) } };
}

bool host_shaped(std::string_view text)
{
    // 1. Nothing, or credentials.
    if (text.empty() || text.find('@') != std::string_view::npos)
        return false;

    // 2. A bracketed IPv6 address, with an optional port of 1 to 5 digits.
    if (text.starts_with('[')) {
        auto close = text.find(']');
        if (close == std::string_view::npos || !protocol::parse_ipv6(text.substr(1, close - 1)))
            return false;
        std::string_view after = text.substr(close + 1);
        return after.empty() || (after.starts_with(':') && is_port(after.substr(1), 1));
    }

    // 3. A host, and after its last colon a port of at most 5 digits (maybe none).
    std::string_view host = text;
    if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
        if (!is_port(text.substr(colon + 1), 0))
            return false;
        host = text.substr(0, colon);
        if (host.empty())
            return false;
    }

    // 4. A dotted-decimal IPv4 address.
    if (host.size() <= 15 && protocol::parse_ipv4(host))
        return true;

    // 5. Labels: one alone, or several whose last is two or more letters.
    std::size_t labels = 0;
    std::string_view last;
    std::size_t start = 0;
    while (true) {
        auto dot = host.find('.', start);
        last = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!is_label(last))
            return false;
        ++labels;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return labels == 1 || (last.size() >= 2 && all_letters(last));
}

std::string search_url(std::string_view search_template, std::string_view query)
{
    // 1. The template, or the default one for a blank template.
    std::string chosen = search_engine_or_default(search_template);

    // 2. The query in form-encoded bytes.
    std::string encoded = network::form_bytes(query);

    // 3. Every "%s" replaced, or the query appended.
    if (chosen.find("%s") == std::string::npos)
        return chosen + encoded;
    std::string out;
    std::size_t start = 0;
    while (true) {
        auto at = chosen.find("%s", start);
        if (at == std::string::npos)
            break;
        out.append(chosen, start, at - start);
        out += encoded;
        start = at + 2;
    }
    out.append(chosen, start);
    return out;
}

} // namespace hv::browser
