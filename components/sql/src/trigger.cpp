// Trigger texts read back, row images and OLD/NEW replacement.
#include "hv/sql/trigger.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/sql/parser.hpp"

namespace hv::sql::trigger {

Result<CreateTrigger> parse(std::string_view sql)
{
    std::vector<Stmt> statements = HV_TRY(sql::parse(sql));
    if (statements.empty() || !statements.front().as<CreateTrigger>())
        return std::unexpected(SqlError("malformed database schema: a trigger is not a trigger"));
    return *statements.front().as<CreateTrigger>();
}

bool any(const State& state, std::string_view name)
{
    return !state.triggers_on(name).empty();
}

Image Image::of_table(const Table& table, const Row& row, std::int64_t rowid)
{
    Image image;
    if (!table.without_rowid)
        image.rowid = rowid;
    for (const Column& column : table.columns)
        image.columns.push_back(ImageColumn { column.name, column.affinity, column.collation });
    std::size_t width = std::min(row.size(), table.columns.size());
    image.values.assign(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(width));
    return image;
}

Image view_image(std::span<const eval::ColMeta> columns, const Row& row)
{
    Image image;
    for (const eval::ColMeta& column : columns)
        image.columns.push_back(ImageColumn { column.name, column.affinity, column.collation });
    image.values = row;
    return image;
}

namespace {

// The constant an OLD or NEW reference stands for, or none when it names nothing the
// image holds.
std::optional<Expr::Bound> bound(const Image& image, const std::string& name)
{
    for (std::size_t i = 0; i < image.columns.size(); ++i) {
        const ImageColumn& column = image.columns[i];
        if (ascii::equal_ignoring_case(column.name, name)) {
            Value value = i < image.values.size() ? image.values[i] : Value::null();
            return Expr::Bound { std::move(value), column.collation, column.affinity };
        }
    }
    if (image.rowid
        && (ascii::equal_ignoring_case(name, "rowid") || ascii::equal_ignoring_case(name, "oid")
            || ascii::equal_ignoring_case(name, "_rowid_")))
        return Expr::Bound { Value::integer(*image.rowid), Collation::Binary, Affinity::Integer };
    return std::nullopt;
}

void columns_mut(std::vector<ResultCol>& columns, const Image* old_row, const Image* new_row)
{
    for (ResultCol& column : columns) {
        if (auto* e = std::get_if<ResultCol::Expr>(&column.value))
            expr_mut(e->expr, old_row, new_row);
    }
}

void with_mut(std::optional<With>& with, const Image* old_row, const Image* new_row)
{
    if (!with)
        return;
    for (Cte& cte : with->ctes)
        select_mut(*cte.select, old_row, new_row);
}

void assignments_mut(std::vector<Assignment>& assignments, const Image* old_row, const Image* new_row)
{
    for (auto& [names, value] : assignments)
        expr_mut(value, old_row, new_row);
}

void optional_mut(std::optional<Expr>& expr, const Image* old_row, const Image* new_row)
{
    if (expr)
        expr_mut(*expr, old_row, new_row);
}

} // namespace

void expr_mut(Expr& root, const Image* old_row, const Image* new_row)
{
    // An explicit stack keeps the walk's own depth constant over long operand chains;
    // only nested queries recurse, as deep as the parser allows them.
    std::vector<Expr*> pending { &root };
    while (!pending.empty()) {
        Expr* e = pending.back();
        pending.pop_back();
        if (auto* column = e->as<Expr::Column>()) {
            if (!column->table)
                continue;
            const Image* image = nullptr;
            if (ascii::equal_ignoring_case(*column->table, "old"))
                image = old_row;
            else if (ascii::equal_ignoring_case(*column->table, "new"))
                image = new_row;
            if (!image)
                continue;
            if (auto value = bound(*image, column->name))
                e->node = std::move(*value);
            continue;
        }
        auto add = [&](Expr& child) { pending.push_back(&child); };
        std::visit(
            [&](auto& n) {
                using T = std::decay_t<decltype(n)>;
                if constexpr (std::is_same_v<T, Expr::Unary> || std::is_same_v<T, Expr::InTable>
                    || std::is_same_v<T, Expr::Cast> || std::is_same_v<T, Expr::Collate>) {
                    add(*n.expr);
                } else if constexpr (std::is_same_v<T, Expr::Binary> || std::is_same_v<T, Expr::Is>) {
                    add(*n.left);
                    add(*n.right);
                } else if constexpr (std::is_same_v<T, Expr::Like>) {
                    add(*n.expr);
                    add(*n.pattern);
                    if (n.escape)
                        add(**n.escape);
                } else if constexpr (std::is_same_v<T, Expr::Between>) {
                    add(*n.expr);
                    add(*n.low);
                    add(*n.high);
                } else if constexpr (std::is_same_v<T, Expr::InList>) {
                    add(*n.expr);
                    for (Expr& item : n.list)
                        add(item);
                } else if constexpr (std::is_same_v<T, Expr::InSelect>) {
                    add(*n.expr);
                    select_mut(*n.select, old_row, new_row);
                } else if constexpr (std::is_same_v<T, Expr::Exists> || std::is_same_v<T, Expr::Subquery>) {
                    select_mut(*n.select, old_row, new_row);
                } else if constexpr (std::is_same_v<T, Expr::Case>) {
                    if (n.operand)
                        add(**n.operand);
                    for (auto& [condition, result] : n.whens) {
                        add(condition);
                        add(result);
                    }
                    if (n.else_expr)
                        add(**n.else_expr);
                } else if constexpr (std::is_same_v<T, Expr::Function>) {
                    for (Expr& arg : n.args)
                        add(arg);
                    if (n.filter)
                        add(**n.filter);
                } else if constexpr (std::is_same_v<T, Expr::Row>) {
                    for (Expr& item : n.items)
                        add(item);
                }
            },
            e->node);
    }
}

void select_mut(Select& select, const Image* old_row, const Image* new_row)
{
    with_mut(select.with, old_row, new_row);
    core_mut(select.core, old_row, new_row);
    for (auto& [op, core] : select.compounds)
        core_mut(core, old_row, new_row);
    for (OrderTerm& term : select.order_by)
        expr_mut(term.expr, old_row, new_row);
    optional_mut(select.limit, old_row, new_row);
    optional_mut(select.offset, old_row, new_row);
}

void core_mut(SelectCore& core, const Image* old_row, const Image* new_row)
{
    if (auto* values = std::get_if<SelectCore::Values>(&core.value)) {
        for (auto& row : values->rows) {
            for (Expr& e : row)
                expr_mut(e, old_row, new_row);
        }
        return;
    }
    auto& select = std::get<SelectCore::Select>(core.value);
    columns_mut(select.columns, old_row, new_row);
    if (select.from)
        from_mut(*select.from, old_row, new_row);
    optional_mut(select.where, old_row, new_row);
    for (Expr& e : select.group_by)
        expr_mut(e, old_row, new_row);
    optional_mut(select.having, old_row, new_row);
}

void from_mut(FromItem& from, const Image* old_row, const Image* new_row)
{
    // Joins chain to the left: walk the chain without recursing along it.
    FromItem* item = &from;
    while (item) {
        FromItem* next = nullptr;
        if (auto* subquery = std::get_if<FromItem::Subquery>(&item->value)) {
            select_mut(*subquery->select, old_row, new_row);
        } else if (auto* join = std::get_if<FromItem::Join>(&item->value)) {
            if (auto* on = std::get_if<JoinConstraint::On>(&join->constraint.value))
                expr_mut(on->expr, old_row, new_row);
            from_mut(*join->right, old_row, new_row);
            next = &*join->left;
        }
        item = next;
    }
}

void body_mut(Stmt& statement, const Image* old_row, const Image* new_row)
{
    if (auto* select = std::get_if<Box<Select>>(&statement.node)) {
        select_mut(**select, old_row, new_row);
    } else if (auto* insert_box = std::get_if<Box<Insert>>(&statement.node)) {
        Insert& insert = **insert_box;
        with_mut(insert.with, old_row, new_row);
        if (auto* values = std::get_if<InsertSource::Values>(&insert.source.value)) {
            for (auto& row : values->rows) {
                for (Expr& e : row)
                    expr_mut(e, old_row, new_row);
            }
        } else if (auto* source = std::get_if<InsertSource::Select>(&insert.source.value)) {
            select_mut(*source->select, old_row, new_row);
        }
        if (insert.upsert) {
            if (auto* update = std::get_if<UpsertAction::Update>(&insert.upsert->action.value)) {
                assignments_mut(update->assignments, old_row, new_row);
                optional_mut(update->where, old_row, new_row);
            }
        }
        columns_mut(insert.returning, old_row, new_row);
    } else if (auto* update_box = std::get_if<Box<Update>>(&statement.node)) {
        Update& update = **update_box;
        with_mut(update.with, old_row, new_row);
        assignments_mut(update.assignments, old_row, new_row);
        if (update.from)
            from_mut(*update.from, old_row, new_row);
        optional_mut(update.where, old_row, new_row);
        columns_mut(update.returning, old_row, new_row);
    } else if (auto* delete_box = std::get_if<Box<Delete>>(&statement.node)) {
        Delete& remove = **delete_box;
        with_mut(remove.with, old_row, new_row);
        optional_mut(remove.where, old_row, new_row);
        columns_mut(remove.returning, old_row, new_row);
    }
}

} // namespace hv::sql::trigger
