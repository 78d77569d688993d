/*
 * Checks the JSON form of Status in both directions, the exact wording of its reading errors, and
 * how a service's answer turns into a Status. The idle and loading states carry nothing, while
 * offline and denied carry a message. Tables pair each input with the full expected text, errors
 * included. Writing to a string, a sink and a digest must all give the same bytes.
 */
#include <gtest/gtest.h>

#include "hv/applications/status.hpp"
#include "hv/base/digest.hpp"
#include "hv/json/codec.hpp"
#include "hv/protocol/fingerprint.hpp"

namespace {

using hv::applications::Status;

// The status read from the buffered content of `text` and written back, or the error.
std::string read_back(std::string_view text)
{
    // The text is parsed into generic content first and typed afterwards, so errors from this
    // route carry no line or column.
    hv::json::TextReader reader(text);
    auto content = reader.parse_content();
    auto status = hv::json::from_value<Status>(content);
    // An error is returned as its text, which lets one table hold good and bad inputs alike.
    return status ? hv::json::to_text(*status) : status.error().display();
}

TEST(Status, Reading)
{
    struct Case {
        const char* text;
        const char* result;
    };
    // A state without a message may come as a bare string, or as a key holding null or an empty
    // object, but it is written back as the bare string. A state with a message must have one,
    // though it may be empty. A map needs exactly one key, and the same key twice counts as two.
    static const Case cases[] = {
        { R"("idle")", R"("idle")" },
        { R"({"idle":null})", R"("idle")" },
        { R"({"idle":{}})", R"("idle")" },
        { R"("loading")", R"("loading")" },
        { R"({"loading":{}})", R"("loading")" },
        { R"({"offline":""})", R"({"offline":""})" },
        { R"({"denied":"who are you"})", R"({"denied":"who are you"})" },
        { R"("offline")", "invalid type: unit variant, expected newtype variant" },
        { R"("denied")", "invalid type: unit variant, expected newtype variant" },
        { R"({"denied":"a","idle":null})", "invalid value: map, expected map with a single key" },
        { R"({"idle":null,"idle":null})", "invalid value: map, expected map with a single key" },
        { "{}", "invalid value: map, expected map with a single key" },
        { R"("Idle")", "unknown variant `Idle`, expected one of `idle`, `loading`, `offline`, `denied`" },
        { R"({"Offline":"x"})", "unknown variant `Offline`, expected one of `idle`, `loading`, `offline`, `denied`" },
        { "2", "invalid type: integer `2`, expected string or map" },
        { "-1", "invalid type: integer `-1`, expected string or map" },
        { "1.5", "invalid type: floating point `1.5`, expected string or map" },
        { "null", "invalid type: null, expected string or map" },
        { "true", "invalid type: boolean `true`, expected string or map" },
        { "[]", "invalid type: sequence, expected string or map" },
        { R"({"offline":5})", "invalid type: integer `5`, expected a string" },
        { R"({"denied":null})", "invalid type: null, expected a string" },
        { R"({"loading":true})", "invalid type: boolean `true`, expected unit" },
        { R"({"idle":[]})", "invalid type: sequence, expected unit" },
        { R"({"idle":{"a":1}})", "invalid type: map, expected unit" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_back(c.text), c.result);
    }
}

TEST(Status, ReadFromTextReportsTheEndOfTheValue)
{
    auto status = hv::json::from_text<Status>(R"({"idle":{}})");
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, Status::idle());
    // Reading straight from text adds the position. After the leading space the 5 is at column 13,
    // and the error names column 14, just past it.
    EXPECT_EQ(hv::json::from_text<Status>(R"( {"offline":5} )").error().display(),
        "invalid type: integer `5`, expected a string at line 1 column 14");
}

// Collects what a writer hands its sink.
class Recorder final : public hv::json::Sink {
public:
    // Appending joins the pieces if the writer hands its output over in several calls.
    void write(std::string_view bytes) override { text += bytes; }
    std::string text;
};

TEST(Status, MessageRoundTripsAndDigestsAsItsText)
{
    auto status = Status::offline("say \"no\" \\ to\n\x01\x1f\t/\xC3\xA9\x7f");
    auto text = hv::json::to_text(status);
    EXPECT_EQ(text, "{\"offline\":\"say \\\"no\\\" \\\\ to\\n\\u0001\\u001f\\t/\xC3\xA9\x7f\"}");
    EXPECT_EQ(read_back(text), text);

    Recorder recorder;
    hv::json::Writer writer(recorder);
    hv::json::Codec<Status>::write(writer, status);
    // Flushing comes before the comparison, so that bytes the writer still holds reach the sink.
    writer.flush();
    EXPECT_EQ(recorder.text, text);

    hv::Digest streamed;
    // This sink digests the bytes as they are written. The result must equal the digest of the
    // finished text, however the writer splits its output.
    hv::protocol::DigestSink sink(streamed);
    hv::json::Writer digest_writer(sink);
    hv::json::Codec<Status>::write(digest_writer, status);
    digest_writer.flush();
    hv::Digest whole;
    whole.write_all(text);
    EXPECT_EQ(streamed.finish(), whole.finish());
}

TEST(Status, CopyIsIndependent)
{
    auto source = Status::denied("first");
    auto copy = source;
    // The copy's message is changed in place, so storage shared with the source would show up in
    // the source's text.
    std::get<Status::Denied>(copy.value).message += " changed";
    EXPECT_EQ(hv::json::to_text(source), R"({"denied":"first"})");
    EXPECT_EQ(hv::json::to_text(copy), R"({"denied":"first changed"})");
}

TEST(Status, FromAnswer)
{
    struct Case {
        std::uint16_t status;
        const char* body;
        const char* result;
    };
    // Codes 200 to 299 give idle whatever the body says, with 199 and 300 as the nearest codes
    // outside. Of the rest, 401 and 403 give denied and the others here offline. The message is
    // the body's "error" string, even an empty one; a body that is not JSON, not an object, or has
    // no such string gives "service returned" and the code.
    static const Case cases[] = {
        { 200, "", R"("idle")" },
        { 299, R"({"error":"ignored"})", R"("idle")" },
        { 300, R"({"error":"moved"})", R"({"offline":"moved"})" },
        { 199, "", R"({"offline":"service returned 199"})" },
        { 401, R"({"error":"sign in first"})", R"({"denied":"sign in first"})" },
        { 403, "forbidden", R"({"denied":"service returned 403"})" },
        { 404, R"(["error"])", R"({"offline":"service returned 404"})" },
        { 500, R"({"error":5})", R"({"offline":"service returned 500"})" },
        { 502, R"({"detail":"x"})", R"({"offline":"service returned 502"})" },
        { 503, R"({"error":""})", R"({"offline":""})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(hv::json::to_text(Status::from_status(c.status, c.body)), c.result);
    }
}

} // namespace
