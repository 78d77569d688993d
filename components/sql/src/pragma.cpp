// PRAGMA: the fixed answers of a database with 4096-byte pages in UTF-8, the two
// settings the State keeps (user_version and foreign_keys), and the listings of
// columns, indexes, foreign keys and tables. No pragma fails: an unknown name, a
// missing argument or one of the wrong kind gives an empty or unchanged answer.
#include <algorithm>
#include <cmath>
#include <limits>

#include "hv/base/ascii.hpp"
#include "hv/sql/database.hpp"
#include "hv/sql/dml.hpp"
#include "hv/sql/file.hpp"
#include "hv/sql/schema_listing.hpp"

namespace hv::sql {

namespace {

using dml::Slot;

Output one_value(std::string_view name, Value value)
{
    Output output;
    output.columns = { std::string(name) };
    output.rows.push_back({ std::move(value) });
    return output;
}

// The text argument of a pragma that names a table or an index: a parenthesised
// value, or a text given with "=".
const std::string* text_arg(const std::optional<PragmaArg>& arg)
{
    if (!arg)
        return nullptr;
    if (auto* call = std::get_if<PragmaArg::Call>(&arg->value))
        return &call->text;
    return std::get<PragmaArg::Set>(arg->value).value.if_text();
}

// The truth of a foreign_keys argument: a text by its word, anything else by its
// number (a real cut toward zero).
bool truth_of(const PragmaArg& arg)
{
    const std::string* text = text_arg(arg);
    if (text) {
        std::string word = ascii::to_lower(*text);
        return word == "1" || word == "on" || word == "yes" || word == "true";
    }
    Value number = std::get<PragmaArg::Set>(arg.value).value.to_number();
    if (auto* i = number.if_integer())
        return *i != 0;
    if (auto* r = number.if_real())
        return !std::isnan(*r) && std::trunc(*r) != 0.0;
    return false;
}

std::string_view action_text(FkAction action)
{
    switch (action) {
    case FkAction::Restrict: return "RESTRICT";
    case FkAction::SetNull: return "SET NULL";
    case FkAction::SetDefault: return "SET DEFAULT";
    case FkAction::Cascade: return "CASCADE";
    case FkAction::NoAction: break;
    }
    return "NO ACTION";
}

// The declared type as table_info shows it: the six plain type names in upper case,
// every other type as written.
std::string shown_type(const std::string& declared)
{
    std::string upper = ascii::to_upper(declared);
    for (std::string_view plain : { "INTEGER", "INT", "REAL", "TEXT", "BLOB", "ANY" }) {
        if (upper == plain)
            return upper;
    }
    return declared;
}

Output table_info_rows(const Database& db, const std::optional<PragmaArg>& arg)
{
    const std::string* name = text_arg(arg);
    if (!name)
        return {};
    Output output;
    output.columns = { "cid", "name", "type", "notnull", "dflt_value", "pk" };
    auto columns = db.table_info(*name);
    if (!columns)
        return output;
    for (std::size_t i = 0; i < columns->size(); ++i) {
        const ColumnInfo& c = (*columns)[i];
        output.rows.push_back({ Value::integer(static_cast<std::int64_t>(i)), Value::text(c.name),
            Value::text(shown_type(c.decl_type)), Value::integer(c.not_null ? 1 : 0),
            c.dflt_value ? Value::text(*c.dflt_value) : Value::null(), Value::integer(c.pk) });
    }
    return output;
}

Output index_list(const State& state, const std::optional<PragmaArg>& arg)
{
    const std::string* name = text_arg(arg);
    if (!name)
        return {};
    Output output;
    output.columns = { "seq", "name", "unique", "origin", "partial" };
    std::vector<Shared<Index>> indexes = state.indexes_of(name_key(*name));
    std::reverse(indexes.begin(), indexes.end());
    for (const Shared<Index>& index : indexes) {
        std::string_view origin = index->origin == IndexOrigin::Unique ? "u"
            : index->origin == IndexOrigin::PrimaryKey                   ? "pk"
                                                                         : "c";
        output.rows.push_back({ Value::integer(static_cast<std::int64_t>(output.rows.size())), Value::text(index->name),
            Value::integer(index->unique ? 1 : 0), Value::text(std::string(origin)), Value::integer(0) });
    }
    return output;
}

Output index_info(const State& state, const std::optional<PragmaArg>& arg)
{
    const std::string* name = text_arg(arg);
    if (!name)
        return {};
    Output output;
    output.columns = { "seqno", "cid", "name" };
    auto found = state.indexes.find(ascii::to_lower(*name));
    if (found == state.indexes.end())
        return output;
    const Table& table = *state.tables.at(found->second->table);
    for (const IndexColumn& c : found->second->columns) {
        output.rows.push_back({ Value::integer(static_cast<std::int64_t>(output.rows.size())),
            Value::integer(static_cast<std::int64_t>(c.column)), Value::text(table.columns[c.column].name) });
    }
    return output;
}

Output table_list(const Database& db)
{
    Output output;
    output.columns = { "schema", "name", "type", "ncol", "wr", "strict" };
    auto row = [&](const std::string& name, const char* type, std::size_t columns, bool without_rowid) {
        output.rows.push_back({ Value::text("main"), Value::text(name), Value::text(type),
            Value::integer(static_cast<std::int64_t>(columns)), Value::integer(without_rowid ? 1 : 0), Value::integer(0) });
    };
    for (const SchemaEntry& entry : db.schema()) {
        if (entry.kind == "table") {
            const Table& table = *db.state.tables.at(name_key(entry.name));
            row(entry.name, "table", table.columns.size(), !db.has_rowid(entry.name));
        } else if (entry.kind == "view") {
            auto columns = db.table_info(entry.name);
            row(entry.name, "view", columns ? columns->size() : 0, false);
        }
    }
    row("sqlite_schema", "table", 5, false);
    return output;
}

Output database_list()
{
    Output output;
    output.columns = { "seq", "name", "file" };
    output.rows.push_back({ Value::integer(0), Value::text("main"), Value::text("") });
    return output;
}

Output foreign_key_list(const State& state, const std::optional<PragmaArg>& arg)
{
    const std::string* name = text_arg(arg);
    if (!name)
        return {};
    Output output;
    output.columns = { "id", "seq", "table", "from", "to", "on_update", "on_delete", "match" };
    auto table = state.table(*name);
    if (!table)
        return output;
    const std::vector<ForeignKey>& keys = (*table)->foreign_keys;
    for (std::size_t id = 0; id < keys.size(); ++id) {
        const ForeignKey& fk = keys[keys.size() - 1 - id];
        for (std::size_t seq = 0; seq < fk.columns.size(); ++seq) {
            output.rows.push_back({ Value::integer(static_cast<std::int64_t>(id)),
                Value::integer(static_cast<std::int64_t>(seq)), Value::text(fk.parent),
                Value::text((*table)->columns[fk.columns[seq]].name),
                seq < fk.parent_columns.size() ? Value::text(fk.parent_columns[seq]) : Value::null(),
                Value::text(std::string(action_text(fk.on_update))), Value::text(std::string(action_text(fk.on_delete))),
                Value::text("NONE") });
        }
    }
    return output;
}

// integrity_check and quick_check: every index against a rebuild from its table's
// rows, then every NULL in a NOT NULL column (the rowid alias aside).
Output integrity_check(const State& state, std::string_view name)
{
    std::vector<std::string> messages;
    for (const auto& [key, index] : state.indexes) {
        auto table = state.tables.find(index->table);
        if (table == state.tables.end())
            continue;
        Index rebuilt = *index;
        rebuilt.rebuild(*table->second);
        if (!(rebuilt.entries == index->entries))
            messages.push_back("wrong # of entries in index " + index->name);
    }
    for (const auto& [key, table] : state.tables) {
        for (std::size_t c = 0; c < table->columns.size(); ++c) {
            if (!table->columns[c].not_null || table->ipk == c)
                continue;
            table->rows.for_each([&](std::int64_t rowid, const Row& stored) {
                if (c >= stored.size() || stored[c].is_null()) {
                    messages.push_back("NULL value in " + table->name + "." + table->columns[c].name + " (rowid "
                        + std::to_string(rowid) + ")");
                }
            });
        }
    }
    if (messages.empty())
        messages.push_back("ok");
    Output output;
    output.columns = { std::string(name) };
    for (std::string& message : messages)
        output.rows.push_back({ Value::text(std::move(message)) });
    return output;
}

// Whether a child value matches a parent value in foreign_key_check: numbers by exact
// value, texts and blobs by their bytes, never NULL, never across storage classes.
bool check_match(const Value& child, const Value& parent)
{
    bool child_number = child.if_integer() || child.if_real();
    bool parent_number = parent.if_integer() || parent.if_real();
    if (child_number && parent_number)
        return compare(child, parent) == 0;
    return !parent.is_null() && child.kind() == parent.kind() && child == parent;
}

// foreign_key_check: every child row whose non-NULL key finds no parent row, by
// table, then foreign key in declared order (fkid), then rowid.
Output foreign_key_check(const State& state)
{
    Output output;
    output.columns = { "table", "rowid", "parent", "fkid" };
    for (const auto& [key, child] : state.tables) {
        for (std::size_t fkid = 0; fkid < child->foreign_keys.size(); ++fkid) {
            const ForeignKey& fk = child->foreign_keys[fkid];
            auto found = state.tables.find(name_key(fk.parent));
            if (found == state.tables.end())
                continue;
            const Table& parent = *found->second;

            // The parent key: named columns (the rowid alias and unknown names read as
            // the rowid), else the rowid alias, else the PRIMARY KEY.
            std::vector<Slot> parts;
            if (!fk.parent_columns.empty()) {
                for (const std::string& name : fk.parent_columns) {
                    auto column = std::find_if(parent.columns.begin(), parent.columns.end(),
                        [&](const Column& c) { return ascii::equal_ignoring_case(c.name, name); });
                    std::size_t p = static_cast<std::size_t>(column - parent.columns.begin());
                    parts.push_back(column == parent.columns.end() || parent.ipk == p ? Slot {} : Slot { p });
                }
            } else if (parent.ipk) {
                parts.push_back(Slot {});
            } else {
                parts.assign(parent.primary_key.begin(), parent.primary_key.end());
            }
            std::size_t n = std::min(parts.size(), fk.columns.size());
            const Affinity rowid_affinity = Affinity::Integer;

            child->rows.for_each([&](std::int64_t rowid, const Row& stored) {
                Row row = child->full_row(rowid, stored);
                if (std::any_of(fk.columns.begin(), fk.columns.end(), [&](std::size_t c) { return row[c].is_null(); }))
                    return;
                bool matched = false;
                parent.rows.for_each_from(std::numeric_limits<std::int64_t>::min(), [&](std::int64_t id, const Row& p) {
                    Row parent_row = parent.full_row(id, p);
                    matched = true;
                    for (std::size_t i = 0; i < n && matched; ++i) {
                        // A rowid key part takes the child value as an integer, as
                        // enforcement does: a stored '5' refers to rowid 5.
                        Value value = parts[i] ? parent_row[*parts[i]] : Value::integer(id);
                        const Value& child_value = row[fk.columns[i]];
                        matched = parts[i] ? check_match(child_value, value)
                                           : check_match(rowid_affinity.apply(child_value), value);
                    }
                    return !matched;
                });
                if (!matched) {
                    output.rows.push_back({ Value::text(child->name), Value::integer(rowid), Value::text(fk.parent),
                        Value::integer(static_cast<std::int64_t>(fkid)) });
                }
            });
        }
    }
    return output;
}

} // namespace

Result<Output> Database::pragma(std::string_view name, const std::optional<PragmaArg>& arg)
{
    // Fixed answers; an argument changes nothing.
    if (name == "encoding")
        return one_value(name, Value::text("UTF-8"));
    if (name == "page_size")
        return one_value(name, Value::integer(4096));
    if (name == "cache_size")
        return one_value(name, Value::integer(-2000));
    if (name == "synchronous")
        return one_value(name, Value::integer(2));
    if (name == "auto_vacuum" || name == "freelist_count" || name == "application_id")
        return one_value(name, Value::integer(0));
    if (name == "journal_mode")
        return one_value(name, Value::text("delete"));
    if (name == "schema_version")
        return one_value(name, Value::integer(state.schema_cookie));
    if (name == "page_count") {
        // The image a write would build now; one past the most pages when none fits.
        auto image = file::write(state);
        std::int64_t pages = image ? static_cast<std::int64_t>(image->size() / 4096) : std::int64_t { file::max_pages } + 1;
        return one_value(name, Value::integer(pages));
    }

    // The two settings the State keeps.
    if (name == "user_version") {
        if (arg) {
            if (auto* set = std::get_if<PragmaArg::Set>(&arg->value)) {
                state.user_version = set->value.to_i64().value_or(0);
                return Output {};
            }
        }
        return one_value(name, Value::integer(state.user_version));
    }
    if (name == "foreign_keys") {
        if (!arg)
            return one_value(name, Value::integer(state.foreign_keys ? 1 : 0));
        // Enforcement cannot change while a transaction is open.
        if (savepoints.empty())
            state.foreign_keys = truth_of(*arg);
        return Output {};
    }

    // Listings.
    if (name == "table_info" || name == "table_xinfo")
        return table_info_rows(*this, arg);
    if (name == "index_list")
        return index_list(state, arg);
    if (name == "index_info")
        return index_info(state, arg);
    if (name == "table_list")
        return table_list(*this);
    if (name == "database_list")
        return database_list();
    if (name == "foreign_key_list")
        return foreign_key_list(state, arg);

    // The data checks.
    if (name == "integrity_check" || name == "quick_check")
        return integrity_check(state, name);
    if (name == "foreign_key_check")
        return foreign_key_check(state);
    return Output {};
}

} // namespace hv::sql
