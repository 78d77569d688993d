// Math functions: calc() (and its -webkit-/-moz- names), min(), max() and clamp(). Parsing
// builds a CalcNode tree; evaluation against a LengthContext gives a CalcValue of 128-bit
// length, percentage and number parts, with bounds for min/max/clamp over lengths and
// percentages that only layout can settle.
//
// The tree keeps its nodes in one vector, every child before its parent and the root
// last, so evaluating, copying and destroying it walk a flat list: no recursion however
// long an operator chain is.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "hv/web/values/length.hpp"
#include "hv/web/values/parser.hpp"

namespace hv::web::values {

struct CalcValue {
    using Bound = std::pair<i128, i128>; // (length micro px, percent millionths)

    std::optional<Bound> lower;
    std::optional<Bound> upper;
    i128 length = 0;  // millionths of a px
    i128 percent = 0; // millionths of a percent
    i128 number = 0;  // millionths
    bool has_length = false;
    bool has_percent = false;
    bool has_number = false;

    bool is_pure_number() const { return has_number && !has_length && !has_percent; }
    bool has_bound() const { return lower || upper; }
    // The computed form; none when a number takes part.
    std::optional<LengthPercentage> to_length_percentage() const;

    friend bool operator==(const CalcValue&, const CalcValue&) = default;
};

class CalcNode {
public:
    enum class Kind : std::uint8_t { Length, Percentage, Number, Sum, Negate, Product, Div, Min, Max, Clamp };

    struct Node {
        Kind kind = Kind::Number;
        Length length;                       // Length
        Number number;                       // Percentage, Number
        std::vector<std::uint32_t> children; // indexes of earlier nodes
        friend bool operator==(const Node&, const Node&) = default;
    };

    // One-node trees of a length and of a percentage.
    static CalcNode of_length(Length length);
    static CalcNode of_percentage(Number percent);
    // The tree of calc(100% - offset): a Sum of 100% and the negated offset.
    static CalcNode hundred_percent_minus(CalcNode offset);

    // The root's kind.
    Kind kind() const { return m_nodes.back().kind; }
    const std::vector<Node>& nodes() const { return m_nodes; }
    // The tree evaluated against the context; none when its types do not combine or it
    // divides by zero.
    std::optional<CalcValue> eval(const LengthContext& context) const;

    friend bool operator==(const CalcNode&, const CalcNode&) = default;

private:
    friend class CalcBuilder;
    std::vector<Node> m_nodes;
};

// One math function at the position (leading whitespace skipped); on failure the
// position is restored.
std::optional<CalcNode> parse_math_function(Parser& parser);

} // namespace hv::web::values
