// The statement driver: one statement run against the Database with a fresh
// environment and a snapshot of the State, dispatched by kind, its counters written
// back, and a failure settled by undoing the statement, keeping its partial effect or
// rolling the transaction back. Transactions and savepoints, EXPLAIN QUERY PLAN,
// VACUUM, ANALYZE and REINDEX are carried out here.
#include "hv/sql/database.hpp"

#include <set>

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"
#include "hv/base/try.hpp"
#include "hv/sql/dml.hpp"
#include "hv/sql/exec.hpp"
#include "hv/sql/schema_change.hpp"

namespace hv::sql {

namespace {

// How a failed statement is settled.
enum class Settle : std::uint8_t {
    Undo,
    Keep,
    Rollback,
};

Settle settle_for(const SqlError& error, std::optional<ConflictAction> resolution)
{
    if (error.raise) {
        switch (*error.raise) {
        case RaiseKind::Rollback: return Settle::Rollback;
        case RaiseKind::Fail: return Settle::Keep;
        case RaiseKind::Abort:
        case RaiseKind::Ignore: return Settle::Undo;
        }
    }
    if (resolution == ConflictAction::Fail)
        return Settle::Keep;
    if (resolution == ConflictAction::Rollback)
        return Settle::Rollback;
    return Settle::Undo;
}

// The rows of EXPLAIN QUERY PLAN from the executor's (depth, detail) entries: ids from
// 2, each entry's parent the last id at the depth above, repeated entries once.
Output plan_output(const eval::PlanNotes& notes)
{
    Output output;
    output.columns = { "id", "parent", "notused", "detail" };
    output.query_plan = true;
    std::set<std::pair<std::int64_t, std::string>> seen;
    std::vector<std::int64_t> last;
    for (const auto& [depth, detail] : notes) {
        if (!seen.insert({ depth, detail }).second)
            continue;
        std::int64_t id = static_cast<std::int64_t>(output.rows.size()) + 2;
        std::size_t at = static_cast<std::size_t>(std::max<std::int64_t>(depth, 0));
        std::int64_t parent = at > 0 && at - 1 < last.size() ? last[at - 1] : 0;
        if (last.size() <= at)
            last.resize(at + 1, 0);
        last[at] = id;
        output.rows.push_back({ Value::integer(id), Value::integer(parent), Value::integer(0), Value::text(detail) });
    }
    return output;
}

// The savepoint of that name nearest the top of the stack.
std::optional<std::size_t> find_savepoint(const std::vector<Snapshot>& stack, std::string_view name)
{
    for (std::size_t i = stack.size(); i-- > 0;) {
        if (stack[i].first && ascii::equal_ignoring_case(*stack[i].first, name))
            return i;
    }
    return std::nullopt;
}

SqlError no_savepoint(std::string_view name) { return SqlError("no such savepoint: " + std::string(name)); }

} // namespace

struct Driver {
    Database& db;
    dml::ExecScope& scope;

    Result<Output> dispatch(const Stmt& statement)
    {
        State& state = db.state;
        if (auto* select = statement.as<Select>()) {
            eval::Relation rel = HV_TRY(exec::select(scope.ctx(state), *select, nullptr));
            Output output;
            for (const eval::ColMeta& c : rel.cols)
                output.columns.push_back(c.name);
            output.rows = std::move(rel.rows);
            return output;
        }
        if (auto* insert = statement.as<Insert>()) {
            scope.ctes = HV_TRY(exec::with_ctes(state, *scope.env, scope.params, insert->with));
            return dml::insert(state, scope, *insert);
        }
        if (auto* update = statement.as<Update>()) {
            scope.ctes = HV_TRY(exec::with_ctes(state, *scope.env, scope.params, update->with));
            return dml::update(state, scope, *update);
        }
        if (auto* remove = statement.as<Delete>()) {
            scope.ctes = HV_TRY(exec::with_ctes(state, *scope.env, scope.params, remove->with));
            return dml::delete_from(state, scope, *remove);
        }
        if (auto* create = statement.as<CreateTable>())
            return dml::create_table(state, scope, *create);
        if (auto* create = statement.as<CreateIndex>()) {
            HV_TRY(dml::create_index(state, *create));
            return Output {};
        }
        if (auto* create = statement.as<CreateView>())
            return dml::create_view(state, scope, *create);
        if (auto* create = statement.as<CreateTrigger>()) {
            HV_TRY(trigger::create(state, *create));
            return Output {};
        }
        if (auto* drop = statement.as<Stmt::Drop>())
            return dml::drop(state, scope, *drop);
        if (auto* alter = statement.as<AlterTable>())
            return dml::alter(state, scope, *alter);
        if (auto* pragma = statement.as<Stmt::Pragma>())
            return db.pragma(pragma->name, pragma->arg);
        if (auto* explain = statement.as<Stmt::Explain>())
            return this->explain(*explain);
        if (statement.as<Stmt::Vacuum>()) {
            if (!db.savepoints.empty())
                return std::unexpected(SqlError("cannot VACUUM from within a transaction"));
            return Output {};
        }
        if (statement.as<Stmt::Analyze>())
            return Output {};
        if (statement.as<Stmt::Reindex>()) {
            for (auto& [key, index] : state.indexes) {
                auto table = state.tables.find(index->table);
                if (table != state.tables.end())
                    index.make_mut().rebuild(*table->second);
            }
            return Output {};
        }
        HV_TRY(transaction(statement));
        return Output {};
    }

    Result<Output> explain(const Stmt::Explain& explain)
    {
        if (!explain.query_plan)
            return std::unexpected(SqlError("EXPLAIN bytecode listings are not supported; use EXPLAIN QUERY PLAN"));

        // 1-2. A query runs with a separate environment into the plan sink; anything
        // else is not carried out.
        eval::PlanNotes notes;
        if (auto* select = explain.stmt->as<Select>()) {
            eval::Env env = *scope.env;
            eval::Ctx ctx = scope.ctx(db.state);
            ctx.env = &env;
            ctx.plan = &notes;
            HV_TRY(exec::select(ctx, *select, nullptr));
        } else {
            notes.emplace_back(0, "SCAN (write)");
        }

        // 3-4. The rows.
        return plan_output(notes);
    }

    Result<void> transaction(const Stmt& statement)
    {
        auto& stack = db.savepoints;
        if (statement.as<Stmt::Begin>()) {
            if (!stack.empty())
                return std::unexpected(SqlError("cannot start a transaction within a transaction"));
            stack.emplace_back(std::nullopt, db.state);
        } else if (statement.as<Stmt::Commit>()) {
            if (stack.empty())
                return std::unexpected(SqlError("cannot commit - no transaction is active"));
            stack.clear();
        } else if (auto* rollback = statement.as<Stmt::Rollback>()) {
            if (!rollback->savepoint) {
                if (stack.empty())
                    return std::unexpected(SqlError("cannot rollback - no transaction is active"));
                db.rollback_all();
                return {};
            }
            auto at = find_savepoint(stack, *rollback->savepoint);
            if (!at)
                return std::unexpected(no_savepoint(*rollback->savepoint));
            db.state = stack[*at].second;
            stack.resize(*at + 1);
        } else if (auto* savepoint = statement.as<Stmt::Savepoint>()) {
            stack.emplace_back(savepoint->name, db.state);
        } else if (auto* release = statement.as<Stmt::Release>()) {
            auto at = find_savepoint(stack, release->name);
            if (!at)
                return std::unexpected(no_savepoint(release->name));
            stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(*at), stack.end());
        } else {
            HV_UNREACHABLE("a statement kind the driver does not know");
        }
        return {};
    }
};

Result<Output> Database::run(const Stmt& statement, std::span<const Value> params)
{
    // 1. The statement's environment, from the Database's numbers.
    eval::Env env;
    env.now_us = now_us;
    env.rng = rng;
    env.last_insert_rowid = last_insert_rowid;
    env.changes = changes;
    env.total_changes = total_changes;
    dml::ExecScope scope { params, &env, std::make_shared<const eval::Ctes>() };

    // 2. The conflict resolution of INSERT, REPLACE and UPDATE.
    std::optional<ConflictAction> resolution;
    if (auto* insert = statement.as<Insert>())
        resolution = insert->conflict;
    else if (auto* update = statement.as<Update>())
        resolution = update->conflict;
    bool data_change = statement.as<Insert>() || statement.as<Update>() || statement.as<Delete>();

    // 3-4. The snapshot, then the statement. A data change keeps a journal of the rows
    // it touches instead: undoing it and telling whether it changed anything then cost
    // what it changed, and tables no snapshot shares are changed in place.
    eval::RowJournal journal;
    std::optional<State> snapshot;
    if (data_change)
        env.journal = &journal;
    else
        snapshot = state;
    auto undo = [&] {
        if (snapshot)
            state = std::move(*snapshot);
        else
            dml::undo(state, journal);
    };
    Driver driver { *this, scope };
    Result<Output> output = driver.dispatch(statement);

    // 5. The numbers the statement moved, whatever its outcome.
    rng = env.rng;
    last_insert_rowid = env.last_insert_rowid;
    total_changes = env.total_changes;

    // 6. A failure is undone, kept or rolls the transaction back.
    if (!output) {
        switch (settle_for(output.error(), resolution)) {
        case Settle::Keep:
            changes = env.statement_changes;
            total_changes = env.total_changes + env.statement_changes;
            break;
        case Settle::Rollback:
            if (output.error().code == SqlError::constraint && !savepoints.empty()) {
                rollback_all();
                break;
            }
            undo();
            break;
        case Settle::Undo:
            undo();
            break;
        }
        return output;
    }

    // 7. A data change sets changes() and adds to total_changes().
    if (data_change) {
        changes = static_cast<std::int64_t>(output->changes);
        total_changes += static_cast<std::int64_t>(output->changes);
    }

    // 8. A change made outside a transaction raises the change counter.
    if (savepoints.empty() && (snapshot ? !(state == *snapshot) : dml::changed(state, journal)))
        ++state.change_counter;

    // 9. The output.
    return output;
}

} // namespace hv::sql
