// node as a black-box peer: every JavaScript row the engine claims to share with node
// is run through node in one process, and node's answer must be the row's.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "js_cases.hpp"
#include "support.hpp"

namespace hv::regex::testing {
namespace {

// node reports offsets in UTF-16 units, so cp turns them into code points by counting the
// characters before the offset, and units converts the start position the other way. An emoji at
// the start thus ends at 1, not 2. The d flag makes exec supply the offsets of each group. Each
// function pushes exactly one entry, even when an exception is thrown.
constexpr std::string_view prelude = R"(
const cp = (s, i) => [...s.slice(0, i)].length;
const units = (s, n) => [...s].slice(0, n).join("").length;
const out = [];
function match(p, f, s, start) {
  try {
    const r = new RegExp(p, f + "d");
    r.lastIndex = units(s, start);
    const m = r.exec(s);
    out.push(m ? m.indices.map(x => x ? cp(s, x[0]) + "-" + cp(s, x[1]) : "_").join(" ") : "none");
  } catch (e) { out.push("error: " + e.message); }
}
function error(p, f) {
  try { new RegExp(p, f); out.push("compiled"); } catch (e) { out.push(e.message); }
}
function replace(p, s, r) { out.push(s.replace(new RegExp(p), r)); }
)";

TEST(NodePeer, AgreesOnEverySharedRow)
{
    std::string script(prelude);
    std::vector<std::string> expected;
    for (const MatchRow& row : js_matches) {
        script += fmt::format("match({}, {}, {}, {});\n", js_literal(row.pattern), js_literal(row.flags),
            js_literal(row.subject), row.start);
        // Kept in step with the script: the n-th call's output is compared with the n-th expected
        // entry.
        expected.emplace_back(row.expected);
    }
    for (const ErrorRow& row : js_errors) {
        script += fmt::format("error({}, {});\n", js_literal(row.pattern), js_literal(row.flags));
        expected.emplace_back(row.message);
    }
    for (const ReplaceRow& row : js_replacements) {
        script += fmt::format("replace({}, {}, {});\n", js_literal(row.pattern), js_literal(row.subject),
            js_literal(row.replacement));
        expected.emplace_back(row.expected);
    }
    // Results are printed only after all calls have run, one per line.
    script += "for (const line of out) console.log(line);\n";

    auto lines = run_node(script);
    if (!lines)
        GTEST_SKIP() << "node is not installed";
    // This must stop the test on a mismatch, because the loop below indexes lines by the size of
    // expected.
    ASSERT_EQ(lines->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(fmt::format("row {}: {}", i, expected[i]));
        EXPECT_EQ((*lines)[i], expected[i]);
    }
}

} // namespace
} // namespace hv::regex::testing
