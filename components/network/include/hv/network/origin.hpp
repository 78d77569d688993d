// The origin of a URL, what decides which pages may share cookies, storage and
// refreshes: a scheme, host and port for the network schemes (http, https, ws, wss,
// ftp) and for blob URLs made by an http or https page; an opaque origin for every
// other URL (file, data, about, mailto, ...).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hv/network/url.hpp"

namespace hv::network {

struct Origin {
    std::string scheme; // empty for an opaque origin
    std::string host;
    std::optional<std::uint16_t> port; // nothing for the scheme's default port

    bool is_opaque() const { return scheme.empty(); }

    // The ASCII serialization: scheme, "://", host, and ":" with the port when it is not
    // the scheme's default ("https://example.com:8443"); "null" for an opaque origin.
    std::string serialize() const;

    friend bool operator==(const Origin&, const Origin&) = default;
};

Origin origin_of(const Url& url);

// Whether two URLs share their origin: same scheme, host and port. An opaque origin is
// unique to the moment it was made, so a URL with one shares it with no other URL.
bool same_origin(const Url& a, const Url& b);

} // namespace hv::network
