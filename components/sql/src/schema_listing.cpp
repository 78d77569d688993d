/*
 * Lists the schema in creation order, first as entries and then as rows of five values. The schema
 * function collects tables, indexes, views and triggers with their ordinals and sorts on those,
 * leaving out temporary tables with their indexes and temporary triggers. The schema_rows
 * functions add the root number of each entry. The state is only read.
 */
#include "hv/sql/schema_listing.hpp"

#include <algorithm>

#include "hv/sql/file.hpp"

namespace hv::sql {

std::vector<SchemaEntry> schema(const State& state)
{
    // The ordinal travels beside the entry because SchemaEntry has no place for it; it is dropped
    // after sorting.
    std::vector<std::pair<std::uint64_t, SchemaEntry>> entries;

    // 1. Tables that are not temporary.
    for (auto& [key, table] : state.tables) {
        if (!table->temp)
            entries.push_back({ table->ordinal, SchemaEntry { "table", table->name, table->name, table->sql } });
    }

    // 2. Indexes, but not those of temporary tables nor a WITHOUT ROWID table's key.
    for (auto& [key, index] : state.indexes) {
        auto table = state.tables.find(index->table);
        // Shown only if the table is not found; otherwise the name as written replaces the key.
        std::string tbl_name = index->table;
        if (table != state.tables.end()) {
            const Table& t = *table->second;
            if (t.temp || (t.without_rowid && index->origin == IndexOrigin::PrimaryKey))
                continue;
            tbl_name = t.name;
        }
        entries.push_back({ index->ordinal, SchemaEntry { "index", index->name, tbl_name, index->sql } });
    }

    // 3. Views.
    for (auto& [key, view] : state.views)
        entries.push_back({ view.ordinal, SchemaEntry { "view", view.name, view.name, view.sql } });

    // 4. Triggers that are not temporary, under the name of their table or view.
    for (auto& [key, trigger] : state.triggers) {
        if (trigger.temp)
            continue;
        // Same fallback as for indexes, with tables tried before views.
        std::string tbl_name = trigger.table;
        if (auto t = state.tables.find(trigger.table); t != state.tables.end())
            tbl_name = t->second->name;
        else if (auto v = state.views.find(trigger.table); v != state.views.end())
            tbl_name = v->second.name;
        entries.push_back({ trigger.ordinal, SchemaEntry { "trigger", trigger.name, tbl_name, trigger.sql } });
    }

    // 5. Creation order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SchemaEntry> out;
    out.reserve(entries.size());
    for (auto& entry : entries)
        out.push_back(std::move(entry.second));
    return out;
}

std::vector<Row> schema_rows(const State& state) { return schema_rows(state, file::layout(state).roots); }

std::vector<Row> schema_rows(const State& state, const std::map<std::string, std::uint32_t>& roots)
{
    std::vector<Row> rows;
    for (SchemaEntry& entry : schema(state)) {
        // Views and triggers keep root 0, as does a table or index that has no entry in roots.
        std::int64_t root = 0;
        if (entry.kind == "table" || entry.kind == "index") {
            if (auto it = roots.find(name_key(entry.name)); it != roots.end())
                root = it->second;
        }
        rows.push_back(Row { Value::text(entry.kind), Value::text(entry.name), Value::text(entry.tbl_name), Value::integer(root),
            entry.sql ? Value::text(*entry.sql) : Value() });
    }
    return rows;
}

} // namespace hv::sql
