// KeyedMap: the kernel's maps keyed by text (computer and service ids, service kinds,
// exchange ids), in ascending byte order of the keys. Their JSON form is an object
// written in key order; reading refuses a key that occurs twice ("duplicate key `k`")
// rather than keeping one of the two values, so a snapshot never loses an entry
// silently. The codec is in keyed_map_json.hpp.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "hv/json/forward.hpp"

namespace hv::kernel {

// Plain byte order (std::string_view compares characters as unsigned bytes). A type of
// its own, so that the kernel's maps are told apart from other text-keyed maps.
struct KeyOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a < b; }
};

template <typename T>
using KeyedMap = std::map<std::string, T, KeyOrder>;

// The reading failure for a key met a second time in one map.
std::string duplicate_key_message(std::string_view key);

} // namespace hv::kernel

namespace hv::json {
template <typename T>
struct Codec<std::map<std::string, T, ::hv::kernel::KeyOrder>>;
} // namespace hv::json
