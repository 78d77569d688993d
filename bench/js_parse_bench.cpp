// Parsing real JavaScript: three.js (libjs-three, 1,197,952 bytes) tokenized and parsed,
// and every .js/.mjs file of the test corpus packages parsed the way callers do (a
// script, then again as a module when the script asks for it). Throughput is source
// text per second, to hold at 30 MB/s or more. For scale, the same run asks the
// machine's node to compile three.js (vm.Script, lazily and with --no-lazy) and prints
// its figures first. Parse plus compile to bytecode runs over the same inputs, to hold at
// 20 MB/s or more (files the parser or the compiler refuses are counted).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "hv/jsvm/compiler.hpp"
#include "hv/jsvm/lexer.hpp"
#include "hv/jsvm/parser.hpp"

#include "corpus_files.hpp"

namespace {

constexpr const char* three_js = "/usr/share/javascript/three/three.js";

// The fastest of a benchmark's iterations as MB/s, the figure node's line reports (best
// of 20): on a shared, noisy machine the mean mostly measures the neighbours.
class BestRate {
public:
    void start() { m_start = std::chrono::steady_clock::now(); }
    void stop(std::size_t bytes)
    {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        if (seconds > 0)
            m_best = std::max(m_best, static_cast<double>(bytes) / seconds / 1e6);
    }
    double mb_per_second() const { return m_best; }

private:
    std::chrono::steady_clock::time_point m_start;
    double m_best = 0;
};

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> corpus()
{
    std::vector<std::string> texts;
    for (const std::string& path : hv::jsvm::testing::corpus_files())
        texts.push_back(read_file(path));
    return texts;
}

void TokenizeThree(benchmark::State& state)
{
    std::string text = read_file(three_js);
    if (text.empty()) {
        state.SkipWithError("libjs-three is not installed (scripts/setup installs it)");
        return;
    }
    for (auto _ : state) {
        auto tokens = hv::jsvm::lexer::tokenize(text);
        if (!tokens)
            state.SkipWithError(tokens.error().msg.c_str());
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(TokenizeThree)->Unit(benchmark::kMillisecond);

void ParseThree(benchmark::State& state)
{
    std::string text = read_file(three_js);
    if (text.empty()) {
        state.SkipWithError("libjs-three is not installed (scripts/setup installs it)");
        return;
    }
    BestRate best;
    for (auto _ : state) {
        best.start();
        auto program = hv::jsvm::parser::parse(text, hv::jsvm::parser::Goal::Script);
        if (!program)
            state.SkipWithError(program.error().msg.c_str());
        benchmark::DoNotOptimize(program);
        program = {};
        best.stop(text.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["best_MB/s"] = best.mb_per_second();
}
BENCHMARK(ParseThree)->Unit(benchmark::kMillisecond);

// Runs `refuses` over every corpus file per iteration, counting the bytes and the files it
// refused; skipped when the corpus packages are missing.
template <typename Refuses>
void run_corpus(benchmark::State& state, Refuses refuses)
{
    std::vector<std::string> texts = corpus();
    if (texts.empty()) {
        state.SkipWithError("the corpus packages are not installed (scripts/setup installs them)");
        return;
    }
    std::size_t bytes = 0, refused = 0;
    for (const auto& text : texts)
        bytes += text.size();
    for (auto _ : state) {
        refused = 0;
        for (const auto& text : texts)
            refused += refuses(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["files"] = static_cast<double>(texts.size());
    state.counters["refused"] = static_cast<double>(refused);
}

void ParseCorpus(benchmark::State& state)
{
    run_corpus(state, [](const std::string& text) {
        auto program = hv::jsvm::parser::parse(text, hv::jsvm::parser::Goal::Script);
        if (!program || program->needs_module)
            program = hv::jsvm::parser::parse(text, hv::jsvm::parser::Goal::Module);
        benchmark::DoNotOptimize(program);
        return !program;
    });
}
BENCHMARK(ParseCorpus)->Unit(benchmark::kMillisecond)->Iterations(3);

// Parses (as a script, then as a module when asked) and compiles one text; false when
// either step refuses it.
bool parse_and_compile(const std::string& text)
{
    auto program = hv::jsvm::parser::parse(text, hv::jsvm::parser::Goal::Script);
    bool module = false;
    if (!program || program->needs_module) {
        program = hv::jsvm::parser::parse(text, hv::jsvm::parser::Goal::Module);
        module = true;
    }
    if (!program)
        return false;
    hv::jsvm::Compiler compiler("bench.js", text);
    std::vector<std::string> params;
    if (module)
        params = { "%ns", "%import", "%meta" };
    auto code = compiler.compile_program(*program, params, module);
    benchmark::DoNotOptimize(code);
    return code.has_value();
}

void CompileThree(benchmark::State& state)
{
    std::string text = read_file(three_js);
    if (text.empty()) {
        state.SkipWithError("libjs-three is not installed (scripts/setup installs it)");
        return;
    }
    bool ok = true;
    BestRate best;
    for (auto _ : state) {
        best.start();
        ok = parse_and_compile(text);
        best.stop(text.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["refused"] = ok ? 0 : 1;
    state.counters["best_MB/s"] = best.mb_per_second();
}
BENCHMARK(CompileThree)->Unit(benchmark::kMillisecond);

void CompileCorpus(benchmark::State& state)
{
    run_corpus(state, [](const std::string& text) { return !parse_and_compile(text); });
}
BENCHMARK(CompileCorpus)->Unit(benchmark::kMillisecond)->Iterations(3);

// node's compile of three.js in MB/s, best of 20 (each compile gets a fresh file name so
// that no code cache is reused).
void print_node_figures()
{
    const char* script =
        "const vm=require('vm'),fs=require('fs');const t=fs.readFileSync(process.argv[1],'utf8');"
        "const n=Buffer.byteLength(t);let best=1e9;for(let i=0;i<20;i++){const s=process.hrtime.bigint();"
        "new vm.Script(t,{filename:'three'+i+'.js'});const e=Number(process.hrtime.bigint()-s)/1e9;"
        "if(e<best)best=e;}console.log((n/best/1e6).toFixed(1));";
    for (const char* mode : { "", "--no-lazy " }) {
        std::string out = hv::jsvm::testing::run_command(fmt::format("node {}-e \"{}\" {} 2>/dev/null", mode, script, three_js));
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        std::printf("node %scompile of three.js: %s MB/s\n", *mode ? "--no-lazy " : "lazy ",
                    out.empty() ? "(node not available)" : out.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    print_node_figures();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
