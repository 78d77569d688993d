/*
 * Pins how a request is read: its body as a JSON value, its query parameters and its path. The
 * body tests build requests through post(), whose content type decides between form decoding and
 * JSON parsing, and the others start from a URL. The last test puts the same pairs in the query
 * and the body to hold apart their different rules for repeated names.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hv/json/codec.hpp"
#include "hv/service_common/request.hpp"

namespace {

using hv::protocol::HttpRequest;
using hv::service_common::body;
using hv::service_common::path;
using hv::service_common::query;

// Adds no header at all when the content type is empty, which is how the bare number case gets a
// request without one. The header name is a parameter so that a case can store it in another
// letter case.
HttpRequest post(std::string content_type, std::string_view text, std::string header = "content-type")
{
    HttpRequest request { .method = "POST", .url = "http://site.test/x", .headers = {}, .body = hv::to_bytes(text) };
    if (!content_type.empty())
        request.headers.emplace(std::move(header), std::move(content_type));
    return request;
}

TEST(Request, BodyTable)
{
    constexpr const char* form = "application/x-www-form-urlencoded";
    struct Case {
        const char* name;
        HttpRequest request;
        const char* expected; // compact JSON, or the error's code and message
    };
    // An empty body is {} under either type, but two spaces count as JSON text and fail to parse.
    // Without a content type the body is read as JSON. In a form the last repeat wins, so
    // b=2&a=1&b=3 gives b as "3"; values stay text, empty pairs between "&" are dropped, and
    // invalid UTF-8 becomes the replacement character.
    const Case cases[] = {
        { "empty with JSON", post("application/json", ""), "{}" },
        { "empty with a form", post(form, ""), "{}" },
        { "two spaces", post("application/json", "  "), "serialization: EOF while parsing a value at line 1 column 2" },
        { "an array", post("application/json", " [1,2] "), "[1,2]" },
        { "a bare number", post("", "5"), "5" },
        { "object keys sorted", post("application/json", R"({"b":1,"a":2})"), R"({"a":2,"b":1})" },
        { "trailing characters", post("application/json", "{} x"), "serialization: trailing characters at line 1 column 4" },
        { "a form, last repeat wins, sorted", post(std::string(form) + "; charset=utf-8", "b=2&a=1&b=3"), R"({"a":"1","b":"3"})" },
        { "plus, escapes, bare names and numbers as text", post(form, "x=a+b%21&flag&n=5&&"), R"({"flag":"","n":"5","x":"a b!"})" },
        { "ampersands only", post(form, "&&&"), "{}" },
        { "a differently cased form type is a form", post("Application/X-WWW-Form-URLEncoded", "a=1"), R"({"a":"1"})" },
        { "a header stored as Content-Type", post(form, "a=1", "Content-Type"), R"({"a":"1"})" },
        { "a form body under JSON", post("application/json", "a=1"), "serialization: expected value at line 1 column 1" },
        { "invalid UTF-8 in a form", post(form, "a=%FF"), "{\"a\":\"\xEF\xBF\xBD\"}" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = body(c.request);
        // Folds success and failure into one string so that a single table can hold both.
        std::string got = value ? hv::json::to_text(*value) : value.error().code + ": " + value.error().message;
        EXPECT_EQ(got, c.expected);
    }
}

TEST(Request, BodyNestingLimit)
{
    // 127 nested arrays are the deepest body accepted; the extra pair of brackets below makes 128
    // and must fail.
    std::string deep = std::string(127, '[') + std::string(127, ']');
    EXPECT_TRUE(body(post("application/json", deep)));
    auto too_deep = body(post("application/json", "[" + deep + "]"));
    ASSERT_FALSE(too_deep);
    EXPECT_EQ(too_deep.error().code, "serialization");
    // Only the start of the message is compared, so the column number is left open.
    EXPECT_TRUE(too_deep.error().message.starts_with("recursion limit exceeded at line 1 column"));
}

TEST(Request, QueryAndPathTable)
{
    struct Case {
        const char* url;
        const char* name;
        std::optional<std::string> value;
        const char* path;
    };
    // The first repeat of a query name wins, names are case-sensitive, a name without "=" gives an
    // empty value rather than none, and the fragment is not searched. A malformed escape such as
    // %zz stays as written. Paths of absolute URLs are normalised, so /a/../b/./c becomes /b/c,
    // while a URL without a scheme is only cut at "?" and yields no query values.
    const Case cases[] = {
        { "http://s.test/find?q=a+b&q=c", "q", "a b", "/find" },
        { "http://s.test/find?q", "q", "", "/find" },
        { "http://s.test/find?q", "Q", std::nullopt, "/find" },
        { "http://s.test/find?x=1#q=1", "q", std::nullopt, "/find" },
        { "http://s.test/find?w=%C3%A9&x=%zz", "w", "é", "/find" },
        { "http://s.test/find?w=%C3%A9&x=%zz", "x", "%zz", "/find" },
        { "http://s.test", "q", std::nullopt, "/" },
        { "http://s.test/a/../b/./c", "q", std::nullopt, "/b/c" },
        { "http://s.test/a b", "q", std::nullopt, "/a%20b" },
        { "/bare/path?q=1", "q", std::nullopt, "/bare/path" },
        { "/a/../b#frag", "q", std::nullopt, "/a/../b#frag" },
        { "", "q", std::nullopt, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = HttpRequest::get(c.url);
        EXPECT_EQ(query(request, c.name), c.value);
        EXPECT_EQ(path(request), c.path);
    }
}

TEST(Request, FirstQueryValueAgainstLastBodyValue)
{
    // The same text goes into both places: the query answers with the first q, "a b", and the body
    // with the last, "c".
    HttpRequest request = HttpRequest::get("http://s.test/?q=a+b&q=c");
    request.headers.emplace("content-type", "application/x-www-form-urlencoded");
    request.body = hv::to_bytes("q=a+b&q=c");
    EXPECT_EQ(query(request, "q"), "a b");
    EXPECT_EQ(hv::json::to_text(*body(request)), R"({"q":"c"})");
}

} // namespace
