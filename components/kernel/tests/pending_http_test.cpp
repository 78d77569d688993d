/*
 * Checks how a PendingHttp record is read from JSON text and written back, and that its value form
 * keeps the same content. The fixture strings nest: the request and the resolved route go into an
 * unfinished object, which the case table completes or edits by cutting the string. Each case
 * yields one string, either the rewritten text or the full error with its column, so changing the
 * length of a fixture moves the expected columns.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/json/testing.hpp"
#include "hv/kernel/pending_http.hpp"

namespace hv::kernel {
namespace {

const std::string request = R"({"method":"GET","url":"http://shop.test/","headers":{"accept":"*/*"},"body":[104,105]})";
const std::string resolved = R"({"source":"ws","destination":"shop","address":"10.0.0.2","port":80,"service_id":"shop","ready_at":5})";
// Left without its closing brace so that a case can end it with "}" or go on with a reply. It is
// 254 characters long, so `,"reply":` ends at column 263 and the 18 characters of
// `{"service":"mail"}` put the missing token at column 281.
const std::string head = R"({"id":"http:0","machine":"ws","actor":"agent","request":)" + request + R"(,"resolved":)" + resolved;
const std::string written = head + R"(,"reply":null})";

struct Case {
    const char* name;
    std::string text;
    std::string expected; // the text written back, or the error
};

TEST(PendingHttp, ReadsAndWrites)
{
    // Leaving out the reply is accepted in the object form but refused in the array form, which
    // needs all 6 elements. A repeated member is reported at the end of its second key, column 19,
    // before its value is read. 65536 is the smallest port that no longer fits in 16 bits.
    const Case cases[] = {
        { "reply null", written, written },
        { "reply absent reads as null", head + "}", written },
        { "reply target", head + R"(,"reply":{"service":"mail","token":"t1"}})",
            head + R"(,"reply":{"service":"mail","token":"t1"}})" },
        { "unknown members skipped", R"({"extra":{"deep":[[{"x":1}]]},)" + written.substr(1), written },
        { "members in any order", R"({"reply":null,"resolved":)" + resolved + R"(,"request":)" + request
                + R"(,"actor":"agent","machine":"ws","id":"http:0"})",
            written },
        { "array form", R"(["http:0","ws","agent",)" + request + "," + resolved + ",null]", written },
        { "first missing field in table order", R"({"id":"http:0","actor":"agent","resolved":)" + resolved + "}",
            "missing field `machine` at line 1 column 143" },
        { "repeated member", R"({"id":"http:0","id":"http:1"})", "duplicate field `id` at line 1 column 19" },
        { "port past 16 bits", head.substr(0, head.find("80")) + "65536" + head.substr(head.find("80") + 2) + "}",
            "invalid value: integer `65536`, expected u16 at line 1 column 223" },
        { "negative ready_at", head.substr(0, head.find(":5}")) + ":-5}}", "invalid value: integer `-5`, expected u64 at line 1 column 254" },
        { "reply target without token", head + R"(,"reply":{"service":"mail"}})", "missing field `token` at line 1 column 281" },
        { "reply target without service", head + R"(,"reply":{"token":"t"}})", "missing field `service` at line 1 column 276" },
        { "short array", R"(["http:0","ws","agent",)" + request + "]", "invalid length 4, expected struct PendingHttp with 6 elements at line 1 column 110" },
        { "array without reply", R"(["http:0","ws","agent",)" + request + "," + resolved + "]",
            "invalid length 5, expected struct PendingHttp with 6 elements at line 1 column 211" },
        { "short reply target", head + R"(,"reply":["mail"]})", "invalid length 1, expected struct ReplyTarget with 2 elements at line 1 column 271" },
        { "wrong type", "5", "invalid type: integer `5`, expected struct PendingHttp at line 1 column 1" },
        { "reply of the wrong type", head + R"(,"reply":"mail"})", "invalid type: string \"mail\", expected struct ReplyTarget at line 1 column 269" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json::testing::round_trip<PendingHttp>(c.text), c.expected);
    }
}

TEST(PendingHttp, ValueFormSortsMembers)
{
    // The reply gives token before service, so the sorted output below cannot come from keeping
    // the input order.
    auto pending = json::from_text<PendingHttp>(head + R"(,"reply":{"token":"t1","service":"mail"}})");
    ASSERT_TRUE(pending);
    EXPECT_EQ(json::to_text(json::to_value(*pending)),
        R"({"actor":"agent","id":"http:0","machine":"ws","reply":{"service":"mail","token":"t1"},)"
        R"("request":{"body":[104,105],"headers":{"accept":"*/*"},"method":"GET","url":"http://shop.test/"},)"
        R"("resolved":{"address":"10.0.0.2","destination":"shop","port":80,"ready_at":5,"service_id":"shop","source":"ws"}})");
    // The value form holds the same content: read back from it, the record is the same.
    auto again = json::from_value<PendingHttp>(json::to_value(*pending));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *pending);
}

} // namespace
} // namespace hv::kernel
