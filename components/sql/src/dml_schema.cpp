// CREATE TABLE (with its columns, or AS SELECT), CREATE VIEW and DROP of tables,
// indexes, views and triggers.
#include "hv/sql/dml.hpp"

#include <set>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/sql/exec.hpp"
#include "hv/sql/parser.hpp"
#include "hv/sql/table_definition.hpp"
#include "dml_internal.hpp"

namespace hv::sql::dml {

namespace {

constexpr std::string_view sequence_sql = "CREATE TABLE sqlite_sequence(name,seq)";

// The name must be free; with IF NOT EXISTS a taken name means "nothing to do" (false).
Result<bool> name_free(const State& state, const std::string& name, bool if_not_exists)
{
    auto kind = state.name_taken(name);
    if (!kind)
        return true;
    if (if_not_exists)
        return false;
    return std::unexpected(SqlError(std::string(*kind) + " " + name + " already exists"));
}

// Stores a built table and its constraint indexes.
void store(State& state, TableDefinition definition)
{
    for (Index& index : definition.indexes) {
        std::string key = name_key(index.name);
        state.indexes.insert_or_assign(key, Shared<Index>(std::move(index)));
    }
    std::string key = name_key(definition.table.name);
    state.tables.insert_or_assign(key, Shared<Table>(std::move(definition.table)));
}

// The declared type a result column of this affinity gets.
std::string_view type_for(const std::optional<Affinity>& affinity)
{
    if (!affinity)
        return "";
    switch (*affinity) {
    case Affinity::Integer: return "INT";
    case Affinity::Text: return "TEXT";
    case Affinity::Real: return "REAL";
    case Affinity::Numeric: return "NUM";
    case Affinity::Blob: return "";
    }
    return "";
}

Result<Output> create_as_select(State& state, const ExecScope& scope, const CreateTable& statement)
{
    // 3. The query.
    eval::Relation rel = HV_TRY(exec::select(scope.ctx(state), **statement.as_select, nullptr));

    // 4-6. Unique column names, their types and the composed text.
    CreateTable definition;
    definition.name = statement.name;
    definition.temp = statement.temp;
    std::set<std::string> taken;
    std::string sql = "CREATE TABLE " + quote_ident(statement.name) + "(";
    for (const eval::ColMeta& col : rel.cols) {
        std::string name = col.name;
        for (std::size_t n = 1; taken.contains(ascii::to_lower(name)); ++n)
            name = col.name + ":" + std::to_string(n);
        taken.insert(ascii::to_lower(name));
        ColumnDef column;
        column.name = name;
        column.decl_type = std::string(type_for(col.affinity));
        sql += (definition.columns.empty() ? "" : ",") + quote_ident(name)
            + (column.decl_type.empty() ? "" : " " + column.decl_type);
        definition.columns.push_back(std::move(column));
    }
    sql += ")";

    // 7. The table.
    TableDefinition built = HV_TRY(build_table(state, definition, sql));
    std::string key = name_key(statement.name);
    store(state, std::move(built));

    // 8. The rows, unchecked, with rowids from 1, within the database's size.
    const Table& table = *state.tables.at(key);
    std::vector<Affinity> affinities;
    for (const Column& c : table.columns)
        affinities.push_back(c.affinity);
    std::int64_t rowid = 0;
    for (Row& row : rel.rows) {
        for (std::size_t i = 0; i < row.size() && i < affinities.size(); ++i)
            row[i] = affinities[i].apply(std::move(row[i]));
        raw_insert(state, key, ++rowid, std::move(row));
    }
    if (database_bytes(state) > max_database_bytes)
        return std::unexpected(disk_full());

    // 9. One schema change.
    ++state.schema_cookie;
    return Output {};
}

// "no such table: t" and its kin.
SqlError missing(std::string_view kind, const std::string& name)
{
    return SqlError("no such " + std::string(kind) + ": " + name);
}

// Removes the triggers on a table or view.
void drop_triggers_on(State& state, const std::string& key)
{
    std::erase_if(state.triggers, [&](const auto& entry) { return entry.second.table == key; });
}

} // namespace

Result<Output> create_table(State& state, const ExecScope& scope, const CreateTable& statement)
{
    // 1. The name must be free.
    if (!HV_TRY(name_free(state, statement.name, statement.if_not_exists)))
        return Output {};

    // 2. Names beginning with sqlite_ belong to the engine.
    std::string key = name_key(statement.name);
    if (key.starts_with("sqlite_"))
        return std::unexpected(SqlError("object name reserved for internal use: " + statement.name));

    if (statement.as_select)
        return create_as_select(state, scope, statement);

    // 3-5. The table and its constraint indexes.
    TableDefinition built = HV_TRY(build_table(state, statement, statement.sql));
    bool needs_sequence = built.table.autoincrement && !state.tables.contains("sqlite_sequence");
    store(state, std::move(built));

    // 6. The first AUTOINCREMENT table brings sqlite_sequence.
    if (needs_sequence) {
        auto parsed = HV_TRY(parse(sequence_sql));
        TableDefinition sequence = HV_TRY(build_table(state, *parsed.front().as<CreateTable>(), std::string(sequence_sql)));
        store(state, std::move(sequence));
    }

    // 7. One schema change.
    ++state.schema_cookie;
    return Output {};
}

Result<Output> create_view(State& state, const ExecScope& scope, const CreateView& statement)
{
    // 1. The query's text.
    std::string select = view_select_text(statement.sql).value_or("");

    // 2. The name must be free.
    if (!HV_TRY(name_free(state, statement.name, statement.if_not_exists)))
        return Output {};

    // 3-4. The query must run, with as many columns as the list names.
    eval::Relation rel = HV_TRY(exec::select(scope.ctx(state), *statement.select, nullptr));
    if (!statement.columns.empty() && statement.columns.size() != rel.cols.size()) {
        return std::unexpected(SqlError("expected " + std::to_string(statement.columns.size()) + " columns for '"
            + statement.name + "' but got " + std::to_string(rel.cols.size())));
    }

    // 5-7. Stored, as one schema change.
    View view { statement.name, statement.sql, std::move(select), statement.columns, state.take_ordinal() };
    state.views.insert_or_assign(name_key(statement.name), std::move(view));
    ++state.schema_cookie;
    return Output {};
}

Result<Output> drop(State& state, const ExecScope& scope, const Stmt::Drop& statement)
{
    std::string key = name_key(statement.name);
    const std::string& name = statement.name;
    switch (statement.kind) {
    case DropKind::Table: {
        // 1-3. A table the engine does not keep for itself.
        if (state.views.contains(key))
            return std::unexpected(SqlError("use DROP VIEW to delete view " + name));
        if (!state.tables.contains(key)) {
            if (statement.if_exists)
                return Output {};
            return std::unexpected(missing("table", name));
        }
        if (key == "sqlite_sequence" || key == "sqlite_master" || key.starts_with("sqlite_schema"))
            return std::unexpected(SqlError("table " + name + " may not be dropped"));

        // 4. With foreign keys enforced, every row goes through the row removal.
        Shared<Table> table = state.tables.at(key);
        if (state.foreign_keys) {
            std::vector<std::int64_t> rowids;
            table->rows.for_each([&](std::int64_t rowid, const Row&) { rowids.push_back(rowid); });
            for (std::int64_t rowid : rowids)
                HV_TRY(delete_row(state, *scope.env, key, rowid, 0));
        }

        // 5. The table, its indexes and its triggers.
        state.tables.erase(key);
        std::erase_if(state.indexes, [&](const auto& entry) { return entry.second->table == key; });
        drop_triggers_on(state, key);

        // 6. Its AUTOINCREMENT record.
        auto sequence = state.tables.find("sqlite_sequence");
        if (sequence != state.tables.end()) {
            std::vector<std::int64_t> doomed;
            sequence->second->rows.for_each([&](std::int64_t rowid, const Row& row) {
                if (!row.empty() && ascii::equal_ignoring_case(row[0].to_text(), table->name))
                    doomed.push_back(rowid);
            });
            if (!doomed.empty()) {
                Table& rows = sequence->second.make_mut();
                for (std::int64_t rowid : doomed)
                    rows.rows.erase(rowid);
            }
        }
        break;
    }
    case DropKind::Index: {
        auto index = state.indexes.find(key);
        if (index == state.indexes.end()) {
            if (statement.if_exists)
                return Output {};
            return std::unexpected(missing("index", name));
        }
        if (index->second->origin != IndexOrigin::Created)
            return std::unexpected(SqlError("index associated with UNIQUE or PRIMARY KEY constraint cannot be dropped"));
        state.indexes.erase(index);
        break;
    }
    case DropKind::View: {
        if (state.tables.contains(key))
            return std::unexpected(SqlError("use DROP TABLE to delete table " + name));
        if (!state.views.contains(key)) {
            if (statement.if_exists)
                return Output {};
            return std::unexpected(missing("view", name));
        }
        state.views.erase(key);
        drop_triggers_on(state, key);
        break;
    }
    case DropKind::Trigger: {
        if (!state.triggers.erase(key)) {
            if (statement.if_exists)
                return Output {};
            return std::unexpected(missing("trigger", name));
        }
        break;
    }
    }
    ++state.schema_cookie;
    return Output {};
}

} // namespace hv::sql::dml
