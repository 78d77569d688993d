/*
 * Checks how grid track lists, line placements, areas and the two grid shorthands are parsed and
 * written back as text. The tables of longhand values go through the shared expect_text helper,
 * while the shorthands are expanded by small helpers that join the resulting longhands with " | ".
 * A separate test feeds in huge repetitions and inspects the computed list itself, because a list
 * over the limits must be cut short and still accepted.
 */
#include "hv/web/values/grid.hpp"

#include <gtest/gtest.h>

#include "style_helper.hpp"

namespace hv::web::values {
namespace {

using testing::TextCase;

// Stands in the result column for a declaration that must be refused.
constexpr const char* dropped = nullptr;

TEST(Grid, TrackLists)
{
    // Fixed repeats are written out, and names that meet on one line merge: in repeat(2, [a] 10px
    // [b]) the first copy's b joins the second copy's a as [b a]. An automatic repeat stays a
    // repeat and takes in the names just before it, so [x] before [y] becomes [x y] inside. A list
    // needs at least one track, and so does a repeat. A plain -10px is refused, but a calc()
    // result of -10px becomes 0px. In the escape case, \7b and the space after it are one brace
    // character, giving the name {x.
    for (const TextCase& c : std::initializer_list<TextCase> {
             { "grid-template-rows", "none", "none" },
             { "grid-template-rows", "NONE", "none" },
             { "grid-template-rows", "none 10px", dropped },
             { "grid-template-rows", "[a]", dropped },
             { "grid-template-rows", "[a] [b]", dropped },
             { "grid-template-rows", "[] 10px", "10px" },
             { "grid-template-rows", "[a] [b] 10px", "[a b] 10px" },
             { "grid-template-rows", "[a] 10px [b c] 1fr [d]", "[a] 10px [b c] 1fr [d]" },
             { "grid-template-columns", "repeat(2, [a] 10px [b])", "[a] 10px [b a] 10px [b]" },
             { "grid-template-columns", "repeat(2, 10px) repeat(3, 20px)", "10px 10px 20px 20px 20px" },
             { "grid-template-columns", "[a] 100px repeat(auto-fit, minmax(10px, 1fr)) [b]",
                 "[a] 100px repeat(auto-fit, minmax(10px, 1fr)) [b]" },
             { "grid-template-columns", "[x] repeat(auto-fill, [y] 10px [z]) 5px", "repeat(auto-fill, [x y] 10px [z]) 5px" },
             { "grid-template-columns", "10px repeat(auto-fill, 20px)", "10px repeat(auto-fill, 20px)" },
             { "grid-template-columns", "repeat(0, 10px)", dropped },
             { "grid-template-columns", "repeat(-1, 10px)", dropped },
             { "grid-template-columns", "repeat(2.0, 10px)", dropped },
             { "grid-template-columns", "repeat(2, [a])", dropped },
             { "grid-template-columns", "repeat(2 10px)", dropped },
             { "grid-template-columns", "repeat(2, repeat(2, 10px))", dropped },
             { "grid-template-columns", "repeat(2, 10px) junk", dropped },
             { "grid-template-columns", "repeat(auto-fill, 10px) repeat(auto-fit, 20px)", dropped },
             { "grid-template-columns", "minmax(1fr, 100px)", dropped },
             { "grid-template-columns", "minmax(100px, 1fr)", "minmax(100px, 1fr)" },
             { "grid-template-columns", "-1fr", dropped },
             { "grid-template-columns", "-10px", dropped },
             { "grid-template-columns", "-5%", dropped },
             { "grid-template-columns", "0fr 1.5FR", "0fr 1.5fr" },
             { "grid-template-columns", "fit-content(-10px)", dropped },
             { "grid-template-columns", "fit-content(50%)", "fit-content(50%)" },
             { "grid-template-columns", "calc(10px - 20px)", "0px" },
             { "grid-template-columns", "calc(50% - 10px) 2em", "calc(50% - 10px) 32px" },
             { "grid-template-columns", "auto min-content max-content", "auto min-content max-content" },
             { "grid-template-columns", "[\\7b x] 1px", "[\\{x] 1px" },
             { "grid-template-columns", "[span auto] 1px", "[span auto] 1px" },
             { "grid-template-columns", "[inherit] 1px", dropped },
             { "grid-auto-rows", "auto 1fr", "auto 1fr" },
             { "grid-auto-rows", "repeat(2, 10px)", dropped },
             { "grid-auto-rows", "[a] 10px", dropped },
             { "grid-auto-columns", "initial", "auto" },
         })
        testing::expect_text(c);
}

TEST(Grid, AutoFlowLinesAndAreas)
{
    for (const TextCase& c : std::initializer_list<TextCase> {
             { "grid-auto-flow", "dense", "row dense" },
             { "grid-auto-flow", "dense column", "column dense" },
             { "grid-auto-flow", "column", "column" },
             { "grid-auto-flow", "row column", dropped },
             { "grid-auto-flow", "dense dense", dropped },
             { "grid-auto-flow", "row dense column", dropped },
             { "grid-row-start", "span", "span 1" },
             { "grid-row-start", "2 foo", "2 foo" },
             { "grid-row-start", "foo 2", "2 foo" },
             { "grid-row-start", "span foo 3", "span 3 foo" },
             { "grid-row-end", "-1", "-1" },
             { "grid-column-start", "foo", "foo" },
             { "grid-column-end", "auto", "auto" },
             { "grid-column-end", "0", dropped },
             { "grid-column-end", "span 0", dropped },
             { "grid-column-end", "span -2", dropped },
             { "grid-column-end", "auto 2", dropped },
             { "grid-column-end", "span span", dropped },
             { "grid-column-end", "span auto", dropped },
             { "grid-column-end", "foo bar", dropped },
             { "grid-column-end", "2.5", dropped },
             { "grid-template-areas", "'a b' 'c d'", "\"a b\" \"c d\"" },
             { "grid-template-areas", "'a b' 'c'", dropped },
             { "grid-template-areas", "'a' 10px", dropped },
             { "grid-template-areas", "'a#'", dropped },
             { "grid-template-areas", "''", dropped },
             { "grid-template-areas", "'  '", dropped },
             { "grid-template-areas", "'a..b'", "\"a . b\"" },
             { "grid-template-areas", "'a ... b'", "\"a . b\"" },
             { "grid-template-areas", "'a\u00A0b\u00E9'", "\"a b\u00E9\"" },
             { "grid-template-areas", "'a' 'a' 'b'", "\"a\" \"a\" \"b\"" },
             { "grid-template-areas", "'a b a'", "\"a b a\"" },
             { "grid-template-areas", "none", "none" },
         })
        testing::expect_text(c);
}

// Repetition is capped per group and for the list as a whole, and stops at once when the
// list is full however many groups follow.
TEST(Grid, TrackListsAreBounded)
{
    auto computed = [](const std::string& value) {
        style::ComputedStyle s = style::ComputedStyle::initial();
        // The count of accepted declarations must be 1, which shows that an oversized list is
        // shortened and not dropped.
        EXPECT_EQ(testing::apply_declarations(s, "grid-template-columns: " + value, s), 1);
        return s.grid_template_columns;
    };
    EXPECT_EQ(computed("repeat(100000, 1px)").tracks.size(), max_tracks);
    // This is the largest 32-bit signed count, so an implementation that multiplied the count
    // before applying the cap could overflow.
    EXPECT_EQ(computed("repeat(2147483647, 1px)").tracks.size(), max_tracks);

    std::string groups;
    // The groups ask for 200 * 100 = 20000 tracks with two names each, so the total goes over the
    // limit even though no single group is large.
    for (int i = 0; i < 200; ++i)
        groups += "repeat(100, [a b] 1px) ";
    auto list = computed(groups + "repeat(auto-fill, [c] 2px)");
    EXPECT_EQ(list.tracks.size(), max_tracks);
    // There is one more line than there are tracks, since lines lie on both sides of each track.
    // This must still hold after the list is cut.
    EXPECT_EQ(list.line_names.size(), max_tracks + 1);
    std::size_t names = 0;
    for (const auto& line : list.line_names)
        names += line.size();
    // The automatic repeat comes after the list is already full and must still be kept. Its names
    // are added to the same sum because one limit covers both.
    ASSERT_TRUE(list.auto_repeat);
    for (const auto& line : list.auto_repeat->line_names)
        names += line.size();
    EXPECT_EQ(names, max_line_names);
    // The index tells how many fixed tracks come before the repeat, here the full list.
    EXPECT_EQ(list.auto_repeat->index, max_tracks);
    EXPECT_EQ(list.auto_repeat->tracks.size(), 1u);

    // Many names in one repeated group: the names stop at the cap, the tracks go on.
    std::string many = "repeat(10000, [";
    // 3000 names in each of 10000 repeats would be thirty million strings, so the limit has to act
    // during expansion and not afterwards.
    for (int i = 0; i < 3000; ++i)
        many += "n" + std::to_string(i) + " ";
    list = computed(many + "] 1px)");
    EXPECT_EQ(list.tracks.size(), max_tracks);
    names = 0;
    for (const auto& line : list.line_names)
        names += line.size();
    EXPECT_EQ(names, max_line_names);

    // A long name repeated: the name text stops at its own cap.
    list = computed("repeat(10000, [" + std::string(100000, 'n') + "] 1px)");
    EXPECT_EQ(list.tracks.size(), max_tracks);
    std::size_t bytes = 0;
    for (const auto& line : list.line_names)
        for (const std::string& name : line)
            bytes += name.size();
    // Uncut, the text would be 10000 * 100000 bytes, a billion. What stays is ten copies' worth,
    // one million bytes, while the tracks still reach their own limit.
    EXPECT_EQ(bytes, 10 * 100000u);
}

std::string grid_template(std::string_view value)
{
    // The order of this list is the order of the parts in the expected strings: rows, columns,
    // areas. A shorthand that fails to parse gives "invalid" instead.
    return testing::expand_and_write([](Parser& q) { return shorthands::grid_template(q); }, value,
        { "grid-template-rows", "grid-template-columns", "grid-template-areas" });
}

std::string grid(std::string_view value)
{
    // The first three parts match grid_template above, followed by the automatic rows, columns and
    // flow. Listing all six shows that longhands the value does not mention are set as well.
    return testing::expand_and_write([](Parser& q) { return shorthands::grid(q); }, value,
        { "grid-template-rows", "grid-template-columns", "grid-template-areas", "grid-auto-rows", "grid-auto-columns",
            "grid-auto-flow" });
}

struct Case {
    const char* value;
    const char* result;
};

TEST(Grid, GridTemplateShorthand)
{
    // Without area strings, the value is either none alone or rows and columns around a slash.
    // With them, each string makes a row, and a row without a size gets auto: 'a a' 40px [mid] 'b
    // c' gives 40px [mid] auto. The size must follow its string directly, so 'a' [x] 10px is
    // refused.
    for (const Case& c : std::initializer_list<Case> {
             { "none", "none | none | none" },
             { "none / 100px", "invalid" },
             { "100px 1fr / auto 50%", "100px 1fr | auto 50% | none" },
             { "'a b' 'c d'", "auto auto | none | \"a b\" \"c d\"" },
             { "[top] 'a a' 40px [mid] 'b c' [bottom] / 1fr 2fr", "[top] 40px [mid] auto [bottom] | 1fr 2fr | \"a a\" \"b c\"" },
             { "'a b' 'c'", "invalid" },
             { "'a' / repeat(auto-fill, 10px)", "auto | repeat(auto-fill, 10px) | \"a\"" },
             { "repeat(2, 10px) / 20px", "10px 10px | 20px | none" },
             { "10px 20px", "invalid" },
             { "'a' 10px [x] 'b'", "10px [x] auto | none | \"a\" \"b\"" },
             { "'a' 10px [x] [y] 'b'", "invalid" },
             { "'a' [x] 10px", "invalid" },
             { "'a' / junk", "invalid" },
         }) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(grid_template(c.value), c.result);
    }
}

TEST(Grid, GridShorthand)
{
    // The side of the slash that holds auto-flow decides the direction. Before it, the sizes
    // become automatic rows and the flow is row; after it, they become automatic columns and the
    // flow is column. So 100px / auto-flow dense 30px gives template rows of 100px, automatic
    // columns of 30px and column dense. Dense may stand on either side of auto-flow, missing sizes
    // become auto, and the slash is required.
    for (const Case& c : std::initializer_list<Case> {
             { "auto-flow / 100px", "none | 100px | none | auto | auto | row" },
             { "dense auto-flow 10px 20px / 1fr", "none | 1fr | none | 10px 20px | auto | row dense" },
             { "100px / auto-flow dense 30px", "100px | none | none | auto | 30px | column dense" },
             { "none / auto-flow", "none | none | none | auto | auto | column" },
             { "auto-flow 10px", "invalid" },
             { "auto-flow 10px / 20px", "none | 20px | none | 10px | auto | row" },
             { "auto-flow 10px / 20px junk", "invalid" },
             { "'a' 'b' / 1fr", "auto auto | 1fr | \"a\" \"b\" | auto | auto | row" },
             { "100px / 200px", "100px | 200px | none | auto | auto | row" },
             { "none", "none | none | none | auto | auto | row" },
         }) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(grid(c.value), c.result);
    }
}

} // namespace
} // namespace hv::web::values
