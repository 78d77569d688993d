// Python's sqlite3 as the reference model of data changes: seeded random sequences of
// INSERT (with OR clauses), UPDATE, DELETE, BEGIN, SAVEPOINT, ROLLBACK TO, RELEASE,
// COMMIT and ROLLBACK over tables with UNIQUE, NOT NULL and CHECK constraints. After
// every statement both sides report its success or error message, both tables' rows,
// changes(), total_changes() and last_insert_rowid(); the first difference of a
// sequence fails the test with the whole sequence. Behaviours that differ on purpose
// are kept out of the generator, each with its reason next to where it would be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "hv/sql/database.hpp"
#include "hv/sql/dml.hpp"
#include "hv/sql/file.hpp"
#include "peer.hpp"

namespace {

using namespace hv::sql;

constexpr const char* schema_sql = "CREATE TABLE t(id INTEGER PRIMARY KEY, a INTEGER NOT NULL, b TEXT UNIQUE, "
                                   "c INTEGER CHECK (c >= 0)); "
                                   "CREATE TABLE u(x UNIQUE, y NOT NULL DEFAULT 0, z CHECK (z <> 'bad'))";

constexpr const char* probes[] = {
    "SELECT rowid, * FROM t ORDER BY rowid",
    "SELECT rowid, * FROM u ORDER BY rowid",
    "SELECT changes(), total_changes(), last_insert_rowid()",
};

// A small deterministic generator (SplitMix64).
struct Random {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) { return items[below(static_cast<int>(N))]; }
};

std::string small_int(Random& r) { return r.below(8) == 0 ? "NULL" : std::to_string(r.below(6) - 1); }
std::string small_text(Random& r)
{
    const char* texts[] = { "NULL", "'p'", "'q'", "'r'", "'s'", "'bad'" };
    return r.pick(texts);
}
std::string conflict(Random& r)
{
    const char* clauses[] = { "", "", "OR ABORT ", "OR FAIL ", "OR IGNORE ", "OR REPLACE ", "OR ROLLBACK " };
    return r.pick(clauses);
}

std::string statement(Random& r)
{
    switch (r.below(14)) {
    case 0:
    case 1:
    case 2: {
        std::string sql = "INSERT " + conflict(r) + "INTO t(id, a, b, c) VALUES ";
        int rows = 1 + r.below(3);
        for (int i = 0; i < rows; ++i) {
            std::string id = r.below(2) ? "NULL" : std::to_string(1 + r.below(6));
            sql += (i ? ", (" : "(") + id + ", " + small_int(r) + ", " + small_text(r) + ", " + small_int(r) + ")";
        }
        return sql;
    }
    case 3: {
        std::string sql = (r.below(3) == 0 ? "REPLACE" : "INSERT " + conflict(r)) + " INTO u(x, z) VALUES ";
        int rows = 1 + r.below(3);
        for (int i = 0; i < rows; ++i)
            sql += (i ? ", (" : "(") + small_int(r) + ", " + small_text(r) + ")";
        return sql;
    }
    case 4: return "INSERT " + conflict(r) + "INTO u(x, y) VALUES (" + small_int(r) + ", " + small_int(r) + ")";
    case 5: {
        // No rowid goes below 0: a table whose rowids are all negative continues at 1
        // here, where the peer continues at the largest plus one.
        const char* sets[] = { "a = a + 1", "b = " , "c = c - 1", "id = id + 1", "id = abs(id - 3), b = NULL", "a = NULL",
            "c = c + 1, a = c" };
        std::string set = r.pick(sets);
        if (set == "b = ")
            set += small_text(r);
        const char* wheres[] = { "", " WHERE id = ", " WHERE a > ", " WHERE c IS NULL OR c < " };
        std::string where = r.pick(wheres);
        if (!where.empty())
            where += std::to_string(r.below(5));
        return "UPDATE " + conflict(r) + "t SET " + set + where;
    }
    case 6: {
        const char* sets[] = { "x = x + 1", "y = NULL", "z = 'bad'", "x = NULL", "rowid = rowid + 1" };
        return "UPDATE " + conflict(r) + "u SET " + r.pick(sets) + (r.below(2) ? " WHERE rowid = " + std::to_string(1 + r.below(4)) : "");
    }
    case 7: {
        const char* wheres[] = { "id = ", "a < ", "b = 'p' OR id = ", "c = " };
        return std::string("DELETE FROM t WHERE ") + r.pick(wheres) + std::to_string(r.below(5));
    }
    case 8: return "DELETE FROM u WHERE x = " + std::to_string(r.below(5));
    case 9: return r.below(2) ? "BEGIN" : "COMMIT";
    case 10: return std::string("SAVEPOINT s") + std::to_string(r.below(2));
    case 11: return std::string("ROLLBACK TO s") + std::to_string(r.below(2));
    case 12: return std::string("RELEASE s") + std::to_string(r.below(2));
    default: return "ROLLBACK";
    }
}

// One line per probe and statement, as both sides write it: "ok" or "E:<message>",
// then the probes' rows (`peer::encode_rows`). Both sides run each sequence on a fresh
// database made by the schema, with foreign keys enforced when asked.
void compare_sequences(const std::string& schema_sql, std::span<const char* const> probes,
    std::string (*statement)(Random&), std::uint64_t seed, int sequences, bool foreign_keys)
{
    constexpr int length = 12;

    // 1. The sequences.
    std::vector<std::vector<std::string>> scripts;
    Random r { seed };
    for (int s = 0; s < sequences; ++s) {
        std::vector<std::string> script;
        for (int i = 0; i < length; ++i)
            script.push_back(statement(r));
        scripts.push_back(std::move(script));
    }

    // 2. Python runs them, each on a fresh database.
    std::string program = std::string(peer::python_encode) + R"py(
foreign_keys = sys.stdin.readline().rstrip('\n')
schema = sys.stdin.readline().rstrip('\n')
probes = [sys.stdin.readline().rstrip('\n') for _ in range(int(sys.stdin.readline()))]
db = None
out = []
for line in sys.stdin:
    line = line.rstrip('\n')
    if line == '#':
        if db is not None:
            db.close()
        db = sqlite3.connect(':memory:', isolation_level=None)
        db.executescript(schema)
        db.execute('PRAGMA foreign_keys = ' + foreign_keys)
        # Programs here never fire again while they run; the sequences never make
        # one fire itself, so either setting agrees, and this one shows a stray firing.
        db.execute('PRAGMA recursive_triggers = ON')
        changes = 0
        continue
    try:
        db.execute(line)
        result = 'ok'
        if line.split()[0] in ('INSERT', 'REPLACE', 'UPDATE', 'DELETE'):
            changes = db.execute('SELECT changes()').fetchone()[0]
    except sqlite3.Error as e:
        result = 'E:' + str(e)
        # A failed statement that is undone leaves changes() as it was here, where
        # the peer reports 0; under OR FAIL both report the rows it kept.
        if ' OR FAIL ' in line:
            changes = db.execute('SELECT changes()').fetchone()[0]
    for p in probes:
        rows = db.execute(p).fetchall()
        if p.startswith('SELECT changes()'):
            rows = [(changes,) + tuple(rows[0][1:])]
        result += '|' + ''.join(';' + ','.join(enc(v) for v in row) for row in rows)
    out.append(result)
sys.stdout.write('\n'.join(out) + '\n')
)py";
    std::string input = std::string(foreign_keys ? "ON" : "OFF") + "\n" + schema_sql + "\n"
        + std::to_string(probes.size()) + "\n";
    for (const char* p : probes)
        input += std::string(p) + "\n";
    for (const auto& script : scripts) {
        input += "#\n";
        for (const std::string& sql : script)
            input += sql + "\n";
    }
    std::vector<std::string> theirs = peer::lines(peer::python(program, input));
    ASSERT_EQ(theirs.size(), static_cast<std::size_t>(sequences * length)) << "Python's sqlite3 did not answer every statement";

    // 3. The engine runs the same sequences.
    int differing = 0;
    for (int s = 0; s < sequences && differing < 5; ++s) {
        Database db;
        ASSERT_TRUE(db.execute(schema_sql).has_value());
        db.state.foreign_keys = foreign_keys;
        std::string history;
        for (int i = 0; i < length; ++i) {
            const std::string& sql = scripts[s][i];
            auto done = db.query(sql);
            std::string ours = done ? "ok" : "E:" + done.error().message;
            for (const char* p : probes) {
                auto rows = db.query(p);
                ours += "|" + (rows ? peer::encode_rows(rows->rows) : "E");
            }
            history += "  " + sql + "\n";
            // The size each table records stays that of its rows, through undo and
            // rollback too.
            for (const auto& [key, table] : db.state.tables) {
                std::int64_t bytes = 0;
                table->rows.for_each([&](std::int64_t, const Row& row) { bytes += static_cast<std::int64_t>(file::record_size(row)); });
                ASSERT_EQ(dml::stored_bytes(*table), bytes) << "sequence " << s << ", table " << key << " after:\n" << history;
            }
            const std::string& expected = theirs[static_cast<std::size_t>(s * length + i)];
            if (ours != expected) {
                ADD_FAILURE() << "sequence " << s << " differs after:\n" << history << "  ours:   " << ours
                              << "\n  theirs: " << expected;
                ++differing;
                break;
            }
        }
    }
}

TEST(DmlPeer, RandomSequencesMatchPythonsSqlite3)
{
    compare_sequences(schema_sql, probes, statement, 57, 2000, false);
}

// Foreign keys with every action but NO ACTION, whose check the peer makes at the end
// of the statement where this engine makes it at once. Statements change one parent
// row each (a multi-row key shift passes there through rows that fail here), and no
// child refers to its own new rowid (found there, not here). total_changes() is left
// out: the peer counts the rows foreign-key actions change, this engine only the rows
// statements change. OR FAIL and OR REPLACE are left out: a failed foreign-key rewrite
// undoes the statement here (changes() then keeps its value, as above), and a REPLACE
// that removes a parent row to store another under the same key is checked by the peer
// at the end of the statement, against the new row, where SET DEFAULT children here
// are checked at once, against the removal.
constexpr const char* fk_schema_sql = "CREATE TABLE p(id INTEGER PRIMARY KEY, k TEXT UNIQUE); "
    "CREATE TABLE c1(x REFERENCES p ON DELETE CASCADE ON UPDATE CASCADE, v); "
    "CREATE TABLE c2(y REFERENCES p(k) ON DELETE SET NULL ON UPDATE SET NULL, w NOT NULL DEFAULT 0); "
    "CREATE TABLE c3(z DEFAULT 1 REFERENCES p ON DELETE SET DEFAULT ON UPDATE SET DEFAULT, u UNIQUE); "
    "CREATE TABLE c4(r REFERENCES p(k) ON DELETE RESTRICT ON UPDATE RESTRICT); "
    "CREATE TABLE c5(id INTEGER PRIMARY KEY REFERENCES p ON UPDATE CASCADE ON DELETE CASCADE, q CHECK (q <> id))";

constexpr const char* fk_probes[] = {
    "SELECT rowid, * FROM p ORDER BY rowid",
    "SELECT rowid, * FROM c1 ORDER BY rowid",
    "SELECT rowid, * FROM c2 ORDER BY rowid",
    "SELECT rowid, * FROM c3 ORDER BY rowid",
    "SELECT rowid, * FROM c4 ORDER BY rowid",
    "SELECT rowid, * FROM c5 ORDER BY rowid",
    "SELECT changes(), last_insert_rowid()",
};

std::string fk_conflict(Random& r)
{
    const char* clauses[] = { "", "OR ABORT ", "OR IGNORE ", "OR ROLLBACK " };
    return r.pick(clauses);
}

std::string fk_statement(Random& r)
{
    auto id = [&] { return std::to_string(1 + r.below(5)); };
    auto key = [&] { return std::string("'") + static_cast<char>('a' + r.below(5)) + "'"; };
    switch (r.below(14)) {
    case 0:
    case 1: return "INSERT INTO p VALUES (" + (r.below(3) ? id() : std::string("NULL")) + ", " + key() + ")";
    case 2: return "INSERT INTO c1 VALUES (" + id() + ", " + id() + ")";
    case 3: return "INSERT INTO c2(y) VALUES (" + key() + ")";
    case 4: return "INSERT INTO c3 VALUES (" + id() + ", " + id() + ")";
    case 5: return "INSERT INTO c4 VALUES (" + key() + ")";
    case 6: return "INSERT INTO c5 VALUES (" + id() + ", " + id() + ")";
    case 7: return "UPDATE " + fk_conflict(r) + "p SET id = " + id() + " WHERE id = " + id();
    case 8: return "UPDATE " + fk_conflict(r) + "p SET k = " + key() + " WHERE id = " + id();
    case 9:
    case 10: return "DELETE FROM p WHERE id = " + id();
    case 11: return "DELETE FROM c4 WHERE r = " + key();
    case 12: return r.below(2) ? "BEGIN" : "COMMIT";
    default: return "ROLLBACK";
    }
}

TEST(DmlPeer, ForeignKeySequencesMatchPythonsSqlite3)
{
    compare_sequences(fk_schema_sql, fk_probes, fk_statement, 58, 1500, true);
}

// Triggers (on a table, on a view, RAISE(IGNORE)), foreign-key actions firing them,
// and ALTER TABLE renaming what the programs name, then back. total_changes() is left
// out as above; so are renames onto taken names, whose messages the peer words
// differently. The actions of one removal log to separate tables: this engine acts on
// the referring tables in name order, the peer in its own order; and no program
// changes rows its own trigger would fire for, so the peer's recursive triggers never
// recurse.
constexpr const char* trigger_schema_sql = "CREATE TABLE p(id INTEGER PRIMARY KEY, k TEXT UNIQUE, n); "
    "CREATE TABLE c(x REFERENCES p ON DELETE CASCADE ON UPDATE CASCADE, v); "
    "CREATE TABLE d(y REFERENCES p(k) ON DELETE SET NULL ON UPDATE SET NULL); "
    "CREATE TABLE aux(a); CREATE TABLE log(s); CREATE TABLE dlog(s); "
    "CREATE TRIGGER p_ins AFTER INSERT ON p BEGIN INSERT INTO log VALUES ('ins ' || new.id || new.k || new.n); "
    "INSERT INTO aux VALUES (new.id); END; "
    "CREATE TRIGGER p_keep BEFORE UPDATE OF k ON p WHEN new.k = 'e' BEGIN SELECT RAISE(IGNORE); END; "
    "CREATE TRIGGER c_del AFTER DELETE ON c BEGIN INSERT INTO log VALUES ('del ' || old.x || old.v); END; "
    "CREATE TRIGGER c_gone BEFORE DELETE ON c WHEN old.v = 3 BEGIN DELETE FROM c WHERE v = 4; END; "
    "CREATE TRIGGER c_stop BEFORE UPDATE ON c WHEN new.x = 5 AND old.v = 5 BEGIN SELECT RAISE(ABORT, 'stop'); END; "
    "CREATE TRIGGER c_upd AFTER UPDATE ON c BEGIN INSERT INTO log VALUES ('upd ' || old.x || '>' || new.x); END; "
    "CREATE TRIGGER d_upd BEFORE UPDATE OF y ON d BEGIN INSERT INTO dlog VALUES ('d ' || old.y); END; "
    "CREATE TRIGGER aux_ins AFTER INSERT ON aux BEGIN INSERT INTO log VALUES ('aux ' || new.a); END; "
    "CREATE VIEW pv AS SELECT id, k FROM p; "
    "CREATE TRIGGER pv_ins INSTEAD OF INSERT ON pv BEGIN INSERT INTO p(id, k) VALUES (new.id, new.k); END";

constexpr const char* trigger_probes[] = {
    "SELECT rowid, * FROM p ORDER BY rowid",
    "SELECT rowid, * FROM c ORDER BY rowid",
    "SELECT rowid, * FROM d ORDER BY rowid",
    "SELECT rowid, * FROM log ORDER BY rowid",
    "SELECT rowid, * FROM dlog ORDER BY rowid",
    "SELECT type, name, tbl_name FROM sqlite_schema ORDER BY name",
    "SELECT changes(), last_insert_rowid()",
};

std::string trigger_statement(Random& r)
{
    auto id = [&] { return std::to_string(1 + r.below(5)); };
    auto key = [&] { return std::string("'") + static_cast<char>('a' + r.below(5)) + "'"; };
    switch (r.below(17)) {
    case 0: return "INSERT INTO p VALUES (" + (r.below(3) ? id() : std::string("NULL")) + ", " + key() + ", " + id() + ")";
    case 1: return "INSERT INTO pv VALUES (" + id() + ", " + key() + ")";
    case 2: return "INSERT INTO c(x, v) VALUES (" + id() + ", " + id() + ")";
    case 3: return "INSERT INTO d(y) VALUES (" + key() + ")";
    case 4: return "UPDATE p SET id = " + id() + " WHERE id = " + id();
    case 5: return "UPDATE p SET k = " + key() + " WHERE id = " + id();
    case 6:
    case 7: return "DELETE FROM p WHERE id = " + id();
    case 8: return "ALTER TABLE aux RENAME TO aux2";
    case 9: return "ALTER TABLE aux2 RENAME TO aux";
    case 10: return "ALTER TABLE p RENAME COLUMN n TO m";
    case 11: return "ALTER TABLE p RENAME COLUMN m TO n";
    case 12: return "ALTER TABLE c ADD COLUMN e INT DEFAULT '5'";
    case 13: return "ALTER TABLE c DROP COLUMN e";
    case 14: return "ALTER TABLE c RENAME COLUMN v TO w";
    case 15: return r.below(2) ? "BEGIN" : "COMMIT";
    default: return "ROLLBACK";
    }
}

TEST(DmlPeer, TriggerAndAlterSequencesMatchPythonsSqlite3)
{
    compare_sequences(trigger_schema_sql, trigger_probes, trigger_statement, 59, 400, true);
}

// The scripts of the data-change corpus, one a line.
std::vector<std::string> corpus_scripts(const std::string& dir)
{
    std::vector<std::string> scripts;
    for (const std::string& line : peer::lines(peer::read_file(dir + "/dml_corpus.sql"))) {
        if (!line.empty() && !line.starts_with("--"))
            scripts.push_back(line);
    }
    return scripts;
}

// The statements of one corpus line.
std::vector<std::string> split_script(const std::string& line)
{
    std::vector<std::string> statements;
    for (std::size_t start = 0; start < line.size();) {
        std::size_t end = line.find("; ", start);
        if (end == std::string::npos)
            end = line.size();
        statements.push_back(line.substr(start, end - start));
        start = end + 2;
    }
    return statements;
}

TEST(DmlPeer, CorpusScriptsMatchPythonsSqlite3)
{
    std::string dir = HV_SQL_TEST_DATA;
    std::string fixture = peer::read_file(dir + "/query_fixture.sql");
    std::vector<std::string> scripts = corpus_scripts(dir);

    // 1. Python runs each script on a fresh database made from the fixture: one line
    // per statement, "R:" and its rows (sorted unless the statement orders them) or
    // "E:" and the message.
    std::string program = std::string(peer::python_encode) + R"py(
fixture = open(sys.stdin.readline().rstrip('\n')).read()
out = []
for line in sys.stdin:
    db = sqlite3.connect(':memory:', isolation_level=None)
    db.executescript(fixture)
    for sql in line.rstrip('\n').split('; '):
        try:
            rows = [','.join(enc(v) for v in r) for r in db.execute(sql).fetchall()]
            if 'ORDER BY' not in sql:
                rows.sort()
            out.append('R:' + ';'.join(rows))
        except sqlite3.Error as e:
            out.append('E:' + str(e))
    db.close()
sys.stdout.write('\n'.join(out) + '\n')
)py";
    std::string input = dir + "/query_fixture.sql\n";
    std::size_t count = 0;
    for (const std::string& script : scripts) {
        input += script + "\n";
        count += split_script(script).size();
    }
    std::vector<std::string> theirs = peer::lines(peer::python(program, input));
    ASSERT_EQ(theirs.size(), count) << "Python's sqlite3 did not answer every statement";

    std::map<std::string, std::string> differences;
    for (const std::string& line : peer::lines(peer::read_file(dir + "/dml_corpus_differences.txt"))) {
        auto tab = line.find('\t');
        if (!line.empty() && !line.starts_with("#") && tab != std::string::npos)
            differences[line.substr(0, tab)] = line.substr(tab + 1);
    }

    // 2. The engine, statement by statement.
    std::size_t at = 0;
    for (const std::string& script : scripts) {
        Database db;
        ASSERT_TRUE(db.execute(fixture).has_value());
        for (const std::string& sql : split_script(script)) {
            auto output = db.query(sql);
            std::string ours;
            if (!output) {
                ours = "E:" + output.error().message;
            } else {
                std::vector<std::string> rows;
                for (const Row& row : output->rows)
                    rows.push_back(peer::encode_rows({ row }).substr(1));
                if (sql.find("ORDER BY") == std::string::npos)
                    std::sort(rows.begin(), rows.end());
                ours = "R:";
                for (std::size_t i = 0; i < rows.size(); ++i)
                    ours += (i ? ";" : "") + rows[i];
            }
            bool listed = differences.contains(sql);
            if (listed && ours == theirs[at])
                ADD_FAILURE() << "listed as differing but agrees: " << sql;
            else if (!listed && ours != theirs[at])
                ADD_FAILURE() << "differs in: " << script << "\n  at: " << sql << "\n  ours:   " << ours
                              << "\n  theirs: " << theirs[at];
            ++at;
        }
    }
}

} // namespace

namespace {

// Hostile input: the corpus scripts cut short and with words exchanged, run on the
// fixture, must fail cleanly or succeed, never crash; and every State a statement
// leaves must read back from its JSON form.
TEST(DmlRobustness, MangledScriptsFailCleanly)
{
    std::string dir = HV_SQL_TEST_DATA;
    std::string fixture = peer::read_file(dir + "/query_fixture.sql");
    std::vector<std::string> scripts = corpus_scripts(dir);
    Database base;
    ASSERT_TRUE(base.execute(fixture).has_value());
    Random r { 7 };
    for (int round = 0; round < 3000; ++round) {
        const std::string& a = scripts[static_cast<std::size_t>(r.below(static_cast<int>(scripts.size())))];
        const std::string& b = scripts[static_cast<std::size_t>(r.below(static_cast<int>(scripts.size())))];
        // Half of one script, then the other half of another.
        std::string text = a.substr(0, static_cast<std::size_t>(r.below(static_cast<int>(a.size()) + 1)))
            + b.substr(static_cast<std::size_t>(r.below(static_cast<int>(b.size()) + 1)));
        Database db = base;
        for (const std::string& sql : split_script(text))
            (void)db.query(sql);
        auto back = database_from_json(to_json(db));
        ASSERT_TRUE(back.has_value()) << text << "\n" << back.error();
        EXPECT_EQ(*back, db) << text;
    }
}

} // namespace
