/*
 * Checks what the printer makes of parsed trees, and the functions that collect, locate and
 * rewrite the references in a formula. Most tests parse a text with a small helper, pass the tree
 * on and compare the outcome with a table. Number printing is instead compared with a slower
 * statement of the same rule over random doubles, and sheet quoting is confirmed by reading the
 * quoted name back through the parser.
 */
#include <bit>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "hv/sheet/parser.hpp"
#include "number_text.hpp"
#include "support.hpp"

namespace hv::sheet {
namespace {

Expr tree(std::string_view text)
{
    // A text that does not parse fails the test but yields a default Expr, so the caller carries
    // on without reading an absent result.
    auto formula = parser::parse(text);
    EXPECT_TRUE(formula) << text << ": " << formula.error();
    return formula ? formula->expr : Expr();
}

TEST(Printer, Print)
{
    struct Case {
        const char* text;
        const char* printed;
    };
    // Parentheses survive because the tree keeps a node for them; spacing, letter case and
    // needless sheet quotes do not. "=3:$1" prints as "1:$3" since the parser sorted the rows and
    // left the "$" in second place. 4.94066E-324 has few digits but still reads back as the same
    // smallest double.
    const Case cases[] = {
        { "= sum( a1 , 2 )", "SUM(A1,2)" },
        { "=true", "TRUE" },
        { "=#n/a", "#N/A" },
        { "='Sheet1'!$a$1:b2", "Sheet1!$A$1:B2" },
        { "=((1+2))*3", "((1+2))*3" },
        { "=1+2*3", "1+2*3" },
        { "=IF(A1,,2)", "IF(A1,,2)" },
        { "=F(,)", "F(,)" },
        { "=NOW()", "NOW()" },
        { "={1,2;3,4}", "{1,2;3,4}" },
        { "={-1.5,\"a\";FALSE,#REF!}", "{-1.5,\"a\";FALSE,#REF!}" },
        { "=\"\"\"\"", "\"\"\"\"" },
        { "=$A:C", "$A:C" },
        { "=C:A", "A:C" },
        { "=3:$1", "1:$3" },
        { "=-5%", "-5%" },
        { "=+A1", "+A1" },
        { "=1<>2", "1<>2" },
        { "='My Sheet'!A1&'Bob''s'!B2", "'My Sheet'!A1&'Bob''s'!B2" },
        { "=''!A1", "''!A1" },
        { "='A1'!B2", "'A1'!B2" },
        { "=Total*2", "Total*2" },
        // Numbers: General form where it keeps the number, otherwise the fewest digits that do.
        { "=0.1", "0.1" },
        { "=1e15", "1E+15" },
        { "=0.000001", "1e-06" },
        { "=1234567890123456", "1234567890123456" },
        { "=0.1234567890123456", "0.1234567890123456" },
        { "=0.30000000000000004", "0.30000000000000004" },
        { "=123456789012345678901", "1.2345678901234568E+20" },
        { "=4.9e-324", "4.94066E-324" },
        { "=1.7976931348623157e308", "1.7976931348623157E+308" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parser::print(tree(c.text)), c.printed);
    }
}

// The printer lays out the shortest digits; the rule, as stated, rounds and tries
// more digits until one reads back. They agree on every double.
TEST(Printer, NumbersFollowTheLiteralRule)
{
    std::mt19937_64 random(7);
    std::vector<double> numbers = { 1e15, 999999999999999.9, 1e-9, 9.999999999999999e-10, 1e-5, 0.1 + 0.2, 5e-324, 1.7976931348623157e308,
        123456789012345.6, 1e16, 1e21, 1e22, 0.5, 100, 1.0 / 3 };
    for (int i = 0; i < 20000; ++i) {
        // Even turns take 64 random bits as a double, which covers all exponents and both signs.
        // Odd turns scale a 53-bit integer by 2^-90 to 2^29, giving more numbers of everyday size.
        double x = std::bit_cast<double>(random());
        if (i % 2)
            x = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 120) - 90);
        if (std::isfinite(x) && x != 0)
            numbers.push_back(x);
    }
    for (double x : numbers) {
        SCOPED_TRACE(x);
        // An assertion that stops at the first mismatch, since a broken rule could otherwise
        // report thousands.
        ASSERT_EQ(parser::print(Expr::Number { x }), number_by_rule(x));
    }
}

TEST(Printer, QuoteSheet)
{
    // Quotes are needed where the bare name would read as something else: A1 and LOG10 are cell
    // addresses, and 2024 begins like a number. R1C1 and A1B are not addresses, so they stay bare.
    const std::pair<const char*, const char*> cases[] = {
        { "Sheet1", "Sheet1" },
        { "TRUE", "TRUE" },
        { "Données", "Données" },
        { "A1B", "A1B" },
        { "R1C1", "R1C1" },
        { "_x.y", "_x.y" },
        { "A1", "'A1'" },
        { "LOG10", "'LOG10'" },
        { "2024", "'2024'" },
        { "My Sheet", "'My Sheet'" },
        { "Bob's", "'Bob''s'" },
        { "", "''" },
        { "a!b", "'a!b'" },
        { "A:B", "'A:B'" },
    };
    for (auto [name, quoted] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(parser::quote_sheet(name), quoted);
        // The quoted name reads back as the same sheet.
        auto found = parser::reference(std::string(quoted) + "!C3");
        ASSERT_TRUE(found);
        EXPECT_EQ(found->expr.as<Expr::Ref>()->sheet, name);
    }
}

TEST(Printer, References)
{
    std::vector<parser::Reference> refs;
    parser::references(tree("=SUM(A1:B2,C3)+Sheet2!D4"), refs);
    // Corners are zero-based with the row first, and a single cell is given as a range whose
    // corners are equal.
    const std::vector<parser::Reference> expected = {
        { std::nullopt, CellRef { 0, 0 }, CellRef { 1, 1 } },
        { std::nullopt, CellRef { 2, 2 }, CellRef { 2, 2 } },
        { "Sheet2", CellRef { 3, 3 }, CellRef { 3, 3 } },
    };
    EXPECT_EQ(refs, expected);

    refs.clear();
    parser::references(tree("=SUM(A:A)"), refs);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].first.row, 0u);
    EXPECT_EQ(refs[0].last.row, 1048575u);

    std::vector<std::string> order;
    // A parent comes before its children, and children go left to right. Each shape is cut to four
    // characters to keep the list readable. The 2 inside the array constant is not visited as a
    // node of its own.
    parser::walk(tree("=-F(1,{2})+(A1)%"), [&](const Expr& node) { order.push_back(testing::shape(node).substr(0, 4)); });
    EXPECT_EQ(order, (std::vector<std::string> { "Add(", "Neg(", "Call", "1", "Arra", "Perc", "Pare", "Ref(" }));
}

TEST(Printer, ReferenceSpans)
{
    struct Case {
        const char* text;
        std::vector<parser::RefSpan> spans;
    };
    // Spans are byte offsets with the end excluded, and they take in the sheet name. In the last
    // row "é" fills bytes 6 and 7, so A2 starts at 9. That row is no valid formula, yet its
    // reference is still found.
    const Case cases[] = {
        { "=SUM(A1:B2)&\"C3\"", { { std::nullopt, 5, 10, Range { { 0, 0 }, { 1, 1 } } } } },
        { "=B2:A1", { { std::nullopt, 1, 6, Range { { 0, 0 }, { 1, 1 } } } } },
        { "=Sheet2!C3", { { "Sheet2", 1, 10, Range { { 2, 2 }, { 2, 2 } } } } },
        { "='My ''S'!A:B+1:2", { { "My 'S", 1, 13, Range { { 0, 0 }, { 1048575, 1 } } },
                                   { std::nullopt, 14, 17, Range { { 0, 0 }, { 1, 16383 } } } } },
        { "=LOG10(A1)+Total1", { { std::nullopt, 7, 9, Range { { 0, 0 }, { 0, 0 } } } } },
        { "=\"open A1", {} },
        { "=x.A1+é A2", { { std::nullopt, 9, 11, Range { { 1, 0 }, { 1, 0 } } } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parser::reference_spans(c.text), c.spans);
    }
}

TEST(Printer, MapRefs)
{
    std::vector<std::string> asked;
    // Refuses corners in the first row and moves the others one column right, copying the "$"
    // flags with the corner.
    auto refuse_first_row = [&](const std::optional<std::string>& sheet, const CellRef& corner) -> std::optional<CellRef> {
        asked.push_back(sheet.value_or("") + corner.a1());
        if (corner.row == 0)
            return std::nullopt;
        CellRef moved = corner;
        moved.col += 1;
        return moved;
    };
    // One refused corner turns the whole range into #REF!, though the other corner is still asked
    // about.
    EXPECT_EQ(parser::print(parser::map_refs(tree("=SUM(A1:B2)+C3"), refuse_first_row)), "SUM(#REF!)+D3");
    // Compared before the calls below, which share the callback and would add to the list.
    EXPECT_EQ(asked, (std::vector<std::string> { "A1", "B2", "C3" }));
    EXPECT_EQ(parser::print(parser::map_refs(tree("=A1:A5"), refuse_first_row)), "#REF!");
    EXPECT_EQ(parser::print(parser::map_refs(tree("=-(S!$B2:A3)%+F(\"A1\",{1})"), refuse_first_row)), "-(S!$C2:B3)%+F(\"A1\",{1})");
    EXPECT_EQ(parser::print(parser::map_refs(tree("=2:3"), refuse_first_row)), "2:3");
}

} // namespace
} // namespace hv::sheet
