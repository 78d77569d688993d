// The SQL schema state: what snapshots, statements and saves cost on a database of
// 100,000 rows in a table with one index (about 6 MB of JSON, 5 MB of file image).
#include <benchmark/benchmark.h>

#include "hv/sql/file.hpp"
#include "hv/sql/parser.hpp"
#include "hv/sql/schema_change.hpp"
#include "hv/sql/table_definition.hpp"

namespace {

using namespace hv::sql;

// The State is built on the first call and then shared by the benchmarks through a const
// reference, so one that needs a change must make its own copy. Each benchmark calls this before
// its loop, which keeps the building out of the timings.
const State& database()
{
    static const State state = [] {
        State s;
        auto statements = parse("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, score REAL, note); CREATE INDEX t_name ON t(name)");
        auto def = build_table(s, *statements->at(0).as<CreateTable>(), "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, score REAL, note)");
        std::vector<std::pair<std::int64_t, Row>> rows;
        // Keys rise from 1 to 100000, the order from_sorted relies on. The id column holds an
        // empty Value because the id is the row's key. 7919 shares no factor with 100000, so the
        // names are all different and scattered against the row order: row 1 gets "name 7919", row
        // 13 "name 2947".
        for (std::int64_t i = 1; i <= 100000; ++i)
            rows.emplace_back(i, Row { Value(), Value::text("name " + std::to_string(i * 7919 % 100000)), Value::real(i * 0.25), Value::text("note") });
        def->table.rows = Rows::from_sorted(std::move(rows));
        // The table has to be in the State before the index is created, since create_index is
        // handed only the State and the statement.
        s.tables.emplace("t", hv::Shared<Table>(std::move(def->table)));
        (void)dml::create_index(s, *statements->at(1).as<CreateIndex>());
        return s;
    }();
    return state;
}

// A snapshot copy, then one row written through it (copy on write of one path).
void copy_and_write_row(benchmark::State& bench)
{
    const State& base = database();
    std::int64_t id = 1;
    for (auto _ : bench) {
        State copy = base;
        // make_mut gives the copy its own Table to write to, so base stays unchanged for the next
        // iteration. The write goes straight to the rows, past the SQL layer.
        copy.tables.at("t").make_mut().rows.insert(id, Row { Value(), Value::text("x") });
        // Steps through the keys 1 to 100000 and then wraps: 100000 % 100000 + 1 is 1 again.
        id = id % 100000 + 1;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(copy_and_write_row);

// Equality with a copy that differs in one row: shared leaves are skipped.
void compare_changed_copy(benchmark::State& bench)
{
    const State& base = database();
    State copy = base;
    // The one differing row is written before the loop, so only the comparison is timed.
    copy.tables.at("t").make_mut().rows.insert(50000, Row { Value(), Value::text("x") });
    for (auto _ : bench)
        benchmark::DoNotOptimize(copy == base);
}
BENCHMARK(compare_changed_copy);

void fingerprint(benchmark::State& bench)
{
    const State& base = database();
    // The length of the JSON text serves as the byte count for the throughput, taken once outside
    // the timing.
    std::size_t bytes = to_json(base).size();
    for (auto _ : bench) {
        hv::Digest digest;
        write_fingerprint(digest, base);
        benchmark::DoNotOptimize(digest.finish());
    }
    bench.SetBytesProcessed(static_cast<std::int64_t>(bytes * bench.iterations()));
}
BENCHMARK(fingerprint)->Unit(benchmark::kMillisecond);

void read_json(benchmark::State& bench)
{
    std::string text = to_json(database());
    for (auto _ : bench)
        benchmark::DoNotOptimize(state_from_json(text));
    bench.SetBytesProcessed(static_cast<std::int64_t>(text.size() * bench.iterations()));
}
BENCHMARK(read_json)->Unit(benchmark::kMillisecond);

void write_file(benchmark::State& bench)
{
    const State& base = database();
    for (auto _ : bench)
        benchmark::DoNotOptimize(file::write(base));
}
BENCHMARK(write_file)->Unit(benchmark::kMillisecond);

void read_file(benchmark::State& bench)
{
    // The image is made once up front, so the loop times reading alone; throughput below counts
    // image bytes, not JSON bytes.
    auto image = *file::write(database());
    for (auto _ : bench)
        benchmark::DoNotOptimize(file::read(image));
    bench.SetBytesProcessed(static_cast<std::int64_t>(image.size() * bench.iterations()));
}
BENCHMARK(read_file)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
