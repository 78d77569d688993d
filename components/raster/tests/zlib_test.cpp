/*
 * Checks the library's zlib coder against fixed bytes, against itself and against Python's zlib in
 * both directions. One set of sample inputs feeds the round trips and the exchange with Python,
 * which goes through files in a scratch folder. Bad streams, some built bit by bit, must each give
 * a particular message, and a long run of random damage must end in a bounded result or a known
 * message. The tests that run a script need Python 3, and one of them needs PIL.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "hv/raster/zlib.hpp"
#include "peer.hpp"

namespace hv::raster {
namespace {

using testing::hex;
using testing::run_python;
using testing::ScratchDir;

// Deflate bits written by hand: values least significant bit first, Huffman codes most
// significant bit first.
struct Bits {
    Bytes bytes { 0x78, 0x01 };
    std::uint64_t buffer = 0;
    unsigned count = 0;

    Bits& put(std::uint32_t value, unsigned n)
    {
        // Fewer than 8 bits are pending between calls, so the 64-bit buffer has ample room. The
        // value must fit in n bits, or its upper bits would spill into the next field.
        buffer |= std::uint64_t(value) << count;
        count += n;
        for (; count >= 8; count -= 8, buffer >>= 8)
            bytes.push_back(static_cast<std::uint8_t>(buffer));
        return *this;
    }
    Bits& code(std::uint32_t value, unsigned n)
    {
        // Sends the code's top bit first, one bit at a time, because put alone would reverse it.
        for (unsigned i = n; i-- > 0;)
            put((value >> i) & 1, 1);
        return *this;
    }
    Bytes done()
    {
        // Works on a copy and fills the last byte up with zero bits. No checksum is added: the
        // streams built this way are meant to fail before one is read.
        Bytes out = bytes;
        if (count > 0)
            out.push_back(static_cast<std::uint8_t>(buffer));
        return out;
    }
};

// Various inputs: empty, text, runs, noise, a long periodic pattern, data past the
// 32 KiB window.
std::vector<Bytes> sample_inputs()
{
    std::vector<Bytes> inputs;
    inputs.push_back({});
    inputs.push_back(to_bytes("a"));
    inputs.push_back(to_bytes("The quick brown fox jumps over the lazy dog. The quick brown fox jumps again."));
    inputs.push_back(Bytes(100000, 0x41));
    // The same generator makes the noise and later picks the words, so adding or moving a draw
    // changes the inputs after it.
    std::mt19937 random(7);
    Bytes noise(5000);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());
    inputs.push_back(noise);
    Bytes tiles;
    // In each stretch of 64 bytes the first half is one value that changes every 256 bytes, and
    // the second half is a fast-changing pattern.
    for (int i = 0; i < 70000; ++i)
        tiles.push_back(static_cast<std::uint8_t>((i % 64 < 32) ? (i / 256) % 7 * 30 : (i * 13) % 256));
    inputs.push_back(tiles);
    Bytes words;
    for (int i = 0; i < 20000; ++i) {
        static const char* const list[] = { "pixel ", "layer ", "tile ", "mask ", "canvas ", "blend " };
        std::string w = list[random() % 6];
        words.insert(words.end(), w.begin(), w.end());
    }
    inputs.push_back(words);
    return inputs;
}

TEST(Zlib, CompressGivesTheseBytes)
{
    // Fixes the exact output. A different choice of matches or blocks fails here even if it
    // inflates to the same data.
    EXPECT_EQ(hex(zlib::compress(Bytes {})), "78 9C 03 00 00 00 00 01");
    EXPECT_EQ(hex(zlib::compress(Bytes(10, 'a'))), "78 9C 4B 84 03 00 14 E1 03 CB");
    EXPECT_EQ(hex(zlib::compress(to_bytes("abcabcabcabc"))), "78 9C 4B 4C 4A 86 23 00 1D E0 04 99");
}

TEST(Zlib, RoundTripsAndStaysWithinTheDeclaredSize)
{
    for (const Bytes& input : sample_inputs()) {
        SCOPED_TRACE(input.size());
        Bytes stream = zlib::compress(input);
        EXPECT_EQ(zlib::decompress(stream, input.size()), input);
        EXPECT_EQ(zlib::decompress(stream, input.size() + 1000), input); // fewer bytes come back whole
        if (!input.empty()) {
            // The declared size is an upper limit, and one byte less must fail. The empty input is
            // left out because 0 - 1 would wrap to a huge limit.
            EXPECT_EQ(zlib::decompress(stream, input.size() - 1).error(), "inflated data exceeds its declared size");
        }
    }
}

TEST(Zlib, PythonsZlibInflatesOurStreamsAndPilReadsOurPng)
{
    ScratchDir dir;
    auto inputs = sample_inputs();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // These file names are repeated inside the script and must change together with it.
        dir.write(fmt::format("plain{}", i), inputs[i]);
        dir.write(fmt::format("ours{}", i), zlib::compress(inputs[i]));
    }

    // A 5 x 3 RGBA picture whose IDAT is our stream; every scanline has filter 0.
    auto crc32 = [](const Bytes& bytes) {
        // The PNG checksum starts with all bits set and is inverted at the end. In the loop, 0 -
        // (crc & 1) is all ones when the low bit is set, so the polynomial is applied without a
        // branch.
        std::uint32_t crc = 0xFFFFFFFF;
        for (std::uint8_t b : bytes) {
            crc ^= b;
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
        return ~crc;
    };
    // PNG stores its numbers with the highest byte first.
    auto put32 = [](Bytes& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    auto chunk = [&](Bytes& png, const char* type, const Bytes& data) {
        // The length counts the data alone, while the checksum also covers the four letters of the
        // type.
        put32(png, static_cast<std::uint32_t>(data.size()));
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        put32(png, crc32(body));
    };
    Bytes scanlines, pixels;
    for (int y = 0; y < 3; ++y) {
        scanlines.push_back(0);
        for (int x = 0; x < 5; ++x) {
            // The diagonal gets alpha 128, so a reader that drops or premultiplies alpha shows up.
            // The largest values, 160 and 180, still fit in a byte.
            Bytes pixel { std::uint8_t(40 * x), std::uint8_t(90 * y), 7, std::uint8_t(x == y ? 128 : 255) };
            scanlines.insert(scanlines.end(), pixel.begin(), pixel.end());
            pixels.insert(pixels.end(), pixel.begin(), pixel.end());
        }
    }
    Bytes png { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    Bytes header;
    put32(header, 5);
    put32(header, 3);
    // Eight bits per channel, colour type 6 (RGBA), then the standard compression and filter
    // methods and no interlacing.
    header.insert(header.end(), { 8, 6, 0, 0, 0 });
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib::compress(scanlines));
    chunk(png, "IEND", {});
    dir.write("ours.png", png);

    // The script passes through fmt, so braces meant for Python are doubled.
    std::string out = run_python(dir, fmt::format(R"(
import zlib
from PIL import Image
for i in range({}):
    plain = open(f"plain{{i}}", "rb").read()
    print(i, "same" if zlib.decompress(open(f"ours{{i}}", "rb").read()) == plain else "differs")
image = Image.open("ours.png")
image.load()
print(image.mode, image.size, image.tobytes().hex())
)",
                                         inputs.size()));
    std::string expected;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        expected += fmt::format("{} same\n", i);
    std::string pixel_hex;
    for (std::uint8_t b : pixels)
        pixel_hex += fmt::format("{:02x}", b);
    expected += "RGBA (5, 3) " + pixel_hex + "\n";
    // The whole output is compared, so an error text from Python or a missing line fails as well.
    EXPECT_EQ(out, expected);
}

TEST(Zlib, InflatesZlibsOutputAtEveryLevelAndStrategy)
{
    ScratchDir dir;
    auto inputs = sample_inputs();
    for (std::size_t i = 0; i < inputs.size(); ++i)
        dir.write(fmt::format("plain{}", i), inputs[i]);
    // Writes 7 x 10 x 5 = 350 streams, named by input, level and strategy. The window is 2^15
    // bytes.
    std::string out = run_python(dir, fmt::format(R"(
import zlib
print(zlib.ZLIB_RUNTIME_VERSION)
for i in range({}):
    plain = open(f"plain{{i}}", "rb").read()
    for level in range(10):
        for strategy in range(5):
            c = zlib.compressobj(level, zlib.DEFLATED, 15, 9, strategy)
            open(f"z{{i}}_{{level}}_{{strategy}}", "wb").write(c.compress(plain) + c.flush())
)",
                                         inputs.size()));
    // Stops here on failure, since the files read below would be missing.
    ASSERT_FALSE(out.starts_with("python failed")) << out;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        for (int level = 0; level < 10; ++level) {
            for (int strategy = 0; strategy < 5; ++strategy) {
                SCOPED_TRACE(fmt::format("input {} level {} strategy {}", i, level, strategy));
                Bytes stream = dir.read(fmt::format("z{}_{}_{}", i, level, strategy));
                // A file that cannot be opened reads as no bytes, so this catches one that was not
                // written.
                ASSERT_FALSE(stream.empty());
                EXPECT_EQ(zlib::decompress(stream, inputs[i].size()), inputs[i]);
            }
        }
    }
}

TEST(Zlib, FaultsInOrder)
{
    Bytes abc = zlib::compress(to_bytes("abcabcabcabc"));
    Bytes bad_check = abc;
    bad_check.back() ^= 1;
    // The last four bytes are the checksum; leaving out even one of them counts as having none.
    Bytes no_check(abc.begin(), abc.end() - 4);
    Bytes part_check(abc.begin(), abc.end() - 1);
    Bytes extra = abc;
    extra.insert(extra.end(), { 1, 2, 3 });
    Bytes small_window = abc;
    // The first byte now declares a 256-byte window. The second has to change with it, because the
    // two bytes read as one number must be a multiple of 31: 0x081D = 2077 = 31 * 67.
    small_window[0] = 0x08;
    small_window[1] = 0x1D;
    Bytes cut(abc.begin(), abc.begin() + 5);

    // A dynamic block whose code-length code gives 16 the code 0 and 17 the code 1.
    Bits repeat_first;
    // The zero counts mean the smallest tables: 257 literal/length codes, 1 distance code and 4
    // code-length codes, sent in the order 16, 17, 18, 0.
    repeat_first.put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(0, 4).put(1, 3).put(1, 3).put(0, 3).put(0, 3).code(0, 1);
    // 18 (code 1) for 138 zeros, twice: 276 lengths where 258 are wanted.
    Bits overflow;
    overflow.put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(0, 4).put(0, 3).put(0, 3).put(1, 3).put(1, 3);
    // Symbol 18 adds 11 to its seven extra bits, so 127 stands for 138 zeros.
    overflow.code(1, 1).put(127, 7).code(1, 1).put(127, 7);
    // 258 literal/length codes: 257 "0", 97 "10", 256 "11"; 32 distance codes of 5 bits.
    // Code-length code: 1, 2, 5 and 18 with 2 bits each (00, 01, 10, 11).
    Bits distance30;
    // Counts are sent less their minimum: 257 + 1, 1 + 31 and 4 + 14. The 18 code-length codes
    // follow in the format's own order, which leaves out 15 at the end.
    distance30.put(1, 1).put(2, 2).put(1, 5).put(31, 5).put(14, 4);
    const int order[] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1 };
    for (int symbol : order)
        distance30.put((symbol == 1 || symbol == 2 || symbol == 5 || symbol == 18) ? 2 : 0, 3);
    distance30.code(3, 2).put(97 - 11, 7).code(1, 2);                      // 97 zeros, then 97: 2
    // 138 + 20 zeros cover the symbols 98 to 255.
    distance30.code(3, 2).put(138 - 11, 7).code(3, 2).put(20 - 11, 7);    // 158 zeros
    distance30.code(1, 2).code(0, 2);                                      // 256: 2, 257: 1
    // Thirty-two codes of 5 bits fill the distance code completely, so 30 can be decoded as a
    // symbol and is refused for its meaning, not for a gap in the code.
    for (int i = 0; i < 32; ++i)
        distance30.code(2, 2);                                             // distances: 5
    distance30.code(2, 2).code(0, 1).code(30, 5);                          // "a", length 3, distance 30

    // The result is the inflated text or the message. The headers 0x7709 and 0x78BB are multiples
    // of 31, so they pass the header check and are refused for the method and for the dictionary
    // bit; 0x789D is not a multiple. Distance code 30 fails with a different message in the fixed
    // code than in the dynamic block built above.
    const struct Case {
        const char* name;
        Bytes stream;
        std::string result;
    } cases[] = {
        { "one byte", { 0x78 }, "zlib stream is too short" },
        { "the header alone", { 0x78, 0x9C }, "deflate data ends early" },
        { "a bad check", { 0x78, 0x9D }, "not a zlib stream" },
        { "not deflate", { 0x77, 0x09, 0x03, 0x00 }, "not a zlib stream" },
        { "a preset dictionary", { 0x78, 0xBB }, "zlib preset dictionaries are not supported" },
        { "a 256-byte window", small_window, "abcabcabcabc" },
        { "stored, header cut", { 0x78, 0x01, 0x01, 0x03, 0x00 }, "stored block header ends early" },
        { "stored, bad complement", { 0x78, 0x01, 0x01, 0x03, 0x00, 0x00, 0x00 }, "stored block length check failed" },
        { "stored, data cut", { 0x78, 0x01, 0x01, 0x03, 0x00, 0xFC, 0xFF, 0x61 }, "stored block ends early" },
        { "stored, whole", { 0x78, 0x01, 0x01, 0x01, 0x00, 0xFE, 0xFF, 0x61, 0x00, 0x62, 0x00, 0x62 }, "a" },
        { "block type 3", { 0x78, 0x01, 0x07 }, "invalid block type" },
        { "a copy before any literal", Bits().put(1, 1).put(1, 2).code(1, 7).code(0, 5).done(), "distance reaches before the data" },
        { "literal/length symbol 286", Bits().put(1, 1).put(1, 2).code(0xC6, 8).done(), "invalid literal/length code" },
        { "distance code 30 of the fixed code", Bits().put(1, 1).put(1, 2).code(0x30 + 'a', 8).code(1, 7).code(30, 5).put(0, 10).done(),
            "invalid Huffman code" },
        { "distance symbol 30", distance30.done(), "invalid distance code" },
        { "a repeat first", repeat_first.done(), "repeat with no previous length" },
        { "too many lengths", overflow.done(), "code lengths overflow" },
        { "cut inside the data", cut, "deflate data ends early" },
        { "no checksum", no_check, "zlib stream has no checksum" },
        { "part of the checksum", part_check, "zlib stream has no checksum" },
        { "a wrong checksum", bad_check, "zlib checksum does not match" },
        { "bytes after the checksum", extra, "abcabcabcabc" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit of 100 is well above the 12 bytes the good streams hold, so it does not hide
        // another fault.
        auto result = zlib::decompress(c.stream, 100);
        EXPECT_EQ(result ? to_string(*result) : result.error(), c.result);
    }
    EXPECT_EQ(zlib::decompress(abc, 11).error(), "inflated data exceeds its declared size");
}

TEST(Zlib, SurvivesCorruptedStreams)
{
    // Streams of every block kind: ours (fixed codes) and Python zlib's at levels 0, 6
    // and 9 (stored and dynamic blocks).
    std::vector<Bytes> streams;
    // Leaves out the three large inputs, since each of the 100000 rounds copies and inflates a
    // stream.
    for (const Bytes& input : sample_inputs())
        if (input.size() < 6000)
            streams.push_back(zlib::compress(input));
    ScratchDir dir;
    dir.write("text", to_bytes("The quick brown fox jumps over the lazy dog, again and again, 0123456789."));
    std::string out = run_python(dir, R"(
import zlib
t = open("text", "rb").read() * 20
for level in (0, 6, 9):
    open(f"s{level}", "wb").write(zlib.compress(t, level))
)");
    // The script prints nothing when it works; error output is captured too, so even a warning
    // fails here.
    ASSERT_EQ(out, "");
    for (int level : { 0, 6, 9 })
        streams.push_back(dir.read(fmt::format("s{}", level)));

    // A new or reworded message in the decoder has to be added here, or the run below stops at it.
    const std::set<std::string> known { "zlib stream is too short", "not a zlib stream",
        "zlib preset dictionaries are not supported", "stored block header ends early", "stored block length check failed",
        "stored block ends early", "repeat with no previous length", "code lengths overflow", "invalid block type",
        "invalid Huffman code", "invalid literal/length code", "invalid distance code", "distance reaches before the data",
        "inflated data exceeds its declared size", "deflate data ends early", "zlib stream has no checksum",
        "zlib checksum does not match" };
    // A fixed seed makes a failing round repeatable.
    std::mt19937 random(20240601);
    std::set<std::string> seen;
    for (int round = 0; round < 100000; ++round) {
        Bytes stream = streams[random() % streams.size()];
        // Flip a few bits, overwrite a byte, or cut the stream short.
        int changes = 1 + random() % 4;
        // A cut at position 0 empties the stream. The loop must end then, because the next
        // position would be taken modulo 0.
        for (int k = 0; k < changes && !stream.empty(); ++k) {
            std::size_t at = random() % stream.size();
            switch (random() % 3) {
            case 0: stream[at] ^= std::uint8_t(1u << (random() % 8)); break;
            case 1: stream[at] = std::uint8_t(random()); break;
            default: stream.resize(at); break;
            }
        }
        // Some limits fall below and some above what the streams hold (the repeated text is 1460
        // bytes), so both outcomes are exercised.
        std::uint64_t declared = random() % 3000;
        auto result = zlib::decompress(stream, declared);
        // Damage can leave a stream valid, for example when a byte is overwritten with its own
        // value. The contents are not compared then, only the size limit.
        if (result) {
            ASSERT_LE(result->size(), declared);
        } else {
            ASSERT_TRUE(known.contains(result.error())) << result.error();
            seen.insert(result.error());
        }
    }
    // Guards the test itself: if the damage stopped reaching deeper parts of the decoder, fewer
    // than 10 of the 17 messages would turn up.
    EXPECT_GE(seen.size(), 10u);
}

} // namespace
} // namespace hv::raster
