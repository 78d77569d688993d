/*
 * Exercises the static site service from seed to response: seeds run through initialize, requests
 * through handle, while content_type_of and serve_file are called directly. Outcomes are mostly
 * flattened to one string, either a state's JSON text, a "code: message" error or a status with
 * headers and body, so that a table row can compare a whole result. The service object is const
 * and shared; what changes between requests lives in the state held by the Site helper, so the
 * order of requests within a test matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/json/codec.hpp"
#include "hv/service_static_site/static_site.hpp"

namespace {

using hv::json::Value;
using hv::protocol::Headers;
using hv::protocol::HttpRequest;
using hv::protocol::HttpResponse;
using hv::sdk::ServiceContext;
using hv::service_static_site::content_type_of;
using hv::service_static_site::serve_file;
using hv::service_static_site::StaticSite;

// A text that does not parse marks the test as failed but does not stop it; the caller goes on
// with a default Value.
Value json(std::string_view text)
{
    auto value = hv::json::parse(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : Value();
}

// A success gives "ok" whatever its value, so callers that care about the value print it
// themselves and come here only for errors.
template <typename T>
std::string shown_error(const hv::protocol::Result<T>& result)
{
    return result ? "ok" : result.error().code + ": " + result.error().message;
}

// Takes the state as an argument on each call, so tests can share it without seeing each other's
// records.
const StaticSite site;

// Spliced into seeds as raw text, so it must stay one complete JSON object.
constexpr const char* page_json = R"({"version":1,"title":"P","elements":[]})";

// Success is compared as JSON text, whose keys come out sorted: assets, files, pages, records,
// whatever order the seed used. Rows with two faults pin the order of the checks. For example,
// format "x" together with a relative page path reports the format.
TEST(StaticSite, SeedTable)
{
    struct Case {
        const char* name;
        // Some rows join in the page text at run time, so the seed is owned here rather than
        // pointed to.
        std::string seed;
        const char* expected; // the state, or the error
    };
    const std::string page(page_json);
    const Case cases[] = {
        { "null seed", "null", R"({"assets":{},"files":{},"pages":{},"records":{}})" },
        { "not an object", "[]", "invalid: static-site state must be an object" },
        { "unknown members and the format stay", R"({"format":"page","x":[1]})",
            R"({"assets":{},"files":{},"format":"page","pages":{},"records":{},"x":[1]})" },
        { "a format of another type passes", R"({"format":5})", R"({"assets":{},"files":{},"format":5,"pages":{},"records":{}})" },
        { "files an array", R"({"files":[]})", "invalid: files must be an object" },
        { "pages before files", R"({"files":[],"pages":5})", "invalid: pages must be an object" },
        { "records null", R"({"records":null})", "invalid: records must be an object" },
        { "format in capitals", R"({"format":"PAGE"})", "invalid: unknown format PAGE; expected one of html, page" },
        { "format before pages", R"({"format":"x","pages":{"p":1}})", "invalid: unknown format x; expected one of html, page" },
        { "a relative page path", R"({"pages":{"p":)" + page + "}}", "invalid: page paths must be absolute" },
        { "an empty page path", R"({"pages":{"":)" + page + "}}", "invalid: page paths must be absolute" },
        { "a page that does not read", R"({"pages":{"/p":{"version":1}}})", "serialization: missing field `title`" },
        { "page version 2", R"({"pages":{"/p":{"version":2,"title":"P"}}})", "invalid: unsupported native page version" },
        { "pages before assets", R"({"pages":{"/p":{"version":2,"title":"P"}},"assets":{"a":1}})", "invalid: unsupported native page version" },
        { "an asset with a relative path", R"({"assets":{"a":{"content_type":"t","json":1}}})",
            "invalid: assets need absolute paths, content_type and json or bytes" },
        { "an asset that is not an object", R"({"assets":{"/a":"x"}})", "invalid: assets need absolute paths, content_type and json or bytes" },
        { "an empty asset", R"({"assets":{"/a":{}}})", "invalid: assets need absolute paths, content_type and json or bytes" },
        { "an asset without content_type", R"({"assets":{"/a":{"json":1}}})", "invalid: assets need absolute paths, content_type and json or bytes" },
        { "an asset with a numeric content_type", R"({"assets":{"/a":{"content_type":1,"json":1}}})",
            "invalid: assets need absolute paths, content_type and json or bytes" },
        { "an asset without json or bytes", R"({"assets":{"/a":{"content_type":"t"}}})",
            "invalid: assets need absolute paths, content_type and json or bytes" },
        { "an asset with json null passes", R"({"assets":{"/a":{"content_type":"t","json":null}}})",
            R"({"assets":{"/a":{"content_type":"t","json":null}},"files":{},"pages":{},"records":{}})" },
        { "bytes [300] in an asset", R"({"assets":{"/a":{"content_type":"t","bytes":[300]}}})",
            "serialization: invalid value: integer `300`, expected u8" },
        { "assets before files", R"({"assets":{"/a":{}},"files":{"x":1}})", "invalid: assets need absolute paths, content_type and json or bytes" },
        { "a folder as a file", R"({"files":{"/docs/":"x"}})", "invalid: file paths must be absolute and name a file" },
        { "a relative file", R"({"files":{"docs":"x"}})", "invalid: file paths must be absolute and name a file" },
        { "a file of bytes passes", R"({"files":{"/docs/index.html":"<p>","/b":{"bytes":[72,105]},"/t":{"text":"x","bytes":[300]}}})",
            R"({"assets":{},"files":{"/b":{"bytes":[72,105]},"/docs/index.html":"<p>","/t":{"bytes":[300],"text":"x"}},"pages":{},"records":{}})" },
        { "bytes [300] in a file", R"({"files":{"/b":{"bytes":[300]}}})", "invalid: files are a string, or an object with text or bytes" },
        { "a file that is a number", R"({"files":{"/n":5}})", "invalid: files are a string, or an object with text or bytes" },
        { "a file whose text is a number", R"({"files":{"/n":{"text":5}}})", "invalid: files are a string, or an object with text or bytes" },
    };
    // The same bytes [300] end differently by place: an asset passes on the byte reader's
    // serialization error, while a file gets the general files message, because is_file_entry
    // keeps only whether the read worked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = site.initialize(json(c.seed), ServiceContext {});
        EXPECT_EQ(state ? hv::json::to_text(*state) : shown_error(state), c.expected);
    }
}

// The rows cover upper case (PNG, HTM), the last of several dots, a dot in a folder name and a
// final dot. An unknown, missing or empty extension falls back to application/octet-stream.
TEST(StaticSite, ContentTypeTable)
{
    struct Case {
        const char* path;
        const char* type;
    };
    static const Case cases[] = {
        { "/a.tar.GZ", "application/octet-stream" },
        { "/logo.PNG", "image/png" },
        { "/site.css", "text/css; charset=utf-8" },
        { "/README", "application/octet-stream" },
        { "/dir.d/file", "application/octet-stream" },
        { "/trailing.", "application/octet-stream" },
        { "/m.mjs", "text/javascript; charset=utf-8" },
        { "/i.HTM", "text/html; charset=utf-8" },
        { "/n.md", "text/plain; charset=utf-8" },
        { "/d.json", "application/json" },
        { "/p.jpeg", "image/jpeg" },
        { "/f.woff2", "font/woff2" },
        { "/v.svg", "image/svg+xml" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(content_type_of(c.path), c.type);
    }
}

// A site and the requests made to it, by a user.
struct Site {
    // Passed to handle on each request, so a record stored by one is there for the next. Tests
    // also edit it directly to reach states that seeding refuses.
    Value state;

    // The result is unwrapped without a check, so the seed must be one that initialize accepts.
    explicit Site(std::string_view seed) : state(*site.initialize(json(seed), ServiceContext {})) { }

    hv::protocol::Result<HttpResponse> request(std::string method, std::string path, std::string body = "",
        std::string user = "ann", std::string content_type = "application/json")
    {
        // The path is appended to the host as it stands, so a query such as ?x=1 is written as
        // part of it.
        HttpRequest request { .method = std::move(method), .url = "http://site.test" + path, .headers = {}, .body = hv::to_bytes(body) };
        // An empty body goes out without a content-type header, whatever content_type was passed.
        if (!body.empty())
            request.headers.emplace("content-type", std::move(content_type));
        // The user travels as the context's actor, which is the name the readers and writers lists
        // are matched against.
        return site.handle(state, ServiceContext { .actor = std::move(user) }, request);
    }
};

// "status content-type body", or the error.
std::string shown(const hv::protocol::Result<HttpResponse>& answer)
{
    if (!answer)
        return shown_error(answer);
    std::string out = std::to_string(answer->status);
    for (const auto& [name, value] : answer->headers)
        out += " " + name + "=" + value;
    // The space before the body is added even when the body is empty, so the expected text of a
    // 204 or a redirect ends in a space.
    return out + " " + hv::to_string(answer->body);
}

// Has a space at both ends to fit between status and body: "201" + json_type + "5" reads "201
// content-type=application/json 5".
const std::string json_type = " content-type=application/json ";

// The requests build on each other: the first PUT creates k and gives 201, the second finds it and
// gives 200, and DELETE gives 204 once and then 404. Records e and f are left for the refused
// requests further down.
TEST(StaticSite, RecordsApi)
{
    Site s("{}");
    EXPECT_EQ(shown(s.request("PUT", "/api/records/k", "5")), "201" + json_type + "5");
    EXPECT_EQ(shown(s.request("PUT", "/api/records/k", "5")), "200" + json_type + "5");
    EXPECT_EQ(shown(s.request("GET", "/api/records/k")), "200" + json_type + "5");
    // Form fields are stored as an object of strings, so a=1 becomes "1" and not the number 1, and
    // the keys come back sorted.
    EXPECT_EQ(shown(s.request("POST", "/api/records/f", "b=2&a=1", "ann", "application/x-www-form-urlencoded")),
        "201" + json_type + R"({"a":"1","b":"2"})");
    // A POST with no body stores an empty object rather than failing as malformed.
    EXPECT_EQ(shown(s.request("POST", "/api/records/e")), "201" + json_type + "{}");
    // The query does not affect the route, and the list is the whole records object in key order.
    EXPECT_EQ(shown(s.request("GET", "/api/records?x=1")), "200" + json_type + R"({"e":{},"f":{"a":"1","b":"2"},"k":5})");
    EXPECT_EQ(shown(s.request("DELETE", "/api/records/k")), "204 content-type=text/plain; charset=utf-8 ");
    EXPECT_EQ(shown(s.request("DELETE", "/api/records/k")), "404" + json_type + R"({"error":"record not found"})");
    EXPECT_EQ(shown(s.request("GET", "/api/records/k")), "404" + json_type + R"({"error":"record not found"})");

    // A copy from before the refused requests. The comparison after the loop shows that none of
    // them changed the state, not even the PUT whose body does not parse.
    Value before = s.state;
    struct Case {
        const char* method;
        const char* path;
        const char* body;
        const char* expected;
    };
    // An empty key, or one with a slash in it, is answered as a record that is not found. Methods
    // match in exact case, so "put" gets 405 although PUT is accepted. A known path with a wrong
    // method is 405, while an unknown path is 404.
    static const Case refused[] = {
        { "PUT", "/api/records/bad", "{", R"(400 content-type=application/json {"error":"malformed request body"})" },
        { "GET", "/api/records/a/b", "", R"(404 content-type=application/json {"error":"record not found"})" },
        { "PUT", "/api/records/", "1", R"(404 content-type=application/json {"error":"record not found"})" },
        { "PATCH", "/api/records/e", "1", R"(405 content-type=application/json {"error":"method not allowed"})" },
        { "put", "/api/records/e", "1", R"(405 content-type=application/json {"error":"method not allowed"})" },
        { "POST", "/api/records", "1", R"(405 content-type=application/json {"error":"method not allowed"})" },
        { "POST", "/records", "", R"(405 content-type=application/json {"error":"method not allowed"})" },
        { "GET", "/nothing", "", R"(404 content-type=application/json {"error":"page not found"})" },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        EXPECT_EQ(shown(s.request(c.method, c.path, c.body)), c.expected);
    }
    EXPECT_EQ(s.state, before);

    // initialize refuses records that are not an object, so the value is planted in the state.
    // handle then returns an error instead of an HTTP response, both for a single record and for
    // the list.
    s.state.as_object().insert_or_assign("records", Value(1));
    EXPECT_EQ(shown(s.request("GET", "/api/records/e")), "invalid: site records must be an object");
    EXPECT_EQ(shown(s.request("GET", "/api/records")), "invalid: site records must be an object");
}

TEST(StaticSite, ReadAndWriteGates)
{
    // Only strings in the list admit a user: the number 7 does not let in the user named "7". The
    // read gate comes before the path lookup, so /missing gives 403 and not 404.
    Site closed(R"({"readers":["ann",7],"records":{"k":1}})");
    EXPECT_EQ(shown(closed.request("GET", "/api/records/k", "", "bob")), "403" + json_type + R"({"error":"site read denied"})");
    EXPECT_EQ(shown(closed.request("GET", "/missing", "", "7")), "403" + json_type + R"({"error":"site read denied"})");
    EXPECT_EQ(shown(closed.request("GET", "/api/records/k", "", "ann")), "200" + json_type + "1");

    // Neither an empty readers array nor a writers value that is not an array keeps bob out; his
    // PUT replaces k and gives 200.
    Site open(R"({"readers":[],"writers":"nobody","records":{"k":1}})");
    EXPECT_EQ(shown(open.request("PUT", "/api/records/k", "2", "bob")), "200" + json_type + "2");

    // The write gate comes before the method check, so PATCH gives 403 to bob but 405 to ann.
    // Bob's refused DELETE must leave k in place, which his GET confirms; with no readers member
    // he may still read.
    Site guarded(R"({"writers":["ann"],"records":{"k":1}})");
    EXPECT_EQ(shown(guarded.request("PATCH", "/api/records/k", "", "bob")), "403" + json_type + R"({"error":"site write denied"})");
    EXPECT_EQ(shown(guarded.request("DELETE", "/api/records/k", "", "bob")), "403" + json_type + R"({"error":"site write denied"})");
    EXPECT_EQ(shown(guarded.request("GET", "/api/records/k", "", "bob")), "200" + json_type + "1");
    EXPECT_EQ(shown(guarded.request("PATCH", "/api/records/k", "", "ann")), "405" + json_type + R"({"error":"method not allowed"})");
    EXPECT_EQ(shown(guarded.request("DELETE", "/api/records/k", "", "ann")), "204 content-type=text/plain; charset=utf-8 ");
}

TEST(StaticSite, AssetsPagesAndFiles)
{
    // Paths repeat across members to pin which one wins: /both is an asset and a page, /p is a
    // page and a file, and /raw has bytes as well as json. The page under /both has no version and
    // still passes seeding.
    Site s(R"({
        "format": "page",
        "assets": {
            "/both": {"content_type": "text/x-asset", "json": {"b": [1, "x"], "a": null}},
            "/raw": {"content_type": "image/png", "bytes": [137, 80], "json": 1}
        },
        "pages": {
            "/both": {"title": "Page"},
            "/p": {"version": 1, "title": "Page", "elements": [{"kind": "heading", "id": "h", "text": "Hi", "level": 1}]}
        },
        "files": {
            "/p": "file",
            "/docs/index.html": "<h1>Docs</h1>",
            "/style.css": {"text": "p{}"},
            "/data.bin": {"bytes": [1, 2]},
            "/typed.txt": {"text": "x", "content_type": "text/x-own"},
            "/index.html": "home"
        }
    })");
    struct Case {
        const char* path;
        std::string expected;
    };
    // An asset wins over a page, bytes over json, and a page over a file. /docs has no entry, but
    // /docs/index.html exists, so it redirects to /docs/, which serves that file; / serves
    // /index.html in the same way. An entry's own content_type comes before its extension, so
    // /typed.txt is text/x-own. Bytes 137 and 80 appear as hex 89 and the letter P.
    const Case cases[] = {
        { "/both", R"(200 content-type=text/x-asset {"a":null,"b":[1,"x"]})" },
        { "/raw", "200 content-type=image/png \x89P" },
        { "/p", R"(200 content-type=application/vnd.halvane.page+json {"version":1,"title":"Page","elements":[{"kind":"heading","id":"h","text":"Hi","level":1}]})" },
        { "/docs", "301 location=/docs/ " },
        { "/docs/", "200 content-type=text/html; charset=utf-8 <h1>Docs</h1>" },
        { "/docs/index.html", "200 content-type=text/html; charset=utf-8 <h1>Docs</h1>" },
        { "/", "200 content-type=text/html; charset=utf-8 home" },
        { "/style.css", "200 content-type=text/css; charset=utf-8 p{}" },
        { "/data.bin", "200 content-type=application/octet-stream \x01\x02" },
        { "/typed.txt", "200 content-type=text/x-own x" },
        { "/docs/other/", R"(404 content-type=application/json {"error":"page not found"})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(shown(s.request("GET", c.path)), c.expected);
    }

    // Pages are read, and files served, from the state as it is at each request.
    s.state.as_object().find("pages")->as_object().insert_or_assign("/bad", Value(5));
    // This value did not pass through initialize, so the page reader's error comes out at request
    // time, as an error and not as a 404.
    EXPECT_EQ(shown(s.request("GET", "/bad")), "serialization: invalid type: integer `5`, expected struct Page");
    s.state.as_object().find("files")->as_object().insert_or_assign("/bad.bin", json(R"({"bytes":[256]})"));
    // 256 is one more than a byte can hold, so the read fails while the file is being served.
    EXPECT_EQ(shown(s.request("GET", "/bad.bin")), "serialization: invalid value: integer `256`, expected u8");
    s.state.as_object().insert_or_assign("format", Value("PAGE"));
    // The format word is checked again when a page is served, with the same message as at seeding.
    EXPECT_EQ(shown(s.request("GET", "/p")), "invalid: unknown format PAGE; expected one of html, page");
}

TEST(StaticSite, HtmlPagesAreDocuments)
{
    // The seed has no format member, so the page comes out as HTML.
    Site s(std::string(R"({"pages":{"/p":)") + page_json + "}}");
    auto answer = s.request("GET", "/p");
    // This check is fatal because the lines below dereference the answer.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->headers, (hv::protocol::Headers { { "content-type", "text/html; charset=utf-8" } }));
    std::string body(answer->body.begin(), answer->body.end());
    // Only the start, up to the opening of the style sheet, and the end of the document are
    // pinned; the style rules between them can change without failing the test.
    EXPECT_TRUE(body.starts_with("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>P</title>\n<style>\n")) << body;
    EXPECT_TRUE(body.ends_with("<h1 class=\"hv-title\">P</h1>\n</div>\n</div>\n</body>\n</html>\n")) << body;
}

// Direct calls reach states that initialize refuses: files as an array, an entry that is a number,
// and an entry with neither text nor bytes.
TEST(StaticSite, ServeFileEdges)
{
    // The star unwraps the Result, so the check is on the optional inside it: there is no file,
    // but no error either.
    EXPECT_FALSE(*serve_file(json(R"({"files":[]})"), "/a"));
    EXPECT_FALSE(*serve_file(json(R"({"files":{"/a":5}})"), "/a"));
    // The second star takes the response out of the optional. An empty path acts like a folder
    // named without its slash: /index.html exists, so the answer is a redirect to /.
    EXPECT_EQ(shown(**serve_file(json(R"({"files":{"/index.html":"x"}})"), "")), "301 location=/ ");
    // An entry with no content is still a file, served with status 200, an empty body and the
    // fallback type.
    EXPECT_EQ(shown(**serve_file(json(R"({"files":{"/e":{}}})"), "/e")), "200 content-type=application/octet-stream ");
}

TEST(StaticSite, RecordsPageInBothFormats)
{
    // b is written before a, yet both formats list a first, since records come out in key order.
    const char* records = R"("records":{"b":{"x":[1,2]},"a":"s<1>"})";
    Site page(std::string(R"({"format":"page",)") + records + "}");
    // Each record becomes one text element made of its key, a colon and the value's JSON text. The
    // string in a therefore keeps its own quotes, which are escaped once more inside the page's
    // JSON.
    EXPECT_EQ(shown(page.request("GET", "/records")),
        "200 content-type=application/vnd.halvane.page+json "
        R"({"version":1,"title":"Records","elements":[{"kind":"heading","id":"records","text":"Shared records","level":1},)"
        R"({"kind":"text","id":"record-a","text":"a: \"s<1>\""},{"kind":"text","id":"record-b","text":"b: {\"x\":[1,2]}"}]})");

    Site html(std::string("{") + records + "}");
    // The values are the same JSON text as in the page format, but with angle brackets turned into
    // entities and quotes left as they are. Ids are built from the key: record-a for the name and
    // record-a-value for its value.
    EXPECT_EQ(shown(html.request("GET", "/records")),
        "200 content-type=text/html; charset=utf-8 <!DOCTYPE html>\n"
        "<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Records</title><style>"
        "body{font-family:sans-serif;margin:16px;color:#202124}h1{font-size:22px}dt{font-weight:bold;margin-top:8px}"
        "dd{margin:0;font-family:monospace;white-space:pre-wrap}</style></head>"
        "<body><h1 id=\"records\">Shared records</h1><dl id=\"records-list\">"
        "<dt id=\"record-a\">a</dt><dd id=\"record-a-value\">\"s&lt;1&gt;\"</dd>"
        "<dt id=\"record-b\">b</dt><dd id=\"record-b-value\">{\"x\":[1,2]}</dd>"
        "</dl></body></html>\n");
}

} // namespace
