// Foreign keys: resolving which parent columns a key names, the child-side check of a
// written row, and the parent-side actions (refuse, set NULL or DEFAULT, cascade) when a
// referenced row is removed or its key changes; and the column rewrite those actions
// store their changes with. Enforcement is off unless the State's `foreign_keys` flag
// is set; every check is immediate, row by row.
#include <algorithm>
#include <limits>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/sql/dml.hpp"
#include "hv/sql/exec.hpp"
#include "hv/sql/trigger.hpp"
#include "dml_internal.hpp"

namespace hv::sql::dml {

namespace {

constexpr int max_cascade_depth = 1000;

SqlError constraint(std::string message)
{
    SqlError e(std::move(message));
    e.code = SqlError::constraint;
    return e;
}

SqlError fk_failed()
{
    return constraint("FOREIGN KEY constraint failed");
}

SqlError mismatch(const Table& child, const ForeignKey& fk)
{
    return SqlError("foreign key mismatch - \"" + child.name + "\" referencing \"" + fk.parent + "\"");
}

// A rewrite that fails its row's constraints undoes the whole statement, whatever
// conflict algorithm the statement carries: the rewritten row is not the statement's
// own, so neither keeping its partial effect nor replacing another row is sound.
SqlError settled_as_abort(SqlError e)
{
    e.raise = RaiseKind::Abort;
    return e;
}

// Whether a child value (already converted by the part's affinity) equals a parent
// value: numbers by exact value, texts under the collation, blobs bytewise; never
// across storage classes, never NULL.
bool key_equal(const Value& child, const Value& parent, Collation collation)
{
    if (child.is_null() || parent.is_null())
        return false;
    bool child_number = child.if_integer() || child.if_real();
    bool parent_number = parent.if_integer() || parent.if_real();
    if (child_number != parent_number || (!child_number && child.kind() != parent.kind()))
        return false;
    return compare(child, parent, collation) == 0;
}

// The affinity and collation of a key part.
std::pair<Affinity, Collation> part_rules(const Table& parent, const Slot& part)
{
    if (!part)
        return { Affinity(Affinity::Integer), Collation(Collation::Binary) };
    const Column& column = parent.columns[*part];
    return { column.affinity, column.collation };
}

// Whether every child value equals the parent row's value at its key part.
bool row_matches(const ParentKey& key, std::int64_t rowid, const Row& parent_row, const Row& child_values)
{
    for (std::size_t i = 0; i < key.parts.size(); ++i) {
        auto [affinity, collation] = part_rules(*key.parent, key.parts[i]);
        Value parent_value = key.parts[i] ? parent_row[*key.parts[i]] : Value::integer(rowid);
        if (!key_equal(affinity.apply(child_values[i]), parent_value, collation))
            return false;
    }
    return true;
}

// The rows of the referring table whose child columns all hold values equal to the
// parent key values, in rowid order.
Result<std::vector<std::int64_t>> children_of(
    eval::Env& env, const Table& child, const ForeignKey& fk, const ParentKey& key, const Row& parent_values)
{
    std::vector<std::int64_t> found;
    std::optional<SqlError> error;
    child.rows.for_each_from(std::numeric_limits<std::int64_t>::min(), [&](std::int64_t rowid, const Row& stored) {
        if (auto charged = env.charge(1, 0); !charged) {
            error = charged.error();
            return false;
        }
        Row row = child.full_row(rowid, stored);
        for (std::size_t i = 0; i < fk.columns.size(); ++i) {
            auto [affinity, collation] = part_rules(*key.parent, key.parts[i]);
            if (!key_equal(affinity.apply(row[fk.columns[i]]), parent_values[i], collation))
                return true;
        }
        found.push_back(rowid);
        return true;
    });
    if (error)
        return std::unexpected(*error);
    return found;
}

bool any_null(const Row& values)
{
    return std::any_of(values.begin(), values.end(), [](const Value& v) { return v.is_null(); });
}

Row child_values(const Row& row, const ForeignKey& fk)
{
    Row values;
    for (std::size_t column : fk.columns)
        values.push_back(row[column]);
    return values;
}

} // namespace

Result<ParentKey> parent_key(const State& state, const Table& child, const ForeignKey& fk)
{
    // 1. The parent table.
    auto found = state.tables.find(name_key(fk.parent));
    if (found == state.tables.end())
        return std::unexpected(SqlError("no such table: main." + fk.parent));
    const Table& parent = *found->second;

    // 2. The parent columns: as named, else the INTEGER PRIMARY KEY, else the PRIMARY KEY.
    std::vector<std::size_t> positions;
    if (!fk.parent_columns.empty()) {
        for (const std::string& name : fk.parent_columns) {
            auto column = std::find_if(parent.columns.begin(), parent.columns.end(),
                [&](const Column& c) { return ascii::equal_ignoring_case(c.name, name); });
            if (column == parent.columns.end())
                return std::unexpected(mismatch(child, fk));
            positions.push_back(static_cast<std::size_t>(column - parent.columns.begin()));
        }
    } else if (parent.ipk) {
        positions.push_back(*parent.ipk);
    } else if (!parent.primary_key.empty()) {
        positions = parent.primary_key;
    } else {
        return std::unexpected(mismatch(child, fk));
    }

    // 3. One parent column per child column.
    if (positions.size() != fk.columns.size())
        return std::unexpected(mismatch(child, fk));

    // 4. A unique set: the rowid alias, the primary key, or a unique index's columns.
    std::vector<std::size_t> set = positions;
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    auto same_set = [&](std::vector<std::size_t> other) {
        std::sort(other.begin(), other.end());
        other.erase(std::unique(other.begin(), other.end()), other.end());
        return other == set;
    };
    bool unique = (positions.size() == 1 && parent.ipk == positions[0])
        || (!parent.primary_key.empty() && same_set(parent.primary_key));
    if (!unique) {
        for (const Shared<Index>& index : state.indexes_of(found->first)) {
            if (!index->unique)
                continue;
            std::vector<std::size_t> columns;
            for (const IndexColumn& c : index->columns)
                columns.push_back(c.column);
            if (same_set(std::move(columns))) {
                unique = true;
                break;
            }
        }
    }
    if (!unique)
        return std::unexpected(mismatch(child, fk));

    // 5. The key parts: the rowid alias reads as the rowid.
    ParentKey key { found->second, {} };
    for (std::size_t p : positions)
        key.parts.push_back(parent.ipk == p ? Slot {} : Slot { p });
    return key;
}

Result<void> check_child(const State& state, const ExecScope& scope, const Table& table, const Row& row,
    const std::vector<bool>* changed)
{
    // 1. Enforcement off.
    if (!state.foreign_keys)
        return {};

    // 2. Every key in declared order (an update only those whose columns changed).
    for (const ForeignKey& fk : table.foreign_keys) {
        if (changed && std::none_of(fk.columns.begin(), fk.columns.end(),
                [&](std::size_t c) { return c < changed->size() && (*changed)[c]; }))
            continue;
        Row values = child_values(row, fk);
        if (any_null(values))
            continue;
        ParentKey key = HV_TRY(parent_key(state, table, fk));
        const Table& parent = *key.parent;

        // A row may refer to its own parent-key columns.
        if (ascii::equal_ignoring_case(parent.name, table.name)) {
            bool self = true;
            for (std::size_t i = 0; i < key.parts.size() && self; ++i)
                self = key.parts[i] && compare(row[*key.parts[i]], values[i]) == 0;
            if (self)
                continue;
        }

        // The rowid is a direct lookup; any other key a scan of the parent's rows.
        if (key.parts.size() == 1 && !key.parts[0]) {
            auto rowid = as_rowid(values[0]);
            if (!rowid || !parent.rows.contains(*rowid))
                return std::unexpected(fk_failed());
            continue;
        }
        bool found = false;
        std::optional<SqlError> error;
        parent.rows.for_each_from(std::numeric_limits<std::int64_t>::min(), [&](std::int64_t rowid, const Row& stored) {
            if (auto charged = scope.env->charge(1, 0); !charged) {
                error = charged.error();
                return false;
            }
            found = row_matches(key, rowid, parent.full_row(rowid, stored), values);
            return !found;
        });
        if (error)
            return std::unexpected(*error);
        if (!found)
            return std::unexpected(fk_failed());
    }
    return {};
}

namespace {

// An ON DELETE CASCADE removal of one referring row, inside the DELETE triggers of its
// table: BEFORE triggers may keep the row (RAISE(IGNORE)), AFTER triggers see it as it
// was. A row that is gone is passed over.
Result<void> cascade_delete(State& state, eval::Env& env, const std::string& key, std::int64_t rowid, int depth)
{
    if (!trigger::any(state, key))
        return delete_row(state, env, key, rowid, depth);
    const Table& table = *state.tables.at(key);
    const Row* stored = table.rows.find(rowid);
    if (!stored)
        return {};
    ExecScope scope { {}, &env, nullptr };
    trigger::Image old_row = trigger::Image::of_table(table, table.full_row(rowid, *stored), rowid);
    trigger::Event event { trigger::Event::Kind::Delete, {} };
    if (!HV_TRY(trigger::fire(state, scope, key, TriggerTiming::Before, event, &old_row, nullptr)))
        return {};
    // A BEFORE program that removed the row itself leaves nothing to remove or report,
    // as in a DELETE statement.
    if (!state.tables.at(key)->rows.contains(rowid))
        return {};
    HV_TRY(delete_row(state, env, key, rowid, depth));
    HV_TRY(trigger::fire(state, scope, key, TriggerTiming::After, event, &old_row, nullptr));
    return {};
}

} // namespace

Result<void> parent_actions(State& state, eval::Env& env, const std::string& key, std::int64_t old_rowid,
    const Row& old_row, const std::optional<std::pair<std::int64_t, Row>>& new_row, int depth)
{
    // 1-2. Enforcement off; the cascade limit.
    if (!state.foreign_keys)
        return {};
    // Cascades that trigger programs start count on from the running programs and
    // the cascades around them, so the two limits cannot multiply.
    if (depth > max_cascade_depth || env.cascade_levels + std::ssize(env.triggers) > max_cascade_depth)
        return std::unexpected(SqlError("too many levels of foreign key cascade"));

    // 3-4. Collect every referring row as things stand before any action.
    struct Work {
        std::string table;
        std::size_t fk = 0;
        std::vector<std::int64_t> rowids;
    };
    std::vector<Work> work;
    const std::string parent_name = state.tables.at(key)->name;
    for (const auto& [child_key, child] : state.tables) {
        for (std::size_t f = 0; f < child->foreign_keys.size(); ++f) {
            const ForeignKey& fk = child->foreign_keys[f];
            if (!ascii::equal_ignoring_case(fk.parent, parent_name))
                continue;
            ParentKey parent = HV_TRY(parent_key(state, *child, fk));
            Row old_values = key_values(old_rowid, old_row, parent.parts);
            if (any_null(old_values))
                continue;
            std::vector<std::int64_t> rowids = HV_TRY(children_of(env, *child, fk, parent, old_values));
            if (!rowids.empty())
                work.push_back({ child_key, f, std::move(rowids) });
        }
    }

    // 5. Act, one work item after another, one level deeper.
    const int next = depth + 1;
    eval::CascadeLevel level(env);
    for (const Work& item : work) {
        const Table& child = *state.tables.at(item.table);
        ForeignKey fk = child.foreign_keys[item.fk];
        ParentKey parent = HV_TRY(parent_key(state, child, fk));
        Row old_values = key_values(old_rowid, old_row, parent.parts);

        FkAction action = fk.on_delete;
        Row new_values;
        if (new_row) {
            new_values = key_values(new_row->first, new_row->second, parent.parts);
            bool same = true;
            for (std::size_t i = 0; i < old_values.size(); ++i)
                same = same && compare(old_values[i], new_values[i]) == 0;
            if (same)
                continue;
            action = fk.on_update;
        }

        for (std::int64_t rowid : item.rowids) {
            if (item.table == key && rowid == old_rowid)
                continue;
            switch (action) {
            case FkAction::NoAction:
            case FkAction::Restrict:
                return std::unexpected(fk_failed());
            case FkAction::SetNull:
                HV_TRY(set_columns_fired(state, env, item.table, rowid, fk.columns, Row(fk.columns.size())));
                break;
            case FkAction::SetDefault: {
                const Table& table = *state.tables.at(item.table);
                ParsedDefaults defaults = HV_TRY(parsed_defaults(table.columns));
                eval::Ctx ctx;
                ctx.state = &state;
                ctx.env = &env;
                Row values;
                for (std::size_t column : fk.columns)
                    values.push_back(defaults[column] ? HV_TRY(eval::eval(ctx, nullptr, *defaults[column])) : Value::null());
                HV_TRY(set_columns_fired(state, env, item.table, rowid, fk.columns, values));
                const Table& now = *state.tables.at(item.table);
                if (const Row* stored = now.rows.find(rowid)) {
                    // The changing parent row counts as it will stand: a default equal
                    // to its new key is satisfied, one equal to the key it is giving up
                    // is not (the row still holds it while its referring rows act).
                    Row row = now.full_row(rowid, *stored);
                    Row defaults_now = child_values(row, fk);
                    if (!any_null(defaults_now)) {
                        if (new_row && row_matches(parent, new_row->first, new_row->second, defaults_now))
                            break;
                        if (row_matches(parent, old_rowid, old_row, defaults_now))
                            return std::unexpected(fk_failed());
                    }
                    ExecScope scope { {}, &env, nullptr };
                    HV_TRY(check_child(state, scope, now, row, nullptr));
                }
                break;
            }
            case FkAction::Cascade:
                if (new_row) {
                    const Table& table = *state.tables.at(item.table);
                    const Row* stored = table.rows.find(rowid);
                    if (!stored)
                        break;
                    Row before = table.full_row(rowid, *stored);
                    HV_TRY(set_columns_fired(state, env, item.table, rowid, fk.columns, new_values));
                    std::int64_t moved = rowid;
                    if (table.ipk) {
                        auto at = std::find(fk.columns.begin(), fk.columns.end(), *table.ipk);
                        if (at != fk.columns.end()) {
                            std::size_t i = static_cast<std::size_t>(at - fk.columns.begin());
                            if (i < new_values.size())
                                moved = as_rowid(new_values[i]).value_or(rowid);
                        }
                    }
                    const Table& now = *state.tables.at(item.table);
                    if (const Row* after = now.rows.find(moved)) {
                        HV_TRY(parent_actions(state, env, item.table, rowid, before,
                            std::pair { moved, now.full_row(moved, *after) }, next));
                    }
                } else {
                    HV_TRY(cascade_delete(state, env, item.table, rowid, next));
                }
                break;
            }
        }
    }
    return {};
}

Result<void> set_columns(State& state, eval::Env& env, const std::string& key, std::int64_t rowid,
    std::span<const std::size_t> columns, std::span<const Value> values)
{
    // 1-2. The row at full width; a row that is gone is passed over.
    const Table& table = *state.tables.at(key);
    const Row* stored = table.rows.find(rowid);
    if (!stored)
        return {};
    Row row = table.full_row(rowid, *stored);

    // 3. The values under their columns' affinities; NOT NULL.
    std::size_t pairs = std::min(columns.size(), values.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        const Column& column = table.columns[columns[i]];
        Value value = column.affinity.apply(values[i]);
        if (value.is_null() && column.not_null && table.ipk != columns[i])
            return std::unexpected(settled_as_abort(
                constraint("NOT NULL constraint failed: " + table.name + "." + column.name)));
        row[columns[i]] = std::move(value);
    }

    // 4. The rowid the INTEGER PRIMARY KEY now gives.
    std::int64_t new_rowid = rowid;
    if (table.ipk)
        new_rowid = HV_TRY(as_rowid(row[*table.ipk]));

    // The rewritten row meets its CHECK and UNIQUE constraints as an UPDATE of these
    // columns would: a row never lands on another row's rowid or unique key.
    eval::Ctx ctx;
    ctx.state = &state;
    ctx.env = &env;
    ParsedChecks checks = HV_TRY(parsed_checks(table.checks));
    if (const std::string* text = HV_TRY(failed_check(ctx, table, row, new_rowid, checks)))
        return std::unexpected(settled_as_abort(constraint("CHECK constraint failed: " + *text)));
    if (new_rowid != rowid && table.rows.contains(new_rowid))
        return std::unexpected(settled_as_abort(constraint("UNIQUE constraint failed: " + rowid_label(table))));
    for (const Shared<Index>& index : state.indexes_of(key)) {
        if (index->unique && index->conflict(row, rowid))
            return std::unexpected(settled_as_abort(constraint("UNIQUE constraint failed: " + index_label(table, *index))));
    }

    // 5-6. Out, and in again under its rowid with fresh index entries.
    raw_remove(state, key, rowid, env.journal);
    raw_insert(state, key, new_rowid, std::move(row), env.journal);
    return {};
}

Result<void> set_columns_fired(State& state, eval::Env& env, const std::string& key, std::int64_t rowid,
    std::span<const std::size_t> columns, std::span<const Value> values)
{
    // 1. Without triggers, the rewrite alone.
    if (!trigger::any(state, key))
        return set_columns(state, env, key, rowid, columns, values);

    // 2-4. The old row at full width and the new one with the values under their
    // columns' affinities; a row that is gone is passed over.
    ExecScope scope { {}, &env, nullptr };
    const Table& table = *state.tables.at(key);
    const Row* stored = table.rows.find(rowid);
    if (!stored)
        return {};
    Row old_values = table.full_row(rowid, *stored);
    Row new_values = old_values;
    std::size_t pairs = std::min(columns.size(), values.size());
    for (std::size_t i = 0; i < pairs; ++i)
        new_values[columns[i]] = table.columns[columns[i]].affinity.apply(values[i]);

    // 5-6. The UPDATE OF list and the images, both under the old rowid.
    trigger::Event event { trigger::Event::Kind::Update, {} };
    for (std::size_t i = 0; i < pairs; ++i)
        event.columns.push_back(table.columns[columns[i]].name);
    trigger::Image old_row = trigger::Image::of_table(table, old_values, rowid);
    trigger::Image new_row = trigger::Image::of_table(table, new_values, rowid);

    // 7. BEFORE triggers may keep the row as it is.
    if (!HV_TRY(trigger::fire(state, scope, key, TriggerTiming::Before, event, &old_row, &new_row)))
        return {};

    // 8. The rewrite, on the row as the BEFORE triggers left it.
    HV_TRY(set_columns(state, env, key, rowid, columns, values));

    // 9-10. AFTER triggers see the row where its INTEGER PRIMARY KEY put it.
    const Table& now = *state.tables.at(key);
    std::int64_t final_rowid = rowid;
    if (now.ipk)
        final_rowid = as_rowid(new_values[*now.ipk]).value_or(rowid);
    const Row* after = now.rows.find(final_rowid);
    if (!after)
        return {};
    trigger::Image stored_row = trigger::Image::of_table(now, now.full_row(final_rowid, *after), final_rowid);
    HV_TRY(trigger::fire(state, scope, key, TriggerTiming::After, event, &old_row, &stored_row));
    return {};
}

} // namespace hv::sql::dml
