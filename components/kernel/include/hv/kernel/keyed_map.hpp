// KeyedMap: the kernel's maps keyed by text (computer and service ids, service kinds,
// exchange ids), in ascending byte order of the keys. Their JSON form is an object
// written in key order; reading refuses a key that occurs twice ("duplicate field
// `k`"), as every map of a world's saved state does, so a snapshot never loses an
// entry silently. The codec is in keyed_map_json.hpp.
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

} // namespace hv::kernel

namespace hv::json {
template <typename T>
struct Codec<std::map<std::string, T, ::hv::kernel::KeyOrder>>;
} // namespace hv::json
