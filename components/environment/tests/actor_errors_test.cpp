/*
 * Checks how internal errors are reduced to wording an actor may see, how file error codes become
 * short sentences, and how strings and integers are read from JSON payloads. The tests compare
 * results directly and share no state; the fixture supplies the JSON parser.
 */
#include "hv/environment/actor_errors.hpp"

#include <gtest/gtest.h>

#include "environment_fixture.hpp"

namespace hv::environment {
namespace {

using protocol::SimError;

// actor_error picks its text from the reason and code, never from the incoming message, so "secret
// path /etc/shadow" comes out as "action is not permitted".
TEST(ActorErrors, PublicTableAndFallback)
{
    struct Case {
        SimError internal;
        SimError expected;
    };
    // A listed reason survives with its own sentence. An unlisted one such as no_such_file is
    // dropped and the code's general text is used. Codes may change too: network becomes
    // action_failed, and computer with unsupported_operation becomes invalid.
    const Case cases[] = {
        { SimError::make("denied", "x").because("machine_not_granted"),
            SimError::make("denied", "the session was not granted this machine").because("machine_not_granted") },
        { SimError::make("denied", "secret path /etc/shadow"), SimError::make("denied", "action is not permitted") },
        { SimError::make("network", "anything"), SimError::make("action_failed", "action failed") },
        { SimError::make("not_found", "x").because("application_not_installed"),
            SimError::make("not_found", "this machine does not have that application installed").because("application_not_installed") },
        { SimError::make("not_found", "x").because("no_such_file"), SimError::make("not_found", "requested resource not found") },
        { SimError::make("computer", "x").because("unsupported_operation"),
            SimError::make("invalid", "this action family does not support that operation").because("unsupported_operation") },
        { SimError::make("invalid", "x").because("Unknown_Session"), SimError::make("invalid", "invalid action") },
        { SimError::make("denied", "x").because("action_budget_exceeded"),
            SimError::make("denied", "the batch is larger than this session's action budget").because("action_budget_exceeded") },
    };
    for (const auto& c : cases) {
        // Several rows share the message "x", so the reason is needed to tell which one failed.
        SCOPED_TRACE(c.internal.message + " / " + c.internal.reason.value_or("-"));
        EXPECT_EQ(actor_error(c.internal), c.expected);
    }
}

TEST(ActorErrors, FileProblems)
{
    EXPECT_EQ(file_problem(SimError::make("quota", "")), "there is not enough space");
    EXPECT_EQ(file_problem(SimError::make("no_space", "")), "there is not enough space");
    EXPECT_EQ(file_problem(SimError::make("denied", "")), "you don't have permission");
    EXPECT_EQ(file_problem(SimError::make("not_found", "")), "the file or its folder does not exist");
    EXPECT_EQ(file_problem(SimError::make("io", "")), "the file could not be accessed");
}

TEST(PayloadReaders, StringsAndIntegers)
{
    auto payload = testing::parse(R"({"text":5,"name":"ok"})");
    EXPECT_EQ(*string(payload, "name"), "ok");
    // A wrong type, an array, an absent member and a bare string as payload give the same error,
    // so callers need no separate check that the payload is an object.
    for (auto [value, member] : { std::pair { R"({"text":5})", "text" }, std::pair { "[]", "text" },
             std::pair { "{}", "text" }, std::pair { R"("text")", "text" } }) {
        auto read = string(testing::parse(value), member);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), SimError::make("invalid", "missing string argument"));
    }

    struct Case {
        const char* json;
        std::optional<std::int64_t> i64;
        std::optional<std::uint64_t> u64;
    };
    // What counts is the numeric value, not its spelling: 3.0 reads as 3, while 3.5 is refused.
    // 1e19 exceeds INT64_MAX but fits below 2^64, so only the unsigned reader takes it.
    // 1.8446744073709551616e19 is exactly 2^64, one past the unsigned maximum, and both refuse it.
    // Strings, booleans and null are not converted.
    const Case cases[] = {
        { "3.0", 3, 3 },
        { "3.5", std::nullopt, std::nullopt },
        { "9223372036854775808", std::nullopt, 9223372036854775808ull },
        { "-1", -1, std::nullopt },
        { "18446744073709551615", std::nullopt, 18446744073709551615ull },
        { "1e19", std::nullopt, 10000000000000000000ull },
        { "-9223372036854775808", INT64_MIN, std::nullopt },
        { "-9.223372036854775808e18", INT64_MIN, std::nullopt },
        { "9.223372036854775808e18", std::nullopt, 9223372036854775808ull },
        { "1.8446744073709551616e19", std::nullopt, std::nullopt },
        { "\"7\"", std::nullopt, std::nullopt },
        { "true", std::nullopt, std::nullopt },
        { "null", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto value = testing::parse(c.json);
        EXPECT_EQ(integer_i64(value), c.i64);
        EXPECT_EQ(integer_u64(value), c.u64);
    }
}

} // namespace
} // namespace hv::environment
