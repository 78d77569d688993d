// Scheduler: the kernel's queue of future work, ordered by due time, then phase,
// then the sequence number given when a task was scheduled, so tasks due at the same
// instant run in an order that depends only on how and when they were scheduled.
// Generic over the task type, which it only stores, moves and copies. Its JSON form
// is in scheduler_json.hpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace hv::determinism {

template <typename Task>
struct Scheduled {
    std::uint64_t due = 0;
    std::uint16_t phase = 0;
    std::uint64_t sequence = 0;
    Task value {};
};

// The entries due at one time, in ascending (phase, sequence). A deque: entries leave
// from the front and most arrive at the back, so a bucket of any size costs the same
// per entry.
template <typename Task>
using Bucket = std::deque<Scheduled<Task>>;

template <typename Task>
struct Scheduler {
    std::uint64_t next_sequence = 0;
    // One bucket per due time.
    std::map<std::uint64_t, Bucket<Task>> queue;

    // Queues the task and returns its sequence number. On failure ("cannot schedule
    // into the past", "scheduler sequence overflow") the task is dropped and nothing changes.
    std::expected<std::uint64_t, std::string> schedule(std::uint64_t now, std::uint64_t due, std::uint16_t phase, Task task)
    {
        // 1. Nothing runs before now; a task due exactly now is accepted.
        if (due < now)
            return std::unexpected("cannot schedule into the past");

        // 2. Take the next sequence number.
        std::uint64_t sequence = next_sequence;
        if (sequence == std::numeric_limits<std::uint64_t>::max())
            return std::unexpected("scheduler sequence overflow");
        next_sequence = sequence + 1;

        // 3. Insert after every entry of a lower or equal phase: the new sequence is the largest.
        auto& bucket = queue[due];
        auto at = std::upper_bound(bucket.begin(), bucket.end(), std::pair(phase, sequence),
            [](const std::pair<std::uint16_t, std::uint64_t>& key, const Scheduled<Task>& entry) {
                return key < std::pair(entry.phase, entry.sequence);
            });
        bucket.insert(at, Scheduled<Task> { due, phase, sequence, std::move(task) });
        return sequence;
    }

    // Checks a queue read back from a snapshot against the current time.
    std::expected<void, std::string> validate(std::uint64_t now) const
    {
        std::set<std::uint64_t> seen;
        for (const auto& [due, bucket] : queue) {
            if (due < now || bucket.empty())
                return std::unexpected("invalid scheduler deadline or empty bucket");
            const Scheduled<Task>* previous = nullptr;
            for (const auto& entry : bucket) {
                bool broken = entry.due != due
                    || entry.sequence >= next_sequence
                    || !seen.insert(entry.sequence).second
                    || (previous && !(std::pair(previous->phase, previous->sequence) < std::pair(entry.phase, entry.sequence)));
                if (broken)
                    return std::unexpected("invalid scheduler order or sequence");
                previous = &entry;
            }
        }
        return {};
    }

    // Removes and returns the first entry due at or before target: the earliest due
    // time, then the lowest phase, then the lowest sequence. Nothing when none is due.
    std::optional<Scheduled<Task>> pop_due(std::uint64_t target)
    {
        if (queue.empty() || queue.begin()->first > target)
            return std::nullopt;
        auto bucket = queue.begin();
        Scheduled<Task> entry = std::move(bucket->second.front());
        bucket->second.pop_front();
        if (bucket->second.empty())
            queue.erase(bucket);
        return entry;
    }
};

} // namespace hv::determinism
