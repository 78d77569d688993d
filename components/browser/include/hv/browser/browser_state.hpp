// The state of one browser window: its tabs with their history of visited pages, the
// window's cookies, local storage, decoded-image cache, per-site zoom, window size, the
// clock and seed lent to page scripts and the address-bar search template. Plain data:
// it is made in its default form, copied (sharing its immutable images), written as
// compact JSON and read back; its fingerprint is that same text fed to a Digest.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "hv/base/digest.hpp"
#include "hv/base/shared.hpp"
#include "hv/browser/cookie.hpp"
#include "hv/browser/refresh.hpp"
#include "hv/browser/url_policy.hpp"
#include "hv/determinism/determinism.hpp"
#include "hv/json/forward.hpp"
#include "hv/network/url.hpp"
#include "hv/protocol/http.hpp"
#include "hv/protocol/image_asset.hpp"
#include "hv/protocol/page.hpp"
#include "hv/protocol/sim_error.hpp"
#include "hv/scene/scene.hpp"

namespace hv::browser {

using protocol::ImageAsset;
// Decoded images by cache key or element id. Assets are immutable and shared: copies of
// a map (and of a state) hold the same asset objects.
using ImageMap = std::map<std::string, Shared<ImageAsset>>;

// An HTML document shown by a history entry: the seam through which the web engine's
// documents join. No document is read from JSON yet, so no entry holds one.
class WebDocument {
public:
    virtual ~WebDocument() = default;
    virtual std::unique_ptr<WebDocument> copy() const = 0;
    virtual void write_json(json::Writer& writer) const = 0;
    virtual json::Value json_value() const = 0;
    virtual bool equals(const WebDocument& other) const = 0;
};

// Owns one WebDocument; copying the holder copies the document.
class DocumentHolder {
public:
    explicit DocumentHolder(std::unique_ptr<WebDocument> document) : m_document(std::move(document)) { }
    DocumentHolder(const DocumentHolder& other) : m_document(other.m_document->copy()) { }
    DocumentHolder(DocumentHolder&&) noexcept = default;
    DocumentHolder& operator=(const DocumentHolder& other)
    {
        if (this != &other)
            m_document = other.m_document->copy();
        return *this;
    }
    DocumentHolder& operator=(DocumentHolder&&) noexcept = default;

    const WebDocument& operator*() const { return *m_document; }
    WebDocument& operator*() { return *m_document; }
    friend bool operator==(const DocumentHolder& a, const DocumentHolder& b) { return a.m_document->equals(*b.m_document); }

private:
    std::unique_ptr<WebDocument> m_document;
};

// What an entry shows: a native page or an HTML document. In JSON the alternative is a
// member of the entry itself, "page" or "document".
using Content = std::variant<protocol::Page, DocumentHolder>;

inline constexpr std::string_view documents_unavailable = "HTML documents are not available in this world yet";

// One visited page of a tab's history.
struct HistoryEntry {
    std::string url;
    Content content;
    std::uint16_t status = 0;
    ImageMap images;                               // a native page's images by element id
    std::map<std::string, std::string> image_errors; // error codes of images that failed
    std::optional<Refresh> refresh;
};
// JSON: {"url", "page" or "document", "status", "images", "image_errors"}, then "refresh"
// when there is one.
HV_JSON_DECLARE(HistoryEntry);

// A console line of a tab's page scripts or a browser notice.
struct ConsoleEntry {
    std::string level;
    std::string text;
};
HV_JSON_DECLARE(ConsoleEntry);

using StringMap = std::map<std::string, std::string>;

// The caller's fetch function: sends one request (a copy of it) and returns the answer,
// or the SimError that ended the exchange. Called synchronously, once per request; the
// browser never reaches the network any other way.
using Fetch = std::function<protocol::Result<protocol::HttpResponse>(protocol::HttpRequest)>;

// How a page load commits and fetches. `replace`: the new entry takes the current one's
// place. `refetch_images`: a native page's images are fetched again rather than taken
// from the cache. `dns_error_page`: when false, a fetch failing with "dns" is returned
// without committing the error page.
struct LoadOptions {
    bool replace = false;
    bool refetch_images = false;
    bool dns_error_page = true;
};

// Whether an image may come from the window's cache or must be fetched anew.
enum class ImageSource : bool { cache_first, refetch };

// The images of a native page by element id, and the error codes of those that failed.
struct LoadedImages {
    ImageMap images;
    StringMap errors;
};

struct Tab {
    std::vector<HistoryEntry> history;
    std::size_t position = 0;           // the current entry, none when not below history's size
    std::optional<std::string> focused; // the focused control of the current entry
    StringMap fields;                   // form values of the current entry by control id
    std::int32_t scroll_y = 0;
    std::map<std::string, std::int32_t> scroll_x; // offsets of horizontally scrolled rows
    std::uint64_t id = 0;
    std::vector<ConsoleEntry> console;
    std::map<std::string, StringMap> session_storage; // by origin
    std::optional<determinism::Determinism> entropy;
};
HV_JSON_DECLARE(Tab);

struct BrowserState {
    std::vector<Tab> tabs = std::vector<Tab>(1);
    std::size_t active = 0;
    std::map<std::string, StringMap> storage;            // by origin
    std::map<std::string, std::vector<Cookie>> cookies;  // by origin, sorted by name, then path
    std::optional<protocol::HttpRequest> pending;        // the request being fetched
    ImageMap image_cache;                                // by image URL without fragment
    std::map<std::string, std::uint16_t> zoom;           // percent by site
    std::uint64_t clock = 0;                             // microseconds lent to page scripts
    std::uint64_t entropy_seed = 0;
    std::string entropy_scope;                           // empty: "browser"
    std::optional<std::pair<std::uint32_t, std::uint32_t>> viewport; // none: 1280 x 800
    std::uint64_t next_tab_id = 0;
    std::string search_engine = default_search_engine();

    // A deep copy whose image assets are shared with this state.
    BrowserState clone() const { return *this; }

    // Tabs. A new tab is appended, takes the next id and becomes active; its index is
    // returned. Switching to or closing an index past the last tab fails with
    // "not_found" / "tab". Closing the only tab leaves one fresh tab with id 0.
    std::size_t new_tab();
    protocol::Result<void> switch_tab(std::size_t index);
    protocol::Result<void> close_tab(std::size_t index);

    // Makes a loaded entry the active tab's current one: in place of the current entry
    // when `replace` is set and there is one, else after it, dropping the entries that
    // followed. The tab's form fields then start from the entry's own values.
    void commit(HistoryEntry entry, bool replace);

    // The active tab, and its current entry (none when its position is past its history).
    const Tab& active_tab() const;
    Tab& active_tab();
    const HistoryEntry* current_entry() const;

    // What the current entry shows; none without one, and none for the other kind.
    const std::string* url() const;
    std::optional<std::string> title() const;
    const protocol::Page* page() const;
    const WebDocument* document() const;
    WebDocument* document_mut();

    // Zoom. The site of the active tab is its current URL's scheme, "://" and authority
    // as written; none without an entry or without "://". The site's zoom is 100 unless
    // stored. The CSS viewport is the window size (1280 x 800 when unset) divided by the
    // zoom held to 10..500, rounded up, at least 1.
    std::optional<std::string> zoom_site() const;
    std::uint16_t site_zoom() const;
    std::pair<std::uint32_t, std::uint32_t> css_viewport() const;

    // Walks the zoom ladder "in" or "out" from the site's zoom, or "reset"s it to 100 (a
    // reset removes the site's entry); returns the new zoom. Fails with "invalid": "no page
    // to zoom" without a site, "unknown zoom step <direction>" for another direction.
    protocol::Result<std::uint16_t> step_zoom(std::string_view direction);
    // Sets the window size; a zero side becomes 1.
    void set_viewport(std::uint32_t width, std::uint32_t height);
    // The active tab drawn into a scene of `width` x `height`: a native page laid out at
    // the size divided by its zoom (held to 10..500), then scaled back up.
    scene::Scene scene(std::uint32_t width, std::uint32_t height) const;

    // `text` as a URL to load, resolved against the current page's address: only
    // credential-free http and https URLs pass (see browser::resolve). Changes nothing.
    protocol::Result<network::Url> resolve(std::string_view text) const;
    // Keeps `search_template`, or the default for a blank one.
    void set_search_engine(std::string_view search_template);

    // Form fields of the active tab. `fill` sets a control that the tab's fields hold
    // and focuses it ("not_found": "input <id>" for any other id); `text` appends to the
    // focused control ("invalid": "no focused input" without focus, "not_found": "input"
    // when the focus names no field). `has_input` tells whether the current page has an
    // input element of that id.
    protocol::Result<void> fill(const std::string& id, std::string value);
    protocol::Result<void> text(std::string_view typed);
    bool has_input(std::string_view id) const;

    // Sets a scroll offset of the active tab's page (raised to 0): "page" vertically, or
    // a horizontally scrolling row as "row:<id>". True when the offset changed; false
    // (and nothing stored) for any other pane, the page sideways, or a row the current
    // page does not have.
    bool scroll_pane(std::string_view pane, std::int32_t offset, bool horizontal);

    // The check of a restored state: every cached and every entry-held image valid and
    // within the per-image budget, the cache within its budget, every native page valid.
    // Fails with "invalid": "invalid or oversized RGBA image" or "image cache exceeds
    // budget", or with the page's own error. Changes nothing.
    protocol::Result<void> validate_assets() const;

    // Sets the active tab's fields to the initial values of its current entry's inputs
    // (a later input of the same id wins), with no focus and no scroll offsets.
    void reset_fields();

    // The "cookie" header for a request to `url`: the matching cookies stored for its
    // origin, as name=value joined by "; "; empty when none matches.
    std::string cookie_header(const network::Url& url) const;

    // ---- Loading through the caller's fetch function ----

    // Loads `request` into the active tab: resolved against the current page (only
    // credential-free http and https URLs pass), sent without its fragment and with the
    // cookies of its origin, every answer's cookie stored, up to 16 redirects followed
    // (303, and 301/302 after a POST, become a GET without body or content-type; an
    // "authorization" header stays within one origin). The final answer becomes a new
    // history entry by its media type. Fails with resolve's errors, "redirect_limit"
    // ("more than 16 redirects"), "invalid" for a location that is no URL, the errors of
    // a native page record, or the fetch function's error, after committing the error page
    // (but for "dns" without `dns_error_page`). `pending` holds the request only while
    // the fetch function runs.
    protocol::Result<void> request_with(protocol::HttpRequest request, const Fetch& fetch, LoadOptions options);

    // The text of a style sheet or another subresource at the absolute `url`: a GET with
    // the cookies of each hop, up to 8 redirects, a 2xx answer of at most 2 MiB whose media
    // type is not HTML, an image or a native page, decoded as UTF-8 with repairs. Nothing
    // in every other case; only `pending` changes, and ends empty.
    std::optional<std::string> fetch_text(std::string_view url, const Fetch& fetch);

    // The images of a native page's image elements, each source resolved against
    // `page_url` and loaded under the page's origin; failures are kept as error codes.
    LoadedImages load_images(const protocol::Elements& elements, const network::Url& page_url, const Fetch& fetch,
        ImageSource source);

    // One image, from the cache (keyed by the URL without its fragment) or fetched with
    // up to 8 redirects, decoded and cached within 16 MiB of pixels (the smallest keys
    // leave first). With a `page_url` (a native page's image) the image must be of the
    // page's origin and in the RGBA JSON form. Fails with "denied", "invalid",
    // "redirect_limit", "image_http", "image_format", the decoder's or the fetch
    // function's error.
    protocol::Result<Shared<ImageAsset>> load_image_from(network::Url url, const Fetch& fetch, ImageSource source,
        const network::Url* page_url);

    // Address-bar text: an address, a search, or a host guess over https whose "dns"
    // failure falls back to the search.
    protocol::Result<void> navigate(std::string_view input, const Fetch& fetch);
    // An address, absolute or relative to the current page, pushed as a new entry.
    protocol::Result<void> navigate_url(std::string_view address, const Fetch& fetch);
    // The current entry's address loaded again in its place, images fetched anew. Fails
    // with "invalid" / "empty tab" without a current entry.
    protocol::Result<void> reload(const Fetch& fetch);

    // ---- Actions on the active tab's page ----

    // Clicks the element `id`: a link loads its address against the page, a button,
    // form or element with an action performs it, an input takes the focus. Fails with
    // "not_found" / "element <id>" or "invalid" / "element is not interactive".
    protocol::Result<void> click(const std::string& id, const Fetch& fetch);
    // Presses a key: "Tab" moves the focus through the inputs, "Enter" submits the
    // focused input's form, "Backspace" removes the focused value's last character.
    // Fails with "invalid": "no focused input", "input has no form" or "unsupported
    // browser key <key>".
    protocol::Result<void> key(std::string_view key, const Fetch& fetch);
    // Sends a native element's action: its fields with the values of the inputs of the
    // form that holds `id` (or is it), "$name" values replaced by the input "name"'s
    // value, as a GET query or a form-encoded body.
    protocol::Result<void> perform(protocol::PageAction action, std::string_view id, const Fetch& fetch);
    // Filling and typing: on native pages (and empty tabs) as fill and text.
    protocol::Result<void> fill_with(const std::string& id, std::string value, const Fetch& fetch);
    protocol::Result<void> text_with(std::string_view typed, const Fetch& fetch);
    // Submits the form `id` (a native form by its own id only). Fails with "not_found" /
    // "form".
    protocol::Result<void> submit(const std::string& id, const Fetch& fetch);
    // Steps the active tab's history, fields reset for the entry arrived at. Fail with
    // "not_found" / "previous history entry" or "next history entry".
    protocol::Result<void> back(const Fetch& fetch);
    protocol::Result<void> forward(const Fetch& fetch);
    // Scrolls as scroll_pane does; scripted pages will take it as a scroll event.
    bool scroll_pane_with(std::string_view target, std::int32_t offset, bool horizontal, const Fetch& fetch);

private:
    // The final answer of a load at `page_url` (fragment included) made into the entry
    // that is committed.
    protocol::Result<void> show_response(protocol::HttpResponse response, network::Url page_url, const Fetch& fetch,
        LoadOptions options);
};
HV_JSON_DECLARE(BrowserState);

// The browser states of a machine session's windows, by window id; in JSON an object
// whose keys are the ids in decimal, in ascending numeric order.
using WindowMap = std::map<std::uint64_t, BrowserState>;
std::string window_map_json(const WindowMap& windows);
void write_window_map(json::Writer& writer, const WindowMap& windows);
std::expected<WindowMap, json::Error> read_window_map(std::string_view text);

// Fingerprint forms: the compact JSON text, streamed into the digest.
void write_fingerprint(Digest& digest, const HistoryEntry& entry);
void write_fingerprint(Digest& digest, const ImageMap& images);

// The two values that tell a window's visible state apart: the view value (each tab's
// history, position, focused and fields, then active, zoom and pending) and the scroll
// value (each tab's scroll_y).
struct WindowFingerprint {
    std::uint64_t view = 0;
    std::uint64_t scroll = 0;
    friend bool operator==(const WindowFingerprint&, const WindowFingerprint&) = default;
};
WindowFingerprint window_fingerprint(const BrowserState& state);

// The same pair for callers that only tell changes apart: each image of an entry enters
// as the digest of its own JSON text (ImageAsset::json_digest, kept by the shared asset)
// instead of its pixels, so a window holding megabytes of images is fingerprinted in
// microseconds once its assets know their digests. Equal states give equal values, and a
// change of any image, key or other member changes them; the values differ from
// window_fingerprint's.
WindowFingerprint window_change_fingerprint(const BrowserState& state);

} // namespace hv::browser
