/*
 * Checks which effects pass validation and the exact error text of those that do not, with a table
 * of HTTP requests and two effects of other kinds.
 */
#include <gtest/gtest.h>

#include "hv/applications/app_effect.hpp"

namespace {

using hv::applications::AppEffect;

TEST(AppEffect, Validate)
{
    struct Case {
        const char* method;
        const char* url;
        const char* error; // nullptr: valid
    };
    // The method is judged before the URL, so the row with both empty reports the method. Methods
    // are case-sensitive, and "u" is enough of a URL.
    static const Case cases[] = {
        { "GET", "https://a.example/", nullptr },
        { "PATCH", "https://a.example/", nullptr },
        { "DELETE", "u", nullptr },
        { "get", "https://a.example/", "unsupported application method get" },
        { "HEAD", "u", "unsupported application method HEAD" },
        { "PATCH", "", "application request needs a URL" },
        { "", "", "unsupported application method " },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.method);
        auto result = AppEffect(AppEffect::Http { .tag = "t", .method = c.method, .url = c.url, .body = "", .window = 1 }).validate();
        if (c.error)
            EXPECT_EQ(result.error(), c.error);
        else
            EXPECT_TRUE(result.has_value());
    }
    // Neither an empty path nor window 0 makes a file read invalid.
    EXPECT_TRUE(AppEffect(AppEffect::ReadFile { .path = "", .window = 0 }).validate());
    EXPECT_TRUE(AppEffect(AppEffect::EmptyTrash {}).validate());
}

} // namespace
