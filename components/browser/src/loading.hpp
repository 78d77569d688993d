// What the page load and the subresource fetches share: sending one request with the
// window's `pending` set around the call, the redirect statuses, the media types the
// browser dispatches on, and the image cache's insertion under its budget.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hv/browser/browser_state.hpp"

namespace hv::browser::loading {

inline constexpr std::string_view page_media_type = "application/vnd.halvane.page+json";
inline constexpr std::string_view rgba_media_type = "application/vnd.halvane.rgba+json";

// The pixel bytes the image cache holds at most, all entries together.
inline constexpr std::uint64_t image_cache_budget = 16'777'216;

// A failure of the browser's own, for returning.
inline std::unexpected<protocol::SimError> failure(protocol::ErrorCode code, std::string message)
{
    return std::unexpected(protocol::SimError::make(code, std::move(message)));
}

// 301, 302, 303, 307 and 308.
bool is_redirect(std::uint16_t status);

// Whether the URL is one the browser may request at all: http or https, without a user
// name or a password.
bool requestable(const network::Url& url);

// Calls `fetch` with a copy of `request`, `pending` holding another copy during the
// call and none afterwards, whatever the outcome.
protocol::Result<protocol::HttpResponse> send(BrowserState& state, const protocol::HttpRequest& request, const Fetch& fetch);

// Puts `asset` under `key`, replacing an entry of that key; while the cached pixel bytes
// and the new asset's would pass the budget, the entry with the smallest key leaves.
void cache_image(ImageMap& cache, std::string key, Shared<ImageAsset> asset);

} // namespace hv::browser::loading
