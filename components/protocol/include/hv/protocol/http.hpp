// HTTP records: the only form in which HTTP messages travel inside a world, and
// HttpOutcome, the outcome of one exchange carried by the kernel.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "hv/base/bytes.hpp"
#include "hv/json/forward.hpp"
#include "hv/protocol/sim_error.hpp"

namespace hv::protocol {

// Header names map to one value each, ordered by plain byte comparison; names that
// differ only in letter case are different entries. Look headers up with header().
using Headers = std::map<std::string, std::string>;

struct HttpRequest {
    std::string method; // held verbatim, never case-folded
    std::string url;    // held verbatim, never parsed
    Headers headers;
    Bytes body;

    // A GET of the url with no headers and an empty body.
    static HttpRequest get(std::string url);

    // The value of the first header, in name order, whose name equals name with ASCII
    // letters folded; nothing when there is none.
    std::optional<std::string_view> header(std::string_view name) const;
};
HV_JSON_DECLARE(HttpRequest);

struct HttpResponse {
    std::uint16_t status = 0;
    Headers headers;
    Bytes body;

    std::optional<std::string_view> header(std::string_view name) const;
};
HV_JSON_DECLARE(HttpResponse);

// The response that came back, or the SimError that ended the exchange.
// JSON: {"Ok": response} or {"Err": error}.
using HttpOutcome = Result<HttpResponse>;

// Recorded outcomes by request id ("http:0", ...), in byte order of the ids.
using Responses = std::map<std::string, HttpOutcome>;

} // namespace hv::protocol
