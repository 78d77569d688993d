/*
 * Keeps rows, index entries and catalogue lookups in the orders that scans and uniqueness checks
 * rely on. Lookups by name go through name_key(), and indexes and triggers are matched on a table
 * name that must already be stored in that folded form. Table rows are held by rowid; full_row()
 * turns a stored row into one value per column, which Index::rebuild() feeds to key_for(). Index
 * keys hold folded column values with the rowid last, so lookup_prefix() can read the rowid back
 * and conflict() can search by the values alone.
 */
#include "hv/sql/schema.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"

namespace hv::sql {

bool IdenticalKey::operator()(const Key& a, const Key& b) const { return a.values == b.values; }

std::string name_key(std::string_view name) { return ascii::to_lower(name); }

Rows rows_from(std::vector<std::pair<std::int64_t, Row>> rows)
{
    bool ascending = true;
    // The comparison is strict, so repeated rowids also lead to the sort below; input in proper
    // order skips it.
    for (std::size_t i = 1; i < rows.size() && ascending; ++i)
        ascending = rows[i - 1].first < rows[i].first;
    if (!ascending) {
        // The sort must be stable, because among equal rowids the last one given wins: rows 2a,
        // 1b, 2c become 1b, 2c.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<std::int64_t, Row>> unique;
        unique.reserve(rows.size());
        for (auto& row : rows) {
            if (!unique.empty() && unique.back().first == row.first)
                unique.back() = std::move(row);
            else
                unique.push_back(std::move(row));
        }
        rows = std::move(unique);
    }
    return Rows::from_sorted(std::move(rows));
}

// ---- Table -------------------------------------------------------------------------

bool Table::is_rowid_name(std::string_view name) const
{
    if (without_rowid)
        return false;
    bool rowid_word = ascii::equal_ignoring_case(name, "rowid") || ascii::equal_ignoring_case(name, "oid")
        || ascii::equal_ignoring_case(name, "_rowid_");
    if (!rowid_word)
        return false;
    // A real column of that name hides the alias, but only that one: a table with a column "oid"
    // still answers to "rowid".
    return std::none_of(columns.begin(), columns.end(), [&](const Column& c) { return ascii::equal_ignoring_case(c.name, name); });
}

Row Table::full_row(std::int64_t rowid, const Row& stored) const
{
    // 1. The stored values, cut or NULL-padded to one per column.
    Row row(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(std::min(stored.size(), columns.size())));
    row.resize(columns.size());

    // 2. The rowid stands in the INTEGER PRIMARY KEY column.
    if (ipk && *ipk < row.size())
        row[*ipk] = Value::integer(rowid);
    return row;
}

std::vector<std::size_t> Table::record_columns() const
{
    // Key columns come first in key order, then the others in table order. Columns a, b, c, d with
    // the key (c, a) give 2, 0, 1, 3.
    std::vector<std::size_t> order;
    std::vector<bool> taken(columns.size(), false);
    for (std::size_t p : primary_key) {
        order.push_back(p);
        if (p < taken.size())
            taken[p] = true;
    }
    for (std::size_t p = 0; p < columns.size(); ++p) {
        if (!taken[p])
            order.push_back(p);
    }
    return order;
}

std::vector<std::int64_t> Table::scan_ids() const
{
    // 1-2. Ascending rowids: the order of a rowid table.
    std::vector<std::int64_t> ids;
    ids.reserve(rows.size());
    rows.for_each([&](std::int64_t id, const Row&) { ids.push_back(id); });
    if (!without_rowid)
        return ids;

    // 3. A WITHOUT ROWID table goes by its primary key, ties in rowid order.
    std::size_t keys = std::min(primary_key.size(), pk_order.size());
    static const Value null;
    // A row too short to hold a key column sorts as if it had NULL there. The static gives the
    // returned reference something lasting to refer to.
    auto at = [&](const Row& row, std::size_t p) -> const Value& { return p < row.size() ? row[p] : null; };
    // Both walks visit the rows in the same order, so stored[i] belongs to ids[i]. Sorting
    // positions instead of rows keeps the two paired.
    std::vector<const Row*> stored;
    stored.reserve(ids.size());
    rows.for_each([&](std::int64_t, const Row& row) { stored.push_back(&row); });
    std::vector<std::size_t> order(ids.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < keys; ++k) {
            auto o = compare(at(*stored[a], primary_key[k]), at(*stored[b], primary_key[k]), pk_order[k].first);
            // The second member marks a descending key column, which reverses the test; the first
            // is the collation.
            if (o != 0)
                return pk_order[k].second ? o > 0 : o < 0;
        }
        return false;
    });
    std::vector<std::int64_t> sorted;
    sorted.reserve(ids.size());
    for (std::size_t i : order)
        sorted.push_back(ids[i]);
    return sorted;
}

// ---- Index -------------------------------------------------------------------------

Key Index::key_for(const Row& row, std::int64_t rowid) const
{
    // Folding by collation here lets later comparisons work on the plain values. row must reach
    // every indexed column, so callers pass a full row.
    Key key;
    key.values.reserve(columns.size() + 1);
    for (const IndexColumn& c : columns)
        key.values.push_back(fold(row[c.column], c.collation));
    key.values.push_back(Value::integer(rowid));
    return key;
}

void Index::rebuild(const Table& table)
{
    std::vector<std::pair<Key, NoValue>> keys;
    keys.reserve(table.rows.size());
    // Goes through full_row() so that an index on the INTEGER PRIMARY KEY column sees the rowid.
    table.rows.for_each([&](std::int64_t rowid, const Row& stored) { keys.emplace_back(key_for(table.full_row(rowid, stored), rowid), NoValue {}); });
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Keys end in distinct rowids, so no two are equal.
    entries = KeySet::from_sorted(std::move(keys));
}

std::vector<std::int64_t> Index::lookup_prefix(const std::vector<Value>& prefix) const
{
    std::vector<std::int64_t> ids;
    // The prefix must be folded like the entries, as conflict() does, because the comparison below
    // is given no collation.
    Key start { prefix };
    entries.for_each_from(start, [&](const Key& entry, NoValue) {
        std::size_t n = std::min(prefix.size(), entry.values.size());
        for (std::size_t i = 0; i < n; ++i) {
            // Entries are sorted, so matches lie side by side and the first mismatch ends the
            // walk. An empty prefix matches every entry.
            if (compare(entry.values[i], prefix[i]) != 0)
                return false;
        }
        if (auto* id = entry.values.back().if_integer())
            ids.push_back(*id);
        return true;
    });
    return ids;
}

std::optional<std::int64_t> Index::conflict(const Row& row, std::int64_t rowid) const
{
    // 1. Only unique indexes conflict.
    if (!unique)
        return std::nullopt;

    // 2-3. The folded key values; a NULL never collides.
    std::vector<Value> prefix;
    prefix.reserve(columns.size());
    for (const IndexColumn& c : columns) {
        prefix.push_back(fold(row[c.column], c.collation));
        // One NULL is enough: two rows with (1, NULL) may stand side by side in a unique index.
        if (prefix.back().is_null())
            return std::nullopt;
    }

    // 4. The first other row holding the key.
    for (std::int64_t other : lookup_prefix(prefix)) {
        // The row's own entry is skipped, so rewriting a row under its present rowid does not
        // conflict with itself.
        if (other != rowid)
            return other;
    }
    return std::nullopt;
}

// ---- State -------------------------------------------------------------------------

Result<Shared<Table>> State::table(std::string_view name) const
{
    auto it = tables.find(name_key(name));
    // The message shows the name as the caller wrote it, not the folded key.
    if (it == tables.end())
        return std::unexpected(SqlError("no such table: " + std::string(name)));
    return it->second;
}

std::optional<std::string_view> State::name_taken(std::string_view name) const
{
    // Tables, indexes and views share one set of names; triggers are not consulted.
    std::string key = name_key(name);
    if (tables.contains(key))
        return "table";
    if (indexes.contains(key))
        return "index";
    if (views.contains(key))
        return "view";
    return std::nullopt;
}

std::vector<Shared<Index>> State::indexes_of(std::string_view table) const
{
    std::string key = name_key(table);
    std::vector<Shared<Index>> out;
    for (auto& [name, index] : indexes) {
        if (index->table == key)
            out.push_back(index);
    }
    // The map goes by name, so the indexes are put into ascending ordinal order here.
    std::stable_sort(out.begin(), out.end(), [](const Shared<Index>& a, const Shared<Index>& b) { return a->ordinal < b->ordinal; });
    return out;
}

std::vector<const Trigger*> State::triggers_on(std::string_view table) const
{
    std::string key = name_key(table);
    std::vector<const Trigger*> out;
    for (auto& [name, trigger] : triggers) {
        if (trigger.table == key)
            out.push_back(&trigger);
    }
    // Highest ordinal first, the reverse of indexes_of().
    std::stable_sort(out.begin(), out.end(), [](const Trigger* a, const Trigger* b) { return a->ordinal > b->ordinal; });
    return out;
}

} // namespace hv::sql
