// JSON throughput on a record-heavy document of a few MB: reading text into records,
// into a json::Value, and writing records, next to nlohmann::json parsing and dumping
// the same text. Reported as bytes per second of document text.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hv/determinism/determinism.hpp"
#include "hv/json/record.hpp"

namespace bench {

struct Entry {
    std::string id;
    std::string name;
    std::uint64_t size = 0;
    std::int64_t delta = 0;
    double score = 0;
    bool active = false;
    std::vector<std::string> tags;
    std::map<std::string, std::string> attributes;
    std::optional<std::string> note;
    std::vector<std::uint8_t> body;
};
HV_JSON_DECLARE(Entry);

// The JSON names are spelled out beside the member pointers, so renaming a member leaves the
// document text unchanged.
HV_JSON_RECORD(Entry, "Entry",
    field("id", &Entry::id),
    field("name", &Entry::name),
    field("size", &Entry::size),
    field("delta", &Entry::delta),
    field("score", &Entry::score),
    field("active", &Entry::active),
    field("tags", &Entry::tags).or_default(),
    field("attributes", &Entry::attributes).or_default(),
    field("note", &Entry::note),
    field("body", &Entry::body).or_default())

std::vector<Entry> make_entries(std::size_t count)
{
    // The fixed seed makes the document the same in each run; all varying fields come from the
    // index i or the one draw r.
    auto random = hv::determinism::Determinism::with_seed(1);
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        auto r = random.next_u64("bench");
        Entry e;
        e.id = "entry:" + std::to_string(i);
        // The quotes and the tab have to be escaped in JSON, and the é is two UTF-8 bytes, so
        // strings cannot be handled as plain ASCII runs.
        e.name = "A \"quoted\" name with caf\xc3\xa9 and a tab\t #" + std::to_string(r % 1000);
        // The whole draw goes in, so sizes often exceed 2^53, past which a double no longer holds
        // every integer.
        e.size = r;
        // The remainder is taken before the cast, so the result lies between -99,999 and 0: r =
        // 1234567 gives -34567.
        e.delta = -static_cast<std::int64_t>(r % 100000);
        // Ranges from 0 to about 1,003; dividing by 997 mostly gives long fractions, which cost
        // more digits than round numbers.
        e.score = static_cast<double>(r % 1000000) / 997.0;
        e.active = r & 1;
        // One tag per byte of the low 32 bits, lowest first: r = 0x01020304 gives tag-4, tag-3,
        // tag-2, tag-1.
        for (int t = 0; t < 4; ++t)
            e.tags.push_back("tag-" + std::to_string((r >> (t * 8)) & 0xFF));
        e.attributes = { { "content-type", "text/html; charset=utf-8" }, { "x-request-id", std::to_string(r) } };
        // Tests a different bit from active, so the two fields vary independently.
        if (r & 2)
            e.note = "a longer note that goes on for a while to look like prose in a page body";
        // The cast keeps the low 8 bits of the sum: for r = 0x100, byte 0 is 0, byte 1 is 0x80 + 1
        // = 129 and byte 8 is 8.
        for (int b = 0; b < 24; ++b)
            e.body.push_back(static_cast<std::uint8_t>((r >> (b % 8)) + b));
        entries.push_back(std::move(e));
    }
    return entries;
}

const std::vector<Entry>& entries()
{
    static const auto value = make_entries(8000);
    return value;
}

const std::string& document()
{
    // Built once from entries(), so all benchmarks here share one text and one byte count.
    static const auto text = hv::json::to_text(entries());
    return text;
}

void read_records(benchmark::State& state)
{
    // The result is destroyed inside the loop, so each iteration pays for freeing the records as
    // well as for building them.
    for (auto _ : state) {
        auto read = hv::json::from_text<std::vector<Entry>>(document());
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * document().size());
}

void read_value(benchmark::State& state)
{
    for (auto _ : state) {
        auto read = hv::json::parse(document());
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * document().size());
}

void write_records(benchmark::State& state)
{
    for (auto _ : state) {
        auto text = hv::json::to_text(entries());
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * document().size());
}

void peer_parse(benchmark::State& state)
{
    for (auto _ : state) {
        auto value = nlohmann::json::parse(document());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * document().size());
}

void peer_dump(benchmark::State& state)
{
    // Parsed once, outside the loop, so that only dump() is timed; without arguments it writes
    // compact text.
    auto value = nlohmann::json::parse(document());
    for (auto _ : state) {
        auto text = value.dump();
        benchmark::DoNotOptimize(text);
    }
    // Counts the shared document's size, not the length of the dump, so the rate uses the same
    // base as write_records.
    state.SetBytesProcessed(state.iterations() * document().size());
}

BENCHMARK(read_records)->Unit(benchmark::kMillisecond);
BENCHMARK(read_value)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_parse)->Unit(benchmark::kMillisecond);
BENCHMARK(write_records)->Unit(benchmark::kMillisecond);
BENCHMARK(peer_dump)->Unit(benchmark::kMillisecond);

} // namespace bench

BENCHMARK_MAIN();
