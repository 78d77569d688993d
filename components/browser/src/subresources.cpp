// Subresources of a page: the text of style sheets and the images of native pages and
// documents. Both follow redirects in one hop loop of their own (at most nine requests),
// send the cookies of each hop, and store none of the cookies answers set.
#include "loading.hpp"

#include <algorithm>

#include "hv/base/assert.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/browser/image.hpp"
#include "hv/browser/page_walk.hpp"
#include "hv/browser/response_content.hpp"
#include "hv/network/origin.hpp"

namespace hv::browser {

using loading::failure;

using protocol::ErrorCode;
using protocol::HttpRequest;
using protocol::HttpResponse;
using protocol::SimError;

namespace loading {

bool is_redirect(std::uint16_t status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool requestable(const network::Url& url)
{
    return (url.scheme == "http" || url.scheme == "https") && url.username.empty() && url.password.empty();
}

protocol::Result<HttpResponse> send(BrowserState& state, const HttpRequest& request, const Fetch& fetch)
{
    HV_ASSERT(fetch != nullptr, "a load needs the caller's fetch function");
    state.pending = request;
    struct Clear {
        BrowserState& state;
        ~Clear() { state.pending.reset(); }
    } clear { state };
    return fetch(request);
}

void cache_image(ImageMap& cache, std::string key, Shared<ImageAsset> asset)
{
    // 1. The bytes held now, less those of the entry the key replaces.
    std::uint64_t total = 0;
    for (const auto& [name, held] : cache)
        total += held->rgba.size();
    if (auto same = cache.find(key); same != cache.end()) {
        total -= same->second->rgba.size();
        cache.erase(same);
    }

    // 2. Room by key order, not by age or use.
    const std::uint64_t size = asset->rgba.size();
    while (total + size > image_cache_budget && !cache.empty()) {
        total -= cache.begin()->second->rgba.size();
        cache.erase(cache.begin());
    }

    // 3. The new entry.
    cache.emplace(std::move(key), std::move(asset));
}

} // namespace loading

namespace {

// The first request and up to eight redirects.
constexpr int max_subresource_requests = 9;
constexpr std::size_t max_text_body = 2'097'152;
constexpr std::size_t max_image_body = 16'778'240;

// The hop loop of subresources: a GET of `url` with the cookies of each hop, following
// redirects (a location's fragment is kept and sent) until an answer that is not one.
// `refuse` gives the error that stops a hop before its request, or nothing. Its own
// failures carry the image loader's words; the text fetch only needs to know there was one.
template <typename Refuse>
protocol::Result<HttpResponse> follow_hops(BrowserState& state, network::Url url, const Fetch& fetch, Refuse&& refuse)
{
    for (int hop = 0;; ++hop) {
        // 1. The URL must be one this fetch may request.
        if (std::optional<SimError> refused = refuse(url))
            return std::unexpected(std::move(*refused));

        // 2. The request, with the cookies of this hop's URL.
        HttpRequest request = HttpRequest::get(url.href());
        if (std::string cookie = state.cookie_header(url); !cookie.empty())
            request.headers.emplace("cookie", std::move(cookie));
        HttpResponse response = HV_TRY(loading::send(state, request, fetch));

        // 3. Anything but a redirect ends the hops.
        if (!loading::is_redirect(response.status))
            return response;

        // 4. A redirect moves on to its location, within the budget of requests.
        auto location = response.header("location");
        if (!location)
            return failure(ErrorCode::invalid, "image redirect lacks location");
        auto next = network::parse_url(*location, url);
        if (!next)
            return failure(ErrorCode::invalid, std::string(network::url_error_text(next.error())));
        url = std::move(*next);
        if (hop == max_subresource_requests - 1)
            return failure(ErrorCode::redirect_limit, "image redirect limit");
    }
}

SimError not_requestable()
{
    return SimError::make(ErrorCode::denied, "browser supports credential-free http/https URLs only");
}

// An image may be loaded for a native page only from the page's own origin, and never
// with credentials.
bool admitted(const network::Url& url, const network::Url* page_url)
{
    return (!page_url || network::same_origin(url, *page_url)) && url.username.empty() && url.password.empty();
}

} // namespace

std::optional<std::string> BrowserState::fetch_text(std::string_view url_text, const Fetch& fetch)
{
    // 1. and 2. An absolute http or https URL without credentials.
    auto url = network::parse_url(url_text);
    if (!url || !loading::requestable(*url))
        return std::nullopt;

    // 3. The hops, each held to the same rule.
    auto response = follow_hops(*this, std::move(*url), fetch, [](const network::Url& hop) -> std::optional<SimError> {
        if (!loading::requestable(hop))
            return not_requestable();
        return std::nullopt;
    });
    if (!response)
        return std::nullopt;

    // 4. to 6. A successful answer of bounded size and of a text-like media type.
    if (response->status < 200 || response->status > 299 || response->body.size() > max_text_body)
        return std::nullopt;
    std::string media = media_type(*response);
    if (media == "text/html" || media.starts_with("image/") || media == loading::page_media_type)
        return std::nullopt;

    // 7. The body as text.
    return utf8::lossy(std::string_view(reinterpret_cast<const char*>(response->body.data()), response->body.size()));
}

protocol::Result<Shared<ImageAsset>> BrowserState::load_image_from(network::Url url, const Fetch& fetch, ImageSource source,
    const network::Url* page_url)
{
    // 1. The cache key: the URL without its fragment.
    url.fragment.reset();
    std::string key = url.href();

    // 2. A native page's images come from its origin; no image comes with credentials
    //    or from a scheme other than http and https.
    if (!admitted(url, page_url))
        return failure(ErrorCode::denied, "cross-origin native image");
    if (!loading::requestable(url))
        return std::unexpected(not_requestable());

    // 3. The cache answers unless the image is to be fetched anew.
    if (source == ImageSource::cache_first) {
        if (auto cached = image_cache.find(key); cached != image_cache.end())
            return cached->second;
    }

    // 4. The hops.
    HttpResponse response = HV_TRY(follow_hops(*this, std::move(url), fetch, [&](const network::Url& hop) -> std::optional<SimError> {
        if (!admitted(hop, page_url))
            return SimError::make(ErrorCode::denied, "cross-origin or credentialed image redirect");
        if (!loading::requestable(hop))
            return not_requestable();
        return std::nullopt;
    }));

    // 5. to 7. A 200 answer, of the RGBA form for a native page, within the body budget.
    if (response.status != 200)
        return failure(ErrorCode::image_http, "image HTTP " + std::to_string(response.status));
    std::string media = media_type(response);
    if (page_url && media != loading::rgba_media_type)
        return failure(ErrorCode::image_format, "unsupported native image media type");
    if (response.body.size() > max_image_body)
        return failure(ErrorCode::invalid, "image response exceeds budget");

    // 8. to 10. Decoded, cached and returned.
    Shared<ImageAsset> asset(HV_TRY(decode_image(media, response.body)));
    loading::cache_image(image_cache, std::move(key), asset);
    return asset;
}

LoadedImages BrowserState::load_images(const protocol::Elements& elements, const network::Url& page_url, const Fetch& fetch,
    ImageSource source)
{
    // 1. The image elements in document order.
    std::vector<const protocol::PageElement::Image*> pictures;
    walk(elements, [&](const protocol::PageElement& element) {
        if (auto* image = std::get_if<protocol::PageElement::Image>(&element.value))
            pictures.push_back(image);
    });

    // 2. Each loaded in turn; a repeated id replaces its entry in the map it goes to.
    LoadedImages loaded;
    for (const auto* picture : pictures) {
        auto url = network::parse_url(picture->source, page_url);
        if (!url) {
            loaded.errors.insert_or_assign(picture->id, std::string(protocol::code_text(ErrorCode::invalid)));
            continue;
        }
        auto asset = load_image_from(std::move(*url), fetch, source, &page_url);
        if (asset)
            loaded.images.insert_or_assign(picture->id, std::move(*asset));
        else
            loaded.errors.insert_or_assign(picture->id, std::move(asset.error().code));
    }
    return loaded;
}

} // namespace hv::browser
