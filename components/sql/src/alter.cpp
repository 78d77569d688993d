// ALTER TABLE: RENAME TO, RENAME COLUMN, ADD COLUMN and DROP COLUMN. The records
// change and so do the stored texts that name the table or column, token by token:
// only the tokens that stand for the renamed object are replaced, everything else
// stays byte for byte. Each rewritten text must parse back to its record; the
// statement works on a copy of the State and stores it only when every step passed,
// so a failed ALTER changes nothing.
#include "hv/sql/dml.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/sql/file.hpp"
#include "hv/sql/lexer.hpp"
#include "hv/sql/parser.hpp"
#include "hv/sql/table_definition.hpp"
#include "hv/sql/trigger.hpp"
#include "dml_internal.hpp"
#include "name_references.hpp"

namespace hv::sql::dml {

namespace {

bool same(std::string_view a, std::string_view b) { return ascii::equal_ignoring_case(a, b); }

SqlError after(std::string_view kind, std::string_view name, std::string_view what, std::string_view message)
{
    return SqlError("error in " + std::string(kind) + " " + std::string(name) + " after " + std::string(what) + ": "
        + std::string(message));
}

// The table a CREATE TABLE text describes, as the file reader would build it.
Result<Table> table_from_text(std::string_view sql)
{
    std::vector<Stmt> statements = HV_TRY(parse(sql));
    if (statements.size() != 1 || !statements.front().as<CreateTable>()
        || statements.front().as<CreateTable>()->as_select)
        return std::unexpected(SqlError("not a CREATE TABLE statement"));
    State scratch;
    return HV_TRY(build_table(scratch, *statements.front().as<CreateTable>(), std::string(sql))).table;
}

// Whether the table's text builds the table's record again (rows and counters aside).
Result<void> table_reads_back(const Table& table, std::string_view what)
{
    auto built = table_from_text(table.sql);
    if (!built)
        return std::unexpected(after("table", table.name, what, built.error().message));
    bool equal = built->name == table.name && built->columns == table.columns && built->ipk == table.ipk
        && built->autoincrement == table.autoincrement && built->primary_key == table.primary_key
        && built->checks == table.checks && built->foreign_keys == table.foreign_keys
        && built->without_rowid == table.without_rowid && built->pk_order == table.pk_order;
    if (!equal)
        return std::unexpected(after("table", table.name, what, "the rewritten text does not describe the table"));
    return {};
}

// The statement kind of a stored text parses; for an index, view or trigger.
Result<void> text_parses(std::string_view kind, std::string_view name, std::string_view sql, std::string_view what)
{
    auto parsed = parse(sql);
    if (!parsed)
        return std::unexpected(after(kind, name, what, parsed.error().message));
    if (parsed->empty())
        return std::unexpected(after(kind, name, what, "empty statement"));
    return {};
}

Result<std::vector<Span>> references_in(const State& before, std::string_view kind, std::string_view name,
    const std::string& sql, const NameTarget& target)
{
    auto spans = name_references(before, sql, target);
    if (!spans)
        return std::unexpected(after(kind, name, "rename", spans.error().message));
    return spans;
}

// The text with the references to the target replaced, or the text itself when it
// holds none.
Result<std::string> rename_in(const State& before, std::string_view kind, std::string_view name,
    const std::string& sql, const NameTarget& target, std::string_view replacement)
{
    return replace_spans(sql, HV_TRY(references_in(before, kind, name, sql, target)), replacement);
}

// Whether every replaced name of a rewritten view or trigger text still stands for the
// renamed object in the renamed schema, and no renamed column meets another of its
// name: a WITH query or another table's column must not take a reference over.
Result<void> still_refers(const State& next, std::string_view kind, std::string_view name, const std::string& text,
    const std::vector<Span>& replaced, std::string_view replacement, const NameTarget& renamed)
{
    bool ambiguous = false;
    auto found = name_references(next, text, renamed, &ambiguous);
    if (!found)
        return std::unexpected(after(kind, name, "rename", found.error().message));
    std::vector<std::size_t> starts;
    for (const Span& span : *found)
        starts.push_back(span.first);
    std::ptrdiff_t shift = 0;
    bool kept = true;
    for (const auto& [first, last] : replaced) {
        kept = kept && std::ranges::find(starts, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(first) + shift)) != starts.end();
        shift += static_cast<std::ptrdiff_t>(replacement.size()) - static_cast<std::ptrdiff_t>(last - first);
    }
    if (renamed.column && (ambiguous || !kept))
        return std::unexpected(after(kind, name, "rename", "ambiguous column name: " + *renamed.column));
    if (!kept)
        return std::unexpected(after(kind, name, "rename", "circular reference: " + renamed.table));
    return {};
}

// Every view and trigger text of `next` with the references to the target replaced;
// each rewritten text must parse and still refer to the renamed object (`renamed`).
Result<void> rename_in_views_and_triggers(const State& before, State& next, const NameTarget& target,
    const NameTarget& renamed, std::string_view in_views, std::string_view in_triggers)
{
    struct Rewritten {
        std::string_view kind;
        std::string name;
        std::string text;
        std::vector<Span> replaced;
        std::string_view replacement;
    };
    std::vector<Rewritten> rewritten;
    for (auto& [k, view] : next.views) {
        std::vector<Span> spans = HV_TRY(references_in(before, "view", view.name, view.sql, target));
        if (spans.empty())
            continue;
        std::string text = replace_spans(view.sql, spans, in_views);
        HV_TRY(text_parses("view", view.name, text, "rename"));
        view.sql = text;
        view.select = view_select_text(view.sql).value_or("");
        rewritten.push_back({ "view", view.name, std::move(text), std::move(spans), in_views });
    }
    for (auto& [k, trigger] : next.triggers) {
        std::vector<Span> spans = HV_TRY(references_in(before, "trigger", trigger.name, trigger.sql, target));
        if (spans.empty())
            continue;
        std::string text = replace_spans(trigger.sql, spans, in_triggers);
        auto parsed = trigger::parse(text);
        if (!parsed)
            return std::unexpected(after("trigger", trigger.name, "rename", parsed.error().message));
        trigger.sql = text;
        rewritten.push_back({ "trigger", trigger.name, std::move(text), std::move(spans), in_triggers });
    }
    // Checked once every text is rewritten: views and programs read one another.
    for (const Rewritten& r : rewritten)
        HV_TRY(still_refers(next, r.kind, r.name, r.text, r.replaced, r.replacement, renamed));
    return {};
}

// The rows of a table, each changed by `change`.
template <typename F>
Rows changed_rows(const Table& table, F&& change)
{
    std::vector<std::pair<std::int64_t, Row>> rows;
    rows.reserve(table.rows.size());
    table.rows.for_each([&](const std::int64_t& rowid, const Row& row) {
        Row copy = row;
        change(copy);
        rows.emplace_back(rowid, std::move(copy));
    });
    return Rows::from_sorted(std::move(rows));
}

// The span of the table's own name in its CREATE TABLE text: the token after the first
// unquoted TABLE, or after TABLE IF NOT EXISTS, or after a schema prefix.
std::optional<Span> own_name_span(std::string_view sql)
{
    auto tokens = tokenize(sql);
    if (!tokens)
        return std::nullopt;
    for (std::size_t i = 0; i < tokens->size(); ++i) {
        if (!(*tokens)[i].is_keyword("TABLE"))
            continue;
        std::size_t at = i + 1;
        if (at < tokens->size() && (*tokens)[at].is_keyword("IF"))
            at += 3;
        // A schema prefix (main.t) goes before the name.
        if (at + 2 < tokens->size() && (*tokens)[at + 1].is_op("."))
            at += 2;
        if (at >= tokens->size() || (*tokens)[at].is_eof())
            return std::nullopt;
        return Span { (*tokens)[at].start, (*tokens)[at].end };
    }
    return std::nullopt;
}

// One item of a CREATE TABLE definition list: its first and last token, and the ','
// or ')' that ends it.
struct Item {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t end = 0;
};

// The items of the first parenthesised list, split at its top-level commas;
// parentheses inside an item (a type's size, a CHECK) stay in it.
std::vector<Item> definition_items(const std::vector<Token>& tokens)
{
    std::vector<Item> items;
    int depth = 0;
    std::optional<std::size_t> start;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.is_op("(")) {
            if (depth == 0)
                start = i + 1;
            ++depth;
        } else if (t.is_op(",") && depth == 1) {
            if (start && *start < i)
                items.push_back({ *start, i - 1, i });
            start = i + 1;
        } else if (t.is_op(")")) {
            if (depth == 1) {
                if (start && *start < i)
                    items.push_back({ *start, i - 1, i });
                start.reset();
            }
            --depth;
            if (depth == 0 && !items.empty())
                break;
        }
    }
    return items;
}

// Where a new column definition goes in a CREATE TABLE text: after the last column
// definition when table constraints follow it (a column may not come after them),
// else before the last ')' (at the end without one), blanks before it left out. The
// text before the definition ends at the first offset, the text after it starts at
// the second.
std::pair<std::size_t, std::size_t> added_column_at(std::string_view sql)
{
    if (auto tokens = tokenize(sql)) {
        std::vector<Item> items = definition_items(*tokens);
        for (std::size_t i = 1; i < items.size(); ++i) {
            const Token& first = (*tokens)[items[i].first];
            bool constraint = first.is_keyword("CONSTRAINT") || first.is_keyword("PRIMARY")
                || first.is_keyword("UNIQUE") || first.is_keyword("CHECK") || first.is_keyword("FOREIGN");
            if (constraint)
                return { (*tokens)[items[i - 1].last].end, (*tokens)[items[i - 1].last].end };
        }
    }
    std::size_t close = sql.rfind(')');
    if (close == std::string_view::npos)
        close = sql.size();
    std::size_t head = close;
    while (head > 0 && (sql[head - 1] == ' ' || sql[head - 1] == '\t' || sql[head - 1] == '\n' || sql[head - 1] == '\r'))
        --head;
    return { head, close };
}

Result<void> rename_table(State& state, const std::string& key, const AlterTable::RenameTable& action)
{
    const State& before = state;
    State next = state;
    const std::string old_name = before.tables.at(key)->name;
    const std::string new_key = name_key(action.to);
    const NameTarget target { old_name, std::nullopt };

    // 1. Every trigger program must read only tables that exist.
    HV_TRY(trigger::check_programs(before));

    // 2. The new name must be free, and not one the engine keeps for itself (as
    // CREATE TABLE refuses it).
    if (auto kind = before.name_taken(action.to))
        return std::unexpected(
            SqlError("there is already another " + std::string(*kind) + " with this name: " + action.to));
    if (new_key.starts_with("sqlite_"))
        return std::unexpected(SqlError("object name reserved for internal use: " + action.to));

    // 3. The table under its new name; its own name in its text always quoted, its
    // references to itself as needed.
    Table table = *before.tables.at(key);
    next.tables.erase(key);
    std::vector<Span> spans = HV_TRY(references_in(before, "table", old_name, table.sql, target));
    std::string sql = replace_spans(table.sql, spans, quote_ident(action.to));
    if (auto span = own_name_span(table.sql)) {
        // The own name stands before every reference: replaced first, then the rest.
        std::vector<Span> later;
        for (const Span& s : spans) {
            if (s.first >= span->second)
                later.push_back({ s.first - span->second, s.second - span->second });
        }
        sql = std::string(table.sql.substr(0, span->first)) + double_quoted(action.to)
            + replace_spans(std::string_view(table.sql).substr(span->second), later, quote_ident(action.to));
    }
    table.sql = sql;
    table.name = action.to;
    for (ForeignKey& fk : table.foreign_keys) {
        if (same(fk.parent, old_name))
            fk.parent = action.to;
    }
    HV_TRY(table_reads_back(table, "rename"));
    next.tables.emplace(new_key, Shared<Table>(std::move(table)));

    // 4. Its indexes: constraint indexes named after the table, created ones rewritten.
    std::vector<std::string> index_keys;
    for (const auto& [k, index] : before.indexes)
        index_keys.push_back(k);
    for (const std::string& k : index_keys) {
        const Index& old_index = *before.indexes.at(k);
        if (old_index.table != key)
            continue;
        Index index = old_index;
        next.indexes.erase(k);
        index.table = new_key;
        if (index.origin != IndexOrigin::Created) {
            std::size_t last = index.name.rfind('_');
            index.name = "sqlite_autoindex_" + action.to + "_"
                + (last == std::string::npos ? index.name : index.name.substr(last + 1));
        } else if (index.sql) {
            index.sql = HV_TRY(rename_in(before, "index", index.name, *index.sql, target, quote_ident(action.to)));
            HV_TRY(text_parses("index", index.name, *index.sql, "rename"));
        }
        std::string index_key = name_key(index.name);
        next.indexes.emplace(std::move(index_key), Shared<Index>(std::move(index)));
    }

    // 5. Other tables' foreign keys name the new parent.
    for (auto& [k, shared] : next.tables) {
        if (k == new_key)
            continue;
        if (std::ranges::none_of(shared->foreign_keys, [&](const ForeignKey& fk) { return same(fk.parent, old_name); }))
            continue;
        Table& other = shared.make_mut();
        for (ForeignKey& fk : other.foreign_keys) {
            if (same(fk.parent, old_name))
                fk.parent = action.to;
        }
        other.sql = HV_TRY(rename_in(before, "table", other.name, other.sql, target, quote_ident(action.to)));
        HV_TRY(table_reads_back(other, "rename"));
    }

    // 6-7. Views that read the table; triggers on the table follow it, and every
    // program naming it is rewritten.
    for (auto& [k, trigger] : next.triggers) {
        if (trigger.table == key)
            trigger.table = new_key;
    }
    HV_TRY(rename_in_views_and_triggers(before, next, target, NameTarget { action.to, std::nullopt },
        quote_ident(action.to), double_quoted(action.to)));

    // 8. The AUTOINCREMENT counter moves with the table.
    if (auto seq = next.tables.find("sqlite_sequence"); seq != next.tables.end()) {
        Table& sequence = seq->second.make_mut();
        sequence.rows = changed_rows(sequence, [&](Row& row) {
            if (!row.empty() && row.front().to_text() == old_name)
                row.front() = Value::text(action.to);
        });
    }

    state = std::move(next);
    return {};
}

Result<void> rename_column(State& state, const std::string& key, const AlterTable::RenameColumn& action)
{
    const State& before = state;
    State next = state;
    const Table& old_table = *before.tables.at(key);

    // 1-2. The column exists, the new name is free.
    auto column = std::ranges::find_if(old_table.columns, [&](const Column& c) { return same(c.name, action.from); });
    if (column == old_table.columns.end())
        return std::unexpected(SqlError("no such column: \"" + action.from + "\""));
    if (std::ranges::any_of(old_table.columns, [&](const Column& c) { return same(c.name, action.to); }))
        return std::unexpected(SqlError("duplicate column name: " + action.to));
    const std::size_t position = static_cast<std::size_t>(column - old_table.columns.begin());
    const NameTarget target { old_table.name, column->name };
    const std::string replacement = action.to_quoted ? double_quoted(action.to) : quote_ident(action.to);

    // 3. Every table: the renamed column itself, and the foreign keys naming it.
    for (auto& [k, shared] : next.tables) {
        std::string text = HV_TRY(rename_in(before, "table", shared->name, shared->sql, target, replacement));
        bool parent = std::ranges::any_of(shared->foreign_keys, [&](const ForeignKey& fk) {
            return same(fk.parent, old_table.name)
                && std::ranges::any_of(fk.parent_columns, [&](const std::string& c) { return same(c, column->name); });
        });
        if (text == shared->sql && k != key && !parent)
            continue;
        Table& table = shared.make_mut();
        table.sql = std::move(text);
        if (k == key)
            table.columns[position].name = action.to;
        for (ForeignKey& fk : table.foreign_keys) {
            if (!same(fk.parent, old_table.name))
                continue;
            for (std::string& c : fk.parent_columns) {
                if (same(c, column->name))
                    c = action.to;
            }
        }
        // CHECK texts as the rewritten definition holds them.
        if (auto built = table_from_text(table.sql))
            table.checks = built->checks;
        HV_TRY(table_reads_back(table, "rename"));
    }

    // 4-6. Indexes, views and triggers that name the column.
    for (auto& [k, shared] : next.indexes) {
        if (!shared->sql)
            continue;
        std::string text = HV_TRY(rename_in(before, "index", shared->name, *shared->sql, target, replacement));
        if (text == *shared->sql)
            continue;
        HV_TRY(text_parses("index", shared->name, text, "rename"));
        shared.make_mut().sql = std::move(text);
    }
    HV_TRY(rename_in_views_and_triggers(before, next, target, NameTarget { old_table.name, action.to }, replacement,
        replacement));

    state = std::move(next);
    return {};
}

// The CHECKs an added column brings: each names columns of the table (or its rowid)
// only, "error in table t after add column: no such column: x" otherwise; and every
// stored row, with its new value, meets them ("CHECK constraint failed", code 19).
Result<void> new_checks_hold(const eval::Ctx& ctx, const Table& table, const std::vector<std::string>& checks)
{
    ParsedChecks parsed = HV_TRY(parsed_checks(checks));
    for (const auto& [text, expr] : parsed) {
        std::optional<std::string> unknown;
        expr.walk([&](const Expr& node) {
            auto* ref = node.as<Expr::Column>();
            if (!ref || unknown)
                return;
            bool known = table.is_rowid_name(ref->name)
                || std::ranges::any_of(table.columns, [&](const Column& c) { return same(c.name, ref->name); });
            if (!known || (ref->table && !same(*ref->table, table.name)))
                unknown = ref->table ? *ref->table + "." + ref->name : ref->name;
        });
        if (unknown)
            return std::unexpected(after("table", table.name, "add column", "no such column: " + *unknown));
    }
    std::optional<SqlError> failed;
    table.rows.for_each([&](const std::int64_t& rowid, const Row& stored) {
        if (failed)
            return;
        auto checked = failed_check(ctx, table, table.full_row(rowid, stored), rowid, parsed);
        if (!checked) {
            failed = checked.error();
        } else if (*checked) {
            failed = SqlError("CHECK constraint failed");
            failed->code = SqlError::constraint;
        }
    });
    if (failed)
        return std::unexpected(*failed);
    return {};
}

Result<void> add_column(State& state, const ExecScope& scope, const std::string& key,
    const AlterTable::AddColumn& action)
{
    const Table& old_table = *state.tables.at(key);
    const ColumnDef& definition = action.column;

    // 1-3. A new name, no key constraint.
    if (std::ranges::any_of(old_table.columns, [&](const Column& c) { return same(c.name, definition.name); }))
        return std::unexpected(SqlError("duplicate column name: " + definition.name));
    if (definition.primary_key)
        return std::unexpected(SqlError("Cannot add a PRIMARY KEY column"));
    if (definition.unique)
        return std::unexpected(SqlError("Cannot add a UNIQUE column"));

    // 4. A constant default, evaluated once.
    Value value = Value::null();
    if (definition.default_value) {
        Expr expr = HV_TRY(parse_expr(*definition.default_value));
        bool constant = true;
        expr.walk([&](const Expr& node) {
            if (node.as<Expr::Column>() || node.as<Expr::Subquery>() || node.as<Expr::Exists>()
                || node.as<Expr::InSelect>())
                constant = false;
            if (auto* call = node.as<Expr::Function>()) {
                const std::string& name = call->name;
                if (name == "random" || name == "date" || name == "time" || name == "datetime"
                    || name.starts_with("current_"))
                    constant = false;
            }
        });
        if (!constant)
            return std::unexpected(SqlError("Cannot add a column with non-constant default"));
        value = HV_TRY(eval::eval(scope.ctx(state), nullptr, expr));
    }

    // 5. NOT NULL needs a default.
    if (definition.not_null && value.is_null())
        return std::unexpected(SqlError("Cannot add a NOT NULL column with default value NULL"));

    // 6. The column as a table of its own would define it.
    CreateTable scratch_statement;
    scratch_statement.name = old_table.name;
    scratch_statement.columns.push_back(definition);
    State scratch;
    std::string scratch_sql = "CREATE TABLE " + quote_ident(old_table.name) + "(" + action.text + ")";
    TableDefinition built = HV_TRY(build_table(scratch, scratch_statement, scratch_sql));

    // 7-8. The column, its foreign key and CHECKs; the default in every row.
    Table table = old_table;
    const std::size_t position = table.columns.size();
    Column added = built.table.columns.front();
    added.primary_key = false;
    table.columns.push_back(added);
    if (!built.table.foreign_keys.empty()) {
        ForeignKey fk = built.table.foreign_keys.front();
        fk.columns = { position };
        table.foreign_keys.push_back(std::move(fk));
    }
    for (const std::string& check : built.table.checks)
        table.checks.push_back(check);
    Value stored = added.affinity.apply(value);
    // The default in every row may not grow the database past its largest file.
    std::int64_t per_row = static_cast<std::int64_t>(file::record_size(Row { stored }));
    if (database_bytes(state) + per_row * static_cast<std::int64_t>(table.rows.size()) > max_database_bytes)
        return std::unexpected(disk_full());
    table.rows = changed_rows(table, [&](Row& row) {
        row.resize(position);
        row.push_back(stored);
    });
    table.size_cache = {};

    // The new CHECKs name only columns of the table, and every stored row meets them,
    // as a CREATE TABLE and an INSERT would require.
    HV_TRY(new_checks_hold(scope.ctx(state), table, built.table.checks));

    // 9. The definition goes after the last column definition.
    auto [head, tail] = added_column_at(table.sql);
    table.sql = table.sql.substr(0, head) + ", " + action.text + table.sql.substr(tail);
    // The CHECKs and foreign keys in the order the text gives them, as a file read
    // back would: a definition placed before table constraints lists its own first.
    if (auto rebuilt = table_from_text(table.sql)) {
        table.checks = rebuilt->checks;
        table.foreign_keys = rebuilt->foreign_keys;
    }
    HV_TRY(table_reads_back(table, "add column"));

    state.tables.at(key) = Shared<Table>(std::move(table));
    return {};
}

Result<void> drop_column(State& state, const std::string& key, const AlterTable::DropColumn& action)
{
    const Table& old_table = *state.tables.at(key);
    auto cannot_drop = [&](std::string_view what) {
        return SqlError("error in table " + old_table.name + " after drop column: cannot drop " + std::string(what)
            + " column: \"" + action.column + "\"");
    };

    // 1. The column.
    auto column = std::ranges::find_if(old_table.columns, [&](const Column& c) { return same(c.name, action.column); });
    if (column == old_table.columns.end())
        return std::unexpected(SqlError("no such column: \"" + action.column + "\""));
    const std::size_t position = static_cast<std::size_t>(column - old_table.columns.begin());

    // 2-4. No key, index or foreign key holds it.
    if (std::ranges::find(old_table.primary_key, position) != old_table.primary_key.end())
        return std::unexpected(cannot_drop("PRIMARY KEY"));
    std::vector<Shared<Index>> indexes = state.indexes_of(old_table.name);
    auto covers = [&](const Index& index) {
        return std::ranges::any_of(index.columns, [&](const IndexColumn& c) { return c.column == position; });
    };
    if (std::ranges::any_of(indexes, [&](const Shared<Index>& i) { return covers(*i); })) {
        if (std::ranges::any_of(indexes, [&](const Shared<Index>& i) { return i->origin == IndexOrigin::Unique && covers(*i); }))
            return std::unexpected(cannot_drop("UNIQUE"));
        return std::unexpected(SqlError("error in index after drop column: no such column: " + action.column));
    }
    if (std::ranges::any_of(old_table.foreign_keys, [&](const ForeignKey& fk) {
            return std::ranges::find(fk.columns, position) != fk.columns.end();
        }))
        return std::unexpected(cannot_drop("foreign key"));

    // 5-6. Another column stays, and the definition is found in the text.
    if (old_table.columns.size() == 1)
        return std::unexpected(SqlError("cannot drop column \"" + action.column + "\": no other columns exist"));
    std::optional<std::string> sql = drop_column_text(old_table.sql, column->name);
    if (!sql)
        return std::unexpected(SqlError("cannot drop column \"" + action.column + "\""));

    // Nothing that stays may name the column: the table's other CHECKs, views and
    // trigger programs.
    const NameTarget target { old_table.name, column->name };
    auto names_it = [&](std::string_view kind, std::string_view name, const std::string& text) -> Result<void> {
        auto spans = name_references(state, text, target);
        if (!spans)
            return std::unexpected(after(kind, name, "drop column", spans.error().message));
        if (!spans->empty())
            return std::unexpected(after(kind, name, "drop column", "no such column: " + action.column));
        return {};
    };
    HV_TRY(names_it("table", old_table.name, *sql));
    for (const auto& [k, view] : state.views)
        HV_TRY(names_it("view", view.name, view.sql));
    for (const auto& [k, trigger] : state.triggers)
        HV_TRY(names_it("trigger", trigger.name, trigger.sql));

    // 7-9. The column leaves the records, the rows and the text.
    Table table = old_table;
    table.columns.erase(table.columns.begin() + static_cast<std::ptrdiff_t>(position));
    table.rows = changed_rows(table, [&](Row& row) {
        if (position < row.size())
            row.erase(row.begin() + static_cast<std::ptrdiff_t>(position));
    });
    table.size_cache = {};
    auto shift = [&](std::size_t& p) {
        if (p > position)
            --p;
    };
    if (table.ipk)
        shift(*table.ipk);
    for (std::size_t& p : table.primary_key)
        shift(p);
    for (ForeignKey& fk : table.foreign_keys) {
        for (std::size_t& p : fk.columns)
            shift(p);
    }
    table.sql = std::move(*sql);
    if (auto built = table_from_text(table.sql))
        table.checks = built->checks;
    HV_TRY(table_reads_back(table, "drop column"));

    // 10. Its indexes, shifted and filled again.
    State next = state;
    for (auto& [k, shared] : next.indexes) {
        if (shared->table != key)
            continue;
        Index& index = shared.make_mut();
        for (IndexColumn& c : index.columns)
            shift(c.column);
        index.rebuild(table);
    }
    next.tables.at(key) = Shared<Table>(std::move(table));
    state = std::move(next);
    return {};
}

} // namespace

std::optional<std::string> drop_column_text(std::string_view sql, std::string_view column)
{
    // 1. The tokens.
    auto tokens = tokenize(sql);
    if (!tokens)
        return std::nullopt;

    // 2. The definition items.
    std::vector<Item> items = definition_items(*tokens);

    // 3. The item of the column.
    auto item = std::ranges::find_if(items, [&](const Item& it) {
        const Token& first = (*tokens)[it.first];
        return first.word() && same(first.word()->text, column);
    });
    if (item == items.end())
        return std::nullopt;

    // 4. The first item goes with the separator after it and the blanks after that;
    // a later one with the ',' before it.
    std::size_t from = 0;
    std::size_t to = 0;
    if (item == items.begin()) {
        from = (*tokens)[item->first].start;
        to = (*tokens)[item->end].end;
        while (to < sql.size() && (sql[to] == ' ' || sql[to] == '\t' || sql[to] == '\n' || sql[to] == '\r'))
            ++to;
    } else {
        from = (*tokens)[item->first - 1].start;
        to = (*tokens)[item->last].end;
    }
    return std::string(sql.substr(0, from)) + std::string(sql.substr(to));
}

Result<Output> alter(State& state, const ExecScope& scope, const AlterTable& statement)
{
    // The table may be changed: not a view, not a schema table, present. The
    // AUTOINCREMENT counters keep their table as the engine reads and writes it.
    std::string key = HV_TRY(guard_writable(state, statement.table()));
    if (key == "sqlite_sequence")
        return std::unexpected(SqlError("table " + statement.table() + " may not be altered"));
    if (auto* rename = std::get_if<AlterTable::RenameTable>(&statement.value))
        HV_TRY(rename_table(state, key, *rename));
    else if (auto* rename = std::get_if<AlterTable::RenameColumn>(&statement.value))
        HV_TRY(rename_column(state, key, *rename));
    else if (auto* add = std::get_if<AlterTable::AddColumn>(&statement.value))
        HV_TRY(add_column(state, scope, key, *add));
    else if (auto* drop = std::get_if<AlterTable::DropColumn>(&statement.value))
        HV_TRY(drop_column(state, key, *drop));
    ++state.schema_cookie;
    return Output {};
}

} // namespace hv::sql::dml
