// The address bar's reading of free text: an address to load as typed, a web search,
// or a host name to try over https with a search held in reserve. Pure text work on
// the typed text and the window's search template; nothing here fails.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace hv::browser {

struct OmniboxTarget {
    // The trimmed input, to be loaded as typed (relative to the page on show).
    struct Url {
        std::string text;
        friend bool operator==(const Url&, const Url&) = default;
    };
    // The search URL for the input.
    struct Search {
        std::string url;
        friend bool operator==(const Search&, const Search&) = default;
    };
    // "https://" and the whole trimmed input, and the search URL for the same input,
    // used when the guessed host does not resolve.
    struct Host {
        std::string url;
        std::string fallback;
        friend bool operator==(const Host&, const Host&) = default;
    };

    std::variant<Url, Search, Host> value;
    friend bool operator==(const OmniboxTarget&, const OmniboxTarget&) = default;
};

// What the address-bar text `input` asks for, with searches built from `search_template`.
OmniboxTarget omnibox(std::string_view input, std::string_view search_template);

// Whether `text` can be the host of an address, with an optional port: a bracketed IPv6
// address, a dotted-decimal IPv4 address, a single label such as localhost, or dotted
// labels whose last is two or more ASCII letters. Labels hold ASCII letters, digits and
// inner hyphens, 1 to 63 bytes each; a port is up to five digits.
bool host_shaped(std::string_view text);

// The search URL for `query`: the template (the default one when it is blank) with every
// "%s" replaced by the form-encoded query, or the encoded query appended when it has none.
std::string search_url(std::string_view search_template, std::string_view query);

} // namespace hv::browser
