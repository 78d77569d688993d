// The tables a trigger program reads, and the check that every stored program still
// names only tables and views that exist.
#include "hv/sql/trigger.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"

namespace hv::sql::trigger {

namespace {

// expr_tables looks at a single node, so the walk is what carries it to the nodes nested inside
// the expression.
void walk_tables(const Expr& expr, std::vector<std::string>& names)
{
    expr.walk([&](const Expr& node) { expr_tables(node, names); });
}

// The tables an INSERT, UPDATE, DELETE or SELECT of a program reads or writes.
void statement_tables(const Stmt& statement, std::vector<std::string>& names)
{
    if (auto* select = statement.as<Select>()) {
        select_tables(*select, names);
    } else if (auto* insert = statement.as<Insert>()) {
        // The target goes in ahead of the source's tables, so when both are missing the target is
        // the one check_programs reports. An INSERT whose source is not a SELECT adds nothing
        // more.
        names.push_back(insert->table);
        if (auto* source = std::get_if<InsertSource::Select>(&insert->source.value))
            select_tables(*source->select, names);
    } else if (auto* update = statement.as<Update>()) {
        names.push_back(update->table);
        if (update->from)
            from_tables(*update->from, names);
        if (update->where)
            walk_tables(*update->where, names);
    } else if (auto* remove = statement.as<Delete>()) {
        names.push_back(remove->table);
        if (remove->where)
            walk_tables(*remove->where, names);
    }
}

} // namespace

void select_tables(const Select& select, std::vector<std::string>& names)
{
    // 1. The WITH names, and the tables of the WITH queries.
    std::vector<std::string> bound;
    // Names are gathered here and not in the caller's list, so the filter of step 3 touches this
    // SELECT's names alone. For WITH t AS (SELECT * FROM a) SELECT * FROM t JOIN b, bound is {t},
    // found is {a, t, b}, and the caller receives a and b.
    std::vector<std::string> found;
    if (select.with) {
        for (const Cte& cte : select.with->ctes) {
            bound.push_back(ascii::to_lower(cte.name));
            select_tables(*cte.select, found);
        }
    }

    // 2. Every simple SELECT but VALUES.
    auto core = [&](const SelectCore& c) {
        auto* s = std::get_if<SelectCore::Select>(&c.value);
        if (!s)
            return;
        if (s->from)
            from_tables(*s->from, found);
        for (const ResultCol& column : s->columns) {
            if (auto* e = std::get_if<ResultCol::Expr>(&column.value))
                walk_tables(e->expr, found);
        }
        if (s->where)
            walk_tables(*s->where, found);
        for (const Expr& e : s->group_by)
            walk_tables(e, found);
        if (s->having)
            walk_tables(*s->having, found);
    };
    core(select.core);
    for (const auto& [op, compound] : select.compounds)
        core(compound);

    // 3. Names the WITH clause binds are not tables.
    for (std::string& name : found) {
        // Both sides are compared in lower case, but the name passes on as written. Since found
        // also holds the names of nested SELECTs and of the WITH queries themselves, a use of a
        // bound name in any of those is dropped here too.
        if (std::ranges::find(bound, ascii::to_lower(name)) == bound.end())
            names.push_back(std::move(name));
    }
}

void from_tables(const FromItem& from, std::vector<std::string>& names)
{
    if (auto* table = std::get_if<FromItem::Table>(&from.value)) {
        names.push_back(table->name);
    } else if (auto* sub = std::get_if<FromItem::Subquery>(&from.value)) {
        select_tables(*sub->select, names);
    } else if (auto* join = std::get_if<FromItem::Join>(&from.value)) {
        // Joins nest, so both sides recurse. Going left first keeps the names in written order,
        // which decides the missing table that is reported.
        from_tables(*join->left, names);
        from_tables(*join->right, names);
        if (auto* on = std::get_if<JoinConstraint::On>(&join->constraint.value))
            walk_tables(on->expr, names);
    }
}

void expr_tables(const Expr& node, std::vector<std::string>& names)
{
    if (auto* exists = node.as<Expr::Exists>())
        select_tables(*exists->select, names);
    else if (auto* sub = node.as<Expr::Subquery>())
        select_tables(*sub->select, names);
    else if (auto* in = node.as<Expr::InSelect>())
        select_tables(*in->select, names);
    else if (auto* in = node.as<Expr::InTable>())
        names.push_back(in->table);
}

Result<void> check_programs(const State& state)
{
    // Pointers into the state avoid copying the triggers; they hold because the state is const and
    // outlives this call.
    std::vector<const Trigger*> triggers;
    for (const auto& [key, trigger] : state.triggers)
        triggers.push_back(&trigger);
    // Sorting by ordinal makes the reported trigger independent of the container's key order.
    // Equal ordinals keep that order.
    std::ranges::stable_sort(triggers, {}, &Trigger::ordinal);
    for (const Trigger* trigger : triggers) {
        CreateTrigger parsed = HV_TRY(parse(trigger->sql));
        std::vector<std::string> names;
        for (const Stmt& statement : parsed.body)
            statement_tables(statement, names);
        for (const std::string& name : names) {
            // The lookup uses the key form, while the message carries the name as the program
            // spells it. The two schema table names pass without needing an entry in either map,
            // and the first name that fails ends the whole check.
            std::string key = name_key(name);
            if (state.tables.contains(key) || state.views.contains(key) || key == "sqlite_schema"
                || key == "sqlite_master")
                continue;
            return std::unexpected(SqlError("error in trigger " + trigger->name + ": no such table: main." + name));
        }
    }
    return {};
}

} // namespace hv::sql::trigger
