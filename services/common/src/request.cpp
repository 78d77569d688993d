/*
 * Reads a service's input from an HTTP request: the body as a JSON value, one query parameter, or
 * the path. body() turns forms and JSON into the same kind of value, so callers need not care
 * which was sent. Only body() can report an error; query() answers with nothing and path() falls
 * back to plain text.
 */
#include "hv/service_common/request.hpp"

#include <string_view>

#include "hv/base/ascii.hpp"
#include "hv/json/codec.hpp"
#include "hv/network/form_urlencoded.hpp"
#include "hv/network/url.hpp"

namespace hv::service_common {

namespace {

constexpr std::string_view form_media_type = "application/x-www-form-urlencoded";

} // namespace

protocol::Result<json::Value> body(const protocol::HttpRequest& request)
{
    // 1. Nothing sent is an empty object, whatever the headers say.
    if (request.body.empty())
        return json::Value(json::Object {});
    std::string_view text(reinterpret_cast<const char*>(request.body.data()), request.body.size());

    // 2. A form: its pairs as strings; of repeated names the last one stays.
    auto content_type = request.header("content-type");
    // A prefix match, so parameters after the media type, such as a charset, are accepted.
    if (content_type && ascii::starts_with_ignoring_case(*content_type, form_media_type)) {
        std::vector<json::Member> members;
        // Form values stay strings: "n=5" gives "5", which number() in this namespace can still
        // read.
        for (auto& [name, value] : network::form_parse(text))
            members.push_back(json::Member { std::move(name), json::Value(std::move(value)) });
        return json::Value(json::Object::from_members(std::move(members)));
    }

    // 3. Anything else is one JSON text.
    auto value = json::parse(text);
    if (!value)
        return std::unexpected(protocol::SimError::from_json(value.error()));
    return std::move(*value);
}

std::optional<std::string> query(const protocol::HttpRequest& request, std::string_view name)
{
    auto url = network::parse_url(request.url);
    // An address that does not parse, one without a query and a missing name all give nullopt. A
    // parameter present with an empty value gives an empty string.
    if (!url || !url->query)
        return std::nullopt;
    // The first match wins, unlike in a form body: "a=1&a=2" gives "1" here and "2" from body().
    for (auto& [key, value] : network::form_parse(*url->query)) {
        if (key == name)
            return std::move(value);
    }
    return std::nullopt;
}

std::string path(const protocol::HttpRequest& request)
{
    if (auto url = network::parse_url(request.url))
        return url->pathname();
    // Without a '?' find returns npos and substr keeps the whole text.
    std::string_view url = request.url;
    return std::string(url.substr(0, url.find('?')));
}

} // namespace hv::service_common
