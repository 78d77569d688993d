/*
 * Checks that a base directory and a path written with either kind of slash join into one
 * normalized absolute path, and that file names fold for comparison when case does not count.
 */
#include <gtest/gtest.h>

#include "hv/computer/path.hpp"

namespace hv::computer {
namespace {

TEST(NormalizePath, Table)
{
    struct Case {
        const char* base;
        const char* path;
        const char* expected;
    };
    // A relative path is put below the base, an absolute one replaces it, and ".." at the root
    // stays there. A letter with a colon counts as absolute, so "x:" gives "/x:" while "x" gives
    // "/home/ana/x".
    static constexpr Case cases[] = {
        { "/home/ana", "docs/../a.txt", "/home/ana/a.txt" },
        { "/home/ana", "/etc//hosts/", "/etc/hosts" },
        { "/home/ana", "", "/home/ana" },
        { "/home/ana", ".", "/home/ana" },
        { "/", "../..", "/" },
        { "/home/ana", "a\\b\\c", "/home/ana/a/b/c" },
        { "/home/ana", "\\etc\\hosts", "/etc/hosts" },
        { "/home/ana", "C:\\Users\\ana", "/C:/Users/ana" },
        { "/home/ana", "x:", "/x:" },
        { "/home/ana", "x", "/home/ana/x" },
        // The base is taken as it is: its backslashes are no separators.
        { "/a\\b", "c", "/a\\b/c" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.path);
        EXPECT_EQ(normalize_path(c.base, c.path), c.expected);
    }
}

TEST(NameKey, CaseRule)
{
    EXPECT_EQ(name_key(true, "ReadMe"), "ReadMe");
    EXPECT_EQ(name_key(false, "ReadMe"), "readme");
    // The full Unicode lowercase mapping, not only ASCII.
    EXPECT_EQ(name_key(false, "ÄRGER"), "ärger");
    EXPECT_TRUE(names_match(false, "ΣΟΦΙΑ", "σοφια"));
    EXPECT_FALSE(names_match(true, "a", "A"));
}

} // namespace
} // namespace hv::computer
