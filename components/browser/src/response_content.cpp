/*
 * Reads the media type of an answer and builds the native pages shown in place of a failed load.
 * `not_found_page` works from an HTTP answer, `unreachable_page` from an error raised without one;
 * both return nothing when the case is not theirs, which leaves the choice to the caller. Both
 * assemble their elements in the order lead, title, detail, extras, and finish through
 * `error_page`.
 */
#include "hv/browser/response_content.hpp"

#include <array>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/value.hpp"

namespace hv::browser {

namespace {

using protocol::Page;
using protocol::PageElement;

using Code = protocol::ErrorCode;

// One row ties an error code to its wording; the views point at string literals, so rows own
// nothing.
struct NetworkFailure {
    Code code;
    std::string_view name;   // the error name shown under the advice
    std::string_view detail; // "{}" stands for the host
};

// An error whose code has no row here gets no page. Each code should appear once, since the search
// runs through all rows and a later match would replace an earlier one.
constexpr std::array<NetworkFailure, 6> network_failures = { {
    { Code::dns, "ERR_NAME_NOT_RESOLVED", "{}'s server IP address could not be found." },
    { Code::timeout, "ERR_CONNECTION_TIMED_OUT", "{} took too long to respond." },
    { Code::packet_loss, "ERR_CONNECTION_TIMED_OUT", "{} took too long to respond." },
    { Code::unreachable, "ERR_ADDRESS_UNREACHABLE", "{} is unreachable from this computer." },
    { Code::network_denied, "ERR_NETWORK_ACCESS_DENIED", "Access to {} is blocked by this computer's network policy." },
    { Code::connection_refused, "ERR_CONNECTION_REFUSED", "{} refused to connect." },
} };

constexpr std::string_view advice
    = "Try:\n\u2022 Checking the connection\n\u2022 Checking the proxy and the firewall\n\u2022 Running Network Diagnostics";

// The host without its port, or "this site" for a URL without one.
std::string host_name(const network::Url& url)
{
    return url.host && !url.host->empty() ? *url.host : std::string("this site");
}

Page error_page(std::string title, protocol::Elements elements)
{
    return Page { .version = 1, .title = std::move(title), .elements = std::move(elements) };
}

PageElement lead() { return { PageElement::Spacer { "error-lead", 48 } }; }

PageElement title(std::string text) { return { PageElement::Heading { "error-title", std::move(text), 1 } }; }

// The service's own message in a JSON body: {"error": "..."}, unless empty or the
// toolkit's generic "route not found".
std::optional<std::string> service_message(const Bytes& body)
{
    // The view borrows the body's bytes without copying them. A body that is not JSON, or not an
    // object at the top, simply gives no message.
    auto document = json::parse(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    if (!document || !document->if_object())
        return std::nullopt;
    const json::Value* error = document->find("error");
    const std::string* text = error ? error->if_string() : nullptr;
    if (!text || text->empty() || *text == "route not found")
        return std::nullopt;
    // Copied out, because the text belongs to `document`, which ends with this function.
    return *text;
}

} // namespace

std::string media_type(const protocol::HttpResponse& response)
{
    auto header = response.header("content-type");
    if (!header)
        return "";
    // Without a ";" the whole header is taken. "Text/HTML; charset=utf-8" becomes "text/html", so
    // callers can compare with lower-case names.
    return ascii::to_lower(utf8::trim_white_space(header->substr(0, header->find(';'))));
}

std::optional<Page> not_found_page(const network::Url& url, const protocol::HttpResponse& response)
{
    // 1. Only 404 answers, and not those of the services' interfaces.
    std::string path = url.pathname();
    // The prefix includes the closing slash: "/api/users" is left alone, while a 404 for "/api" or
    // "/apidocs" still gets the page.
    if (response.status != 404 || path.starts_with("/api/"))
        return std::nullopt;

    // 2. The page, with the service's message when it gave one.
    std::string host = host_name(url);
    protocol::Elements elements;
    elements.push_back(lead());
    elements.push_back(title("404 Not Found"));
    elements.push_back({ PageElement::Text { "error-detail", fmt::format("There is no page at {} on {}.", path, host) } });
    // The body is parsed only here, after the status and path checks, and the element is left out
    // when there is no message.
    if (auto message = service_message(response.body))
        elements.push_back({ PageElement::Text { "error-message", std::move(*message) } });
    elements.push_back({ PageElement::Link {
        "error-home", fmt::format("Go to {}", host), fmt::format("{}://{}/", url.scheme, host), std::nullopt } });
    return error_page(host, std::move(elements));
}

std::optional<Page> unreachable_page(const network::Url& url, const protocol::SimError& error)
{
    // 1. Only the failures the page has words for.
    const NetworkFailure* failure = nullptr;
    for (const auto& known : network_failures) {
        // The error carries its code as text, so each row's code is turned into text for the
        // comparison.
        if (protocol::code_text(known.code) == error.code)
            failure = &known;
    }
    if (!failure)
        return std::nullopt;

    // 2. The page, with a reload of the same address.
    std::string host = host_name(url);
    protocol::Style small_grey;
    small_grey.size = 12;
    small_grey.color = "#5f6368";
    protocol::Elements elements;
    elements.push_back(lead());
    elements.push_back(title("This site can't be reached"));
    // The format comes from the table at run time, hence `fmt::runtime`. The host goes in as an
    // argument, so braces in it are not read as placeholders; for `dns` and example.org the line
    // reads "example.org's server IP address could not be found."
    elements.push_back({ PageElement::Text { "error-detail", fmt::format(fmt::runtime(failure->detail), host) } });
    elements.push_back({ PageElement::Text { "error-advice", std::string(advice) } });
    elements.push_back({ PageElement::Styled { "error-code", std::string(failure->name), small_grey } });
    // The reload is a plain GET of the full address, whatever request failed before.
    elements.push_back({ PageElement::Button {
        "error-reload", "Reload", protocol::PageAction { "GET", url.href(), {} }, std::nullopt } });
    return error_page(host, std::move(elements));
}

} // namespace hv::browser
