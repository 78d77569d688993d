/*
 * Checks the error record that failing calls return: how it is built, its JSON form, and its use
 * as the error side of Result. Codes can come from a fixed table or as free text, and both must
 * give equal records. Reading takes an object or an array, and a null or absent reason is left out
 * when the record is written again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "hv/base/try.hpp"
#include "hv/json/codec.hpp"
#include "hv/protocol/sim_error.hpp"

namespace {

using hv::protocol::SimError;

TEST(SimError, MakeAndBecause)
{
    auto error = SimError::make("denied", "unknown actor session");
    EXPECT_FALSE(error.reason);
    EXPECT_EQ(hv::json::to_text(error), R"({"code":"denied","message":"unknown actor session"})");

    // because() is called on an rvalue, and a second call replaces the first reason. error is
    // moved from here, so the checks below use reasoned only.
    auto reasoned = std::move(error).because("first").because("unknown_session");
    EXPECT_EQ(reasoned.code, "denied");
    EXPECT_EQ(reasoned.reason, "unknown_session");
    EXPECT_EQ(hv::json::to_text(reasoned), R"({"code":"denied","message":"unknown actor session","reason":"unknown_session"})");
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(reasoned)), R"({"code":"denied","message":"unknown actor session","reason":"unknown_session"})");
}

TEST(SimError, Reading)
{
    struct Case {
        const char* text;
        const char* result;
    };
    // Columns count from 1 and point at where the reader notices the problem: the repeated "code"
    // key ends at column 18, and the fourth array element starts at column 14.
    static const Case cases[] = {
        { R"({"code":"x","message":"y","reason":null})", R"({"code":"x","message":"y"})" },
        { R"({"code":"x","message":"y","extra":1})", R"({"code":"x","message":"y"})" },
        { R"(["x","y","z"])", R"({"code":"x","message":"y","reason":"z"})" },
        { R"(["x","y"])", R"({"code":"x","message":"y"})" },
        { R"(["x","y",null])", R"({"code":"x","message":"y"})" },
        { R"({"code":"x"})", "missing field `message` at line 1 column 12" },
        { R"({"code":"x","code":"z","message":"y"})", "duplicate field `code` at line 1 column 18" },
        { R"([])", "invalid length 0, expected struct SimError with 3 elements at line 1 column 2" },
        { R"(["x"])", "invalid length 1, expected struct SimError with 3 elements at line 1 column 5" },
        { R"(["x","y","z","w"])", "trailing characters at line 1 column 14" },
        { "5", "invalid type: integer `5`, expected struct SimError at line 1 column 1" },
        { R"({"code":1,"message":"y"})", "invalid type: integer `1`, expected a string at line 1 column 9" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto error = hv::json::from_text<SimError>(c.text);
        EXPECT_EQ(error ? hv::json::to_text(*error) : error.error().display(), c.result);
    }
}

TEST(SimError, FromJsonFailures)
{
    // A JSON error with a line and column gets them appended to its message; one built without
    // them keeps its message unchanged.
    auto positioned = SimError::from_json(hv::json::Error { "missing field `id`", 3, 7 });
    EXPECT_EQ(positioned.code, "serialization");
    EXPECT_EQ(positioned.message, "missing field `id` at line 3 column 7");
    EXPECT_FALSE(positioned.reason);
    EXPECT_EQ(SimError::from_json(hv::json::Error { "trailing characters" }).message, "trailing characters");
}

TEST(SimError, CodeTable)
{
    // Named codes write the same texts as the free strings they replace.
    EXPECT_EQ(hv::json::to_text(SimError::make(hv::protocol::ErrorCode::not_found, "profile web")),
              R"({"code":"not_found","message":"profile web"})");
    EXPECT_EQ(SimError::make(hv::protocol::ErrorCode::connection_refused, "m"), SimError::make("connection_refused", "m"));

    // Every code in the table is a distinct snake_case word.
    const std::vector<hv::protocol::ErrorCode> codes = {
#define HV_ERROR_CODE(name) hv::protocol::ErrorCode::name,
#include "hv/protocol/error_codes.def"
#undef HV_ERROR_CODE
    };
    std::set<std::string_view> seen;
    for (auto code : codes) {
        std::string_view text = hv::protocol::code_text(code);
        SCOPED_TRACE(std::string(text));
        EXPECT_TRUE(seen.insert(text).second);
        // empty() is tested first because front() and back() are undefined on an empty view.
        EXPECT_FALSE(text.empty() || text.front() == '_' || text.back() == '_');
        EXPECT_TRUE(std::ranges::all_of(text, [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; }));
    }
}

TEST(SimError, ResultPropagatesComparesAndReads)
{
    using hv::protocol::Result;
    auto half = [](int n) -> Result<int> {
        if (n % 2 != 0)
            return std::unexpected(SimError::make(hv::protocol::ErrorCode::invalid, "odd"));
        return n / 2;
    };
    // quarter(8) goes 8, 4, 2. quarter(6) halves to 3, which the second half() refuses as odd, and
    // that error comes out of quarter unchanged.
    auto quarter = [&](int n) -> Result<int> {
        int h = HV_TRY(half(n));
        return half(h);
    };
    EXPECT_EQ(quarter(8), Result<int>(2));
    EXPECT_EQ(quarter(6).error().message, "odd");
    EXPECT_FALSE(quarter(8) == quarter(4));
    EXPECT_EQ(hv::json::to_text(quarter(8)), R"({"Ok":2})");
    EXPECT_EQ(hv::json::to_text(quarter(6)), R"({"Err":{"code":"invalid","message":"odd"}})");
    auto read = hv::json::from_text<Result<int>>(R"({"Err":["x","y"]})");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, Result<int>(std::unexpected(SimError::make("x", "y"))));
}

TEST(SimError, EqualityComparesEveryField)
{
    auto a = SimError::make("x", "y");
    EXPECT_EQ(a, SimError::make("x", "y"));
    EXPECT_FALSE(a == SimError::make("x", "z"));
    // because() works on a copy, so a itself gets no reason.
    EXPECT_FALSE(a == SimError(a).because("r"));
}

} // namespace
