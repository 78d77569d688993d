// The JSON form of hv::AppendList (hv/base/append_list.hpp): an array of the elements
// in append order, exactly as a std::vector of them is written and read. Include
// wherever a record holding an append list is declared or read.
#pragma once

#include "hv/base/append_list.hpp"
#include "hv/json/codec.hpp"

namespace hv::json {

template <typename T>
struct Codec<AppendList<T>> {
    static void write(Writer& w, const AppendList<T>& v)
    {
        w.begin_array();
        for (auto& element : v)
            Codec<T>::write(w, element);
        w.end_array();
    }
    static void read(TextReader& r, AppendList<T>& v)
    {
        if (r.peek() != '[')
            r.fail_invalid_type("a sequence");
        v.clear();
        r.enter();
        bool first = true;
        while (r.next_element(first)) {
            T element {};
            Codec<T>::read(r, element);
            v.push_back(std::move(element));
        }
        r.leave();
    }
    static void read(ValueReader j, AppendList<T>& v)
    {
        auto* array = j->if_array();
        if (!array)
            fail("invalid type: " + describe(*j) + ", expected a sequence");
        v.clear();
        for (auto& item : *array) {
            T element {};
            Codec<T>::read(j.at(item), element);
            v.push_back(std::move(element));
        }
    }
    static Value to_value(const AppendList<T>& v)
    {
        Array array;
        array.reserve(v.size());
        for (auto& element : v)
            array.push_back(Codec<T>::to_value(element));
        return Value(std::move(array));
    }
};

} // namespace hv::json
