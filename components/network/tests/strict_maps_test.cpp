// The maps of a network's saved state refuse a key given twice, as its records refuse
// a member given twice, at the second key.
#include <gtest/gtest.h>

#include "hv/json/codec.hpp"
#include "hv/network/network.hpp"

namespace {

using hv::network::Network;

TEST(NetworkStrictMaps, RepeatedKeysAreRefusedAtTheSecondKey)
{
    const std::string connection = R"([7,"a","b",null,null,1,false,0,[],[],0])";
    const std::string entry = R"({"addresses":["10.0.0.2"],"expires":9})";
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        { "connection numbers", R"({"connections":{"7":)" + connection + R"(,"7":)" + connection + "}}",
            "duplicate field `7` at line 1 column 63" },
        { "resolver cache", R"({"cache":{"a":)" + entry + R"(,"a":)" + entry + "}}", "duplicate field `a` at line 1 column 56" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = hv::json::from_text<Network>(c.text);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().display(), c.error);
    }
}

} // namespace
