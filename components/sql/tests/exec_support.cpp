/*
 * Gives the query tests a small in-memory database. Schema text and VALUES lists fill a State, and
 * query() parses a statement, builds a fresh evaluation context over that State and hands the
 * SELECT to the execution driver. rows() and plan() go through query() and flatten its result or
 * error to one string.
 */
#include "exec_support.hpp"

#include <gtest/gtest.h>

#include "hv/sql/parser.hpp"
#include "schema_support.hpp"

namespace sqltest {

using namespace hv::sql;

Db::Db(std::string_view schema) { create(schema); }

void Db::create(std::string_view sql) { sqltest::create(state, sql); }

void Db::insert(std::string_view table, std::string_view values)
{
    auto parsed = parse("VALUES " + std::string(values));
    // A failed assertion returns from this function only, so the calling test goes on without the
    // rows.
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    const Select& select = *parsed->at(0).as<Select>();
    eval::Env env;
    eval::Ctx ctx;
    ctx.state = &state;
    ctx.env = &env;
    std::string key = name_key(table);
    Table& t = state.tables.at(key).make_mut();
    for (const auto& exprs : std::get<SelectCore::Values>(select.core.value).rows) {
        Row row;
        for (std::size_t i = 0; i < exprs.size(); ++i) {
            Value v = *eval::eval(ctx, nullptr, exprs[i]);
            row.push_back(i < t.columns.size() ? t.columns[i].affinity.apply(std::move(v)) : v);
        }
        // The default is replaced when the key column holds an integer after affinity. With an
        // INTEGER PRIMARY KEY, "(7), (NULL)" gives rowids 7 and 8.
        std::int64_t rowid = t.rows.empty() ? 1 : *t.rows.last_key() + 1;
        if (t.ipk && *t.ipk < row.size() && row[*t.ipk].if_integer()) {
            rowid = *row[*t.ipk].if_integer();
            // The key value lives only in the rowid, so the cell itself is stored as NULL.
            row[*t.ipk] = Value::null();
        }
        t.rows.insert(rowid, std::move(row));
    }
    // Rows go straight into the table, so its indexes are stale until this rebuild.
    for (auto& [name, index] : state.indexes) {
        if (index->table == key)
            index.make_mut().rebuild(t);
    }
}

Result<eval::Relation> Db::query(std::string_view sql, std::vector<Value> params, eval::PlanNotes* plan) const
{
    auto parsed = parse(sql);
    if (!parsed)
        return std::unexpected(parsed.error());
    const Stmt& stmt = parsed->at(0);
    const Select* select = stmt.as<Select>();
    // EXPLAIN runs the query inside it, and a caller reads the plan from the notes.
    if (auto* e = stmt.as<Stmt::Explain>())
        select = e->stmt->as<Select>();
    if (!select)
        return std::unexpected(SqlError("not a query"));
    eval::Env env;
    eval::Ctx ctx;
    ctx.state = &state;
    ctx.params = params;
    ctx.env = &env;
    ctx.plan = plan;
    return exec::select(ctx, *select, nullptr);
}

std::string show_rows(const std::vector<Row>& rows)
{
    std::string out;
    for (const Row& row : rows) {
        if (!out.empty())
            out += "\n";
        for (std::size_t i = 0; i < row.size(); ++i)
            out += (i ? "|" : "") + row[i].quoted();
    }
    return out;
}

std::string Db::rows(std::string_view sql) const
{
    auto rel = query(sql);
    if (!rel)
        return "error: " + rel.error().message;
    return show_rows(rel->rows);
}

std::string Db::plan(std::string_view sql) const
{
    eval::PlanNotes notes;
    auto rel = query(sql, {}, &notes);
    if (!rel)
        return "error: " + rel.error().message;
    std::string out;
    for (const auto& [parent, text] : notes)
        out += (out.empty() ? "" : "\n") + std::to_string(parent) + ":" + text;
    return out;
}

} // namespace sqltest
