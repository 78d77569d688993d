#include <gtest/gtest.h>

#include "apps/member.hpp"
#include "hv/applications/native_app.hpp"
#include "hv/applications/native_launch.hpp"
#include "stand_in_app.hpp"

namespace {

using hv::applications::AppTag;
using hv::applications::NativeApp;
using hv::applications::StandInMember;
using hv::applications::testing::StandInApp;
using hv::applications::testing::stand_in_member;
namespace apps = hv::applications;

// Flattens the tag or the error into one string, so that a single table can compare both outcomes.
// The word in front keeps a successful launch apart from an error text.
std::string launch_result(std::string_view id)
{
    auto tag = apps::launchable(id);
    return tag ? "launches " + std::string(apps::tag_text(*tag)) : tag.error();
}

TEST(NativeLaunch, LaunchIds)
{
    struct Case {
        const char* id;
        const char* result;
    };
    // The launch id and the tag's text can differ: videoeditor is recognised and reported as
    // video_editor, while video_editor itself is unknown. Matching is case-sensitive, and the byte
    // FF, which is invalid in UTF-8, comes back in the message as U+FFFD, encoded EF BF BD.
    static const Case cases[] = {
        { "calendar", "application calendar is not available in this world yet" },
        { "videoeditor", "application video_editor is not available in this world yet" },
        { "gimp", "application gimp is not available in this world yet" },
        { "video_editor", "unknown application: video_editor" },
        { "Mail", "unknown application: Mail" },
        { "", "unknown application: " },
        { "mail\xff", "unknown application: mail\xEF\xBF\xBD" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(launch_result(c.id), c.result);
    }

    // Every application is launched by its own id, and read back from it.
    for (std::size_t i = 0; i < apps::app_count; ++i) {
        // The cast relies on the enumerators running from 0 to app_count - 1 without gaps.
        auto tag = static_cast<AppTag>(i);
        SCOPED_TRACE(apps::tag_text(tag));
        EXPECT_EQ(apps::tag_from_launch_id(apps::launch_id(tag)), tag);
        EXPECT_FALSE(apps::available(tag));
    }
}

TEST(NativeLaunch, AStandInMakesAnApplicationLaunchable)
{
    {
        // The inner braces end the registration before the last check, which expects the refusal
        // to be back.
        StandInMember clock { AppTag::clock, stand_in_member() };
        EXPECT_TRUE(apps::available(AppTag::clock));
        EXPECT_EQ(launch_result("clock"), "launches clock");
    }
    EXPECT_EQ(launch_result("clock"), "application clock is not available in this world yet");
}

TEST(NativeLaunch, PrefixesAndRequestRefusals)
{
    struct Case {
        AppTag tag;
        const char* prefix;
        const char* http;
    };
    // An empty http text means the application has no fixed refusal, as for calendar and weather.
    // Having a refusal does not imply having a prefix: gimp has both, video_editor only the
    // refusal.
    static const Case cases[] = {
        { AppTag::calendar, "", "" },
        { AppTag::weather, "", "" },
        { AppTag::notes, "", "notes are local files and make no requests" },
        { AppTag::photos, "", "photos reads the machine's filesystem and makes no requests" },
        { AppTag::code, "", "Visual Studio Code makes no network requests here" },
        { AppTag::gimp, "gimp", "gimp makes no network requests" },
        { AppTag::sketchbook, "sketchbook", "sketchbook makes no network requests" },
        { AppTag::excel, "", "spreadsheets are local files and make no requests" },
        { AppTag::kicad, "", "KiCad works on local files and makes no requests" },
        { AppTag::video_editor, "", "videoeditor makes no network requests" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(apps::tag_text(c.tag));
        EXPECT_EQ(apps::control_prefix(c.tag), c.prefix);
        EXPECT_EQ(apps::http_refusal(c.tag), c.http);
    }
}

TEST(NativeLaunch, EventsOfApplicationsWithoutHandlers)
{
    StandInMember mail { AppTag::mail, stand_in_member() };
    auto app = NativeApp::make(AppTag::mail, StandInApp { .base = "b" });
    // Copied before the calls, so that the comparison after them shows that no refused event
    // changed the application's state.
    auto before = app;
    EXPECT_FALSE(app.hovers("kicad:canvas:sch"));
    EXPECT_FALSE(app.drags("sheet:grid:A1"));
    EXPECT_EQ(app.image("/a.png", 1, 1, { 1, 2, 3, 4 }).error(), "this application shows no images");
    EXPECT_EQ(app.text_rasterized(1, 1, { 1, 2, 3, 4 }).error(), "this application draws no text into images");
    EXPECT_EQ(app.listed({ "a", "b" }).error(), "window is not a file manager");
    EXPECT_EQ(app.pointer(1, "gimp:canvas:x", hv::applications::PointerPhase {}, 0, 0, 0).error(), "this application has no drag surfaces");
    EXPECT_TRUE(app.hover(1, "x", 0, 0).empty());
    EXPECT_EQ(app.bytes(1, "/a", std::vector<std::uint8_t> { 1 }, 0).error(), "this application reads no files");
    EXPECT_EQ(app.bytes_saved("/a", {}).error(), "this application writes no files");
    EXPECT_EQ(app.image_saved(1, "/a").error(), "this application saves no images");
    EXPECT_EQ(app.files_read(1, "t", {}).error(), "this application reads no files");
    EXPECT_EQ(app.tree_listed(1, "/", std::vector<std::string> {}).error(), "this application lists no folder trees");
    EXPECT_EQ(app, before);

    // Responses: the fixed refusal of each application that makes no requests.
    StandInMember pinta { AppTag::pinta, stand_in_member() };
    StandInMember code { AppTag::code, stand_in_member() };
    // A status of 200 still yields the refusal, so the answer does not depend on the request
    // having succeeded.
    EXPECT_EQ(NativeApp::make(AppTag::pinta, StandInApp {}).http(1, "t", 200, "").error(), "pinta makes no network requests");
    EXPECT_EQ(NativeApp::make(AppTag::code, StandInApp {}).http(1, "t", 200, "").error(), "Visual Studio Code makes no network requests here");
}

} // namespace
