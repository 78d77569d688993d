// Number format codes and the display of values by them; the decimal rounding.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hv/sheet/format.hpp"

namespace hv::sheet {
namespace {

using format::Tok;
using Kind = Tok::Kind;

const Color red{255, 0, 0};

// Every semicolon outside quotes and not escaped ends a section, even an empty one, so ";;" gives
// three. Quotes and backslashes stay in the pieces, because the tokenizer still needs them to tell
// literals from codes.
TEST(FormatCodes, Sections)
{
    struct Case {
        const char* code;
        std::vector<std::string> sections;
    };
    const Case cases[] = {
        {"", {""}},
        {";;", {"", "", ""}},
        {"0;", {"0", ""}},
        {"0;\\;x", {"0", "\\;x"}},
        {"\"a;b\";[<;0]0", {"\"a;b\"", "[<;0]0"}},
        {"#,##0.00;[Red](#,##0.00)", {"#,##0.00", "[Red](#,##0.00)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(format::sections(c.code), c.sections);
    }
}

TEST(FormatCodes, Tokens)
{
    // The last member of a token is a flag that is true here only for an exponent written with a
    // plus and for the long AM/PM form; a/p leaves it false.
    auto lit = [](const char* text) { return Tok{Kind::Literal, text, false}; };
    auto digit = [](const char* c) { return Tok{Kind::Digit, c, false}; };
    auto part = [](const char* run) { return Tok{Kind::DatePart, run, false}; };
    const Tok point{Kind::Point, {}, false};
    struct Case {
        const char* section;
        std::vector<Tok> tokens;
    };
    // Neighbouring literals merge into one token, so an escaped dollar, a space and a quoted USD
    // become "$ USD". An E without a sign is literal text. Date letters are lowered and split
    // where the letter changes: hhmm gives hh and mm. From a currency bracket only the symbol
    // survives, "_)" turns into one space, and "*x" and a condition such as [>=100] leave no
    // token. An unclosed quote runs to the end, and a lone final backslash vanishes.
    const std::vector<Case> cases = {
        {"0.00E+00", {digit("0"), point, digit("0"), digit("0"), Tok{Kind::Exponent, {}, true}, digit("0"), digit("0")}},
        {"0E5", {digit("0"), lit("E5")}},
        {"[h]:mm:ss", {Tok{Kind::Elapsed, "h", false}, lit(":"), part("mm"), lit(":"), part("ss")}},
        {"h:mm am/pm", {part("h"), lit(":"), part("mm"), lit(" "), Tok{Kind::AmPm, {}, true}}},
        {"# ?/?", {digit("#"), lit(" "), digit("?"), lit("/"), digit("?")}},
        {"\\$ \"USD\"0", {lit("$ USD"), digit("0")}},
        {"MMm hhmm", {part("mmm"), lit(" "), part("hh"), part("mm")}},
        {"[$\u20ac-407]0_)*x", {lit("\u20ac"), digit("0"), lit(" ")}},
        {"[$-409][>=100]general a/p", {Tok{Kind::General, {}, false}, lit(" "), Tok{Kind::AmPm, {}, false}}},
        {"\"open", {lit("open")}},
        {"0\\", {digit("0")}},
        {"%,@", {Tok{Kind::Percent, {}, false}, Tok{Kind::Comma, {}, false}, Tok{Kind::Text, {}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(format::tokenize(c.section).tokens, c.tokens);
    }
    // The colour is reported beside the tokens and never as one of them; with two colours the
    // later wins.
    auto colored = format::tokenize("[Red]0");
    EXPECT_EQ(colored.tokens, (std::vector<Tok>{digit("0")}));
    EXPECT_EQ(colored.color, red);
    EXPECT_EQ(format::tokenize("[Blue][Red]0").color, red);
    EXPECT_EQ(format::tokenize("0").color, std::nullopt);
}

TEST(FormatCodes, BuiltinsAndDates)
{
    // Ids without a code give nothing, and the reverse lookup ignores case but otherwise wants the
    // exact code: "m/d/yy" finds nothing while "M/D/YYYY" finds 14.
    EXPECT_EQ(format::builtin(5), std::nullopt);
    EXPECT_EQ(format::builtin(36), std::nullopt);
    EXPECT_EQ(format::builtin(50), std::nullopt);
    EXPECT_EQ(format::builtin(49), "@");
    EXPECT_EQ(format::builtin(44)->size(), 58u);
    EXPECT_EQ(format::builtin_id("M/D/YYYY"), 14u);
    EXPECT_EQ(format::builtin_id("m/d/yy"), std::nullopt);
    EXPECT_EQ(format::builtin_id("#,##0.00;[RED](#,##0.00)"), 40u);
    EXPECT_EQ(format::builtin_id("general"), 0u);
    EXPECT_EQ(format::builtin_id("@"), 49u);
    // Ids without a code are skipped. The round trip also shows that no two ids below 49 share a
    // code, since the lookup can return only one of them.
    for (std::uint32_t id = 0; id < 49; ++id) {
        if (auto code = format::builtin(id))
            EXPECT_EQ(format::builtin_id(*code), id);
    }
    // An elapsed part such as [h] counts as a date.
    for (const char* code : {"d-mmm", "[h]:mm", "h AM/PM"})
        EXPECT_TRUE(format::is_date_format(code)) << code;
    // Escaped or quoted letters do not count, and neither does a date letter in the second section
    // when the first is numeric.
    for (const char* code : {"General", "\\d0", "0;d", "\"d\"0"})
        EXPECT_FALSE(format::is_date_format(code)) << code;
}

struct Shows {
    const char* code;
    Value value;
    const char* text;
};

TEST(FormatValues, Numbers)
{
    auto n = Value::number;
    // Commas that close the integer part each divide by a thousand: "0,,.0" turns 1234567 into
    // 1.2, while commas after the decimals change nothing. With "##0.0E+0" the exponent moves in
    // steps of three, so 12345 is 12.3E+3. Rounding can lengthen the mantissa, which is then
    // shifted again: 9.996 becomes 1.00E+01 and not 10.00E+00. An absent digit shows nothing for
    // #, a space for ? and a zero for 0.
    const Shows cases[] = {
        {"0.00", n(1234.567), "1234.57"},
        {"#,##0", n(1234567.8), "1,234,568"},
        {"#,##0", n(-1234.5), "-1,235"},
        {"0,,.0", n(1234567), "1.2"},
        {"#,##0,", n(1234567), "1,235"},
        {"0.0,,", n(1234567), "1234567.0"},
        {"0%", n(0.125), "13%"},
        {"%0", n(0.5), "%50"},
        {"0.00E+00", n(12345), "1.23E+04"},
        {"0.00E+00", n(0.000123), "1.23E-04"},
        {"0.00E+00", n(0), "0.00E+00"},
        {"0.00E+00", n(9.996), "1.00E+01"},
        {"##0.0E+0", n(12345), "12.3E+3"},
        {"0E+0", n(12345), "1E+4"},
        {"0E0", n(12345), "1234E5"},
        {"#.##", n(0), ""},
        {"#.##", n(0.5), ".5"},
        {"#.##", n(12), "12"},
        {"0.0#", n(1.5), "1.5"},
        {"0.??", n(1.5), "1.5 "},
        {"#.00", n(0.5), ".50"},
        {"0.", n(12), "12."},
        {"0.##", n(12), "12"},
        {"000-00-0000", n(123456789), "123-45-6789"},
        {"(###) ###-####", n(5551234567), "(555) 123-4567"},
        {"#,##0;(#,##0)", n(-1234), "(1,234)"},
        {"0;(0);-", n(0), "-"},
        {"0;(0);-", n(-0.0), "-"},
        {"0;0", n(-5), "5"},
        {"0", n(-5), "-5"},
        {"$#,##0.00", n(-1234.5), "-$1,234.50"},
        {"#,##0.00", n(1234567), "1,234,567.00"},
        {"0 \"units\"", n(3), "3 units"},
        {"General", n(0.1 + 0.2), "0.3"},
        {"\"x\"General", n(-2.5), "-x2.5"},
        {"@", n(-2.5), "-2.5"},
        {"\"only\"", n(-7), "-only"},
        {"", n(1e15), "1E+15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(format::format(c.value, c.code).text, c.text);
    }
    EXPECT_EQ(format::format(n(5), "[Red]0").color, red);
    // The colour belongs to the section that was chosen, so a positive number gets none from the
    // negative section.
    EXPECT_EQ(format::format(n(5), "0;[Red]-0").color, std::nullopt);
    EXPECT_EQ(format::format(n(-5), "0;[Red]-0"), (format::Shown{"-5", red}));
    EXPECT_EQ(format::format(n(-1234.5), "#,##0.00;[Red](#,##0.00)"), (format::Shown{"(1,234.50)", red}));
}

// The fraction codes have no fraction layout: the number shows its General text.
TEST(FormatValues, FractionCodesShowTheGeneralText)
{
    EXPECT_EQ(format::format(Value::number(1.25), "# ?/?").text, "1.25");
    EXPECT_EQ(format::format(Value::number(-0.25), *format::builtin(13)).text, "-0.25");
    // A quoted slash is a literal and makes no fraction: 1.25 rounds to 1 and the slash follows.
    EXPECT_EQ(format::format(Value::number(1.25), "0\"/\"").text, "1/");
}

TEST(FormatValues, TextsAndOtherKinds)
{
    auto t = Value::text;
    // A fourth section is for text, and an empty one hides it. With fewer sections, one that
    // contains @ is used, as the "<x>" case shows; without any @ the text appears unchanged.
    // Booleans and errors ignore the code, and an empty value shows nothing.
    const Shows cases[] = {
        {"0;0;0;\\(@\\)", t("abc"), "(abc)"},
        {"0;-0;0;", t("abc"), ""},
        {"0.00", t("abc"), "abc"},
        {"\"<\"@\">\";0", t("x"), "<x>"},
        {"0.00", Value::boolean(true), "TRUE"},
        {"0.00", Value::boolean(false), "FALSE"},
        {"0.00", Value::error(ErrorKind::Div0), "#DIV/0!"},
        {"0.00", Value(), ""},
        {"general", t("x"), "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(format::format(c.value, c.code).text, c.text);
    }
}

TEST(FormatValues, DatesAndTimes)
{
    auto n = Value::number;
    // Serial 60 is shown as 29 February 1900, a day the real calendar lacks, and 0 as day 0 of
    // January. Whether mm means minutes depends on its neighbours: after h or before ss it does,
    // otherwise it is the month. Bracketed units count on past their usual limit, so 1.5 days is
    // 36:00 and 0.0625 days is 90 minutes. Negative serials, and those from 2958466 on, fill with
    // ten # signs under a date code, even when a second section exists. The code of ten # signs is
    // an ordinary number code.
    const Shows cases[] = {
        {"m/d/yyyy", n(45000), "3/15/2023"},
        {"m/d/yyyy", n(60), "2/29/1900"},
        {"m/d/yyyy", n(0), "1/0/1900"},
        {"m/d/yyyy", n(59), "2/28/1900"},
        {"m/d/yyyy", n(61), "3/1/1900"},
        {"dddd", n(1), "Sunday"},
        {"ddd dd", n(0), "Sat 00"},
        {"h:mm AM/PM", n(0.75), "6:00 PM"},
        {"h:mm AM/PM", n(0), "12:00 AM"},
        {"h:mm a/p", n(0.5), "12:00 P"},
        {"hh:mm:ss", n(0.5), "12:00:00"},
        {"[h]:mm", n(1.5), "36:00"},
        {"[mm]:ss", n(0.0625), "90:00"},
        {"[s]", n(1), "86400"},
        {"mm:ss", n(0.0625 + 30.0 / 86400), "30:30"},
        {"mm/yy", n(45000), "03/23"},
        {"mmm", n(45000), "Mar"},
        {"mmmm", n(45000), "March"},
        {"mmmmm", n(45000), "M"},
        {"mmmmmm", n(45000), "March"},
        {"yyy", n(45000), "2023"},
        {"ss.0", n(12.6 / 86400), "13.6"},
        {"h:mm:ss.000", n(0.5 + 1.25 / 86400), "12:00:01.250"},
        {"d-mmm-yy", n(2958465.99), "31-Dec-99"},
        {"m/d/yyyy h:mm", n(-1), "##########"},
        {"m/d/yyyy", n(2958466), "##########"},
        {"##########", n(2958466), "2958466"},
        {"d;m/d/yyyy", n(-1), "##########"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(format::format(c.value, c.code).text, c.text);
    }
}

// The exact decimal expansion of |x|, rounded to 15 significant digits (ties to even),
// then to n decimals with halves away from zero: an independent reference for fixed().
std::string reference_fixed(double x, unsigned n)
{
    // The smallest double needs 1074 decimals, so 1100 print any value exactly, without rounding.
    // The buffer has to hold 309 integer digits, the point and those decimals, 1410 characters at
    // most.
    char buffer[1500];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::fixed, 1100).ptr;
    std::string exact(buffer, end);
    std::size_t dot = exact.find('.');
    // The point is taken out so that a carry can run straight across it; its place is kept as a
    // count of leading digits.
    std::string digits = exact.substr(0, dot) + exact.substr(dot + 1);
    long point = static_cast<long>(dot); // digits before the point
    std::size_t first = digits.find_first_not_of('0');
    // For zero there is no significant digit to count from. The string is made just long enough
    // for the two cuts at the end.
    if (first == std::string::npos)
        digits = std::string(dot + n, '0');
    else {
        // Fifteen significant digits, ties to even, the rest zeros.
        std::size_t cut = first + 15;
        bool up = false;
        if (cut < digits.size()) {
            // Only a 5 followed by nothing but zeros is a tie, and then the last kept digit
            // decides: odd goes up, even stays. The double nearest 2.675 is slightly below it,
            // with further digits that are not a tie, so this step restores 2.675 and the next can
            // give 2.68.
            std::string rest = digits.substr(cut);
            bool more = rest.find_first_not_of('0', 1) != std::string::npos;
            up = rest[0] > '5' || (rest[0] == '5' && (more || (digits[cut - 1] - '0') % 2 == 1));
            std::fill(digits.begin() + static_cast<long>(cut), digits.end(), '0');
        }
        // Adds one at the given digit and moves left over nines. When it runs past the first digit
        // a 1 is put in front and the point moves along: 9.999 to two decimals is cut to 999,
        // becomes 1000 with two digits before the point, and reads 10.00.
        auto carry = [&](std::size_t at) {
            while (true) {
                if (digits[at] == '9') {
                    digits[at] = '0';
                    if (at == 0) {
                        digits.insert(digits.begin(), '1');
                        ++point;
                        return;
                    }
                    --at;
                } else {
                    ++digits[at];
                    return;
                }
            }
        };
        if (up)
            carry(cut - 1);
        // Then n decimals, halves away from zero.
        std::size_t keep = static_cast<std::size_t>(point) + n;
        // The digit that decides must be read before resize drops it. Its index is worked out
        // after the first carry, which may have moved the point.
        bool half_up = keep < digits.size() && digits[keep] >= '5';
        digits.resize(keep);
        if (half_up) {
            if (keep == 0) {
                digits = "1";
                ++point;
            } else {
                carry(keep - 1);
            }
        }
    }
    std::string integer = digits.substr(0, static_cast<std::size_t>(point));
    std::size_t nonzero = integer.find_first_not_of('0');
    // A zero integer part keeps a single 0. For 0.006 with two decimals the digits are 001 by now,
    // which gives "0.01".
    integer = nonzero == std::string::npos ? "0" : integer.substr(nonzero);
    std::string decimals = digits.substr(static_cast<std::size_t>(point), n);
    decimals.resize(n, '0');
    return n == 0 ? integer : integer + "." + decimals;
}

// Runs the reference over the same handwritten answers as fixed(), so the random comparison below
// does not rest on an unchecked helper. Both drop the sign: -3.14159 gives "3.14".
TEST(DecimalRounding, FixedTable)
{
    struct Case {
        double x;
        unsigned n;
        const char* text;
    };
    const Case cases[] = {
        {0, 2, "0.00"}, {0.006, 2, "0.01"}, {9.999, 2, "10.00"}, {-3.14159, 2, "3.14"},
        {1e20, 0, "100000000000000000000"}, {2.675, 2, "2.68"}, {1.005, 2, "1.01"}, {0.5, 0, "1"},
        {0.004, 1, "0.0"}, {0.375, 2, "0.38"}, {1234.5, 0, "1235"}, {5e-324, 3, "0.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format::fixed(c.x, c.n), c.text);
        EXPECT_EQ(reference_fixed(c.x, c.n), c.text);
    }
}

TEST(DecimalRounding, FixedAgreesWithExactExpansions)
{
    // A fixed seed repeats the same cases on every run, so a failing index can be found again. It
    // must not be zero, because shifts and exclusive ors would then yield zero forever. Each pass
    // draws three numbers; another draw would change all later cases.
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 10000; ++i) {
        // The top 53 bits divided by 2^53 give a value from 0 up to but not including 1, with no
        // rounding in the conversion.
        double mantissa = static_cast<double>(next() >> 11) / 9007199254740992.0;
        // Gives powers from -20 to 20.
        int scale = static_cast<int>(next() % 41) - 20;
        double x = mantissa * std::pow(10.0, scale);
        // Every seventh value is moved to a half in the fourth decimal, 1.2343 to 1.2345 for
        // instance, where rounding to three decimals is most delicate. For very large values the
        // addition is lost in the precision of a double.
        if (i % 7 == 0)
            x = std::round(x * 1000) / 1000 + 0.0005; // near halves
        unsigned n = static_cast<unsigned>(next() % 12);
        SCOPED_TRACE(std::to_string(i));
        // The assertion ends the test at the first mismatch, so one error does not print thousands
        // of failures.
        ASSERT_EQ(format::fixed(x, n), reference_fixed(x, n)) << x << " with " << n;
    }
}

// The first argument is the number of decimals, and a negative one rounds left of the point: -1
// turns 15 into 20. Halves go away from zero, so -2.5 becomes -3. More decimals than the number
// has leave it as it is.
TEST(DecimalRounding, RoundDecimal)
{
    EXPECT_EQ(format::round_decimal(2, 2.675), 2.68);
    EXPECT_EQ(format::round_decimal(0, -2.5), -3);
    EXPECT_EQ(format::round_decimal(40, 1.23), 1.23);
    EXPECT_EQ(format::round_decimal(-1, 0), 0);
    EXPECT_EQ(format::round_decimal(-1, 15), 20);
    EXPECT_EQ(format::round_decimal(-2, 1234.5), 1200);
    EXPECT_EQ(format::round_decimal(-400, 5), 0);
    // The lowest 32-bit integer has no positive counterpart in its type, so this case covers a
    // count that cannot simply be negated.
    EXPECT_EQ(format::round_decimal(std::numeric_limits<std::int32_t>::min(), 5), 0);
    // NaN never equals itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(format::round_decimal(2, std::nan(""))));
}

} // namespace
} // namespace hv::sheet
