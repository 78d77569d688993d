/*
 * Turns a window's state into JSON and back, and into digests that tell whether it changed. A
 * history entry is handled by hand because its content sits among its other members, under the key
 * "page" or "document"; the tab, window and console records are declared as field tables. The text
 * reader and the value reader share the helpers that track and read members, and both refuse
 * documents. The digests run the same entry writer into a digest sink, so a change to the written
 * form changes the fingerprints too.
 */
#include "hv/browser/browser_state.hpp"

#include "hv/json/record.hpp"
#include "hv/network/origin.hpp"
#include "hv/protocol/json_digest.hpp"

namespace hv::browser {

namespace {

bool is_zero(const std::uint64_t& n) { return n == 0; }
// The omit_if test for the search_engine field; only text exactly equal to the default template
// counts.
bool is_default_search_engine(const std::string& s) { return s == default_search_engine(); }

// The order matters: json_read stores an index into this array and takes 0 as a page and 1 as a
// document.
constexpr std::string_view content_names[] = { "page", "document" };

bool names_content(std::string_view key) { return key == content_names[0] || key == content_names[1]; }

// Members of an entry read as they come; the content waits for the closing brace.
struct EntrySeen {
    bool url = false, status = false, images = false, image_errors = false, refresh = false;
};

// Null means the key is no plain member: either a content name or an unknown key, which the
// callers then tell apart. The pointer leads into the caller's own EntrySeen, so setting the flag
// there is what makes a second occurrence a duplicate.
bool* seen_flag(EntrySeen& seen, std::string_view key)
{
    if (key == "url")
        return &seen.url;
    if (key == "status")
        return &seen.status;
    if (key == "images")
        return &seen.images;
    if (key == "image_errors")
        return &seen.image_errors;
    if (key == "refresh")
        return &seen.refresh;
    return nullptr;
}

// Source binds both to the text reader, passed as an lvalue, and to the temporary value reader
// that j.at gives. The last branch takes whatever is left as "refresh", so call this only with a
// key seen_flag knows; a new member needs a branch in both functions.
template <typename Source>
void read_entry_member(Source&& source, std::string_view key, HistoryEntry& v)
{
    if (key == "url")
        json::Codec<std::string>::read(source, v.url);
    else if (key == "status")
        json::Codec<std::uint16_t>::read(source, v.status);
    else if (key == "images")
        json::Codec<ImageMap>::read(source, v.images);
    else if (key == "image_errors")
        json::Codec<StringMap>::read(source, v.image_errors);
    else
        json::Codec<std::optional<Refresh>>::read(source, v.refresh);
}

// The message that refuses an entry once all its members were seen, or empty.
std::string missing_entry_member(const EntrySeen& seen)
{
    // Only url and status are required, and url is reported first when both are absent. When
    // images, image_errors or refresh is absent, the entry keeps what it held before the read.
    if (!seen.url)
        return "missing field `url`";
    if (!seen.status)
        return "missing field `status`";
    return {};
}

constexpr std::string_view no_content = "no variant of enum Content found in flattened data";

} // namespace

namespace {

// How an entry's images are written: in full, or each as its asset's digest.
enum class ImageForm : bool { Full, Digests };

void write_images(json::Writer& w, const ImageMap& images, ImageForm form)
{
    if (form == ImageForm::Full)
        return json::Codec<ImageMap>::write(w, images);
    // The keys stay as they are and each asset shrinks to one number, so a replaced picture shows
    // up through its digest without its whole JSON being written again.
    w.begin_object();
    for (const auto& [key, asset] : images) {
        w.key(key);
        w.number(asset->json_digest());
    }
    w.end_object();
}

// The members go out in a fixed order, which the digests depend on and json_value repeats. Change
// one and the other must follow.
void write_entry(json::Writer& w, const HistoryEntry& v, ImageForm form)
{
    w.begin_object();
    w.key("url");
    w.string(v.url);
    if (auto* page = std::get_if<protocol::Page>(&v.content)) {
        w.key("page");
        json::Codec<protocol::Page>::write(w, *page);
    } else {
        w.key("document");
        (*std::get<DocumentHolder>(v.content)).write_json(w);
    }
    w.key("status");
    w.number(std::uint64_t { v.status });
    w.key("images");
    write_images(w, v.images, form);
    w.key("image_errors");
    json::Codec<StringMap>::write(w, v.image_errors);
    // No refresh means no key at all, rather than a key with an empty value.
    if (v.refresh) {
        w.key("refresh");
        json::Codec<Refresh>::write(w, *v.refresh);
    }
    w.end_object();
}

} // namespace

void json_write(json::Writer& w, const HistoryEntry& v) { write_entry(w, v, ImageForm::Full); }

// Read in one pass. The first "page" or "document" member is the content: a page is read
// where it stands (so a page nested as deep as pages may go still reads), a document is
// refused once the entry's required members are known to be there.
void json_read(json::TextReader& r, HistoryEntry& v)
{
    // Anything but an object is refused before the reader enters it.
    if (r.peek() != '{')
        r.fail_invalid_type("struct HistoryEntry");
    r.enter();
    EntrySeen seen;
    int content = -1; // index into content_names
    bool first = true;
    std::string_view key;
    std::string scratch;
    while (r.next_key(first, key, scratch)) {
        if (bool* flag = seen_flag(seen, key)) {
            // The duplicate is refused before its value is read, so the first value is never
            // overwritten.
            if (*flag)
                r.fail_here(json::duplicate_field(key));
            *flag = true;
            // The key is only a view that next_key filled in, so the name is copied before the
            // reader moves on to the value.
            std::string name(key);
            r.colon();
            read_entry_member(r, name, v);
        } else if (content < 0 && names_content(key)) {
            // Once content is set this branch is closed, and later content members fall through to
            // the skipping branch. With "page" first and "document" second the entry reads as a
            // page; the other way round it is refused at the end.
            content = key == content_names[0] ? 0 : 1;
            r.colon();
            if (content == 0) {
                protocol::Page page;
                json::Codec<protocol::Page>::read(r, page);
                v.content = std::move(page);
            } else {
                // The value still has to be consumed for the next key to be found; the refusal
                // itself waits for the checks below.
                r.skip_value();
            }
        } else {
            r.colon();
            r.skip_value();
        }
    }
    r.leave();
    // The order of these checks decides which message wins: a document entry without a url reports
    // the missing url, not the document.
    if (auto missing = missing_entry_member(seen); !missing.empty())
        r.fail_here(std::move(missing));
    if (content < 0)
        r.fail_here(std::string(no_content));
    if (content == 1)
        r.fail_here(std::string(documents_unavailable));
}

// Reads the same shape from a parsed value. Here the page is read last, after the required members
// are checked, so an entry with both a broken page and no url reports the url, whereas json_read
// meets the broken page first.
void json_read_value(json::ValueReader j, HistoryEntry& v)
{
    const json::Object* object = j->if_object();
    if (!object)
        json::fail("invalid type: " + json::describe(*j) + ", expected struct HistoryEntry");
    EntrySeen seen;
    // Points into the object being read and marks the first content member; later ones are
    // ignored, as in json_read.
    const json::Value* content = nullptr;
    bool document = false;
    for (const auto& [key, value] : *object) {
        if (bool* flag = seen_flag(seen, key)) {
            if (*flag)
                json::fail(json::duplicate_field(key));
            *flag = true;
            read_entry_member(j.at(value), key, v);
        } else if (!content && names_content(key)) {
            content = &value;
            document = key == content_names[1];
        }
    }
    if (auto missing = missing_entry_member(seen); !missing.empty())
        json::fail(std::move(missing));
    if (!content)
        json::fail(std::string(no_content));
    // Must precede the page read below, which would otherwise take the document's value for a
    // page.
    if (document)
        json::fail(std::string(documents_unavailable));
    protocol::Page page;
    json::Codec<protocol::Page>::read(j.at(*content), page);
    v.content = std::move(page);
}

// Builds as a value what write_entry writes as text with full images: the same members in the same
// order, with refresh left out when absent.
json::Value json_value(const HistoryEntry& v)
{
    std::vector<json::Member> members;
    members.push_back({ "url", json::Value(v.url) });
    if (auto* page = std::get_if<protocol::Page>(&v.content))
        members.push_back({ "page", json::Codec<protocol::Page>::to_value(*page) });
    else
        members.push_back({ "document", (*std::get<DocumentHolder>(v.content)).json_value() });
    members.push_back({ "status", json::Codec<std::uint16_t>::to_value(v.status) });
    members.push_back({ "images", json::Codec<ImageMap>::to_value(v.images) });
    members.push_back({ "image_errors", json::Codec<StringMap>::to_value(v.image_errors) });
    if (v.refresh)
        members.push_back({ "refresh", json::Codec<Refresh>::to_value(*v.refresh) });
    return json::Value(json::Object::from_members(std::move(members)));
}

bool operator==(const HistoryEntry& a, const HistoryEntry& b)
{
    // The url is compared first, so entries for different addresses part before content and images
    // are looked at.
    return a.url == b.url && a.content == b.content && a.status == b.status && a.images == b.images
        && a.image_errors == b.image_errors && a.refresh == b.refresh;
}

HV_JSON_RECORD(ConsoleEntry, "ConsoleEntry",
    field("level", &ConsoleEntry::level),
    field("text", &ConsoleEntry::text))

HV_JSON_RECORD(Tab, "Tab",
    field("history", &Tab::history),
    field("position", &Tab::position).number_named("usize"),
    field("focused", &Tab::focused).required_in_array(),
    field("fields", &Tab::fields),
    field("scroll_y", &Tab::scroll_y),
    field("scroll_x", &Tab::scroll_x).or_default().omit_if_empty(),
    field("id", &Tab::id).or_default().omit_if(is_zero),
    field("console", &Tab::console).or_default().omit_if_empty(),
    field("session_storage", &Tab::session_storage).or_default().omit_if_empty(),
    field("entropy", &Tab::entropy).omit_if_absent())

HV_JSON_RECORD(BrowserState, "BrowserState",
    field("tabs", &BrowserState::tabs),
    field("active", &BrowserState::active).number_named("usize"),
    field("storage", &BrowserState::storage),
    field("cookies", &BrowserState::cookies),
    field("pending", &BrowserState::pending).required_in_array(),
    field("image_cache", &BrowserState::image_cache).or_default(),
    field("zoom", &BrowserState::zoom).or_default().omit_if_empty(),
    field("clock", &BrowserState::clock).or_default().omit_if(is_zero),
    field("entropy_seed", &BrowserState::entropy_seed).or_default().omit_if(is_zero),
    field("entropy_scope", &BrowserState::entropy_scope).or_default().omit_if_empty(),
    field("viewport", &BrowserState::viewport).omit_if_absent(),
    field("next_tab_id", &BrowserState::next_tab_id).or_default().omit_if(is_zero),
    field("search_engine", &BrowserState::search_engine).or_default().omit_if(is_default_search_engine))

std::string BrowserState::cookie_header(const network::Url& url) const
{
    // Cookies are kept per serialized origin, that is scheme, host and port, so those stored under
    // http are not found for the https address of the same host. An origin without cookies gives
    // an empty header.
    auto found = cookies.find(network::origin_of(url).serialize());
    if (found == cookies.end())
        return {};
    // The qualifier is needed: inside the member, the plain name would find the member itself and
    // not the free function that filters by path and scheme.
    return browser::cookie_header(found->second, url);
}

void write_window_map(json::Writer& writer, const WindowMap& windows) { json::Codec<WindowMap>::write(writer, windows); }

std::string window_map_json(const WindowMap& windows) { return json::to_text(windows); }

std::expected<WindowMap, json::Error> read_window_map(std::string_view text) { return json::from_text<WindowMap>(text); }

void write_fingerprint(Digest& digest, const HistoryEntry& entry) { protocol::write_json_digest(digest, entry); }

void write_fingerprint(Digest& digest, const ImageMap& images) { protocol::write_json_digest(digest, images); }

namespace {

// Writes a tab as [[entries], position, focused, fields]. The values carry no keys, so their order
// alone gives them meaning. The tab's scroll offsets, console and session storage are not part of
// it.
void write_tab_view(json::Writer& w, const Tab& tab, ImageForm form)
{
    w.begin_array();
    w.begin_array();
    for (const HistoryEntry& entry : tab.history)
        write_entry(w, entry, form);
    w.end_array();
    w.number(std::uint64_t { tab.position });
    json::Codec<std::optional<std::string>>::write(w, tab.focused);
    json::Codec<StringMap>::write(w, tab.fields);
    w.end_array();
}

// Makes two separate digests, so that vertical scrolling alone changes only the scroll part. The
// view covers [[tabs], active, zoom, pending]; cookies, storage and scroll_x enter neither digest.
WindowFingerprint fingerprint_window(const BrowserState& state, ImageForm form)
{
    WindowFingerprint out;
    {
        Digest digest;
        protocol::DigestSink sink(digest);
        json::Writer w(sink);
        w.begin_array();
        w.begin_array();
        for (const Tab& tab : state.tabs)
            write_tab_view(w, tab, form);
        w.end_array();
        w.number(std::uint64_t { state.active });
        json::Codec<std::map<std::string, std::uint16_t>>::write(w, state.zoom);
        json::Codec<std::optional<protocol::HttpRequest>>::write(w, state.pending);
        w.end_array();
        // The writer may still hold text, so it is flushed into the sink before the digest is
        // finished; without this the end of the JSON could be missing from it.
        w.flush();
        out.view = digest.finish();
    }
    {
        Digest digest;
        protocol::DigestSink sink(digest);
        json::Writer w(sink);
        // One number per tab in tab order: two tabs at 0 and 240 give [0,240].
        w.begin_array();
        for (const Tab& tab : state.tabs)
            w.number(std::int64_t { tab.scroll_y });
        w.end_array();
        w.flush();
        out.scroll = digest.finish();
    }
    return out;
}

} // namespace

WindowFingerprint window_fingerprint(const BrowserState& state) { return fingerprint_window(state, ImageForm::Full); }

// Compare its result only with others from this function: as soon as an entry has images, the view
// digest differs from the one window_fingerprint gives for the same window. The scroll digest is
// the same in both.
WindowFingerprint window_change_fingerprint(const BrowserState& state) { return fingerprint_window(state, ImageForm::Digests); }

} // namespace hv::browser
