/*
 * Checks how AppEvent is read from a JSON value, with each row written back as text or shown as
 * its error.
 */
#include <gtest/gtest.h>

#include <string>

#include "hv/json/codec.hpp"
#include "hv/sdk/application.hpp"

namespace {

using hv::sdk::AppEvent;

struct Case {
    const char* name;
    const char* text;
    const char* result; // the event written back, or the error displayed
};

// Events arrive inside an action's payload, so they are read from a JSON value.
std::string from_value(const std::string& text)
{
    auto value = hv::json::parse(text);
    EXPECT_TRUE(value);
    auto read = hv::json::from_value<AppEvent>(*value);
    return read ? hv::json::to_text(*read) : read.error().display();
}

TEST(AppEvent, ReadsFromAPayload)
{
    // Absent `target` and `data` are written back as null. An array may stop after `kind`, yet an
    // empty one is reported against all 3 fields. Keys inside `data` come back sorted.
    static constexpr Case cases[] = {
        { "kind only", R"({"kind":"click"})", R"({"kind":"click","target":null,"data":null})" },
        { "array of the kind", R"(["click"])", R"({"kind":"click","target":null,"data":null})" },
        { "everything", R"({"data":{"b":1,"a":2},"target":"save","kind":"click","extra":[]})", R"({"kind":"click","target":"save","data":{"a":2,"b":1}})" },
        { "null target", R"(["k",null,5])", R"({"kind":"k","target":null,"data":5})" },
        { "no kind", R"({"target":"t"})", "missing field `kind`" },
        { "null", "null", "invalid type: null, expected struct AppEvent" },
        { "empty array", "[]", "invalid length 0, expected struct AppEvent with 3 elements" },
        { "long array", R"(["k",null,null,1])", "invalid length 4, expected fewer elements in array" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(from_value(c.text), c.result);
    }
    // Read from text, a fourth element is refused where it starts, at column 16, as trailing
    // characters; the value tree knows the whole length and reports 4 instead.
    EXPECT_EQ(hv::json::from_text<AppEvent>(R"(["k",null,null,1])").error().display(), "trailing characters at line 1 column 16");
}

} // namespace
