// The static site host (service kind "static-site"): files, assets and native pages
// seeded by the world definition, served by path, and shared key-value records that
// clients list and change through "/api/records".
//
// State: the seed object itself with "pages", "records", "assets" and "files" made
// present, plus the optional "format" ("html" or "page": how pages and the records list
// are answered), "readers" and "writers" (lists of user names). Without "readers"
// everybody may read, without "writers" everybody may change records: worlds are open
// unless their author closes them. Requests change only "records".
#pragma once

#include <optional>
#include <string_view>

#include "hv/json/value.hpp"
#include "hv/protocol/http.hpp"
#include "hv/sdk/service.hpp"

namespace hv::service_static_site {

class StaticSite final : public sdk::Service {
public:
    std::string_view kind() const override { return "static-site"; }
    std::uint32_t version() const override { return 1; }

    // Checks the seed (null is an empty site) and makes its four content members
    // present. Fails with code "invalid" on the first malformed member or entry, or
    // "serialization" for a page or asset bytes that do not read.
    protocol::Result<json::Value> initialize(json::Value seed, const sdk::ServiceContext& context) const override;

    // The read gate, then the records API ("/api/records" and "/api/records/{key}"),
    // the records list ("/records"), and assets, pages and files by path.
    protocol::Result<protocol::HttpResponse> handle(json::Value& state, const sdk::ServiceContext& context,
        const protocol::HttpRequest& request) const override;
};

// The media type of a path, from the ASCII-case-folded text after its last ".";
// "application/octet-stream" for anything not in the table.
std::string_view content_type_of(std::string_view path);

// The file at the path ("{path}index.html" for a path ending in "/"), a 301 to
// "{path}/" when only "{path}/index.html" exists, or nothing. File bytes that do not
// read fail with code "serialization".
protocol::Result<std::optional<protocol::HttpResponse>> serve_file(const json::Value& state, std::string_view path);

} // namespace hv::service_static_site
