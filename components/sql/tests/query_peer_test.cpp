// Python's sqlite3 as the black-box peer of query execution: it builds the fixture
// database from a committed SQL script, the engine opens the file with its reader, and
// every statement of the committed list gives the same typed rows on both sides (in
// order where the statement's own ORDER BY fixes it, else as multisets), or fails on
// both. The statements that differ on purpose are listed with their reasons in
// data/query_peer_differences.txt; a listed statement that agrees is reported too.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "exec_support.hpp"
#include "hv/sql/file.hpp"
#include "peer.hpp"

namespace {

using namespace hv::sql;

// Whether an ORDER BY stands at the statement's own level (outside parentheses and quotes).
bool ordered(std::string_view sql)
{
    int depth = 0;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"')
            quote = c;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (depth == 0 && sql.substr(i, 9) == "ORDER BY ")
            return true;
    }
    return false;
}

std::string result_line(const Result<eval::Relation>& rel, bool in_order)
{
    if (!rel)
        return "E";
    std::vector<std::string> rows;
    for (const Row& row : rel->rows) {
        std::string text;
        for (std::size_t i = 0; i < row.size(); ++i)
            text += (i ? "," : "") + peer::encode(row[i]);
        rows.push_back(text);
    }
    if (!in_order)
        std::sort(rows.begin(), rows.end());
    std::string out = "R:";
    for (std::size_t i = 0; i < rows.size(); ++i)
        out += (i ? ";" : "") + rows[i];
    return out;
}

TEST(QueryPeer, SameRowsAsPythonsSqlite3)
{
    std::string dir = HV_SQL_TEST_DATA;
    std::vector<std::string> statements;
    for (const std::string& line : peer::lines(peer::read_file(dir + "/query_peer.sql"))) {
        if (!line.empty() && !line.starts_with("--"))
            statements.push_back(line);
    }
    std::map<std::string, std::string> differences;
    for (const std::string& line : peer::lines(peer::read_file(dir + "/query_peer_differences.txt"))) {
        auto tab = line.find('\t');
        if (!line.empty() && !line.starts_with("#") && tab != std::string::npos)
            differences[line.substr(0, tab)] = line.substr(tab + 1);
    }

    // 1. Python builds the file and answers every statement.
    std::string program = std::string(peer::python_encode) + R"py(
script = open(sys.stdin.readline().rstrip('\n')).read()
fd, path = tempfile.mkstemp(suffix='.db')
os.close(fd)
db = sqlite3.connect(path)
db.executescript(script)
db.commit()
print(path)
for sql in sys.stdin:
    sql = sql.rstrip('\n')
    ordered = sql.startswith('1')
    try:
        rows = ['%s' % ','.join(enc(v) for v in r) for r in db.execute(sql[1:]).fetchall()]
        if not ordered:
            rows.sort()
        print('R:' + ';'.join(rows))
    except Exception:
        print('E')
db.close()
)py";
    std::string input = dir + "/query_fixture.sql\n";
    for (const std::string& s : statements)
        input += (ordered(s) ? "1" : "0") + s + "\n";
    std::vector<std::string> theirs = peer::lines(peer::python(program, input));
    ASSERT_EQ(theirs.size(), statements.size() + 1) << "Python's sqlite3 did not answer every statement";

    // 2. The engine reads the same file.
    std::string image = peer::read_file(theirs[0]);
    std::remove(theirs[0].c_str());
    auto state = file::read(std::span(reinterpret_cast<const std::uint8_t*>(image.data()), image.size()));
    ASSERT_TRUE(state.has_value()) << state.error().message;
    sqltest::Db db;
    db.state = std::move(*state);

    // 3. Statement by statement.
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const std::string& sql = statements[i];
        std::string ours = result_line(db.query(sql), ordered(sql));
        bool listed = differences.contains(sql);
        if (listed && ours == theirs[i + 1])
            ADD_FAILURE() << "listed as differing but agrees: " << sql;
        else if (!listed && ours != theirs[i + 1])
            ADD_FAILURE() << "differs: " << sql << "\n  ours:   " << ours << "\n  theirs: " << theirs[i + 1];
    }
}

} // namespace
