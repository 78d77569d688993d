/*
 * Checks the symbolic form of a umask and the parent of a path, which is worked out from the text
 * alone.
 */
#include <gtest/gtest.h>

#include "files_fixture.hpp"
#include "hv/commands/files/ownership.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

TEST(Umask, SymbolicMask)
{
    EXPECT_EQ(symbolic_mask(0777), "u=,g=,o=");
}

TEST(Ownership, Parent)
{
    EXPECT_EQ(parent("/"), "/");
    EXPECT_EQ(parent("/a"), "/");
    EXPECT_EQ(parent("/a/b//"), "/a");
    // Only the last slash is cut with the name, so an inner double slash leaves one behind, while
    // trailing slashes are dropped first.
    EXPECT_EQ(parent("/a//b"), "/a/");
    EXPECT_EQ(parent("a"), "/");
}

} // namespace
} // namespace hv::commands::files
