// The CSS corpus cascaded over the documents of the HTML tree-construction suite: no
// document and no sheet may crash or hang the cascade. By default every document is
// styled with a mixed sheet and the first documents with the whole corpus; with
// HV_CASCADE_CORPUS set, every document with the whole corpus.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hv/web/html/parser.hpp"
#include "hv/web/style/engine.hpp"

#include "../../css/tests/corpus_files.hpp"
#include "../../html/tests/suite_files.hpp"

namespace {

using namespace hv::web;

// The #data sections of one tree-construction file.
std::vector<std::string> documents_of(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line, data;
    bool reading = false;
    while (std::getline(in, line)) {
        if (line == "#data") {
            reading = true;
            data.clear();
        } else if (reading && line.starts_with("#")) {
            reading = false;
            if (!data.empty())
                data.pop_back();
            out.push_back(data);
        } else if (reading) {
            data += line + "\n";
        }
    }
    return out;
}

const char* const mixed_sheet =
    "* { margin: 0 } :root { --a: var(--b); --b: 1px; font-size: 2rem } p:has(> b) span { color: red } "
    "li:nth-child(2n of .x) { margin-inline-start: var(--a) } table td:first-child::before { content: 'x' } "
    "@layer l { :is(div, p):not(.y) > * { padding: 1em } } @media (min-width: 1px) { a:hover { outline: thin solid } } "
    "input::placeholder { color: gray } li::marker { color: red } [dir=rtl] * { margin-inline-end: 2px }";

TEST(CascadeCorpus, SuiteDocumentsStyleWithoutFailure)
{
    auto folder = html::testing::suite_folder();
    if (!folder)
        GTEST_SKIP() << "the HTML parsing suites are not beside the checkout; cascade corpus skipped";
    std::vector<css::Stylesheet> mixed { *css::parse_stylesheet(mixed_sheet, true, false) };
    std::vector<css::Stylesheet> corpus;
    for (const auto& path : css::testing::corpus_files()) {
        auto sheet = css::parse_stylesheet(html::testing::read_file(path), true, false);
        ASSERT_TRUE(sheet) << path;
        corpus.push_back(std::move(*sheet));
    }
    std::size_t with_corpus = std::getenv("HV_CASCADE_CORPUS") ? SIZE_MAX : 20;

    css::MediaEnvironment environment;
    environment.width = 1024;
    environment.height = 768;
    std::size_t documents = 0;
    for (const auto& path : html::testing::files_in(*folder / "tree-construction", ".dat")) {
        for (const std::string& text : documents_of(html::testing::read_file(path))) {
            dom::Document doc = html::parse_with_options(text, {});
            css::MatchContext context;
            auto styled = style::cascade(doc, mixed, environment, context, false);
            ASSERT_TRUE(styled) << path << "\n" << text;
            if (documents < with_corpus && !corpus.empty()) {
                auto full = style::cascade(doc, corpus, environment, context, false);
                ASSERT_TRUE(full) << path << "\n" << text;
            }
            ++documents;
        }
    }
    EXPECT_GT(documents, 1000u);
}

} // namespace
