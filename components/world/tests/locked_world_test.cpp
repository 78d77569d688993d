/*
 * Checks what happens to a LockedWorld when code fails around a held guard. Each test builds its
 * own locked world, takes guards through hold() and reads poisoned() afterwards. An exception that
 * starts while a guard is alive poisons the world for good; one thrown after the guard's release,
 * or already in flight when the guard was taken, does not.
 */
#include "hv/world/locked_world.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "hv/base/assert.hpp"

namespace hv::world {
namespace {

LockedWorld make_locked()
{
    return LockedWorld(HV_MUST(World::create(protocol::WorldDefinition { .id = "w" }, 0)));
}

TEST(LockedWorld, AGuardGivesTheRecordAndReleasesTheLock)
{
    auto locked = make_locked();
    {
        auto guard = locked.hold();
        ASSERT_TRUE(guard.has_value());
        (*guard)->last_scene.emplace();
    }
    auto again = locked.hold();
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE((*again)->last_scene.has_value());
}

TEST(LockedWorld, AFailureWhileHoldingPoisonsForGood)
{
    auto locked = make_locked();
    EXPECT_THROW(
        {
            auto guard = locked.hold();
            HV_UNREACHABLE("broken invariant");
        },
        Panic);
    EXPECT_TRUE(locked.poisoned());
    // The lock was released: holding again answers at once, and keeps answering none.
    EXPECT_FALSE(locked.hold().has_value());
    EXPECT_FALSE(locked.hold().has_value());
}

TEST(LockedWorld, AFailureAfterReleaseLeavesTheWorldUsable)
{
    auto locked = make_locked();
    // The inner braces end the guard before the throw, so the exception passes through no live
    // guard.
    EXPECT_THROW(
        {
            {
                auto guard = locked.hold();
            }
            throw std::runtime_error("converting the result failed");
        },
        std::runtime_error);
    EXPECT_FALSE(locked.poisoned());
    EXPECT_TRUE(locked.hold().has_value());
}

TEST(LockedWorld, AGuardTakenWhileAnotherExceptionUnwindsIsNotPoisonedByIt)
{
    auto locked = make_locked();
    // The destructor runs while the throw below unwinds, so its guard is made and destroyed with
    // an exception already in flight. A guard that only asked whether one is in flight would
    // poison here.
    struct Cleanup {
        LockedWorld& locked;
        ~Cleanup() { EXPECT_TRUE(locked.hold().has_value()); }
    };
    EXPECT_THROW(
        {
            Cleanup cleanup { locked };
            throw std::runtime_error("outside");
        },
        std::runtime_error);
    EXPECT_FALSE(locked.poisoned());
}

TEST(LockedWorld, TheInjectedFailureFailsOneHoldAndPoisons)
{
    auto locked = make_locked();
    locked.fail_next_hold();
    EXPECT_THROW(static_cast<void>(locked.hold()), Panic);
    EXPECT_TRUE(locked.poisoned());
    EXPECT_FALSE(locked.hold().has_value());
}

} // namespace
} // namespace hv::world
