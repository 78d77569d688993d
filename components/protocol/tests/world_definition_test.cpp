/*
 * Pins down how a WorldDefinition is read from JSON, written back, compared and searched for a
 * profile. Texts go in through hv::json::from_text or read_json, and the tests check either the
 * exact text produced or the exact error, column included. Two helpers serve the tests: one folds
 * success and failure into a single string, the other yields a world to work on. A changed
 * default, field order or error wording therefore shows up here as a failed string comparison.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hv/json/codec.hpp"
#include "hv/protocol/read_json.hpp"
#include "hv/protocol/world_definition.hpp"

namespace {

using namespace hv::protocol;

// Returning the error text in place of the output lets one table hold both accepted and rejected
// inputs, compared by the same line.
std::string round_trip(const std::string& text)
{
    auto read = hv::json::from_text<WorldDefinition>(text);
    return read ? hv::json::to_text(*read) : read.error().display();
}

// Uses EXPECT rather than ASSERT because a fatal assertion cannot be used in a function that
// returns a value. After a failed read the test is marked failed and goes on with a default world.
WorldDefinition read(const std::string& text)
{
    auto result = read_json<WorldDefinition>(text);
    EXPECT_TRUE(result) << text;
    return result ? *result : WorldDefinition {};
}

// {"id":"w"} written back: every default, in declaration order.
constexpr const char* minimal_world = R"({"schema_version":1,"id":"w","profiles":[],"computers":[],)"
                                      R"("network":{"implicit_lan":false,"nodes":[],"links":[],"dns":[],"routes":[],)"
                                      R"("gateway":{"sources":[],"ports":[],"schemes":[],"allowed_cidrs":[],"denied_cidrs":[],)"
                                      R"("max_response_bytes":1048576,"timeout_us":30000000,"allow_local":true,"allow_internet":true,)"
                                      R"("allow_host":false,"host_allowlist":[],"denied_pairs":[]}},"services":[],"metadata":null})";

TEST(WorldDefinition, ReadsAndWrites)
{
    struct Case {
        const char* name;
        const char* text;
        const char* result; // the text written back, or the error displayed
    };
    // Columns count from 1 and start again on each line. In the duplicate id case the second key's
    // closing quote is character 14, so the error comes before the second value is read. In the
    // last case column 33 is the brace closing the service, where the absent kind becomes certain.
    // The array form fills fields by position: [1,"w"] reaches id, which has no default, while [1]
    // stops short of it.
    static constexpr Case cases[] = {
        { "id only", R"({"id":"w"})", minimal_world },
        { "unknown key dropped", R"({"id":"w","comment":"x"})", minimal_world },
        { "array form", R"([1,"w"])", minimal_world },
        { "array form with every element", R"([1,"w",[],[],{},[],null])", minimal_world },
        { "metadata keys sorted, lists kept",
            R"({"id":"w","metadata":{"z":[3,2,1],"a":null,"m":{"y":1,"x":2}}})",
            R"({"schema_version":1,"id":"w","profiles":[],"computers":[],"network":{"implicit_lan":false,"nodes":[],"links":[],"dns":[],"routes":[],"gateway":{"sources":[],"ports":[],"schemes":[],"allowed_cidrs":[],"denied_cidrs":[],"max_response_bytes":1048576,"timeout_us":30000000,"allow_local":true,"allow_internet":true,"allow_host":false,"host_allowlist":[],"denied_pairs":[]}},"services":[],"metadata":{"a":null,"m":{"x":2,"y":1},"z":[3,2,1]}})" },
        { "missing id", "{}", "missing field `id` at line 1 column 2" },
        { "duplicate id", R"({"id":"a","id":"b"})", "duplicate field `id` at line 1 column 14" },
        { "one-element array", "[1]", "invalid length 1, expected struct WorldDefinition with 7 elements at line 1 column 3" },
        { "eight-element array", R"([1,"w",[],[],{},[],null,0])", "trailing characters at line 1 column 25" },
        { "schema version negative", R"({"id":"w","schema_version":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 29" },
        { "a list of the wrong type", R"({"id":"w","profiles":{}})", "invalid type: map, expected a sequence at line 1 column 21" },
        { "text for the record", R"("w")", "invalid type: string \"w\", expected struct WorldDefinition at line 1 column 3" },
        { "error deep inside", "{\"id\":\"w\",\n\"services\":[{\"id\":\"s\",\"node\":\"n\"}]}",
            "missing field `kind` at line 2 column 33" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip(c.text), c.result);
    }
}

TEST(WorldDefinition, ReadingFailureIsASerializationError)
{
    auto result = read_json<WorldDefinition>("{}");
    ASSERT_FALSE(result);
    // The message is the one the table expects for the same text; read_json adds the
    // "serialization" kind.
    EXPECT_EQ(result.error(), SimError::make("serialization", "missing field `id` at line 1 column 2"));
}

TEST(WorldDefinition, OptionalDefinitionReadsNullAsAbsent)
{
    auto absent = hv::json::from_text<std::optional<WorldDefinition>>("null");
    // Two layers are checked: the read itself succeeds, and the optional inside it is empty.
    ASSERT_TRUE(absent);
    EXPECT_FALSE(absent->has_value());
    auto present = hv::json::from_text<std::optional<WorldDefinition>>(R"({"id":"w"})");
    ASSERT_TRUE(present && present->has_value());
    EXPECT_EQ((*present)->id, "w");
}

TEST(WorldDefinition, ValueFormSortsEveryObject)
{
    auto world = read(R"({"id":"w","profiles":[{"id":"p"}],"services":[{"id":"s","kind":"wiki","node":"n"}],
        "computers":[{"id":"c","profile":"p","address":"10.0.0.1","user":"u"}],"metadata":{"b":1,"a":2}})");
    // Going through a Value sorts the keys at every depth, unlike the declaration order of direct
    // writing. Fields absent from the input appear with their defaults, such as port 80 and tls
    // true for the service.
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(world)),
        R"({"computers":[{"address":"10.0.0.1","id":"c","initial_files":{},"installed_apps":[],"node":"","packages":[],"profile":"p","user":"u"}],)"
        R"("id":"w","metadata":{"a":2,"b":1},"network":{"dns":[],"gateway":{"allow_host":false,"allow_internet":true,"allow_local":true,)"
        R"("allowed_cidrs":[],"denied_cidrs":[],"denied_pairs":[],"host_allowlist":[],"max_response_bytes":1048576,"ports":[],"schemes":[],)"
        R"("sources":[],"timeout_us":30000000},"implicit_lan":false,"links":[],"nodes":[],"routes":[]},)"
        R"("profiles":[{"case_sensitive":true,"family":"","home":"","id":"p","name":"","shell":""}],"schema_version":1,)"
        R"("services":[{"domains":[],"id":"s","initial_state":null,"kind":"wiki","node":"n","port":80,"tls":true}]})");
    auto back = hv::json::from_value<WorldDefinition>(hv::json::to_value(world));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, world);
}

TEST(WorldDefinition, CopiesCompareFieldByField)
{
    // The profile uses the array form, so "p" is its id and case_sensitive keeps its default,
    // true.
    auto world = read(R"({"id":"w","metadata":{"k":1},"profiles":[["p"]]})");
    auto copy = world;
    EXPECT_EQ(copy, world);
    // The number 1.0 differs from the integer 1 that was read, so metadata equality depends on the
    // kind of number as well as its size.
    copy.metadata = hv::json::Value(hv::json::Object { { "k", hv::json::Value(1.0) } });
    EXPECT_FALSE(copy == world);
    // Restores equality first, so that the profile flag alone can cause the next mismatch.
    copy = world;
    copy.profiles[0].case_sensitive = false;
    EXPECT_FALSE(copy == world);
    // The copy owns its profiles: changing one there leaves the source world as it was.
    EXPECT_TRUE(world.profiles[0].case_sensitive);
}

TEST(WorldDefinition, ProfileLookupIsExactAndFirstWins)
{
    // Reading accepts repeated profile ids; the lookup settles them by taking the earliest. The id
    // with a trailing blank is a different profile.
    auto world = read(R"({"id":"w","profiles":[{"id":"mac","name":"first"},{"id":"mac ","name":"blank"},{"id":"mac","name":"second"}]})");
    auto found = world.profile("mac");
    ASSERT_TRUE(found);
    EXPECT_EQ((*found)->name, "first");
    EXPECT_EQ((*world.profile("mac "))->name, "blank");

    auto missing = world.profile("Mac");
    ASSERT_FALSE(missing);
    // The error repeats the id as requested, capital letter included.
    EXPECT_EQ(missing.error(), SimError::make("not_found", "profile Mac"));
}

} // namespace
