// LockedWorld: one world record behind a mutual-exclusion lock with a poisoned flag.
// Every operation on a world holds the lock through a Guard. A broken invariant that
// unwinds through a Guard poisons the world: from then on hold() refuses, since the
// record may be half changed. Nothing clears the flag again.
//
// The lock is shared by handle (std::shared_ptr) between the Python World and every
// Environment made from it; the record lives as long as any handle does.
#pragma once

#include <mutex>
#include <optional>

#include "hv/world/world.hpp"

namespace hv::world {

class LockedWorld {
public:
    explicit LockedWorld(World world);

    // Access to the record while the lock is held. Dropping it releases the lock,
    // first poisoning the world when an exception is unwinding through it.
    class Guard {
    public:
        Guard(Guard&& other) noexcept;
        Guard& operator=(Guard&&) = delete;
        ~Guard();

        World& operator*() const { return m_owner->m_world; }
        World* operator->() const { return &m_owner->m_world; }

    private:
        friend class LockedWorld;
        explicit Guard(LockedWorld& owner);

        LockedWorld* m_owner;
        int m_exceptions; // exceptions in flight when the lock was taken
    };

    // Takes the lock; none (with the lock released again) when the world is poisoned.
    [[nodiscard]] std::optional<Guard> hold();
    bool poisoned() const { return m_poisoned; }

    // For tests of the poisoning: the next hold() raises the panic of a broken
    // invariant while it holds the lock.
    void fail_next_hold() { m_fail_next_hold = true; }

private:
    std::mutex m_mutex;
    bool m_poisoned = false;
    bool m_fail_next_hold = false;
    World m_world;
};

} // namespace hv::world
