/*
 * Pins the JSON forms of HTTP requests, responses and their outcomes, along with header lookup and
 * copying. Tables send a text through round_trip and compare the rewritten text or the error; the
 * other tests build messages in code. An outcome wraps either a response or an error under a tag,
 * and a Responses map holds outcomes by key, so the later tests rest on the forms fixed by the
 * earlier ones.
 */
#include <gtest/gtest.h>

#include "hv/json/testing.hpp"
#include "hv/protocol/http.hpp"

namespace {

using hv::protocol::HttpOutcome;
using hv::protocol::HttpRequest;
using hv::protocol::HttpResponse;
using hv::protocol::Responses;

using hv::json::testing::round_trip;

// Rows have no name; the input text itself labels a failure.
struct Case {
    const char* text;
    const char* result;
};

TEST(HttpRequest, Reading)
{
    // Only method and url are required. The body is a list of byte values from 0 to 255, so the
    // text "hi" is refused and [104,105] is its spelling. A header given twice keeps the last
    // value, but a repeated url is an error. Null stands for neither empty headers nor an empty
    // body.
    static const Case cases[] = {
        { R"({"method":"GET","url":"/x"})", R"({"method":"GET","url":"/x","headers":{},"body":[]})" },
        { R"(["GET","/x"])", R"({"method":"GET","url":"/x","headers":{},"body":[]})" },
        { R"({"method":"GET","url":"/","extra":{"a":[1,2]}})", R"({"method":"GET","url":"/","headers":{},"body":[]})" },
        { R"({"method":"P","url":"/","headers":{"a":"1","a":"2"},"body":[104,105]})", R"({"method":"P","url":"/","headers":{"a":"2"},"body":[104,105]})" },
        { R"({"url":"/x"})", "missing field `method` at line 1 column 12" },
        { R"({"method":"GET","url":"/x","url":"/y"})", "duplicate field `url` at line 1 column 32" },
        { R"(["GET"])", "invalid length 1, expected struct HttpRequest with 4 elements at line 1 column 7" },
        { R"("GET /")", "invalid type: string \"GET /\", expected struct HttpRequest at line 1 column 7" },
        { R"({"method":"GET","url":"/","body":[256]})", "invalid value: integer `256`, expected u8 at line 1 column 37" },
        { R"({"method":"GET","url":"/","body":[-1]})", "invalid value: integer `-1`, expected u8 at line 1 column 36" },
        { R"({"method":"GET","url":"/","body":[1.5]})", "invalid type: floating point `1.5`, expected u8 at line 1 column 37" },
        { R"({"method":"GET","url":"/","body":"hi"})", "invalid type: string \"hi\", expected a sequence at line 1 column 37" },
        { R"({"method":"GET","url":"/","headers":null})", "invalid type: null, expected a map at line 1 column 40" },
        { R"({"method":"GET","url":"/","body":null})", "invalid type: null, expected a sequence at line 1 column 37" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(round_trip<HttpRequest>(c.text), c.result);
    }
}

TEST(HttpResponse, ReadingAndValueForm)
{
    EXPECT_EQ(round_trip<HttpResponse>(R"({"status":204})"), R"({"status":204,"headers":{},"body":[]})");
    // An array may leave out headers and body but not status, so the empty one fails.
    EXPECT_EQ(round_trip<HttpResponse>("[]"), "invalid length 0, expected struct HttpResponse with 3 elements at line 1 column 2");
    EXPECT_EQ(round_trip<HttpResponse>(R"({"status":65536})"), "invalid value: integer `65536`, expected u16 at line 1 column 15");
    HttpResponse ok { .status = 200 };
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(ok)), R"({"body":[],"headers":{},"status":200})");
    auto request = HttpRequest::get("/a");
    EXPECT_EQ(hv::json::to_text(request), R"({"method":"GET","url":"/a","headers":{},"body":[]})");
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(request)), R"({"body":[],"headers":{},"method":"GET","url":"/a"})");
}

TEST(HttpRequest, HeadersInByteOrderAndLookupIgnoringAsciiCase)
{
    HttpRequest request = HttpRequest::get("/");
    // Names differing only in case are separate entries. They are written by byte value: A is 65,
    // a is 97 and b is 98.
    request.headers = { { "b", "1" }, { "A", "2" }, { "a", "3" } };
    EXPECT_EQ(hv::json::to_text(request), R"({"method":"GET","url":"/","headers":{"A":"2","a":"3","b":"1"},"body":[]})");

    HttpResponse response;
    response.headers = { { "content-type", "text/plain" } };
    EXPECT_EQ(response.header("CONTENT-TYPE"), "text/plain");
    EXPECT_EQ(response.header("Content-Type"), "text/plain");
    // The whole name must match; a prefix or an empty name finds nothing.
    EXPECT_FALSE(response.header("content-typ"));
    EXPECT_FALSE(response.header(""));

    // Both entries match when case is ignored, and the first in byte order wins: C is 67 and c is
    // 99, so x is returned although the other name is spelled exactly as asked.
    response.headers = { { "Content-Type", "x" }, { "content-type", "y" } };
    EXPECT_EQ(response.header("content-type"), "x");

    // Only ASCII letters are folded. CAF matches caf, but the UTF-8 bytes of the accented letter
    // must be identical, so its capital form, ending in 89 instead of a9, is not found.
    response.headers = { { "caf\xc3\xa9", "1" } };
    EXPECT_EQ(response.header("CAF\xc3\xa9"), "1");
    EXPECT_FALSE(response.header("caf\xc3\x89"));
}

TEST(HttpRequest, CopiesAreIndependent)
{
    auto original = HttpRequest::get("/a");
    auto copy = original;
    copy.headers["x"] = "1";
    copy.body = hv::to_bytes("changed");
    EXPECT_TRUE(original.headers.empty());
    EXPECT_TRUE(original.body.empty());
    EXPECT_FALSE(copy == original);
}

TEST(HttpOutcome, TextForms)
{
    // An outcome is an object with exactly one key, Ok or Err, in that spelling. A bare "Ok" names
    // the variant but carries no response, and a second key after the first is refused. Errors
    // inside the wrapped record pass through with its own type name.
    static const Case cases[] = {
        { R"({"Ok":{"status":204}})", R"({"Ok":{"status":204,"headers":{},"body":[]}})" },
        { R"({"Err":{"code":"network","message":"unknown node: db"}})", R"({"Err":{"code":"network","message":"unknown node: db"}})" },
        { R"({"ok":{"status":200}})", "unknown variant `ok`, expected `Ok` or `Err` at line 1 column 5" },
        { R"("Ok")", "invalid type: unit variant, expected newtype variant at line 1 column 4" },
        { R"({"Ok":{"status":200},"Err":{"code":"x","message":"y"}})", "expected value at line 1 column 20" },
        { "null", "expected value at line 1 column 1" },
        { R"({"Ok":5})", "invalid type: integer `5`, expected struct HttpResponse at line 1 column 7" },
        { R"({"Err":"x"})", "invalid type: string \"x\", expected struct SimError at line 1 column 10" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(round_trip<HttpOutcome>(c.text), c.result);
    }
}

TEST(HttpOutcome, ResponsesMap)
{
    // Keys sort as text, not as numbers: http:10 precedes http:9 because the character 1 is below
    // 9.
    EXPECT_EQ(round_trip<Responses>(R"({"http:9":{"Ok":{"status":404}},"http:10":{"Err":{"code":"x","message":"y"}}})"),
        R"({"http:10":{"Err":{"code":"x","message":"y"}},"http:9":{"Ok":{"status":404,"headers":{},"body":[]}}})");
    // The last entry for a key replaces the earlier one entirely, even an Ok by an Err.
    EXPECT_EQ(round_trip<Responses>(R"({"http:1":{"Ok":{"status":200}},"http:1":{"Err":{"code":"invalid","message":"x"}}})"),
        R"({"http:1":{"Err":{"code":"invalid","message":"x"}}})");
    // A list or map of the wrong kind is reported at the column before its opening bracket, here
    // 0, while a wrong number or text is reported at its end.
    EXPECT_EQ(round_trip<Responses>("[]"), "invalid type: sequence, expected a map at line 1 column 0");
    HttpOutcome ok = HttpResponse { .status = 200 };
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(ok)), R"({"Ok":{"body":[],"headers":{},"status":200}})");
}

} // namespace
