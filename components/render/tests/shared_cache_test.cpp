/*
 * Checks when SharedCache holds a value and when it lets go. Values go in through keep, which
 * returns the value the caller should use from then on, and find gives a null pointer for a key
 * not held. The tests compare shared pointers, so they check identity and not equal content.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shared_cache.hpp"

namespace hv::render {
namespace {

TEST(SharedCache, KeepsTheFirstValueOfAKey)
{
    SharedCache<int, std::string> cache(4, 100);
    EXPECT_EQ(cache.find(1), nullptr);
    auto first = std::make_shared<const std::string>("first");
    EXPECT_EQ(cache.keep(1, first, 5), first);
    // A value built meanwhile for the same key gives way to the kept one.
    EXPECT_EQ(cache.keep(1, std::make_shared<const std::string>("again"), 5), first);
    EXPECT_EQ(cache.find(1), first);
    EXPECT_EQ(cache.size(), 1u);
}

TEST(SharedCache, EmptiesWholeAtEitherBound)
{
    struct Case {
        const char* name;
        std::size_t max_entries;
        std::uint64_t max_bytes;
        std::uint64_t bytes_each;
    };
    // Each row lets one bound decide while the other stays far off. In "bytes", three values of 10
    // fill the budget of 30 exactly and still fit; the fourth would make 40, so the cache empties
    // first and holds that one alone.
    static constexpr Case cases[] = {
        { "entries", 3, 1000, 1 },
        { "bytes", 100, 30, 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedCache<int, int> cache(c.max_entries, c.max_bytes);
        for (int key = 0; key < 3; ++key)
            cache.keep(key, std::make_shared<const int>(key), c.bytes_each);
        EXPECT_EQ(cache.size(), 3u);
        auto fourth = std::make_shared<const int>(3);
        EXPECT_EQ(cache.keep(3, fourth, c.bytes_each), fourth);
        EXPECT_EQ(cache.size(), 1u);
        EXPECT_EQ(cache.find(0), nullptr);
        EXPECT_EQ(cache.find(3), fourth);
    }
}

TEST(SharedCache, AValuePastTheBudgetIsReturnedButNotKept)
{
    SharedCache<int, int> cache(10, 100);
    cache.keep(0, std::make_shared<const int>(0), 10);
    auto huge = std::make_shared<const int>(1);
    // 101 is over the whole budget of 100, so emptying could not make room; key 0 must therefore
    // survive.
    EXPECT_EQ(cache.keep(1, huge, 101), huge);
    EXPECT_EQ(cache.find(1), nullptr);
    EXPECT_NE(cache.find(0), nullptr);
}

} // namespace
} // namespace hv::render
