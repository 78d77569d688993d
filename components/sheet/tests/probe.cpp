// Prints the results of the formula table and of the math functions, decimal
// rounding and number formats over a fixed set of arguments. Built twice with
// different optimisation flags; the two outputs must be identical. "@" in a
// template stands for the argument.
#include <bit>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

#include "formula_table.hpp"
#include "hv/sheet/format.hpp"
#include "hv/sheet/parser.hpp"

namespace {

using namespace hv::sheet;

// The i-th argument: SplitMix64's finish of i, scaled into (-range, range).
double argument(std::uint64_t i, double range)
{
    // Without the + 1, an i of 0 would stay 0 through all the mixing and give exactly -range.
    std::uint64_t z = (i + 1) * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z = z ^ (z >> 31);
    // The top 53 bits fit a double exactly. Scaling gives 0 up to but not including 2, and
    // subtracting 1 centres that on zero, also exactly; only the product with range can round.
    return (static_cast<double>(z >> 11) * 0x1.0p-52 - 1) * range;
}

std::string literal(double x)
{
    // The shortest form that reads back as the same double takes at most 24 characters. to_chars
    // writes no terminator, so the string is built from both ends.
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific).ptr;
    return std::string(buffer, end);
}

void put(const Operand& operand)
{
    // Numbers go out as their raw bits, so a difference in the last bit shows, as does -0 against
    // 0.
    const Value* v = operand.if_value();
    if (v && v->if_number())
        std::printf("%016llx ", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(*v->if_number())));
    else
        std::printf("%s ", hv::sheet::testing::show(operand).c_str());
}

} // namespace

int main()
{
    Workbook book = hv::sheet::testing::formula_fixture();
    for (const auto* table : hv::sheet::testing::all_formula_tables()) {
        for (const auto& c : *table) {
            // A fresh budget for each formula keeps one from starting with what another has spent.
            Budget budget;
            put(hv::sheet::testing::evaluate(book, c.formula, c.at, budget));
        }
    }
    std::printf("\n");

    const char* templates[] = {
        "=SIN(@)", "=COS(@)", "=TAN(@)", "=ATAN(@)", "=ASIN(@/1000)", "=ACOS(@/1000)", "=EXP(@/10)", "=LN(ABS(@))",
        "=LOG(ABS(@),3)", "=LOG10(ABS(@))", "=ABS(@)^1.7", "=ROUND(@,3)", "=ROUNDUP(@,2)", "=TRUNC(@,-1)",
        "=CEILING(@,0.1)", "=FLOOR(@,0.3)", "=MROUND(ABS(@),0.7)", "=MOD(@,7.1)", "=SUM(@,0.1,-@/3)", "=ATAN2(@,1+@/7)",
        "=DEGREES(@)", "=SQRT(ABS(@))",
    };
    const char* codes[] = {"0.00", "#,##0.0##", "0.00E+00", "##0.0E+0", "0%", "m/d/yyyy h:mm:ss", "[h]:mm:ss.00"};
    for (int i = 0; i < 1500; ++i) {
        double x = argument(static_cast<std::uint64_t>(i), i % 3 == 0 ? 10 : i % 3 == 1 ? 1000 : 1e6);
        std::string text = literal(x);
        for (const char* t : templates) {
            std::string formula = t;
            // Ends because the replacement holds no "@" itself. The parentheses keep a negative
            // argument together, as in "1+(-2.5e+00)/7".
            for (std::size_t at; (at = formula.find('@')) != std::string::npos;)
                formula.replace(at, 1, "(" + text + ")");
            Budget budget;
            put(hv::sheet::testing::evaluate(book, formula, "Z1", budget));
        }
        for (const char* code : codes)
            std::printf("%s ", format::format(Value::number(std::fabs(x)), code).text.c_str());
        // The digit counts cycle with i: 0 to 11 for fixed, -4 to 4 for round_decimal. At i = 13
        // they are 1 and 0.
        std::printf("%s %s\n", format::fixed(x, static_cast<std::uint32_t>(i % 12)).c_str(),
                    literal(format::round_decimal(i % 9 - 4, x)).c_str());
    }
    return 0;
}
