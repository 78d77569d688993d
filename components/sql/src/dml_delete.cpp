// DELETE: the targets with their rows collected first, then each removed through
// `delete_row` with its RETURNING row made before it goes.
#include "hv/sql/dml.hpp"

#include "hv/base/try.hpp"
#include "hv/sql/exec.hpp"
#include "hv/sql/trigger.hpp"
#include "dml_internal.hpp"

namespace hv::sql::dml {

Result<Output> delete_from(State& state, const ExecScope& scope, const Delete& statement)
{
    // A view is changed only through its INSTEAD OF DELETE triggers, once per row the
    // WHERE selects; nothing counts as a change.
    if (std::string view = name_key(statement.table); state.views.contains(view)) {
        if (!HV_TRY(trigger::instead(state, view, trigger::Event::Kind::Delete)))
            return std::unexpected(SqlError("cannot modify " + statement.table + " because it is a view"));
        eval::Relation rel = HV_TRY(trigger::view_rows(state, scope, view, statement.alias, statement.where));
        trigger::Event event { trigger::Event::Kind::Delete, {} };
        for (const Row& row : rel.rows) {
            trigger::Image old_row = trigger::view_image(rel.cols, row);
            HV_TRY(trigger::fire(state, scope, view, TriggerTiming::InsteadOf, event, &old_row, nullptr));
        }
        return Output {};
    }

    // Phase 1, steps 1-3. The table.
    auto [key, handle] = HV_TRY(statement_table(state, statement.table));
    const Table& table = *handle;
    eval::Ctx ctx = scope.ctx(state);
    std::string visible = statement.alias.value_or(table.name);
    std::vector<eval::ColMeta> cols = exec::table_cols(table, visible);

    // 4. The access path.
    std::vector<const Expr*> terms;
    if (statement.where)
        exec::conjuncts(*statement.where, terms);
    std::vector<std::int64_t> candidates = exec::table_candidates(ctx, table, visible, terms, {}, nullptr, false);

    // 5. The targets with their rows, before anything is removed.
    std::vector<std::pair<std::int64_t, Row>> targets;
    for (std::int64_t rowid : candidates) {
        HV_TRY(scope.env->charge(1, 0));
        Row row = exec::table_row(table, rowid, *table.rows.find(rowid));
        if (statement.where) {
            eval::Scope row_scope { cols, row };
            if (!HV_TRY(eval::eval(ctx, &row_scope, *statement.where)).truth().value_or(false))
                continue;
        }
        targets.emplace_back(rowid, std::move(row));
    }

    // Phase 2: each target in turn.
    Output output;
    for (const auto& [rowid, row] : targets) {
        // 1. Skipped when something removed it already.
        if (!state.tables.at(key)->rows.contains(rowid))
            continue;

        // 2-3. BEFORE triggers may keep the row or remove it themselves.
        bool fired = trigger::any(state, key);
        std::optional<trigger::Image> old_row;
        if (fired) {
            old_row = trigger::Image::of_table(table, row, rowid);
            trigger::Event event { trigger::Event::Kind::Delete, {} };
            if (!HV_TRY(trigger::fire(state, scope, key, TriggerTiming::Before, event, &*old_row, nullptr)))
                continue;
            if (!state.tables.at(key)->rows.contains(rowid))
                continue;
        }

        // 4. RETURNING sees the row read in phase 1, before it goes.
        if (!statement.returning.empty())
            HV_TRY(returning(ctx, table, statement.returning, rowid, row, output));

        // 5-6. Removed and counted.
        HV_TRY(delete_row(state, *scope.env, key, rowid, 0));
        ++output.changes;
        scope.env->count_direct();

        // 7. AFTER triggers see the row as read before anything changed.
        if (fired) {
            trigger::Event event { trigger::Event::Kind::Delete, {} };
            HV_TRY(trigger::fire(state, scope, key, TriggerTiming::After, event, &*old_row, nullptr));
        }
    }
    return output;
}

} // namespace hv::sql::dml
