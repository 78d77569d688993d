// The page load: one request followed through its redirects, its cookies stored, and the
// final answer turned into the active tab's new history entry by its media type.
#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/browser/image.hpp"
#include "hv/browser/response_content.hpp"
#include "hv/network/origin.hpp"
#include "loading.hpp"

namespace hv::browser {

using loading::failure;

using protocol::ErrorCode;
using protocol::HttpRequest;
using protocol::HttpResponse;
using protocol::Page;
using protocol::PageElement;
using protocol::SimError;

namespace {

// The first request and up to sixteen redirects.
constexpr std::size_t max_redirects = 16;

// Stores the cookie an answer from `url` sets, under the origin of `url`: it replaces the
// cookie of the same name and path, or deletes it when its Max-Age says so. The list
// stays sorted by name, then path, and its origin keeps a list even when it ends empty.
void store_cookie(std::map<std::string, std::vector<Cookie>>& cookies, const network::Url& url, const HttpResponse& response)
{
    // 1. and 2. One "set-cookie" header, read for the answering path.
    auto header = response.header("set-cookie");
    if (!header)
        return;
    std::optional<Cookie> cookie = parse_cookie(*header, url.pathname());
    if (!cookie)
        return;

    // 3. and 4. The origin's list, without the cookie of that name and path.
    std::vector<Cookie>& list = cookies[network::origin_of(url).serialize()];
    std::erase_if(list, [&](const Cookie& held) { return held.name == cookie->name && held.path == cookie->path; });

    // 5. and 6. Kept unless deleted, in order.
    if (max_age_deletes(*header))
        return;
    list.push_back(std::move(*cookie));
    std::ranges::stable_sort(list, [](const Cookie& a, const Cookie& b) {
        return a.name != b.name ? a.name < b.name : a.path < b.path;
    });
}

// Turns the request into the next hop's after a redirect to `location` from `answered`;
// fails when the location is no URL.
protocol::Result<void> redirect(HttpRequest& request, std::uint16_t status, std::string_view location, const network::Url& answered)
{
    // 1. The location, against the URL that answered.
    auto next = network::parse_url(location, answered);
    if (!next)
        return failure(ErrorCode::invalid, std::string(network::url_error_text(next.error())));

    // 2. Credentials stay within one origin.
    if (!network::same_origin(*next, answered))
        std::erase_if(request.headers, [](const auto& header) { return ascii::equal_ignoring_case(header.first, "authorization"); });

    // 3. The new address, with its own fragment.
    request.url = next->href();

    // 4. A 303, or a 301 or 302 after a POST, asks again with a GET without a body.
    if (status == 303 || ((status == 301 || status == 302) && request.method == "POST")) {
        request.method = "GET";
        request.body.clear();
        request.headers.erase("content-type");
    }
    return {};
}

// What the final answer makes of the entry besides its address and status.
struct EntryParts {
    Page page;
    ImageMap images;
    StringMap image_errors;
    std::optional<Refresh> refresh;
};

std::string body_text(const HttpResponse& response)
{
    return utf8::lossy(std::string_view(reinterpret_cast<const char*>(response.body.data()), response.body.size()));
}

// The page that shows an answer the browser has no other page for: titled with the
// address, one text "response" holding the body.
Page raw_response_page(const network::Url& url, const HttpResponse& response)
{
    return Page { .version = 1, .title = url.href(), .elements = { PageElement { PageElement::Text { "response", body_text(response) } } } };
}

std::optional<Refresh> refresh_of(const HttpResponse& response, const network::Url& url)
{
    auto header = response.header("refresh");
    return header ? parse_refresh(*header, url) : std::nullopt;
}

} // namespace

protocol::Result<void> BrowserState::request_with(HttpRequest request, const Fetch& fetch, LoadOptions options)
{
    std::size_t redirects = 0;
    for (;;) {
        // 1. The address, resolved against the page on show and held to the URL policy.
        network::Url url = HV_TRY(resolve(request.url));

        // 2. and 3. The fragment stays with the browser; the request goes without it.
        std::optional<std::string> fragment = std::exchange(url.fragment, std::nullopt);
        request.url = url.href();

        // 4. and 5. The cookies of the address's origin, and only those.
        request.headers.erase("cookie");
        if (std::string cookie = cookie_header(url); !cookie.empty())
            request.headers.emplace("cookie", std::move(cookie));

        // 6. The request goes out, `pending` holding it meanwhile.
        protocol::Result<HttpResponse> answer = loading::send(*this, request, fetch);

        // 7. A failed fetch shows the error page, unless a host guess is to be retried.
        if (!answer) {
            SimError error = std::move(answer.error());
            if (!options.dns_error_page && error.code == protocol::code_text(ErrorCode::dns))
                return std::unexpected(std::move(error));
            if (std::optional<Page> page = unreachable_page(url, error))
                commit(HistoryEntry { .url = url.href(), .content = std::move(*page), .status = 0 }, options.replace);
            return std::unexpected(std::move(error));
        }
        HttpResponse response = std::move(*answer);

        // 8. Every answer of the chain may set a cookie.
        store_cookie(cookies, url, response);

        // 9. A redirect with a location is followed; anything else is the final answer.
        auto location = response.header("location");
        if (!loading::is_redirect(response.status) || !location) {
            url.fragment = std::move(fragment);
            return show_response(std::move(response), std::move(url), fetch, options);
        }
        HV_TRY(redirect(request, response.status, *location, url));
        if (redirects == max_redirects)
            return failure(ErrorCode::redirect_limit, "more than 16 redirects");
        ++redirects;
    }
}

protocol::Result<void> BrowserState::show_response(HttpResponse response, network::Url page_url, const Fetch& fetch, LoadOptions options)
{
    network::Url final_url = page_url;
    final_url.fragment.reset();
    std::string media = media_type(response);

    // 1. A native page record must read and validate before anything changes.
    std::optional<Page> record;
    if (media == loading::page_media_type) {
        record = HV_TRY(Page::from_json(response.body));
        HV_TRY(record->validate());
    }

    // 2. FIXME(documents): leave the page on show here: a scripted document hears its
    //    unload handlers and its realm is suspended.

    // 3. The content by media type.
    EntryParts parts;
    if (record) {
        // A native page, its images loaded under its own origin.
        LoadedImages loaded = load_images(record->elements, final_url, fetch,
            options.refetch_images ? ImageSource::refetch : ImageSource::cache_first);
        parts = EntryParts { std::move(*record), std::move(loaded.images), std::move(loaded.errors), refresh_of(response, final_url) };
    } else if (media.starts_with("image/") || media == loading::rgba_media_type) {
        // A picture shows as a page of that one image, an undecodable one as its bytes.
        // Only a 200 answer enters the cache.
        auto image = decode_image(media, response.body);
        if (image) {
            Shared<ImageAsset> asset(std::move(*image));
            if (response.status == 200)
                loading::cache_image(image_cache, final_url.href(), asset);
            parts.page = Page { .version = 1, .title = final_url.href(),
                .elements = { PageElement { PageElement::Image { .id = "response", .source = final_url.href() } } } };
            parts.images.emplace("response", std::move(asset));
            parts.refresh = refresh_of(response, final_url);
        } else {
            parts.page = raw_response_page(final_url, response);
        }
    } else {
        // FIXME(documents): HTML, XHTML and plain text become documents (html_source and
        // load_web); until then they are shown as every other body is: the not-found page
        // for a 404 outside /api/, else the raw response page, whose refresh is not read.
        std::optional<Page> not_found = not_found_page(final_url, response);
        parts.page = not_found ? std::move(*not_found) : raw_response_page(final_url, response);
    }

    // 4. The entry, committed to the active tab.
    commit(HistoryEntry { .url = page_url.href(), .content = std::move(parts.page), .status = response.status,
               .images = std::move(parts.images), .image_errors = std::move(parts.image_errors), .refresh = std::move(parts.refresh) },
        options.replace);

    // 5. FIXME(documents): a scripted document brings its fields, focus, scroll and URL
    //    into the tab and performs the navigations its scripts queued; an HTML document
    //    without scripts is scrolled to the address's fragment. A native page is not.
    return {};
}

} // namespace hv::browser
