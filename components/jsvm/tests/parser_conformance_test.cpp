// The parser conformance corpus test262-parser-tests (an npm package, test data only):
// every file of pass/ parses and gives the same tree as its pass-explicit/ twin (dumps
// compared without positions); every file of fail/ is refused. Files named *.module.js
// are modules; a script that needs the module goal counts as refused. The package is
// where scripts/fetch_test_data puts it, or in the folder the environment variable
// HV_TEST262_PARSER_TESTS names; without it the test is skipped. Exceptions are listed
// in corpus/test262_expected_failures.txt with the rule behind each; new failures and
// new passes both fail the test.
#include "hv/jsvm/parser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "syntax_support.hpp"

namespace hv::jsvm::parser {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> js_files(const fs::path& folder)
{
    std::vector<fs::path> out;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".js")
            out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

// A parse as the package means it: a script that needs the module goal (import, export
// or a top-level await) is refused as a script.
std::expected<Program, ParseError> parse_as(const std::string& source, Goal goal)
{
    auto program = parse(source, goal);
    if (program && program->needs_module)
        return std::unexpected(ParseError { "the script needs the module goal", 1, 1, 0 });
    return program;
}

Goal goal_of(const fs::path& path)
{
    return path.filename().string().ends_with(".module.js") ? Goal::Module : Goal::Script;
}

// A dump with every position (" @line:col") and source range ("[start,end)") taken out.
std::string without_positions(const std::string& dumped)
{
    std::string out;
    out.reserve(dumped.size());
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        if (dumped[i] == '@' && i + 1 < dumped.size() && dumped[i + 1] >= '0' && dumped[i + 1] <= '9') {
            while (i + 1 < dumped.size() && ((dumped[i + 1] >= '0' && dumped[i + 1] <= '9') || dumped[i + 1] == ':'))
                ++i;
            continue;
        }
        if (dumped[i] == '[') {
            // A source range "[start,end)".
            std::size_t j = i + 1;
            while (j < dumped.size() && ((dumped[j] >= '0' && dumped[j] <= '9') || dumped[j] == ','))
                ++j;
            if (j > i + 1 && j < dumped.size() && dumped[j] == ')') {
                i = j;
                continue;
            }
        }
        out += dumped[i];
    }
    return out;
}

// The first line where two dumps differ, both ways.
std::string first_difference(const std::string& a, const std::string& b)
{
    std::istringstream left(a), right(b);
    std::string x, y;
    while (true) {
        bool more_x = static_cast<bool>(std::getline(left, x)), more_y = static_cast<bool>(std::getline(right, y));
        if (!more_x && !more_y)
            return {};
        if (!more_x || !more_y || x != y)
            return fmt::format("'{}' against '{}'", more_x ? x : "(end)", more_y ? y : "(end)");
    }
}

TEST(ParserConformance, Test262ParserTests)
{
    const char* named = std::getenv("HV_TEST262_PARSER_TESTS");
    fs::path root(named && *named ? named : HV_JSVM_TEST262_PARSER_TESTS);
    if (!fs::is_directory(root / "pass"))
        GTEST_SKIP() << "test262-parser-tests is not at " << root.string() << ": run scripts/fetch_test_data";
    auto expected = testing::read_expected_failures(HV_JSVM_CORPUS_DIR "/test262_expected_failures.txt");
    std::size_t passes = 0, pass_total = 0, same_trees = 0, refusals = 0, fail_total = 0;

    // One file's outcome against the list: `name` is "<folder>/<file>".
    auto judge = [&](const std::string& name, bool ok, const std::string& detail) {
        bool listed = expected.erase(name) > 0;
        if (!ok && !listed)
            ADD_FAILURE() << name << ": " << detail;
        if (ok && listed)
            ADD_FAILURE() << name << " now passes: remove it from the expected failures";
    };
    auto describe = [](const ParseError& error) {
        return fmt::format("{}:{}: {}", error.line, error.col, error.msg);
    };

    for (const fs::path& path : js_files(root / "pass")) {
        ++pass_total;
        std::string name = "pass/" + path.filename().string();
        auto program = parse_as(testing::read_file(path), goal_of(path));
        if (!program) {
            judge(name, false, "refused: " + describe(program.error()));
            continue;
        }
        ++passes;
        auto twin = parse_as(testing::read_file(root / "pass-explicit" / path.filename()), goal_of(path));
        if (!twin) {
            judge(name, false, "the explicit twin is refused: " + describe(twin.error()));
            continue;
        }
        std::string ours = without_positions(dump(*program)), theirs = without_positions(dump(*twin));
        same_trees += ours == theirs;
        judge(name, ours == theirs, "its tree differs from the explicit twin's: " + first_difference(ours, theirs));
    }
    for (const fs::path& path : js_files(root / "fail")) {
        ++fail_total;
        auto program = parse_as(testing::read_file(path), goal_of(path));
        refusals += !program;
        judge("fail/" + path.filename().string(), !program, "accepted");
    }
    for (const auto& [name, rule] : expected)
        ADD_FAILURE() << name << " is listed but not in the package";

    std::string figures = fmt::format("pass/: {} of {} parse, {} with the explicit twin's tree; fail/: {} of {} refused",
                                      passes, pass_total, same_trees, refusals, fail_total);
    std::printf("test262-parser-tests: %s\n", figures.c_str());
    ::testing::Test::RecordProperty("test262_parser_tests", figures);
}

} // namespace
} // namespace hv::jsvm::parser
