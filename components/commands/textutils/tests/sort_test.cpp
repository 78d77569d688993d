// The order of sort and its kin: comparisons under each ordering option, key
// specifications and the texts keys select, the merge sort against a stable
// insertion sort, and the bounds of join and shuf.
#include <algorithm>
#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "hv/commands/testing/system_fixture.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/commands/textutils/sort_keys.hpp"
#include "hv/commands/textutils/sorting.hpp"

namespace hv::commands::textutils {
namespace {

using testing::machine;
using testing::put_file;
using testing::run_line;

// Builds options from letters as they would be typed after the dash. A letter that is refused
// fails the test but does not stop it.
Ordering ordering(std::string_view letters)
{
    Ordering options;
    for (char c : letters)
        EXPECT_TRUE(options.set(c)) << c;
    return options;
}

TEST(SortOrder, ComparesUnderEachOption)
{
    struct Case {
        std::string_view a, b, options;
        int expected;
    };
    // Without options "B" comes before "a", and é after "z". Under n reading stops at the first
    // character that cannot belong to the number, so "1e5" is 1 and less than 2, while g reads the
    // exponent. Under h, "1M" is 1048576 against 921600 for "900K". Under M an unknown name ranks
    // below January. Under V runs of digits count as numbers, so 10 follows 9 and "007" equals
    // "7".
    constexpr Case cases[] = {
        { "B", "a", "", -1 },
        { "\xC3\xA9", "z", "", 1 },
        { "ab", "abc", "", -1 },
        { "a", "B", "f", -1 },
        { "stra\xC3\x9F" "e", "STRASSE", "f", 0 },
        { "abc", "0", "n", 0 },
        { "1,234.5kg", "1234.5", "n", 0 },
        { "-3", "-2", "n", -1 },
        { "1e5", "2", "n", -1 },
        { "  10", "9", "n", 1 },
        { "-.5", "0", "n", -1 },
        { "nan", "-1e308", "g", -1 },
        { "nan", "x", "g", 0 },
        { "1e3", "999", "g", 1 },
        { " 1e3 ", "1000", "g", 0 },
        { "x", "-inf", "g", 0 },
        { "-inf", "-1e308", "g", -1 },
        { "Infinity", "1e308", "g", 1 },
        { "1e999", "inf", "g", 0 },
        { "2K", "1500", "h", 1 },
        { "1M", "900K", "h", 1 },
        { "1k", "1K", "h", 0 },
        { "1-2", "0", "h", 0 },
        { "5m", "5", "h", 0 },
        { "jan", "JANUARY", "M", 0 },
        { "xyz", "JAN", "M", -1 },
        { " dec", "nov", "M", 1 },
        { "release1.10", "release1.9", "V", 1 },
        { "a2b", "a10b", "V", -1 },
        { "a007", "a7", "V", 0 },
        { "1.01", "1.1", "V", 0 },
        { "file", "file1", "V", -1 },
        { "\t x", "x", "b", 0 },
        { "a-b_C d", "ABC D", "df", 0 },
        { "\x01" "b", "a", "i", 1 },
        { "a\xC2\x85", "a", "i", 0 },
        { "a", "b", "r", 1 },
        { "10", "9", "nr", -1 },
        { "2", "10", "Vn", -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} vs {} under '{}'", c.a, c.b, c.options));
        EXPECT_EQ(compare_with(c.a, c.b, ordering(c.options)), c.expected);
        // Swapping the two sides must flip the sign and keep a 0; a comparison without this gives
        // a sort no consistent order.
        EXPECT_EQ(compare_with(c.b, c.a, ordering(c.options)), -c.expected);
    }
}

TEST(SortOrder, ReadsValues)
{
    EXPECT_EQ(numeric_value("1,234.5kg"), 1234.5);
    EXPECT_EQ(numeric_value("-"), 0.0);
    // Too many digits give infinity and not an error.
    EXPECT_EQ(numeric_value(std::string(400, '9')), std::numeric_limits<double>::infinity());
    // The suffixes are powers of 1024: K is 2^10 and E is 2^60.
    EXPECT_EQ(human_value("2K"), 2048.0);
    EXPECT_EQ(human_value("1.5E"), 1.5 * 0x1p60);
    EXPECT_EQ(month_rank("  Sep"), 9);
    // Rank 0 means no month, which is why such lines sort first.
    EXPECT_EQ(month_rank("ja"), 0);
    // Hexadecimal is not read as a number here. Text without a number gets minus infinity, which
    // is why "x" equals "-inf" in the table above.
    EXPECT_EQ(general_value("0x10"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(general_value("1e-400"), 0.0);
}

TEST(SortKeys, ParsesSpecifications)
{
    struct Case {
        std::string_view spec;
        std::string_view global;
        std::string_view failure; // empty when the key is valid
        std::uint64_t start_field = 0, start_char = 0;
        std::optional<std::uint64_t> end_field, end_char;
        std::string_view options = ""; // the key's options after inheritance
    };
    // The start character is 1 when left out, and an explicit 0 is kept apart from that. A key
    // inherits the global letters as long as it has no ordering letter of its own: "2b" and "2r"
    // add to a global n, while "2f" replaces it. Letters after the end position count for the
    // whole key, as in "1,2n".
    const Case cases[] = {
        { "2", "", "", 2, 1, {}, {}, "" },
        { "+2", "", "", 2, 1, {}, {}, "" },
        { "1.0", "", "", 1, 0, {}, {}, "" },
        { "2.3,4.5", "", "", 2, 3, 4, 5, "" },
        { "2,0", "", "", 2, 1, 0, {}, "" },
        { "2b", "n", "", 2, 1, {}, {}, "nb" },
        { "2r", "n", "", 2, 1, {}, {}, "nr" },
        { "2f", "n", "", 2, 1, {}, {}, "f" },
        { "2", "bd", "", 2, 1, {}, {}, "bd" },
        { "1,2n", "", "", 1, 1, 2, {}, "n" },
        { "0", "", "sort: invalid key specification '0'" },
        { "1.", "", "sort: invalid key specification '1.'" },
        { "2,3,4", "", "sort: invalid key specification '2,3,4'" },
        { "2,", "", "sort: invalid key specification '2,'" },
        { "-1", "", "sort: invalid key specification '-1'" },
        { "99999999999999999999", "", "sort: invalid key specification '99999999999999999999'" },
        { "2n3", "", "sort: unknown key modifier '3' in '2n3'" },
        { "1x", "", "sort: unknown key modifier 'x' in '1x'" },
        { "1n\xC3\xA9", "", "sort: unknown key modifier '\xC3\xA9' in '1n\xC3\xA9'" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        auto key = parse_key(c.spec, ordering(c.global));
        if (!c.failure.empty()) {
            ASSERT_FALSE(key.has_value());
            EXPECT_EQ(key.error().message, c.failure);
            EXPECT_EQ(key.error().code, 2);
            // A refused specification has no fields to compare, so its row leaves them at their
            // defaults.
            continue;
        }
        ASSERT_TRUE(key.has_value()) << key.error().message;
        EXPECT_EQ(key->start_field, c.start_field);
        EXPECT_EQ(key->start_char, c.start_char);
        EXPECT_EQ(key->end_field, c.end_field);
        EXPECT_EQ(key->end_char, c.end_char);
        Ordering expected = ordering(c.options);
        const Ordering& got = key->options;
        // Compares the five options that the table's letters can set. A row with another letter
        // would need its option added on both sides.
        EXPECT_EQ(std::tuple(got.numeric, got.fold_case, got.ignore_blanks, got.dictionary, got.reverse),
            std::tuple(expected.numeric, expected.fold_case, expected.ignore_blanks, expected.dictionary,
                expected.reverse));
    }
}

TEST(SortKeys, SelectTheirText)
{
    struct Case {
        std::string_view line, spec;
        std::optional<char32_t> separator;
        std::string_view expected;
    };
    // Blanks before a field belong to it, so field 2 of "  x  y" is "  y" until b removes them. A
    // start character may run past its field, so 1.5 in "ab cd" is the "d", but an end character
    // stops at its field, so 1,1.9 in "a b" is "a". An end before the start selects nothing. The
    // cases with ';' make the whole line one field.
    const Case cases[] = {
        { "a", "2", {}, "" },
        { "abcdef", "1.3", U';', "cdef" },
        { "abcdef", "1.3,1.4", U';', "cd" },
        { "  x  y", "2", {}, "  y" },
        { "  x  y", "2b", {}, "y" },
        { "ab cd", "1.5", {}, "d" },
        { "ab cd", "1.9", {}, "" },
        { "a b c", "3,2", {}, "" },
        { "a b c", "2,2", {}, " b" },
        { "a b c", "2,9", {}, " b c" },
        { "a:b:c", "2,2", U':', "b" },
        { "a::c", "2,2", U':', "" },
        { "\xC3\xA9t\xC3\xA9", "1.2,1.2", U';', "t" },
        { "a b", "1,1.9", {}, "a" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} in '{}'", c.spec, c.line));
        auto key = parse_key(c.spec, Ordering {});
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key_text(c.line, *key, c.separator), c.expected);
    }
}

TEST(SortKeys, PrepareAppliesItsStepsInOrder)
{
    // d first drops the "-" and the "_" but keeps the blank, then f raises the letters.
    EXPECT_EQ(prepare("a-b_C d", ordering("df")), "ABC D");
    EXPECT_EQ(prepare("\t x", ordering("b")), "x");
    // b removes tabs and spaces at the front, but a line feed stays.
    EXPECT_EQ(prepare("\nx", ordering("b")), "\nx");
    // d keeps letters and digits outside ASCII, here ª and an Arabic digit, and drops the "!".
    EXPECT_EQ(prepare("\xC2\xAA\xD9\xA3!", ordering("d")), "\xC2\xAA\xD9\xA3");
    EXPECT_EQ(prepare("stra\xC3\x9F" "e", ordering("f")), "STRASSE");
}

// A random order: some global letters, up to two keys, a separator or none.
struct RandomOrder {
    // Both members describe the same order: the words go to the command, and `order` gives the
    // expected result. They have to change together.
    std::vector<std::string> words;
    LineOrder order;
};

// Every choice comes from the one generator, so an added or moved draw changes all later rounds of
// the same seed.
RandomOrder random_order(std::mt19937& random)
{
    RandomOrder made;
    constexpr std::string_view letters = "nghMVfbdir";
    std::string global;
    for (char c : letters) {
        if (random() % 6 == 0)
            global += c;
    }
    if (!global.empty())
        made.words.push_back("-" + global);
    // r is set on the whole order and not on the global letters, so the keys parsed below do not
    // inherit it.
    for (char c : global) {
        if (c == 'r')
            made.order.reverse = true;
        else
            made.order.global.set(c);
    }
    if (random() % 3 == 0) {
        made.words.push_back("-s");
        made.order.stable = true;
    }
    if (random() % 3 == 0) {
        made.words.push_back("-t,");
        made.order.separator = U',';
    }
    for (int k = static_cast<int>(random() % 3); k > 0; --k) {
        // Yields specifications such as "2.1n,3", with fields 1 to 3, characters 0 to 2 and an end
        // field from 0 to 3. Fields past the end of a line and ends before the start are therefore
        // common.
        std::string spec = std::to_string(1 + random() % 3);
        if (random() % 2)
            spec += "." + std::to_string(random() % 3);
        if (random() % 2)
            spec += std::string(1, letters[random() % letters.size()]);
        if (random() % 2)
            spec += "," + std::to_string(random() % 4);
        made.words.push_back("-k" + spec);
        // value() throws if the specification is refused, so one that parse_key does not accept
        // fails the test.
        made.order.keys.push_back(parse_key(spec, made.order.global).value());
    }
    return made;
}

TEST(Sort, EqualsAStableInsertionSortForRandomLinesAndKeys)
{
    // The fixed seed makes the 200 rounds the same on each run, so a failure can be repeated.
    std::mt19937 random(46);
    // The pieces are ones that some option treats specially, such as the comma that is also the
    // separator, the exponent's "e", the suffix "K" and a month.
    constexpr std::string_view alphabet[] = { "a", "B", "1", "9", " ", ",", ".", "-", "e", "\xC3\xA9", "K", "jan" };
    for (int round = 0; round < 200; ++round) {
        auto [words, order] = random_order(random);
        std::vector<std::string> lines(random() % 40);
        // Up to 39 lines of at most seven pieces, empty lines among them. So short a text makes
        // equal keys likely, and these are what test stability.
        for (auto& line : lines) {
            for (auto n = random() % 8; n > 0; --n)
                line += alphabet[random() % std::size(alphabet)];
        }

        // The expectation: each line moved left past every line it sorts before.
        std::vector<std::string> expected = lines;
        // Lines swap only when the right one is strictly less, so equal lines keep their input
        // order.
        for (std::size_t i = 1; i < expected.size(); ++i) {
            for (std::size_t j = i; j > 0 && order.compare(expected[j], expected[j - 1]) < 0; --j)
                std::swap(expected[j], expected[j - 1]);
        }

        auto computer = machine();
        put_file(computer, "/home/ana/lines", joined(lines));
        std::string line = "sort";
        // The quotes pass each word to sort whole; none of the generated words contains a quote
        // itself.
        for (const auto& word : words)
            line += " '" + word + "'";
        SCOPED_TRACE(line);
        auto outcome = run_line(computer, line + " lines");
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_EQ(outcome.out, joined(expected));
    }
}

TEST(Sort, MergeSortStaysInBoundsWhateverTheComparisonAnswers)
{
    std::mt19937 random(7);
    // The empty list, a single item, the lengths on both sides of 16 and two longer ones.
    for (std::size_t n : { 0u, 1u, 15u, 16u, 17u, 100u, 1000u }) {
        std::vector<std::size_t> items(n);
        for (std::size_t i = 0; i < n; ++i)
            items[i] = i;
        // Random answers break the rules of an ordering, which std::sort requires but merge_sort
        // must survive. No particular order can be expected, only that no item is lost or doubled.
        merge_sort(items, [&](std::size_t, std::size_t) { return random() % 2 == 0; });
        // Put back in order, the items must again be 0 to n - 1.
        std::ranges::sort(items);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(items[i], i);
    }
}

TEST(Join, RepeatedKeysWithoutPairsCostOnlyTheirInput)
{
    // Every line of both inputs has one key: pairs are never printed under -v, so the
    // command takes time in the lines, not in their combinations.
    auto computer = machine();
    // 100,000 lines with one key on both sides would make 10^10 pairs, far too many to step
    // through one by one.
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += "k " + std::to_string(i) + "\n";
    put_file(computer, "/home/ana/a", many);
    // "z" follows "k", so the input stays sorted as join needs it, and its line is the only one
    // without a partner.
    put_file(computer, "/home/ana/b", many + "z last\n");
    auto outcome = run_line(computer, "join -v 1 -v 2 a b");
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "z last\n");
}

TEST(Join, CombinationsPastTheLargestFileFailWithNothingPrinted)
{
    auto computer = machine();
    std::string lines;
    // Joined with itself the file gives 400 * 400 = 160,000 lines of 2004 bytes, about 320 million
    // in all, from an input of only 401,200 bytes.
    for (int i = 0; i < 400; ++i)
        lines += "k " + std::string(1000, 'x') + "\n";
    put_file(computer, "/home/ana/a", lines);
    auto outcome = run_line(computer, "join a a");
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "join: output too large (this world holds at most 268435456 bytes)\n");
}

TEST(Shuf, SeedsFromTheComputerAndTheTick)
{
    EXPECT_EQ(shuf_seed("", 0), 1u);
    // The seed starts at 1 and, for each byte of the name, is multiplied by 31 and the byte added:
    // 31 + 97 = 128, then 128 * 31 + 98 = 4066. The tick adds a multiple of a large constant.
    EXPECT_EQ(shuf_seed("ab", 0), (31u + 'a') * 31u + 'b');
    EXPECT_EQ(shuf_seed("", 2), 1u + 2u * 0x5851F42D4C957F2Dull);

    // The same line at the same tick repeats; another computer usually differs.
    auto computer = machine();
    auto first = run_line(computer, "shuf -i 1-50", 9'000'000);
    EXPECT_EQ(run_line(computer, "shuf -i 1-50", 9'000'000), first);
    // A new id at the same tick changes nothing but the seed, so a different order must come from
    // there.
    computer.id = "another";
    EXPECT_NE(run_line(computer, "shuf -i 1-50", 9'000'000).out, first.out);
}

} // namespace
} // namespace hv::commands::textutils
