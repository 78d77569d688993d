// What the browser makes of an answer before showing it: the normalized media type it
// dispatches on, and its own pages for a "404" answer and for a request the network
// could not carry. Pure functions: they read their arguments and build new values.
#pragma once

#include <optional>
#include <string>

#include "hv/network/url.hpp"
#include "hv/protocol/http.hpp"
#include "hv/protocol/page.hpp"

namespace hv::browser {

// The "content-type" value up to its first ";", trimmed, ASCII letters in lower case
// (" Text/HTML ; charset=utf-8" gives "text/html"); empty without the header.
std::string media_type(const protocol::HttpResponse& response);

// The browser's not-found page for a 404 answer to `url`, with the service's message
// when the body is a JSON object whose "error" is a text other than "" and "route not
// found". Nothing for any other status, and for paths under "/api/", whose answers are
// shown as they are. Element ids: error-lead, error-title, error-detail, error-message
// (only with a message), error-home.
std::optional<protocol::Page> not_found_page(const network::Url& url, const protocol::HttpResponse& response);

// The browser's page for a request to `url` that failed with `error`, for the network
// failures it knows: "dns", "timeout", "packet_loss", "unreachable", "network_denied"
// and "connection_refused". Nothing for any other code. Element ids: error-lead,
// error-title, error-detail, error-advice, error-code, error-reload.
std::optional<protocol::Page> unreachable_page(const network::Url& url, const protocol::SimError& error);

} // namespace hv::browser
