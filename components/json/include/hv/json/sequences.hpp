// The JSON forms of the sequence containers besides std::vector: std::deque and
// hv::AppendList (hv/base/append_list.hpp). Each is an array of its elements in
// order, written and read exactly as a std::vector of them. Include wherever a record
// holding one is declared or read.
#pragma once

#include <deque>
#include <utility>
#include <vector>

#include "hv/base/append_list.hpp"
#include "hv/json/codec.hpp"

namespace hv::json {

// A container written like a vector and read through one: the same messages, the
// same positions, then each element moved in.
template <typename Container>
struct SequenceCodec {
    using Element = typename Container::value_type;
    using Vector = std::vector<Element>;

    static void write(Writer& w, const Container& v)
    {
        w.begin_array();
        for (auto& element : v)
            Codec<Element>::write(w, element);
        w.end_array();
    }
    static void read(TextReader& r, Container& v)
    {
        Vector elements;
        Codec<Vector>::read(r, elements);
        fill(v, std::move(elements));
    }
    static void read(ValueReader j, Container& v)
    {
        Vector elements;
        Codec<Vector>::read(j, elements);
        fill(v, std::move(elements));
    }
    static Value to_value(const Container& v)
    {
        Array array;
        for (auto& element : v)
            array.push_back(Codec<Element>::to_value(element));
        return Value(std::move(array));
    }

private:
    static void fill(Container& v, Vector elements)
    {
        v.clear();
        for (auto& element : elements)
            v.push_back(std::move(element));
    }
};

template <typename T>
struct Codec<std::deque<T>> : SequenceCodec<std::deque<T>> { };

template <typename T>
struct Codec<AppendList<T>> : SequenceCodec<AppendList<T>> { };

} // namespace hv::json
