/*
 * Checks what becomes of a native window's state when it is read from JSON, written back,
 * digested, copied, moved or refused. Text is parsed into a value, NativeApp::read turns that into
 * an application or an error message, and the result is written out again, so most expectations
 * are plain strings. The fixture keeps members for two applications alive around its tests. The
 * last test uses no fixture and relies on neither member being there.
 */
#include <gtest/gtest.h>

#include "apps/member.hpp"
#include "hv/applications/native_app.hpp"
#include "hv/base/digest.hpp"
#include "hv/json/codec.hpp"
#include "stand_in_app.hpp"

namespace {

using hv::applications::AppTag;
using hv::applications::NativeApp;
using hv::applications::Status;
using hv::applications::StandInMember;
using hv::applications::testing::StandInApp;
using hv::applications::testing::stand_in_member;

// NativeApp::read takes parsed content rather than text, so every input in these tests passes
// through here first.
hv::json::Value buffered(std::string_view text)
{
    hv::json::TextReader reader(text);
    auto content = reader.parse_content();
    reader.finish();
    return content;
}

// The caller of write supplies the enclosing entry. Passing "type" and "native" here is why each
// successful result below begins with {"type":"native".
std::string text_of(const NativeApp& app)
{
    hv::json::Writer writer;
    app.write(writer, "type", "native");
    return writer.take();
}

// The content read and written again as a native window's content, or the error.
std::string read_back(std::string_view text)
{
    // Success and failure both come back as a string, which lets one table hold rewritten windows
    // and error messages side by side. The error is taken only when there is no application.
    auto app = NativeApp::read(buffered(text));
    return app ? text_of(*app) : app.error();
}

// The stand-in record lent to an application held in place and to one held apart.
class NativeAppTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each TEST_F, so both members are constructed before a
    // test body and destroyed after it. Reading either tag depends on them: without a fixture, the
    // last test in this file expects the same tags to be refused.
    StandInMember calendar { AppTag::calendar, stand_in_member() };
    StandInMember code { AppTag::code, stand_in_member() };
};

TEST_F(NativeAppTest, Reading)
{
    struct Case {
        const char* text;
        const char* result;
    };
    // In the array form the tag is taken off before the record counts its values. ["code","b"]
    // leaves one value and reports length 1, and seven entries leave six, one too many. The last
    // value, `open`, may be left out: four values after the tag read as open false. An index
    // counts the tags from zero in the order the unknown variant message lists them, so 13 is
    // `code` and 28, the last, is `video_editor`.
    static const Case cases[] = {
        // Object form: "app" anywhere; written back with "type" first and "app" second.
        { R"({"app":"calendar","base":"b","items":["x"],"selected":null,"status":"idle","open":true})",
            R"({"type":"native","app":"calendar","base":"b","items":["x"],"selected":null,"status":"idle","open":true})" },
        { R"({"status":{"offline":"down"},"items":[],"base":"b","app":"calendar"})",
            R"({"type":"native","app":"calendar","base":"b","items":[],"selected":null,"status":{"offline":"down"},"open":false})" },
        { R"({"base":"b","app":"code","items":[],"selected":"s","status":"loading"})",
            R"({"type":"native","app":"code","base":"b","items":[],"selected":"s","status":"loading","open":false})" },
        // Unknown keys are read past and not written back.
        { R"({"app":"calendar","zoom":2,"base":"b","items":[],"status":"idle","type":"native"})",
            R"({"type":"native","app":"calendar","base":"b","items":[],"selected":null,"status":"idle","open":false})" },
        // A tag given by its index.
        { R"({"app":13,"base":"b","items":[],"status":"idle"})",
            R"({"type":"native","app":"code","base":"b","items":[],"selected":null,"status":"idle","open":false})" },
        // Array form: the tag first, then the record's values in key order.
        { R"(["calendar","b",["x","y"],null,{"denied":"no"}])",
            R"({"type":"native","app":"calendar","base":"b","items":["x","y"],"selected":null,"status":{"denied":"no"},"open":false})" },
        { R"([0,"b",[],"s","idle",true])",
            R"({"type":"native","app":"calendar","base":"b","items":[],"selected":"s","status":"idle","open":true})" },
        { R"(["calendar"])", "invalid length 0, expected struct StandInApp with 5 elements" },
        { R"(["code","b"])", "invalid length 1, expected struct StandInApp with 5 elements" },
        { R"(["calendar","b",[],null,"idle",false,1])", "invalid length 6, expected 5 elements in sequence" },
        // The record's own failures.
        { R"({"app":"calendar","items":[],"status":"idle"})", "missing field `base`" },
        { R"({"app":"calendar","base":"a","items":[],"base":"b","status":"idle"})", "duplicate field `base`" },
        { R"({"app":"calendar","base":"b","items":[],"status":"Idle"})",
            "unknown variant `Idle`, expected one of `idle`, `loading`, `offline`, `denied`" },
        { R"(["calendar","b",[],null,"offline"])", "invalid type: unit variant, expected newtype variant" },
        // The frame's failures.
        { R"({"base":"b","items":[],"status":"idle"})", "missing field `app`" },
        { "[]", "missing field `app`" },
        { R"({"app":"calendar","base":"b","app":"calendar"})", "duplicate field `app`" },
        { R"({"app":"calendar","app":"nothing"})", "duplicate field `app`" },
        { R"({"app":"nothing","app":"calendar"})", "unknown variant `nothing`, expected one of `calendar`, `mail`, `messages`, "
                                                  "`docs`, `notes`, `contacts`, `settings`, `calculator`, `clock`, `photos`, "
                                                  "`music`, `maps`, `weather`, `code`, `vuvozoz`, `paint`, `preview`, "
                                                  "`pixelmator`, `gimp`, `pinta`, `sketchbook`, `spreadsheet`, `excel`, "
                                                  "`database`, `kicad`, `clipchamp`, `imovie`, `kdenlive`, `video_editor`" },
        { R"({"app":29})", "invalid value: integer `29`, expected variant index 0 <= i < 29" },
        { R"([-1,"b"])", "invalid type: integer `-1`, expected variant identifier" },
        { R"({"app":null})", "invalid type: null, expected variant identifier" },
        { R"({"app":true,"app":"calendar"})", "invalid type: boolean `true`, expected variant identifier" },
        { R"("calendar")", R"(invalid type: string "calendar", expected internally tagged enum NativeApp)" },
        { "7", "invalid type: integer `7`, expected internally tagged enum NativeApp" },
        { "1.5", "invalid type: floating point `1.5`, expected internally tagged enum NativeApp" },
        { "false", "invalid type: boolean `false`, expected internally tagged enum NativeApp" },
        { "null", "invalid type: null, expected internally tagged enum NativeApp" },
        // Applications that do not exist in this world yet.
        { R"({"app":"mail","base":"b","items":[],"status":"idle"})", "application mail is not available in this world yet" },
        { R"([28])", "application video_editor is not available in this world yet" },
    };
    // Which failure is reported first matters as well. The frame goes through its entries in
    // order, so a second `app` is a duplicate even when its value is unknown, while an unknown
    // first value is reported before the duplicate after it. The frame finishes before the record
    // starts: a repeated `app` wins over the missing `items`. A tag without a member is refused
    // before its values are counted, so [28] gives no length error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_back(c.text), c.result);
    }
}

// Holds write_digest to the same bytes that write produces, for windows read from either form. The
// quote, the accented letter and the newline make both paths agree on escaping too.
TEST_F(NativeAppTest, DigestIsTheTextForEveryForm)
{
    const char* forms[] = {
        R"({"app":"calendar","base":"b","items":["q\"uote"],"selected":"\u00e9\n","status":{"offline":"x"}})",
        R"({"base":"b","items":["q\"uote"],"selected":"\u00e9\n","status":{"offline":"x"},"extra":[1,{"a":2}],"app":"calendar"})",
        R"(["calendar","b",["q\"uote"],"\u00e9\n",{"offline":"x"}])",
        R"({"app":"code","base":"","items":[],"status":"loading","open":true})",
    };
    hv::Digest first;
    for (auto* form : forms) {
        SCOPED_TRACE(form);
        auto app = NativeApp::read(buffered(form));
        // Stops the test before the result is dereferenced below; the error is only asked for when
        // reading failed.
        ASSERT_TRUE(app) << app.error();
        hv::Digest streamed;
        // The entry has to be the same pair that text_of passes, since it is part of the digested
        // bytes.
        app->write_digest(streamed, "type", "native");
        hv::Digest whole;
        whole.write_all(text_of(*app));
        EXPECT_EQ(streamed.finish(), whole.finish());
    }

    // The first three forms are one value: equal values, equal digests.
    auto a = NativeApp::read(buffered(forms[0]));
    auto b = NativeApp::read(buffered(forms[1]));
    auto c = NativeApp::read(buffered(forms[2]));
    ASSERT_TRUE(a && b && c);
    // The second form differs in key order and carries an unknown `extra`, which reading drops, so
    // neither may affect equality.
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(*a, *c);
    hv::Digest da, db;
    a->write_digest(da, "type", "native");
    b->write_digest(db, "type", "native");
    EXPECT_EQ(da.finish(), db.finish());
}

// The entry's key is free text: its quote comes out escaped, and it takes the place that "type"
// has elsewhere.
TEST_F(NativeAppTest, WritesTheEnclosingEntryItIsGiven)
{
    auto app = NativeApp::make(AppTag::code, StandInApp { "b", {}, std::nullopt, Status::idle(), false });
    hv::json::Writer writer;
    app.write(writer, "k\"ey", "v");
    EXPECT_EQ(writer.take(), R"({"k\"ey":"v","app":"code","base":"b","items":[],"selected":null,"status":"idle","open":false})");
}

// Runs for both tags because the two records are stored differently. A copy that shared the record
// held apart would let the edits below reach the source.
TEST_F(NativeAppTest, CopiesAreIndependent)
{
    for (auto tag : { AppTag::calendar, AppTag::code }) {
        SCOPED_TRACE(std::string(hv::applications::tag_text(tag)));
        const auto source = NativeApp::make(tag, StandInApp { "b", { "one" }, "s", Status::offline("lost"), false });
        const auto before = text_of(source);

        auto copy = source;
        EXPECT_EQ(copy, source);
        // The reference leads into the copy's own record. The edits touch a list, a string inside
        // a variant and an optional, so each kind of nested storage must have been copied.
        auto& record = copy.record<StandInApp>();
        record.items.push_back("two");
        // std::get throws unless the status holds Offline, which the record was made with above.
        std::get<Status::Offline>(record.status.value).message = "found";
        record.selected.reset();
        EXPECT_EQ(text_of(source), before);
        EXPECT_NE(copy, source);

        // Assigning over a window of another application, and moving.
        auto other = NativeApp::make(tag == AppTag::code ? AppTag::calendar : AppTag::code, StandInApp {});
        // `other` starts as the opposite application, so the assignment has to replace one way of
        // holding a record with the other, in both directions over the loop.
        other = source;
        EXPECT_EQ(text_of(other), before);
        auto moved = std::move(other);
        EXPECT_EQ(text_of(moved), before);
        // A window that was moved from is empty, a promise of NativeApp that the next assignment
        // and the last check build on.
        EXPECT_TRUE(other.empty());
        other = std::move(moved);
        EXPECT_EQ(text_of(other), before);
        // `moved` was emptied by the assignment above. Copying an empty window must work and equal
        // a default one.
        EXPECT_EQ(NativeApp(moved), NativeApp());
    }
}

// Uses plain TEST so that no member exists. {"app":"code"} lacks every record field and still gets
// the availability message, which shows that the member is looked up before the record is read.
TEST(NativeAppWithoutMembers, NotAvailableInThisWorldYet)
{
    struct Case {
        const char* text;
        const char* result;
    };
    static const Case cases[] = {
        { R"({"app":"calendar","base":"b","items":[],"status":"idle"})", "application calendar is not available in this world yet" },
        { R"([0,"b",[],null,"idle"])", "application calendar is not available in this world yet" },
        { R"({"app":"code"})", "application code is not available in this world yet" },
        // The frame's own checks come first.
        { R"({"app":"calendar","app":"calendar"})", "duplicate field `app`" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto app = NativeApp::read(buffered(c.text));
        // Guards the call to error() below, which needs a failed read.
        ASSERT_FALSE(app);
        EXPECT_EQ(app.error(), c.result);
    }
}

} // namespace
