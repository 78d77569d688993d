/*
 * Checks the JSON seed of a site and completes it into the state that requests are served from,
 * and picks a media type from a path's extension. The seed moves through initialize by value: its
 * shape is settled first, then the format word, and then the check helpers walk pages, assets and
 * files without changing them. The first failure ends the run, so this order decides which error a
 * caller sees. Members with other names stay in the state.
 */
#include "hv/service_static_site/static_site.hpp"

#include <array>

#include "bytes.hpp"
#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/protocol/page.hpp"
#include "hv/service_common/seed.hpp"

namespace hv::service_static_site {

namespace {

using protocol::SimError;

// The order shows in errors: a seed with files [] and pages 5 is refused for its pages.
constexpr std::array<std::string_view, 4> content_members = { "pages", "records", "assets", "files" };
constexpr std::array<std::string_view, 2> formats = { "html", "page" };

SimError invalid(std::string message) { return SimError::make(protocol::ErrorCode::invalid, std::move(message)); }

bool is_absolute(std::string_view path) { return path.starts_with('/'); }

protocol::Result<void> check_pages(const json::Object& pages)
{
    for (const auto& [path, value] : pages) {
        if (!is_absolute(path))
            return std::unexpected(invalid("page paths must be absolute"));
        // The parsed page serves only this check; the state keeps the JSON as given. Reading comes
        // before the version test, so a page without a title fails with the reader's own error.
        auto page = HV_TRY(protocol::Page::from_value(value));
        if (page.version != 1)
            return std::unexpected(invalid("unsupported native page version"));
    }
    return {};
}

protocol::Result<void> check_assets(const json::Object& assets)
{
    for (const auto& [path, value] : assets) {
        const auto* asset = value.if_object();
        const auto* content_type = value.find("content_type");
        const auto* bytes = value.find("bytes");
        // Only the presence of json is tested, so a json member that is null is enough.
        if (!is_absolute(path) || !asset || asset->empty() || !content_type || !content_type->is_string()
            || (!bytes && !value.find("json")))
            return std::unexpected(invalid("assets need absolute paths, content_type and json or bytes"));
        // Bytes are read even when json is there too, so [300] fails at seeding and not at the
        // first request.
        if (bytes) {
            HV_TRY(read_bytes(*bytes));
        }
    }
    return {};
}

bool is_file_entry(const json::Value& value)
{
    if (value.is_string())
        return true;
    if (!value.is_object())
        return false;
    // A string text settles the matter and bytes beside it go unread: text "x" with bytes [300]
    // passes.
    if (const auto* text = value.find("text"); text && text->is_string())
        return true;
    const auto* bytes = value.find("bytes");
    // The reader's error is dropped here; check_files answers with its general message instead.
    return bytes && read_bytes(*bytes).has_value();
}

protocol::Result<void> check_files(const json::Object& files)
{
    for (const auto& [path, value] : files) {
        if (!is_absolute(path) || path.ends_with('/'))
            return std::unexpected(invalid("file paths must be absolute and name a file"));
        if (!is_file_entry(value))
            return std::unexpected(invalid("files are a string, or an object with text or bytes"));
    }
    return {};
}

} // namespace

protocol::Result<json::Value> StaticSite::initialize(json::Value seed, const sdk::ServiceContext&) const
{
    // 1. The site is an object; null is an empty one.
    if (seed.is_null())
        seed = json::Object {};
    if (!seed.is_object())
        return std::unexpected(invalid("static-site state must be an object"));

    // 2. The four content members are objects, present from now on.
    seed = HV_TRY(service_common::shape(std::move(seed), content_members, {}));
    // shape has already refused members of another type, so only absent ones are filled in, and
    // the lookups below can use their results without a null check.
    for (auto name : content_members) {
        if (!seed.find(name))
            seed.as_object().insert_or_assign(std::string(name), json::Object {});
    }

    // 3. The format word, left as it is (an absent one stays absent).
    HV_TRY(service_common::variant(seed, "format", formats));

    // 4. Pages, assets and files, each in path order.
    HV_TRY(check_pages(seed.find("pages")->as_object()));
    HV_TRY(check_assets(seed.find("assets")->as_object()));
    HV_TRY(check_files(seed.find("files")->as_object()));
    return seed;
}

// The returned view points into static data, so it stays valid after the path is gone.
std::string_view content_type_of(std::string_view path)
{
    // The text after the last dot; a dot in a folder name leaves a "/" in it, which
    // matches nothing.
    struct Type {
        std::string_view extension;
        std::string_view media_type;
    };
    static constexpr Type types[] = {
        { "js", "text/javascript; charset=utf-8" },
        { "mjs", "text/javascript; charset=utf-8" },
        { "css", "text/css; charset=utf-8" },
        { "htm", "text/html; charset=utf-8" },
        { "html", "text/html; charset=utf-8" },
        { "txt", "text/plain; charset=utf-8" },
        { "md", "text/plain; charset=utf-8" },
        { "json", "application/json" },
        { "xml", "application/xml" },
        { "png", "image/png" },
        { "jpg", "image/jpeg" },
        { "jpeg", "image/jpeg" },
        { "gif", "image/gif" },
        { "svg", "image/svg+xml" },
        { "ico", "image/x-icon" },
        { "webp", "image/webp" },
        { "woff", "font/woff" },
        { "woff2", "font/woff2" },
        { "ttf", "font/ttf" },
    };
    // Without a dot the whole path is compared, so "/README" becomes "/readme" and matches
    // nothing. "/a.tar.GZ" gives "gz", which is not in the table, and a final dot gives an empty
    // extension.
    auto dot = path.rfind('.');
    auto extension = ascii::to_lower(dot == std::string_view::npos ? path : path.substr(dot + 1));
    for (const auto& type : types) {
        if (type.extension == extension)
            return type.media_type;
    }
    return "application/octet-stream";
}

} // namespace hv::service_static_site
