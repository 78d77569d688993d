// Window contents: the native kind as one flat object through the union frame, and the
// small enumerations' other forms.
#include <gtest/gtest.h>

#include "hv/applications/app_state.hpp"
#include "hv/applications/desktop_records.hpp"
#include "hv/base/digest.hpp"
#include "hv/json/codec.hpp"
#include "hv/json/testing.hpp"
#include "stand_in_app.hpp"

namespace {

using namespace hv::applications;
using hv::json::testing::round_trip;
using hv::json::testing::round_trip_value;

class AppStateTest : public ::testing::Test {
protected:
    // As a fixture member it is built before the test body and lives until after it, so it is in
    // place for every parse of "app":"code".
    StandInMember code { AppTag::code, hv::applications::testing::stand_in_member() };
};

TEST_F(AppStateTest, NativeContentIsOneFlatObject)
{
    const char* written = R"({"type":"native","app":"code","base":"b","items":["x"],"selected":null,"status":{"offline":"down"},"open":true})";
    // The first three rows spell the same content differently and must come out as the same text;
    // in the second, fields arrive before the tags that say what they belong to. The last two
    // expect the error text. Column 57 is the closing brace, as a missing field is known only at
    // the end of the object; column 36 is the end of the repeated key, before its value.
    const hv::json::testing::Case cases[] = {
        { "written form", written, written },
        { "tags anywhere", R"({"open":true,"app":"code","items":["x"],"type":"native","status":{"offline":"down"},"base":"b"})", written },
        { "array form", R"(["native","code","b",["x"],null,{"offline":"down"},true])", written },
        { "the application's own failure", R"({"type":"native","app":"code","items":[],"status":"idle"})",
            "missing field `base` at line 1 column 57" },
        { "a second kind entry", R"({"type":"native","app":"code","type":"native"})", "duplicate field `type` at line 1 column 36" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_trip<AppState>(c.text), c.result);
        // Only accepted rows are also sent through the value form; the messages of the others name
        // a line and column of the text.
        if (c.result == written)
            EXPECT_EQ(round_trip_value<AppState>(c.text), c.result);
    }

    auto state = hv::json::from_text<AppState>(written);
    ASSERT_TRUE(state);
    hv::Digest frame;
    // The type entry goes into the same frame as the application's own fields, so the digest
    // matches the flat object and not a nested one.
    std::get<NativeApp>(state->value).write_digest(frame, "type", "native");
    EXPECT_EQ(digest(*state), frame.finish());
    // The value form writes its keys in alphabetical order, unlike the order of the text above.
    EXPECT_EQ(hv::json::to_text(hv::json::to_value(*state)),
        R"({"app":"code","base":"b","items":["x"],"open":true,"selected":null,"status":{"offline":"down"},"type":"native"})");
}

TEST(DesktopRecords, EnumerationsAsValuesAndDebugText)
{
    EXPECT_EQ(hv::json::to_value(Shift::once), hv::json::Value("once"));
    EXPECT_EQ(hv::json::to_value(Plane::symbols), hv::json::Value("symbols"));
    // A variant may also be read as a one-entry map holding null, but is written back as the bare
    // name.
    EXPECT_EQ(round_trip<ScreenState>(R"({"off":null})"), R"("off")");
    EXPECT_EQ(round_trip<ScreenState>(R"("Off")"), "unknown variant `Off`, expected one of `active`, `locked`, `off` at line 1 column 5");
    // Debug text uses capitalised words without underscores, so quick_access becomes QuickAccess.
    EXPECT_EQ(debug_text(FileScope::quick_access), "QuickAccess");
    EXPECT_EQ(debug_text(SortKey::modified), "Modified");
}

} // namespace
