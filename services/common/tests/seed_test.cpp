/*
 * Pins how a service reads its seed: the check of the members' shapes, the theme, single texts and
 * numbers, lists of strings, and a choice from a fixed set of words. Most tests are tables that
 * parse a seed, call one reader and compare its output as text. shown() folds results and errors
 * into that text, so exact error wording is part of what is held fixed. Readers that cannot fail
 * are compared directly.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "hv/json/codec.hpp"
#include "hv/service_common/seed.hpp"
#include "hv/service_common/skin.hpp"

namespace {

using namespace hv::service_common;
using hv::json::Value;

// Dereferences the parse result unchecked, so the text passed in must be valid JSON.
Value json(std::string_view text) { return *hv::json::parse(text); }

// The result as compact JSON, or the error as "code: message".
template <typename T>
std::string shown(const hv::protocol::Result<T>& result)
{
    if (!result)
        return result.error().code + ": " + result.error().message;
    // The choice has to be made at compile time: a Result<void> holds no value, and an ordinary if
    // would still have to compile to_text(*result) for it.
    if constexpr (std::is_same_v<T, void>)
        return "ok";
    else
        return hv::json::to_text(*result);
}

// A row shared by the tables below: the seed as JSON text and the output or error text it must
// give.
struct Case {
    const char* seed;
    const char* expected;
};

TEST(Seed, Shape)
{
    constexpr std::array<std::string_view, 2> objects = { "theme", "users" };
    constexpr std::array<std::string_view, 1> arrays = { "items" };
    // A null seed becomes {}, and members that are absent are not added. A member that is present
    // must have the right shape, so an explicit null theme fails. Objects are checked before
    // arrays: with both items and users wrong, the error names users.
    static const Case cases[] = {
        { "null", "{}" },
        { "[]", "invalid: service state must be an object" },
        { R"("x")", "invalid: service state must be an object" },
        { R"({"other":1,"items":[]})", R"({"items":[],"other":1})" },
        { R"({"theme":null})", "invalid: theme must be an object" },
        { R"({"users":[]})", "invalid: users must be an object" },
        { R"({"items":{}})", "invalid: items must be an array" },
        { R"({"items":{},"users":5})", "invalid: users must be an object" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        EXPECT_EQ(shown(shape(json(c.seed), objects, arrays)), c.expected);
    }
}

TEST(Seed, Theme)
{
    // A missing theme is an empty one, but an explicit null is an error. The object form skips
    // unknown members and drops null ones. The array form fills fields by position, so the sixth
    // entry, 640, is content_width; a shorter array leaves the rest unset and eight entries are
    // too many. The width must fit 32 bits, which 4294967296 exceeds by one.
    static const Case cases[] = {
        { "null", "{}" },
        { R"({"other":1})", "{}" },
        { R"({"theme":{}})", "{}" },
        { R"({"theme":null})", "serialization: invalid type: null, expected struct PageTheme" },
        { R"({"theme":{"accent":"#f00","x":1,"ink":null,"content_width":720}})", R"({"accent":"#f00","content_width":720})" },
        { R"({"theme":["#1","#2",null,null,null,640,"serif"]})", R"({"accent":"#1","background":"#2","content_width":640,"font":"serif"})" },
        { R"({"theme":["#1"]})", R"({"accent":"#1"})" },
        { R"({"theme":[null,null,null,null,null,null,null,null]})", "serialization: invalid length 8, expected fewer elements in array" },
        { R"({"theme":{"accent":5}})", "serialization: invalid type: integer `5`, expected a string" },
        { R"({"theme":{"content_width":-1}})", "serialization: invalid value: integer `-1`, expected u32" },
        { R"({"theme":{"content_width":1.5}})", "serialization: invalid type: floating point `1.5`, expected u32" },
        { R"({"theme":{"content_width":4294967296}})", "serialization: invalid value: integer `4294967296`, expected u32" },
        { R"({"theme":"dark"})", "serialization: invalid type: string \"dark\", expected struct PageTheme" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        EXPECT_EQ(shown(theme(json(c.seed))), c.expected);
    }
}

TEST(Seed, TextAndNumber)
{
    auto value = json(R"({"s":"hi","n":7})");
    // A missing member, a member of another type and a seed that is not an object all read as
    // empty text, never as an error.
    EXPECT_EQ(text(value, "s"), "hi");
    EXPECT_EQ(text(value, "n"), "");
    EXPECT_EQ(text(value, "none"), "");
    EXPECT_EQ(text(json("[1]"), "s"), "");

    // Accepts an unsigned 64-bit integer, or the same in decimal text with an optional leading
    // "+". 18446744073709551615 is the largest that passes, and one more fails in both forms.
    // Signs of minus, spaces, and fractions, even 4.0, give the same error as a missing member.
    static const Case numbers[] = {
        { R"({"n":42})", "42" },
        { R"({"n":"42"})", "42" },
        { R"({"n":"+42"})", "42" },
        { R"({"n":18446744073709551615})", "18446744073709551615" },
        { R"({"n":"18446744073709551615"})", "18446744073709551615" },
        { R"({"n":"18446744073709551616"})", "invalid: missing or invalid n" },
        { R"({"n":18446744073709551616})", "invalid: missing or invalid n" },
        { R"({"n":"-0"})", "invalid: missing or invalid n" },
        { R"({"n":4.0})", "invalid: missing or invalid n" },
        { R"({"n":-1})", "invalid: missing or invalid n" },
        { R"({"n":" 1"})", "invalid: missing or invalid n" },
        { R"({"n":""})", "invalid: missing or invalid n" },
        { R"({"n":"+"})", "invalid: missing or invalid n" },
        { R"({"n":true})", "invalid: missing or invalid n" },
        { R"({})", "invalid: missing or invalid n" },
        { "[42]", "invalid: missing or invalid n" },
    };
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.seed);
        EXPECT_EQ(shown(number(json(c.seed), "n")), c.expected);
    }
}

TEST(Seed, Strings)
{
    // Text is split at commas, each piece is trimmed and empty pieces are dropped, so "a, b,,c "
    // gives three entries. Trimming covers Unicode spaces as well as ASCII ones. An array keeps
    // its strings and skips other entries without failing; any other value gives an empty list.
    static const Case cases[] = {
        { R"({"l":"a, b,,c "})", R"(["a","b","c"])" },
        { "{\"l\":\"\xE3\x80\x80x\xC2\xA0,\\ty\"}", R"(["x","y"])" },
        { R"({"l":" , "})", "[]" },
        { R"({"l":["a",1,"b",null]})", R"(["a","b"])" },
        { R"({"l":5})", "[]" },
        { R"({})", "[]" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        EXPECT_EQ(hv::json::to_text(strings(json(c.seed), "l")), c.expected);
    }
}

TEST(Seed, VariantAndSkin)
{
    // The order matters: the first word is the one a seed falls back to when it makes no choice.
    constexpr std::array<std::string_view, 2> looks = { "plain", "github" };
    // Missing, empty and non-string values fall back to "plain". Other text must match a word
    // exactly, so "GitHub" is refused although "github" is listed.
    static const Case cases[] = {
        { R"({})", R"("plain")" },
        { R"({"skin":""})", R"("plain")" },
        { R"({"skin":3})", R"("plain")" },
        { "null", R"("plain")" },
        { R"({"skin":"github"})", R"("github")" },
        { R"({"skin":"GitHub"})", "invalid: unknown skin GitHub; expected one of plain, github" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        EXPECT_EQ(shown(variant(json(c.seed), "skin", looks)), c.expected);
    }

    // check() has no fallback, unlike variant() above: an empty word fails unless the list itself
    // contains one.
    EXPECT_EQ(shown(Skin { "github" }.check(looks)), "ok");
    EXPECT_EQ(shown(Skin { "Plain" }.check(looks)), "invalid: unknown skin Plain; expected one of plain, github");
    EXPECT_EQ(shown(Skin { "" }.check(looks)), "invalid: unknown skin ; expected one of plain, github");
    constexpr std::array<std::string_view, 1> empty_allowed = { "" };
    EXPECT_EQ(shown(Skin { "" }.check(empty_allowed)), "ok");

    // A skin is written and read as a bare JSON string, not as an object with a word member.
    EXPECT_EQ(hv::json::to_text(Skin { "plain" }), R"("plain")");
    EXPECT_EQ(hv::json::from_text<Skin>(R"("x")"), Skin { "x" });
    EXPECT_EQ(hv::json::from_value<Skin>(Value(1)).error().message, "invalid type: integer `1`, expected a string");
}

} // namespace
