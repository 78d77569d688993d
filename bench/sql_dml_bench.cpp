// SQL data changes against Python's sqlite3, in one run: 100,000 rows inserted in one
// transaction through one parsed INSERT run with bound parameters (sqlite3's
// executemany on the other side, into an in-memory database; the best of three runs on
// each side), and the cost of one
// autocommit INSERT into a table of 1,000 and of 100,000 rows, which must not grow
// with the table: each statement's snapshot and its comparison with the State after it
// cost what the statement changed, not what the database holds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "hv/sql/database.hpp"
#include "hv/sql/parser.hpp"

namespace {

using namespace hv::sql;

constexpr int bulk_rows = 100'000;

const char* schema_sql = "CREATE TABLE t(id INTEGER PRIMARY KEY, k INTEGER, name TEXT, v REAL); CREATE INDEX tk ON t(k)";
const char* insert_sql = "INSERT INTO t VALUES (?, ?, ?, ?)";

const char* python_script = R"py(
import sqlite3, time
db = sqlite3.connect(':memory:', isolation_level=None)
db.executescript('CREATE TABLE t(id INTEGER PRIMARY KEY, k INTEGER, name TEXT, v REAL); CREATE INDEX tk ON t(k)')
rows = [(i, i * 7919 % 50000, 'name %d' % (i % 1000), (i % 977) * 0.5) for i in range(1, 100001)]
best = None
for run in range(3):
    db.execute('DELETE FROM t')
    start = time.perf_counter()
    db.execute('BEGIN')
    db.executemany('INSERT INTO t VALUES (?, ?, ?, ?)', rows)
    db.execute('COMMIT')
    took = (time.perf_counter() - start) * 1e3
    best = took if best is None else min(best, took)
print(best)
for n in (1000, 10000, 100000):
    db.execute('DELETE FROM t')
    db.execute('BEGIN')
    db.executemany('INSERT INTO t VALUES (?, ?, ?, ?)', rows[:n])
    db.execute('COMMIT')
    extra = [(i, i * 7919 % 50000, 'name %d' % (i % 1000), (i % 977) * 0.5) for i in range(n + 1, n + 2001)]
    start = time.perf_counter()
    for row in extra:
        db.execute('INSERT INTO t VALUES (?, ?, ?, ?)', row)
    print((time.perf_counter() - start) / len(extra) * 1e6)
)py";

std::vector<Value> row_params(std::int64_t i)
{
    return { Value::integer(i), Value::integer(i * 7919 % 50000), Value::text("name " + std::to_string(i % 1000)),
        Value::real(static_cast<double>(i % 977) * 0.5) };
}

double milliseconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A database holding rows 1 to n.
Database filled(const Stmt& insert, std::int64_t n)
{
    Database db;
    (void)db.execute(schema_sql);
    (void)db.execute("BEGIN");
    for (std::int64_t i = 1; i <= n; ++i)
        (void)db.run(insert, row_params(i));
    (void)db.execute("COMMIT");
    return db;
}

// Microseconds per autocommit INSERT into a table of n rows.
double autocommit_insert(const Stmt& insert, std::int64_t n)
{
    constexpr int runs = 2000;
    Database db = filled(insert, n);
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < runs; ++r)
        (void)db.run(insert, row_params(n + 1 + r));
    return milliseconds_since(start) * 1e3 / runs;
}

} // namespace

int main()
{
    // 1. Python's executemany.
    std::string script_path = "/tmp/hv_sql_dml_bench.py";
    if (FILE* f = std::fopen(script_path.c_str(), "w")) {
        std::fputs(python_script, f);
        std::fclose(f);
    }
    double theirs = 0;
    double theirs_single[3] = {};
    FILE* pipe = popen(("python3 " + script_path).c_str(), "r");
    if (!pipe || std::fscanf(pipe, "%lf %lf %lf %lf", &theirs, &theirs_single[0], &theirs_single[1], &theirs_single[2]) != 4) {
        std::puts("Python's sqlite3 did not run");
        return 1;
    }
    pclose(pipe);
    std::remove(script_path.c_str());

    // 2. The same rows here, through one parsed statement.
    auto parsed = parse(insert_sql);
    if (!parsed)
        return 1;
    const Stmt& insert = parsed->front();
    double ours = 0;
    for (int run = 0; run < 3; ++run) {
        Database db;
        (void)db.execute(schema_sql);
        auto start = std::chrono::steady_clock::now();
        (void)db.execute("BEGIN");
        for (std::int64_t i = 1; i <= bulk_rows; ++i) {
            if (!db.run(insert, row_params(i))) {
                std::puts("an insert failed");
                return 1;
            }
        }
        (void)db.execute("COMMIT");
        double took = milliseconds_since(start);
        ours = run == 0 ? took : std::min(ours, took);
    }
    std::printf("%-44s ours %8.1f ms   sqlite3 %8.1f ms   ratio %5.2f\n", "100,000 rows in one transaction", ours, theirs,
        ours / theirs);

    // 3. One autocommit INSERT at three table sizes (a random place in the index each
    // time: past the caches, every search costs its misses on both sides).
    double small = autocommit_insert(insert, 1'000);
    const std::int64_t sizes[] = { 1'000, 10'000, 100'000 };
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        double us = i == 0 ? small : autocommit_insert(insert, sizes[i]);
        std::printf("one autocommit INSERT, table of %7lld rows: ours %6.2f us (x%4.2f of 1,000)   sqlite3 %6.2f us (x%4.2f)\n",
            static_cast<long long>(sizes[i]), us, us / small, theirs_single[i], theirs_single[i] / theirs_single[0]);
    }
    return 0;
}
