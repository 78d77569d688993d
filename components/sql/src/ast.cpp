/*
 * Out-of-line parts of the syntax tree: a pre-order walk over expressions, a test of ORDER BY
 * terms against a list of expressions, access to the table name of an ALTER TABLE, and the JSON
 * form of foreign key actions. The walk stays within one expression and does not enter the SELECT
 * of a subquery. The four JSON functions share one tag table, so what the writers emit is what the
 * readers look up.
 */
#include "hv/sql/ast.hpp"

#include "hv/json/record.hpp"
#include "json_enum.hpp"

namespace hv::sql {

bool operator==(const CreateTrigger&, const CreateTrigger&) = default;

SelectCore::SelectCore()
    : value(std::in_place_index<0>)
{
}

// Visits a node before its children, and the children from left to right. For a + b * c the order
// is +, a, *, b, c: after + the stack holds * below a, so a comes off first. The callback cannot
// stop the walk; a caller that has its answer must ignore the remaining calls.
void Expr::walk(const std::function<void(const Expr&)>& visit) const
{
    // An explicit stack keeps the walk's own depth constant; children are pushed in
    // reverse so that they come off in order.
    std::vector<const Expr*> pending { this };
    std::vector<const Expr*> children;
    while (!pending.empty()) {
        const Expr* e = pending.back();
        pending.pop_back();
        visit(*e);

        children.clear();
        auto add = [&](const Expr& child) { children.push_back(&child); };
        std::visit(
            [&](const auto& n) {
                using T = std::decay_t<decltype(n)>;
                if constexpr (std::is_same_v<T, Unary>) {
                    add(*n.expr);
                } else if constexpr (std::is_same_v<T, Binary> || std::is_same_v<T, Is>) {
                    add(*n.left);
                    add(*n.right);
                } else if constexpr (std::is_same_v<T, Like>) {
                    add(*n.expr);
                    add(*n.pattern);
                    if (n.escape)
                        add(**n.escape);
                } else if constexpr (std::is_same_v<T, Between>) {
                    add(*n.expr);
                    add(*n.low);
                    add(*n.high);
                } else if constexpr (std::is_same_v<T, InList>) {
                    add(*n.expr);
                    for (const Expr& item : n.list)
                        add(item);
                } else if constexpr (std::is_same_v<T, InSelect> || std::is_same_v<T, InTable>
                    || std::is_same_v<T, Cast> || std::is_same_v<T, Collate>) {
                    add(*n.expr);
                } else if constexpr (std::is_same_v<T, Case>) {
                    if (n.operand)
                        add(**n.operand);
                    for (const auto& [condition, result] : n.whens) {
                        add(condition);
                        add(result);
                    }
                    if (n.else_expr)
                        add(**n.else_expr);
                } else if constexpr (std::is_same_v<T, Function>) {
                    for (const Expr& arg : n.args)
                        add(arg);
                    if (n.filter)
                        add(**n.filter);
                } else if constexpr (std::is_same_v<T, Row>) {
                    for (const Expr& item : n.items)
                        add(item);
                }
            },
            e->node);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
}

// Compares only the common prefix: with three terms and two expressions the third term is not
// looked at, and an empty list on either side matches.
bool order_matches(const std::vector<OrderTerm>& terms, const std::vector<Expr>& exprs)
{
    std::size_t pairs = std::min(terms.size(), exprs.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        const OrderTerm& term = terms[i];
        if (term.nulls_first)
            return false;
        // A COLLATE that names a collation the parser knows rules the match out; an unknown name
        // falls through to the plain comparison below.
        if (auto* collate = term.expr.as<Expr::Collate>(); collate && Collation::parse(collate->collation))
            return false;
        if (!(term.expr == exprs[i]))
            return false;
    }
    return true;
}

const std::string& AlterTable::table() const
{
    // The explicit reference return type matters: without it the lambda would return a copy, and
    // the caller would get a dangling reference.
    return std::visit([](const auto& v) -> const std::string& { return v.table; }, value);
}

// ---- FkAction in JSON ----------------------------------------------------------------

namespace {

const json::EnumTable<FkAction>& fk_actions()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const json::EnumTable<FkAction> table {
        { FkAction::NoAction, "NoAction" },
        { FkAction::Restrict, "Restrict" },
        { FkAction::SetNull, "SetNull" },
        { FkAction::SetDefault, "SetDefault" },
        { FkAction::Cascade, "Cascade" },
    };
    return table;
}

} // namespace

void json_write(json::Writer& w, const FkAction& v) { w.string(fk_actions().tag(v)); }

json::Value json_value(const FkAction& v) { return json::Value(fk_actions().tag(v)); }

void json_read(json::TextReader& r, FkAction& v) { read_enum_text(r, v, fk_actions()); }

void json_read_value(json::ValueReader j, FkAction& v) { read_enum_value(j, v, fk_actions()); }

} // namespace hv::sql
