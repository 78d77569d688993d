// A scripted stand-in for the caller's fetch function: answers by request URL, records
// every request it is sent, and checks that the window's `pending` holds the request
// while it answers.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "hv/browser/browser_state.hpp"
#include "hv/json/codec.hpp"

namespace hv::browser::testing {

using protocol::HttpRequest;
using protocol::HttpResponse;

inline HttpResponse answer(std::uint16_t status, std::string content_type, std::string_view body, protocol::Headers headers = {})
{
    if (!content_type.empty())
        headers["content-type"] = std::move(content_type);
    return HttpResponse { status, std::move(headers), to_bytes(body) };
}

inline HttpResponse page_answer(const protocol::Page& page, protocol::Headers headers = {})
{
    return answer(200, "application/vnd.halvane.page+json", json::to_text(page), std::move(headers));
}

inline HttpResponse redirect_to(std::string location, std::uint16_t status = 302)
{
    return HttpResponse { status, { { "location", std::move(location) } }, {} };
}

// An RGBA JSON answer of a width x height picture of one shade.
inline HttpResponse rgba_answer(std::uint32_t width, std::uint32_t height, std::uint8_t shade = 7)
{
    protocol::ImageAsset image { width, height, Bytes(std::size_t { width } * height * 4, shade) };
    return answer(200, "application/vnd.halvane.rgba+json", json::to_text(image));
}

inline protocol::Page titled(std::string title, protocol::Elements elements = {})
{
    return protocol::Page { .version = 1, .title = std::move(title), .elements = std::move(elements) };
}

struct FakeWeb {
    using Handler = std::function<protocol::Result<HttpResponse>(const HttpRequest&)>;

    BrowserState* watched = nullptr;
    std::map<std::string, Handler> routes; // by the request's URL; others fail with "dns"
    std::vector<HttpRequest> requests;

    void on(std::string url, HttpResponse response)
    {
        routes[std::move(url)] = [response](const HttpRequest&) -> protocol::Result<HttpResponse> { return response; };
    }
    void fail(std::string url, std::string code)
    {
        routes[std::move(url)] = [code](const HttpRequest&) -> protocol::Result<HttpResponse> {
            return std::unexpected(protocol::SimError::make(code, "failed"));
        };
    }

    Fetch fetch()
    {
        return [this](HttpRequest request) -> protocol::Result<HttpResponse> {
            if (watched) {
                EXPECT_TRUE(watched->pending.has_value());
                if (watched->pending) {
                    EXPECT_EQ(json::to_text(*watched->pending), json::to_text(request));
                }
            }
            requests.push_back(request);
            auto route = routes.find(request.url);
            if (route == routes.end())
                return std::unexpected(protocol::SimError::make(protocol::ErrorCode::dns, "no such host"));
            return route->second(request);
        };
    }

    std::vector<std::string> urls() const
    {
        std::vector<std::string> out;
        for (const auto& request : requests)
            out.push_back(request.url);
        return out;
    }
};

// A window and the web it loads from, the window's `pending` watched during every call.
struct WebFixture : ::testing::Test {
    BrowserState state;
    FakeWeb web;
    WebFixture() { web.watched = &state; }
};

} // namespace hv::browser::testing
