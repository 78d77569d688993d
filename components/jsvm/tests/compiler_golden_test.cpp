// Bytecode listings as golden text: each tests/golden/compiler/<case>.js (a script),
// .cjs (a CommonJS body) or .mjs (a module) is compiled and listed, and the listing must
// equal <case>.out byte for byte; a case named eval_* compiles as eval code, page_* as a
// page script. Every unit must also pass the structural check. HV_GOLDEN_UPDATE=1
// rewrites the .out files from the runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compile_support.hpp"
#include "syntax_support.hpp"

namespace hv::jsvm::testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> cases()
{
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(HV_JSVM_GOLDEN_DIR "/compiler")) {
        auto ext = entry.path().extension();
        if (ext == ".js" || ext == ".mjs" || ext == ".cjs")
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

Setting setting_of(const fs::path& path)
{
    auto stem = path.stem().string();
    if (path.extension() == ".mjs")
        return Setting::Module;
    if (path.extension() == ".cjs")
        return Setting::CommonJs;
    if (stem.starts_with("eval_"))
        return Setting::Eval;
    if (stem.starts_with("page_"))
        return Setting::Page;
    return Setting::Script;
}

class CompilerGolden : public ::testing::TestWithParam<fs::path> { };

TEST_P(CompilerGolden, ListingMatches)
{
    const fs::path& source = GetParam();
    fs::path expected = fs::path(source).replace_extension(".out");
    auto text = read_file(source);
    auto compiled = compile(text, setting_of(source));
    std::string actual = compiled.code ? disassemble(*compiled.code) : compiled.error + "\n";
    if (compiled.code) {
        for (const auto& problem : check_code(*compiled.code))
            ADD_FAILURE() << problem;
    }
    if (std::getenv("HV_GOLDEN_UPDATE")) {
        std::ofstream(expected, std::ios::binary) << actual;
        return;
    }
    ASSERT_TRUE(fs::exists(expected)) << expected << " is missing (HV_GOLDEN_UPDATE=1 writes it)";
    EXPECT_EQ(actual, read_file(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, CompilerGolden, ::testing::ValuesIn(cases()), [](const auto& info) {
    std::string name = info.param.stem().string() + "_" + info.param.extension().string().substr(1);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
});

} // namespace
} // namespace hv::jsvm::testing
