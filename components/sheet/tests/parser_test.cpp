/*
 * Checks the parser from outside: formula text goes in and one string comes out, either the tree's
 * shape or the message after a prefix. Tables of text and expected string drive the shape tests
 * and the message tests through the same helper. The nesting test builds texts around
 * parser::max_depth, so it probes both sides of the bound. The last test covers parser::reference,
 * which reads a reference at the start of a text and reports how much of the text it used.
 */
#include <gtest/gtest.h>

#include "hv/sheet/parser.hpp"
#include "support.hpp"

namespace hv::sheet {
namespace {

using testing::shape;

// The tree's shape, or the parser's message after "error: ".
std::string parsed(std::string_view text)
{
    // Success and failure share one return type, so a failing row such as "=1e999999999999" can
    // sit in the table of shapes.
    auto formula = parser::parse(text);
    return formula ? shape(formula->expr) : "error: " + formula.error();
}

struct Case {
    const char* text;
    const char* result;
};

TEST(Parser, TreeShapes)
{
    // Signs bind tighter than "^", and "^" groups from the left, so "=2^3^2" means (2^3)^2. Whole
    // columns and rows are sorted but each "$" stays in its place: "=C:$A" becomes A to $C. Cell
    // ranges keep the order written, as "=B2:A1" shows. Text that is no valid address falls back
    // to a name: A01 has a leading zero and XFE is one past the last column, XFD. LOG10 is a real
    // cell address, and becomes a call only when a parenthesis follows.
    const Case cases[] = {
        { "1+2", "Add(1,2)" },
        { "=1+2", "Add(1,2)" },
        { "=-2^2", "Pow(Neg(2),2)" },
        { "=2^3^2", "Pow(Pow(2,3),2)" },
        { "=2^-1", "Pow(2,Neg(1))" },
        { "=1+2&3", "Concat(Add(1,2),3)" },
        { "=1<2=TRUE", "Eq(Lt(1,2),Bool(TRUE))" },
        { "=1+2*3", "Add(1,Mul(2,3))" },
        { "=1-2-3", "Sub(Sub(1,2),3)" },
        { "=1<=2<>3>=4", "Ge(Ne(Le(1,2),3),4)" },
        { "=-5%", "Neg(Percent(5))" },
        { "=50%%", "Percent(Percent(50))" },
        { "=+-1", "Plus(Neg(1))" },
        { "=(1+2)*3", "Mul(Paren(Add(1,2)),3)" },
        { "=((1))", "Paren(Paren(1))" },
        { "=sum (a1:b2)", "Call SUM(Range(A1:B2))" },
        { "=true", "Bool(TRUE)" },
        { "=TRUE()", "Call TRUE()" },
        { "=IF(A1,,2)", "Call IF(Ref(A1),Missing,2)" },
        { "=F()", "Call F()" },
        { "=F(,)", "Call F(Missing,Missing)" },
        { "=F(1,)", "Call F(1,Missing)" },
        { "=_xlfn.STDEV.S(1)", "Call _XLFN.STDEV.S(1)" },
        { "=Sheet1!A1", "Ref([Sheet1]A1)" },
        { "='My Sheet'!$B$2", "Ref([My Sheet]$B$2)" },
        { "='Bob''s'!A1", "Ref([Bob's]A1)" },
        { "=''!A1", "Ref([]A1)" },
        { "=Données!A1", "Ref([Données]A1)" },
        { "=A:C", "Columns(A$1:C$1048576)" },
        { "=C:$A", "Columns(A$1:$C$1048576)" },
        { "=$1:3", "Rows($A$1:$XFD3)" },
        { "=3:$1", "Rows($A1:$XFD$3)" },
        { "=0003:1", "Rows($A1:$XFD3)" },
        { "=B2:A1", "Range(B2:A1)" },
        { "=A01", "Name(A01)" },
        { "=XFE1", "Name(XFE1)" },
        { "=R1C1", "Name(R1C1)" },
        { "=A1B", "Name(A1B)" },
        { "=LOG10", "Ref(LOG10)" },
        { "=LOG10(2)", "Call LOG10(2)" },
        { "=A1(2)", "Call A1(2)" },
        { "=My_Name.x", "Name(My_Name.x)" },
        { "=имя+1", "Add(Name(имя),1)" },
        { "=#n/a", "Error(#N/A)" },
        { "=#DIV/0!+1", "Add(Error(#DIV/0!),1)" },
        { "=.5", "0.5" },
        { "=1.", "1" },
        { "=2.5E-3", "0.0025" },
        { "=1e999999999999", "error: bad number 1e999999999999" },
        { "=1e-400", "0" },
        { "={1,2;3,4}", "Array{1,2;3,4}" },
        { "={-1,\"a\";TRUE,#N/A}", "Array{-1,'a';Bool(TRUE),Error(#N/A)}" },
        { "=\"say \"\"hi\"\"\"", "'say \"hi\"'" },
        { "=1\u00a0+\u30002", "Add(1,2)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsed(c.text), c.result);
    }
}

TEST(Parser, Messages)
{
    // Which message wins is part of the contract. In "=)+\"abc" the stray parenthesis comes first,
    // yet the unterminated text is reported, because tokenizing errors take precedence over
    // parsing errors. "=1e" is reported like "=1 2", as something left over after a complete
    // formula, not as a bad number.
    const Case cases[] = {
        { "=", "the formula is empty" },
        { "   ", "the formula is empty" },
        { "", "the formula is empty" },
        { "=\"abc", "unterminated text in formula" },
        { "=)+\"abc", "unterminated text in formula" },
        { "=#CIRCULAR!", "unknown error value in #CIRCULAR!" },
        { "=#FOO+1", "unknown error value in #FOO+1" },
        { "=1.2.3", "bad number 1.2.3" },
        { "=1€", "unexpected character €" },
        { "=\u201cx\u201d", "unexpected character \u201c" },
        { "=Sheet1!A1:Sheet1!B2", "unexpected character :" },
        { "=Sheet1:Sheet3!A1", "unexpected character :" },
        { "=1+", "the formula ends too soon" },
        { "=F(", "the formula ends too soon" },
        { "=)", "unexpected )" },
        { "=1+,", "unexpected ," },
        { "=(1", "missing )" },
        { "=SUM(1,2", "missing ) after arguments to SUM" },
        { "=sum(1 2)", "missing ) after arguments to SUM" },
        { "={A1}", "array constants hold numbers, text, booleans or errors" },
        { "={-\"a\"}", "array constants hold numbers, text, booleans or errors" },
        { "={}", "array constants hold numbers, text, booleans or errors" },
        { "={1,}", "array constants hold numbers, text, booleans or errors" },
        { "={1;}", "array constants hold numbers, text, booleans or errors" },
        { "={1 2}", "malformed array constant" },
        { "={1,2;3}", "array constant rows differ in length" },
        { "=1)", "there is a problem with this formula" },
        { "=1 2", "there is a problem with this formula" },
        { "=A1 B1", "there is a problem with this formula" },
        { "=1e", "there is a problem with this formula" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The rows hold the bare message; the prefix that the helper puts before it is added here.
        EXPECT_EQ(parsed(c.text), std::string("error: ") + c.result);
    }
}

// A formula of `depth` levels: that many nested groups around one literal.
std::string nested(std::size_t parens, std::string_view open = "(", std::string_view close = ")")
{
    // With 2 groups this gives "=((1))", which is three levels, as the literal counts for one. An
    // empty close suits signs, and an empty open suits "%".
    std::string text = "=";
    for (std::size_t i = 0; i < parens; ++i)
        text += open;
    text += "1";
    for (std::size_t i = 0; i < parens; ++i)
        text += close;
    return text;
}

TEST(Parser, NestingBound)
{
    const std::string too_deep = "error: the formula is nested too deeply";
    // A lone literal is one level; each parenthesis, sign, call or operator adds one.
    EXPECT_NE(parsed(nested(parser::max_depth - 1)), too_deep);
    // max_depth groups and the literal inside them make one level too many.
    EXPECT_EQ(parsed(nested(parser::max_depth)), too_deep);
    EXPECT_NE(parsed(nested(parser::max_depth - 1, "F(")), too_deep);
    EXPECT_EQ(parsed(nested(parser::max_depth, "F(")), too_deep);
    EXPECT_EQ(parsed(nested(parser::max_depth, "-", "")), too_deep);
    // Trailing percent signs open nothing in the text, but each wraps the tree so far in another
    // level, so they must count too.
    EXPECT_EQ(parsed(nested(parser::max_depth, "", "%")), too_deep);
    // An array constant cannot hold another, so the second brace is refused before depth matters.
    EXPECT_EQ(parsed(nested(parser::max_depth, "{", "}")), "error: array constants hold numbers, text, booleans or errors");

    // Chains of left-associative operators grow the tree without nesting the text.
    std::string chain = "=1";
    // This adds max_depth - 1 operators. Each one takes the whole tree so far as its left operand,
    // so the deepest path is those operators plus one literal, exactly at the bound.
    for (std::size_t i = 0; i + 1 < parser::max_depth; ++i)
        chain += "+1";
    EXPECT_NE(parsed(chain), too_deep);
    EXPECT_EQ(parsed(chain + "+1"), too_deep);
    std::string powers = "=2";
    for (std::size_t i = 0; i < 5000; ++i)
        powers += "^2";
    EXPECT_EQ(parsed(powers), too_deep);

    // Hostile input on the default stack: it fails at the bound, not in the stack.
    EXPECT_EQ(parsed("=" + std::string(100000, '(')), too_deep);
    EXPECT_EQ(parsed("=" + std::string(100000, '-') + "1"), too_deep);
    // Properly closed this time, so depth is the only thing wrong with it.
    EXPECT_EQ(parsed(nested(100000)), too_deep);
    // A tokenizer error still wins.
    EXPECT_EQ(parsed("=" + std::string(100000, '(') + "\""), "error: unterminated text in formula");
}

TEST(Parser, Reference)
{
    // The text goes on after the reference on purpose: "+1" must be left alone, so the length is
    // 17 of 19 characters. The doubled quote counts as two characters there but as one in the
    // sheet name.
    auto found = parser::reference("'Q1 ''24'!$A$1:B2+1");
    ASSERT_TRUE(found);
    EXPECT_EQ(shape(found->expr), "Range([Q1 '24]$A$1:B2)");
    EXPECT_EQ(found->length, 17u);
    EXPECT_FALSE(parser::reference("'open"));
    EXPECT_FALSE(parser::reference("'a'b"));
    EXPECT_FALSE(parser::reference("Sheet1!Name"));
    // An identifier character right after the address means that A1 is only the start of a longer
    // word.
    EXPECT_FALSE(parser::reference("A1_"));
    EXPECT_FALSE(parser::reference("A:B1"));
    // B is not a cell, so the second corner is given up and A1 alone, two characters, is the
    // answer.
    EXPECT_EQ(parser::reference("A1:B")->length, 2u);
}

} // namespace
} // namespace hv::sheet
