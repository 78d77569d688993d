// The row writer and the small services every data-changing statement shares: the
// writability guard, rowid conversion, parsed CHECK and DEFAULT texts, the unchecked
// store and removal of a row with its index entries, RETURNING, rowid allocation and
// the AUTOINCREMENT record, and the stored-size bookkeeping behind the database limit.
#include "hv/sql/dml.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"
#include "hv/base/try.hpp"
#include "hv/sql/exec.hpp"
#include "hv/sql/file.hpp"
#include "hv/sql/lexer.hpp"
#include "hv/sql/parser.hpp"
#include "dml_internal.hpp"

namespace hv::sql::dml {

namespace {

SqlError constraint(std::string message)
{
    SqlError e(std::move(message));
    e.code = SqlError::constraint;
    return e;
}

// The entry of sqlite_sequence for a table: its rowid and stored values.
std::optional<std::pair<std::int64_t, const Row*>> sequence_entry(const Table& sequence, std::string_view name)
{
    std::optional<std::pair<std::int64_t, const Row*>> found;
    sequence.rows.for_each_from(std::numeric_limits<std::int64_t>::min(), [&](std::int64_t rowid, const Row& row) {
        if (!row.empty() && ascii::equal_ignoring_case(row[0].to_text(), name)) {
            found = { rowid, &row };
            return false;
        }
        return true;
    });
    return found;
}

// An entry's sequence value: its second value read as a whole number (0 when none).
std::int64_t sequence_value(const Row& entry)
{
    if (entry.size() < 2)
        return 0;
    return entry[1].to_number().to_i64().value_or(0);
}

// Keeps the table's size record in step with a change of one row, when the record
// matched the rows before the change.
void resize(Table& table, bool was_current, std::int64_t delta)
{
    if (!was_current)
        return;
    table.size_cache.bytes += delta;
    table.size_cache.rows = table.rows.identity();
    table.size_cache.writes = table.rows.writes();
}

bool size_current(const Table& table)
{
    auto rows = table.rows.identity();
    if (!rows)
        return table.size_cache.bytes == 0;
    return table.size_cache.rows.lock() == rows && table.size_cache.writes == table.rows.writes();
}

} // namespace

SqlError disk_full()
{
    SqlError e("database or disk is full");
    e.code = SqlError::full;
    return e;
}

std::int64_t database_bytes(const State& state)
{
    std::int64_t total = 0;
    for (const auto& [key, table] : state.tables)
        total += stored_bytes(*table);
    return total;
}

SqlError view_target(const State&, const std::string&, const std::string& name)
{
    return SqlError("cannot modify " + name + " because it is a view");
}

Result<StatementTable> statement_table(const State& state, const std::string& name)
{
    std::string view_key = name_key(name);
    if (state.views.contains(view_key))
        return std::unexpected(view_target(state, view_key, name));
    std::string key = HV_TRY(guard_writable(state, name));
    const Table* table = &*state.tables.at(key);
    return StatementTable { std::move(key), table };
}

eval::Ctx ExecScope::ctx(const State& state) const
{
    eval::Ctx c;
    c.state = &state;
    c.params = params;
    c.env = env;
    c.ctes = ctes;
    return c;
}

Result<std::string> guard_writable(const State& state, std::string_view name)
{
    // 1-2. Views are written only through their triggers.
    std::string key = name_key(name);
    if (state.views.contains(key))
        return std::unexpected(SqlError("cannot modify " + std::string(name) + " because it is a view"));

    // 3. The schema table is the engine's own.
    if (key == "sqlite_schema" || key == "sqlite_master")
        return std::unexpected(SqlError("table " + std::string(name) + " may not be modified"));

    // 4-5. The table must exist.
    HV_TRY(state.table(name));
    return key;
}

Result<std::int64_t> as_rowid(const Value& value)
{
    Value converted = Affinity(Affinity::Integer).apply(value);
    if (auto* i = converted.if_integer())
        return *i;
    SqlError e("datatype mismatch");
    e.code = SqlError::mismatch;
    return std::unexpected(e);
}

Result<ParsedChecks> parsed_checks(const std::vector<std::string>& checks)
{
    ParsedChecks parsed;
    for (const std::string& text : checks)
        parsed.emplace_back(text, HV_TRY(parse_expr(text)));
    return parsed;
}

Result<ParsedDefaults> parsed_defaults(const std::vector<Column>& columns)
{
    ParsedDefaults parsed;
    for (const Column& c : columns) {
        if (c.default_value)
            parsed.emplace_back(HV_TRY(parse_expr(*c.default_value)));
        else
            parsed.emplace_back(std::nullopt);
    }
    return parsed;
}

Result<const std::string*> failed_check(const eval::Ctx& ctx, const Table& table, const Row& row,
    std::int64_t rowid, const ParsedChecks& checks)
{
    if (checks.empty())
        return nullptr;
    std::vector<eval::ColMeta> cols = exec::table_cols(table, table.name);
    Row values = row;
    values.push_back(Value::integer(rowid));
    eval::Scope row_scope { cols, values };
    for (const auto& [text, expr] : checks) {
        Value result = HV_TRY(eval::eval(ctx, &row_scope, expr)).to_number();
        if ((result.if_integer() && *result.if_integer() == 0) || (result.if_real() && *result.if_real() == 0.0))
            return &text;
    }
    return nullptr;
}

std::string rowid_label(const Table& table)
{
    return table.name + "." + (table.ipk ? table.columns[*table.ipk].name : "rowid");
}

std::string index_label(const Table& table, const Index& index)
{
    std::string label;
    for (const IndexColumn& c : index.columns)
        label += (label.empty() ? "" : ", ") + table.name + "." + table.columns[c.column].name;
    return label;
}

Result<WriteOutcome> write_row(State& state, const ExecScope& scope, const std::string& key, bool update,
    std::int64_t old_rowid, std::int64_t new_rowid, Row row, ConflictAction conflict, const ParsedChecks& checks,
    const ParsedDefaults& defaults, RowidSource source)
{
    // 1. The table as the write begins. Its description never changes during the write;
    // its rows may (REPLACE removals, foreign-key actions), so what later steps need of
    // the rows as they were, the old row of an update, is copied now. No handle on the
    // table is kept, so that a table no snapshot shares is changed in place.
    const Table& table = *state.tables.at(key);
    HV_ASSERT(row.size() == table.columns.size(), "a written row holds one value per column");
    std::optional<Row> old_row;
    if (update) {
        const Row* stored = table.rows.find(old_rowid);
        old_row = table.full_row(old_rowid, stored ? *stored : Row {});
    }
    eval::RowJournal* journal = scope.env->journal;
    eval::Ctx ctx = scope.ctx(state);
    HV_TRY(scope.env->charge(1, eval::row_bytes(row)));

    // 2. NOT NULL, where REPLACE may fall back on the column's default.
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column& column = table.columns[i];
        if (table.ipk == i || !column.not_null || !row[i].is_null())
            continue;
        if (conflict == ConflictAction::Ignore)
            return WriteOutcome {};
        if (conflict == ConflictAction::Replace && defaults[i]) {
            row[i] = column.affinity.apply(HV_TRY(eval::eval(ctx, nullptr, *defaults[i])));
            if (!row[i].is_null())
                continue;
        }
        return std::unexpected(constraint("NOT NULL constraint failed: " + table.name + "." + column.name));
    }

    // 3. The INTEGER PRIMARY KEY column holds the rowid.
    if (table.ipk)
        row[*table.ipk] = Value::integer(new_rowid);

    // 4. CHECK constraints see the row and the rowid it will be stored under.
    if (const std::string* text = HV_TRY(failed_check(ctx, table, row, new_rowid, checks))) {
        if (conflict == ConflictAction::Ignore)
            return WriteOutcome {};
        return std::unexpected(constraint("CHECK constraint failed: " + *text));
    }

    // 5. Uniqueness: the rowid, then every UNIQUE index in creation order.
    std::vector<std::pair<std::int64_t, std::string>> conflicts;
    if (!(update && new_rowid == old_rowid) && table.rows.contains(new_rowid))
        conflicts.emplace_back(new_rowid, rowid_label(table));
    for (const Shared<Index>& index : state.indexes_of(key)) {
        if (!index->unique)
            continue;
        if (auto other = index->conflict(row, update ? old_rowid : new_rowid))
            conflicts.emplace_back(*other, index_label(table, *index));
    }

    // 6. Conflicts end the write, are ignored, or remove the other rows.
    if (!conflicts.empty()) {
        if (conflict == ConflictAction::Ignore)
            return WriteOutcome {};
        if (conflict != ConflictAction::Replace)
            return std::unexpected(constraint("UNIQUE constraint failed: " + conflicts.front().second));
        std::vector<std::int64_t> doomed;
        for (const auto& [rowid, label] : conflicts) {
            if (!(update && rowid == old_rowid))
                doomed.push_back(rowid);
        }
        std::sort(doomed.begin(), doomed.end());
        doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
        for (std::int64_t rowid : doomed)
            HV_TRY(delete_row(state, *scope.env, key, rowid, 0));
    }

    // 7. The child side of the foreign keys; an update checks the keys it changed.
    if (update && !table.foreign_keys.empty()) {
        std::vector<bool> changed(std::min(old_row->size(), row.size()));
        for (std::size_t i = 0; i < changed.size(); ++i)
            changed[i] = (*old_row)[i].kind() != row[i].kind() || compare((*old_row)[i], row[i]) != 0;
        HV_TRY(check_child(state, scope, table, row, &changed));
    } else if (!table.foreign_keys.empty()) {
        HV_TRY(check_child(state, scope, table, row, nullptr));
    }

    // 8. An update acts on the rows referring to the old row, then takes it out. A
    // rowid the statement gave is never exchanged for another: if something took it
    // during the write, the write fails; only a rowid the engine chose is drawn again.
    const Table& live = *state.tables.at(key);
    if (update && new_rowid != old_rowid && live.rows.contains(new_rowid))
        return std::unexpected(constraint("UNIQUE constraint failed: " + rowid_label(table)));
    if (update) {
        HV_TRY(parent_actions(state, *scope.env, key, old_rowid, *old_row, std::pair { new_rowid, row }, 0));
        raw_remove(state, key, old_rowid, journal);
    } else if (live.rows.contains(new_rowid)) {
        if (source == RowidSource::Given)
            return std::unexpected(constraint("UNIQUE constraint failed: " + rowid_label(table)));
        new_rowid = HV_TRY(next_rowid(state.tables, live));
    }

    // 9. The store, within the database's size (the INTEGER PRIMARY KEY column is
    // stored as NULL).
    if (table.ipk)
        row[*table.ipk] = Value::null();
    if (database_bytes(state) + static_cast<std::int64_t>(file::record_size(row)) > max_database_bytes)
        return std::unexpected(disk_full());
    raw_insert(state, key, new_rowid, std::move(row), journal);

    // 10. The AUTOINCREMENT record, for updates too.
    if (table.autoincrement)
        bump_sequence(state.tables, table.name, new_rowid, journal);

    // 11. Inserts into rowid tables set the last inserted rowid.
    if (!update && !table.without_rowid)
        scope.env->last_insert_rowid = new_rowid;

    // 12. Written.
    return WriteOutcome { new_rowid };
}

namespace {

// Stores the row exactly as given, with its entry in every index of the table.
void put_stored(State& state, const std::string& key, std::int64_t rowid, Row values, eval::RowJournal* journal)
{
    Table& table = state.tables.at(key).make_mut();
    if (journal)
        journal->note(key, rowid, table.rows.find(rowid));
    bool current = size_current(table);
    std::int64_t delta = static_cast<std::int64_t>(file::record_size(values));
    if (const Row* old = table.rows.find(rowid))
        delta -= static_cast<std::int64_t>(file::record_size(*old));
    Row full = table.full_row(rowid, values);
    table.rows.insert(rowid, std::move(values));
    resize(table, current, delta);

    for (auto& [name, index] : state.indexes) {
        if (index->table == key)
            index.make_mut().entries.insert(index->key_for(full, rowid), NoValue {});
    }
}

} // namespace

void raw_insert(State& state, const std::string& key, std::int64_t rowid, Row values, eval::RowJournal* journal)
{
    // 1-2. The stored form of the row.
    const Table& table = *state.tables.at(key);
    HV_ASSERT(values.size() >= table.columns.size(), "a stored row holds a value per column");
    values.resize(table.columns.size());
    if (table.ipk)
        values[*table.ipk] = Value::null();

    // 3-4. The row, replacing any row stored under the rowid, and its index entries.
    put_stored(state, key, rowid, std::move(values), journal);
}

void undo(State& state, const eval::RowJournal& journal)
{
    for (auto entry = journal.entries.rbegin(); entry != journal.entries.rend(); ++entry) {
        raw_remove(state, entry->table, entry->rowid);
        if (entry->before)
            put_stored(state, entry->table, entry->rowid, *entry->before, nullptr);
    }
}

bool changed(const State& state, const eval::RowJournal& journal)
{
    for (const auto& entry : journal.entries) {
        auto table = state.tables.find(entry.table);
        const Row* now = table == state.tables.end() ? nullptr : table->second->rows.find(entry.rowid);
        if (!now != !entry.before || (now && !(*now == *entry.before)))
            return true;
    }
    return false;
}

std::optional<Row> raw_remove(State& state, const std::string& key, std::int64_t rowid, eval::RowJournal* journal)
{
    // 1-2. The table and the row, taken out of the table's own copy.
    auto found = state.tables.find(key);
    if (found == state.tables.end() || !found->second->rows.contains(rowid))
        return std::nullopt;
    Table& table = found->second.make_mut();
    if (journal)
        journal->note(key, rowid, table.rows.find(rowid));
    bool current = size_current(table);
    Row stored = *table.rows.find(rowid);
    table.rows.erase(rowid);
    resize(table, current, -static_cast<std::int64_t>(file::record_size(stored)));

    // 3. At full width.
    Row full = table.full_row(rowid, stored);

    // 4. Out of every index of the table; a key an index never took is passed over.
    for (auto& [name, index] : state.indexes) {
        if (index->table != key)
            continue;
        Key entry = index->key_for(full, rowid);
        if (index->entries.contains(entry))
            index.make_mut().entries.erase(entry);
    }

    // 5. The removed row.
    return full;
}

Result<void> delete_row(State& state, eval::Env& env, const std::string& key, std::int64_t rowid, int depth)
{
    // 1-3. The row, if it is still there.
    const Table& table = *state.tables.at(key);
    const Row* stored = table.rows.find(rowid);
    if (!stored)
        return {};
    Row old_row = table.full_row(rowid, *stored);
    HV_TRY(env.charge(1, 0));

    // 4. The rows referring to it act first.
    HV_TRY(parent_actions(state, env, key, rowid, old_row, std::nullopt, depth));

    // 5. Then it goes.
    raw_remove(state, key, rowid, env.journal);
    return {};
}

Row key_values(std::int64_t rowid, const Row& row, std::span<const Slot> parts)
{
    Row values;
    values.reserve(parts.size());
    for (const Slot& part : parts)
        values.push_back(part ? row[*part] : Value::integer(rowid));
    return values;
}

Result<void> returning(const eval::Ctx& ctx, const Table& table, const std::vector<ResultCol>& items,
    std::int64_t rowid, const Row& row, Output& output)
{
    // 1. Nothing to return.
    if (items.empty())
        return {};

    // 2. The row context: the table's columns and its rowid.
    std::vector<eval::ColMeta> cols = exec::table_cols(table, table.name);
    Row values(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(std::min(row.size(), table.columns.size())));
    values.resize(table.columns.size());
    values.push_back(Value::integer(rowid));
    eval::Scope scope { cols, values };

    // 3. Names and values, item by item.
    std::vector<std::string> names;
    Row result;
    for (const ResultCol& item : items) {
        if (std::holds_alternative<ResultCol::Star>(item.value)) {
            for (std::size_t i = 0; i < table.columns.size(); ++i) {
                names.push_back(table.columns[i].name);
                result.push_back(values[i]);
            }
        } else if (std::holds_alternative<ResultCol::TableStar>(item.value)) {
            return std::unexpected(SqlError("RETURNING may not use \"TABLE.*\" wildcards"));
        } else {
            const auto& e = std::get<ResultCol::Expr>(item.value);
            if (e.alias)
                names.push_back(*e.alias);
            else if (auto* column = e.expr.as<Expr::Column>())
                names.push_back(column->name);
            else
                names.push_back(e.text);
            result.push_back(HV_TRY(eval::eval(ctx, &scope, e.expr)));
        }
    }

    // 4. The names, set anew by every row, and the row.
    output.columns = std::move(names);
    output.rows.push_back(std::move(result));
    return {};
}

Result<std::int64_t> next_rowid(const std::map<std::string, Shared<Table>>& tables, const Table& table)
{
    // 1. Past the largest rowid.
    std::int64_t base = table.rows.empty() ? 0 : *table.rows.last_key();

    // 2. An AUTOINCREMENT table also past its recorded sequence.
    std::int64_t floor = 0;
    if (table.autoincrement) {
        auto sequence = tables.find("sqlite_sequence");
        if (sequence != tables.end()) {
            if (auto entry = sequence_entry(*sequence->second, table.name))
                floor = sequence_value(*entry->second);
        }
    }

    // 3. The next one, if there is one.
    std::int64_t top = std::max(base, floor);
    if (top == std::numeric_limits<std::int64_t>::max())
        return std::unexpected(disk_full());
    return top + 1;
}

void bump_sequence(std::map<std::string, Shared<Table>>& tables, std::string_view name, std::int64_t rowid,
    eval::RowJournal* journal)
{
    // 1-2. Only where the record table exists.
    auto sequence = tables.find("sqlite_sequence");
    if (sequence == tables.end())
        return;

    // 3. An entry is raised, never lowered.
    Row values { Value::text(std::string(name)), Value::integer(rowid) };
    if (auto entry = sequence_entry(*sequence->second, name)) {
        if (sequence_value(*entry->second) >= rowid)
            return;
        if (journal)
            journal->note("sqlite_sequence", entry->first, entry->second);
        sequence->second.make_mut().rows.insert(entry->first, std::move(values));
        return;
    }

    // 4. Or added after the last row.
    Table& table = sequence->second.make_mut();
    std::int64_t last = table.rows.empty() ? 0 : *table.rows.last_key();
    std::int64_t at = last == std::numeric_limits<std::int64_t>::max() ? last : last + 1;
    if (journal)
        journal->note("sqlite_sequence", at, table.rows.find(at));
    table.rows.insert(at, std::move(values));
}

std::int64_t stored_bytes(const Table& table)
{
    if (size_current(table))
        return table.size_cache.bytes;
    std::int64_t bytes = 0;
    table.rows.for_each([&](std::int64_t, const Row& row) { bytes += static_cast<std::int64_t>(file::record_size(row)); });
    table.size_cache = { table.rows.identity(), table.rows.writes(), bytes };
    return bytes;
}

std::string quote_ident(std::string_view name)
{
    bool plain = !name.empty() && (ascii::is_alpha(name[0]) || name[0] == '_') && !is_reserved(name);
    for (char c : name)
        plain = plain && (ascii::is_alpha(c) || ascii::is_digit(c) || c == '_');
    return plain ? std::string(name) : double_quoted(name);
}

std::string double_quoted(std::string_view name)
{
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

} // namespace hv::sql::dml
