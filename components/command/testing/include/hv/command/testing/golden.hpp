// Golden cases: a script and the output it must give, kept as two files side by side,
// run by one parameterised GoogleTest per component. A component's tests name a
// folder and a function that runs one script; every `<case>.sh` found below the
// folder becomes a test that compares what the script gave with `<case>.out`.
//
// The script file opens with header lines of the form `#@ key: value`, which the
// component's runner reads (the machine the script needs, the clock, pending
// input); the rest of the file, less its final line feed, is the script.
//
// The expected file holds standard output, standard error and the exit status:
//
//     --- stdout
//     a.txt
//     --- stderr
//     ls: cannot access 'missing': No such file or directory
//     --- status 1
//
// An empty stream has no section. Text is written as it is, except that a
// backslash reads `\\`; control characters, bytes that are not UTF-8, a blank or
// tab ending a line and the first `-` of a line that begins with `---` read `\xHH`;
// and a stream that does not end with a line feed is followed by the line
// `\ no newline at end`. Outputs are compared byte for byte; a mismatch shows a
// line diff of the two forms. With HV_GOLDEN_UPDATE=1 in the environment the runs
// write their outputs into the `.out` files instead (rebaselining).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace hv::command::testing {

// One case: `<folder>/<name>.sh` and `<folder>/<name>.out`.
struct GoldenCase {
    std::string name; // the path below the folder without `.sh`, with `/` between folders
    std::filesystem::path script;
    std::filesystem::path expected;

    friend void PrintTo(const GoldenCase& golden, std::ostream* os) { *os << golden.name; }
};

// A header line `#@ key: value`.
struct GoldenDirective {
    std::string key;
    std::string value;
    std::size_t line = 0; // 1-based
};

struct GoldenScript {
    std::vector<GoldenDirective> header;
    std::string text;
};

struct GoldenOutcome {
    std::string out;
    std::string err;
    std::int32_t code = 0;

    bool operator==(const GoldenOutcome&) const = default;
    friend void PrintTo(const GoldenOutcome& outcome, std::ostream* os);
};

// What runs one script; a failure names a fault of the case itself (a bad header).
using GoldenRun = std::function<std::expected<GoldenOutcome, std::string>(const GoldenScript&)>;

// Every `.sh` file below `folder`, ordered by name. A missing folder gives none.
std::vector<GoldenCase> discover_golden(const std::filesystem::path& folder);

// The header and the script of a script file's text.
std::expected<GoldenScript, std::string> parse_golden_script(std::string_view file_text);

// The words of a header value: bare words split at blanks, and double-quoted words in
// which \n, \t, \r, \0, \\, \" and \xHH stand for their bytes.
std::expected<std::vector<std::string>, std::string> golden_words(std::string_view value);

// The expected file's form of an outcome, and back.
std::string format_golden(const GoldenOutcome& outcome);
std::expected<GoldenOutcome, std::string> parse_golden(std::string_view text);

// The lines of `expected` and `actual` as a diff: ` ` kept, `-` expected only,
// `+` actual only.
std::string golden_diff(std::string_view expected, std::string_view actual);

// The GoogleTest name of a case: its name with every character outside [A-Za-z0-9]
// written as `_`.
std::string golden_test_name(const GoldenCase& golden);

// Whether HV_GOLDEN_UPDATE asks for the expected files to be rewritten.
bool golden_update_requested();

// Runs one case and adds a test failure when its outcome differs from the expected
// file (or, when rebaselining, writes the expected file).
void check_golden(const GoldenCase& golden, const GoldenRun& run);

// Fails when `folder` holds no case, an `.out` file without its script, or two cases
// whose test names collide.
void check_golden_folder(const std::filesystem::path& folder);

} // namespace hv::command::testing

// The golden tests of one component: `Suite.Matches/<case>` for every case below
// `folder`, and `Suite.Folder`, which checks the folder itself.
#define HV_GOLDEN_TESTS(Suite, folder, run)                                                                        \
    class Suite : public ::testing::TestWithParam<::hv::command::testing::GoldenCase> { };                        \
    TEST_P(Suite, Matches) { ::hv::command::testing::check_golden(GetParam(), (run)); }                            \
    INSTANTIATE_TEST_SUITE_P(Golden, Suite, ::testing::ValuesIn(::hv::command::testing::discover_golden(folder)), \
        [](const auto& info) { return ::hv::command::testing::golden_test_name(info.param); });                    \
    TEST(Suite##Folder, HoldsCasesWithOutputs) { ::hv::command::testing::check_golden_folder(folder); }
