// A stand-in web site for the browser tests: serves native pages by path, keeps every
// request it was sent, and can be told which page a path answers with next.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "environment_fixture.hpp"
#include "hv/protocol/http.hpp"
#include "hv/protocol/page.hpp"
#include "hv/json/codec.hpp"
#include "hv/sdk/application.hpp"
#include "hv/sdk/registry.hpp"
#include "hv/sdk/service.hpp"

namespace hv::environment::testing {

class PageSite final : public sdk::Service {
public:
    // Pages by path ("/a"); a path without one answers 404 as text. Extra answer
    // headers by path (such as "refresh").
    mutable std::map<std::string, protocol::Page> pages;
    mutable std::map<std::string, protocol::Headers> headers;
    mutable std::vector<protocol::HttpRequest> requests;

    std::string_view kind() const override { return "pages"; }
    std::uint32_t version() const override { return 1; }
    protocol::Result<json::Value> initialize(json::Value, const sdk::ServiceContext&) const override { return json::Value(); }
    protocol::Result<protocol::HttpResponse> handle(json::Value&, const sdk::ServiceContext&,
        const protocol::HttpRequest& request) const override
    {
        requests.push_back(request);
        std::string path = request.url.substr(request.url.find('/', request.url.find("//") + 2));
        auto page = pages.find(path);
        if (page == pages.end())
            return protocol::HttpResponse::text(404, "no page");
        auto response = HV_TRY(protocol::HttpResponse::page(page->second));
        if (auto extra = headers.find(path); extra != headers.end())
            response.headers.insert(extra->second.begin(), extra->second.end());
        return response;
    }
};

// A custom application that keeps the last event it was given, as the JSON text of
// {"kind", "data"}, and shows it as its page's title.
class Recorder final : public sdk::Application {
public:
    std::uint32_t version() const override { return 1; }
    protocol::Result<json::Value> launch(json::Value, const sdk::AppContext&) const override { return json::Value(""); }
    protocol::Result<std::vector<sdk::AppEffect>> event(json::Value& state, const sdk::AppContext&,
        const sdk::AppEvent& event) const override
    {
        state = json::Value(json::to_text(json::Value(json::Object { { "kind", json::Value(event.kind) }, { "data", event.data } })));
        return std::vector<sdk::AppEffect> {};
    }
    protocol::Result<protocol::Page> page(const json::Value& state, const sdk::AppContext&) const override
    {
        return protocol::Page { .version = 1, .title = state.as_string() };
    }
};

// A page of text elements and inputs, each id once.
protocol::Page page_of(std::string title, std::vector<std::string> texts, std::vector<std::string> inputs = {});

// A world whose machines reach "http://site.test/" served by a PageSite: "ubu" with the
// Ubuntu look, "phone" (iOS), "droid" (Android) and "plain" without a look. The custom
// application "recorder" is registered.
struct BrowserWorld {
    std::shared_ptr<PageSite> site = std::make_shared<PageSite>();
    Environment environment;
    std::string id;

    explicit BrowserWorld(std::vector<std::string> actions = { "browser.v1", "application.v1", "keyboard.v1" },
        json::Value metadata = {});

    Result<json::Value> act(std::string family, std::string op, std::string machine, std::string payload);
    Result<json::Value> browse(std::string op, std::string machine, std::string payload = "{}")
    {
        return act("browser.v1", std::move(op), std::move(machine), std::move(payload));
    }
    const MachineSession& machine(const std::string& name) const;
    MachineSession& machine_mut(const std::string& name);
};

} // namespace hv::environment::testing
