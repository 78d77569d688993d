// Helpers for tests of JSON forms: a record read from text and written back, or the
// reader's error as displayed, so one table row states either outcome.
#pragma once

#include <string>

#include "hv/json/codec.hpp"

namespace hv::json::testing {

// A row of a table of reads: its name, the text read, and the text written back or the
// error displayed.
struct Case {
    const char* name;
    std::string text;
    std::string result;
};

// The text of the record read from text and written back, or the error with its position.
template <typename T>
std::string round_trip(const std::string& text)
{
    auto read = from_text<T>(text);
    return read ? to_text(*read) : read.error().display();
}

// The same through a value tree: the text parsed, read from the value, written back.
template <typename T>
std::string round_trip_value(const std::string& text)
{
    auto value = parse(text);
    if (!value)
        return value.error().display();
    auto read = from_value<T>(*value);
    return read ? to_text(*read) : read.error().display();
}

} // namespace hv::json::testing
