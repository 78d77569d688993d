/*
 * Answers the static site's requests. A request first passes the readers list, then its path picks
 * the records API, the records list, or stored content, where assets come before pages and pages
 * before files. Record changes are written straight into the state passed in, and other requests
 * only read it. Refusals such as 403 or 404 are ordinary answers, while malformed site state
 * travels up through HV_TRY as an error.
 */
#include "hv/service_static_site/static_site.hpp"

#include <array>

#include "bytes.hpp"
#include "hv/base/try.hpp"
#include "hv/json/codec.hpp"
#include "hv/protocol/page.hpp"
#include "hv/service_common/answers.hpp"
#include "hv/service_common/document.hpp"
#include "hv/service_common/elements.hpp"
#include "hv/service_common/native_page.hpp"
#include "hv/service_common/request.hpp"
#include "hv/service_common/seed.hpp"
#include "hv/web/page/page_html.hpp"

namespace hv::service_static_site {

namespace {

using protocol::HttpResponse;
using protocol::Result;
using protocol::SimError;
using service_common::error;

constexpr std::string_view records_path = "/api/records";
// The trailing slash keeps a path such as /api/recordsold out of the API. A bare /api/records/
// does match, with an empty key, and is answered 404.
constexpr std::string_view record_prefix = "/api/records/";
// The first entry is the fallback, so a site without a format answers in HTML.
constexpr std::array<std::string_view, 2> formats = { "html", "page" };

constexpr std::string_view records_stylesheet =
    "body{font-family:sans-serif;margin:16px;color:#202124}"
    "h1{font-size:22px}"
    "dt{font-weight:bold;margin-top:8px}"
    "dd{margin:0;font-family:monospace;white-space:pre-wrap}";

// Whether the user is let through by a list of user names: a list that is missing,
// empty or not an array lets everybody through.
bool allowed_by(const json::Value& state, std::string_view list, std::string_view user)
{
    // Names are compared exactly, case included. Entries that are not strings match nobody but
    // still make the list non-empty: [5] lets no one through.
    const auto* names = state.find(list);
    const auto* array = names ? names->if_array() : nullptr;
    if (!array || array->empty())
        return true;
    for (const auto& name : *array) {
        if (const auto* text = name.if_string(); text && *text == user)
            return true;
    }
    return false;
}

// The records member, which must be an object.
Result<json::Value*> records_of(json::Value& state)
{
    // The pointer leads into the state itself, so a change made through it is a change to the
    // site. It must not be kept beyond the request.
    auto* records = state.is_object() ? state.as_object().find("records") : nullptr;
    if (!records || !records->is_object())
        return std::unexpected(SimError::make(protocol::ErrorCode::invalid, "site records must be an object"));
    return records;
}

// Handles one record by key. The reader check has already been made in handle, so GET needs no
// further permission. The writer check comes before the method is looked at, so a user who may not
// write gets 403 even for an unsupported method. The key is used as it stands in the path, without
// decoding: "a b" in an absolute URL arrives, and is stored, as "a%20b".
Result<HttpResponse> record_request(json::Value& state, const sdk::ServiceContext& context,
    const protocol::HttpRequest& request, std::string_view key)
{
    // 1. A key is one path segment.
    if (key.empty() || key.contains('/'))
        return error(404, "record not found");

    // 2. Only writers change records.
    if (request.method != "GET" && !allowed_by(state, "writers", context.actor))
        return error(403, "site write denied");

    // 3. By method.
    auto& records = HV_TRY(records_of(state))->as_object();
    if (request.method == "GET") {
        const auto* value = records.find(key);
        if (!value)
            return error(404, "record not found");
        return HttpResponse::json(200, *value);
    }
    if (request.method == "PUT" || request.method == "POST") {
        // An empty body reads as {}, so a PUT without content stores an empty object rather than
        // failing.
        auto value = service_common::body(request);
        if (!value)
            return error(400, "malformed request body");
        // Has to be asked before the insert, after which the key is always present. A new key
        // answers 201 and an existing one 200.
        bool replaced = records.contains(key);
        // Built before the insert for two reasons: the value is moved away below, and a failure
        // here returns with the records unchanged.
        auto answer = HV_TRY(HttpResponse::json(replaced ? 200 : 201, *value));
        records.insert_or_assign(std::string(key), std::move(*value));
        return answer;
    }
    if (request.method == "DELETE") {
        // Deleting the same key twice gives 204 and then 404.
        if (!records.erase(key))
            return error(404, "record not found");
        return HttpResponse::text(204, "");
    }
    return error(405, "method not allowed");
}

// Lists the records as a native page or an HTML definition list, depending on the site's format.
// Both print values as JSON, so a record k holding the string x appears as "x" with its quotes.
Result<HttpResponse> records_page(json::Value& state)
{
    const auto& records = HV_TRY(records_of(state))->as_object();
    auto format = HV_TRY(service_common::variant(state, "format", formats));
    if (format == "page") {
        protocol::Elements elements { service_common::heading("records", "Shared records") };
        for (const auto& [key, value] : records) {
            elements.push_back(protocol::PageElement { protocol::PageElement::Text {
                .id = "record-" + key,
                .text = key + ": " + json::to_text(value),
            } });
        }
        return service_common::page("Records", std::move(elements));
    }

    using namespace service_common::html;
    Html list = el("dl").attr("id", "records-list");
    for (const auto& [key, value] : records) {
        // The term and its value get separate ids: key k gives record-k and record-k-value.
        list = std::move(list)
                   .child(el("dt").attr("id", "record-" + key).text(key))
                   .child(el("dd").attr("id", "record-" + key + "-value").text(json::to_text(value)));
    }
    Document document = Document("Records").lang("en").stylesheet(records_stylesheet);
    document.body.push_back(el("h1").attr("id", "records").text("Shared records"));
    document.body.push_back(std::move(list));
    return page(document);
}

Result<HttpResponse> asset_answer(const json::Value& asset)
{
    const auto* content_type = asset.find("content_type");
    std::string type = content_type && content_type->is_string() ? content_type->as_string() : "application/octet-stream";
    Bytes body;
    // Bytes win when an asset has both bytes and json. With neither, the default value is written
    // and the body is the text null.
    if (const auto* bytes = asset.find("bytes")) {
        body = HV_TRY(read_bytes(*bytes));
    } else {
        const auto* value = asset.find("json");
        body = to_bytes(json::to_text(value ? *value : json::Value()));
    }
    return HttpResponse { .status = 200, .headers = { { "content-type", std::move(type) } }, .body = std::move(body) };
}

Result<HttpResponse> page_answer(const json::Value& state, const json::Value& stored)
{
    // The stored page is read before the format is looked at, so a malformed page fails in both
    // formats.
    auto page = HV_TRY(protocol::Page::from_value(stored));
    auto format = HV_TRY(service_common::variant(state, "format", formats));
    if (format == "page")
        return HttpResponse::page(page);
    return service_common::html::HtmlResponse::make(web::page::to_document(page));
}

} // namespace

Result<HttpResponse> StaticSite::handle(json::Value& state, const sdk::ServiceContext& context,
    const protocol::HttpRequest& request) const
{
    // 1. Only readers get anything.
    if (!allowed_by(state, "readers", context.actor))
        return error(403, "site read denied");

    // 2. The records API.
    auto path = service_common::path(request);
    if (path == records_path) {
        if (request.method != "GET")
            return error(405, "method not allowed");
        return HttpResponse::json(200, *HV_TRY(records_of(state)));
    }
    // Must come before the GET check below, since this branch also takes PUT, POST and DELETE.
    if (path.starts_with(record_prefix))
        return record_request(state, context, request, std::string_view(path).substr(record_prefix.size()));

    // 3. Everything else is read only: the records list, then assets, pages and files.
    if (request.method != "GET")
        return error(405, "method not allowed");
    if (path == "/records")
        return records_page(state);
    // The whole path, leading slash included, is the key. The outer find guards against a state
    // without the member; an asset hides a page or file stored under the same path.
    if (const auto* asset = state.find("assets") ? state.find("assets")->find(path) : nullptr)
        return asset_answer(*asset);
    if (const auto* page = state.find("pages") ? state.find("pages")->find(path) : nullptr)
        return page_answer(state, *page);
    // Two layers come back: HV_TRY passes on a failure to read the file, and an empty optional
    // means that no file matched, which becomes the 404.
    auto file = HV_TRY(serve_file(state, path));
    if (!file)
        return error(404, "page not found");
    return std::move(*file);
}

} // namespace hv::service_static_site
