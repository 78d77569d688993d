/*
 * Exercises the inflate decoder with hand-written bit streams and with the library's own
 * compressor output, checking status, error text, decoded bytes and leftover input. Valid streams
 * come from compress(); broken or borderline blocks are written bit by bit with the header and
 * symbol helpers, and outcome() folds a one-call decode into a string that a table row can
 * compare. The window_bits value selects both the framing and the window size, so writer and
 * reader need compatible values. The decoder holds unused input between calls, and the tests of
 * output limits, trailing data and preset dictionaries build on that.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hv/zlib/buffer.hpp"
#include "hv/zlib/checksum.hpp"
#include "hv/zlib/deflate.hpp"
#include "hv/zlib/inflate.hpp"

#include "bits.hpp"
#include "corpus.hpp"

namespace {

using hv::Bytes;
using hv::zlib::inflate::InflateMode;
using hv::zlib::inflate::InflateStatus;
using hv::zlib::inflate::Inflater;
using hv::zlib::inflate::InflateWrapper;
using Kind = InflateStatus::Kind;

constexpr std::uint64_t unlimited = UINT64_MAX;

// A negative window_bits gives raw deflate, 15 gives zlib framing and 31 gives gzip. The
// dictionary has to be set before deflate_all runs, because Z_FINISH there writes the entire
// stream. The result is dereferenced unchecked, so callers must pass settings that the compressor
// accepts.
Bytes compress(const Bytes& input, int window_bits, int level = 6, const Bytes* dictionary = nullptr)
{
    auto state = hv::zlib::deflate::State::create(level, window_bits, 8, 0, false);
    if (dictionary) {
        EXPECT_TRUE(state->set_dictionary(*dictionary).has_value());
    }
    std::uint64_t cursor = 0;
    return *hv::zlib::deflate_all(*state, input, hv::zlib::deflate::Z_FINISH, {}, cursor);
}

// The outcome of decoding data in one call: "ok", a status name or the error text.
std::string outcome(const Bytes& data, int window_bits)
{
    // A refused window_bits also ends up as text here, so a row can expect a creation error in the
    // same way as a decoding error.
    auto inflater = Inflater::create(window_bits);
    if (!inflater)
        return inflater.error().message();
    Bytes out;
    // One call with no output cap, so a stream that is cut short reports "needs input" instead of
    // an error.
    auto status = inflater->inflate(data, out, unlimited);
    if (!status)
        return status.error().message();
    switch (status->kind) {
    case Kind::StreamEnd:
        return "ok";
    case Kind::NeedsInput:
        return "needs input";
    case Kind::OutputFull:
        return "output full";
    case Kind::NeedDictionary:
        return "need dictionary";
    }
    return "?";
}

// A dynamic block header whose code-length code gives symbols 0-12 four bits
// and 13-18 five bits; cl() writes one code-length symbol.
bits::Writer dynamic_header(unsigned hlit, unsigned hdist)
{
    // The order in which deflate transmits code-length code lengths; it is fixed by the format,
    // and changing it would assign the lengths to other symbols.
    static constexpr int order[19] = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };
    bits::Writer w;
    // Final-block bit, block type 2, then the three counts. The format adds 257 to hlit, 1 to
    // hdist and 4 to the last count, so 15 announces all 19 code lengths, and dynamic_header(0, 0)
    // expects 257 + 1 = 258 lengths to follow.
    w.put(1, 1).put(2, 2).put(hlit, 5).put(hdist, 5).put(15, 4);
    // Thirteen 4-bit and six 5-bit codes fill the code space exactly: 13/16 + 6/32 = 1. A
    // different split would make the header itself invalid and hide the error a row is after.
    for (int symbol : order)
        w.put(symbol <= 12 ? 4 : 5, 3);
    return w;
}

bits::Writer& cl(bits::Writer& w, unsigned symbol, unsigned extra = 0)
{
    // Canonical codes count up from zero, so a 4-bit code equals its symbol. The first 5-bit code
    // is 13 doubled, 26 or 0b11010, which makes symbol 18 come out as 31.
    if (symbol <= 12)
        w.code(symbol, 4);
    else
        w.code(0b11010 + symbol - 13, 5);
    // Here extra is the full repeat count, and the base is subtracted before writing. Symbol 16
    // repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros and 18 writes 11 to 138,
    // so cl(w, 18, 138) stores 127. The default of 0 suits only symbols below 16, since the
    // unsigned subtraction would wrap.
    if (symbol == 16)
        w.put(extra - 3, 2);
    if (symbol == 17)
        w.put(extra - 3, 3);
    if (symbol == 18)
        w.put(extra - 11, 7);
    return w;
}

bits::Writer fixed_block()
{
    bits::Writer w;
    // The final-block bit, then type 1 in two bits: the code tables are the predefined ones, so
    // symbols can follow at once.
    w.put(1, 1).put(1, 2);
    return w;
}

TEST(Inflate, DataErrorTexts)
{
    struct Case {
        const char* expected;
        int window_bits;
        // A callable rather than bytes, so each stream is built only when its row runs. Rows that
        // compress text capture it by reference, so it has to outlive the table.
        std::function<Bytes()> data;
    };
    const Bytes text = corpus::text(3000, 5);
    // Each failing row gets past the checks that come before the one it names. 0x07 sets both type
    // bits, giving the reserved type 3. Stored length 5 needs the complement 0xFFFA, so 0xFFFB
    // fails. A count field of 30 means 287 literal/length symbols, above the limit of 286. The
    // bytes 0x77 0x09 form 30473 = 983 × 31, which passes the zlib header check and leaves method
    // 7 as the error; 0x88 0x1C passes too but asks for a 16-bit window.
    const Case cases[] = {
        { "invalid block type", -15, [] { return Bytes { 0x07 }; } },
        { "invalid stored block lengths", -15, [] { return Bytes { 0x01, 0x05, 0x00, 0xFB, 0xFF }; } },
        { "ok", -15, [] { return Bytes { 0x01, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e', 'l', 'l', 'o' }; } },
        { "ok", -15, [] { return Bytes { 0x01, 0x00, 0x00, 0xFF, 0xFF }; } },
        { "too many length or distance symbols", -15,
            [] { return bits::Writer().put(1, 1).put(2, 2).put(30, 5).put(0, 5).put(0, 4).done(); } },
        { "invalid code lengths set", -15,
            [] { return bits::Writer().put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(0, 4).put(1, 3).put(1, 3).put(1, 3).put(0, 3).done(); } },
        { "invalid code lengths set", -15, // an empty code-length code decodes nothing
            [] { return bits::Writer().put(1, 1).put(2, 2).put(0, 5).put(0, 5).put(0, 4).put(0, 12).put(0, 16).done(); } },
        { "invalid bit length repeat", -15, [] {
             // Symbol 16 copies the previous length, and as the first symbol it has none to copy.
             auto w = dynamic_header(0, 0);
             return cl(w, 16, 3).done();
         } },
        { "invalid bit length repeat", -15, [] {
             // Two runs of 138 make 276 lengths where only 258 were announced.
             auto w = dynamic_header(0, 0);
             cl(w, 18, 138);
             return cl(w, 18, 138).done();
         } },
        { "invalid code -- missing end-of-block", -15, [] {
             // 138 + 120 = 258 zeros fill the table exactly, so the count is right but symbol 256
             // has no code.
             auto w = dynamic_header(0, 0);
             cl(w, 18, 138);
             return cl(w, 18, 120).done();
         } },
        { "invalid literal/lengths set", -15, [] {
             // Literals 0 to 2 get one bit each, 138 + 115 = 253 zeros cover 3 to 255, and symbol
             // 256 gets one bit as well. Four 1-bit codes oversubscribe the set; the last length
             // belongs to the single distance code.
             auto w = dynamic_header(0, 0);
             cl(w, 1), cl(w, 1), cl(w, 1), cl(w, 18, 138), cl(w, 18, 115), cl(w, 1);
             return cl(w, 1).done();
         } },
        { "invalid distances set", -15, [] {
             // The literal set is complete with symbols 0 and 256 at one bit each (1 + 255 zeros +
             // 1 = 257). The lone distance code has two bits, and an incomplete set is accepted
             // only when its single code is one bit long.
             auto w = dynamic_header(0, 0);
             cl(w, 1), cl(w, 18, 138), cl(w, 18, 117), cl(w, 1);
             return cl(w, 2).done();
         } },
        { "ok", -15, [] { // one 1-bit distance code; a literal-only block
             // The same table with a 1-bit distance code. The data is literal 0 twice, then code
             // 1, which is the end-of-block symbol.
             auto w = dynamic_header(0, 0);
             cl(w, 1), cl(w, 18, 138), cl(w, 18, 117), cl(w, 1), cl(w, 1);
             return w.code(0, 1).code(0, 1).code(1, 1).done();
         } },
        { "invalid literal/length code", -15, [] {
             // Symbol 286 has a bit pattern in the fixed code but no meaning, so only the decoding
             // step can refuse it.
             auto w = fixed_block();
             return bits::fixed_literal(w, 286).done();
         } },
        { "invalid distance code", -15, [] {
             // Symbol 257 is a match of length 3. Distance code 30 fits the five bits but is
             // reserved, and the literal before it keeps missing history from being the first
             // problem.
             auto w = fixed_block();
             bits::fixed_literal(w, 'a');
             return bits::fixed_literal(w, 257).code(30, 5).done();
         } },
        { "invalid distance too far back", -15, [] {
             // Distance code 1 means 2 bytes back, with only one byte written so far.
             auto w = fixed_block();
             bits::fixed_literal(w, 'a');
             return bits::fixed_literal(w, 257).code(1, 5).done();
         } },
        { "ok", -15, [] {
             // Two literals make distance 2 reach exactly the first output byte, the furthest that
             // is allowed. The match of 3 overlaps its own output.
             auto w = fixed_block();
             bits::fixed_literal(w, 'a'), bits::fixed_literal(w, 'b');
             bits::fixed_literal(w, 257).code(1, 5);
             return bits::fixed_literal(w, 256).done();
         } },
        { "incorrect header check", 15, [] { return Bytes { 0x78, 0x9D }; } },
        { "unknown compression method", 15, [] { return Bytes { 0x77, 0x09 }; } },
        { "invalid window size", 15, [] { return Bytes { 0x88, 0x1C }; } },
        { "invalid window size", 14, [] { return Bytes { 0x78, 0x9C }; } },
        { "incorrect header check", 31, [] { return Bytes { 0x1F, 0x8C, 8, 0 }; } },
        { "unknown compression method", 31, [] { return Bytes { 0x1F, 0x8B, 9, 0 }; } },
        { "unknown header flags set", 31, [] { return Bytes { 0x1F, 0x8B, 8, 0x20 }; } },
        { "header crc mismatch", 31, [] { return Bytes { 0x1F, 0x8B, 8, 2, 0, 0, 0, 0, 0, 3, 0x12, 0x34 }; } },
        { "incorrect data check", 15, [&] {
             // The last byte belongs to the Adler-32 trailer, so all the data decodes before the
             // mismatch appears.
             Bytes z = compress(text, 15);
             z.back() ^= 1;
             return z;
         } },
        { "incorrect data check", 31, [&] { // CRC and length both wrong: the CRC is reported
             // A gzip trailer is four bytes of CRC followed by four of length, low byte first;
             // offsets 8 and 4 from the end are the low bytes of the two.
             Bytes z = compress(text, 31);
             z[z.size() - 8] ^= 1;
             z[z.size() - 4] ^= 1;
             return z;
         } },
        { "incorrect length check", 31, [&] {
             Bytes z = compress(text, 31);
             z[z.size() - 4] += 1;
             return z;
         } },
        { "need dictionary", 15, [&] {
             // The decoder stops after the header and asks. This is a status, not an error, so
             // outcome() takes it from the switch.
             Bytes dictionary = hv::to_bytes("hello");
             return compress(text, 15, 6, &dictionary);
         } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(outcome(c.data(), c.window_bits), c.expected);
    }
}

TEST(Inflate, WindowBitsConvention)
{
    struct Case {
        int window_bits;
        bool accepted;
        InflateWrapper wrap;
        unsigned wbits;
    };
    // Negative values are raw, 0 stands for a 15-bit zlib window, 8 to 15 are zlib and 24 to 31
    // are gzip plus 16. From 32 up the framing is detected and the excess over 32 is held within 8
    // to 15, so 32 and 40 both give 8, 41 gives 9 and 100 gives 15. The last two fields aren't
    // read for refused rows.
    static constexpr Case cases[] = {
        { -15, true, InflateWrapper::Raw, 15 }, { -8, true, InflateWrapper::Raw, 8 },
        { -7, false, {}, 0 }, { -16, false, {}, 0 }, { 0, true, InflateWrapper::Zlib, 15 },
        { 7, false, {}, 0 }, { 8, true, InflateWrapper::Zlib, 8 }, { 16, false, {}, 0 },
        { 23, false, {}, 0 }, { 24, true, InflateWrapper::Gzip, 8 }, { 31, true, InflateWrapper::Gzip, 15 },
        { 32, true, InflateWrapper::Auto, 8 }, { 40, true, InflateWrapper::Auto, 8 },
        { 41, true, InflateWrapper::Auto, 9 }, { 47, true, InflateWrapper::Auto, 15 },
        { 100, true, InflateWrapper::Auto, 15 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window_bits);
        auto inflater = Inflater::create(c.window_bits);
        ASSERT_EQ(inflater.has_value(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(inflater.error().message(), "stream error");
            continue;
        }
        EXPECT_EQ(inflater->wrapper(), c.wrap);
        EXPECT_EQ(inflater->window_bits(), c.wbits);
    }
}

TEST(Inflate, AutoDetectsTheFraming)
{
    const Bytes text = corpus::text(20000, 6);
    for (int window_bits : { 15, 31 }) {
        SCOPED_TRACE(window_bits);
        // 47 is 32 + 15: detection with the largest window, so the same decoder setting must read
        // both framings.
        auto inflater = Inflater::create(47);
        Bytes out;
        auto status = inflater->inflate(compress(text, window_bits), out, unlimited);
        ASSERT_TRUE(status.has_value()) << status.error().debug();
        EXPECT_EQ(status->kind, Kind::StreamEnd);
        EXPECT_EQ(out, text);
    }
    // A 256-byte window refuses a zlib stream made for 32 KiB, and a gzip
    // stream's references beyond 256 bytes.
    EXPECT_EQ(outcome(compress(text, 15), 32), "invalid window size");
    // A gzip header has no window field, so the mismatch shows only once a match reaches too far.
    // A zlib header states its window and is refused up front.
    EXPECT_EQ(outcome(compress(text, 31), 32), "invalid distance too far back");
}

TEST(Inflate, PiecesAndLimitsGiveTheSameOutput)
{
    // The optional fields and the header CRC are there so that the one-byte calls below also stop
    // inside the gzip header, not only in the compressed data.
    hv::zlib::deflate::GzHeader header;
    header.name = hv::to_bytes("file.txt");
    header.comment = hv::to_bytes("");
    header.extra = Bytes { 1, 2, 3 };
    header.hcrc = true;
    auto state = hv::zlib::deflate::State::create(9, 31, 8, 0, false);
    ASSERT_TRUE(state->set_header(header).has_value());
    const Bytes text = corpus::text(70000, 7);
    std::uint64_t cursor = 0;
    const Bytes stream = *hv::zlib::deflate_all(*state, text, hv::zlib::deflate::Z_FINISH, {}, cursor);

    // One byte of input per call: every call but the last needs input.
    {
        auto inflater = Inflater::create(31);
        Bytes out;
        for (std::size_t i = 0; i < stream.size(); ++i) {
            auto status = inflater->inflate(std::span(stream).subspan(i, 1), out, unlimited);
            ASSERT_TRUE(status.has_value());
            // The end has to be reported on the last trailer byte itself, neither earlier nor on
            // an extra call.
            ASSERT_EQ(status->kind, i + 1 == stream.size() ? Kind::StreamEnd : Kind::NeedsInput) << i;
        }
        EXPECT_EQ(out, text);
    }

    // Output limits, odd sizes included: copies continue where they stopped.
    for (std::uint64_t limit : { 1u, 7u, 300u, 4096u }) {
        SCOPED_TRACE(limit);
        auto inflater = Inflater::create(31);
        Bytes out;
        auto status = inflater->inflate(stream, out, limit);
        while (status && status->kind == Kind::OutputFull) {
            std::size_t before = out.size();
            // The first call took the whole stream, so the rest is decoded from input held by the
            // decoder. Passing the stream again would append a second copy.
            status = inflater->inflate({}, out, limit);
            // The limit applies to one call, not to the total, because out grows across calls.
            ASSERT_LE(out.size() - before, limit);
        }
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->kind, Kind::StreamEnd);
        EXPECT_EQ(out, text);
    }

    // Limit 0 only buffers the input.
    auto inflater = Inflater::create(31);
    Bytes out;
    EXPECT_EQ(inflater->inflate(stream, out, 0)->kind, Kind::OutputFull);
    EXPECT_TRUE(out.empty());
    // Still at the header: with no room for output not even the framing is parsed, so the bytes
    // handed back are the complete stream.
    EXPECT_EQ(inflater->mode(), InflateMode::Header);
    EXPECT_EQ(inflater->take_unconsumed(), stream);
}

TEST(Inflate, UnconsumedInputAfterTheEnd)
{
    const Bytes text = corpus::text(5000, 8);
    Bytes raw = compress(text, -15);
    const Bytes tail { 0xAA, 0xBB, 0xCC };
    raw.insert(raw.end(), tail.begin(), tail.end());
    auto inflater = Inflater::create(-15);
    Bytes out;
    EXPECT_EQ(inflater->inflate(raw, out, unlimited)->kind, Kind::StreamEnd);
    // Taking the leftover also removes it from the decoder; otherwise the same check further down
    // would find the tail twice.
    EXPECT_EQ(inflater->take_unconsumed(), tail);
    EXPECT_EQ(out, text);
    // Later input is kept, not decoded.
    EXPECT_EQ(inflater->inflate(tail, out, unlimited)->kind, Kind::StreamEnd);
    EXPECT_EQ(inflater->take_unconsumed(), tail);

    // Given a byte at a time, the bytes the bit reader loaded past the end come back.
    auto piecewise = Inflater::create(-15);
    Bytes pieces;
    // The span covers a loop variable that is gone after the iteration, so the decoder can't rely
    // on it beyond the call.
    for (std::uint8_t byte : raw)
        ASSERT_TRUE(piecewise->inflate(std::span<const std::uint8_t>(&byte, 1), pieces, unlimited).has_value());
    EXPECT_EQ(piecewise->take_unconsumed(), tail);
    EXPECT_EQ(pieces, text);

    // In place: the count of bytes the stream took, and a decoder spent afterwards.
    auto whole = Inflater::create(-15);
    Bytes in_place;
    auto status = whole->inflate_whole(raw, in_place, unlimited);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->status.kind, Kind::StreamEnd);
    // A raw stream has no trailer, so the count ends at the byte holding the last block's final
    // bits.
    EXPECT_EQ(status->consumed, raw.size() - tail.size());
    EXPECT_EQ(in_place, text);
    // Unlike the streaming decoder above, which accepts more input after its end, one used by
    // inflate_whole answers both entry points with a stream error.
    EXPECT_EQ(whole->inflate(tail, in_place, unlimited).error(), hv::zlib::ZError::stream());
    EXPECT_EQ(whole->inflate_whole(tail, in_place, unlimited).error(), hv::zlib::ZError::stream());
}

TEST(Inflate, WindowIsTrimmedBetweenCalls)
{
    struct Case {
        std::size_t size;
        std::size_t window;
    };
    // Trimming doesn't happen after each overrun of the window: 100000 bytes of history stay
    // whole, while 200000 are cut to 32768, the reach of a 15-bit window. Random input at level 1
    // keeps the test about size rather than matches.
    static constexpr Case cases[] = { { 100000, 100000 }, { 200000, 32768 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        auto inflater = Inflater::create(-15);
        Bytes out;
        EXPECT_EQ(inflater->inflate(compress(corpus::random(c.size, 9), -15, 1), out, unlimited)->kind, Kind::StreamEnd);
        EXPECT_EQ(inflater->window_size(), c.window);
    }
}

TEST(Inflate, DistanceBoundedByWindowBits)
{
    // Raw data referring 257 bytes back is refused by an 8-bit window.
    bits::Writer w = fixed_block();
    // 300 literals put distance 257 well inside the output, so only the window size can refuse it.
    for (int i = 0; i < 300; ++i)
        bits::fixed_literal(w, static_cast<unsigned>('a' + i % 26));
    // Distance code 16 starts at 257 and has 7 extra bits; zero picks its lowest value. That is
    // one more than the 256 bytes of an 8-bit window and fits the 512 of a 9-bit one.
    bits::fixed_literal(w, 257).code(16, 5).put(0, 7); // distance 257
    bits::fixed_literal(w, 256);
    EXPECT_EQ(outcome(w.done(), -8), "invalid distance too far back");
    EXPECT_EQ(outcome(w.done(), -9), "ok");
}

TEST(Inflate, PresetDictionary)
{
    const Bytes dictionary = hv::to_bytes("hello world, this is the dictionary");
    const Bytes text = hv::to_bytes("hello world, this is the text that uses the dictionary");
    const Bytes stream = compress(text, 15, 6, &dictionary);

    auto inflater = Inflater::create(15);
    Bytes out;
    auto status = inflater->inflate(stream, out, unlimited);
    ASSERT_EQ(status->kind, Kind::NeedDictionary);
    // The dictionary id follows the two zlib header bytes, high byte first.
    Bytes id(stream.begin() + 2, stream.begin() + 6);
    // The first byte is widened before the shift, as moving a set top bit up by 24 could overflow
    // a signed int.
    EXPECT_EQ(status->dict_id, (std::uint32_t { id[0] } << 24 | id[1] << 16 | id[2] << 8 | id[3]));
    // A wrong dictionary leaves the decoder waiting, so the right one still works on the next
    // line.
    EXPECT_EQ(inflater->set_dictionary(hv::to_bytes("wrong")).error().message(), "invalid dictionary");
    ASSERT_TRUE(inflater->set_dictionary(dictionary).has_value());
    // No new input is needed: the first call kept everything behind the header.
    EXPECT_EQ(inflater->inflate({}, out, unlimited)->kind, Kind::StreamEnd);
    EXPECT_EQ(out, text);

    // A framed decoder that did not ask refuses one; a raw decoder takes one any time.
    EXPECT_EQ(Inflater::create(15)->set_dictionary(dictionary).error().message(), "stream error");
    EXPECT_EQ(Inflater::create(31)->set_dictionary(dictionary).error().message(), "stream error");
    auto raw = Inflater::create(-15);
    // Raw data carries no dictionary id, so nothing would ask for one; it has to be in place
    // before the first match that refers to it.
    ASSERT_TRUE(raw->set_dictionary(dictionary).has_value());
    Bytes raw_out;
    EXPECT_EQ(raw->inflate(compress(text, -15, 6, &dictionary), raw_out, unlimited)->kind, Kind::StreamEnd);
    EXPECT_EQ(raw_out, text);
}

} // namespace
