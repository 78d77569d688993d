// Syntax trees as golden text: each tests/golden/parser/<case>.js (a script) or
// <case>.mjs (a module) is parsed and dumped, and the dump must equal <case>.out byte
// for byte. HV_GOLDEN_UPDATE=1 rewrites the .out files from the runs.
#include "hv/jsvm/parser.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "syntax_support.hpp"

namespace hv::jsvm::parser {
namespace {

namespace fs = std::filesystem;

// Called while the parameterized tests are registered, before a test body runs; a missing folder
// makes the iterator throw there.
std::vector<fs::path> cases()
{
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(HV_JSVM_GOLDEN_DIR "/parser")) {
        auto ext = entry.path().extension();
        if (ext == ".js" || ext == ".mjs")
            paths.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting keeps the test order the same between runs.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string run(const fs::path& path)
{
    Goal goal = path.extension() == ".mjs" ? Goal::Module : Goal::Script;
    auto program = parse(testing::read_file(path), goal);
    // A refused source is a result too: its message and position become the golden text, so error
    // cases need no separate test.
    if (!program) {
        const ParseError& error = program.error();
        return fmt::format("error {} at {}:{} len {}\n", error.msg, error.line, error.col, error.len);
    }
    return dump(*program);
}

class ParserGolden : public ::testing::TestWithParam<fs::path> { };

TEST_P(ParserGolden, TreeMatches)
{
    const fs::path& source = GetParam();
    // The extension is replaced, not appended: a.js and a.mjs both map to a.out, so a stem should
    // belong to one case.
    fs::path expected = fs::path(source).replace_extension(".out");
    std::string actual = run(source);
    // Only the variable's presence counts, so even a value of 0 rewrites the file and skips the
    // comparison.
    if (std::getenv("HV_GOLDEN_UPDATE")) {
        // Binary mode stops newline translation, which would break the byte comparison; the
        // temporary stream closes at the end of the statement.
        std::ofstream(expected, std::ios::binary) << actual;
        return;
    }
    ASSERT_TRUE(fs::exists(expected)) << expected << " is missing (HV_GOLDEN_UPDATE=1 writes it)";
    EXPECT_EQ(actual, testing::read_file(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ParserGolden, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                             // Test names must be unique and hold only letters, digits and
                             // underscores: for-of.mjs becomes for_of_mjs.
                             std::string name = info.param.stem().string() + "_" + info.param.extension().string().substr(1);
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
} // namespace hv::jsvm::parser
