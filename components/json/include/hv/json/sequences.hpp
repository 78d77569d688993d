// The JSON forms of the sequence containers besides std::vector: std::deque and
// hv::AppendList (hv/base/append_list.hpp). Each is an array of its elements in
// order, written and read exactly as a std::vector of them. Include wherever a record
// holding one is declared or read.
#pragma once

#include <deque>
#include <utility>

#include "hv/base/append_list.hpp"
#include "hv/json/codec.hpp"

namespace hv::json {

// A container read by appending its elements one by one.
template <typename Container>
struct SequenceCodec {
    using Element = typename Container::value_type;

    static void write(Writer& w, const Container& v)
    {
        w.begin_array();
        for (auto& element : v)
            Codec<Element>::write(w, element);
        w.end_array();
    }
    static void read(TextReader& r, Container& v)
    {
        if (r.peek() != '[')
            r.fail_invalid_type("a sequence");
        v.clear();
        r.enter();
        bool first = true;
        while (r.next_element(first)) {
            Element element {};
            Codec<Element>::read(r, element);
            v.push_back(std::move(element));
        }
        r.leave();
    }
    static void read(ValueReader j, Container& v)
    {
        auto* array = j->if_array();
        if (!array)
            fail("invalid type: " + describe(*j) + ", expected a sequence");
        v.clear();
        for (auto& item : *array) {
            Element element {};
            Codec<Element>::read(j.at(item), element);
            v.push_back(std::move(element));
        }
    }
    static Value to_value(const Container& v)
    {
        Array array;
        array.reserve(v.size());
        for (auto& element : v)
            array.push_back(Codec<Element>::to_value(element));
        return Value(std::move(array));
    }
};

template <typename T>
struct Codec<std::deque<T>> : SequenceCodec<std::deque<T>> { };

template <typename T>
struct Codec<AppendList<T>> : SequenceCodec<AppendList<T>> { };

} // namespace hv::json
