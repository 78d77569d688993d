#include "hv/text/reflow.hpp"

#include <gtest/gtest.h>

namespace hv::text {
namespace {

using Rows = std::vector<std::string>;

TEST(TextReflow, WrapText)
{
    EXPECT_EQ(wrap_text("abcdef", 4), (Rows{"abcd", "ef"}));
    EXPECT_EQ(wrap_text("abc", 0), (Rows{"a", "b", "c"}));
    EXPECT_EQ(wrap_text("a\n\nb", 4), (Rows{"a", "", "b"}));
    EXPECT_EQ(wrap_text("", 4), (Rows{""}));
    EXPECT_EQ(wrap_text("ab\n", 4), (Rows{"ab", ""}));
    // Wide characters take two columns; a combining mark stays with its letter.
    EXPECT_EQ(wrap_text("中文字", 4), (Rows{"中文", "字"}));
    EXPECT_EQ(wrap_text("e\xCC\x81" "ab", 2), (Rows{"e\xCC\x81" "a", "b"}));
}

struct Placement {
    std::uint32_t logical;
    std::uint32_t offset;
    bool continuation;
};

void expect_placed(const std::vector<TextLine>& got, const std::vector<Placement>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].logical, want[i].logical);
        EXPECT_EQ(got[i].offset, want[i].offset);
        EXPECT_EQ(got[i].continuation, want[i].continuation);
        EXPECT_FALSE(got[i].wrapped_from.has_value());
        EXPECT_FALSE(got[i].pane.has_value());
    }
}

TEST(TextReflow, PlacesRows)
{
    expect_placed(reflow({"hello world"}, {"hello ", "world"}), {{0, 0, false}, {0, 6, true}});
    expect_placed(reflow({"ab", "", "cd"}, {"ab", "", "cd"}), {{0, 0, false}, {1, 0, false}, {2, 0, false}});
    expect_placed(reflow({"one", "two", "three"}, {"two", "thr", "ee"}),
                  {{1, 0, false}, {2, 0, false}, {2, 3, true}});
    // Offsets count characters.
    expect_placed(reflow({"\xC3\xA9" "abc"}, {"abc"}), {{0, 1, true}});
}

TEST(TextReflow, SkipsPlacesWhereTheRestDoesNotFit)
{
    // "ab" first occurs in line 0, where "zz" does not follow; the placement in line 1 wins.
    expect_placed(reflow({"abxx", "ab", "zz"}, {"ab", "zz"}), {{1, 0, false}, {2, 0, false}});
}

TEST(TextReflow, FailsWhole)
{
    EXPECT_TRUE(reflow({"abc"}, {}).empty());
    EXPECT_TRUE(reflow({"abc"}, {"abd"}).empty());
    EXPECT_TRUE(reflow({"ab"}, {"ab", "c"}).empty());          // more rows than lines
    EXPECT_TRUE(reflow({"abc", "d"}, {"a", "c"}).empty());     // skips text
    EXPECT_TRUE(reflow({"ab"}, {"ab", ""}).empty());           // past the last line
    EXPECT_TRUE(reflow({"ab", "cd"}, {"ab", "", "cd"}).empty()); // empty row on a non-empty line
    EXPECT_TRUE(reflow({"ab"}, {""}).empty());                 // not even at the line's end
    expect_placed(reflow({"ab", ""}, {""}), {{1, 0, false}});
}

} // namespace
} // namespace hv::text
