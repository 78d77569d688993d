// Real style sheets: every regular .css file that the corpus packages install (bootstrap
// 4 and 5, highlight.js, jQuery UI, Font Awesome, docutils, normalize.css; scripts/setup
// installs them) parses, and every style rule's canonical selector text and every media
// query list read back to the same text.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "hv/web/css/stylesheet.hpp"

namespace {

using namespace hv::web::css;
namespace fs = std::filesystem;

std::set<fs::path> corpus_files()
{
    const char* roots[] = {
        "/usr/share/doc/libjs-bootstrap4", "/usr/share/nodejs/bootstrap", "/usr/share/bootstrap-html",
        "/usr/share/javascript/highlight.js", "/usr/share/javascript/jquery-ui", "/usr/share/fonts-font-awesome",
        "/usr/share/docutils", "/usr/share/nodejs/normalize.css", "/usr/share/javascript/normalize.css",
    };
    std::set<fs::path> files;
    for (const char* root : roots) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file() && !it->is_symlink() && it->path().extension() == ".css")
                files.insert(it->path());
        }
    }
    return files;
}

struct Counts {
    std::size_t rules = 0;
    std::size_t media = 0;
};

void check_rules(const std::vector<Rule>& rules, const fs::path& file, Counts& counts)
{
    for (const Rule& rule : rules) {
        if (const auto* style = rule.as<Rule::Style>()) {
            ++counts.rules;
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
        reports += sheet->unsupported.size();
        check_rules(sheet->rules, file, counts);
    }
    std::printf("corpus: %zu files, %zu bytes, %zu style rules, %zu media rules, %zu reports\n", files.size(), bytes, counts.rules,
        counts.media, reports);
}

} // namespace
