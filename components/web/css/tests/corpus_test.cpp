// Real style sheets: every file of the CSS corpus (corpus_files.hpp) parses, and every
// style rule's canonical selector text and every media query list read back to the same
// text.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "hv/web/css/stylesheet.hpp"

#include "corpus_files.hpp"

namespace {

using namespace hv::web::css;
namespace fs = std::filesystem;

using hv::web::css::testing::corpus_files;

struct Counts {
    std::size_t rules = 0;
    std::size_t media = 0;
};

// Recurses through @media, @supports and @layer blocks, so the counts take in nested rules too;
// rule kinds outside the four tested here are passed over. A failed ASSERT returns from the
// current call alone, and the caller goes on with its next rule.
void check_rules(const std::vector<Rule>& rules, const fs::path& file, Counts& counts)
{
    for (const Rule& rule : rules) {
        if (const auto* style = rule.as<Rule::Style>()) {
            ++counts.rules;
            // This text was written by the serializer, so it must be a fixed point: parsing it and
            // writing it again may change nothing. The file's own spelling could not serve, since
            // its spacing may differ from the canonical form.
            std::string text = style->selectors.spec_to_string();
            auto again = parse_selector_list(text);
            ASSERT_TRUE(again) << file << ": " << text << ": " << again.error().message;
            EXPECT_EQ(again->spec_to_string(), text) << file;
        } else if (const auto* media = rule.as<Rule::Media>()) {
            ++counts.media;
            std::string text = media->queries.to_string();
            EXPECT_EQ(MediaQueryList::parse(text).to_string(), text) << file;
            check_rules(media->rules, file, counts);
        } else if (const auto* supports = rule.as<Rule::Supports>()) {
            check_rules(supports->rules, file, counts);
        } else if (const auto* layer = rule.as<Rule::Layer>()) {
            check_rules(layer->rules, file, counts);
        }
    }
}

TEST(Corpus, RealSheetsParseAndReadBack)
{
    std::set<fs::path> files = corpus_files();
    // Without this floor an empty or half-installed corpus would let the loop pass after testing
    // next to nothing.
    ASSERT_GT(files.size(), 150u) << "the CSS corpus packages are missing: run scripts/setup";
    Counts counts;
    std::size_t reports = 0, bytes = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        bytes += text.str().size();
        auto sheet = parse_stylesheet(text.str(), true, false);
        ASSERT_TRUE(sheet) << file;
        // Parts the parser cannot use are listed in the sheet and do not fail the parse, so they
        // are counted here for the summary line and not asserted.
        reports += sheet->unsupported.size();
        check_rules(sheet->rules, file, counts);
    }
    std::printf("corpus: %zu files, %zu bytes, %zu style rules, %zu media rules, %zu reports\n", files.size(), bytes, counts.rules,
        counts.media, reports);
}

} // namespace
