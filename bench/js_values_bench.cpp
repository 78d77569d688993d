// JavaScript engine values next to node in the same run: Number to text for random
// doubles and for integers, and BigInt multiply, divide and decimal print at 64 to
// 4,096 bits. node times the same inputs first (when installed); each row carries
// its figure as the counter node_ns, in nanoseconds per operation like the row.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "hv/jsvm/bigint.hpp"
#include "hv/jsvm/numconv.hpp"

namespace {

using hv::jsvm::BigInt;
using hv::jsvm::Limbs;

// Size of each Number set. The node script divides by the number of lines it read for a set, so
// both sides stay per operation if this changes.
constexpr std::size_t count = 4096;
// Sizes in bits, which must be positive multiples of 32 because random_big makes bits / 32 limbs
// and then touches the last one. Each Arg registered at the end of the file has to appear here
// too.
const int big_sizes[] = { 64, 256, 1024, 4096 };

const std::vector<double>& random_doubles()
{
    static const std::vector<double> values = [] {
        std::mt19937_64 random(1);
        std::vector<double> out;
        while (out.size() < count) {
            // Random bit patterns, not random values, so the exponents spread over the whole range
            // of a double. About one pattern in 2,048 is a NaN or an infinity and is dropped,
            // which is why the loop runs on the size reached.
            double x = std::bit_cast<double>(random());
            if (std::isfinite(x))
                out.push_back(x);
        }
        return out;
    }();
    return values;
}

const std::vector<double>& integers()
{
    static const std::vector<double> values = [] {
        std::mt19937_64 random(2);
        std::vector<double> out;
        // The shift is 11 to 50, which leaves at most 53 down to 14 bits: every value converts to
        // double exactly, and short and long integers are mixed.
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(static_cast<double>(random() >> (11 + random() % 40)));
        return out;
    }();
    return values;
}

BigInt random_big(std::mt19937_64& random, int bits)
{
    Limbs mag(static_cast<std::size_t>(bits) / 32);
    for (auto& limb : mag)
        limb = static_cast<std::uint32_t>(random());
    // The top bit keeps the last limb from being zero, so a divisor made here is never zero.
    mag.back() |= 0x80000000u;
    return BigInt(std::move(mag), false);
}

// Operands of each size: x and y of `bits` bits, and a dividend of twice that.
struct Operands {
    // With both top bits set, a 128-bit dividend over a 64-bit y gives a quotient of 64 or 65
    // bits.
    BigInt x, y, dividend;
};

const std::map<int, Operands>& operands()
{
    static const std::map<int, Operands> values = [] {
        std::mt19937_64 random(3);
        std::map<int, Operands> out;
        // Braces evaluate left to right, so x, y and dividend take their draws in a fixed order.
        // One generator serves all sizes: a size inserted in the middle changes the operands of
        // those after it.
        for (int bits : big_sizes)
            out[bits] = { random_big(random, bits), random_big(random, bits), random_big(random, 2 * bits) };
        return out;
    }();
    return values;
}

// Filled by run_node before the benchmarks start and read by beside_node; it stays empty when node
// is not installed.
std::map<std::string, double>& node_figures()
{
    static std::map<std::string, double> figures;
    return figures;
}

// The node script: reads the inputs, times each workload and prints "name ns".
constexpr const char* node_script = R"(
'use strict';
const lines = require('fs').readFileSync(process.argv[2], 'utf8').split('\n');
const buffer = new ArrayBuffer(8), f64 = new Float64Array(buffer), u32 = new Uint32Array(buffer);
function num(h) { u32[1] = parseInt(h.slice(0, 8), 16); u32[0] = parseInt(h.slice(8), 16); return f64[0]; }
const sets = { doubles: [], integers: [] };
const big = {};
for (const line of lines) {
    const p = line.split(' ');
    if (p[0] === 'd' || p[0] === 'i') sets[p[0] === 'd' ? 'doubles' : 'integers'].push(num(p[1]));
    if (p[0] === 'b') big[p[1]] = { x: BigInt('0x' + p[2]), y: BigInt('0x' + p[3]), dividend: BigInt('0x' + p[4]) };
}
function time(name, ops, body) {
    let n = 1, sink = 0;
    for (;;) {
        const start = process.hrtime.bigint();
        for (let r = 0; r < n; ++r) sink += body();
        const ns = Number(process.hrtime.bigint() - start);
        if (ns > 3e8) { console.log(name, (ns / (n * ops)).toFixed(1), sink > 0 ? '' : ' '); return; }
        n *= 2;
    }
}
for (const key of ['doubles', 'integers']) {
    const xs = sets[key];
    time('number_to_string/' + key, xs.length, () => { let s = 0; for (const x of xs) s += String(x).length; return s; });
}
for (const bits of Object.keys(big)) {
    const { x, y, dividend } = big[bits];
    time('bigint_mul/' + bits, 1, () => (x * y) & 1n ? 1 : 2);
    time('bigint_div/' + bits, 1, () => (dividend / y) & 1n ? 1 : 2);
    time('bigint_print/' + bits, 1, () => x.toString().length);
}
)";

// The script puts 0x in front of this text before calling its BigInt, so it has to be bare digits.
std::string hex_of(const BigInt& x) { return x.to_str_radix(16); }

void run_node()
{
    if (std::system("node --version > /dev/null 2>&1") != 0) {
        std::fprintf(stderr, "node is not installed: no peer figures\n");
        return;
    }
    std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string script = dir + "/hv_js_values_bench.js", input = dir + "/hv_js_values_bench.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before node opens it.
    std::ofstream(script) << node_script;
    {
        // The enclosing block closes the input file before popen; without it, the last buffered
        // lines could be missing when node reads.
        std::ofstream file(input);
        // Bit patterns in hex avoid any decimal rounding on the way. 1.0 goes out as
        // 3ff0000000000000, and the script splits it into the high word 3ff00000 and the low word
        // 0.
        for (double x : random_doubles())
            file << fmt::format("d {:016x}\n", std::bit_cast<std::uint64_t>(x));
        for (double x : integers())
            file << fmt::format("i {:016x}\n", std::bit_cast<std::uint64_t>(x));
        for (const auto& [bits, o] : operands())
            file << fmt::format("b {} {} {} {}\n", bits, hex_of(o.x), hex_of(o.y), hex_of(o.dividend));
    }
    FILE* pipe = popen(("node " + script + " " + input).c_str(), "r");
    char name[128];
    double ns;
    // Stops at the end of the output or at the first line that is not a name and a number. The
    // width 127 leaves room for the terminating zero in name.
    while (pipe && std::fscanf(pipe, "%127s %lf", name, &ns) == 2)
        node_figures()[name] = ns;
    // pclose waits for node to exit, so the two files are removed only once it is done with them.
    if (pipe)
        pclose(pipe);
    std::remove(script.c_str());
    std::remove(input.c_str());
}

// The name must match the one the script prints, character for character; otherwise the row just
// lacks the counter. Callers do this after their loop, outside the timing.
void beside_node(benchmark::State& state, const std::string& name)
{
    auto it = node_figures().find(name);
    if (it != node_figures().end())
        state.counters["node_ns"] = it->second;
}

void number_to_string(benchmark::State& state, const std::vector<double>& xs, const char* name)
{
    std::size_t i = 0;
    for (auto _ : state) {
        // The index wraps around: iteration 4,096 takes value 0 again.
        std::string text = hv::jsvm::numconv::number_to_string(xs[i++ % xs.size()]);
        benchmark::DoNotOptimize(text);
    }
    beside_node(state, std::string("number_to_string/") + name);
}

void random_doubles_to_string(benchmark::State& state) { number_to_string(state, random_doubles(), "doubles"); }
void integers_to_string(benchmark::State& state) { number_to_string(state, integers(), "integers"); }

void bigint_mul(benchmark::State& state)
{
    // Looked up before the loop, so the search is not timed; at() throws for a size that is not in
    // big_sizes.
    const Operands& o = operands().at(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BigInt::mul(o.x, o.y));
    beside_node(state, fmt::format("bigint_mul/{}", state.range(0)));
}

void bigint_div(benchmark::State& state)
{
    const Operands& o = operands().at(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BigInt::divrem_trunc(o.dividend, o.y));
    beside_node(state, fmt::format("bigint_div/{}", state.range(0)));
}

void bigint_print(benchmark::State& state)
{
    const Operands& o = operands().at(static_cast<int>(state.range(0)));
    // Radix 10 matches the script's x.toString(), whose default is decimal.
    for (auto _ : state)
        benchmark::DoNotOptimize(o.x.to_str_radix(10));
    beside_node(state, fmt::format("bigint_print/{}", state.range(0)));
}

} // namespace

BENCHMARK(random_doubles_to_string);
BENCHMARK(integers_to_string);
BENCHMARK(bigint_mul)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096);
BENCHMARK(bigint_div)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096);
BENCHMARK(bigint_print)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096);

int main(int argc, char** argv)
{
    // Comes before the options are parsed, so node times its whole workload even when a filter
    // selects a single row here.
    run_node();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
