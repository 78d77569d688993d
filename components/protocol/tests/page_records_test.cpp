/*
 * Pins how styles, page actions and page themes read from JSON and what they write back. A table
 * row runs through two routes, direct text and a parsed generic value, and both must give the same
 * string: the rewritten text on success, the bare message on failure. Rows with a repeated member
 * skip the second route, because parsing removes the repetition first. Separate checks cover
 * arrays that are too long, the sorted member order of generic values and, for themes, an optional
 * that may be null.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hv/json/codec.hpp"
#include "hv/protocol/page_action.hpp"
#include "hv/protocol/page_theme.hpp"
#include "hv/protocol/style.hpp"

namespace {

using hv::protocol::PageAction;
using hv::protocol::PageTheme;
using hv::protocol::Style;

// The text written back after reading, or the failure's message. Records nested in
// page elements are read from buffered content, as here from a parsed value, so an
// array that is too long reports its length.
template <typename T>
std::string through_text(const std::string& text)
{
    auto read = hv::json::from_text<T>(text);
    // Uses `message`, not `display()`, because the value route has no position to report and both
    // routes share one expected string.
    return read ? hv::json::to_text(*read) : read.error().message;
}

// Parses first, then converts. A syntax error comes back as text too, so a row with broken JSON
// fails as a mismatch with its message shown.
template <typename T>
std::string through_value(const std::string& text)
{
    auto value = hv::json::parse(text);
    if (!value)
        return value.error().message;
    auto read = hv::json::from_value<T>(*value);
    return read ? hv::json::to_text(*read) : read.error().message;
}

struct Case {
    const char* text;
    const char* result;
    bool text_only = false; // a repeated key: a value tree keeps the last one instead
};

TEST(Style, Reading)
{
    // All fields are optional, so `{}`, `[]`, a short array and nulls read without error, and
    // names must match exactly: `Size` is ignored. Strings are not checked for meaning, as `heavy`
    // shows. Numbers are held to their type: `size` is a u16, so 70000 is past the 65535 limit,
    // `radius` stops at 4294967295, and 1e1 is refused as the float 10.0 although it is whole.
    static const Case cases[] = {
        { "{}", "{}" },
        { "[]", "{}" },
        { R"({"size":null,"italic":null})", "{}" },
        { R"({"Size":14,"extra":[1,2]})", "{}" },
        { R"({"lang":"en","size":12})", R"({"size":12,"lang":"en"})" },
        { R"({"size":200})", R"({"size":200})" },
        { R"({"weight":"heavy"})", R"({"weight":"heavy"})" },
        { R"([14,"bold"])", R"({"size":14,"weight":"bold"})" },
        { R"([null,null,"#ffffff"])", R"({"color":"#ffffff"})" },
        { R"({"size":14,"size":16})", "duplicate field `size`", true },
        { R"({"size":70000})", "invalid value: integer `70000`, expected u16" },
        { R"({"size":-1})", "invalid value: integer `-1`, expected u16" },
        { R"({"size":14.0})", "invalid type: floating point `14.0`, expected u16" },
        { R"({"size":1e1})", "invalid type: floating point `10.0`, expected u16" },
        { R"({"size":"14"})", R"(invalid type: string "14", expected u16)" },
        { R"({"radius":4294967296})", "invalid value: integer `4294967296`, expected u32" },
        { R"({"one_line":"true"})", R"(invalid type: string "true", expected a boolean)" },
        { R"({"weight":700})", "invalid type: integer `700`, expected a string" },
        { R"("bold")", R"(invalid type: string "bold", expected struct Style)" },
        { "true", "invalid type: boolean `true`, expected struct Style" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(through_text<Style>(c.text), c.result);
        if (!c.text_only) {
            EXPECT_EQ(through_value<Style>(c.text), c.result);
        }
    }
    // Style has eighteen fields, so nineteen entries are one too many even though each is null.
    // The whole length is reported, not the index of the first extra entry.
    EXPECT_EQ(through_value<Style>("[null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]"),
        "invalid length 19, expected fewer elements in array");
}

TEST(Style, EveryFieldInDeclarationOrderAndByName)
{
    // Sets all eighteen fields, two of the booleans to false: a false that is set has to be
    // written, unlike a field that is absent.
    Style style { .size = 14, .weight = "bold", .color = "#ffffff", .background = "#000000", .border = "#111111",
        .radius = 4, .padding = 8, .align = "center", .width = 100, .height = 50, .flex = 1, .one_line = true,
        .pin = "top", .justify = "end", .mono = false, .scroll_x = true, .italic = false, .lang = "en" };
    EXPECT_EQ(hv::json::to_text(style),
        R"({"size":14,"weight":"bold","color":"#ffffff","background":"#000000","border":"#111111","radius":4,"padding":8,)"
        R"("align":"center","width":100,"height":50,"flex":1,"one_line":true,"pin":"top","justify":"end","mono":false,)"
        R"("scroll_x":true,"italic":false,"lang":"en"})");
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(style)),
        R"({"align":"center","background":"#000000","border":"#111111","color":"#ffffff","flex":1,"height":50,)"
        R"("italic":false,"justify":"end","lang":"en","mono":false,"one_line":true,"padding":8,"pin":"top",)"
        R"("radius":4,"scroll_x":true,"size":14,"weight":"bold","width":100})");
    EXPECT_EQ(hv::json::from_text<Style>(hv::json::to_text(style)), style);
}

TEST(PageAction, Reading)
{
    // `method` and `url` are required and kept as given, so `get` and an empty url pass; only
    // `fields` has a default, and it applies to absence, not to null. That is why a two-entry
    // array reads and a one-entry array fails. Fields are sorted with capitals first: `A`, `a`,
    // `b`. A repeated key inside `fields` keeps its last value by both routes, whereas a repeated
    // `url` is an error from text.
    static const Case cases[] = {
        { R"({"method":"GET","url":"/inbox"})", R"({"method":"GET","url":"/inbox","fields":{}})" },
        { R"({"method":"get","url":"","extra":true})", R"({"method":"get","url":"","fields":{}})" },
        { R"({"method":"POST","url":"/cart","fields":{"qty":"2","id":"a1"}})", R"({"method":"POST","url":"/cart","fields":{"id":"a1","qty":"2"}})" },
        { R"({"method":"P","url":"/","fields":{"b":"2","A":"1","a":"0"}})", R"({"method":"P","url":"/","fields":{"A":"1","a":"0","b":"2"}})" },
        { R"({"method":"P","url":"/","fields":{"n":"1","n":"2"}})", R"({"method":"P","url":"/","fields":{"n":"2"}})" },
        { R"(["POST","/send"])", R"({"method":"POST","url":"/send","fields":{}})" },
        { R"({"url":"/inbox"})", "missing field `method`" },
        { R"({"method":"GET"})", "missing field `url`" },
        { "{}", "missing field `method`" },
        { R"({"method":"GET","url":"/a","url":"/b"})", "duplicate field `url`", true },
        { R"({"method":"GET","url":"/a","fields":null})", "invalid type: null, expected a map" },
        { R"({"method":"GET","url":"/a","fields":{"n":1}})", "invalid type: integer `1`, expected a string" },
        { R"({"method":null,"url":"/a"})", "invalid type: null, expected a string" },
        { R"(["POST"])", "invalid length 1, expected struct PageAction with 3 elements" },
        { "[]", "invalid length 0, expected struct PageAction with 3 elements" },
        { "5", "invalid type: integer `5`, expected struct PageAction" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(through_text<PageAction>(c.text), c.result);
        // Skipped for the repeated `url`, which the parsed value would hold once, as `/b`.
        if (!c.text_only) {
            EXPECT_EQ(through_value<PageAction>(c.text), c.result);
        }
    }
    EXPECT_EQ(through_value<PageAction>(R"(["GET","/",{},1])"), "invalid length 4, expected fewer elements in array");
    PageAction inbox { .method = "GET", .url = "/inbox" };
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(inbox)), R"({"fields":{},"method":"GET","url":"/inbox"})");
}

TEST(PageTheme, ReadingPlainAndOptional)
{
    // Themes follow the rules of styles: each member is optional, null means absent and colours
    // are free text, so `a` passes. `content-width` with a hyphen is a foreign name. A repeated
    // `accent` is refused even when both values agree. Unlike a null member, a null in place of
    // the whole theme is an error.
    static const Case cases[] = {
        { "{}", "{}" },
        { R"({"accent":null,"background":null,"surface":null,"ink":null,"muted":null,"content_width":null,"font":null})", "{}" },
        { R"({"Accent":"#000000","content-width":1,"x":[{}]})", "{}" },
        { R"({"font":"Inter","ink":"#111111","accent":"#222222"})", R"({"accent":"#222222","ink":"#111111","font":"Inter"})" },
        { R"(["a","b","c"])", R"({"accent":"a","background":"b","surface":"c"})" },
        { R"([null,null,null,null,null,720,null])", R"({"content_width":720})" },
        { R"({"content_width":4294967295})", R"({"content_width":4294967295})" },
        { R"({"accent":"a","accent":"a"})", "duplicate field `accent`", true },
        { R"({"content_width":4294967296})", "invalid value: integer `4294967296`, expected u32" },
        { R"({"content_width":-1})", "invalid value: integer `-1`, expected u32" },
        { R"({"content_width":720.0})", "invalid type: floating point `720.0`, expected u32" },
        { R"({"content_width":"720"})", R"(invalid type: string "720", expected u32)" },
        { R"({"font":3})", "invalid type: integer `3`, expected a string" },
        { "null", "invalid type: null, expected struct PageTheme" },
        { R"("dark")", R"(invalid type: string "dark", expected struct PageTheme)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(through_text<PageTheme>(c.text), c.result);
        if (!c.text_only) {
            EXPECT_EQ(through_value<PageTheme>(c.text), c.result);
        }
    }
    // One entry more than the theme's seven fields.
    EXPECT_EQ(through_value<PageTheme>("[null,null,null,null,null,null,null,null]"), "invalid length 8, expected fewer elements in array");

    // An optional theme: null is no theme, anything else a theme.
    EXPECT_EQ(through_text<std::optional<PageTheme>>("null"), "null");
    // An empty object is a theme with nothing set and stays distinct from null when written.
    EXPECT_EQ(through_text<std::optional<PageTheme>>("{}"), "{}");
    EXPECT_EQ(through_text<std::optional<PageTheme>>("1"), "invalid type: integer `1`, expected struct PageTheme");

    // Designated initializers have to follow declaration order; the members skipped stay absent
    // and are left out of the output.
    PageTheme theme { .accent = "#0a0b0c", .surface = "#ffffff", .content_width = 720, .font = "Inter" };
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(theme)), R"({"accent":"#0a0b0c","content_width":720,"font":"Inter","surface":"#ffffff"})");
}

} // namespace
