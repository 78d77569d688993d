/*
 * Carries out CREATE INDEX and CREATE TRIGGER on the schema state held in memory. Each function
 * checks the whole statement first and stores its record last, so a refusal leaves the maps and
 * the schema cookie as they were. Records are filed under the name_key form of their name, while
 * the record itself keeps the name as written. A successful creation moves the cookie by one.
 */
#include "hv/sql/schema_change.hpp"

#include "hv/base/ascii.hpp"

namespace hv::sql::dml {

Result<void> create_index(State& state, const CreateIndex& statement)
{
    // 1. The name must be free.
    if (auto kind = state.name_taken(statement.name)) {
        // With IF NOT EXISTS a taken name ends the statement as a success, before the table and
        // columns are looked up, so a wrong table name goes unreported in that case.
        if (statement.if_not_exists)
            return {};
        return std::unexpected(SqlError(std::string(*kind) + " " + statement.name + " already exists"));
    }

    // 2. Partial indexes are refused.
    if (statement.where)
        return std::unexpected(SqlError("partial indexes are not supported by this engine"));

    // 3. The table.
    std::string key = name_key(statement.table);
    // Views are tried first so that a view gets its own message instead of "no such table".
    if (state.views.contains(key))
        return std::unexpected(SqlError("views may not be indexed"));
    auto found = state.tables.find(key);
    if (found == state.tables.end())
        return std::unexpected(SqlError("no such table: main." + statement.table));
    const Table& table = *found->second;

    // 4. The columns and their collations.
    Index index;
    for (const IndexedColumn& c : statement.columns) {
        // The first column whose name matches wins; the loop condition stops the search as soon as
        // position is set.
        std::optional<std::size_t> position;
        for (std::size_t p = 0; p < table.columns.size() && !position; ++p) {
            if (ascii::equal_ignoring_case(table.columns[p].name, c.name))
                position = p;
        }
        if (!position)
            return std::unexpected(SqlError("no such column: " + c.name));
        // The column's own collation is the default and an explicit COLLATE replaces it for this
        // index only.
        Collation collation = table.columns[*position].collation;
        if (c.collation) {
            auto parsed = Collation::parse(*c.collation);
            if (!parsed)
                return std::unexpected(SqlError("no such collation sequence: " + *c.collation));
            collation = *parsed;
        }
        index.columns.push_back(IndexColumn { *position, collation, c.desc });
    }

    // 5. The record, with entries from every row.
    index.name = statement.name;
    // The key form, not the name as written: the listing and the JSON check look up state.tables
    // with this field directly.
    index.table = key;
    index.unique = statement.unique;
    index.origin = IndexOrigin::Created;
    index.sql = statement.sql;
    index.ordinal = state.take_ordinal();
    // Must come after the columns are filled in, because rebuild is handed nothing but the table.
    index.rebuild(table);

    // 6. A UNIQUE index refuses existing duplicates.
    if (index.unique) {
        bool duplicate = false;
        // The entries already include the row under test, which is why its rowid goes along with
        // its values. The walk is not cut short; the flag merely skips the test for the remaining
        // rows.
        table.rows.for_each([&](std::int64_t rowid, const Row& stored) {
            if (!duplicate && index.conflict(table.full_row(rowid, stored), rowid))
                duplicate = true;
        });
        if (duplicate) {
            std::string columns;
            // For an index on a and b of table t the message lists "t.a, t.b".
            for (const IndexColumn& c : index.columns)
                columns += (columns.empty() ? "" : ", ") + table.name + "." + table.columns[c.column].name;
            SqlError e("UNIQUE constraint failed: " + columns);
            e.code = SqlError::constraint;
            return std::unexpected(e);
        }
    }

    // 7. Stored.
    state.indexes.insert_or_assign(name_key(statement.name), Shared<Index>(std::move(index)));
    ++state.schema_cookie;
    return {};
}

} // namespace hv::sql::dml

namespace hv::sql::trigger {

Result<void> create(State& state, const CreateTrigger& statement)
{
    // 1. The name must be free.
    std::string key = name_key(statement.name);
    // Only trigger names are compared, so a trigger may share its name with a table or an index.
    if (state.triggers.contains(key)) {
        if (statement.if_not_exists)
            return {};
        return std::unexpected(SqlError::at(statement.name_pos, "trigger " + statement.name + " already exists"));
    }

    // 2-3. Names of the engine's own are reserved.
    if (key.starts_with("sqlite_"))
        return std::unexpected(SqlError("object name reserved for internal use: " + statement.name));
    std::string target = name_key(statement.table);
    if (target.starts_with("sqlite_"))
        return std::unexpected(SqlError("cannot create trigger on system table"));

    // 4-5. INSTEAD OF goes on views, BEFORE and AFTER on tables.
    auto view = state.views.find(target);
    auto table = state.tables.find(target);
    if (view == state.views.end() && table == state.tables.end())
        return std::unexpected(SqlError("no such table: main." + statement.table));
    // At least one of the two lookups succeeded by now, so without a view the table iterator can
    // be dereferenced for the message.
    if (statement.timing == TriggerTiming::InsteadOf && view == state.views.end())
        return std::unexpected(SqlError("cannot create INSTEAD OF trigger on table: " + table->second->name));
    if (statement.timing != TriggerTiming::InsteadOf && view != state.views.end()) {
        std::string timing = statement.timing == TriggerTiming::Before ? "BEFORE" : "AFTER";
        return std::unexpected(SqlError("cannot create " + timing + " trigger on view: " + view->second.name));
    }

    // 6-7. The record, stored.
    Trigger trigger;
    trigger.name = statement.name;
    trigger.table = target;
    trigger.sql = statement.sql;
    trigger.ordinal = state.take_ordinal();
    // A trigger on a temporary table is temporary even without TEMP. The view test comes first
    // because for a view the table iterator may be the end.
    trigger.temp = statement.temp || (view == state.views.end() && table->second->temp);
    state.triggers.insert_or_assign(key, std::move(trigger));
    ++state.schema_cookie;
    return {};
}

} // namespace hv::sql::trigger
