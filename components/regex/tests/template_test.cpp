/*
 * Checks how replacement templates expand under JavaScript and Python rules, and how Python
 * escaping treats literal text. The JavaScript cases run a real match first and rebuild the whole
 * subject around the expansion, while the Python cases pass hand-made captures and group names
 * straight to the expander. Expected results sit in tables, with a trace naming the row that
 * fails.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "hv/base/utf8.hpp"
#include "hv/regex/template.hpp"
#include "js_cases.hpp"
#include "support.hpp"

namespace hv::regex::testing {
namespace {

// Expands `replacement` for the first match of `pattern` in `subject`, as replace does.
std::string js_replace(std::string_view pattern, std::string_view subject, std::string_view replacement)
{
    auto regex = Regex::create(pattern, Syntax::JavaScript, {});
    EXPECT_TRUE(regex);
    std::u32string text = utf8::to_u32(subject);
    ExecResult result = regex->exec_opts(text);
    EXPECT_TRUE(result.matched());
    // Spans count code points, so the slice is taken from the UTF-32 text and only then encoded.
    // In "é1" the digit is at 1, though its UTF-8 byte is at 2.
    auto piece = [&](std::size_t start, std::size_t end) { return utf8::from_u32(text.substr(start, end - start)); };
    std::vector<std::optional<std::string>> captures;
    // A group that took no part stays nullopt rather than being skipped, so an index in captures
    // remains the group number.
    for (const auto& span : result.spans)
        captures.push_back(span ? std::optional(piece(span->start, span->end)) : std::nullopt);
    const Span& whole = *result.spans[0];
    // The text around the match is both kept in the result and handed to the expander. Replacing b
    // in "abc" with "[$&]" joins "a", "[b]" and "c".
    return piece(0, whole.start)
        + expand_js_replacement(replacement, *captures[0], piece(0, whole.start), piece(whole.end, text.size()),
            captures, regex->names())
        + piece(whole.end, text.size());
}

TEST(Template, JavaScriptExpansionsEqualNodesReplace)
{
    for (const ReplaceRow& row : js_replacements) {
        SCOPED_TRACE(fmt::format("{} on {} with {}", row.pattern, row.subject, row.replacement));
        EXPECT_EQ(js_replace(row.pattern, row.subject, row.replacement), row.expected);
    }
}

TEST(Template, JavaScriptEdges)
{
    // With no captures and no names, $1 and $<a> have nothing to refer to and stay as written, as
    // does a lone $ at the end.
    std::vector<std::optional<std::string>> none;
    EXPECT_EQ(expand_js_replacement("a$", "m", "", "", none, {}), "a$");
    EXPECT_EQ(expand_js_replacement("$1$<a>", "m", "", "", none, {}), "$1$<a>");
}

TEST(Template, Python)
{
    // Index 0 is the whole match, and group 2 exists but took no part, so references to it expand
    // to nothing instead of failing.
    const std::vector<std::optional<std::string>> captures = { "whole", "one", std::nullopt };
    const std::vector<GroupName> names = { { "first", 1 }, { "second", 2 } };
    struct Row {
        std::string_view replacement;
        std::string_view expected; // or the error message
        // Left out for a row that must succeed. When set, expansion must fail at this offset in
        // the template.
        std::optional<std::size_t> error_at;
    };
    // Results holding a NUL need an explicit length, since a plain literal would be cut there.
    // Octal 101 is "A", while in \08 the 8 is no octal digit, so a NUL and a literal "8" result.
    // Error offsets count from the template's start: the name in \g<a-b> begins at 3, and a
    // leading x moves it to 4.
    static const Row rows[] = {
        { "[\\g<0>]", "[whole]" },
        { "\\g<+1>|\\g<first>|\\g<second>|\\g<2>", "one|one||" },
        { "\\1\\2", "one" },
        { "\\101\\0\\012x", std::string_view("A\0\nx", 4) },
        { "\\08", std::string_view("\0" "8", 2) },
        { "\\a\\b\\f\\n\\r\\t\\v\\\\", "\a\b\f\n\r\t\v\\" },
        { "\\-\\\xC3\xA9", "\\-\\\xC3\xA9" },
        { "\\g<1a>", "unknown group name '1a'", 3 },
        { "\\g<a-b>", "bad character in group name 'a-b' at position 3", 3 },
        { "x\\g<a-b>", "bad character in group name 'a-b' at position 4", 4 },
        { "\\9", "invalid group reference 9 at position 1", 1 },
        { "\\18", "invalid group reference 18 at position 1", 1 },
        { "\\g<3>", "invalid group reference 3 at position 3", 3 },
        { "\\g<99999999999999999999999>", "unknown group name '99999999999999999999999'", 3 },
        { "\\g", "missing < at position 2", 2 },
        { "\\gx", "missing < at position 2", 2 },
        { "\\g<1", "missing >, unterminated name at position 3", 3 },
        { "\\g<>", "missing group name at position 3", 3 },
        { "\\d", "bad escape \\d at position 0", 0 },
        { "ab\\", "bad escape (end of pattern) at position 2", 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.replacement);
        auto expanded = expand_python_template(row.replacement, captures, names);
        if (row.error_at) {
            // The assertion ends the test here, because error() may only be read when no value is
            // held.
            ASSERT_FALSE(expanded);
            EXPECT_EQ(expanded.error().message, row.expected);
            EXPECT_EQ(expanded.error().position, *row.error_at);
        } else {
            ASSERT_TRUE(expanded) << expanded.error().message;
            EXPECT_EQ(*expanded, row.expected);
        }
    }
    // Eighteen groups make \18 a reference.
    std::vector<std::optional<std::string>> many(19, std::nullopt);
    // Nineteen entries are the whole match plus groups 1 to 18. The same template fails in the
    // table above, where only two groups exist.
    many[18] = "eighteen";
    EXPECT_EQ(expand_python_template("\\18", many, {}).value_or("failed"), "eighteen");
}

TEST(Template, EscapePython)
{
    EXPECT_EQ(escape_python("a.b c"), "a\\.b\\ c");
    // Both bytes of é pass through unescaped, as do the underscore and the digit.
    EXPECT_EQ(escape_python("\xC3\xA9_1"), "\xC3\xA9_1");
    // The backslash goes before the real control character, which is not rewritten as a letter
    // escape such as \n.
    EXPECT_EQ(escape_python("\n\t"), "\\\n\\\t");
    EXPECT_EQ(escape_python("()[]{}?*+-|^$\\.&~# \r\v\f"),
        "\\(\\)\\[\\]\\{\\}\\?\\*\\+\\-\\|\\^\\$\\\\\\.\\&\\~\\#\\ \\\r\\\v\\\f");
    EXPECT_EQ(escape_python("!\"%',/:;<=>@_`"), "!\"%',/:;<=>@_`");
}

} // namespace
} // namespace hv::regex::testing
