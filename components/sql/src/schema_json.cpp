// The JSON form of the schema state. Records are declared on the record layer; the
// row map (keyed by signed rowid, in numeric order) and the index entry set have
// codecs of their own, and tables, indexes and the state are checked once read, so
// that positions, widths and stored CREATE texts always fit what they describe.
#include <algorithm>
#include <map>

#include "hv/json/codec.hpp"
#include "hv/json/record.hpp"
#include "hv/protocol/fingerprint.hpp"
#include "hv/sql/parser.hpp"
#include "hv/sql/schema.hpp"
#include "hv/sql/value_json.hpp"
#include "json_enum.hpp"

namespace hv::json {

// Rows: an object from the rowid in decimal to the row's values, in ascending rowid
// order. A rowid given twice keeps the later row.
template <>
struct Codec<sql::Rows> {
    // Shared by both readers, so a bad key is refused in the same words from text and from a
    // parsed value.
    static std::string bad_rowid(std::string_view key)
    {
        return "invalid value: " + describe_string(key) + ", expected a rowid (a signed 64-bit integer in decimal)";
    }
    // -?digits within the signed 64-bit range.
    static std::optional<std::int64_t> rowid_of(std::string_view key)
    {
        // An empty key and a lone "-" leave no digits and are refused, as is a leading "+".
        // Leading zeros are accepted, so "7" and "007" name the same rowid.
        bool negative = !key.empty() && key[0] == '-';
        std::string_view digits = key.substr(negative ? 1 : 0);
        if (digits.empty())
            return std::nullopt;
        std::uint64_t magnitude = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return std::nullopt;
            // Checked before multiplying, so the product cannot wrap: the largest magnitude let
            // through is 922337203685477580, and ten times that plus 9 is 9223372036854775809,
            // which fits in 64 unsigned bits. The exact limit is applied after the loop.
            if (magnitude > (std::uint64_t(1) << 63) / 10)
                return std::nullopt;
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        }
        // The negative side reaches one further: 9223372036854775808 is accepted with a minus sign
        // and refused without one.
        if (magnitude > (std::uint64_t(1) << 63) - (negative ? 0 : 1))
            return std::nullopt;
        // The negation is done in unsigned arithmetic, because the lowest rowid has no positive
        // signed counterpart. For "-5" the magnitude 5 becomes 2^64 - 5, which converts to -5.
        return negative ? static_cast<std::int64_t>(~magnitude + 1) : static_cast<std::int64_t>(magnitude);
    }
    static void write(Writer& w, const sql::Rows& rows)
    {
        w.begin_object();
        rows.for_each([&](std::int64_t id, const sql::Row& row) {
            // A key made of digits and perhaps a minus sign needs no escaping.
            w.plain_key(std::to_string(id));
            Codec<sql::Row>::write(w, row);
        });
        w.end_object();
    }
    static void read(TextReader& r, sql::Rows& v)
    {
        if (r.peek() != '{')
            r.fail_invalid_type("a map");
        // Rows are collected in document order and turned into the map in one step at the end, so
        // v is not assigned until the whole object has been read.
        std::vector<std::pair<std::int64_t, sql::Row>> rows;
        r.enter();
        bool first = true;
        std::string_view key;
        std::string scratch;
        while (r.next_key(first, key, scratch)) {
            // The key is tested before the colon is consumed, so a refusal is raised while the
            // reader still stands by the key. The failing call does not come back, which is why id
            // can be dereferenced below.
            auto id = rowid_of(key);
            if (!id)
                r.fail_here(bad_rowid(key));
            r.colon();
            // The row is read straight into the element just appended, so its values are not
            // copied afterwards.
            Codec<sql::Row>::read(r, rows.emplace_back(*id, sql::Row {}).second);
        }
        r.leave();
        v = sql::rows_from(std::move(rows));
    }
    // The same steps over an already parsed value: rowid_of judges the keys and rows_from builds
    // the map, so both readers accept the same rowids.
    static void read(ValueReader j, sql::Rows& v)
    {
        auto* object = j->if_object();
        if (!object)
            fail("invalid type: " + describe(*j) + ", expected a map");
        std::vector<std::pair<std::int64_t, sql::Row>> rows;
        for (auto& member : *object) {
            auto id = rowid_of(member.key);
            if (!id)
                fail(bad_rowid(member.key));
            Codec<sql::Row>::read(j.at(member.value), rows.emplace_back(*id, sql::Row {}).second);
        }
        v = sql::rows_from(std::move(rows));
    }
    static Value to_value(const sql::Rows& rows)
    {
        std::vector<Member> members;
        rows.for_each([&](std::int64_t id, const sql::Row& row) { members.push_back(Member { std::to_string(id), Codec<sql::Row>::to_value(row) }); });
        return Value(Object::from_members(std::move(members)));
    }
};

// Index entries: an array of keys in key order; read in any order, sorted, a key
// equal to its neighbour kept once.
template <>
struct Codec<sql::KeySet> {
    // from_sorted is given keys that ascend strictly, and this is where that order is established.
    // Keys 3, 1, 3 are sorted to 1, 3, 3 and stored as 1, 3.
    static sql::KeySet build(std::vector<sql::Key>&& keys)
    {
        auto less = [](const sql::Key& a, const sql::Key& b) { return a < b; };
        // What write puts out is already in order, so reading it back costs one pass and no sort.
        if (!std::is_sorted(keys.begin(), keys.end(), less))
            std::stable_sort(keys.begin(), keys.end(), less);
        std::vector<std::pair<sql::Key, sql::NoValue>> unique;
        unique.reserve(keys.size());
        for (auto& key : keys) {
            // The comparison is with the last key kept, not with the previous element of keys,
            // since that one may have been moved from.
            if (unique.empty() || unique.back().first != key)
                unique.emplace_back(std::move(key), sql::NoValue {});
        }
        return sql::KeySet::from_sorted(std::move(unique));
    }
    static void write(Writer& w, const sql::KeySet& keys)
    {
        w.begin_array();
        keys.for_each([&](const sql::Key& key, sql::NoValue) { Codec<sql::Key>::write(w, key); });
        w.end_array();
    }
    static void read(TextReader& r, sql::KeySet& v)
    {
        std::vector<sql::Key> keys;
        Codec<std::vector<sql::Key>>::read(r, keys);
        // Both readers leave the parsing to the vector codec and differ from it only in passing
        // the result through build.
        v = build(std::move(keys));
    }
    static void read(ValueReader j, sql::KeySet& v)
    {
        std::vector<sql::Key> keys;
        Codec<std::vector<sql::Key>>::read(j, keys);
        v = build(std::move(keys));
    }
    static Value to_value(const sql::KeySet& keys)
    {
        Array array;
        keys.for_each([&](const sql::Key& key, sql::NoValue) { array.push_back(Codec<sql::Key>::to_value(key)); });
        return Value(std::move(array));
    }
};

} // namespace hv::json

namespace hv::sql {

// ---- enumerations -------------------------------------------------------------------

namespace {

// The table is built on first use, so it does not depend on the order in which static objects are
// initialised. The strings are the stored form: changing one makes earlier JSON unreadable and
// alters the fingerprint of a state. The same holds for the two tables below.
const json::EnumTable<Affinity::Kind>& affinities()
{
    static const json::EnumTable<Affinity::Kind> table {
        { Affinity::Integer, "Integer" },
        { Affinity::Text, "Text" },
        { Affinity::Blob, "Blob" },
        { Affinity::Real, "Real" },
        { Affinity::Numeric, "Numeric" },
    };
    return table;
}

const json::EnumTable<Collation::Kind>& collations()
{
    static const json::EnumTable<Collation::Kind> table {
        { Collation::Binary, "Binary" },
        { Collation::NoCase, "NoCase" },
        { Collation::RTrim, "RTrim" },
    };
    return table;
}

const json::EnumTable<IndexOrigin>& origins()
{
    static const json::EnumTable<IndexOrigin> table {
        { IndexOrigin::Created, "Created" },
        { IndexOrigin::Unique, "Unique" },
        { IndexOrigin::PrimaryKey, "PrimaryKey" },
    };
    return table;
}

} // namespace

// Affinity and Collation wrap their enumerations' kinds.
template <typename Wrapper, typename Kind>
void read_kind(json::TextReader& r, Wrapper& v, const json::EnumTable<Kind>& table)
{
    // The enumeration reader fills a plain kind, so the value goes through a local and the wrapper
    // is assigned only after the tag has been recognised.
    Kind k {};
    read_enum_text(r, k, table);
    v = k;
}

template <typename Wrapper, typename Kind>
void read_kind(json::ValueReader j, Wrapper& v, const json::EnumTable<Kind>& table)
{
    Kind k {};
    read_enum_value(j, k, table);
    v = k;
}

// Each of these types has the same four hooks: writing and reading JSON text, then reading and
// making a parsed value. All four go through one table, so the two forms cannot drift apart.
void json_write(json::Writer& w, const Affinity& v) { w.string(affinities().tag(v)); }
void json_read(json::TextReader& r, Affinity& v) { read_kind(r, v, affinities()); }
void json_read_value(json::ValueReader j, Affinity& v) { read_kind(j, v, affinities()); }
json::Value json_value(const Affinity& v) { return json::Value(affinities().tag(v)); }

void json_write(json::Writer& w, const Collation& v) { w.string(collations().tag(v)); }
void json_read(json::TextReader& r, Collation& v) { read_kind(r, v, collations()); }
void json_read_value(json::ValueReader j, Collation& v) { read_kind(j, v, collations()); }
json::Value json_value(const Collation& v) { return json::Value(collations().tag(v)); }

// IndexOrigin is a bare enumeration without a wrapper, so it is read directly and not through
// read_kind.
void json_write(json::Writer& w, const IndexOrigin& v) { w.string(origins().tag(v)); }
void json_read(json::TextReader& r, IndexOrigin& v) { read_enum_text(r, v, origins()); }
void json_read_value(json::ValueReader j, IndexOrigin& v) { read_enum_value(j, v, origins()); }
json::Value json_value(const IndexOrigin& v) { return json::Value(origins().tag(v)); }

// ---- plain records ------------------------------------------------------------------

HV_JSON_RECORD(Column, "Column",
    HV_FIELD(name),
    HV_FIELD(decl_type),
    HV_FIELD(affinity),
    HV_FIELD(not_null),
    field("default", &Column::default_value).required_in_array(),
    HV_FIELD(collation),
    HV_FIELD(primary_key))

HV_JSON_RECORD(ForeignKey, "ForeignKey",
    HV_FIELD(columns),
    HV_FIELD(parent),
    HV_FIELD(parent_columns),
    HV_FIELD(on_delete),
    HV_FIELD(on_update))

HV_JSON_RECORD(IndexColumn, "IndexColumn",
    HV_FIELD(column),
    HV_FIELD(collation),
    HV_FIELD(desc))

// ---- checks of what was read ------------------------------------------------------

namespace {

// Builds the message for a number out of range. An ipk of 5 in a table of three columns gives
// "invalid value: ipk 5, expected a column position below 3 in struct Table".
std::string refusal(std::string_view member, std::size_t found, std::string_view expected, std::string_view record)
{
    return "invalid value: " + std::string(member) + " " + std::to_string(found) + ", expected " + std::string(expected) + " in struct "
        + std::string(record);
}

std::string positions_below(std::size_t count) { return "a column position below " + std::to_string(count); }

// Whether the text's first statement is of that kind.
const Stmt* first_statement(const std::vector<Stmt>& statements, Stmt::Kind kind)
{
    // Null also for a text that holds no statement. The pointer refers into the caller's vector
    // and lasts no longer than that.
    return !statements.empty() && statements.front().kind() == kind ? &statements.front() : nullptr;
}

// Returns the refusal message, or nothing when the text is acceptable; the other checks follow the
// same convention. Only the kind of the first statement is tested: names and columns in the text
// are not compared with the record's fields.
std::optional<std::string> check_sql(std::string_view text, Stmt::Kind kind, std::string_view statement, std::string_view record)
{
    auto parsed = parse(text);
    if (!parsed || !first_statement(*parsed, kind))
        return "invalid value: sql " + json::describe_string(text) + ", expected the text of a " + std::string(statement)
            + " statement in struct " + std::string(record);
    // The result of as is null for other kinds, so this concerns index texts alone. It mirrors the
    // refusal in create_index, so a partial index cannot enter the state through JSON either.
    if (auto* index = parsed->front().as<CreateIndex>(); index && index->where)
        return "invalid value: sql " + json::describe_string(text) + ", expected an index without WHERE (partial indexes are not supported by this engine) in struct Index";
    return std::nullopt;
}

// Columns are referred to by position, so each position tested here must lie below the column
// count; in a table without columns any position is refused. The parse of the CREATE text comes
// last, once the cheaper tests have passed.
std::optional<std::string> check_table(const Table& t)
{
    std::size_t width = t.columns.size();
    if (t.ipk && *t.ipk >= width)
        return refusal("ipk", *t.ipk, positions_below(width), "Table");
    // A composite key lists several positions, and the first one out of range is the one reported.
    for (std::size_t p : t.primary_key) {
        if (p >= width)
            return refusal("primary_key", p, positions_below(width), "Table");
    }
    for (const ForeignKey& fk : t.foreign_keys) {
        // These are the positions in this table; the parent's columns are not checked here.
        for (std::size_t p : fk.columns) {
            if (p >= width)
                return refusal("foreign key column", p, positions_below(width), "Table");
        }
    }
    std::optional<std::string> wide;
    // Rows shorter than the table are accepted and only surplus values are refused. The walk
    // visits every row, so the first message is kept and later rows are skipped; as rowids ascend,
    // it names the lowest offending one.
    t.rows.for_each([&](std::int64_t id, const Row& row) {
        if (!wide && row.size() > width)
            wide = "invalid value: row " + std::to_string(id) + " of " + std::to_string(row.size()) + " values, expected at most "
                + std::to_string(width) + " values in struct Table";
    });
    if (wide)
        return wide;
    return check_sql(t.sql, Stmt::Kind::CreateTable, "CREATE TABLE", "Table");
}

std::optional<std::string> check_index(const Index& index)
{
    // An entry holds one value for each indexed column and one more, so an index on two columns
    // must have entries of exactly three values. Unlike table rows, shorter entries are refused
    // too.
    std::size_t width = index.columns.size() + 1;
    std::optional<std::string> bad;
    index.entries.for_each([&](const Key& key, NoValue) {
        if (!bad && key.values.size() != width)
            bad = refusal("entry of length", key.values.size(), "entries of " + std::to_string(width) + " values", "Index");
    });
    if (bad)
        return bad;
    // The text is optional, and an index without one is accepted on its entries alone.
    if (index.sql)
        return check_sql(*index.sql, Stmt::Kind::CreateIndex, "CREATE INDEX", "Index");
    return std::nullopt;
}

// Holds the checks that need two records at once. While a single index is being read its table is
// not at hand, so its column positions can be compared with the table's width only here, after the
// whole state has been read.
std::optional<std::string> check_state(const State& state)
{
    for (auto& [key, index] : state.indexes) {
        // The index's table field is used as a map key as it stands, so it must hold the form
        // create_index stores, not the name as the user wrote it.
        auto table = state.tables.find(index->table);
        if (table == state.tables.end())
            return "invalid value: index " + json::describe_string(index->name) + " on " + json::describe_string(index->table)
                + ", expected an index of a table of the state in struct State";
        std::size_t width = table->second->columns.size();
        for (const IndexColumn& c : index->columns) {
            if (c.column >= width)
                return refusal("index column", c.column, positions_below(width), "Index");
        }
    }
    return std::nullopt;
}

// The hooks of a record checked once read: the layer reads it, then `check` may refuse.
template <typename T, typename R, std::optional<std::string> (*Check)(const T&)>
struct Checked {
    // The record is filled completely before Check runs, so a check may compare any two fields
    // whatever their order in the input. On a refusal v already holds the rejected values and must
    // not be used.
    static void read(json::TextReader& r, T& v, const R& record)
    {
        json::read_record(r, v, record);
        if (auto message = Check(v))
            r.fail_here(std::move(*message));
    }
    static void read(json::ValueReader j, T& v, const R& record)
    {
        json::read_record(j, v, record);
        // The same check as for text, but a parsed value has no reading position, so the failure
        // goes through json::fail.
        if (auto message = Check(v))
            json::fail(std::move(*message));
    }
};

// A view has no positions or widths to compare, so its text is the only thing checked.
std::optional<std::string> check_view(const View& v) { return check_sql(v.sql, Stmt::Kind::CreateView, "CREATE VIEW", "View"); }

std::optional<std::string> check_trigger(const Trigger& t)
{
    // The table or view the trigger belongs to is not looked up, neither here nor in check_state.
    return check_sql(t.sql, Stmt::Kind::CreateTrigger, "CREATE TRIGGER", "Trigger");
}

} // namespace

// The record declaration of a type checked once read; its equality is declared apart.
#define HV_SQL_CHECKED_RECORD(Type, Check, ...)                                                                 \
    [[maybe_unused]] static const auto& hv_json_record_of(const Type*)                                          \
    {                                                                                                           \
        static const auto record = [] {                                                                         \
            using namespace ::hv::json::declare;                                                                \
            using hv_json_self [[maybe_unused]] = Type;                                                         \
            return ::hv::json::make_record<Type>(#Type, "struct", __VA_ARGS__);                                 \
        }();                                                                                                    \
        return record;                                                                                          \
    }                                                                                                           \
    void json_write(json::Writer& w, const Type& v) { json::write_record(w, v, hv_json_record_of(&v)); }        \
    void json_read(json::TextReader& r, Type& v)                                                                \
    {                                                                                                           \
        Checked<Type, std::decay_t<decltype(hv_json_record_of(&v))>, Check>::read(r, v, hv_json_record_of(&v)); \
    }                                                                                                           \
    void json_read_value(json::ValueReader j, Type& v)                                                          \
    {                                                                                                           \
        Checked<Type, std::decay_t<decltype(hv_json_record_of(&v))>, Check>::read(j, v, hv_json_record_of(&v)); \
    }                                                                                                           \
    json::Value json_value(const Type& v) { return json::record_value(v, hv_json_record_of(&v)); }

// Reading a Table runs check_table on the finished record. Since every record type below is
// checked in its own read, check_state can take each table and index as already consistent in
// itself.
HV_SQL_CHECKED_RECORD(Table, check_table,
    HV_FIELD(name),
    HV_FIELD(sql),
    HV_FIELD(columns),
    HV_FIELD(ipk).required_in_array(),
    HV_FIELD(autoincrement),
    HV_FIELD(primary_key),
    HV_FIELD(checks),
    HV_FIELD(foreign_keys),
    HV_FIELD(rows),
    HV_FIELD(temp),
    HV_FIELD(ordinal),
    HV_FIELD(without_rowid).or_default(),
    HV_FIELD(pk_order).or_default())

HV_SQL_CHECKED_RECORD(Index, check_index,
    HV_FIELD(name),
    HV_FIELD(table),
    HV_FIELD(columns),
    HV_FIELD(unique),
    HV_FIELD(origin),
    HV_FIELD(sql).required_in_array(),
    HV_FIELD(ordinal),
    HV_FIELD(entries))

HV_SQL_CHECKED_RECORD(View, check_view,
    HV_FIELD(name),
    HV_FIELD(sql),
    HV_FIELD(select),
    HV_FIELD(columns),
    HV_FIELD(ordinal))

HV_SQL_CHECKED_RECORD(Trigger, check_trigger,
    HV_FIELD(name),
    HV_FIELD(table),
    HV_FIELD(sql),
    HV_FIELD(ordinal),
    HV_FIELD(temp))

HV_SQL_CHECKED_RECORD(State, check_state,
    HV_FIELD(tables),
    HV_FIELD(indexes),
    HV_FIELD(views),
    HV_FIELD(triggers).or_default(),
    HV_FIELD(next_ordinal),
    HV_FIELD(user_version),
    HV_FIELD(foreign_keys),
    HV_FIELD(schema_cookie),
    HV_FIELD(change_counter))

bool operator==(const Table& a, const Table& b) { return json::records_equal(a, b, hv_json_record_of(&a)); }
// The pointer passed to hv_json_record_of is not read; its type alone selects the declaration.
// Comparison follows the declared fields, so two indexes that differ only in ordinal are unequal.
bool operator==(const Index& a, const Index& b) { return json::records_equal(a, b, hv_json_record_of(&a)); }
bool operator==(const View& a, const View& b) { return json::records_equal(a, b, hv_json_record_of(&a)); }
bool operator==(const Trigger& a, const Trigger& b) { return json::records_equal(a, b, hv_json_record_of(&a)); }

// The counters first, then the maps; a table or index both sides share is equal unseen.
bool operator==(const State& a, const State& b)
{
    // Written out by hand instead of through the record, so a field added to the State declaration
    // needs a term here as well, or states differing only in that field would compare equal.
    // Evaluation stops at the first difference, which spares the maps when a counter already
    // differs.
    return a.next_ordinal == b.next_ordinal && a.user_version == b.user_version && a.foreign_keys == b.foreign_keys
        && a.schema_cookie == b.schema_cookie && a.change_counter == b.change_counter && a.tables == b.tables
        && a.indexes == b.indexes && a.views == b.views && a.triggers == b.triggers;
}

std::string to_json(const State& state) { return json::to_text(state); }

// Feeds the JSON form to the digest piece by piece, without building the whole text first. The
// fingerprint therefore depends on the field names, their order and the enumeration tags: a change
// to any of them changes the fingerprint of an unchanged state.
void write_fingerprint(Digest& digest, const State& state)
{
    protocol::DigestSink sink(digest);
    json::Writer writer(sink);
    json_write(writer, state);
    // The writer may still hold output of its own; without this call the end of the text could be
    // absent from the digest.
    writer.flush();
}

// The inverse of to_json. Parsing runs the checks of every nested record and then check_state, so
// a returned state has passed all of them; otherwise the caller gets the message as text and no
// state.
std::expected<State, std::string> state_from_json(std::string_view text)
{
    auto state = json::from_text<State>(text);
    if (!state)
        return std::unexpected(state.error().display());
    return std::move(*state);
}

} // namespace hv::sql
