// The codec of Shared<T>: written and read as the value it holds; a value read is a
// new record of its own.
#pragma once

#include "hv/computer/shared.hpp"
#include "hv/json/codec.hpp"

namespace hv::json {

template <typename T>
struct Codec<hv::computer::Shared<T>> {
    static void write(Writer& w, const hv::computer::Shared<T>& v) { Codec<T>::write(w, *v); }
    static void read(TextReader& r, hv::computer::Shared<T>& v)
    {
        T value {};
        Codec<T>::read(r, value);
        v = hv::computer::Shared<T>(std::move(value));
    }
    static void read(const Value& j, hv::computer::Shared<T>& v)
    {
        T value {};
        Codec<T>::read(j, value);
        v = hv::computer::Shared<T>(std::move(value));
    }
    static Value to_value(const hv::computer::Shared<T>& v) { return Codec<T>::to_value(*v); }
};

} // namespace hv::json
