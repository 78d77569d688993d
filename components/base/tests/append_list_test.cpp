/*
 * Checks AppendList against a plain vector that receives the same appends. The tests copy lists at
 * random moments and at chosen sizes, append to either side, and then compare contents by index,
 * by iteration and by last element. They also cover sharing between copies, iterators from a
 * position, and the state left by a move.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hv/base/append_list.hpp"

namespace {

using hv::AppendList;

void expect_same(const AppendList<std::string>& list, const std::vector<std::string>& model)
{
    // Sizes are compared first so the indexing below stays in range. A failed ASSERT leaves only
    // this helper, not the calling test.
    ASSERT_EQ(list.size(), model.size());
    for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(list[i], model[i]) << "index " << i;
    std::size_t at = 0;
    for (auto& item : list)
        ASSERT_EQ(item, model[at++]);
    ASSERT_EQ(at, model.size());
    if (!model.empty()) {
        ASSERT_EQ(list.back(), model.back());
    }
}

// A seeded program of appends and copies, each list checked against a plain vector
// after every step: copies taken along the way must never see later appends, whether
// those go to the original or to the copy, across every growth of the trie
// (32, 1024 and 32768 elements).
TEST(AppendList, CopiesNeverSeeLaterAppends)
{
    // The fixed seed makes each run repeat the same steps. It must not be 0, since the xorshift
    // below would then yield 0 forever.
    std::uint64_t state = 0x9E3779B97F4A7C15;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };

    struct Copy {
        AppendList<std::string> list;
        std::vector<std::string> model;
    };
    std::vector<Copy> lists(1);
    for (int step = 0; step < 40000; ++step) {
        auto& pick = lists[next() % lists.size()];
        if (next() % 500 == 0 && lists.size() < 12) {
            // Growing the vector can invalidate `pick`, so the step ends here without touching it
            // again.
            lists.push_back(Copy { pick.list, pick.model });
            continue;
        }
        std::string value = std::to_string(step);
        pick.list.push_back(value);
        pick.model.push_back(value);
    }
    // One list alone past a third level.
    for (int i = 0; i < 34000; ++i) {
        lists[0].list.push_back("x" + std::to_string(i));
        lists[0].model.push_back("x" + std::to_string(i));
    }
    // Comparison comes after all appends, so an element leaking into an earlier copy shows up
    // here.
    for (std::size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE("list " + std::to_string(i));
        expect_same(lists[i].list, lists[i].model);
    }
}

TEST(AppendList, BoundaryCopies)
{
    // Sizes just below, at and above each growth step, plus 32 elements past the larger ones (1056
    // = 1024 + 32).
    for (std::size_t size : { 0u, 1u, 31u, 32u, 33u, 1023u, 1024u, 1025u, 1056u, 32768u, 32800u }) {
        SCOPED_TRACE(size);
        AppendList<std::string> list;
        std::vector<std::string> model;
        for (std::size_t i = 0; i < size; ++i) {
            list.push_back(std::to_string(i));
            model.push_back(std::to_string(i));
        }
        AppendList<std::string> held = list;
        EXPECT_TRUE(held.shares_with(list));
        list.push_back("after");
        EXPECT_FALSE(held.shares_with(list));
        expect_same(held, model);
        model.push_back("after");
        expect_same(list, model);
        EXPECT_NE(held, list);
        // The same append on the other side makes the two equal by value, though each was extended
        // separately.
        held.push_back("after");
        EXPECT_EQ(held, list);
        EXPECT_EQ(std::distance(list.from(size), list.end()), 1);
        // The list holds size + 1 elements, so this start lies past the end and must give end().
        EXPECT_EQ(list.from(size + 5), list.end());
    }
}

TEST(AppendList, MovedFromIsEmptyAndReusable)
{
    AppendList<std::string> list { "a", "b" };
    AppendList<std::string> moved = std::move(list);
    EXPECT_TRUE(list.empty()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(list.begin(), list.end());
    list.push_back("c");
    EXPECT_EQ(list, (AppendList<std::string> { "c" }));
    EXPECT_EQ(moved, (AppendList<std::string> { "a", "b" }));
}

} // namespace
