// The JSON codec of Hashed (hashed.hpp): written and read as the record it holds; a
// record read gets a holder of its own, without hash bytes.
#pragma once

#include "hv/json/codec.hpp"
#include "hv/kernel/hashed.hpp"

namespace hv::json {

template <typename T, typename Piece>
struct Codec<::hv::kernel::Hashed<T, Piece>> {
    using Holder = ::hv::kernel::Hashed<T, Piece>;
    static void write(Writer& w, const Holder& v) { Codec<T>::write(w, *v); }
    static void read(TextReader& r, Holder& v)
    {
        T value {};
        Codec<T>::read(r, value);
        v = Holder(std::move(value));
    }
    static void read(ValueReader j, Holder& v)
    {
        T value {};
        Codec<T>::read(j, value);
        v = Holder(std::move(value));
    }
    static Value to_value(const Holder& v) { return Codec<T>::to_value(*v); }
};

} // namespace hv::json
