/*
 * Checks which bucket a selector is filed under and how the index stores it. bucket_key picks one
 * key from a parsed selector, while add appends an entry and records its position in one bucket,
 * so a name leads to positions in entries.
 */
#include "hv/web/css/selector_index.hpp"

#include <gtest/gtest.h>

namespace {

using namespace hv::web::css;

TEST(SelectorIndex, BucketKeys)
{
    struct Case {
        const char* selector;
        BucketKey::Kind kind;
        const char* name;
    };
    // The last compound decides, an id before a class before a tag. If it has none of these, a
    // class on an ancestor can serve: in ".p .q + *" the .q is a sibling, so p is used.
    const Case cases[] = {
        { "#x.y div", BucketKey::Kind::Tag, "div" },
        { ".y div", BucketKey::Kind::Tag, "div" },
        { ".a > *", BucketKey::Kind::AncestorClass, "a" },
        { ".a + *", BucketKey::Kind::Universal, "" },
        { "*", BucketKey::Kind::Universal, "" },
        { "DIV", BucketKey::Kind::Tag, "div" },
        { "#X", BucketKey::Kind::Id, "X" },
        { "div.B#X", BucketKey::Kind::Id, "X" },
        { "div.B.c", BucketKey::Kind::Class, "B" },
        { ".p .q + *", BucketKey::Kind::AncestorClass, "p" },
        { "x .a > div + *", BucketKey::Kind::AncestorClass, "a" },
        { ".a + .b .c > [x]", BucketKey::Kind::AncestorClass, "c" },
        { ".a ~ b + [x]", BucketKey::Kind::Universal, "" },
        { ":is(.a) *", BucketKey::Kind::Universal, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        auto list = parse_selector_list(c.selector);
        ASSERT_TRUE(list);
        EXPECT_EQ(bucket_key(list->selectors[0]), (BucketKey { c.kind, c.name }));
    }
}

TEST(SelectorIndex, EntriesGoToOneBucketInOrder)
{
    SelectorIndex<int> index;
    for (const char* text : { "p", ".a", "p.b", "*", "#i" }) {
        auto list = parse_selector_list(text);
        ASSERT_TRUE(list);
        // The id is the size before the add, so each entry's data equals its position; "p.b" is
        // entry 2 and lands under b, not p.
        index.add(static_cast<int>(index.entries.size()), list->selectors[0], 0);
    }
    EXPECT_EQ(index.by_tag["p"], (std::vector<std::size_t> { 0 }));
    EXPECT_EQ(index.by_class["a"], (std::vector<std::size_t> { 1 }));
    EXPECT_EQ(index.by_class["b"], (std::vector<std::size_t> { 2 }));
    EXPECT_EQ(index.universal, (std::vector<std::size_t> { 3 }));
    EXPECT_EQ(index.by_id["i"], (std::vector<std::size_t> { 4 }));
    EXPECT_EQ(index.entries[2].data, 2);
}

} // namespace
