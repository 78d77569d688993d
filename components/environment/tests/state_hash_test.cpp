/*
 * Checks the hash of an environment's state against one worked out from scratch, and checks how
 * the text kept for it is reused. reference_hash joins the kernel's hash, the freshly written
 * sessions and the next session number, and two of the tests compare state_hash with it after
 * changes. The tests edit a session through machine_mut, after which that machine's text_cache is
 * empty until a later state_hash.
 */
#include <gtest/gtest.h>

#include "environment_fixture.hpp"
#include "hv/base/sha256.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/sequences.hpp"

namespace hv::environment {
namespace {

// The hash by its plain recipe: every session written afresh.
std::string reference_hash(const Environment& environment)
{
    // The parts form a JSON array without spaces: the kernel hash in quotes, the sessions, then
    // the session number as a bare number. Another order or spacing would give another hash.
    std::string text = "[\"" + *environment.kernel().state_hash() + "\"," + json::to_text(environment.sessions()) + ","
        + std::to_string(environment.next_session()) + "]";
    return to_hex(sha256(text));
}

TEST(StateHash, FollowsItsRecipeAsSessionsChange)
{
    auto environment = testing::build({ { { "alpha" }, { "beta" } } });
    auto empty = *environment.state_hash();
    EXPECT_EQ(empty, reference_hash(environment));
    auto kernel_before = *environment.kernel().state_hash();

    auto id = *environment.environment(testing::config({ "alpha", "beta" }, { "terminal.v1" }));
    auto opened = *environment.state_hash();
    EXPECT_NE(opened, empty);
    // Opening a session changes only the session part of the recipe, so the kernel's own hash
    // stays put while the whole hash moves.
    EXPECT_EQ(*environment.kernel().state_hash(), kernel_before);
    EXPECT_EQ(opened, reference_hash(environment));

    // A change through machine_mut shows at once; the other machine's kept text serves.
    (*environment.machine_mut(id, "alpha"))->focused_input = "q";
    auto changed = *environment.state_hash();
    EXPECT_NE(changed, opened);
    EXPECT_EQ(changed, reference_hash(environment));
    (*environment.machine_mut(id, "alpha"))->focused_input.reset();
    // Undoing the edit brings the earlier hash back: it depends on what the sessions hold, not on
    // how often they were edited.
    EXPECT_EQ(*environment.state_hash(), opened);

    // Kernel changes count as well.
    ASSERT_TRUE(environment.dispatch(id, "agent", testing::action("terminal.v1", "execute", "beta", R"({"command":"touch /tmp/x"})")));
    EXPECT_EQ(*environment.state_hash(), reference_hash(environment));
    EXPECT_NE(*environment.state_hash(), opened);
}

TEST(StateHash, OnlyChangedSessionsAreWrittenAgain)
{
    auto environment = testing::build({ { { "alpha" }, { "beta" } } });
    auto id = *environment.environment(testing::config({ "alpha", "beta" }, {}));
    // A hash is taken first so that both machines have kept text to compare.
    ASSERT_TRUE(environment.state_hash());
    const auto& machines = (*environment.session(id))->machines;
    auto alpha = machines.at("alpha").text_cache.get();
    auto beta = machines.at("beta").text_cache.get();
    ASSERT_TRUE(alpha && beta);
    (*environment.machine_mut(id, "alpha"))->pointer_cursor = "text";
    EXPECT_FALSE((*environment.session(id))->machines.at("alpha").text_cache.get());
    ASSERT_TRUE(environment.state_hash());
    // The same address means beta's text was reused, not written again.
    EXPECT_EQ((*environment.session(id))->machines.at("beta").text_cache.get(), beta);
    EXPECT_NE((*environment.session(id))->machines.at("alpha").text_cache.get(), alpha);
}

TEST(StateHash, CopiesKeepTheirOwnView)
{
    auto environment = testing::build({ { { "alpha" } } });
    auto id = *environment.environment(testing::config({ "alpha" }, {}));
    auto before = *environment.state_hash();
    // Taken before the edit, so the write through machine_mut must not reach it.
    SessionMap copy = environment.sessions();
    (*environment.machine_mut(id, "alpha"))->address_focused = true;
    EXPECT_FALSE(copy.at(id).machines.at("alpha").address_focused);
    EXPECT_NE(*environment.state_hash(), before);
    EXPECT_EQ(*environment.state_hash(), reference_hash(environment));
}

} // namespace
} // namespace hv::environment
