// A process-wide cache of immutable pictures that are pure functions of their keys
// (shadow masks by size, radius and blur; icons resampled to a node's size), shared by
// every renderer so a new renderer finds what an earlier one built. What a key gives
// never depends on what the cache holds, so sharing cannot change a frame. The module
// is single-threaded; a mutex keeps it sound should two threads render at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace hv::render {

template<class Key, class Value>
class SharedCache {
public:
    // At most `max_entries` values and `max_bytes` bytes of them; a value that would
    // pass either empties the cache whole first.
    SharedCache(std::size_t max_entries, std::uint64_t max_bytes)
        : m_max_entries(max_entries)
        , m_max_bytes(max_bytes)
    {
    }

    // The value kept for `key`, or nothing.
    std::shared_ptr<const Value> find(const Key& key) const
    {
        std::lock_guard guard(m_lock);
        auto found = m_entries.find(key);
        return found == m_entries.end() ? nullptr : found->second;
    }

    // Keeps `value` (of `bytes` bytes) for `key` unless it alone passes the byte budget,
    // and returns the value kept for the key (an equal one kept meanwhile wins).
    std::shared_ptr<const Value> keep(const Key& key, std::shared_ptr<const Value> value, std::uint64_t bytes)
    {
        std::lock_guard guard(m_lock);
        if (auto found = m_entries.find(key); found != m_entries.end())
            return found->second;
        if (bytes > m_max_bytes)
            return value;
        if (m_entries.size() >= m_max_entries || m_bytes + bytes > m_max_bytes) {
            m_entries.clear();
            m_bytes = 0;
        }
        m_entries.emplace(key, value);
        m_bytes += bytes;
        return value;
    }

    std::size_t size() const
    {
        std::lock_guard guard(m_lock);
        return m_entries.size();
    }

private:
    mutable std::mutex m_lock;
    std::map<Key, std::shared_ptr<const Value>> m_entries;
    std::uint64_t m_bytes = 0;
    const std::size_t m_max_entries;
    const std::uint64_t m_max_bytes;
};

} // namespace hv::render
