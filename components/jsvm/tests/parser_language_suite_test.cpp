// The public conformance suite's language tests (its test/language folder), read by the
// parser alone: a test whose metadata says it fails in the parse phase must be refused,
// every other test must parse. Each test runs as the suite's flags say: module code once
// with the module goal, raw and sloppy-only code as written, strict-only code behind a
// "use strict" prologue, the rest both ways. The suite is not vendored: the folder
// named by HV_TEST262_DIR (a checkout of the suite) is read when set, else that test is
// skipped; differences must be listed in corpus/test262_language_expected_failures.txt
// with the rule behind each. A small fixture in corpus/language_suite_fixture checks
// the runner itself.
#include "hv/jsvm/parser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "syntax_support.hpp"

namespace hv::jsvm::parser {
namespace {

namespace fs = std::filesystem;

// What a test's metadata block says about parsing it.
struct Metadata {
    bool module = false;
    bool raw = false;
    bool only_strict = false;
    bool no_strict = false;
    bool parse_negative = false;
};

// The value of "key: value" on a line of the metadata block, trimmed; empty when the
// line holds another key.
std::string_view value_of(std::string_view line, std::string_view key)
{
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos || line.substr(start, key.size()) != key)
        return {};
    line.remove_prefix(start + key.size());
    if (line.empty() || line.front() != ':')
        return {};
    line.remove_prefix(1);
    while (!line.empty() && (line.front() == ' ' || line.back() == ' ' || line.back() == '\r')) {
        if (line.front() == ' ')
            line.remove_prefix(1);
        else
            line.remove_suffix(1);
    }
    return line;
}

// Reads the block between "/*---" and "---*/": the flags list and a negative
// expectation's phase ("parse", or "early" in older checkouts of the suite).
Metadata read_metadata(std::string_view source)
{
    Metadata meta;
    std::size_t open = source.find("/*---");
    std::size_t close = open == std::string_view::npos ? open : source.find("---*/", open);
    if (close == std::string_view::npos)
        return meta;
    std::string_view block = source.substr(open + 5, close - open - 5);
    bool in_negative = false;
    while (!block.empty()) {
        std::size_t end = block.find('\n');
        std::string_view line = block.substr(0, end);
        block.remove_prefix(end == std::string_view::npos ? block.size() : end + 1);
        bool indented = !line.empty() && line.front() == ' ';
        if (!indented)
            in_negative = line.starts_with("negative:");
        if (auto flags = value_of(line, "flags"); !indented && !flags.empty()) {
            auto has = [&](std::string_view flag) {
                for (std::size_t at = flags.find(flag); at != std::string_view::npos; at = flags.find(flag, at + 1)) {
                    auto boundary = [](char c) { return c == '[' || c == ']' || c == ',' || c == ' '; };
                    if (boundary(flags[at - 1]) && at + flag.size() < flags.size() && boundary(flags[at + flag.size()]))
                        return true;
                }
                return false;
            };
            meta.module = has("module");
            meta.raw = has("raw");
            meta.only_strict = has("onlyStrict");
            meta.no_strict = has("noStrict");
        }
        if (auto phase = value_of(line, "phase"); in_negative && indented && (phase == "parse" || phase == "early"))
            meta.parse_negative = true;
    }
    return meta;
}

struct SuiteRun {
    std::size_t files = 0;
    std::size_t runs = 0;
    std::size_t agreed = 0;
    // "<path under the folder> (<mode>): <what happened>", sorted.
    std::vector<std::string> differences;
};

// Runs every test file under `folder` (fixture modules named *_FIXTURE.js are not tests).
SuiteRun run_suite(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".js" &&
            entry.path().filename().string().find("_FIXTURE") == std::string::npos)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    SuiteRun run;
    for (const fs::path& path : files) {
        ++run.files;
        std::string source = testing::read_file(path);
        Metadata meta = read_metadata(source);
        std::string name = fs::relative(path, folder).generic_string();
        auto attempt = [&](const char* mode, const std::string& text, Goal goal) {
            ++run.runs;
            auto program = parse(text, goal);
            bool parsed = program && !(goal == Goal::Script && program->needs_module);
            if (parsed != meta.parse_negative) {
                ++run.agreed;
                return;
            }
            std::string what = parsed ? std::string("accepted")
                                      : program ? std::string("refused: the script needs the module goal")
                                                : fmt::format("refused: {}:{}: {}", program.error().line,
                                                              program.error().col, program.error().msg);
            run.differences.push_back(fmt::format("{} ({})\t{}", name, mode, what));
        };
        if (meta.module) {
            attempt("module", source, Goal::Module);
            continue;
        }
        if (meta.raw || meta.no_strict || !meta.only_strict)
            attempt("sloppy", source, Goal::Script);
        if (!meta.raw && !meta.no_strict)
            attempt("strict", "\"use strict\";\n" + source, Goal::Script);
    }
    std::sort(run.differences.begin(), run.differences.end());
    return run;
}

TEST(ParserLanguageSuite, RunnerReadsFlagsAndPhases)
{
    SuiteRun run = run_suite(HV_JSVM_CORPUS_DIR "/language_suite_fixture/test/language");
    EXPECT_EQ(run.files, 9u);  // the _FIXTURE module is not a test
    // Four tests without flags run twice; the strict-only, sloppy-only, raw and two module
    // tests once.
    EXPECT_EQ(run.runs, 13u);
    // The fixture's one planted difference: a legacy octal literal the test says parses,
    // refused in strict code.
    ASSERT_EQ(run.differences.size(), 1u) << fmt::format("{}", fmt::join(run.differences, "\n"));
    EXPECT_TRUE(run.differences[0].starts_with("statements/octal-both.js (strict)\trefused: ")) << run.differences[0];
    EXPECT_EQ(run.agreed, run.runs - 1);
}

TEST(ParserLanguageSuite, Test262Language)
{
    const char* named = std::getenv("HV_TEST262_DIR");
    if (!named || !*named || !fs::is_directory(fs::path(named) / "test" / "language"))
        GTEST_SKIP() << "HV_TEST262_DIR does not name a checkout of the conformance suite";
    SuiteRun run = run_suite(fs::path(named) / "test" / "language");
    auto expected = testing::read_expected_failures(HV_JSVM_CORPUS_DIR "/test262_language_expected_failures.txt");
    for (const std::string& difference : run.differences) {
        std::string name = difference.substr(0, difference.find('\t'));
        if (expected.erase(name) == 0)
            ADD_FAILURE() << difference;
    }
    for (const auto& [name, rule] : expected)
        ADD_FAILURE() << name << " now agrees with the suite, or is gone: remove it from the expected failures";
    std::string figures = fmt::format("{} files, {} runs, {} agree with the suite's metadata", run.files, run.runs,
                                      run.agreed);
    std::printf("test262 language: %s\n", figures.c_str());
    ::testing::Test::RecordProperty("test262_language", figures);
}

} // namespace
} // namespace hv::jsvm::parser
