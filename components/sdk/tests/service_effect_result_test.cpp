/*
 * Checks the JSON form of completed effects in both directions. One table reads text and compares
 * what is written back or the full error, and a second test goes through the value tree, where key
 * order differs and equality is checked.
 */
#include <gtest/gtest.h>

#include "hv/json/codec.hpp"
#include "hv/sdk/service_effect_result.hpp"

namespace {

using hv::sdk::ServiceEffectResult;

TEST(ServiceEffectResult, Reading)
{
    struct Case {
        const char* text;
        const char* result;
    };
    // Columns show when an error is found. The tag is checked as it is met, so a repeated `kind`
    // fails at its second key, column 21; the remaining fields are checked once the object has
    // ended, so a repeated `result` is reported at the closing brace, column 77. In array form the
    // tag is not counted: `["http"]` has length 0 and `["timer",1,2]` length 2.
    static const Case cases[] = {
        { R"({"result":{"Ok":{"status":200}},"kind":"http"})", R"({"kind":"http","result":{"Ok":{"status":200,"headers":{},"body":[]}}})" },
        { R"({"kind":"http","result":{"Err":{"code":"network","message":"unknown node: db"}}})", R"({"kind":"http","result":{"Err":{"code":"network","message":"unknown node: db"}}})" },
        { R"({"kind":"timer","data":null})", R"({"kind":"timer","data":null})" },
        { R"({"kind":"timer","data":1,"note":"x"})", R"({"kind":"timer","data":1})" },
        { R"(["timer",{"n":1}])", R"({"kind":"timer","data":{"n":1}})" },
        { R"({"kind":"timer"})", "missing field `data` at line 1 column 16" },
        { R"({"data":1})", "missing field `kind` at line 1 column 10" },
        { R"({"kind":"Timer","data":1})", "unknown variant `Timer`, expected `http` or `timer` at line 1 column 15" },
        { R"({"kind":5})", "invalid type: integer `5`, expected variant identifier at line 1 column 9" },
        { R"({"kind":"http","kind":"http","result":{"Ok":{"status":200}}})", "duplicate field `kind` at line 1 column 21" },
        { R"({"kind":"http","result":{}})", "invalid value: map, expected map with a single key at line 1 column 27" },
        { R"({"kind":"http","result":"Ok"})", "invalid type: unit variant, expected newtype variant at line 1 column 29" },
        { R"({"kind":"http","result":{"Ok":{"status":200},"Err":{"code":"x","message":"y"}}})", "invalid value: map, expected map with a single key at line 1 column 79" },
        { R"({"kind":"http","result":{"Ok":{"status":200}},"result":{"Ok":{"status":201}}})", "duplicate field `result` at line 1 column 77" },
        { R"(["http"])", "invalid length 0, expected struct variant ServiceEffectResult::Http with 1 element at line 1 column 8" },
        { R"(["timer",1,2])", "invalid length 2, expected 1 element in sequence at line 1 column 13" },
        { "[]", "missing field `kind` at line 1 column 2" },
        { "7", "invalid type: integer `7`, expected internally tagged enum ServiceEffectResult at line 1 column 1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = hv::json::from_text<ServiceEffectResult>(c.text);
        // The error is shown with its position, so a row fixes the column as well as the wording.
        EXPECT_EQ(read ? hv::json::to_text(*read) : read.error().display(), c.result);
    }
}

TEST(ServiceEffectResult, ValueForm)
{
    ServiceEffectResult timer { ServiceEffectResult::Timer { *hv::json::parse(R"({"attempt":2})") } };
    EXPECT_EQ(hv::json::to_text(timer), R"({"kind":"timer","data":{"attempt":2}})");
    // The value tree sorts its keys, putting `data` before `kind`; written directly, the tag comes
    // first.
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(timer)), R"({"data":{"attempt":2},"kind":"timer"})");
    ServiceEffectResult http { ServiceEffectResult::Http { hv::protocol::HttpResponse { .status = 200 } } };
    // The outcome is wrapped in a single key, "Ok" here or "Err" for a failure, and the sorting
    // reaches the nested response too.
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(http)), R"({"kind":"http","result":{"Ok":{"body":[],"headers":{},"status":200}}})");
    for (const auto& original : { timer, http }) {
        auto back = hv::json::from_value<ServiceEffectResult>(hv::json::to_value(original));
        ASSERT_TRUE(back) << back.error().display();
        EXPECT_EQ(*back, original);
    }
    // Results holding different alternatives are unequal whatever they contain.
    EXPECT_FALSE(timer == http);
}

} // namespace
