// The JSON form of the connection map, whose keys must be decimal numbers.
#pragma once

#include <map>
#include <string>

#include "hv/json/codec.hpp"
#include "hv/network/records.hpp"

namespace hv::json {

template <>
struct Codec<std::map<std::uint64_t, ::hv::network::Connection>> {
    using Map = std::map<std::uint64_t, ::hv::network::Connection>;
    static void write(Writer& w, const Map& v);
    static void read(TextReader& r, Map& v);
    static void read(const Value& j, Map& v);
    static Value to_value(const Map& v);
};

} // namespace hv::json
