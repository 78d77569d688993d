// The database file reader: the schema table's rows replayed through the engine's own
// definitions, table rows loaded from their b-trees, indexes rebuilt from the rows.
//
// Every page is reached at most once in one read (a second visit is a malformed image:
// no page of a sound file has two parents or sits in two chains), the cells of a page
// may not claim more bytes than the page has, and a payload may not be longer than the
// image could hold. So a crafted image costs time and memory linear in its size.
#include <algorithm>
#include <cstring>
#include <map>

#include "hv/base/try.hpp"
#include "hv/sql/file.hpp"
#include "hv/sql/parser.hpp"
#include "hv/sql/schema_change.hpp"
#include "hv/sql/table_definition.hpp"

namespace hv::sql::file {

namespace {

constexpr int max_depth = 64;
constexpr std::size_t max_overflow_pages = 1000000;

std::uint32_t u32(const std::uint8_t* at)
{
    return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) | at[3];
}

std::size_t u16(const std::uint8_t* at) { return (std::size_t(at[0]) << 8) | at[1]; }

SqlError not_a_database()
{
    SqlError e("file is not a database");
    e.code = SqlError::not_a_database;
    return e;
}

std::unexpected<SqlError> fault() { return std::unexpected(malformed()); }

class Reader {
public:
    Reader(std::span<const std::uint8_t> image, std::size_t page_size, std::size_t usable)
        : m_image(image)
        , m_page_size(page_size)
        , m_usable(usable)
        , m_page_count(image.size() / page_size)
        , m_seen(m_page_count + 1, false)
    {
    }

    // The (rowid, payload) pairs of a table b-tree, in key order.
    Result<void> table_rows(std::uint32_t root, int depth, std::vector<std::pair<std::int64_t, Bytes>>& out)
    {
        return walk(root, depth, table_leaf, table_interior, [&](std::span<const std::uint8_t> cell) -> Result<std::size_t> {
            auto length = get_varint(cell);
            if (!length)
                return fault();
            auto rowid = get_varint(cell.subspan(length->second));
            if (!rowid)
                return fault();
            std::size_t head = length->second + rowid->second;
            Bytes payload = HV_TRY(this->payload(cell.subspan(head), length->first, false));
            out.emplace_back(static_cast<std::int64_t>(rowid->first), std::move(payload));
            return head + m_last_local;
        }, [&](std::uint32_t child) { return table_rows(child, depth + 1, out); });
    }

    // The payloads of an index-format b-tree, in key order.
    Result<void> index_records(std::uint32_t root, int depth, std::vector<Bytes>& out)
    {
        return walk(root, depth, index_leaf, index_interior, [&](std::span<const std::uint8_t> cell) -> Result<std::size_t> {
            auto length = get_varint(cell);
            if (!length)
                return fault();
            out.push_back(HV_TRY(payload(cell.subspan(length->second), length->first, true)));
            return length->second + m_last_local;
        }, [&](std::uint32_t child) { return index_records(child, depth + 1, out); });
    }

    // A whole payload: its local part, then its overflow chain.
    Result<Bytes> payload(std::span<const std::uint8_t> rest, std::uint64_t length, bool index_cell)
    {
        // 1. No payload is longer than the image could hold.
        if (length > static_cast<std::uint64_t>(m_page_count) * m_usable)
            return fault();
        std::size_t total = static_cast<std::size_t>(length);
        std::size_t local = local_size(m_usable, total, index_cell);

        // 2. The local part and the chain's first page lie inside the page.
        bool spills = local < total;
        if (local + (spills ? 4 : 0) > rest.size())
            return fault();
        m_last_local = local + (spills ? 4 : 0);
        Bytes out(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(local));
        if (!spills)
            return out;

        // 3-4. The chain, until the payload is whole.
        out.reserve(total);
        std::uint32_t next = u32(rest.data() + local);
        for (std::size_t pages = 0; out.size() < total; ++pages) {
            if (next == 0 || pages >= max_overflow_pages)
                return fault();
            auto page = HV_TRY(visit(next));
            std::size_t take = std::min(m_usable - 4, total - out.size());
            out.insert(out.end(), page.begin() + 4, page.begin() + 4 + static_cast<std::ptrdiff_t>(take));
            next = u32(page.data());
        }
        return out;
    }

private:
    // The page of that number, reached for the first time in this read.
    Result<std::span<const std::uint8_t>> visit(std::uint32_t number)
    {
        if (number == 0 || number > m_page_count || m_seen[number])
            return fault();
        m_seen[number] = true;
        return m_image.subspan((std::size_t(number) - 1) * m_page_size, m_page_size);
    }

    // One b-tree page and, through `child`, its subtree: `cell` reads a cell of a leaf
    // (or the part of an index interior cell behind its child pointer) and tells how
    // many bytes the cell takes on the page.
    template <typename Cell, typename Child>
    Result<void> walk(std::uint32_t number, int depth, std::uint8_t leaf_type, std::uint8_t interior_type, Cell&& cell, Child&& child)
    {
        // 1. Within the depth limit, a page of the image not seen before.
        if (depth > max_depth)
            return fault();
        auto page = HV_TRY(visit(number));

        // 2. Its header.
        std::size_t h = number == 1 ? 100 : 0;
        std::uint8_t type = page[h];
        if (type != leaf_type && type != interior_type)
            return fault();
        bool interior = type == interior_type;
        std::size_t header = interior ? 12 : 8;
        std::size_t cells = u16(page.data() + h + 3);

        // 3-4. Its cells in pointer order, each inside the page, all within its size.
        std::size_t claimed = 0;
        for (std::size_t i = 0; i < cells; ++i) {
            std::size_t pointer = h + header + 2 * i;
            if (pointer + 2 > page.size())
                return fault();
            std::size_t offset = u16(page.data() + pointer);
            if (offset > page.size())
                return fault();
            auto rest = page.subspan(offset);
            std::size_t used = 0;
            if (interior) {
                if (rest.size() < 4)
                    return fault();
                HV_TRY(child(u32(rest.data())));
                used = 4;
                if (leaf_type == index_leaf)
                    used += HV_TRY(cell(rest.subspan(4)));
            } else {
                used = HV_TRY(cell(rest));
            }
            claimed += used + 2;
            if (claimed > m_page_size)
                return fault();
        }

        // The right-most child comes last.
        if (interior)
            HV_TRY(child(u32(page.data() + h + 8)));
        return {};
    }

    std::span<const std::uint8_t> m_image;
    std::size_t m_page_size;
    std::size_t m_usable;
    std::size_t m_page_count;
    std::vector<bool> m_seen;
    std::size_t m_last_local = 0; // the cell bytes of the last payload read
};

struct SchemaRow {
    std::string type;
    std::string name;
    std::string tbl_name;
    std::uint32_t rootpage = 0;
    Value sql;
};

SchemaRow schema_row(Row record)
{
    SchemaRow row;
    auto text = [&](std::size_t i) { return i < record.size() ? record[i].to_text() : std::string(); };
    row.type = text(0);
    row.name = text(1);
    row.tbl_name = text(2);
    if (record.size() > 3)
        row.rootpage = static_cast<std::uint32_t>(static_cast<std::uint64_t>(record[3].to_i64().value_or(0)));
    if (record.size() > 4)
        row.sql = std::move(record[4]);
    return row;
}

// The first statement of a stored text, which must be of that kind.
Result<Stmt> stored_statement(const Value& sql, Stmt::Kind kind)
{
    auto* text = sql.if_text();
    if (!text)
        return fault();
    auto statements = HV_TRY(parse(*text));
    if (statements.empty() || statements.front().kind() != kind)
        return fault();
    return std::move(statements.front());
}

// What a column reads where a stored row ends: its DEFAULT when that is a literal or a
// negated number, else NULL.
Row fill_values(const Table& table)
{
    Row fill;
    for (const Column& column : table.columns) {
        Value v;
        if (column.default_value) {
            if (auto e = parse_expr(*column.default_value)) {
                if (auto* literal = e->as<Expr::Literal>()) {
                    v = literal->value;
                } else if (auto* unary = e->as<Expr::Unary>(); unary && unary->op == UnaryOp::Neg) {
                    if (auto* inner = unary->expr->as<Expr::Literal>()) {
                        if (auto* i = inner->value.if_integer())
                            v = Value::integer(static_cast<std::int64_t>(std::uint64_t(0) - static_cast<std::uint64_t>(*i)));
                        else if (auto* r = inner->value.if_real())
                            v = Value::real(-*r);
                    }
                }
            }
        }
        fill.push_back(column.affinity.apply(std::move(v)));
    }
    return fill;
}

Result<void> load_table(Reader& reader, State& state, const SchemaRow& row)
{
    // 2. The table and its implied indexes from the stored text.
    Stmt statement = HV_TRY(stored_statement(row.sql, Stmt::Kind::CreateTable));
    const CreateTable& create = *statement.as<CreateTable>();
    if (create.as_select)
        return fault();
    TableDefinition definition = HV_TRY(build_table(state, create, *row.sql.if_text()));
    Table& table = definition.table;
    std::size_t width = table.columns.size();

    // 3. The stored records: by rowid, or for a WITHOUT ROWID table in key order.
    std::vector<std::pair<std::int64_t, Row>> rows;
    if (!table.without_rowid) {
        std::vector<std::pair<std::int64_t, Bytes>> cells;
        HV_TRY(reader.table_rows(row.rootpage, 0, cells));
        rows.reserve(cells.size());
        for (auto& [rowid, payload] : cells)
            rows.emplace_back(rowid, HV_TRY(decode_record(payload)));
    } else {
        std::vector<Bytes> records;
        HV_TRY(reader.index_records(row.rootpage, 0, records));
        auto order = table.record_columns();
        std::int64_t rowid = 0;
        for (const Bytes& payload : records) {
            Row values = HV_TRY(decode_record(payload));
            Row placed(width);
            for (std::size_t k = 0; k < std::min(values.size(), order.size()); ++k)
                placed[order[k]] = std::move(values[k]);
            rows.emplace_back(++rowid, std::move(placed));
        }
    }

    // 4. Every row at the table's width, reals in REAL columns, NULL for the rowid alias.
    Row fill = fill_values(table);
    for (auto& [rowid, values] : rows) {
        if (values.size() > width)
            values.resize(width);
        for (std::size_t p = values.size(); p < width; ++p)
            values.push_back(fill[p]);
        for (std::size_t p = 0; p < width; ++p) {
            if (table.columns[p].affinity == Affinity::Real) {
                if (auto* i = values[p].if_integer())
                    values[p] = Value::real(static_cast<double>(*i));
            }
        }
        if (table.ipk)
            values[*table.ipk] = Value();
    }
    table.rows = rows_from(std::move(rows));

    // 5. The implied indexes, rebuilt, then the table.
    for (Index& index : definition.indexes) {
        index.rebuild(table);
        std::string key = name_key(index.name);
        state.indexes.insert_or_assign(key, Shared<Index>(std::move(index)));
    }
    std::string key = name_key(table.name);
    state.tables.insert_or_assign(key, Shared<Table>(std::move(table)));
    return {};
}

Result<void> load_view(State& state, const SchemaRow& row)
{
    Stmt statement = HV_TRY(stored_statement(row.sql, Stmt::Kind::CreateView));
    const CreateView& create = *statement.as<CreateView>();
    const std::string& text = *row.sql.if_text();
    View view { create.name, text, view_select_text(text).value_or(""), create.columns, 0 };
    state.views.insert_or_assign(name_key(row.name), std::move(view));
    return {};
}

Result<void> load_index(State& state, const SchemaRow& row)
{
    // 1. An automatic index was made with its table.
    if (row.sql.is_null()) {
        if (!state.indexes.contains(name_key(row.name)))
            return fault();
        return {};
    }

    // 2-3. Any other is replayed from its text.
    Stmt statement = HV_TRY(stored_statement(row.sql, Stmt::Kind::CreateIndex));
    CreateIndex create = *statement.as<CreateIndex>();
    create.sql = *row.sql.if_text();
    return dml::create_index(state, create);
}

Result<void> load_trigger(State& state, const SchemaRow& row)
{
    Stmt statement = HV_TRY(stored_statement(row.sql, Stmt::Kind::CreateTrigger));
    CreateTrigger create = *statement.as<CreateTrigger>();
    create.name = row.name;
    create.sql = *row.sql.if_text();
    return trigger::create(state, create);
}

} // namespace

Result<State> read(std::span<const std::uint8_t> image)
{
    // 1-2. The header: magic, page size and text encoding.
    static constexpr char magic[] = "SQLite format 3";
    if (image.size() < 100 || std::memcmp(image.data(), magic, 16) != 0)
        return std::unexpected(not_a_database());
    std::size_t size = u16(image.data() + 16);
    if (size == 1)
        size = 65536;
    if (size < 512 || (size & (size - 1)) != 0)
        return std::unexpected(not_a_database());
    std::uint32_t encoding = u32(image.data() + 56);
    if (encoding != 0 && encoding != 1)
        return std::unexpected(SqlError("UTF-16 databases are not supported by this engine"));
    std::size_t usable = size - image[20];
    if (usable < 480)
        return fault();
    Reader reader(image, size, usable);

    // The schema table's rows, in b-tree order.
    std::vector<std::pair<std::int64_t, Bytes>> cells;
    HV_TRY(reader.table_rows(1, 0, cells));
    std::vector<SchemaRow> rows;
    rows.reserve(cells.size());
    for (auto& cell : cells)
        rows.push_back(schema_row(HV_TRY(decode_record(cell.second))));

    // First pass: views and tables.
    State state;
    for (const SchemaRow& row : rows) {
        if (row.type == "view")
            HV_TRY(load_view(state, row));
        else if (row.type == "table")
            HV_TRY(load_table(reader, state, row));
    }

    // Second pass: indexes and triggers.
    for (const SchemaRow& row : rows) {
        if (row.type == "index")
            HV_TRY(load_index(state, row));
        else if (row.type == "trigger")
            HV_TRY(load_trigger(state, row));
    }

    // Third pass: creation order is schema order. The key of a WITHOUT ROWID table takes
    // its table's number.
    std::map<std::string, std::vector<std::string>> primary_keys; // table key to index keys
    for (auto& [name, index] : state.indexes) {
        if (index->origin == IndexOrigin::PrimaryKey)
            primary_keys[index->table].push_back(name);
    }
    std::uint64_t number = 0;
    for (const SchemaRow& row : rows) {
        ++number;
        std::string key = name_key(row.name);
        if (row.type == "view") {
            if (auto it = state.views.find(key); it != state.views.end())
                it->second.ordinal = number;
        } else if (row.type == "trigger") {
            if (auto it = state.triggers.find(key); it != state.triggers.end())
                it->second.ordinal = number;
        } else if (row.type == "index") {
            if (auto it = state.indexes.find(key); it != state.indexes.end())
                it->second.make_mut().ordinal = number;
        } else if (row.type == "table") {
            auto it = state.tables.find(key);
            if (it == state.tables.end())
                continue;
            it->second.make_mut().ordinal = number;
            if (!it->second->without_rowid)
                continue;
            for (const std::string& name : primary_keys[key])
                state.indexes.at(name).make_mut().ordinal = number;
        }
    }
    state.next_ordinal = rows.size() + 1;

    // The header's counters.
    state.user_version = static_cast<std::int32_t>(u32(image.data() + 60));
    state.schema_cookie = u32(image.data() + 40);
    state.change_counter = u32(image.data() + 24);
    state.foreign_keys = false;
    return state;
}

} // namespace hv::sql::file
