// The generator states and id counters of a world's saved determinism refuse a name
// given twice: keeping either value silently would replay draws or mint an id twice.
#include <gtest/gtest.h>

#include "hv/determinism/determinism.hpp"
#include "hv/json/codec.hpp"

namespace {

using hv::determinism::Determinism;

TEST(DeterminismStrictMaps, RepeatedNamesAreRefusedAtTheSecondName)
{
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        { "ids", R"({"seed":1,"streams":{},"ids":{"http":3,"http":1}})", "duplicate field `http` at line 1 column 45" },
        { "streams", R"({"seed":1,"streams":{"x":5,"x":6},"ids":{}})", "duplicate field `x` at line 1 column 30" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = hv::json::from_text<Determinism>(c.text);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().display(), c.error);
    }
    auto fine = hv::json::from_text<Determinism>(R"({"seed":1,"streams":{"x":5},"ids":{"http":3}})");
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->ids.at("http"), 3u);
}

} // namespace
