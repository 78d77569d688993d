#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>

#include "hv/sql/file.hpp"
#include "schema_support.hpp"
#include "support.hpp"

namespace {

using namespace hv::sql;
using namespace hv::sql::file;
using sqltest::B;
using sqltest::I;
using sqltest::R;
using sqltest::T;

hv::Bytes varint(std::uint64_t v)
{
    hv::Bytes out;
    put_varint(v, out);
    return out;
}

std::uint32_t u32_at(const hv::Bytes& image, std::size_t at)
{
    return (std::uint32_t(image[at]) << 24) | (std::uint32_t(image[at + 1]) << 16) | (std::uint32_t(image[at + 2]) << 8) | image[at + 3];
}

hv::Bytes image_of(const State& state)
{
    auto image = write(state);
    EXPECT_TRUE(image.has_value());
    return image ? *image : hv::Bytes {};
}

// ---- varints and records ------------------------------------------------------------

TEST(FileFormat, Varints)
{
    const std::pair<std::uint64_t, std::size_t> cases[] = {
        { 0, 1 }, { 127, 1 }, { 128, 2 }, { 16383, 2 }, { 16384, 3 }, { (std::uint64_t(1) << 56) - 1, 8 },
        { std::uint64_t(1) << 56, 9 }, { ~std::uint64_t(0), 9 },
    };
    for (auto [value, length] : cases) {
        SCOPED_TRACE(value);
        hv::Bytes bytes = varint(value);
        EXPECT_EQ(bytes.size(), length);
        auto back = get_varint(bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->first, value);
        EXPECT_EQ(back->second, length);
        EXPECT_FALSE(get_varint(std::span(bytes).first(length - 1)).has_value());
    }
    EXPECT_EQ(varint(128), (hv::Bytes { 0x81, 0x00 }));
    EXPECT_EQ(varint(static_cast<std::uint64_t>(std::int64_t(-1))), hv::Bytes(9, 0xFF));
}

TEST(FileFormat, SerialTypes)
{
    const std::pair<Value, std::uint8_t> cases[] = {
        { I(0), 8 }, { I(1), 9 }, { I(-1), 1 }, { I(2), 1 }, { I(127), 1 }, { I(128), 2 }, { I(-128), 1 }, { I(-129), 2 },
        { I(8388607), 3 }, { I(8388608), 4 }, { I(-8388608), 3 }, { I(2147483648), 5 }, { I(140737488355327), 5 },
        { I(140737488355328), 6 }, { R(2.0), 7 }, { Value(), 0 }, { T(""), 13 }, { B(""), 12 }, { T("x"), 15 },
    };
    for (auto& [value, type] : cases) {
        SCOPED_TRACE(value.quoted());
        hv::Bytes record = encode_record({ value });
        EXPECT_EQ(record[1], type);
        EXPECT_EQ(*decode_record(record), Row { value });
    }
    EXPECT_EQ(encode_record({}), hv::Bytes { 1 });
    EXPECT_EQ(encode_record({ I(2147483648) }).size(), 2u + 6u);
}

TEST(FileFormat, RecordFaultsAndLenientBodies)
{
    auto nan = encode_record({ R(0.0) });
    std::uint64_t bits = 0x7FF8000000000001;
    for (int i = 0; i < 8; ++i)
        nan[2 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    EXPECT_EQ(*decode_record(nan), Row { Value() });
    EXPECT_EQ(*decode_record(hv::Bytes { 3, 17, 9, 'a', 0xFF, 'z' }), (Row { T("a\xEF\xBF\xBD"), I(1) }));
    EXPECT_EQ(*decode_record(hv::Bytes { 2, 9, 'x', 'y' }), Row { I(1) }); // bytes behind the values

    const hv::Bytes faults[] = {
        {},                 // no header
        { 5, 1 },           // header past the payload
        { 2, 10 },          // reserved serial type
        { 2, 11 },          // reserved serial type
        { 3, 0x81 },        // serial type cut off... by the header end
        { 2, 6, 1, 2 },     // an integer past the payload
        { 2, 0xFF },        // unreadable serial type varint
    };
    for (const hv::Bytes& payload : faults) {
        auto r = decode_record(payload);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message, "database disk image is malformed");
        EXPECT_EQ(r.error().code, 11);
    }
}

TEST(FileFormat, LocalSizesAndSpill)
{
    const std::tuple<std::size_t, bool, std::size_t> cases[] = {
        { 4061, false, 4061 }, { 4062, false, 489 }, { 1002, true, 1002 }, { 1003, true, 489 }, { 10000, false, 1816 }, { 5000, false, 908 },
    };
    for (auto [payload, index, local] : cases) {
        SCOPED_TRACE(payload);
        EXPECT_EQ(local_size(page_size, payload, index), local);
    }

    PageList pages;
    pages.append();
    hv::Bytes payload(10000);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i * 7);
    hv::Bytes cell = spill(pages, payload, false);
    ASSERT_EQ(cell.size(), 1816u + 4u);
    EXPECT_EQ(pages.count(), 3u);
    EXPECT_EQ(u32_at(cell, 1816), 2u);
    EXPECT_EQ(u32_at(pages.pages()[1], 0), 3u);
    EXPECT_EQ(u32_at(pages.pages()[2], 0), 0u);
    EXPECT_EQ(std::memcmp(pages.pages()[2].data() + 4, payload.data() + 1816 + 4092, 4092), 0);

    hv::Bytes empty_page = page(table_leaf, {}, false, 0, 0);
    EXPECT_EQ(hv::Bytes(empty_page.begin(), empty_page.begin() + 8), (hv::Bytes { 13, 0, 0, 0, 0, 0x10, 0, 0 }));
}

// ---- the writer -----------------------------------------------------------------------

TEST(FileWriter, ExactImages)
{
    hv::Bytes empty = image_of(State {});
    ASSERT_EQ(empty.size(), 4096u);
    EXPECT_EQ(std::string(empty.begin(), empty.begin() + 16), std::string("SQLite format 3\0", 16));
    for (std::size_t at : { 24, 28, 40, 92 })
        EXPECT_EQ(u32_at(empty, at), 1u) << at;
    EXPECT_EQ(u32_at(empty, 44), 4u);
    EXPECT_EQ(u32_at(empty, 96), 3045001u);
    EXPECT_EQ(hv::Bytes(empty.begin() + 100, empty.begin() + 108), (hv::Bytes { 13, 0, 0, 0, 0, 0x10, 0, 0 }));

    State one = sqltest::state_of("CREATE TABLE t(a)");
    EXPECT_EQ(image_of(one).size(), 8192u);
    sqltest::put_row(one, "t", 1, { T("x") });
    one.user_version = -1;
    hv::Bytes image = image_of(one);
    ASSERT_EQ(image.size(), 8192u);
    hv::Bytes page2(image.begin() + 4096, image.end());
    hv::Bytes expected(4096, 0);
    const std::uint8_t head[] = { 0x0D, 0, 0, 0, 1, 0x0F, 0xFB, 0, 0x0F, 0xFB };
    std::memcpy(expected.data(), head, sizeof head);
    const std::uint8_t cell[] = { 3, 1, 2, 0x0F, 'x' };
    std::memcpy(expected.data() + 4091, cell, sizeof cell);
    EXPECT_EQ(page2, expected);
    EXPECT_EQ(u32_at(image, 60), 0xFFFFFFFFu);
}

TEST(FileWriter, LeafBoundaryAndSchemaOnlyRoot)
{
    // A blob of n bytes (n >= 60) makes a record of n + 3 bytes and a cell of n + 6
    // (two bytes of payload length, one of rowid), n + 8 with its pointer: two rows of
    // 4072 blob bytes in all fill a leaf's 4088 bytes exactly.
    for (auto [bytes, pages] : { std::pair { 4072u, 2u }, std::pair { 4073u, 4u } }) {
        SCOPED_TRACE(bytes);
        State s = sqltest::state_of("CREATE TABLE t(a)");
        sqltest::put_row(s, "t", 1, { B(std::string(2000, 'a')) });
        sqltest::put_row(s, "t", 2, { B(std::string(bytes - 2000, 'b')) });
        hv::Bytes image = image_of(s);
        EXPECT_EQ(image.size() / 4096, pages);
        auto back = read(image);
        ASSERT_TRUE(back.has_value()) << back.error().message;
        EXPECT_TRUE(back->tables.at("t")->rows == s.tables.at("t")->rows);
    }

    // Schema records over 3988 bytes: page 1 is an interior page without cells whose
    // right-most child is the schema leaf, placed after every other page.
    State big;
    std::string column(3960, 'c');
    sqltest::create(big, "CREATE TABLE t(" + column + ")");
    hv::Bytes image = image_of(big);
    ASSERT_EQ(image.size(), 3u * 4096u);
    EXPECT_EQ(image[100], 5);
    EXPECT_EQ(image[103] * 256 + image[104], 0);
    EXPECT_EQ(u32_at(image, 108), 3u);
    EXPECT_EQ(image[2 * 4096], 13);
    auto back = read(image);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(back->tables.at("t")->columns[0].name, column);
}

TEST(FileWriter, OrderOverflowAndIndexes)
{
    State s = sqltest::state_of("CREATE TABLE b(x); CREATE TABLE a(v COLLATE NOCASE, d); CREATE INDEX ai ON a(v);"
                                "CREATE INDEX ad ON a(d DESC); CREATE VIEW vv AS SELECT 1; CREATE TEMP TABLE tt(z UNIQUE);"
                                "CREATE TABLE w(k PRIMARY KEY) WITHOUT ROWID");
    sqltest::put_row(s, "b", 1, { B(std::string(5000, 'z')) });
    sqltest::put_row(s, "a", 1, { T("B"), I(1) });
    sqltest::put_row(s, "a", 2, { T("a"), I(2) });
    sqltest::put_row(s, "a", 3, { T("a"), I(2) });
    Layout laid = layout(s);
    // b first: its overflow page (2), then its leaf (3); then a, ai, ad, w.
    EXPECT_EQ(laid.roots, (std::map<std::string, std::uint32_t> { { "b", 3 }, { "a", 4 }, { "ai", 5 }, { "ad", 6 }, { "w", 7 } }));
    EXPECT_EQ(laid.pages.count(), 7u);

    // Index records in key order: NOCASE puts 'a' before 'B', DESC puts 2 first, ties by rowid.
    auto records = [&](std::uint32_t root) {
        const hv::Bytes& p = laid.pages.pages()[root - 1];
        std::vector<Row> out;
        for (int i = 0; i < p[3] * 256 + p[4]; ++i) {
            std::size_t off = p[8 + 2 * i] * 256 + p[9 + 2 * i];
            out.push_back(*decode_record(std::span(p).subspan(off + 1, p[off])));
        }
        return out;
    };
    EXPECT_EQ(records(5), (std::vector<Row> { { T("a"), I(2) }, { T("a"), I(3) }, { T("B"), I(1) } }));
    EXPECT_EQ(records(6), (std::vector<Row> { { I(2), I(2) }, { I(2), I(3) }, { I(1), I(1) } }));
}

// An index of a WITHOUT ROWID table ends with the key columns it lacks; a key column it
// holds under another collation than the key's still counts as lacking (so peers that
// find rows through the index by the key's collation read a sound file).
TEST(FileWriter, WithoutRowidIndexRecordsEndWithTheKey)
{
    State s = sqltest::state_of("CREATE TABLE w(k, v, x, PRIMARY KEY(v DESC, k)) WITHOUT ROWID; CREATE INDEX same ON w(k DESC);"
                                "CREATE INDEX other ON w(k COLLATE NOCASE)");
    sqltest::put_row(s, "w", 1, { T("a"), I(1), I(5) });
    Layout laid = layout(s);
    auto only_record = [&](const char* index) {
        const hv::Bytes& p = laid.pages.pages()[laid.roots.at(index) - 1];
        std::size_t off = p[8] * 256 + p[9];
        return *decode_record(std::span(p).subspan(off + 1, p[off]));
    };
    EXPECT_EQ(only_record("same"), (Row { T("a"), I(1) }));
    EXPECT_EQ(only_record("other"), (Row { T("a"), I(1), T("a") }));
}

TEST(FileWriter, RefusesImagesPastTheLimit)
{
    State s = sqltest::state_of("CREATE TABLE t(a)");
    sqltest::put_row(s, "t", 1, { B(std::string(3 * 4092, 'x')) }); // page 1, three overflow pages, the leaf
    EXPECT_TRUE(write(s, 5).has_value());
    auto refused = write(s, 4);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "database or disk is full");
    EXPECT_EQ(refused.error().code, 13);
    EXPECT_EQ(layout(s, 4).roots.at("t"), 5u); // the layout still numbers every page
}

// ---- the reader -------------------------------------------------------------------------

TEST(FileReader, Headers)
{
    hv::Bytes good = image_of(sqltest::state_of("CREATE TABLE t(a)"));
    auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        hv::Bytes image = good;
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
        return image;
    };
    const std::pair<hv::Bytes, const char*> cases[] = {
        { hv::Bytes(good.begin(), good.begin() + 99), "file is not a database" },
        { with(3, { 'X' }), "file is not a database" },
        { with(16, { 1, 0 }), "file is not a database" },
        { with(16, { 3, 0xE8 }), "file is not a database" },
        { with(56, { 0, 0, 0, 2 }), "UTF-16 databases are not supported by this engine" },
        { with(56, { 0, 0, 0, 3 }), "UTF-16 databases are not supported by this engine" },
    };
    for (auto& [image, message] : cases) {
        SCOPED_TRACE(message);
        auto r = read(image);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message, message);
        EXPECT_EQ(r.error().code, std::string(message) == "file is not a database" ? 26 : 1);
    }
    EXPECT_TRUE(read(with(56, { 0, 0, 0, 0 })).has_value());
    // Page size 1 means 65536: this image is then too short for its page 1.
    EXPECT_EQ(read(with(16, { 0, 1 })).error().code, 11);

    hv::Bytes empty = image_of(State {});
    std::copy_n(std::begin({ 0xFF, 0xFF, 0xFF, 0xFF }), 4, empty.begin() + 60);
    std::copy_n(std::begin({ 0, 0, 0, 7 }), 4, empty.begin() + 40);
    std::copy_n(std::begin({ 0, 0, 0, 9 }), 4, empty.begin() + 24);
    State read_back = *read(empty);
    EXPECT_EQ(read_back.user_version, -1);
    EXPECT_EQ(read_back.schema_cookie, 7u);
    EXPECT_EQ(read_back.change_counter, 9u);
    EXPECT_EQ(read_back.next_ordinal, 1u);
}

// Images assembled page by page, to reach the faults a writer never makes.
struct Crafted {
    std::vector<hv::Bytes> pages;
    Crafted()
    {
        hv::Bytes image = image_of(sqltest::state_of("CREATE TABLE t(a)"));
        pages = { hv::Bytes(image.begin(), image.begin() + 4096) };
    }
    // A page of the given kind; its number.
    std::uint32_t add(std::uint8_t type, std::vector<hv::Bytes> cells, std::uint32_t right = 0)
    {
        pages.push_back(page(type, cells, type == table_interior || type == index_interior, right, 0));
        return static_cast<std::uint32_t>(pages.size());
    }
    static hv::Bytes child(std::uint32_t n) { return { std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n), 1 }; }
    hv::Bytes image() const
    {
        hv::Bytes out;
        for (auto& p : pages)
            out.insert(out.end(), p.begin(), p.end());
        std::uint32_t n = static_cast<std::uint32_t>(pages.size());
        for (int i = 0; i < 4; ++i)
            out[28 + i] = static_cast<std::uint8_t>(n >> (24 - 8 * i));
        return out;
    }
};

hv::Bytes leaf_cell(std::int64_t rowid, const hv::Bytes& payload, std::uint32_t overflow = 0, std::size_t length = 0)
{
    hv::Bytes cell = varint(length ? length : payload.size());
    hv::Bytes id = varint(static_cast<std::uint64_t>(rowid));
    cell.insert(cell.end(), id.begin(), id.end());
    cell.insert(cell.end(), payload.begin(), payload.end());
    if (overflow)
        for (int i = 0; i < 4; ++i)
            cell.push_back(static_cast<std::uint8_t>(overflow >> (24 - 8 * i)));
    return cell;
}

TEST(FileReader, StructuralFaultsAreRefusedQuickly)
{
    struct Case {
        const char* name;
        Crafted crafted;
    };
    std::vector<Case> cases;

    { // A page that is its own descendant.
        Crafted c;
        c.add(table_interior, { Crafted::child(2) }, 2);
        cases.push_back({ "own descendant", c });
    }
    { // A chain of interior pages 65 deep.
        Crafted c;
        for (std::uint32_t n = 2; n < 2 + 66; ++n)
            c.add(table_interior, {}, n + 1);
        c.add(table_leaf, {});
        cases.push_back({ "deeper than 64", c });
    }
    { // A child past the end.
        Crafted c;
        c.add(table_interior, {}, 99);
        cases.push_back({ "page past the end", c });
    }
    { // A stored serial type 10.
        Crafted c;
        c.add(table_leaf, { leaf_cell(1, { 2, 10 }) });
        cases.push_back({ "serial type 10", c });
    }
    { // An overflow chain that ends early.
        Crafted c;
        hv::Bytes local(489, 'a');
        c.add(table_leaf, { leaf_cell(1, local, 3, 9000) });
        hv::Bytes overflow(4096, 0);
        c.pages.push_back(overflow);
        cases.push_back({ "chain ends early", c });
    }
    { // An overflow page chained to itself, claiming a gigabyte.
        Crafted c;
        hv::Bytes local(100, 'a');
        std::size_t length = 1u << 30;
        std::size_t keep = local_size(4096, length, false);
        c.add(table_leaf, { leaf_cell(1, hv::Bytes(keep, 'a'), 3, length) });
        hv::Bytes overflow(4096, 0);
        overflow[3] = 3;
        c.pages.push_back(overflow);
        cases.push_back({ "looping chain", c });
    }
    { // An overflow page chained to itself within the image's size.
        Crafted c;
        std::size_t length = 4061 + 4092 * 2;
        std::size_t keep = local_size(4096, length, false);
        c.add(table_leaf, { leaf_cell(1, hv::Bytes(keep, 'a'), 3, length) });
        hv::Bytes overflow(4096, 0);
        overflow[3] = 3;
        c.pages.push_back(overflow);
        c.pages.push_back(hv::Bytes(4096, 0));
        c.pages.push_back(hv::Bytes(4096, 0));
        cases.push_back({ "chain revisits a page", c });
    }
    { // Cells that claim more bytes than their page holds.
        Crafted c;
        hv::Bytes cell = leaf_cell(1, hv::Bytes(3000, 0));
        hv::Bytes p = page(table_leaf, { cell }, false, 0, 0);
        p[4] = 3; // three pointers, the last two pointing at the first cell
        p[10] = p[8];
        p[11] = p[9];
        p[12] = p[8];
        p[13] = p[9];
        c.pages.push_back(p);
        cases.push_back({ "overlapping cells", c });
    }
    { // A root of the wrong page type.
        Crafted c;
        c.add(index_leaf, {});
        cases.push_back({ "wrong page type", c });
    }

    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto start = std::chrono::steady_clock::now();
        auto r = read(c.crafted.image());
        auto took = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message, "database disk image is malformed");
        EXPECT_EQ(r.error().code, 11);
        EXPECT_LT(took, std::chrono::milliseconds(200));
    }

    // The same assembly with a sound leaf reads.
    Crafted sound;
    sound.add(table_leaf, { leaf_cell(5, encode_record({ T("x") })) });
    auto r = read(sound.image());
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_EQ(*r->tables.at("t")->rows.find(5), Row { T("x") });
}

TEST(FileReader, RowsAsStored)
{
    State s = sqltest::state_of("CREATE TABLE t(id INTEGER PRIMARY KEY, r REAL, n DEFAULT 5, m DEFAULT -2.5, c DEFAULT CURRENT_TIMESTAMP);"
                                "CREATE TABLE w(a, b, c, PRIMARY KEY(b)) WITHOUT ROWID");
    hv::Bytes image = image_of(s);
    // Rows written by hand: a short record (as before ALTER TABLE ADD COLUMN), an
    // integer in the REAL column and a value stored for the rowid alias.
    Crafted c;
    c.pages = {};
    for (std::size_t at = 0; at < image.size(); at += 4096)
        c.pages.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(at), image.begin() + static_cast<std::ptrdiff_t>(at + 4096));
    c.pages[1] = page(table_leaf, { leaf_cell(1, encode_record({ I(99), I(3) })) }, false, 0, 0);
    std::vector<hv::Bytes> w_cells;
    for (const Row& r : { Row { I(1) }, Row { I(2), I(7), I(8) } }) {
        hv::Bytes rec = encode_record(r);
        hv::Bytes cell = varint(rec.size());
        cell.insert(cell.end(), rec.begin(), rec.end());
        w_cells.push_back(cell);
    }
    c.pages[2] = page(index_leaf, w_cells, false, 0, 0);
    auto back = read(c.image());
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back->tables.at("t")->rows.find(1), (Row { Value(), R(3.0), I(5), R(-2.5), Value() }));
    EXPECT_EQ(*back->tables.at("w")->rows.find(1), (Row { Value(), I(1), Value() }));
    EXPECT_EQ(*back->tables.at("w")->rows.find(2), (Row { I(7), I(2), I(8) }));
}

// Every truncation of a multi-page image and seeded random byte changes give a state
// or an error, never a crash or a hang.
TEST(FileReader, DamagedImagesNeverCrash)
{
    State s = sqltest::state_of("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT UNIQUE, b BLOB); CREATE INDEX i ON t(b);"
                                "CREATE TABLE w(k TEXT PRIMARY KEY, x) WITHOUT ROWID; CREATE VIEW v AS SELECT * FROM t;"
                                "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END");
    for (int i = 1; i <= 200; ++i)
        sqltest::put_row(s, "t", i, { Value(), T("v" + std::to_string(i)), B(std::string(static_cast<std::size_t>(i * 13 % 900), 'b')) });
    for (int i = 1; i <= 600; ++i)
        s.tables.at("w").make_mut().rows.insert(i, { T("key number " + std::to_string(i)), I(i) });
    sqltest::put_row(s, "t", 1000, { Value(), T("long"), B(std::string(9000, 'L')) });
    hv::Bytes image = image_of(s);
    ASSERT_GT(image.size(), 10u * 4096u);
    auto whole = read(image);
    ASSERT_TRUE(whole.has_value()) << whole.error().message;

    // Past the header only whole pages count, so every truncation behaves as one of
    // these: each length up to page 1 and its header, and both sides of every page end.
    std::vector<std::size_t> cuts;
    for (std::size_t n = 0; n <= 4096 + 100; ++n)
        cuts.push_back(n);
    for (std::size_t end = 2 * 4096; end <= image.size(); end += 4096) {
        cuts.push_back(end - 1);
        cuts.push_back(end);
    }
    std::size_t refused = 0;
    for (std::size_t cut : cuts) {
        auto r = read(std::span(image).first(cut));
        refused += !r.has_value();
    }
    EXPECT_EQ(refused, cuts.size() - 1); // only the whole image reads

    std::mt19937 rng(54);
    for (int round = 0; round < 10000; ++round) {
        hv::Bytes damaged = image;
        int changes = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < changes; ++k) {
            // Mostly b-tree headers and pointers, where damage reaches furthest.
            std::size_t page = rng() % (damaged.size() / 4096);
            std::size_t at = page * 4096 + (rng() % 3 == 0 ? rng() % 4096 : rng() % 64 + (page == 0 ? 100 : 0));
            damaged[at] = static_cast<std::uint8_t>(rng());
        }
        (void)read(damaged);
    }
}

} // namespace
