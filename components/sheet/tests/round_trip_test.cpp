// Printing and parsing are inverse on every tree the parser can produce: seeded random
// trees of every node kind, holding random doubles, print to text that parses back to
// an equal tree; and formulas at the nesting bound survive the cell's JSON form.
#include <bit>
#include <cmath>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "hv/sheet/cell.hpp"
#include "hv/sheet/parser.hpp"
#include "support.hpp"

namespace hv::sheet {
namespace {

// Builds random trees from one seeded generator. A tree must be one that the parser itself could
// return, or the comparison after printing would fail without any error in the printer, so each
// method mirrors a rule of the grammar. Missing leaves are the exception and are settled
// afterwards.
class TreeMaker {
public:
    explicit TreeMaker(std::uint64_t seed) : m_random(seed) { }

    // Where a node stands decides what the parser can have made there: an operand of
    // an operator of precedence p takes only operators binding at least as tightly
    // (more tightly on the right); a sign takes a unary operand; "%" follows a primary.
    enum class Slot { Any, Unary, Primary };

    Expr make(int depth, Slot slot = Slot::Any, int min_precedence = 0)
    {
        // At depth 0 the draw is below 6, which the next test turns into a leaf, so the recursion
        // ends. With more than 2 levels left, only 0 and 1 give a leaf, which keeps trees from
        // ending early.
        int choice = static_cast<int>(pick(depth <= 0 ? 6 : 16));
        if (choice < (depth > 2 ? 2 : 6))
            return leaf();
        if (slot == Slot::Any && choice >= 12) {
            static constexpr BinOp ops[] = { BinOp::Add, BinOp::Sub, BinOp::Mul, BinOp::Div, BinOp::Pow, BinOp::Concat,
                BinOp::Eq, BinOp::Ne, BinOp::Lt, BinOp::Le, BinOp::Gt, BinOp::Ge };
            BinOp op = ops[pick(12)];
            // An operator that binds too loosely for this place is dropped, and the draw, being 12
            // or more, runs on to the array at the end.
            if (binop_precedence(op) >= min_precedence) {
                int p = binop_precedence(op);
                Expr left = make(depth - 1, Slot::Any, p);
                // The right side must bind more tightly. Sub(1,Sub(2,3)) would print as 1-2-3,
                // which reads back as Sub(Sub(1,2),3).
                Expr right = make(depth - 1, Slot::Any, p + 1);
                return Expr::Binary { op, std::move(left), std::move(right) };
            }
        }
        // A sign may not stand directly under a percent: "-5%" reads as Neg(Percent(5)), so
        // Percent(Neg(5)) has no text of its own.
        if (slot != Slot::Primary && choice < 8)
            return pick(2) ? Expr(Expr::Neg { make(depth - 1, Slot::Unary) }) : Expr(Expr::Plus { make(depth - 1, Slot::Unary) });
        if (choice < 9)
            return Expr::Percent { make(depth - 1, Slot::Primary) };
        // Parentheses lift the restrictions, so any expression may stand inside.
        if (choice < 10)
            return Expr::Paren { make(depth - 1) };
        if (choice < 11)
            return call(depth);
        return array();
    }

    // n must be at least 1, as n - 1 would wrap round at 0. How the distribution turns bits into a
    // number is left to the standard library, so a seed gives the same trees only with the same
    // library.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }

private:
    Expr leaf()
    {
        switch (pick(8)) {
        case 0: return Expr::Number { number() };
        case 1: return Expr::Text { text() };
        case 2: return Expr::Bool { pick(2) == 1 };
        case 3: return Expr::Error { static_cast<ErrorKind>(pick(7)) }; // every kind but Circular
        case 4: return Expr::Ref { sheet(), cell_ref() };
        case 5: return range();
        case 6: return Expr::Name { name() };
        default: return Expr::Missing {}; // replaced below where it cannot stand
        }
    }

    double number()
    {
        // Whole numbers, exact eighths and powers of ten from 1e-20 to 1e19 cover everyday
        // literals; the remaining two draws in five take random bits.
        switch (pick(5)) {
        case 0: return static_cast<double>(pick(1000));
        case 1: return pick(1000) / 8.0;
        case 2: return std::pow(10.0, static_cast<double>(pick(40)) - 20);
        default:
            while (true) {
                // The sign bit is cleared because outside an array "-5" reads back as a sign
                // around 5. Infinities and NaNs are drawn again.
                double x = std::bit_cast<double>(std::uniform_int_distribution<std::uint64_t>()(m_random) & ~(std::uint64_t(1) << 63));
                if (std::isfinite(x))
                    return x;
            }
        }
    }

    std::string text()
    {
        // Quotes test the doubling, and the other pieces look like a cell, an error or an
        // operator, which must stay plain text inside quotes.
        static constexpr const char* pieces[] = { "a", "\"", "\"\"", " ", "é", "✓", "A1", "'", "#N/A", "(", "\t", "=" };
        std::string out;
        for (std::size_t n = pick(5); n > 0; --n)
            out += pieces[pick(std::size(pieces))];
        return out;
    }

    std::optional<std::string> sheet()
    {
        // A mix of names that can stand bare and names that need quotes, the empty one included.
        static constexpr const char* names[] = { "Sheet1", "My Sheet", "Bob's", "", "A1", "TRUE", "Données", "2024", "x!y", "日本" };
        if (pick(2))
            return std::nullopt;
        return names[pick(std::size(names))];
    }

    CellRef cell_ref()
    {
        // Zero-based values at the edges of the sheet and where the written address grows longer:
        // columns 25 and 26 are Z and AA, 701 is ZZ and 16383 is XFD.
        static constexpr std::uint32_t rows[] = { 0, 1, 9, 99, 1048575 };
        static constexpr std::uint32_t cols[] = { 0, 1, 25, 26, 701, 16383 };
        return CellRef { rows[pick(5)], cols[pick(6)], pick(2) == 1, pick(2) == 1 };
    }

    Expr range()
    {
        auto sheet_name = sheet();
        CellRef a = cell_ref();
        CellRef b = cell_ref();
        switch (pick(3)) {
        // The corners stay in any order here, since the parser does not sort cell ranges.
        case 0: return Expr::RangeRef { sheet_name, a, b, RangeKind::Cells };
        case 1:
            // Sorted as the parser does it, with the row flags set. The column flags stay with
            // their position and do not follow the swapped columns.
            return Expr::RangeRef { sheet_name, CellRef { 0, std::min(a.col, b.col), true, a.abs_col },
                CellRef { address::last_row, std::max(a.col, b.col), true, b.abs_col }, RangeKind::Columns };
        default:
            return Expr::RangeRef { sheet_name, CellRef { std::min(a.row, b.row), 0, a.abs_row, true },
                CellRef { std::max(a.row, b.row), address::last_col, b.abs_row, true }, RangeKind::Rows };
        }
    }

    // A defined name: any identifier that reads back as a name.
    std::string name()
    {
        static constexpr const char* pieces[] = { "x", "Total", "A", "1", ".", "_", "\\", "é", "日", "R1C1", "TRUE", "LOG", "0" };
        while (true) {
            std::string out = pieces[pick(std::size(pieces))];
            for (std::size_t n = pick(3); n > 0; --n)
                out += pieces[pick(std::size(pieces))];
            // The parser decides what counts as a name. "A" and "1" join to a cell address and are
            // drawn again, while "A", "0" and "1" give A01, which is kept.
            auto parsed = parser::parse(out);
            if (parsed && parsed->expr.as<Expr::Name>())
                return out;
        }
    }

    Expr call(int depth)
    {
        // A1 and TRUE are here because they mean a cell and a literal unless a parenthesis
        // follows. The names are in capitals, as the parser stores them.
        static constexpr const char* names[] = { "SUM", "IF", "_XLFN.STDEV.S", "A1", "TRUE", "F" };
        Expr::Call call { names[pick(std::size(names))], {} };
        for (std::size_t n = pick(4); n > 0; --n)
            call.args.push_back(pick(4) ? make(depth - 1) : Expr(Expr::Missing {}));
        // A lone empty argument prints as no argument at all.
        if (call.args.size() == 1 && call.args[0].as<Expr::Missing>())
            call.args[0] = Expr::Number { 1 };
        return call;
    }

    Expr array()
    {
        // One width for the whole array, because rows of different lengths do not parse.
        std::size_t width = 1 + pick(3);
        Expr::Array array;
        for (std::size_t rows = 1 + pick(2); rows > 0; --rows) {
            auto& row = array.rows.emplace_back();
            for (std::size_t i = 0; i < width; ++i) {
                switch (pick(4)) {
                // Negative numbers are allowed here, as the parser folds the sign into the number
                // inside an array constant.
                case 0: row.push_back(Expr::Number { pick(2) ? -number() : number() }); break;
                case 1: row.push_back(Expr::Text { text() }); break;
                case 2: row.push_back(Expr::Bool { pick(2) == 1 }); break;
                default: row.push_back(Expr::Error { static_cast<ErrorKind>(pick(7)) }); break;
                }
            }
        }
        return array;
    }

    std::mt19937_64 m_random;
};

// A Missing leaf stands only as an argument; elsewhere it becomes a number.
void settle_missing(Expr& expr, bool argument = false)
{
    // Only the direct argument of a call may stay empty. A Missing below a sign within an argument
    // is replaced too, since the flag is not passed down.
    if (expr.as<Expr::Missing>() && !argument) {
        expr = Expr::Number { 7 };
        return;
    }
    std::visit(
        [](auto& node) {
            using N = std::remove_cvref_t<decltype(node)>;
            // Chosen at compile time for the node kinds with a single child, so one branch serves
            // them all; leaves and arrays match no branch and stay as they are.
            if constexpr (requires { node.child; })
                settle_missing(*node.child);
            else if constexpr (std::is_same_v<N, Expr::Binary>) {
                settle_missing(*node.left);
                settle_missing(*node.right);
            } else if constexpr (std::is_same_v<N, Expr::Call>) {
                for (auto& arg : node.args)
                    settle_missing(arg, true);
                if (node.args.size() == 1 && std::holds_alternative<Expr::Missing>(node.args[0].node))
                    node.args[0] = Expr::Number { 1 };
            }
        },
        expr.node);
}

TEST(RoundTrip, RandomTreesPrintAndParseBack)
{
    TreeMaker maker(20240611);
    std::set<std::size_t> kinds;
    for (int i = 0; i < 10000; ++i) {
        Expr tree = maker.make(2 + static_cast<int>(maker.pick(6)));
        // Has to come before printing, because an empty operand would leave text that does not
        // parse back.
        settle_missing(tree);
        parser::walk(tree, [&](const Expr& node) { kinds.insert(node.node.index()); });
        std::string text = parser::print(tree);
        // The printer leaves out the leading "=", so it is put back here.
        auto parsed = parser::parse("=" + text);
        ASSERT_TRUE(parsed) << text << ": " << parsed.error();
        ASSERT_EQ(parsed->expr, tree) << text << "\n" << testing::shape(tree) << "\n" << testing::shape(parsed->expr);
    }
    // Guards the test itself: if a change to the generator stopped it making some kind of node,
    // the loop would still pass.
    EXPECT_EQ(kinds.size(), std::variant_size_v<Expr::Node>);
}

TEST(RoundTrip, FormulasAtTheBoundThroughCellJson)
{
    // 1,023 groups around a literal, and a chain of 1,023 operators: both 1,024 levels.
    std::string nested = "=" + std::string(parser::max_depth - 1, '(') + "1" + std::string(parser::max_depth - 1, ')');
    std::string chain = "=1";
    for (std::size_t i = 0; i + 1 < parser::max_depth; ++i)
        chain += i % 2 ? "-2" : "^0.5";
    for (const std::string& text : { nested, chain }) {
        auto formula = parser::parse(text);
        ASSERT_TRUE(formula) << formula.error();
        CellData cell { Input(*formula), Value::number(1), Style {} };
        std::string json = to_text(cell);
        // Reading the cell parses the formula's text again, so the depth bound applies once more,
        // to the text as printed.
        auto read = from_text<CellData>(json);
        ASSERT_TRUE(read) << read.error().display();
        EXPECT_EQ(*read, cell);
        // Writing the cell a second time must give the same text, which equality of the two cells
        // alone would not show.
        EXPECT_EQ(to_text(*read), json);
    }
    // One level more is refused when read, with the parser's message.
    std::string deeper = R"x({"input":{"Formula":"()x" + nested.substr(1) + R"x()"},"value":{"t":"empty"}})x";
    // The added pair of parentheses brings the groups to max_depth, and the literal inside goes
    // one level over.
    EXPECT_EQ(testing::round_trip<CellData>(deeper), "the formula is nested too deeply");
    std::string hostile = R"({"input":{"Formula":")" + std::string(100000, '(') + R"("},"value":{"t":"empty"}})";
    // None of these parentheses is closed, yet the depth is what gets reported, as the bound is
    // met before the end of the text.
    EXPECT_EQ(testing::round_trip<CellData>(hostile), "the formula is nested too deeply");
}

} // namespace
} // namespace hv::sheet
