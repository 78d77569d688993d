// The tree-construction suite: every test of tree-construction/*.dat (the scripted/
// folder needs page scripts and is left out), run in each scripting mode it names or
// in both, the tree dumped and compared. Runs whose expected tree differs from the
// rules this parser follows are listed with the rule; any other failure, and any
// listed run that passes, fails the test.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "hv/web/html/parser.hpp"
#include "suite_files.hpp"
#include "tree_dump.hpp"

namespace {

using namespace hv::web;

// One test of a .dat file. `fragment` names the context element, with "svg " or "math " before a
// foreign one, and is absent for a whole document. Without `scripting` the test runs in both
// modes.
struct SuiteCase {
    std::string data;
    std::optional<std::string> fragment;
    std::optional<bool> scripting;
    std::string expected;
};

// "file #index (script on|off)" of the runs whose expected tree the rules here differ
// from, each with the rule it follows.
const std::map<std::string, std::string> expected_failures = {
};

// Works in two passes: the text is cut into lines, then each "#data" line opens a case that is
// read section by section up to the next one.
std::vector<SuiteCase> read_cases(const std::string& text)
{
    std::vector<SuiteCase> cases;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // When the text ends in a line feed, `start` reaches the size, nothing more is found and the
    // loop ends without adding an empty last line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            if (start < text.size())
                lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::size_t i = 0;
    while (i < lines.size()) {
        if (lines[i] != "#data") {
            ++i;
            continue;
        }
        SuiteCase c;
        ++i;
        std::string data;
        bool first = true;
        // Everything up to "#errors" is input, even lines that start with "#". Line feeds go
        // between lines only, so the input doesn't gain one at its end.
        while (i < lines.size() && lines[i] != "#errors") {
            if (!first)
                data += '\n';
            data += lines[i++];
            first = false;
        }
        c.data = data;
        std::string section;
        std::vector<std::string> document;
        for (; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            // A "#data" line ends the case only inside the tree and after an empty line. Without
            // both conditions, a text node with such a line in it would cut the expected tree
            // short.
            if (line == "#data" && section == "#document" && !document.empty() && document.back().empty())
                break;
            // Once the tree has begun, no line counts as a heading, because text nodes may span
            // lines and those may start with "#".
            if (section != "#document" && !line.empty() && line[0] == '#') {
                section = line;
                if (line == "#script-off")
                    c.scripting = false;
                else if (line == "#script-on")
                    c.scripting = true;
                continue;
            }
            if (section == "#document-fragment")
                c.fragment = line;
            else if (section == "#document")
                document.push_back(line);
        }
        // Removes the empty line that separates this case from the next, which is not part of the
        // tree.
        if (!document.empty() && document.back().empty())
            document.pop_back();
        // Every line gets its line feed back, matching the dump, which ends each node with one.
        for (const auto& line : document)
            c.expected += line + "\n";
        cases.push_back(std::move(c));
    }
    return cases;
}

std::string run_case(const SuiteCase& c, bool scripting)
{
    html::ParseOptions options { .scripting = scripting };
    if (!c.fragment)
        return html::testing::dump_document(html::parse_with_options(c.data, options));
    // The context element lives in a document of its own, and only the nodes the parser returns
    // are dumped, so the context never shows in the output.
    dom::Document document;
    std::string name = *c.fragment;
    dom::Namespace ns = dom::Namespace::Html;
    // "svg path" becomes the SVG namespace and the name "path"; a name without a prefix stays in
    // the HTML namespace.
    if (name.starts_with("svg ")) {
        ns = dom::Namespace::Svg;
        name = name.substr(4);
    } else if (name.starts_with("math ")) {
        ns = dom::Namespace::MathMl;
        name = name.substr(5);
    }
    dom::NodeId context = document.create(dom::NodeKind::element(ns, name));
    std::string out;
    for (dom::NodeId node : html::parse_fragment_with_options(document, context, c.data, options))
        html::testing::dump_tree(document, node, 0, out);
    return out;
}

TEST(TreeConstructionSuite, AllFiles)
{
    auto folder = html::testing::suite_folder();
    if (!folder) {
        GTEST_SKIP() << "the HTML parsing suites are not beside the checkout; tree-construction suite skipped";
    }
    std::size_t tests = 0, runs = 0, passed = 0;
    std::set<std::string> failures;
    for (const auto& path : html::testing::files_in(*folder / "tree-construction", ".dat")) {
        const std::string file = path.filename().string();
        auto cases = read_cases(html::testing::read_file(path));
        for (std::size_t index = 0; index < cases.size(); ++index) {
            const SuiteCase& c = cases[index];
            ++tests;
            // A test that names no mode counts as one test but two runs, with scripting off first.
            std::vector<bool> modes = c.scripting ? std::vector<bool> { *c.scripting } : std::vector<bool> { false, true };
            for (bool scripting : modes) {
                ++runs;
                // Indexes count from 1 here, and keys in `expected_failures` must have exactly
                // this form, such as "a.dat #3 (script off)".
                std::string name = file + " #" + std::to_string(index + 1) + (scripting ? " (script on)" : " (script off)");
                std::string actual = run_case(c, scripting);
                if (actual == c.expected) {
                    ++passed;
                    continue;
                }
                // Listed failures are recorded too, since the check after the loops needs them to
                // tell which entries still fail.
                failures.insert(name);
                if (!expected_failures.contains(name))
                    ADD_FAILURE() << name << "\n#data\n" << c.data << "\n#expected\n" << c.expected << "#actual\n" << actual;
            }
        }
    }
    // An entry whose run passed, or whose file or index no longer exists, is absent from
    // `failures` and fails the test, so the list can't go stale.
    for (const auto& [name, rule] : expected_failures) {
        if (!failures.contains(name))
            ADD_FAILURE() << "listed as failing but passes (or is gone): " << name;
    }
    std::printf("tree-construction suite: %zu tests, %zu runs, %zu passed, %zu listed failures\n", tests, runs, passed,
        failures.size());
}

} // namespace
