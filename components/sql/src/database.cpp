// The Database record: splitting and parsing SQL text into statements, the schema
// listings it answers, and its JSON form.
#include "hv/sql/database.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/record.hpp"
#include "hv/protocol/fingerprint.hpp"
#include "hv/sql/lexer.hpp"
#include "hv/sql/parser.hpp"

namespace hv::sql {

// These fields make up the JSON form that to_json, write_fingerprint and database_from_json share.
// A field left out here would neither survive a round trip nor affect the fingerprint.
HV_JSON_RECORD(Database, "Database",
    HV_FIELD(state),
    HV_FIELD(savepoints),
    HV_FIELD(now_us),
    HV_FIELD(rng),
    HV_FIELD(last_insert_rowid),
    HV_FIELD(changes),
    HV_FIELD(total_changes))

std::string to_json(const Database& database) { return json::to_text(database); }

// Feeds the JSON form straight into the digest, without first building it as one string. The flush
// at the end passes on what the writer still holds, so the digest covers the whole text.
void write_fingerprint(Digest& digest, const Database& database)
{
    protocol::DigestSink sink(digest);
    json::Writer writer(sink);
    json_write(writer, database);
    writer.flush();
}

std::expected<Database, std::string> database_from_json(std::string_view text)
{
    auto database = json::from_text<Database>(text);
    if (!database)
        return std::unexpected(database.error().display());
    return std::move(*database);
}

// Runs the pieces one after another, each parsed only when its turn comes. If the third fails, the
// first two have already run; their outputs are dropped, and nothing in this method undoes their
// effects.
Result<std::vector<Output>> Database::execute(std::string_view sql)
{
    std::vector<Output> outputs;
    for (const Piece& piece : split_statements(sql)) {
        // 1-2. Pieces of semicolons only run nothing.
        auto tokens = tokenize(piece.text);
        // A piece that fails to tokenize is not reported here: it falls through to execute_one,
        // which tokenizes it again and returns the error.
        if (tokens && std::all_of(tokens->begin(), tokens->end(), [](const Token& t) { return t.is_semi() || t.is_eof(); }))
            continue;

        // 3. A failure ends the call, its offset counted from the start of the text.
        auto output = execute_one(piece.text);
        if (!output) {
            SqlError error = std::move(output.error());
            // The offset counts from the start of the piece, so offset 3 in a piece that starts at
            // 10 becomes 13.
            if (error.offset)
                *error.offset += piece.start;
            return std::unexpected(std::move(error));
        }

        // 4. The piece's output.
        outputs.push_back(std::move(*output));
    }
    return outputs;
}

// Parsing everything first means that a syntax error in a second statement is reported before the
// first can change anything. Text with no statement gives an empty Output, and two or more are
// refused.
Result<Output> Database::execute_one(std::string_view sql, std::span<const Value> params)
{
    // 1-2. Every statement of the text, parsed before anything runs.
    Parser parser(sql, HV_TRY(tokenize(sql)));
    std::vector<Stmt> statements;
    for (;;) {
        if (parser.eat_semi())
            continue;
        if (parser.at_eof())
            break;
        statements.push_back(HV_TRY(parser.statement()));
        // After a statement only a semicolon or the end may follow; leftover tokens are an error
        // at their own position.
        if (!parser.at_eof() && !parser.eat_semi())
            return std::unexpected(parser.error_here());
    }

    // 3. Exactly one runs.
    if (statements.empty())
        return Output {};
    if (statements.size() > 1)
        return std::unexpected(SqlError("only one statement may be prepared at a time"));
    return run(statements.front(), params);
}

// Runs every statement but returns only the last output; text with nothing to run gives an empty
// Output.
Result<Output> Database::query(std::string_view sql)
{
    std::vector<Output> outputs = HV_TRY(execute(sql));
    if (outputs.empty())
        return Output {};
    return std::move(outputs.back());
}

// The first savepoint's state replaces the current one, which discards the work of those stacked
// after it too. The state must be moved out before the clear destroys it. Counters such as changes
// and last_insert_rowid keep their values.
void Database::rollback_all()
{
    if (savepoints.empty())
        return;
    state = std::move(savepoints.front().second);
    savepoints.clear();
}

bool Database::is_table(std::string_view name) const { return state.tables.contains(name_key(name)); }

// False both for a table declared without a rowid and for a name that is no table.
bool Database::has_rowid(std::string_view name) const
{
    auto table = state.tables.find(name_key(name));
    return table != state.tables.end() && !table->second->without_rowid;
}

std::vector<SchemaEntry> Database::schema() const { return sql::schema(state); }

// Returns nullopt when the name is neither a table nor a view, and also when the view's query
// fails.
std::optional<std::vector<ColumnInfo>> Database::table_info(std::string_view name) const
{
    // 1-2. A table's columns as declared.
    std::string key = name_key(name);
    if (auto table = state.tables.find(key); table != state.tables.end()) {
        const Table& t = *table->second;
        std::vector<ColumnInfo> columns;
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
            const Column& c = t.columns[i];
            auto at = std::find(t.primary_key.begin(), t.primary_key.end(), i);
            // The 1-based place in the primary key, or 0 outside it: with primary_key {2, 0},
            // column 2 gets 1, column 0 gets 2 and column 1 gets 0.
            std::uint32_t pk = at == t.primary_key.end() ? 0 : static_cast<std::uint32_t>(at - t.primary_key.begin() + 1);
            columns.push_back(ColumnInfo { c.name, c.decl_type, c.default_value, pk, c.not_null });
        }
        return columns;
    }

    // 3. A view's result columns, from its query run on a copy.
    auto view = state.views.find(key);
    if (view == state.views.end())
        return std::nullopt;
    std::string quoted = "\"";
    // Doubles quotes inside the name so that it stays one identifier: a"b becomes "a""b". The
    // closing quote comes with the LIMIT text below.
    for (char c : view->second.name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    // execute_one can change the database and this method is const, so the query runs on a copy.
    // LIMIT 0 still yields the column names, without rows.
    Database copy = *this;
    auto output = copy.execute_one("SELECT * FROM " + quoted + "\" LIMIT 0");
    if (!output)
        return std::nullopt;
    std::vector<ColumnInfo> columns;
    for (const std::string& column : output->columns)
        columns.push_back(ColumnInfo { column, "", std::nullopt, 0, false });
    return columns;
}

// Collects pointers so that sorting moves no trigger; they stay valid because state.triggers is
// not changed here. The map's own order follows its keys, hence the sort by ordinal.
std::vector<std::pair<std::string, std::string>> Database::triggers_of(std::string_view table) const
{
    std::vector<const Trigger*> found;
    for (const auto& [key, trigger] : state.triggers) {
        if (ascii::equal_ignoring_case(trigger.table, table))
            found.push_back(&trigger);
    }
    std::sort(found.begin(), found.end(), [](const Trigger* a, const Trigger* b) { return a->ordinal < b->ordinal; });
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const Trigger* trigger : found)
        pairs.emplace_back(trigger->name, trigger->sql);
    return pairs;
}

} // namespace hv::sql
