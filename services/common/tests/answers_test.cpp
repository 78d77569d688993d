/*
 * Tests the helpers that turn errors, results and images into JSON responses. Each test compares
 * the status, the headers or the exact body text, so a change in spacing or member order shows up
 * as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hv/service_common/answers.hpp"

namespace {

using namespace hv::service_common;
using hv::protocol::Headers;
using hv::protocol::HttpResponse;

const Headers json_type { { "content-type", "application/json" } };

TEST(Answers, Error)
{
    auto answer = error(404, "unavailable");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404);
    EXPECT_EQ(answer->headers, json_type);
    EXPECT_EQ(hv::to_string(answer->body), R"({"error":"unavailable"})");
    // The input holds real quotes and a real line feed, while the raw string expects a backslash
    // before each quote and the two characters "\n".
    EXPECT_EQ(hv::to_string(error(400, "say \"hi\"\nnow")->body), R"({"error":"say \"hi\"\nnow"})");
}

TEST(Answers, DomainStatusTable)
{
    struct Case {
        const char* message;
        std::uint16_t status;
    };
    // The word alone does not settle the status: "edit conflict" gives 409, but "conflict:
    // calendar unavailable" gives 403 and the capitalised "Conflict" gives 400.
    static const Case cases[] = {
        { "conflict: calendar unavailable", 403 },
        { "edit conflict", 409 },
        { "Conflict", 400 },
        { "folder is not writable", 403 },
        { "", 400 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto answer = domain<int>(std::unexpected(std::string(c.message)));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(answer->headers, json_type);
        // The message is pasted in unescaped, so a new row must not contain quotes, backslashes or
        // control characters.
        EXPECT_EQ(hv::to_string(answer->body), R"({"error":")" + std::string(c.message) + R"("})");
    }
}

TEST(Answers, DomainValues)
{
    // A value with a member named "error" is still a success: the status stays 200. The body lists
    // "a" first although "error" was given first.
    auto object = domain<hv::json::Value>(hv::json::Value(hv::json::Object { { "error", "kept" }, { "a", 1 } }));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->status, 200);
    EXPECT_EQ(object->headers, json_type);
    EXPECT_EQ(hv::to_string(object->body), R"({"a":1,"error":"kept"})");

    auto list = domain<std::vector<std::string>>(std::vector<std::string> { "x", "y" });
    EXPECT_EQ(hv::to_string(list->body), R"(["x","y"])");
}

TEST(Answers, RgbaResponse)
{
    const Headers rgba_type { { "content-type", "application/vnd.halvane.rgba+json" } };
    // Two pixels by one with four values each make 8 numbers.
    auto two = rgba_response({ .width = 2, .height = 1, .rgba = { 255, 0, 0, 255, 0, 0, 255, 255 } });
    ASSERT_TRUE(two);
    EXPECT_EQ(two->status, 200);
    EXPECT_EQ(two->headers, rgba_type);
    EXPECT_EQ(hv::to_string(two->body), R"({"width":2,"height":1,"rgba":[255,0,0,255,0,0,255,255]})");

    auto none = rgba_response({});
    EXPECT_EQ(hv::to_string(none->body), R"({"width":0,"height":0,"rgba":[]})");
    // Reads the body back to show that it parses as an image asset with all 8 values.
    EXPECT_EQ(hv::json::from_text<hv::protocol::ImageAsset>(hv::to_string(two->body))->rgba.size(), 8u);
}

} // namespace
