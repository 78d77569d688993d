#include "hv/service_static_site/static_site.hpp"

#include "bytes.hpp"
#include "hv/base/try.hpp"

namespace hv::service_static_site {

protocol::Result<std::optional<protocol::HttpResponse>> serve_file(const json::Value& state, std::string_view path)
{
    // 1. No files, no answer.
    const auto* files = state.find("files");
    if (!files || !files->is_object())
        return std::nullopt;

    // 2. A folder is its index file; a folder asked without its slash is sent to it.
    std::string key(path);
    if (key.ends_with('/'))
        key += "index.html";
    const auto* entry = files->find(key);
    if (!entry) {
        if (!path.ends_with('/') && files->find(std::string(path) + "/index.html")) {
            return protocol::HttpResponse {
                .status = 301,
                .headers = { { "location", std::string(path) + "/" } },
                .body = {},
            };
        }
        return std::nullopt;
    }

    // 3. The body: a string entry's text, or an object's text, else its bytes.
    Bytes body;
    if (const auto* text = entry->if_string()) {
        body = to_bytes(*text);
    } else if (entry->is_object()) {
        if (const auto* text = entry->find("text"); text && text->is_string()) {
            body = to_bytes(text->as_string());
        } else if (const auto* bytes = entry->find("bytes")) {
            body = HV_TRY(read_bytes(*bytes));
        }
    } else {
        return std::nullopt;
    }

    // 4. The entry's own media type, else the one its name gives.
    std::string content_type(content_type_of(key));
    if (const auto* own = entry->find("content_type"); own && own->is_string())
        content_type = own->as_string();
    return protocol::HttpResponse { .status = 200, .headers = { { "content-type", std::move(content_type) } }, .body = std::move(body) };
}

} // namespace hv::service_static_site
