// The JSON codec of KeyedMap (keyed_map.hpp). Include where a kernel map is written or
// read; the value type needs a codec of its own.
#pragma once

#include <utility>
#include <vector>

#include "hv/json/codec.hpp"
#include "hv/kernel/keyed_map.hpp"

namespace hv::json {

template <typename T>
struct Codec<std::map<std::string, T, ::hv::kernel::KeyOrder>> {
    using Map = std::map<std::string, T, ::hv::kernel::KeyOrder>;

    static void write(Writer& w, const Map& v)
    {
        w.begin_object();
        for (auto& [key, value] : v) {
            w.key(key);
            Codec<T>::write(w, value);
        }
        w.end_object();
    }
    static void read(TextReader& r, Map& v)
    {
        if (r.peek() != '{')
            r.fail_invalid_type("a map");
        v.clear();
        r.enter();
        bool first = true;
        std::string_view key;
        std::string scratch;
        while (r.next_key(first, key, scratch)) {
            auto [at, inserted] = v.try_emplace(std::string(key));
            if (!inserted)
                r.fail_here(::hv::kernel::duplicate_key_message(key));
            r.colon();
            Codec<T>::read(r, at->second);
        }
        r.leave();
    }
    // A buffered object may still hold a key twice; a parsed one never does.
    static void read(const Value& j, Map& v)
    {
        auto* object = j.if_object();
        if (!object)
            fail("invalid type: " + describe(j) + ", expected a map");
        v.clear();
        for (auto& member : *object) {
            auto [at, inserted] = v.try_emplace(member.key);
            if (!inserted)
                fail(::hv::kernel::duplicate_key_message(member.key));
            Codec<T>::read(member.value, at->second);
        }
    }
    static Value to_value(const Map& v)
    {
        std::vector<Member> members;
        members.reserve(v.size());
        for (auto& [key, value] : v)
            members.push_back(Member { key, Codec<T>::to_value(value) });
        return Value(Object::from_members(std::move(members)));
    }
};

} // namespace hv::json
