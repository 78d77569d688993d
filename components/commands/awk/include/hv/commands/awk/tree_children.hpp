// The direct sub-expressions of each kind of expression node.
#pragma once

#include <type_traits>
#include <variant>

#include "hv/commands/awk/tree.hpp"

namespace hv::commands::awk {

// Hands visit the direct children of one node and goes no deeper; a caller that wants the whole
// tree calls this again from inside its visitor, as array_params.cpp does. Num, Str, Regex and Var
// have no children and match no branch, so visit is not called for them. A new node kind with
// children needs a branch here, because one that matches none compiles and is silently treated as
// a leaf.
template<typename Visit>
void for_each_child(const Expr& expr, Visit&& visit)
{
    std::visit(
        [&](const auto& node) {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, Expr::Field>) {
                visit(*node.index);
            } else if constexpr (std::is_same_v<T, Expr::Index> || std::is_same_v<T, Expr::In>) {
                // Only the subscripts are expressions; the array name is a plain string, so a
                // caller interested in arrays must read it from the node itself.
                for (const Expr& child : node.subscripts)
                    visit(child);
            } else if constexpr (std::is_same_v<T, Expr::Group>) {
                for (const Expr& child : node.items)
                    visit(child);
            } else if constexpr (std::is_same_v<T, Expr::Assign> || std::is_same_v<T, Expr::AssignOp>) {
                visit(*node.target);
                visit(*node.value);
            } else if constexpr (std::is_same_v<T, Expr::Cond>) {
                visit(*node.condition);
                visit(*node.then);
                visit(*node.otherwise);
            } else if constexpr (std::is_same_v<T, Expr::Or> || std::is_same_v<T, Expr::And>
                || std::is_same_v<T, Expr::Match> || std::is_same_v<T, Expr::Compare>
                || std::is_same_v<T, Expr::Concat> || std::is_same_v<T, Expr::Binary>) {
                visit(*node.left);
                visit(*node.right);
            } else if constexpr (std::is_same_v<T, Expr::Neg> || std::is_same_v<T, Expr::Plus>
                || std::is_same_v<T, Expr::Not>) {
                visit(*node.operand);
            } else if constexpr (std::is_same_v<T, Expr::IncDec>) {
                visit(*node.target);
            } else if constexpr (std::is_same_v<T, Expr::Call> || std::is_same_v<T, Expr::Builtin>) {
                for (const Expr& child : node.args)
                    visit(child);
            } else if constexpr (std::is_same_v<T, Expr::Getline>) {
                // A getline from the main input has no source expression, so neither test matches
                // and only the target can be visited.
                if (auto* file = std::get_if<GetSource::File>(&node.source.value))
                    visit(*file->name);
                else if (auto* command = std::get_if<GetSource::Command>(&node.source.value))
                    visit(*command->command);
                // The target is an optional holding a Box, hence the two dereferences.
                if (node.target)
                    visit(**node.target);
            }
        },
        expr.node);
}

} // namespace hv::commands::awk
