// Automatic reloads: the "refresh" answer header and the content of a refresh meta
// element, "<seconds>" or "<seconds>; url=<target>", read into the pending reload a
// history entry keeps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hv/json/forward.hpp"
#include "hv/network/url.hpp"

namespace hv::browser {

struct Refresh {
    std::uint64_t after_ms = 0; // the delay, counted from `fetched`
    std::string url;            // the address to load
    // Simulated time in microseconds at which the countdown started; nothing until the
    // reload is armed.
    std::optional<std::uint64_t> fetched;
};
// JSON: {"after_ms","url"}, then "fetched" only when present.
HV_JSON_DECLARE(Refresh);

// The reload that `value` asks of the page at `page_url`: after the number of seconds
// (a decimal number, finite and not negative), held to 1 to 3600 seconds, the page
// itself or the "url=" target resolved against it. Nothing when the value does not read
// or the target is of another origin. Never armed: `fetched` is left empty.
std::optional<Refresh> parse_refresh(std::string_view value, const network::Url& page_url);

} // namespace hv::browser
