// SQL query execution against Python's sqlite3 on the same database file, in one run:
// t(id INTEGER PRIMARY KEY, k INTEGER, uid INTEGER, v REAL) of 100,000 rows with an
// index on k, and u(id INTEGER PRIMARY KEY, name TEXT) of 1,000 rows. Python writes the
// file; this engine reads it with its file reader. Each query is timed over repeated
// runs on both sides (parse, plan and execution here; a cached statement there), and
// the ratio ours / theirs is printed.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "hv/sql/exec.hpp"
#include "hv/sql/file.hpp"
#include "hv/sql/parser.hpp"

namespace {

using namespace hv::sql;

struct Query {
    const char* name;
    const char* sql;
    int runs;
};

constexpr Query queries[] = {
    { "indexed point query on k", "SELECT id, uid, v FROM t WHERE k = 4242", 2000 },
    { "full scan with count, sum, avg", "SELECT count(*), sum(v), avg(v) FROM t", 20 },
    { "join t to u with an aggregate", "SELECT count(*), sum(t.v), max(u.name) FROM t JOIN u ON t.uid = u.id", 10 },
};

const char* python_script = R"py(
import sqlite3, sys, time
path = sys.argv[1]
db = sqlite3.connect(path)
db.execute('PRAGMA journal_mode = OFF')
db.executescript('''
CREATE TABLE t(id INTEGER PRIMARY KEY, k INTEGER, uid INTEGER, v REAL);
CREATE TABLE u(id INTEGER PRIMARY KEY, name TEXT);
CREATE INDEX tk ON t(k);
''')
db.executemany('INSERT INTO u VALUES (?, ?)', [(i, 'user %d' % (i * 37 % 1000)) for i in range(1, 1001)])
db.executemany('INSERT INTO t VALUES (?, ?, ?, ?)', [(i, i * 7919 % 50000, i * 31 % 1000 + 1, (i % 977) * 0.5) for i in range(1, 100001)])
db.commit()
for line in sys.stdin:
    runs, sql = line.rstrip('\n').split('|', 1)
    runs = int(runs)
    rows = db.execute(sql).fetchall()
    start = time.perf_counter()
    for _ in range(runs):
        rows = db.execute(sql).fetchall()
    print((time.perf_counter() - start) / runs * 1e6, len(rows), flush=True)
)py";

} // namespace

int main(int argc, char** argv)
{
    // An argument picks the queries whose name holds it.
    std::string only = argc > 1 ? argv[1] : "";
    // 1. Python builds the file and times its runs.
    std::string path = "/tmp/hv_sql_query_bench.db";
    std::string script_path = "/tmp/hv_sql_query_bench.py";
    std::string input_path = "/tmp/hv_sql_query_bench.in";
    std::remove(path.c_str());
    std::ofstream(script_path) << python_script;
    {
        std::ofstream input(input_path);
        for (const Query& q : queries)
            input << q.runs << "|" << q.sql << "\n";
    }
    std::vector<double> theirs;
    FILE* pipe = popen(("python3 " + script_path + " " + path + " < " + input_path).c_str(), "r");
    if (!pipe)
        return 1;
    double us = 0;
    int rows = 0;
    while (std::fscanf(pipe, "%lf %d", &us, &rows) == 2)
        theirs.push_back(us);
    pclose(pipe);
    if (theirs.size() != std::size(queries)) {
        std::puts("Python's sqlite3 did not run");
        return 1;
    }

    // 2. This engine reads the same file.
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto state = file::read(image);
    if (!state) {
        std::printf("cannot read the file: %s\n", state.error().message.c_str());
        return 1;
    }

    // 3. Each query timed here and compared.
    for (std::size_t i = 0; i < std::size(queries); ++i) {
        const Query& q = queries[i];
        if (std::string(q.name).find(only) == std::string::npos)
            continue;
        std::size_t count = 0;
        auto run = [&] {
            auto statements = parse(q.sql);
            eval::Env env;
            eval::Ctx ctx;
            ctx.state = &*state;
            ctx.env = &env;
            auto rel = exec::select(ctx, *statements->at(0).as<Select>(), nullptr);
            count = rel ? rel->rows.size() : 0;
        };
        run();
        auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < q.runs; ++r)
            run();
        double ours = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / q.runs;
        std::printf("%-34s ours %10.1f us   sqlite3 %10.1f us   ratio %5.2f   (%zu rows)\n", q.name, ours, theirs[i], ours / theirs[i], count);
    }
    std::remove(path.c_str());
    std::remove(script_path.c_str());
    std::remove(input_path.c_str());
    return 0;
}
