// UPDATE: the targets collected first (with the FROM row each is paired with), then
// each row's new values computed from the row as stored at its turn and written
// through the row writer; and the assignment and column-slot services that INSERT and
// the upsert share.
#include "hv/sql/dml.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/sql/exec.hpp"
#include "hv/sql/trigger.hpp"
#include "dml_internal.hpp"

namespace hv::sql::dml {

Result<Slot> slot(const Table& table, std::string_view name)
{
    // 1. A column, first match.
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (ascii::equal_ignoring_case(table.columns[i].name, name))
            return Slot { i };
    }

    // 2. A rowid name.
    if (table.is_rowid_name(name))
        return Slot {};

    // 3. Neither.
    return std::unexpected(SqlError("table " + table.name + " has no column named " + std::string(name)));
}

Result<std::pair<Row, std::int64_t>> assign(const eval::Ctx& ctx, const Table& table, const eval::Scope& row_scope,
    const std::vector<Assignment>& assignments, const Row& old_row, std::int64_t old_rowid)
{
    // 1. The old values; no rowid change yet.
    Row row(old_row.begin(), old_row.begin() + static_cast<std::ptrdiff_t>(table.columns.size()));
    std::optional<Value> pending;

    for (const auto& [names, expr] : assignments) {
        // 2. The values, all against the old row.
        std::vector<Value> values;
        std::string count = std::to_string(names.size());
        if (names.size() == 1) {
            values.push_back(HV_TRY(eval::eval(ctx, &row_scope, expr)));
        } else if (auto* sub = expr.as<Expr::Subquery>()) {
            eval::Relation rel = HV_TRY(exec::select(ctx, *sub->select, &row_scope));
            if (rel.cols.size() != names.size())
                return std::unexpected(SqlError(count + " columns assigned " + std::to_string(rel.cols.size()) + " values"));
            if (rel.rows.empty())
                values.assign(names.size(), Value::null());
            else
                values = std::move(rel.rows.front());
        } else if (auto* items = expr.as<Expr::Row>(); items && items->items.size() == names.size()) {
            for (const Expr& item : items->items)
                values.push_back(HV_TRY(eval::eval(ctx, &row_scope, item)));
        } else {
            return std::unexpected(SqlError(count + " columns assigned 1 values"));
        }

        // 3. Into their columns (with affinity) or the rowid (as evaluated).
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto target = slot(table, names[i]);
            if (!target)
                return std::unexpected(SqlError("no such column: " + names[i]));
            if (!*target) {
                pending = std::move(values[i]);
                continue;
            }
            std::size_t c = **target;
            row[c] = table.columns[c].affinity.apply(std::move(values[i]));
            if (table.ipk == c)
                pending = row[c];
        }
    }

    // 4. The new rowid.
    std::int64_t rowid = pending ? HV_TRY(as_rowid(*pending)) : old_rowid;
    return std::pair { std::move(row), rowid };
}

std::vector<std::string> assigned_names(const std::vector<Assignment>& assignments)
{
    std::vector<std::string> names;
    for (const auto& [columns, value] : assignments)
        names.insert(names.end(), columns.begin(), columns.end());
    return names;
}

namespace {

// UPDATE of a view: every selected view row paired with its new values (as evaluated,
// no affinity), all before the view's INSTEAD OF UPDATE triggers fire for each pair.
// Nothing counts as a change.
Result<Output> update_view(State& state, const ExecScope& scope, const Update& statement, const std::string& view)
{
    trigger::Event event { trigger::Event::Kind::Update, assigned_names(statement.assignments) };
    if (!HV_TRY(trigger::instead(state, view, event.kind)))
        return std::unexpected(SqlError("cannot modify " + statement.table + " because it is a view"));
    eval::Relation rel = HV_TRY(trigger::view_rows(state, scope, view, statement.alias, statement.where));
    eval::Ctx ctx = scope.ctx(state);

    std::vector<std::pair<Row, Row>> pairs;
    for (const Row& old_row : rel.rows) {
        eval::Scope row_scope { rel.cols, old_row };
        Row new_row = old_row;
        for (const auto& [names, expr] : statement.assignments) {
            std::vector<Value> values;
            if (names.size() == 1) {
                values.push_back(HV_TRY(eval::eval(ctx, &row_scope, expr)));
            } else if (auto* items = expr.as<Expr::Row>(); items && items->items.size() == names.size()) {
                for (const Expr& item : items->items)
                    values.push_back(HV_TRY(eval::eval(ctx, &row_scope, item)));
            } else {
                return std::unexpected(SqlError(std::to_string(names.size()) + " columns assigned 1 values"));
            }
            for (std::size_t i = 0; i < names.size(); ++i) {
                auto column = std::ranges::find_if(
                    rel.cols, [&](const eval::ColMeta& c) { return ascii::equal_ignoring_case(c.name, names[i]); });
                if (column == rel.cols.end())
                    return std::unexpected(SqlError("no such column: " + names[i]));
                new_row[static_cast<std::size_t>(column - rel.cols.begin())] = std::move(values[i]);
            }
        }
        pairs.emplace_back(old_row, std::move(new_row));
    }

    for (const auto& [old_row, new_row] : pairs) {
        trigger::Image old_image = trigger::view_image(rel.cols, old_row);
        trigger::Image new_image = trigger::view_image(rel.cols, new_row);
        HV_TRY(trigger::fire(state, scope, view, TriggerTiming::InsteadOf, event, &old_image, &new_image));
    }
    return Output {};
}

} // namespace

Result<Output> update(State& state, const ExecScope& scope, const Update& statement)
{
    if (std::string view = name_key(statement.table); state.views.contains(view))
        return update_view(state, scope, statement, view);

    // 1-2. The table.
    auto [key, handle] = HV_TRY(statement_table(state, statement.table));
    const Table& table = *handle;
    eval::Ctx ctx = scope.ctx(state);

    // 3-5. Every SET name must be a column or a rowid name, before anything runs.
    std::string visible = statement.alias.value_or(table.name);
    for (const auto& [names, expr] : statement.assignments) {
        for (const std::string& name : names) {
            if (!slot(table, name))
                return std::unexpected(SqlError("no such column: " + name));
        }
    }

    // 6-7. Checks, defaults and the target's columns.
    ParsedChecks checks = HV_TRY(parsed_checks(table.checks));
    ParsedDefaults defaults = HV_TRY(parsed_defaults(table.columns));
    std::vector<eval::ColMeta> cols = exec::table_cols(table, visible);

    // Phase 1, step 1: the FROM relation, with its columns after the target's.
    std::optional<eval::Relation> from;
    if (statement.from) {
        from = HV_TRY(exec::from_relation(ctx, *statement.from, nullptr, nullptr));
        cols.insert(cols.end(), from->cols.begin(), from->cols.end());
    }

    // 2. The access path.
    std::vector<const Expr*> terms;
    if (!statement.from && statement.where)
        exec::conjuncts(*statement.where, terms);
    std::vector<std::int64_t> candidates = exec::table_candidates(ctx, table, visible, terms, {}, nullptr, false);

    // 3-4. The targets, each with the FROM row it pairs with.
    std::vector<std::pair<std::int64_t, std::optional<std::size_t>>> targets;
    for (std::int64_t rowid : candidates) {
        HV_TRY(scope.env->charge(1, 0));
        Row row = exec::table_row(table, rowid, *table.rows.find(rowid));
        if (!from) {
            if (statement.where) {
                eval::Scope row_scope { cols, row };
                if (!HV_TRY(eval::eval(ctx, &row_scope, *statement.where)).truth().value_or(false))
                    continue;
            }
            targets.emplace_back(rowid, std::nullopt);
            continue;
        }
        for (std::size_t j = 0; j < from->rows.size(); ++j) {
            if (statement.where) {
                HV_TRY(scope.env->charge(1, 0));
                Row combined = row;
                combined.insert(combined.end(), from->rows[j].begin(), from->rows[j].end());
                eval::Scope row_scope { cols, combined };
                if (!HV_TRY(eval::eval(ctx, &row_scope, *statement.where)).truth().value_or(false))
                    continue;
            }
            targets.emplace_back(rowid, j);
            break;
        }
    }

    // Phase 2: each target in turn.
    Output output;
    trigger::Event event { trigger::Event::Kind::Update, assigned_names(statement.assignments) };
    for (const auto& [rowid, from_row] : targets) {
        // 1-3. The row as stored now, skipped when something removed it.
        const Table& now = *state.tables.at(key);
        const Row* stored = now.rows.find(rowid);
        if (!stored)
            continue;
        Row values = exec::table_row(now, rowid, *stored);
        if (from_row)
            values.insert(values.end(), from->rows[*from_row].begin(), from->rows[*from_row].end());
        eval::Scope row_scope { cols, values };

        // 4. The new row.
        auto [row, new_rowid] = HV_TRY(assign(ctx, now, row_scope, statement.assignments, values, rowid));

        // 5-6. BEFORE triggers may keep the row or remove it.
        bool fired = trigger::any(state, key);
        std::optional<trigger::Image> old_image;
        if (fired) {
            old_image = trigger::Image::of_table(table, values, rowid);
            trigger::Image new_image = trigger::Image::of_table(table, row, new_rowid);
            if (!HV_TRY(trigger::fire(state, scope, key, TriggerTiming::Before, event, &*old_image, &new_image)))
                continue;
            if (!state.tables.at(key)->rows.contains(rowid))
                continue;
        }

        // 7. The write, under the statement's conflict algorithm.
        WriteOutcome written = HV_TRY(write_row(state, scope, key, true, rowid, new_rowid, std::move(row),
            statement.conflict, checks, defaults));
        if (!written)
            continue;

        // 8. Counted.
        ++output.changes;
        scope.env->count_direct();

        // 9-10. RETURNING and the AFTER triggers see the row as stored.
        if (statement.returning.empty() && !fired)
            continue;
        const Table& after = *state.tables.at(key);
        const Row* kept = after.rows.find(*written);
        if (!kept)
            continue;
        Row full = after.full_row(*written, *kept);
        if (!statement.returning.empty())
            HV_TRY(returning(ctx, after, statement.returning, *written, full, output));
        if (fired) {
            trigger::Image new_image = trigger::Image::of_table(after, full, *written);
            HV_TRY(trigger::fire(state, scope, key, TriggerTiming::After, event, &*old_image, &new_image));
        }
    }
    return output;
}

} // namespace hv::sql::dml
