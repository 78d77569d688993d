/*
 * Builds schema states for tests out of SQL text. The whole text is parsed first, then the
 * statements are applied one by one to the caller's State, so a later statement can refer to what
 * an earlier one made. create and state_of wrap run and turn its error into a test failure.
 * put_row works on a table that is already in the state.
 */
#include "schema_support.hpp"

#include <gtest/gtest.h>

#include "hv/sql/parser.hpp"
#include "hv/sql/schema_change.hpp"
#include "hv/sql/table_definition.hpp"

namespace sqltest {

using namespace hv::sql;

Result<void> run(State& state, std::string_view sql)
{
    auto statements = parse(sql);
    if (!statements)
        return std::unexpected(statements.error());
    // An error part way through returns at once and leaves the effects of the earlier statements
    // in the state.
    for (const Stmt& s : *statements) {
        if (auto* t = s.as<CreateTable>()) {
            auto def = build_table(state, *t, t->sql);
            if (!def)
                return std::unexpected(def.error());
            for (Index& index : def->indexes)
            {
                // The key is taken before the move, which may leave the name empty.
                std::string key = name_key(index.name);
                state.indexes.insert_or_assign(key, hv::Shared<Index>(std::move(index)));
            }
            std::string key = name_key(def->table.name);
            state.tables.insert_or_assign(key, hv::Shared<Table>(std::move(def->table)));
        } else if (auto* i = s.as<CreateIndex>()) {
            auto done = dml::create_index(state, *i);
            if (!done)
                return done;
        } else if (auto* v = s.as<CreateView>()) {
            // A text without a readable SELECT part is stored as an empty string, not reported as
            // an error.
            View view { v->name, v->sql, view_select_text(v->sql).value_or(""), v->columns, state.take_ordinal() };
            state.views.insert_or_assign(name_key(v->name), std::move(view));
        } else if (auto* tr = s.as<CreateTrigger>()) {
            auto done = trigger::create(state, *tr);
            if (!done)
                return done;
        } else {
            // The loop goes on after this, so run itself can still return success.
            ADD_FAILURE() << "not a CREATE statement: " << sql;
        }
    }
    return {};
}

void create(State& state, std::string_view sql)
{
    auto done = run(state, sql);
    if (!done)
        ADD_FAILURE() << sql << ": " << done.error().message;
}

State state_of(std::string_view sql)
{
    State state;
    create(state, sql);
    return state;
}

void put_row(State& state, std::string_view table, std::int64_t rowid, Row row)
{
    std::string key = name_key(table);
    Table& t = state.tables.at(key).make_mut();
    t.rows.insert(rowid, std::move(row));
    for (auto& [name, index] : state.indexes) {
        // An index names its table by key, so the test is against key and not the name as passed
        // in.
        if (index->table == key)
            index.make_mut().rebuild(t);
    }
}

} // namespace sqltest
