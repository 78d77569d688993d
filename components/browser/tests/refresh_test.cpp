/*
 * Checks how a refresh value such as "3; url=/next" turns into a delay in milliseconds and a
 * target address, and how a Refresh is written to and read from JSON. The parsing test runs a
 * table against one page address, with nullopt for a refused value. In the table, accepted delays
 * lie between 1000 and 3600000 and accepted targets keep the page's origin.
 */
#include <gtest/gtest.h>

#include "hv/browser/refresh.hpp"
#include "hv/json/codec.hpp"

namespace {

using namespace hv::browser;

TEST(Refresh, ParsesRefreshValues)
{
    struct Case {
        const char* value;
        std::optional<Refresh> refresh;
    };
    // A bare delay keeps this whole address, "#f" included, while the empty reference in "3; url="
    // drops the fragment.
    const char* page = "https://site.test/a/b?q#f";
    // "2.5" gives 2500 ms, "0.2" is raised to 1000 and "7200" is lowered to 3600000. 1e300 still
    // fits a double and is capped, but 1e400 does not and is refused.
    const Case cases[] = {
        { "5", Refresh { 5000, page } },
        { " 5 ", Refresh { 5000, page } },
        { "0", Refresh { 1000, page } },
        { "-0", Refresh { 1000, page } },
        { "0.2", Refresh { 1000, page } },
        { "2.5", Refresh { 2500, page } },
        { "+2.5e0", Refresh { 2500, page } },
        { ".5", Refresh { 1000, page } },
        { "7200", Refresh { 3'600'000, page } },
        { "4000", Refresh { 3'600'000, page } },
        { "1e300", Refresh { 3'600'000, page } },
        { "1e-400", Refresh { 1000, page } },
        { "1e400", std::nullopt },
        { "-1", std::nullopt },
        { "-1e-400", Refresh { 1000, page } },
        { "inf", std::nullopt },
        { "NaN", std::nullopt },
        { "abc", std::nullopt },
        { "", std::nullopt },
        { "0x10", std::nullopt },
        { "++1", std::nullopt },
        { "1e", std::nullopt },
        { "5;", std::nullopt },
        { "5, url=/x", std::nullopt },
        { "5 url=/x", std::nullopt },
        { "3; href=/next", std::nullopt },
        { "3; url=/next", Refresh { 3000, "https://site.test/next" } },
        { "3;URL='/next'", Refresh { 3000, "https://site.test/next" } },
        { "3; url=\"/next\"", Refresh { 3000, "https://site.test/next" } },
        { "3; Url = \"'next'\" ", Refresh { 3000, "https://site.test/a/next" } },
        { "3; url=/a;b", Refresh { 3000, "https://site.test/a" } },
        { "3; url=", Refresh { 3000, "https://site.test/a/b?q" } },
        { "3; url=https://site.test:443/x", Refresh { 3000, "https://site.test/x" } },
        { "3; url=https://other.test/", std::nullopt },
        { "3; url=http://site.test/", std::nullopt },
        { "3; url=https://site.test:8443/", std::nullopt },
        { "3; url=data:text/html,hi", std::nullopt },
        { "3; url=http://[::1/", std::nullopt },
    };
    auto page_url = *hv::network::parse_url(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(parse_refresh(c.value, page_url), c.refresh);
    }
}

TEST(Refresh, JsonForm)
{
    EXPECT_EQ(hv::json::to_text(Refresh { 1000, "https://a.test/" }), R"({"after_ms":1000,"url":"https://a.test/"})");
    // The third member is written to JSON only when it is set, as the two texts show.
    Refresh armed { 1000, "https://a.test/", 42 };
    EXPECT_EQ(hv::json::to_text(armed), R"({"after_ms":1000,"url":"https://a.test/","fetched":42})");
    EXPECT_EQ(hv::json::from_text<Refresh>(R"([1000,"https://a.test/",42])"), armed);
    // Keys may come in any order, and a null reads as unset.
    EXPECT_EQ(hv::json::from_text<Refresh>(R"({"url":"https://a.test/","fetched":null,"after_ms":1000})"),
        (Refresh { 1000, "https://a.test/" }));
    // The array form needs all three elements. Column 6 is the closing bracket of [1000].
    auto short_array = hv::json::from_text<Refresh>(R"([1000])");
    ASSERT_FALSE(short_array);
    EXPECT_EQ(short_array.error().display(), "invalid length 1, expected struct Refresh with 3 elements at line 1 column 6");
}

} // namespace
