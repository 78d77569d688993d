// One fixture workbook and a table of formulas with the results they must give, shared
// by the evaluator's tests and the probe that compares optimisation levels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hv/sheet/eval.hpp"

namespace hv::sheet::testing {

// Sheet1: A1:A10 hold 1 to 10; B1 the text "3", B2 TRUE, B3 0.5, B4 the text "abc";
// C1 #DIV/0!, C2 #N/A; D1 #CIRCULAR!. Sheet2: A1 holds 42. The name "Data" is
// Sheet1!A1:A3. Generation 7. Lists: A1 nothing, A2 a formula that gave the empty text,
// A3 0; B1:B4 "apple", "Avocado", "banana", "*"; C1:C4 1, 2, 3, the text "4"; D1:D3
// "a", "B", "c"; E1:E3 10, 20, 30; F1:F3 1, #N/A, 3; G1:G3 TRUE, "true", 1; H1:H3 1, 2,
// "x" (H4 nothing). It's: B2 holds 5.
Workbook formula_fixture();

struct FormulaCase {
    const char* formula;
    const char* at; // the formula's cell on Sheet1
    const char* result;
};

// The rows of the operators, dispatch and the logical, information and math functions.
const std::vector<FormulaCase>& formula_cases();
// The rows of one function family each.
const std::vector<FormulaCase>& statistics_cases();
const std::vector<FormulaCase>& criteria_cases();
const std::vector<FormulaCase>& lookup_cases();
const std::vector<FormulaCase>& text_cases();
const std::vector<FormulaCase>& date_cases();
const std::vector<FormulaCase>& financial_cases();
// Xorshift draws for randomised tests: next(bound) is below bound.
struct Draws {
    std::uint64_t state;
    std::uint64_t next(std::uint64_t bound)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state % bound;
    }
};

// Every table, for the probes.
std::vector<const std::vector<FormulaCase>*> all_formula_tables();

// An operand as the table writes it: numbers shortest ("0.6", "-0"), texts quoted,
// TRUE and FALSE, error literals, "empty", arrays as {a,b;c,d}, ranges as "range A1:B2".
std::string show(const Operand& operand);

// The formula evaluated at the cell of Sheet1 (its operand, not reduced).
Operand evaluate(const Workbook& book, const std::string& formula, const std::string& at, Budget& budget);

} // namespace hv::sheet::testing
