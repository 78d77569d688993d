// Python's sqlite3 module as the black-box peer of the file format: files it writes
// read here to the same rows and schema, and images written here open there, pass its
// integrity check and give back the same rows.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>

#include "database_support.hpp"
#include "hv/sql/database.hpp"
#include "hv/sql/file.hpp"
#include "hv/sql/parser.hpp"
#include "hv/sql/schema_listing.hpp"
#include "peer.hpp"
#include "schema_support.hpp"
#include "support.hpp"

namespace {

using namespace hv::sql;
using sqltest::B;
using sqltest::I;
using sqltest::R;
using sqltest::T;

// Values in one text form on both sides: N, I:<n>, R:<64 bits in hex>, T:<hex>, B:<hex>.
const std::string python_values = std::string(peer::python_encode) + R"py(

def describe(db):
    out = []
    for kind, name, tbl, sql in db.execute('SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY rowid'):
        out.append('S|%s|%s|%s|%s' % (kind, name, tbl, '-' if sql is None else sql.encode().hex()))
    tables = [r[0] for r in db.execute("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name")]
    for t in tables:
        try:
            rows = db.execute('SELECT rowid, * FROM "%s" ORDER BY rowid' % t).fetchall()
            out += ['R|%s|%d|%s' % (t, r[0], ','.join(enc(v) for v in r[1:])) for r in rows]
        except sqlite3.OperationalError:
            rows = db.execute('SELECT * FROM "%s"' % t).fetchall()
            out += sorted('R|%s|-|%s' % (t, ','.join(enc(v) for v in r)) for r in rows)
    return out
)py";

using peer::encode;
using peer::hex_of;

// The same description of a state: its schema listing, then every table's rows, by
// table name, each in rowid order (the rows of a WITHOUT ROWID table sorted as text).
std::vector<std::string> describe(const State& state)
{
    std::vector<std::string> out;
    for (const SchemaEntry& e : schema(state))
        out.push_back("S|" + e.kind + "|" + e.name + "|" + e.tbl_name + "|" + (e.sql ? hex_of(*e.sql) : "-"));
    std::vector<const Table*> tables;
    for (auto& [key, table] : state.tables)
        tables.push_back(&*table);
    std::sort(tables.begin(), tables.end(), [](const Table* a, const Table* b) { return a->name < b->name; });
    for (const Table* t : tables) {
        std::size_t first = out.size();
        for (std::int64_t id : t->scan_ids()) {
            Row row = t->full_row(id, *t->rows.find(id));
            std::string values;
            for (const Value& v : row)
                values += (values.empty() ? "" : ",") + encode(v);
            out.push_back("R|" + t->name + "|" + (t->without_rowid ? "-" : std::to_string(id)) + "|" + values);
        }
        if (t->without_rowid)
            std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    }
    return out;
}

// Two descriptions line by line; the first difference is reported.
void expect_same(const std::vector<std::string>& ours, const std::vector<std::string>& theirs)
{
    for (std::size_t i = 0; i < std::max(ours.size(), theirs.size()); ++i) {
        std::string a = i < ours.size() ? ours[i] : "(none)";
        std::string b = i < theirs.size() ? theirs[i] : "(none)";
        if (a != b) {
            ADD_FAILURE() << "line " << i << " of " << ours.size() << "/" << theirs.size() << "\n ours:   " << a.substr(0, 300) << "\n theirs: " << b.substr(0, 300);
            return;
        }
    }
}

hv::Bytes from_hex(const std::string& hex)
{
    hv::Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// A database that Python writes from the SQL script (its page size first), given as
// its image and its description.
struct PeerFile {
    hv::Bytes image;
    int free_pages = 0;
    std::vector<std::string> description;
};

PeerFile python_file(int page_size, const std::string& script)
{
    std::string program = std::string(python_values) + R"py(
page_size = int(sys.stdin.readline())
script = sys.stdin.read()
fd, path = tempfile.mkstemp(suffix='.db')
os.close(fd)
os.remove(path)
db = sqlite3.connect(path)
db.execute('PRAGMA page_size=%d' % page_size)
db.executescript(script)
db.commit()
lines = describe(db)
free = db.execute('PRAGMA freelist_count').fetchone()[0]
db.close()
data = open(path, 'rb').read()
os.remove(path)
print(data.hex())
print(free)
print('\n'.join(lines))
)py";
    auto lines = peer::lines(peer::python(program, std::to_string(page_size) + "\n" + script));
    if (lines.size() < 2) {
        ADD_FAILURE() << "the peer wrote nothing";
        return {};
    }
    PeerFile file { from_hex(lines[0]), std::stoi(lines[1]), {} };
    file.description.assign(lines.begin() + 2, lines.end());
    return file;
}

// What Python finds in an image written here: its integrity check, then its description.
std::vector<std::string> python_reads(const hv::Bytes& image)
{
    std::string program = std::string(python_values) + R"py(
data = bytes.fromhex(sys.stdin.read())
fd, path = tempfile.mkstemp(suffix='.db')
os.write(fd, data)
os.close(fd)
db = sqlite3.connect(path)
print(db.execute('PRAGMA integrity_check').fetchall()[0][0])
lines = describe(db)
db.close()
os.remove(path)
print('\n'.join(lines))
)py";
    return peer::lines(peer::python(program, hex_of(std::string(image.begin(), image.end()))));
}

const char* rich_script = R"sql(
CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT UNIQUE, score REAL, data BLOB, note);
CREATE INDEX t_nc ON t(name COLLATE NOCASE DESC, score);
CREATE TABLE w(k TEXT, n INTEGER, v, PRIMARY KEY(k, n DESC)) WITHOUT ROWID;
CREATE INDEX w_v ON w(v DESC);
CREATE TABLE a(id INTEGER PRIMARY KEY AUTOINCREMENT, x);
CREATE VIEW tv AS SELECT id, name FROM t WHERE score > 1;
CREATE TRIGGER a_log AFTER INSERT ON a BEGIN INSERT INTO t(name) VALUES ('trig' || new.id); END;
CREATE TRIGGER tv_ins INSTEAD OF INSERT ON tv BEGIN SELECT 1; END;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)
INSERT INTO t(id, name, score, data, note)
SELECT i * 3 - 600, 'Name' || i, CASE WHEN i % 2 THEN i ELSE i / 4.0 END, CAST(printf('%.*c', i % 50, 'b') AS BLOB),
       CASE i % 5 WHEN 0 THEN NULL WHEN 1 THEN i WHEN 2 THEN i * 0.5 WHEN 3 THEN 'n' || i ELSE x'00ff' END FROM n;
INSERT INTO t(name, data, note) VALUES ('long', zeroblob(10000), printf('%.10000c', 'x'));
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
INSERT INTO w SELECT 'k' || (i % 37), i, printf('%.*c', i % 200, 'v') FROM n;
INSERT INTO a(x) VALUES (1), (2), (3);
DELETE FROM a WHERE x = 2;
DELETE FROM t WHERE id % 7 = 0;
DELETE FROM w WHERE n % 5 = 0;
INSERT INTO t(name, data, note) VALUES ('gone', zeroblob(300000), printf('%.30000c', 'y'));
DELETE FROM t WHERE name = 'gone';
)sql";

TEST(FilePeer, ReadsWhatPythonWrites)
{
    for (int page_size : { 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536 }) {
        SCOPED_TRACE(page_size);
        PeerFile file = python_file(page_size, rich_script);
        ASSERT_FALSE(file.image.empty());
        EXPECT_GT(file.free_pages, 0); // the deletions left pages on the freelist
        auto state = file::read(file.image);
        ASSERT_TRUE(state.has_value()) << state.error().message;
        expect_same(describe(*state), file.description);

        // Read, write and read again: the same state.
        auto image = file::write(*state);
        ASSERT_TRUE(image.has_value());
        auto again = file::read(*image);
        ASSERT_TRUE(again.has_value()) << again.error().message;
        EXPECT_TRUE(*again == *state);

        // Its JSON form passes the reader's checks and reads back equal.
        auto from_json = state_from_json(to_json(*state));
        ASSERT_TRUE(from_json.has_value()) << from_json.error();
        EXPECT_TRUE(*from_json == *state);
    }
}

TEST(FilePeer, RefusesWhatThisEngineDoesNotHold)
{
    const std::pair<const char*, std::string> cases[] = {
        { "CREATE TABLE t(a, b); CREATE INDEX p ON t(a) WHERE b > 0;", "partial indexes are not supported by this engine" },
        { "CREATE TABLE t(a, b); CREATE INDEX e ON t(a + b);", parse("CREATE INDEX e ON t(a + b)").error().message },
        { "CREATE TABLE t(a, b AS (a * 2));", "generated columns are not supported by this engine" },
    };
    for (auto& [script, message] : cases) {
        SCOPED_TRACE(script);
        PeerFile file = python_file(4096, script);
        auto state = file::read(file.image);
        ASSERT_FALSE(state.has_value());
        EXPECT_EQ(state.error().message, message);
        EXPECT_EQ(state.error().code, 1);
    }
}

// The state written here passes Python's integrity check and reads there and here to the
// same rows; `back` is what this reader made of it.
void expect_python_reads(const State& state, State& back)
{
    auto image = file::write(state);
    ASSERT_TRUE(image.has_value());
    auto seen = python_reads(*image);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], "ok");
    std::vector<std::string> rest(seen.begin() + 1, seen.end());
    expect_same(describe(state), rest);
    auto read_back = file::read(*image);
    ASSERT_TRUE(read_back.has_value()) << read_back.error().message;
    expect_same(describe(*read_back), rest);
    back = std::move(*read_back);
}

void expect_python_reads(const State& state)
{
    State back;
    expect_python_reads(state, back);
}

TEST(FilePeer, PythonReadsWhatIsWrittenHere)
{
    // The leaf boundary: 4088 bytes of cells fit one leaf, 4089 do not.
    for (unsigned bytes : { 4072u, 4073u }) {
        SCOPED_TRACE(bytes);
        State s = sqltest::state_of("CREATE TABLE t(a)");
        sqltest::put_row(s, "t", 1, { B(std::string(2000, 'a')) });
        sqltest::put_row(s, "t", 2, { B(std::string(bytes - 2000, 'b')) });
        expect_python_reads(s);
    }

    // A schema that gives page 1 no cells.
    State wide;
    sqltest::create(wide, "CREATE TABLE t(" + std::string(3960, 'c') + ")");
    expect_python_reads(wide);

    // Every kind of object, with collations, directions, spilled payloads and reals.
    State mixed = sqltest::state_of("CREATE TABLE t(id INTEGER PRIMARY KEY, n TEXT COLLATE NOCASE UNIQUE, r REAL, b);"
                                    "CREATE INDEX t_r ON t(r DESC, b); CREATE TABLE w(k, v, PRIMARY KEY(v DESC, k)) WITHOUT ROWID;"
                                    "CREATE INDEX w_k ON w(k COLLATE RTRIM); CREATE VIEW v AS SELECT n FROM t;"
                                    "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END");
    for (int i = 0; i < 300; ++i) {
        sqltest::put_row(mixed, "t", i * 5 - 700,
            { Value(), T((i % 2 ? "Name" : "nAME") + std::to_string(i)), R(i * 0.25), i % 3 ? B(std::string(static_cast<std::size_t>(i * 17), 'z')) : I(i) });
        sqltest::put_row(mixed, "w", i, { T("k" + std::to_string(i % 10) + std::string(static_cast<std::size_t>(i % 3), ' ')), I(i * 7 % 301) });
    }
    sqltest::put_row(mixed, "t", 9999, { Value(), T("big"), R(-0.0), T(std::string(12000, 'q')) });
    expect_python_reads(mixed);
}

// Every kind of object created under a main. prefix (in any case, with blanks and a
// comment after the dot): the peer stores its texts without the prefix, a trigger's
// table keeping its own. The same script run here gives the same texts and rows, its
// file opens there with a clean integrity check, and the peer's file reads here.
TEST(FilePeer, NamesWithASchemaPrefix)
{
    const char* script = R"sql(
CREATE TABLE main.t(id INTEGER PRIMARY KEY, a TEXT, b);
CREATE TABLE MAIN."odd name"(x UNIQUE);
CREATE TABLE IF NOT EXISTS main . /* c */ w(k PRIMARY KEY, v) WITHOUT ROWID;
CREATE INDEX main.t_a ON t(a);
CREATE UNIQUE INDEX IF NOT EXISTS Main.t_b ON t(b DESC);
CREATE VIEW main.v AS SELECT a FROM main.t;
CREATE VIEW IF NOT EXISTS main.[v 2](c) AS SELECT x FROM "odd name";
CREATE TRIGGER main.tr AFTER INSERT ON main.t BEGIN INSERT INTO w VALUES (new.id, new.a); END;
CREATE TRIGGER IF NOT EXISTS main.tv INSTEAD OF INSERT ON main.v BEGIN SELECT 1; END;
INSERT INTO t(a, b) VALUES ('x', 1), ('y', 2), (NULL, 3);
INSERT INTO "odd name" VALUES (1), ('two');
)sql";
    PeerFile file = python_file(4096, script);
    ASSERT_FALSE(file.image.empty());
    auto theirs = file::read(file.image);
    ASSERT_TRUE(theirs.has_value()) << theirs.error().message;
    expect_same(describe(*theirs), file.description);

    Database db;
    sqltest::exec(db, script);
    EXPECT_EQ(db.state.tables.at("w")->sql, "CREATE TABLE w(k PRIMARY KEY, v) WITHOUT ROWID");
    expect_same(describe(db.state), file.description);
    expect_python_reads(db.state);
}

TEST(FilePeer, DeepTrees)
{
    State s = sqltest::state_of("CREATE TABLE big(id INTEGER PRIMARY KEY, k TEXT, v); CREATE INDEX big_k ON big(k);"
                                "CREATE TABLE w(k TEXT PRIMARY KEY, v) WITHOUT ROWID; CREATE INDEX w_v ON w(v)");
    std::vector<std::pair<std::int64_t, Row>> big, w;
    for (int i = 1; i <= 200000; ++i) {
        big.emplace_back(i, Row { Value(), T("key" + std::to_string(i * 7919 % 200000)), I(i % 1000) });
        if (i <= 50000)
            w.emplace_back(i, Row { T("w" + std::to_string(i * 31 % 50000)), R(i * 0.5) });
    }
    s.tables.at("big").make_mut().rows = Rows::from_sorted(big);
    s.tables.at("w").make_mut().rows = Rows::from_sorted(w);
    for (auto& [name, index] : s.indexes)
        index.make_mut().rebuild(*s.tables.at(index->table));

    State back;
    expect_python_reads(s, back);
    EXPECT_TRUE(back.tables.at("big")->rows == s.tables.at("big")->rows);
    EXPECT_TRUE(back.indexes.at("big_k")->entries == s.indexes.at("big_k")->entries);
}

} // namespace
