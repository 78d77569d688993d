// Base ids of page elements: the 64-bit FNV-1a hash of the element's id masked to bits
// 4 to 50, moved on by 16 while another element holds it. Such ids are multiples of 16
// below 2^51, so an element's second and third nodes (base + 1, base + 2) and the
// anonymous ids from 2^52 never meet another element's.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_set>

namespace hv::browser::page_scene::ids {

inline constexpr std::uint64_t mask = 0x7fffffffffff0; // bits 4 to 50

// The element id's hash, masked.
constexpr std::uint64_t hashed(std::string_view id)
{
    std::uint64_t hash = 0xcbf29ce484222325;
    for (char byte : id) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3;
    }
    return hash & mask;
}

// The first value from `value` on (in steps of 16) that `used` lacks, now added to it.
// `used` is only asked for membership, so its hash order never decides an id.
inline std::uint64_t claim(std::uint64_t value, std::unordered_set<std::uint64_t>& used) // membership only
{
    while (used.contains(value))
        value = (value + 16) & mask;
    used.insert(value);
    return value;
}

// The ids no element may take: the page frame gives ids 1 and 2 to nodes of its own,
// which an element based at 0 would repeat with its second and third nodes.
inline std::unordered_set<std::uint64_t> reserved() { return { 0 }; }

} // namespace hv::browser::page_scene::ids
