#include "hv/world/locked_world.hpp"

#include <exception>
#include <utility>

#include "hv/base/assert.hpp"

namespace hv::world {

LockedWorld::LockedWorld(World world)
    : m_world(std::move(world))
{
}

LockedWorld::Guard::Guard(LockedWorld& owner)
    : m_owner(&owner)
    , m_exceptions(std::uncaught_exceptions())
{
}

LockedWorld::Guard::Guard(Guard&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
    , m_exceptions(other.m_exceptions)
{
}

LockedWorld::Guard::~Guard()
{
    if (!m_owner)
        return;
    // An exception that began while the lock was held may have left the record
    // half changed: the world stays locked out for good.
    if (std::uncaught_exceptions() > m_exceptions)
        m_owner->m_poisoned = true;
    m_owner->m_mutex.unlock();
}

std::optional<LockedWorld::Guard> LockedWorld::hold()
{
    m_mutex.lock();
    if (m_poisoned) {
        m_mutex.unlock();
        return std::nullopt;
    }
    std::optional<Guard> guard(Guard(*this));
    if (m_fail_next_hold) {
        m_fail_next_hold = false;
        HV_UNREACHABLE("a failure injected for testing");
    }
    return guard;
}

} // namespace hv::world
