/*
 * Pins the application tags to their numeric indices and texts, and checks how a tag is read from
 * plain text and from a JSON value. Both readers return either a tag or a message, which shown
 * turns into one string to compare with the table. The messages are compared whole, so adding,
 * renaming or moving a tag means changing the list of names and the index rows too.
 */
#include <gtest/gtest.h>

#include "hv/applications/app_tag.hpp"
#include "hv/json/codec.hpp"

namespace {

using hv::applications::AppTag;

// The names stand in index order, from calendar at 0 through code at 13 to video_editor at 28,
// since the messages list them that way.
constexpr const char* all_tags =
    "one of `calendar`, `mail`, `messages`, `docs`, `notes`, `contacts`, `settings`, `calculator`, `clock`, "
    "`photos`, `music`, `maps`, `weather`, `code`, `vuvozoz`, `paint`, `preview`, `pixelmator`, `gimp`, "
    "`pinta`, `sketchbook`, `spreadsheet`, `excel`, `database`, `kicad`, `clipchamp`, `imovie`, `kdenlive`, "
    "`video_editor`";

// Lets one table column hold both outcomes: mail gives "1", a failure gives its message.
std::string shown(const std::expected<AppTag, std::string>& tag)
{
    return tag ? std::to_string(static_cast<int>(*tag)) : tag.error();
}

TEST(AppTag, TableInIndexOrder)
{
    EXPECT_EQ(hv::applications::app_count, 29u);
    EXPECT_EQ(hv::applications::tag_text(AppTag::calendar), "calendar");
    // Casting from a number checks the position itself, which the enumerator's name alone would
    // not.
    EXPECT_EQ(hv::applications::tag_text(static_cast<AppTag>(13)), "code");
    EXPECT_EQ(hv::applications::tag_text(static_cast<AppTag>(28)), "video_editor");
    EXPECT_EQ(hv::applications::held(AppTag::kicad), hv::applications::Held::in_place);
    EXPECT_EQ(hv::applications::held(AppTag::pinta), hv::applications::Held::owned);
}

TEST(AppTag, FromText)
{
    struct Case {
        std::string text;
        std::string result;
    };
    // Names match exactly, so a capital or a hyphen for an underscore fails. In the byte rows, E2
    // 82 is one cut-off sequence and gives one replacement character, while C0 and 80 are each
    // ill-formed and give two. The literals are split before "endar" because its e would be read
    // as another hex digit of the escape.
    const Case cases[] = {
        { "calendar", "0" },
        { "code", "13" },
        { "kicad", "24" },
        { "video_editor", "28" },
        { "Notes", std::string("unknown variant `Notes`, expected ") + all_tags },
        { "video-editor", std::string("unknown variant `video-editor`, expected ") + all_tags },
        { "", std::string("unknown variant ``, expected ") + all_tags },
        // Bytes that are not UTF-8 are quoted with U+FFFD for each ill-formed sequence.
        { "cal\xE2\x82" "endar", std::string("unknown variant `cal\xEF\xBF\xBD" "endar`, expected ") + all_tags },
        { "\xC0\x80x", std::string("unknown variant `\xEF\xBF\xBD\xEF\xBF\xBDx`, expected ") + all_tags },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shown(hv::applications::tag_from_text(c.text)), c.result);
    }
}

TEST(AppTag, FromValue)
{
    struct Case {
        const char* json;
        std::string result;
    };
    // A string is read as a name and a non-negative integer as an index from 0 to 28. 29 and the
    // largest 64-bit number are therefore bad values, whereas -1 and 1.0 are bad types, although
    // 1.0 equals a valid index.
    const Case cases[] = {
        { R"("mail")", "1" },
        { "0", "0" },
        { "13", "13" },
        { "28", "28" },
        { R"("Mail")", std::string("unknown variant `Mail`, expected ") + all_tags },
        { "29", "invalid value: integer `29`, expected variant index 0 <= i < 29" },
        { "18446744073709551615", "invalid value: integer `18446744073709551615`, expected variant index 0 <= i < 29" },
        { "-1", "invalid type: integer `-1`, expected variant identifier" },
        { "null", "invalid type: null, expected variant identifier" },
        { "true", "invalid type: boolean `true`, expected variant identifier" },
        { "1.0", "invalid type: floating point `1.0`, expected variant identifier" },
        { "[]", "invalid type: sequence, expected variant identifier" },
        { "{}", "invalid type: map, expected variant identifier" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto value = hv::json::parse(c.json);
        // Stops before the dereference below if the JSON does not parse.
        ASSERT_TRUE(value);
        EXPECT_EQ(shown(hv::applications::tag_from_value(*value)), c.result);
    }
}

} // namespace
