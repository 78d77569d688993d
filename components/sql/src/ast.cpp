#include "hv/sql/ast.hpp"

#include "hv/json/record.hpp"

namespace hv::sql {

bool operator==(const CreateTrigger&, const CreateTrigger&) = default;

SelectCore::SelectCore()
    : value(std::in_place_index<0>)
{
}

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

bool order_matches(const std::vector<OrderTerm>& terms, const std::vector<Expr>& exprs)
{
    std::size_t pairs = std::min(terms.size(), exprs.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        const OrderTerm& term = terms[i];
        if (term.nulls_first)
            return false;
        if (auto* collate = term.expr.as<Expr::Collate>(); collate && Collation::parse(collate->collation))
            return false;
        if (!(term.expr == exprs[i]))
            return false;
    }
    return true;
}

const std::string& AlterTable::table() const
{
    return std::visit([](const auto& v) -> const std::string& { return v.table; }, value);
}

// ---- FkAction in JSON ----------------------------------------------------------------

namespace {

const json::EnumTable<FkAction>& fk_actions()
{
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

// The name as a string, or a one-member object naming it whose value is null or an
// empty object.
void json_read(json::TextReader& r, FkAction& v)
{
    const auto& table = fk_actions();
    std::string scratch;
    int c = r.peek();
    if (c == '"') {
        auto tag = r.read_string(scratch);
        auto* e = table.find(tag);
        if (!e)
            r.fail_here(table.unknown(tag));
        v = *e;
        return;
    }
    if (c != '{')
        r.fail_invalid_type("string or map");
    r.enter();
    if (r.peek() != '"')
        r.fail_invalid_type("variant identifier");
    auto tag = std::string(r.read_string(scratch));
    auto* e = table.find(tag);
    if (!e)
        r.fail_here(table.unknown(tag));
    r.colon();
    int value = r.peek();
    if (value == 'n') {
        r.read_null();
    } else if (value == '{') {
        r.enter();
        bool first = true;
        std::string_view key;
        if (r.next_key(first, key, scratch))
            r.fail_here("invalid length 1, expected an empty map");
        r.leave();
    } else {
        r.fail_invalid_type("unit");
    }
    r.end_variant_object();
    v = *e;
}

void json_read_value(const json::Value& j, FkAction& v)
{
    const auto& table = fk_actions();
    if (auto* tag = j.if_string()) {
        auto* e = table.find(*tag);
        if (!e)
            json::fail(table.unknown(*tag));
        v = *e;
        return;
    }
    auto* object = j.if_object();
    if (!object)
        json::fail("invalid type: " + json::describe(j) + ", expected string or map");
    if (object->size() != 1)
        json::fail("invalid value: map, expected map with a single key");
    const auto& member = *object->begin();
    auto* e = table.find(member.key);
    if (!e)
        json::fail(table.unknown(member.key));
    auto* inner = member.value.if_object();
    if (!member.value.is_null() && !(inner && inner->size() == 0))
        json::fail("invalid type: " + json::describe(member.value) + ", expected unit");
    v = *e;
}

} // namespace hv::sql
