// The database file writer: every b-tree of a state laid out page by page in creation
// order, the schema table last on page 1, then the file header.
#include <algorithm>
#include <cstring>
#include <numeric>

#include "hv/base/assert.hpp"
#include "hv/sql/file.hpp"
#include "hv/sql/schema_listing.hpp"

namespace hv::sql::file {

namespace {

constexpr std::size_t leaf_budget = page_size - 8;     // cells and pointers of a leaf page
constexpr std::size_t interior_budget = page_size - 12; // of an interior page
constexpr std::size_t children_per_interior = 272;

std::size_t varint_length(std::uint64_t value)
{
    Bytes scratch;
    put_varint(value, scratch);
    return scratch.size();
}

void place(PageList& pages, std::uint32_t number, const Bytes& bytes) { std::memcpy(pages.page(number), bytes.data(), page_size); }

void put_u32(std::uint8_t* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// ---- table b-trees -------------------------------------------------------------------

struct TreeEntry {
    std::uint32_t page;
    std::int64_t key; // the largest rowid below the page
};

std::uint32_t table_tree(PageList& pages, const std::vector<std::pair<std::int64_t, Bytes>>& rows, bool schema_tree)
{
    // 1. Page 1 starts behind the file header.
    std::size_t h = schema_tree ? 100 : 0;
    auto root_page = [&] { return schema_tree ? std::uint32_t(1) : pages.append(); };

    // 2. Every leaf cell, overflow pages first.
    std::vector<Bytes> cells;
    cells.reserve(rows.size());
    std::size_t total = 0;
    for (auto& [rowid, payload] : rows) {
        Bytes cell;
        put_varint(payload.size(), cell);
        put_varint(static_cast<std::uint64_t>(rowid), cell);
        Bytes local = spill(pages, payload, false);
        cell.insert(cell.end(), local.begin(), local.end());
        total += cell.size() + 2;
        cells.push_back(std::move(cell));
    }

    // 3. A tree that fits one leaf.
    if (total <= leaf_budget - h) {
        std::uint32_t n = root_page();
        place(pages, n, page(table_leaf, cells, false, 0, h));
        return n;
    }

    // 4. Leaves filled greedily.
    std::vector<TreeEntry> entries;
    for (std::size_t i = 0; i < cells.size();) {
        std::size_t used = 0, end = i;
        while (end < cells.size() && (end == i || used + cells[end].size() + 2 <= leaf_budget))
            used += cells[end++].size() + 2;
        std::vector<Bytes> leaf(std::make_move_iterator(cells.begin() + static_cast<std::ptrdiff_t>(i)),
            std::make_move_iterator(cells.begin() + static_cast<std::ptrdiff_t>(end)));
        std::uint32_t n = pages.append();
        place(pages, n, page(table_leaf, leaf, false, 0, 0));
        entries.push_back(TreeEntry { n, rows[end - 1].first });
        i = end;
    }

    // 5. Interior levels until one fits the root.
    auto interior_cells = [](std::span<const TreeEntry> level) {
        std::vector<Bytes> out;
        for (std::size_t i = 0; i + 1 < level.size(); ++i) {
            Bytes cell(4);
            put_u32(cell.data(), level[i].page);
            put_varint(static_cast<std::uint64_t>(level[i].key), cell);
            out.push_back(std::move(cell));
        }
        return out;
    };
    while (true) {
        std::vector<Bytes> root_cells = interior_cells(entries);
        std::size_t size = 0;
        for (const Bytes& c : root_cells)
            size += c.size() + 2;
        if (size <= interior_budget - h) {
            std::uint32_t n = root_page();
            place(pages, n, page(table_interior, root_cells, true, entries.back().page, h));
            return n;
        }
        std::size_t groups = (entries.size() + children_per_interior - 1) / children_per_interior;
        std::size_t per_group = (entries.size() + groups - 1) / groups;
        std::vector<TreeEntry> upper;
        for (std::size_t start = 0; start < entries.size(); start += per_group) {
            std::span<const TreeEntry> group(entries.data() + start, std::min(per_group, entries.size() - start));
            std::uint32_t n = pages.append();
            place(pages, n, page(table_interior, interior_cells(group), true, group.back().page, 0));
            upper.push_back(TreeEntry { n, group.back().key });
        }
        entries = std::move(upper);
    }
}

// ---- index b-trees -------------------------------------------------------------------

// The bytes a record takes on a leaf page: its cell and its pointer.
std::size_t leaf_cell_size(const Bytes& record)
{
    std::size_t local = local_size(page_size, record.size(), true);
    return varint_length(record.size()) + local + (local < record.size() ? 4 : 0) + 2;
}

struct Cut {
    std::vector<std::pair<std::size_t, std::size_t>> groups; // [first, end) of each page
    std::vector<std::size_t> dividers;                       // the item between two pages
};

// Items cut into pages greedily within the budget, the item after each page going up
// as a divider; a divider is never the last item, so the page before gives up its own
// last item instead and the last item gets a page of its own.
Cut cut(const std::vector<std::size_t>& sizes, std::size_t budget)
{
    Cut out;
    std::size_t n = sizes.size();
    for (std::size_t start = 0; start < n;) {
        std::size_t used = 0, end = start;
        while (end < n && (end == start || used + sizes[end] <= budget))
            used += sizes[end++];
        if (end == n) {
            out.groups.emplace_back(start, n);
            break;
        }
        if (end == n - 1) {
            HV_ASSERT(end - 1 > start, "a page that gives up its only item");
            out.groups.emplace_back(start, end - 1);
            out.dividers.push_back(end - 1);
            out.groups.emplace_back(end, n);
            break;
        }
        out.groups.emplace_back(start, end);
        out.dividers.push_back(end);
        start = end + 1;
    }
    return out;
}

std::uint32_t index_tree(PageList& pages, const std::vector<Bytes>& records)
{
    std::vector<std::size_t> sizes;
    sizes.reserve(records.size());
    for (const Bytes& r : records)
        sizes.push_back(leaf_cell_size(r));

    // 1. Records that fit one leaf.
    auto leaf_page = [&](std::size_t first, std::size_t end) {
        std::vector<Bytes> cells;
        for (std::size_t i = first; i < end; ++i)
            cells.push_back(index_cell(pages, false, 0, records[i]));
        std::uint32_t n = pages.append();
        place(pages, n, page(index_leaf, cells, false, 0, 0));
        return n;
    };
    if (std::accumulate(sizes.begin(), sizes.end(), std::size_t(0)) <= leaf_budget)
        return leaf_page(0, records.size());

    // 2-3. Leaves, with dividers between them.
    Cut leaves = cut(sizes, leaf_budget);
    std::vector<std::uint32_t> children;
    for (auto [first, end] : leaves.groups)
        children.push_back(leaf_page(first, end));
    std::vector<std::size_t> dividers = std::move(leaves.dividers);

    // 4-5. Interior levels until the dividers fit one root.
    auto interior_page = [&](std::size_t first, std::size_t end) {
        std::vector<Bytes> cells;
        for (std::size_t k = first; k < end; ++k)
            cells.push_back(index_cell(pages, true, children[k], records[dividers[k]]));
        std::uint32_t n = pages.append();
        place(pages, n, page(index_interior, cells, true, children[end], 0));
        return n;
    };
    while (true) {
        std::vector<std::size_t> cell_sizes;
        for (std::size_t d : dividers)
            cell_sizes.push_back(4 + sizes[d]);
        if (std::accumulate(cell_sizes.begin(), cell_sizes.end(), std::size_t(0)) <= interior_budget)
            return interior_page(0, dividers.size());
        Cut level = cut(cell_sizes, interior_budget);
        std::vector<std::uint32_t> upper;
        for (auto [first, end] : level.groups)
            upper.push_back(interior_page(first, end));
        std::vector<std::size_t> up;
        for (std::size_t k : level.dividers)
            up.push_back(dividers[k]);
        children = std::move(upper);
        dividers = std::move(up);
    }
}

// ---- records of tables and indexes ---------------------------------------------------

using SortPairs = std::vector<std::pair<Collation, bool>>;

// Records in key order: value by value under each position's collation and direction
// (BINARY ascending past the pairs), ties in their previous order.
std::vector<Bytes> sorted_records(std::vector<Row> rows, const SortPairs& pairs)
{
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Row& x = rows[a];
        const Row& y = rows[b];
        for (std::size_t j = 0; j < std::min(x.size(), y.size()); ++j) {
            auto [collation, desc] = j < pairs.size() ? pairs[j] : std::pair { Collation(Collation::Binary), false };
            auto o = compare(x[j], y[j], collation);
            if (o != 0)
                return desc ? o > 0 : o < 0;
        }
        return false;
    });
    std::vector<Bytes> out;
    out.reserve(rows.size());
    for (std::size_t i : order)
        out.push_back(encode_record(rows[i]));
    return out;
}

std::uint32_t write_table(PageList& pages, const Table& table)
{
    // A rowid table: records by rowid, the INTEGER PRIMARY KEY column stored as NULL.
    if (!table.without_rowid) {
        std::vector<std::pair<std::int64_t, Bytes>> rows;
        rows.reserve(table.rows.size());
        table.rows.for_each([&](std::int64_t rowid, const Row& stored) {
            Row row = table.full_row(rowid, stored);
            if (table.ipk)
                row[*table.ipk] = Value();
            rows.emplace_back(rowid, encode_record(row));
        });
        return table_tree(pages, rows, false);
    }

    // A WITHOUT ROWID table: primary-key columns first, in key order.
    auto order = table.record_columns();
    std::vector<Row> rows;
    rows.reserve(table.rows.size());
    table.rows.for_each([&](std::int64_t rowid, const Row& stored) {
        Row full = table.full_row(rowid, stored);
        Row record;
        record.reserve(order.size());
        for (std::size_t p : order)
            record.push_back(full[p]);
        rows.push_back(std::move(record));
    });
    return index_tree(pages, sorted_records(std::move(rows), table.pk_order));
}

std::uint32_t write_index(PageList& pages, const Index& index, const Table& table)
{
    // The index columns, then the rowid, or the key columns the index lacks. A key
    // column the index holds under another collation is still appended: readers of the
    // file find rows by the key's own collation.
    SortPairs pairs;
    for (const IndexColumn& c : index.columns)
        pairs.emplace_back(c.collation, c.desc);
    std::vector<std::size_t> appended;
    if (table.without_rowid) {
        for (std::size_t k = 0; k < table.primary_key.size(); ++k) {
            std::size_t p = table.primary_key[k];
            auto pair = k < table.pk_order.size() ? table.pk_order[k] : std::pair { Collation(Collation::Binary), false };
            bool indexed = std::any_of(index.columns.begin(), index.columns.end(),
                [&](const IndexColumn& c) { return c.column == p && c.collation == pair.first; });
            if (indexed)
                continue;
            appended.push_back(p);
            pairs.push_back(pair);
        }
    } else {
        pairs.emplace_back(Collation::Binary, false);
    }

    std::vector<Row> rows;
    rows.reserve(table.rows.size());
    table.rows.for_each([&](std::int64_t rowid, const Row& stored) {
        Row full = table.full_row(rowid, stored);
        Row record;
        for (const IndexColumn& c : index.columns)
            record.push_back(full[c.column]);
        if (table.without_rowid) {
            for (std::size_t p : appended)
                record.push_back(full[p]);
        } else {
            record.push_back(Value::integer(rowid));
        }
        rows.push_back(std::move(record));
    });
    return index_tree(pages, sorted_records(std::move(rows), pairs));
}

struct Object {
    std::uint64_t ordinal;
    std::string key;
    bool table;
};

} // namespace

Layout layout(const State& state, std::uint32_t limit)
{
    // 1. Page 1 is reserved for the schema table.
    Layout out { PageList(limit), {} };
    out.pages.append();

    // 2. Tables and indexes to store, in creation order.
    std::vector<Object> objects;
    for (auto& [key, table] : state.tables) {
        if (!table->temp)
            objects.push_back(Object { table->ordinal, key, true });
    }
    for (auto& [key, index] : state.indexes) {
        auto table = state.tables.find(index->table);
        if (table == state.tables.end() || table->second->temp)
            continue;
        if (table->second->without_rowid && index->origin == IndexOrigin::PrimaryKey)
            continue;
        objects.push_back(Object { index->ordinal, key, false });
    }
    std::sort(objects.begin(), objects.end(), [](const Object& a, const Object& b) {
        return std::tie(a.ordinal, a.key, a.table) < std::tie(b.ordinal, b.key, b.table);
    });

    // 3. Their b-trees.
    for (const Object& object : objects) {
        std::uint32_t root;
        if (object.table) {
            root = write_table(out.pages, *state.tables.at(object.key));
        } else {
            const Index& index = *state.indexes.at(object.key);
            root = write_index(out.pages, index, *state.tables.at(index.table));
        }
        out.roots[object.key] = root;
    }

    // 4-6. The schema table, rooted at page 1.
    std::vector<std::pair<std::int64_t, Bytes>> schema;
    std::int64_t rowid = 0;
    for (const Row& row : schema_rows(state, out.roots))
        schema.emplace_back(++rowid, encode_record(row));
    table_tree(out.pages, schema, true);
    return out;
}

Result<Bytes> write(const State& state, std::uint32_t limit)
{
    // 1. The pages, refused past the largest image.
    Layout laid = layout(state, limit);
    if (laid.pages.full()) {
        SqlError e("database or disk is full");
        e.code = SqlError::full;
        return std::unexpected(e);
    }
    Bytes image;
    image.reserve(static_cast<std::size_t>(laid.pages.count()) * page_size);
    for (const Bytes& p : laid.pages.pages())
        image.insert(image.end(), p.begin(), p.end());

    // 2. The file header.
    static constexpr char magic[] = "SQLite format 3";
    std::memcpy(image.data(), magic, 16);
    image[16] = static_cast<std::uint8_t>(page_size >> 8);
    image[17] = static_cast<std::uint8_t>(page_size & 0xFF);
    image[18] = 1;
    image[19] = 1;
    image[20] = 0;
    image[21] = 64;
    image[22] = 32;
    image[23] = 32;
    std::uint32_t counter = state.change_counter == 0 ? 1 : state.change_counter;
    put_u32(image.data() + 24, counter);
    put_u32(image.data() + 28, laid.pages.count());
    put_u32(image.data() + 40, state.schema_cookie == 0 ? 1 : state.schema_cookie);
    put_u32(image.data() + 44, 4);
    put_u32(image.data() + 56, 1);
    put_u32(image.data() + 60, static_cast<std::uint32_t>(static_cast<std::uint64_t>(state.user_version)));
    put_u32(image.data() + 92, counter);
    put_u32(image.data() + 96, 3045001);
    return image;
}

} // namespace hv::sql::file
