// URLs as the web's URL standard reads them: absolute URLs and references resolved
// against a base URL, special schemes (http, https, ws, wss, ftp, file) with their host
// parsing (percent-decoding, international names through IDNA, IPv4 in all its
// number forms, bracketed IPv6), ports, userinfo, dot segments and percent-encoding,
// and the serialisation of the result. Non-special schemes keep an opaque host or path.
// Windows drive letters in file URLs get no treatment of their own.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hv::network {

enum class UrlError : std::uint8_t {
    EmptyHost,
    IdnaError,
    InvalidPort,
    InvalidIpv4Address,
    InvalidIpv6Address,
    InvalidDomainCharacter,
    RelativeUrlWithoutBase,
    RelativeUrlWithOpaqueBase,
    Overflow,
};

// "empty host", "invalid international domain name", "invalid port number",
// "invalid IPv4 address", "invalid IPv6 address", "invalid domain character",
// "relative URL without a base", "relative URL with a cannot-be-a-base base",
// "URLs more than 4 GB are not supported".
std::string_view url_error_text(UrlError error);

struct Url {
    std::string scheme; // lower case, without the colon
    std::string username; // percent-encoded
    std::string password;
    // Serialised host: a lower-case domain, a dotted IPv4 address, "[" IPv6 "]", or
    // an opaque host; nothing when the URL has no authority.
    std::optional<std::string> host;
    std::optional<std::uint16_t> port; // nothing when absent or the scheme's default
    std::vector<std::string> path; // segments, percent-encoded
    std::optional<std::string> opaque_path; // instead of segments, as in mailto:x
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool is_special() const;
    // The port, or the scheme's default port (http 80, https 443, ...).
    std::optional<std::uint16_t> port_or_default() const;
    // "/a/b", or the opaque path.
    std::string pathname() const;
    // The whole URL serialised.
    std::string href() const;

    friend bool operator==(const Url&, const Url&) = default;
};

// Parses an absolute URL; leading and trailing C0 controls and spaces are dropped and
// tabs and line breaks removed first.
std::expected<Url, UrlError> parse_url(std::string_view input);

// Parses a URL reference against `base`: a text with a scheme of its own is an absolute
// URL, except that a special scheme equal to the base's leaves the rest relative to the
// base ("http:x"); a text without one ("c", "/next", "../x", "?q", "#f", "//host/p",
// "") takes from the base what it does not give itself. A base with an opaque path
// (mailto:x) accepts only a fragment, and fails with RelativeUrlWithOpaqueBase otherwise.
std::expected<Url, UrlError> parse_url(std::string_view input, const Url& base);

} // namespace hv::network
