// INSERT and REPLACE: the column list, the source rows (all computed before the first
// write), defaults, affinity and the rowid of each row, the upsert's ON CONFLICT
// search and DO UPDATE, and RETURNING.
#include "hv/sql/dml.hpp"

#include <algorithm>
#include <set>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/sql/exec.hpp"
#include "hv/sql/trigger.hpp"
#include "dml_internal.hpp"

namespace hv::sql::dml {

namespace {

// Whether the key holds a NULL among the index's columns (a NULL never collides).
bool null_key(const Index& index, const Row& row)
{
    return std::any_of(index.columns.begin(), index.columns.end(), [&](const IndexColumn& c) { return row[c.column].is_null(); });
}

// The existing row the upsert's conflict target meets, if any.
std::optional<std::int64_t> upsert_conflict(const State& state, const std::string& key, const Table& table,
    const std::vector<std::string>& target, const Row& row, std::int64_t rowid)
{
    // The probe row: the INTEGER PRIMARY KEY column holds the rowid.
    Row probe = row;
    if (table.ipk)
        probe[*table.ipk] = Value::integer(rowid);

    // 1. The rowid, when the target is empty or names the INTEGER PRIMARY KEY column.
    bool names_ipk = target.size() == 1 && table.ipk && ascii::equal_ignoring_case(target[0], table.columns[*table.ipk].name);
    if (table.rows.contains(rowid) && (target.empty() || names_ipk))
        return rowid;

    // 2. The UNIQUE indexes the target names (all of them for an empty target), in
    // creation order; no row is left out of the probe.
    std::set<std::string> wanted;
    for (const std::string& name : target)
        wanted.insert(ascii::to_lower(name));
    for (const Shared<Index>& index : state.indexes_of(key)) {
        if (!target.empty()) {
            std::set<std::string> names;
            for (const IndexColumn& c : index->columns)
                names.insert(ascii::to_lower(table.columns[c.column].name));
            if (names != wanted)
                continue;
        }
        if (auto other = index->conflict(probe, rowid))
            return other;
        // The probe leaves out `rowid`; a row stored there with the same key collides too.
        const Row* stored = table.rows.find(rowid);
        if (index->unique && stored && !null_key(*index, probe)) {
            Key mine = index->key_for(probe, rowid);
            Key theirs = index->key_for(table.full_row(rowid, *stored), rowid);
            if (!(mine < theirs) && !(theirs < mine))
                return rowid;
        }
    }

    // 3. None: the row goes to the row writer.
    return std::nullopt;
}

} // namespace

Result<std::pair<std::vector<Row>, bool>> source_rows(const eval::Ctx& ctx, eval::Env& env, const InsertSource& source)
{
    std::vector<Row> sources;
    if (auto* values = std::get_if<InsertSource::Values>(&source.value)) {
        for (const auto& exprs : values->rows) {
            Row row;
            for (const Expr& e : exprs)
                row.push_back(HV_TRY(eval::eval(ctx, nullptr, e)));
            HV_TRY(env.charge(1, eval::row_bytes(row)));
            sources.push_back(std::move(row));
        }
        return std::pair { std::move(sources), false };
    }
    if (auto* select = std::get_if<InsertSource::Select>(&source.value))
        return std::pair { HV_TRY(exec::select(ctx, *select->select, nullptr)).rows, false };
    sources.emplace_back();
    return std::pair { std::move(sources), true };
}

Result<Output> insert(State& state, const ExecScope& scope, const Insert& statement)
{
    // 1. The table; a view is changed only through its INSTEAD OF triggers.
    if (std::string view = name_key(statement.table); state.views.contains(view))
        return trigger::insert_view(state, scope, statement, view);
    auto [key, handle] = HV_TRY(statement_table(state, statement.table));
    const Table& table = *handle;
    eval::Ctx ctx = scope.ctx(state);

    // 2. Targets: the column list, or every column.
    std::vector<Slot> targets;
    if (statement.columns.empty()) {
        for (std::size_t i = 0; i < table.columns.size(); ++i)
            targets.push_back(i);
    } else {
        for (const std::string& name : statement.columns)
            targets.push_back(HV_TRY(slot(table, name)));
    }

    // 3. Every source row, before anything is written.
    auto [sources, default_values] = HV_TRY(source_rows(ctx, *scope.env, statement.source));

    // 4. The width of the source rows.
    if (!default_values && !sources.empty() && sources.front().size() != targets.size()) {
        std::size_t width = sources.front().size();
        if (!statement.columns.empty())
            return std::unexpected(SqlError(std::to_string(width) + " values for " + std::to_string(targets.size()) + " columns"));
        return std::unexpected(SqlError("table " + table.name + " has " + std::to_string(table.columns.size())
            + " columns but " + std::to_string(width) + " values were supplied"));
    }

    // 5. Defaults and checks, parsed once.
    ParsedDefaults defaults = HV_TRY(parsed_defaults(table.columns));
    ParsedChecks checks = HV_TRY(parsed_checks(table.checks));

    Output output;
    for (const Row& source : sources) {
        // 1-2. The given values by target.
        Row row(table.columns.size());
        std::vector<bool> given(table.columns.size());
        std::optional<Value> rowid_value;
        for (std::size_t i = 0; i < source.size(); ++i) {
            if (targets[i]) {
                row[*targets[i]] = source[i];
                given[*targets[i]] = true;
            } else {
                rowid_value = source[i];
            }
        }

        // 3-4. Defaults for the columns not given, then each column's affinity.
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (!given[c] && defaults[c])
                row[c] = HV_TRY(eval::eval(ctx, nullptr, *defaults[c]));
            row[c] = table.columns[c].affinity.apply(std::move(row[c]));
        }

        // 5. The rowid the statement gives, if any.
        std::optional<std::int64_t> rowid;
        if (table.ipk && !row[*table.ipk].is_null())
            rowid = HV_TRY(as_rowid(row[*table.ipk]));
        else if (rowid_value && !rowid_value->is_null())
            rowid = HV_TRY(as_rowid(*rowid_value));

        // 6. BEFORE triggers see -1 for a rowid not chosen yet, and may keep the row out.
        bool fired = trigger::any(state, key);
        if (fired) {
            Row seen = row;
            if (table.ipk)
                seen[*table.ipk] = Value::integer(rowid.value_or(-1));
            trigger::Image new_row = trigger::Image::of_table(table, seen, rowid.value_or(-1));
            trigger::Event event { trigger::Event::Kind::Insert, {} };
            if (!HV_TRY(trigger::fire(state, scope, key, TriggerTiming::Before, event, nullptr, &new_row)))
                continue;
        }

        // 7. Otherwise the engine chooses one.
        RowidSource source_of_rowid = rowid ? RowidSource::Given : RowidSource::Chosen;
        if (!rowid)
            rowid = HV_TRY(next_rowid(state.tables, *state.tables.at(key)));

        // 8-9. An upsert settles a conflict on its target instead of inserting.
        if (statement.upsert) {
            const Table& now = *state.tables.at(key);
            if (auto existing = upsert_conflict(state, key, now, statement.upsert->target, row, *rowid)) {
                if (auto* action = std::get_if<UpsertAction::Update>(&statement.upsert->action.value)) {
                    HV_TRY(upsert_update(state, scope, key, *existing, row, *action, checks, defaults, statement.returning,
                        output));
                }
                continue;
            }
        }

        // 10. The write, under the statement's conflict algorithm.
        WriteOutcome written = HV_TRY(write_row(state, scope, key, false, 0, *rowid, std::move(row), statement.conflict,
            checks, defaults, source_of_rowid));
        if (!written)
            continue;

        // 11. Counted.
        ++output.changes;
        scope.env->count_direct();

        // 12-13. RETURNING and the AFTER triggers see the row as stored.
        if (statement.returning.empty() && !fired)
            continue;
        const Table& now = *state.tables.at(key);
        Row stored = now.full_row(*written, *now.rows.find(*written));
        if (!statement.returning.empty())
            HV_TRY(returning(ctx, now, statement.returning, *written, stored, output));
        if (fired) {
            trigger::Image new_row = trigger::Image::of_table(now, stored, *written);
            trigger::Event event { trigger::Event::Kind::Insert, {} };
            HV_TRY(trigger::fire(state, scope, key, TriggerTiming::After, event, nullptr, &new_row));
        }
    }
    return output;
}

Result<void> upsert_update(State& state, const ExecScope& scope, const std::string& key, std::int64_t rowid,
    const Row& proposed, const UpsertAction::Update& action, const ParsedChecks& checks,
    const ParsedDefaults& defaults, const std::vector<ResultCol>& items, Output& output)
{
    // 1. The existing row.
    const Table& table = *state.tables.at(key);
    Row existing = table.full_row(rowid, *table.rows.find(rowid));
    eval::Ctx ctx = scope.ctx(state);

    // 2. The row context: the table's columns and rowid, then the proposed row under
    // the name excluded, reachable only with that qualifier.
    std::vector<eval::ColMeta> cols = exec::table_cols(table, table.name);
    std::vector<eval::ColMeta> excluded = exec::table_cols(table, "excluded");
    excluded.pop_back();
    for (eval::ColMeta& c : excluded) {
        c.qualified_only = true;
        cols.push_back(std::move(c));
    }
    Row values = existing;
    values.push_back(Value::integer(rowid));
    values.insert(values.end(), proposed.begin(), proposed.end());
    eval::Scope row_scope { cols, values };

    // 3. The WHERE may leave the row alone.
    if (action.where) {
        Value keep = HV_TRY(eval::eval(ctx, &row_scope, *action.where)).to_number();
        if (keep.is_null() || (keep.if_integer() && *keep.if_integer() == 0) || (keep.if_real() && *keep.if_real() == 0.0))
            return {};
    }

    // 4. The new row.
    Row old_row = existing;
    old_row.push_back(Value::integer(rowid));
    auto [row, new_rowid] = HV_TRY(assign(ctx, table, row_scope, action.assignments, old_row, rowid));

    // 5-6. BEFORE UPDATE triggers, with the assigned names; they may keep the row
    // or remove it.
    trigger::Event event { trigger::Event::Kind::Update, assigned_names(action.assignments) };
    trigger::Image old_image = trigger::Image::of_table(table, existing, rowid);
    bool fired = trigger::any(state, key);
    if (fired) {
        trigger::Image new_image = trigger::Image::of_table(table, row, new_rowid);
        if (!HV_TRY(trigger::fire(state, scope, key, TriggerTiming::Before, event, &old_image, &new_image)))
            return {};
        if (!state.tables.at(key)->rows.contains(rowid))
            return {};
    }

    // 7. The write, always under ABORT.
    WriteOutcome written = HV_TRY(write_row(state, scope, key, true, rowid, new_rowid, std::move(row),
        ConflictAction::Abort, checks, defaults));

    // 8. Counted as the statement's own change.
    ++output.changes;
    scope.env->count_direct();

    // 9-10. RETURNING and the AFTER triggers see the row as stored.
    if (items.empty() && !fired)
        return {};
    const Table& now = *state.tables.at(key);
    const Row* stored = written ? now.rows.find(*written) : nullptr;
    if (!stored)
        return {};
    Row full = now.full_row(*written, *stored);
    if (!items.empty())
        HV_TRY(returning(ctx, now, items, *written, full, output));
    if (fired) {
        trigger::Image new_image = trigger::Image::of_table(now, full, *written);
        HV_TRY(trigger::fire(state, scope, key, TriggerTiming::After, event, &old_image, &new_image));
    }
    return {};
}

} // namespace hv::sql::dml
