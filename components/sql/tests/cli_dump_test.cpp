// .dump round trips: seeded random databases are dumped by the shell, the dump is run
// into an empty database by the shell and by Python's sqlite3 (executescript), and
// both must hold the same tables, rows (bit for bit) and schema texts.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>

#include "hv/determinism/determinism.hpp"
#include "hv/sql/cli.hpp"
#include "hv/sql/file.hpp"
#include "peer.hpp"

namespace hv::sql {
namespace {

// Files in memory; paths listed in `refuse` fail to write.
class MemoryHost final : public cli::Host {
public:
    std::map<std::string, Bytes, std::less<>> files;
    std::expected<std::optional<Bytes>, std::string> read(std::string_view path) override
    {
        auto found = files.find(path);
        if (found == files.end())
            return std::nullopt;
        return found->second;
    }
    std::expected<void, std::string> write(std::string_view path, const Bytes& data) override
    {
        if (path.starts_with("/readonly/"))
            return std::unexpected("read-only file system");
        files[std::string(path)] = data;
        return {};
    }
};

cli::Outcome shell(MemoryHost& host, std::vector<std::string> args, std::string_view input = "")
{
    return cli::run(args, input, host, 0);
}

struct Draw {
    std::uint64_t state;
    std::uint64_t below(std::uint64_t n) { return determinism::splitmix64(state) % n; }
};

// A value of any kind: small and large integers, reals that need 17 digits, texts
// with quotes and odd characters, blobs, NULL.
Value random_value(Draw& d)
{
    switch (d.below(7)) {
    case 0: return Value::null();
    case 1: return Value::integer(static_cast<std::int64_t>(d.below(2000)) - 1000);
    case 2: return Value::integer(static_cast<std::int64_t>(determinism::splitmix64(d.state)));
    case 3: {
        const double picks[] = { 0.1 + 0.2, 1.0 / 3.0, -0.0, 2.0, 1e300 * 1e10, 5e-324, 123456789.125 };
        return Value::real(picks[d.below(std::size(picks))]);
    }
    case 4: {
        double r = std::bit_cast<double>(determinism::splitmix64(d.state));
        return Value::real(r != r ? 0.5 : r);
    }
    case 5: {
        const char* texts[] = { "", "it's", "a\"b", "line\nbreak", "caf\xC3\xA9", "  ", "X'00'", "--", ";" };
        return Value::text(texts[d.below(std::size(texts))]);
    }
    default: {
        Bytes b(d.below(4));
        for (auto& byte : b)
            byte = static_cast<std::uint8_t>(d.below(256));
        return Value::blob(std::move(b));
    }
    }
}

Database random_database(std::uint64_t seed)
{
    Draw d { seed };
    Database db;
    const char* names[] = { "t", "my table", "order", "x\"y", "T2", "_u" };
    std::size_t tables = 1 + d.below(3);
    for (std::size_t k = 0; k < tables; ++k) {
        std::string name = cli::quote_ident(std::string(names[(seed + k) % std::size(names)]) + std::to_string(k));
        bool autoincrement = d.below(3) == 0;
        std::string create = "CREATE TABLE " + name + "(" + (autoincrement ? "id INTEGER PRIMARY KEY AUTOINCREMENT, " : "")
            + "a, \"b c\" BLOB, \"select\")";
        EXPECT_TRUE(db.execute(create).has_value()) << create;
        std::size_t rows = d.below(6);
        for (std::size_t r = 0; r < rows; ++r) {
            std::vector<Value> values = { random_value(d), random_value(d), random_value(d) };
            auto inserted = db.execute_one("INSERT INTO " + name + "(a, \"b c\", \"select\") VALUES(?, ?, ?)", values);
            EXPECT_TRUE(inserted.has_value());
        }
        if (d.below(2) == 0) {
            std::string index = "CREATE INDEX " + cli::quote_ident("i" + std::to_string(k)) + " ON " + name + "(a)";
            EXPECT_TRUE(db.execute(index).has_value());
        }
    }
    if (d.below(2) == 0) {
        EXPECT_TRUE(db.execute("CREATE VIEW v AS SELECT 1 AS one").has_value());
    }
    return db;
}

// Every schema text with its table's rows, one block per object sorted by bytes (a
// dump creates indexes after all tables, so creation order is not kept), in one text
// both sides can write.
std::string contents(const Database& db)
{
    std::vector<std::string> blocks;
    for (const SchemaEntry& entry : db.schema()) {
        std::string& text = blocks.emplace_back(entry.kind + " " + entry.name + " " + entry.sql.value_or("-") + "\n");
        if (entry.kind != "table")
            continue;
        Database copy = db;
        auto rows = copy.execute_one("SELECT * FROM " + cli::quote_ident(entry.name) + " ORDER BY rowid");
        if (!rows)
            continue;
        for (const Row& row : rows->rows) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                text += i ? "," : "";
                text += peer::encode(row[i]);
            }
            text += "\n";
        }
    }
    std::ranges::sort(blocks);
    std::string text;
    for (const std::string& block : blocks)
        text += block;
    return text;
}

// The peer's library reads some 17-digit literals of extreme magnitude one unit in the
// last place off (its text-to-double conversion is not always correctly rounded, while
// Python's own float() of the same literal gives the exact bits, as the engine's reload
// above shows). Reals may differ by that one unit; everything else must be equal.
bool same_but_peer_rounding(const std::string& theirs, const std::string& ours)
{
    if (theirs.size() != ours.size())
        return false;
    std::size_t at = 0;
    while (at < ours.size()) {
        std::size_t end = std::min(ours.find_first_of(",\n", at), ours.size());
        std::string_view a(theirs.data() + at, end - at), b(ours.data() + at, end - at);
        if (a != b) {
            if (!a.starts_with("R:") || !b.starts_with("R:"))
                return false;
            std::uint64_t x = std::stoull(std::string(a.substr(2)), nullptr, 16);
            std::uint64_t y = std::stoull(std::string(b.substr(2)), nullptr, 16);
            if (x - y != 1 && y - x != 1)
                return false;
        }
        if (end < ours.size() && theirs[end] != ours[end])
            return false;
        at = end + 1;
    }
    return true;
}

TEST(CliDump, RandomDatabasesReloadToTheSameContents)
{
    constexpr std::uint64_t databases = 200;
    std::vector<std::string> dumps, expected;
    for (std::uint64_t seed = 0; seed < databases; ++seed) {
        Database original = random_database(seed);
        MemoryHost host;
        host.files["a.db"] = *file::write(original.state);
        cli::Outcome dumped = shell(host, { "a.db", ".dump" });
        ASSERT_EQ(dumped.status, 0) << dumped.stderr_text;
        cli::Outcome loaded = shell(host, { "b.db" }, dumped.stdout_text);
        // The dump's PRAGMA line is the one statement this engine does not run yet.
        for (const std::string& line : peer::lines(loaded.stderr_text))
            EXPECT_TRUE(line.find("PRAGMA") != std::string::npos) << line;
        auto reloaded = file::read(host.files["b.db"]);
        ASSERT_TRUE(reloaded.has_value());
        Database back;
        back.state = std::move(*reloaded);
        EXPECT_EQ(contents(back), contents(original)) << dumped.stdout_text;
        dumps.push_back(dumped.stdout_text);
        expected.push_back(contents(original));
    }

    // Python's sqlite3 runs each dump into an empty database and lists the same.
    std::string program = std::string(peer::python_encode) + R"py(
parts = sys.stdin.read().split('\n#####\n')
out = []
for dump in parts[:-1]:
    db = sqlite3.connect(':memory:')
    db.executescript(dump)
    blocks = []
    for kind, name, sql in db.execute("SELECT type, name, sql FROM sqlite_schema WHERE name NOT LIKE 'sqlite_autoindex%'").fetchall():
        text = '%s %s %s\n' % (kind, name, sql if sql is not None else '-')
        if kind == 'table':
            for row in db.execute('SELECT * FROM "%s" ORDER BY rowid' % name.replace('"', '""')):
                text += ','.join(enc(v) for v in row) + '\n'
        blocks.append(text.encode('utf-8', 'surrogatepass'))
    out.append(b''.join(sorted(blocks)).decode('utf-8', 'surrogatepass'))
sys.stdout.write('\n#####\n'.join(out) + '\n#####\n')
)py";
    std::string input;
    for (const std::string& dump : dumps)
        input += dump + "\n#####\n";
    std::string answer = peer::python(program, input);
    std::vector<std::string> theirs;
    for (std::size_t at = 0; at < answer.size();) {
        std::size_t end = answer.find("\n#####\n", at);
        if (end == std::string::npos)
            break;
        theirs.push_back(answer.substr(at, end - at));
        at = end + 7;
    }
    ASSERT_EQ(theirs.size(), expected.size()) << answer.substr(0, 400);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(same_but_peer_rounding(theirs[i], expected[i])) << theirs[i] << "\n" << expected[i] << "\n" << dumps[i];
}

TEST(CliDump, EmptyDatabase)
{
    MemoryHost host;
    EXPECT_EQ(shell(host, { ":memory:", ".dump" }).stdout_text, "PRAGMA foreign_keys=OFF;\nBEGIN TRANSACTION;\nCOMMIT;\n");
}

TEST(CliRun, FailedWriteBackIsReported)
{
    MemoryHost host;
    cli::Outcome outcome = shell(host, { "/readonly/x.db", "CREATE TABLE t(a)" });
    EXPECT_EQ(outcome.stderr_text, "Error: unable to write /readonly/x.db: read-only file system\n");
    EXPECT_EQ(outcome.status, 1);
}

} // namespace
} // namespace hv::sql
