/*
 * Checks the serializer and parser for form-urlencoded text, first against fixed byte strings and
 * then against each other in a round trip.
 */
#include <gtest/gtest.h>

#include "hv/network/form_urlencoded.hpp"

namespace {

using hv::network::FormPair;

TEST(FormUrlencoded, ByteSerializer)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    static constexpr Case cases[] = {
        { "a b&c", "a+b%26c" },
        { "\xC3\xA9", "%C3%A9" },
        { "~/=+?", "%7E%2F%3D%2B%3F" },
        { "AZaz09*-._", "AZaz09*-._" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hv::network::form_bytes(c.text), c.expected);
    }
    // The explicit length of 2 is needed because a plain C string would end at the zero byte.
    EXPECT_EQ(hv::network::form_bytes(std::string_view("\x00\xFF", 2)), "%00%FF");

    const FormPair pairs[] = { { "q", "a b" }, { "", "" }, { "lang", "\xC3\xA9" } };
    // An empty pair still writes its equals sign, which is why a lone = stands between the two
    // ampersands.
    EXPECT_EQ(hv::network::form_serialize(pairs), "q=a+b&=&lang=%C3%A9");
    EXPECT_EQ(hv::network::form_serialize({}), "");
}

TEST(FormUrlencoded, Parser)
{
    // Expected pairs from a black-box run of CPython's urllib.parse.parse_qsl with
    // keep_blank_values.
    struct Case {
        const char* input;
        std::vector<FormPair> expected;
    };
    // Empty pieces between ampersands vanish, and only the first = splits, so k=a=b%3D gives the
    // value a=b=. Broken escapes such as %zz stay as text, while the cut-off UTF-8 sequence E2 82
    // becomes one replacement character.
    const Case cases[] = {
        { "a=1&&b=x+y&c", { { "a", "1" }, { "b", "x y" }, { "c", "" } } },
        { "%zz=%4", { { "%zz", "%4" } } },
        { "%C3%A9=%E2%82", { { "\xC3\xA9", "\xEF\xBF\xBD" } } },
        { "=v&k=", { { "", "v" }, { "k", "" } } },
        { "k=a=b%3D", { { "k", "a=b=" } } },
        { "&&", {} },
        { "", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(hv::network::form_parse(c.input), c.expected);
    }
}

TEST(FormUrlencoded, RoundTrip)
{
    const std::vector<FormPair> pairs = { { "a b", "c&d=e" }, { "+%", "\xE2\x82\xAC" } };
    EXPECT_EQ(hv::network::form_parse(hv::network::form_serialize(pairs)), pairs);
}

} // namespace
