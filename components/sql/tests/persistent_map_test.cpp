#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "hv/sql/persistent_map.hpp"

namespace {

using Map = hv::sql::PersistentMap<int, int>;

std::map<int, int> contents(const Map& m)
{
    std::map<int, int> out;
    int last = 0;
    bool first = true;
    m.for_each([&](int k, int v) {
        EXPECT_TRUE(first || k > last) << "keys out of order";
        first = false;
        last = k;
        out[k] = v;
    });
    return out;
}

// A seeded program of inserts, erases and copies, checked against std::map after every
// step; copies taken along the way must never change.
TEST(PersistentMap, MatchesAnOrderedMapUnderRandomChanges)
{
    std::mt19937 rng(20240601);
    // Half the keys to begin with, built in bulk; the program then grows and shrinks it.
    std::vector<std::pair<int, int>> start;
    std::map<int, int> model;
    for (int key = 0; key < 3000; key += 2) {
        start.emplace_back(key, -key);
        model[key] = -key;
    }
    Map map = Map::from_sorted(start);
    std::vector<std::pair<Map, std::map<int, int>>> copies;
    for (int step = 0; step < 40000; ++step) {
        int key = static_cast<int>(rng() % 3000);
        switch (rng() % 4) {
        case 0:
        case 1:
            map.insert(key, step);
            model[key] = step;
            break;
        case 2:
            EXPECT_EQ(map.erase(key), model.erase(key) == 1);
            break;
        case 3: {
            auto* found = map.find(key);
            auto it = model.find(key);
            ASSERT_EQ(found != nullptr, it != model.end());
            if (found)
                EXPECT_EQ(*found, it->second);
            break;
        }
        }
        ASSERT_EQ(map.size(), model.size());
        if (step % 997 == 0) {
            ASSERT_EQ(contents(map), model);
            copies.emplace_back(map, model);
        }
    }
    for (auto& [copy, expected] : copies)
        EXPECT_EQ(contents(copy), expected);
    while (!model.empty()) {
        int key = model.begin()->first;
        ASSERT_TRUE(map.erase(key));
        model.erase(key);
    }
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.first_key(), nullptr);
}

TEST(PersistentMap, BulkBuildRangeWalksAndEnds)
{
    for (int n : { 0, 1, 23, 24, 25, 40, 1000, 5000 }) {
        SCOPED_TRACE(n);
        std::vector<std::pair<int, int>> entries;
        for (int i = 0; i < n; ++i)
            entries.emplace_back(i * 2, i);
        Map map = Map::from_sorted(entries);
        ASSERT_EQ(map.size(), static_cast<std::size_t>(n));
        if (n == 0)
            continue;
        EXPECT_EQ(*map.first_key(), 0);
        EXPECT_EQ(*map.last_key(), 2 * (n - 1));
        // From an absent key: the next present one, in order, until told to stop.
        std::vector<int> seen;
        map.for_each_from(n - 1, [&](int k, int) {
            seen.push_back(k);
            return seen.size() < 3;
        });
        std::vector<int> expected;
        for (int k = (n - 1) % 2 ? n : n - 1; k <= 2 * (n - 1) && expected.size() < 3; k += 2)
            expected.push_back(k);
        EXPECT_EQ(seen, expected);
        // Built maps take inserts and erases like grown ones.
        map.insert(-1, 0);
        EXPECT_TRUE(map.erase(0));
        EXPECT_EQ(*map.first_key(), -1);
    }
}

TEST(PersistentMap, EqualityComparesContentAcrossShapes)
{
    std::vector<std::pair<int, int>> entries;
    for (int i = 0; i < 500; ++i)
        entries.emplace_back(i, i);
    Map built = Map::from_sorted(entries);
    Map grown;
    for (int i = 499; i >= 0; --i)
        grown.insert(i, i);
    EXPECT_TRUE(built == grown);

    Map copy = built;
    EXPECT_TRUE(copy.shares_with(built));
    copy.insert(250, -1);
    EXPECT_FALSE(copy.shares_with(built));
    EXPECT_FALSE(copy == built);
    EXPECT_EQ(*built.find(250), 250);
    copy.insert(250, 250);
    EXPECT_TRUE(copy == built);
    copy.insert(1000, 0);
    EXPECT_FALSE(copy == built);
}

// Equality of maps that share subtrees at every level, and of values held behind
// shared handles (strings), against the models' equality after random changes.
TEST(PersistentMap, EqualityOfSharedCopiesMatchesTheModels)
{
    using Texts = hv::sql::PersistentMap<int, std::string>;
    std::mt19937 rng(57);
    Texts map;
    std::map<int, std::string> model;
    for (int key = 0; key < 2000; ++key) {
        map.insert(key, "v" + std::to_string(key));
        model[key] = "v" + std::to_string(key);
    }
    for (int round = 0; round < 300; ++round) {
        Texts copy = map;
        std::map<int, std::string> expected = model;
        int edits = static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            int key = static_cast<int>(rng() % 2100);
            if (rng() % 3 == 0) {
                copy.erase(key);
                expected.erase(key);
            } else {
                // Sometimes the same text again: a changed tree with equal content.
                std::string text = rng() % 2 ? "v" + std::to_string(key) : "w" + std::to_string(round);
                copy.insert(key, text);
                expected[key] = text;
            }
        }
        ASSERT_EQ(copy == map, expected == model) << "round " << round;
        ASSERT_EQ(map == copy, expected == model) << "round " << round;
        if (round % 3 == 0) {
            map = copy;
            model = expected;
        }
    }
}

} // namespace
