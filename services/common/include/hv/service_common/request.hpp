// Request readers: the body as one JSON value (from a form or from JSON text), one
// parameter of the URL's query, and the path a service routes on. They read the
// request and never change it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hv/json/value.hpp"
#include "hv/protocol/http.hpp"

namespace hv::service_common {

// The body as JSON. An empty body is an empty object. A body whose content type is
// application/x-www-form-urlencoded (any letter case, parameters allowed) is an object
// of its decoded pairs as strings, keys in byte order, a repeated name keeping its last
// value. Any other body is read as one JSON text, of any JSON type; one that does not
// read fails with code "serialization" and the reader's message with line and column.
protocol::Result<json::Value> body(const protocol::HttpRequest& request);

// The decoded value of the first query pair named exactly `name` (possibly empty);
// nothing when there is none or when the URL is not an absolute URL.
std::optional<std::string> query(const protocol::HttpRequest& request, std::string_view name);

// The URL's path as the URL parser serialises it (percent-encoded, dot segments
// resolved, "/" for a web URL without one); for a URL that does not parse, the text
// before its first "?", unchanged.
std::string path(const protocol::HttpRequest& request);

} // namespace hv::service_common
