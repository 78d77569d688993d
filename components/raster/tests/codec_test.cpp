/*
 * Pins down the wire form of a canvas: pixels packed into runs and literals, base64 behind an rle:
 * tag, and the JSON around them. Worked examples fix the bytes, round trips cover pack and unpack
 * over several chunk sizes, and tables fix the message and position for broken input. Reading goes
 * through JSON, size check, tag, base64 and unpacking, and the tables also show which stage
 * complains first. The last test feeds the same text to a digest, so equal canvases must give
 * equal digests.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hv/base/try.hpp"
#include "hv/json/testing.hpp"
#include "hv/protocol/fingerprint.hpp"
#include "hv/raster/canvas.hpp"
#include "hv/raster/codec.hpp"

namespace hv::raster {
namespace {

constexpr Color red { 255, 0, 0, 255 };

// The 2 x 2 example: three opaque red pixels and a transparent one.
Canvas example()
{
    Canvas canvas = Canvas::filled(2, 2, red);
    canvas.set(1, 1, transparent_black);
    return canvas;
}

// Assembles the JSON by hand so that a test can send packed bytes the encoder would not produce.
std::string wire_text(std::uint32_t width, std::uint32_t height, const Bytes& packed)
{
    return "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + ",\"data\":\"rle:"
        + codec::base64(packed) + "\"}";
}

// Each group starts with a number whose lowest bit is 0 for a run and 1 for a literal; the bits
// above it hold the chunk count less one. A run of three is (3 - 1) * 2 = 4, a literal of one is
// 1. A run is followed by one chunk, a literal by all of its chunks.
TEST(Wire, WritesTheWorkedExamples)
{
    EXPECT_EQ(codec::pack(example().data, 4), (Bytes { 0x04, 0xFF, 0x00, 0x00, 0xFF, 0x01, 0, 0, 0, 0 }));
    EXPECT_EQ(json::to_text(example()), R"({"width":2,"height":2,"data":"rle:BP8AAP8BAAAAAA=="})");

    Canvas one = HV_MUST(Canvas::from_rgba(1, 1, Bytes { 1, 2, 3, 4 }));
    EXPECT_EQ(codec::pack(one.data, 4), (Bytes { 0x01, 1, 2, 3, 4 }));
    EXPECT_EQ(json::to_text(one), R"({"width":1,"height":1,"data":"rle:AQECAwQ="})");

    Canvas white = Canvas::filled(200, 1, Color { 255, 255, 255, 255 });
    // A run of 200 gives 398, too large for seven bits, so it is stored low group first with the
    // top bit marking more: 0x8E 0x03, then four bytes FF.
    EXPECT_EQ(codec::encode(white.data, 4), "rle:jgP/////");

    // A, B, C, C, C, D: a literal of two, a run of three, a literal of one.
    Bytes pixels;
    for (std::uint8_t letter : { 'A', 'B', 'C', 'C', 'C', 'D' })
        pixels.insert(pixels.end(), 4, letter);
    Bytes expected { 0x03 };
    for (std::uint8_t letter : { 'A', 'B' })
        expected.insert(expected.end(), 4, letter);
    expected.push_back(0x04);
    expected.insert(expected.end(), 4, 'C');
    expected.push_back(0x01);
    expected.insert(expected.end(), 4, 'D');
    EXPECT_EQ(codec::pack(pixels, 4), expected);

    // A mask: ten 0, five 255, then 0, 255, 0, with a chunk of one byte.
    Bytes mask(10, 0);
    mask.insert(mask.end(), 5, 255);
    mask.insert(mask.end(), { 0, 255, 0 });
    // Ten gives (10 - 1) * 2 = 0x12 and five gives 0x08; the three single values that follow share
    // one literal with header 2 * 2 + 1 = 5.
    EXPECT_EQ(codec::pack(mask, 1), (Bytes { 0x12, 0x00, 0x08, 0xFF, 0x05, 0x00, 0xFF, 0x00 }));

    // The canvas writer gives exactly the Wire record's text.
    for (const Canvas& canvas : { example(), one, white }) {
        // Two writers produce this form, one for the canvas and one for the record, and a change
        // to the output of either alone fails here.
        Wire wire { canvas.width, canvas.height, codec::encode(canvas.data, 4) };
        EXPECT_EQ(json::to_text(canvas), json::to_text(wire));
        EXPECT_EQ(json::to_value(canvas), json::to_value(wire));
    }

    EXPECT_EQ(codec::pack(Bytes {}, 4), Bytes {});
    EXPECT_THROW(codec::pack(Bytes { 1 }, 0), Panic); // a chunk size of 0 is a bug of the caller
    EXPECT_EQ(codec::encode(Bytes {}, 4), "rle:");
}

TEST(Wire, PackingRoundTripsEveryShape)
{
    // Runs and literals of every length around the group boundaries, and a run long
    // enough for a three-byte header.
    for (std::size_t chunk : { 1, 3, 4 }) {
        std::vector<Bytes> inputs;
        for (std::size_t count = 0; count < 40; ++count) {
            Bytes bytes;
            // i * 7 / 3 grows by 2 or 3 at each step, so neighbouring chunks always differ: the
            // values run 0, 2, 4, 2, 4, 1.
            for (std::size_t i = 0; i < count; ++i)
                bytes.insert(bytes.end(), chunk, static_cast<std::uint8_t>((i * 7 / 3) % 5));
            inputs.push_back(bytes);
        }
        inputs.push_back(Bytes(chunk * 20000, 9));
        for (const auto& bytes : inputs) {
            SCOPED_TRACE(::testing::Message() << bytes.size() << " bytes, chunk " << chunk);
            Bytes packed = codec::pack(bytes, chunk);
            EXPECT_EQ(codec::unpack(packed, chunk, bytes.size()), bytes);
            EXPECT_EQ(codec::decode(codec::encode(bytes, chunk), chunk, bytes.size()), bytes);
        }
    }
    // (20000 - 1) * 2 = 39998, split into groups of seven bits from the low end: 0x3E, 0x38, 0x02,
    // with 0x80 set on the first two.
    EXPECT_EQ(codec::pack(Bytes(4 * 20000, 9), 4), (Bytes { 0xBE, 0xB8, 0x02, 9, 9, 9, 9 }));
    // The largest growth: literals of one chunk between runs of two.
    for (std::size_t chunk : { 1, 4 }) {
        Bytes bytes;
        // Each step adds one chunk of 0 and two equal chunks of 1 or 2. The single costs a header
        // and a chunk, the pair likewise, hence 2 + 2 * chunk; with chunks of one byte, three
        // bytes grow to four.
        for (int i = 0; i < 30000; ++i)
            for (int k = 0; k < 3; ++k)
                bytes.insert(bytes.end(), chunk, static_cast<std::uint8_t>(k == 0 ? 0 : 1 + i % 2));
        Bytes packed = codec::pack(bytes, chunk);
        EXPECT_EQ(packed.size(), 30000 * (2 + 2 * chunk));
        EXPECT_EQ(codec::unpack(packed, chunk, bytes.size()), bytes);
    }
    // A shorter last chunk never equals a full one.
    EXPECT_EQ(codec::pack(to_bytes("AAAAA"), 4), (Bytes { 0x03, 'A', 'A', 'A', 'A', 'A' }));
}

TEST(Wire, UnpackFailuresInOrder)
{
    struct Case {
        const char* name;
        Bytes packed;
        std::uint64_t expected_size;
        std::string result;
    };
    // Nine bytes of seven bits fill 63 bits. If the input ends there the header is merely cut off;
    // with a tenth byte present it is too long.
    Bytes nine_continuations(9, 0x80);
    Bytes too_long = nine_continuations;
    too_long.push_back(0x00);
    // 0x08 announces five chunks, 20 bytes against 16, and fails before the missing payload is
    // noticed. The nine-byte header holds 2^63 - 2, a run of 2^62 chunks; times 4 that is 2^64,
    // which wraps to 0 in 64 bits, so the length test must not rely on a plain product.
    const Case cases[] = {
        { "the run alone", { 0x04, 0xFF, 0x00, 0x00, 0xFF }, 16, "pixel data is shorter than the image" },
        { "a run cut short", { 0x04, 0xFF, 0x00 }, 16, "truncated run" },
        { "a literal cut short", { 0x03, 0xFF, 0x00, 0x00, 0xFF }, 16, "truncated literal" },
        { "a header claiming more than the image, before its payload", { 0x08 }, 16,
            "pixel data is longer than the image" },
        { "a literal past the image", { 0x01, 1, 2, 3, 4, 0x05, 1 }, 8, "pixel data is longer than the image" },
        { "nine continuation bytes at the end", nine_continuations, 16, "truncated run header" },
        { "nine continuation bytes and more", too_long, 16, "run header too long" },
        { "a header cut after one byte", { 0x80 }, 16, "truncated run header" },
        { "the largest header of nine bytes", { 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4 },
            16, "pixel data is longer than the image" },
        { "nothing at all", {}, 16, "pixel data is shorter than the image" },
        { "nothing for nothing", {}, 0, "ok" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = codec::unpack(c.packed, 4, c.expected_size);
        EXPECT_EQ(bytes ? "ok" : bytes.error(), c.result);
    }
}

TEST(Wire, ReadsCanvasesStrictly)
{
    std::string nine(9, '\x80');
    // Each text is read and written back, so the result is either the normal form or the message.
    // Wrong types are reported at the value, as in column 11 for the -1, but size and pixel faults
    // at the closing brace, because they are judged once the whole object has been read. Base64
    // may lack its padding, and what follows the first = is ignored.
    const json::testing::Case cases[] = {
        { "the example", R"({"width":2,"height":2,"data":"rle:BP8AAP8BAAAAAA=="})",
            R"({"width":2,"height":2,"data":"rle:BP8AAP8BAAAAAA=="})" },
        { "fields in any order, an extra field ignored", R"({"data":"rle:AQECAwQ=","x":[1],"height":1,"width":1})",
            R"({"width":1,"height":1,"data":"rle:AQECAwQ="})" },
        { "the array form", R"([1,1,"rle:AQECAwQ="])", R"({"width":1,"height":1,"data":"rle:AQECAwQ="})" },
        { "without padding", R"({"width":1,"height":1,"data":"rle:AQECAwQ"})",
            R"({"width":1,"height":1,"data":"rle:AQECAwQ="})" },
        { "anything after the padding", R"({"width":1,"height":1,"data":"rle:AQECAwQ=!! \n?"})",
            R"({"width":1,"height":1,"data":"rle:AQECAwQ="})" },
        { "no tag", R"({"width":1,"height":1,"data":"AQECAwQ="})",
            "pixel data has no encoding tag at line 1 column 40" },
        { "the tag in capitals", R"({"width":1,"height":1,"data":"RLE:AQECAwQ="})",
            "pixel data has no encoding tag at line 1 column 44" },
        { "a line break in the base64", R"({"width":1,"height":1,"data":"rle:AQEC\nAwQ="})",
            "invalid base64 character at line 1 column 46" },
        { "the tag alone", R"({"width":1,"height":1,"data":"rle:"})",
            "pixel data is shorter than the image at line 1 column 36" },
        { "zero width before the data is looked at", R"({"width":0,"height":5,"data":"junk"})",
            "an image needs at least one pixel at line 1 column 36" },
        { "over the limit whatever the data", R"({"width":4097,"height":4097,"data":"rle:"})",
            "4097 x 4097 is larger than the 8192 pixel limit at line 1 column 42" },
        { "no data", R"({"width":1,"height":1})", "missing field `data` at line 1 column 22" },
        { "a negative side", R"({"width":-1,"height":1,"data":""})",
            "invalid value: integer `-1`, expected u32 at line 1 column 11" },
        { "a side past 32 bits", R"({"width":4294967296,"height":1,"data":""})",
            "invalid value: integer `4294967296`, expected u32 at line 1 column 19" },
        { "data not a string", R"({"width":1,"height":1,"data":5})", "invalid type: integer `5`, expected a string at line 1 column 30" },
        { "neither object nor array", "5", "invalid type: integer `5`, expected struct Wire at line 1 column 1" },
        { "a truncated run", wire_text(2, 2, { 0x04, 0xFF, 0x00 }), "truncated run at line 1 column 40" },
        { "a header past the image", wire_text(2, 2, { 0x08, 1, 2, 3, 4 }),
            "pixel data is longer than the image at line 1 column 44" },
        { "a long header", wire_text(2, 2, Bytes(10, 0x80)), "run header too long at line 1 column 52" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json::testing::round_trip<Canvas>(c.text), c.result);
        // The same rules from a value tree, without positions.
        std::string value_result = c.result;
        // A value tree has no line and column, so the expected text is cut at the position;
        // results of successful reads have none and stay whole.
        if (auto at = value_result.find(" at line "); at != std::string::npos)
            value_result.erase(at);
        EXPECT_EQ(json::testing::round_trip_value<Canvas>(c.text), value_result);
    }
    // A value tree keeps the last of repeated keys; text refuses them.
    EXPECT_EQ(json::testing::round_trip<Canvas>(R"({"width":1,"width":1,"height":1,"data":""})"),
        "duplicate field `width` at line 1 column 18");
}

TEST(Wire, OptionalCanvasesListsAndRectangles)
{
    using Optional = std::optional<Canvas>;
    EXPECT_EQ(json::testing::round_trip<Optional>("null"), "null");
    EXPECT_EQ(json::testing::round_trip<Optional>(R"([1,1,"rle:AQECAwQ="])"), R"({"width":1,"height":1,"data":"rle:AQECAwQ="})");
    // The second element stops the read, so the zero width in the third is never reported.
    EXPECT_EQ(json::testing::round_trip<std::vector<Canvas>>(
                  R"([[1,1,"rle:AQECAwQ="],{"width":1,"height":1,"data":"rle:"},[0,1,""]])"),
        "pixel data is shorter than the image at line 1 column 58");

    // x and y are signed, w and h are not. Writing restores the order x, y, w, h whatever order
    // was read.
    const json::testing::Case rectangles[] = {
        { "object", R"({"x":-3,"y":4,"w":5,"h":6})", R"({"x":-3,"y":4,"w":5,"h":6})" },
        { "array", "[-3,4,5,6]", R"({"x":-3,"y":4,"w":5,"h":6})" },
        { "unknown field ignored", R"({"h":6,"w":5,"q":1,"y":4,"x":-3})", R"({"x":-3,"y":4,"w":5,"h":6})" },
        { "field twice", R"({"x":1,"x":1,"y":4,"w":5,"h":6})", "duplicate field `x` at line 1 column 10" },
        { "missing field", R"({"x":1,"y":4,"w":5})", "missing field `h` at line 1 column 19" },
        { "negative width", R"({"x":1,"y":4,"w":-5,"h":6})", "invalid value: integer `-5`, expected u32 at line 1 column 19" },
        { "not a rectangle", R"("r")", "invalid type: string \"r\", expected struct IRect at line 1 column 3" },
    };
    for (const auto& c : rectangles) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json::testing::round_trip<IRect>(c.text), c.result);
    }
    EXPECT_EQ(json::testing::round_trip<std::optional<IRect>>("null"), "null");
}

std::uint64_t digest_of(const Canvas& canvas)
{
    Digest digest;
    protocol::DigestSink sink(digest);
    {
        json::Writer writer(sink);
        json::Codec<Canvas>::write(writer, canvas);
        // All text must have reached the sink before finish is called below, or the digest would
        // miss its end.
        writer.flush();
    }
    return digest.finish();
}

TEST(Wire, EqualCanvasesFeedEqualBytesToADigest)
{
    Canvas a = example();
    Canvas b = HV_MUST(json::from_text<Canvas>(json::to_text(a)));
    EXPECT_EQ(digest_of(a), digest_of(b));

    // The digest holds exactly the wire text.
    Digest text;
    text.write_all(json::to_text(a));
    EXPECT_EQ(digest_of(a), text.finish());

    b.set(0, 0, Color { 255, 0, 0, 254 });
    EXPECT_NE(digest_of(a), digest_of(b));
    // Both hold eight zero bytes of pixels, so only the width and height in the text tell them
    // apart.
    EXPECT_NE(digest_of(Canvas::make(2, 1)), digest_of(Canvas::make(1, 2)));
}

} // namespace
} // namespace hv::raster
