/*
 * Renders a parsed formula tree as one line of prefix text that a test can compare with a string
 * literal. A single visitor picks a branch by node type and calls itself through shape for the
 * children, so the text is assembled from the leaves up. Calls share nothing but the constant
 * table of operator names.
 */
#include "support.hpp"

#include <fmt/format.h>

namespace hv::sheet::testing {

namespace {

// Indexed by the integer value of a Binary node's op, so the order here must match that enum, and
// an operator added there needs its name at the same position.
constexpr const char* binop_names[] = { "Add", "Sub", "Mul", "Div", "Pow", "Concat", "Eq", "Ne", "Lt", "Le", "Gt", "Ge" };

// No sheet gives nothing, while a sheet that is present but empty still gives "[]", so the two
// stay distinct.
std::string sheet_prefix(const std::optional<std::string>& sheet)
{
    return sheet ? "[" + *sheet + "]" : "";
}

} // namespace

std::string shape(const Expr& expr)
{
    // std::visit needs one return type for every alternative, hence the explicit std::string. N
    // strips the const reference, without which no is_same_v test would match.
    return std::visit(
        [](const auto& node) -> std::string {
            using N = std::remove_cvref_t<decltype(node)>;
            if constexpr (std::is_same_v<N, Expr::Number>) {
                return fmt::format("{}", node.value);
            } else if constexpr (std::is_same_v<N, Expr::Text>) {
                return "'" + node.value + "'";
            } else if constexpr (std::is_same_v<N, Expr::Bool>) {
                return node.value ? "Bool(TRUE)" : "Bool(FALSE)";
            } else if constexpr (std::is_same_v<N, Expr::Error>) {
                return "Error(" + std::string(error_literal(node.kind)) + ")";
            } else if constexpr (std::is_same_v<N, Expr::Ref>) {
                return "Ref(" + sheet_prefix(node.sheet) + node.cell.a1() + ")";
            } else if constexpr (std::is_same_v<N, Expr::RangeRef>) {
                const char* kind = node.kind == RangeKind::Cells ? "Range" : node.kind == RangeKind::Columns ? "Columns" : "Rows";
                // Whole columns and rows print both end cells too; only the leading word tells
                // them from a Cells range.
                return fmt::format("{}({}{}:{})", kind, sheet_prefix(node.sheet), node.start.a1(), node.end.a1());
            } else if constexpr (std::is_same_v<N, Expr::Name>) {
                return "Name(" + node.name + ")";
            } else if constexpr (std::is_same_v<N, Expr::Neg>) {
                return "Neg(" + shape(*node.child) + ")";
            } else if constexpr (std::is_same_v<N, Expr::Plus>) {
                return "Plus(" + shape(*node.child) + ")";
            } else if constexpr (std::is_same_v<N, Expr::Percent>) {
                return "Percent(" + shape(*node.child) + ")";
            } else if constexpr (std::is_same_v<N, Expr::Paren>) {
                return "Paren(" + shape(*node.child) + ")";
            } else if constexpr (std::is_same_v<N, Expr::Binary>) {
                return fmt::format("{}({},{})", binop_names[static_cast<int>(node.op)], shape(*node.left), shape(*node.right));
            } else if constexpr (std::is_same_v<N, Expr::Call>) {
                std::string text = "Call " + node.name + "(";
                for (std::size_t i = 0; i < node.args.size(); ++i)
                    text += (i ? "," : "") + shape(node.args[i]);
                return text + ")";
            } else if constexpr (std::is_same_v<N, Expr::Array>) {
                std::string text = "Array{";
                // For two rows of two numbers, r = 0 adds "1,2" and r = 1 adds ";" and "3,4",
                // giving Array{1,2;3,4}.
                for (std::size_t r = 0; r < node.rows.size(); ++r) {
                    text += r ? ";" : "";
                    for (std::size_t i = 0; i < node.rows[r].size(); ++i)
                        text += (i ? "," : "") + shape(node.rows[r][i]);
                }
                return text + "}";
            } else {
                // Takes every alternative not named above, so a new node type would compile and
                // print as this.
                return "Missing";
            }
        },
        expr.node);
}

} // namespace hv::sheet::testing
