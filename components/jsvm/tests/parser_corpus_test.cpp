// Real scripts: every .js and .mjs file of the JavaScript library packages that
// scripts/setup installs for the tests is parsed the way a caller does (as a script,
// then again as a module when the script parse asks for it) and compared with node,
// read as a black box. Files that we refuse, or read otherwise than node, must be listed
// in corpus/expected_failures.txt with the rule behind them; new failures and new passes
// both fail the test. The figures are printed and recorded as test properties.
#include "hv/jsvm/parser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "hv/base/utf8.hpp"
#include "hv/jsvm/lexer.hpp"
#include "corpus_files.hpp"
#include "node_peer.hpp"
#include "syntax_support.hpp"

namespace hv::jsvm::parser {
namespace {

using testing::corpus_files;

// How a file reads: "script", "module", or "error" with the message.
struct Reading {
    std::string as;
    std::string message;
};

// As a caller of parse does: a script, then a module when the script parse met module
// syntax or failed on an import.
Reading read_ours(std::string_view source)
{
    auto script = parse(source, Goal::Script);
    if (script && !script->needs_module)
        return { "script", {} };
    if (!script && script.error().msg.find("import") == std::string::npos)
        return { "error", fmt::format("{}:{}: {}", script.error().line, script.error().col, script.error().msg) };
    auto module = parse(source, Goal::Module);
    if (module)
        return { "module", {} };
    return { "error", fmt::format("{}:{}: {}", module.error().line, module.error().col, module.error().msg) };
}

TEST(ParserCorpus, RealScriptsParseAsNodeReadsThem)
{
    std::vector<std::string> files = corpus_files();
    if (files.empty())
        GTEST_SKIP() << "the corpus packages are not installed (scripts/setup)";

    std::vector<std::string> node_answers;
    bool with_node = testing::node_available();
    if (with_node)
        node_answers = testing::run_node("corpus_peer.js", files);
    ASSERT_TRUE(!with_node || node_answers.size() == files.size());

    auto expected = testing::read_expected_failures(HV_JSVM_CORPUS_DIR "/expected_failures.txt");
    std::size_t bytes = 0, scripts = 0, modules = 0, refused = 0, agree = 0, node_scripts = 0, node_modules = 0,
                node_refused = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& path = files[i];
        std::string source = testing::read_file(path);
        bytes += source.size();
        Reading ours = read_ours(source);
        (ours.as == "script" ? scripts : ours.as == "module" ? modules : refused) += 1;
        bool same = true;
        std::string node_as;
        if (with_node) {
            node_as = node_answers[i].substr(0, node_answers[i].find('\t'));
            (node_as == "script" ? node_scripts : node_as == "module" ? node_modules : node_refused) += 1;
            same = node_as == ours.as;
            agree += same;
        }
        bool fails = ours.as == "error" || !same;
        bool listed = expected.erase(path) > 0;
        if (fails && !listed)
            ADD_FAILURE() << path << ": we read it as " << ours.as << (ours.message.empty() ? "" : " (")
                          << ours.message << (ours.message.empty() ? "" : ")")
                          << (with_node ? ", node as " + node_answers[i] : std::string());
        if (!fails && listed)
            ADD_FAILURE() << path << " now reads as node reads it: remove it from the expected failures";
    }
    for (const auto& [path, rule] : expected) {
        if (std::filesystem::exists(path))
            continue;
        // A listed file of a package version that no longer carries it.
        std::printf("corpus: listed file absent: %s\n", path.c_str());
    }

    std::string figures = fmt::format("{} files, {} bytes: {} scripts, {} modules, {} refused", files.size(), bytes,
                                      scripts, modules, refused);
    if (with_node)
        figures += fmt::format("; node: {} scripts, {} modules, {} refused; agreement {} of {}", node_scripts,
                               node_modules, node_refused, agree, files.size());
    std::printf("corpus: %s\n", figures.c_str());
    ::testing::Test::RecordProperty("corpus", figures);
}

// One file's edits: `edits` cuts at random points, then `edits` deletions of a random
// single token, each parsed with the file's goal. Counts the outcomes and gives the
// first failure (an error placed outside the text), or nothing.
struct EditRun {
    std::size_t accepted = 0;
    std::size_t refused = 0;
    std::string failure;
};

EditRun edit_file(const std::string& path, std::uint64_t seed, std::size_t edits)
{
    EditRun run;
    std::string source = testing::read_file(path);
    Goal goal = read_ours(source).as == "module" ? Goal::Module : Goal::Script;
    std::u32string chars = utf8::to_u32(source);
    auto tokens = lexer::Lexer(chars).tokenize();
    if (!tokens) {
        run.failure = path + ": the whole file does not tokenize";
        return run;
    }
    testing::Random random(seed);
    for (std::size_t i = 0; i < 2 * edits; ++i) {
        std::u32string text;
        if (i < edits) {
            text = chars.substr(0, random.below(chars.size() + 1));
        } else {
            // Every token but the final end of input.
            const Token& token = (*tokens)[random.below(tokens->size() - 1)];
            text = chars.substr(0, token.start) + chars.substr(token.end);
        }
        auto program = parse(utf8::from_u32(text), goal);
        if (program) {
            ++run.accepted;
            continue;
        }
        ++run.refused;
        if (auto inside = testing::error_inside(text, program.error()); !inside) {
            run.failure = fmt::format("{} (edit {}): {}", path, i, inside.message());
            return run;
        }
    }
    return run;
}

// Files of the corpus cut at random points, and with random single tokens deleted, give a
// tree or an error inside the text, never a crash. By default a fixed-seed sample of the
// smaller files keeps the run short; HV_JS_CORPUS_EDITS=all edits every file of the
// corpus, on every core (several minutes).
TEST(ParserCorpus, CutsAndTokenDeletionsGiveATreeOrAnErrorInsideTheText)
{
    constexpr std::uintmax_t max_size = 16 * 1024;
    constexpr std::size_t sample_size = 24, edits = 200;
    const char* mode = std::getenv("HV_JS_CORPUS_EDITS");
    bool every_file = mode && std::string_view(mode) == "all";
    std::vector<std::string> files = corpus_files(), chosen;
    if (files.empty())
        GTEST_SKIP() << "the corpus packages are not installed (scripts/setup)";
    testing::Random random(20'261'218);
    if (every_file) {
        chosen = files;
    } else {
        std::vector<std::string> small;
        for (const std::string& path : files) {
            std::error_code error;
            if (std::filesystem::file_size(path, error) <= max_size && !error)
                small.push_back(path);
        }
        ASSERT_FALSE(small.empty());
        for (std::size_t n = 0; n < sample_size; ++n)
            chosen.push_back(small[random.below(small.size())]);
    }

    // Each file has its own seed, so the outcome does not depend on the threads.
    std::vector<std::uint64_t> seeds;
    for (std::size_t n = 0; n < chosen.size(); ++n)
        seeds.push_back(random.next());
    std::vector<EditRun> runs(chosen.size());
    std::atomic<std::size_t> next { 0 };
    auto work = [&] {
        for (std::size_t n; (n = next.fetch_add(1)) < chosen.size();)
            runs[n] = edit_file(chosen[n], seeds[n], edits);
    };
    std::vector<std::thread> threads;
    unsigned workers = every_file ? std::max(1u, std::thread::hardware_concurrency()) : 1;
    for (unsigned t = 1; t < workers; ++t)
        threads.emplace_back(work);
    work();
    for (auto& thread : threads)
        thread.join();

    std::size_t accepted = 0, refused = 0;
    for (const EditRun& run : runs) {
        accepted += run.accepted;
        refused += run.refused;
        if (!run.failure.empty())
            ADD_FAILURE() << run.failure;
    }
    std::printf("corpus edits over %zu files: %zu accepted, %zu refused\n", chosen.size(), accepted, refused);
    // Most cuts and deletions break a program.
    EXPECT_GT(refused, accepted);
}

} // namespace
} // namespace hv::jsvm::parser
