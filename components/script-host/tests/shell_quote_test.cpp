/*
 * Pins down which strings shell_quote leaves bare and how it wraps the others.
 */
#include "hv/script_host/script_host.hpp"

#include <gtest/gtest.h>

namespace hv::script_host {
namespace {

// A single quote cannot stand inside single quotes, so the string is closed, the quote is added in
// double quotes and the string reopened: `it's` becomes `'it'"'"'s'`. Empty text needs `''` to
// remain an argument.
TEST(ShellQuote, QuotesExactlyWhatTheShellWouldSplitOrExpand)
{
    static constexpr struct {
        const char* name;
        const char* text;
        const char* quoted;
    } cases[] = {
        { "empty", "", "''" },
        { "word", "abc123", "abc123" },
        { "path", "/usr/lib/x.py", "/usr/lib/x.py" },
        { "assignments", "a=1,b=2", "a=1,b=2" },
        { "every safe punctuation", "@%+=:,./-_", "@%+=:,./-_" },
        { "blank", "a b", "'a b'" },
        { "quote", "it's", "'it'\"'\"'s'" },
        { "non-ascii letter", "caf\xc3\xa9", "'caf\xc3\xa9'" },
        { "specials stand inside", "$x \\ \"y\"\n", "'$x \\ \"y\"\n'" },
        { "lone quote", "'", "''\"'\"''" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shell_quote(c.text), c.quoted);
    }
}

} // namespace
} // namespace hv::script_host
