// Byte-identity with the system zlib: for the same parameters and the same
// sequence of calls, every call returns the same bytes, consumes the same input
// and ends the same way; and every stream each side writes, the other reads.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>

#include "hv/zlib/buffer.hpp"
#include "hv/zlib/deflate.hpp"
#include "hv/zlib/inflate.hpp"

#include "corpus.hpp"
#include "peer.hpp"

namespace {

using namespace hv::zlib::deflate;
using hv::Bytes;
using hv::zlib::ZError;

struct Compress {
    // A request, not a guarantee: run_both() cuts it to what the source still has, so a sequence
    // may ask for more than is left.
    std::size_t input_size; // bytes of new input taken from the source
    std::size_t avail_out;
    int flush;
};
struct ChangeParams {
    int level;
    int strategy;
};
using Action = std::variant<Compress, ChangeParams>;

// Puts our result into the peer's terms so the two can be compared directly. Errors other than Buf
// become StreamError, so a different kind of failure on our side shows up as that.
peer::Code code_of(const hv::zlib::ZResult<Deflated>& result)
{
    if (result)
        return result->stream_end ? peer::Code::StreamEnd : peer::Code::Ok;
    return result.error().kind == ZError::Kind::Buf ? peer::Code::BufError : peer::Code::StreamError;
}

std::string describe(const Action& action)
{
    if (auto* c = std::get_if<Compress>(&action))
        return "deflate(" + std::to_string(c->input_size) + " in, " + std::to_string(c->avail_out) + " out, flush "
            + std::to_string(c->flush) + ")";
    auto& p = std::get<ChangeParams>(action);
    return "params(" + std::to_string(p.level) + ", " + std::to_string(p.strategy) + ")";
}

// The tests fill this by position, as in { level, 15, 8, strategy, {}, {} }, so reordering the
// fields would silently swap settings of the same type.
struct Config {
    int level = 6;
    int window_bits = 15;
    int mem_level = 8;
    int strategy = 0;
    std::optional<Bytes> dictionary;
    std::optional<GzHeader> header;
};

std::string describe(const Config& s)
{
    return "level " + std::to_string(s.level) + " window " + std::to_string(s.window_bits) + " mem "
        + std::to_string(s.mem_level) + " strategy " + std::to_string(s.strategy)
        + (s.dictionary ? " dictionary" : "") + (s.header ? " header" : "");
}

// Runs the same actions on both compressors, comparing every call; returns the
// whole stream.
Bytes run_both(const Config& setup, std::span<const std::uint8_t> source, const std::vector<Action>& actions)
{
    SCOPED_TRACE(describe(setup));
    // Both sides get identical settings; any difference here would appear later as differing
    // bytes.
    auto ours = State::create(setup.level, setup.window_bits, setup.mem_level, setup.strategy, false);
    peer::Deflater theirs(setup.level, setup.window_bits, setup.mem_level, setup.strategy);
    EXPECT_TRUE(ours.has_value());
    EXPECT_EQ(theirs.init_code(), peer::Code::Ok);
    // The function returns a value, so the fatal ASSERT macros can't be used; failures are
    // recorded with EXPECT and followed by an explicit return.
    if (!ours)
        return {};
    // The dictionary and the header go in before the first action, as both affect how the stream
    // begins.
    if (setup.dictionary) {
        EXPECT_TRUE(ours->set_dictionary(*setup.dictionary).has_value());
        EXPECT_EQ(theirs.set_dictionary(*setup.dictionary), peer::Code::Ok);
    }
    if (setup.header) {
        EXPECT_TRUE(ours->set_header(*setup.header).has_value());
        peer::Header h { setup.header->text, setup.header->hcrc, setup.header->extra, setup.header->name,
            setup.header->comment, setup.header->time, setup.header->os };
        EXPECT_EQ(theirs.set_header(h), peer::Code::Ok);
    }

    Bytes stream;
    // Both compressors are offered the same unconsumed bytes again in front of the new ones, as
    // neither side is expected to keep them.
    Bytes pending; // input given and not consumed yet
    std::size_t taken = 0;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i) + ": " + describe(actions[i]));
        if (auto* c = std::get_if<Compress>(&actions[i])) {
            // With 100 bytes left, a request for 500 takes 100, and later requests take none.
            std::size_t n = std::min(c->input_size, source.size() - taken);
            pending.insert(pending.end(), source.begin() + taken, source.begin() + taken + n);
            taken += n;
            auto mine = ours->deflate(pending, c->avail_out, c->flush);
            auto peer_step = theirs.deflate(pending, c->avail_out, c->flush);
            // Compared even when the call fails, so a call without progress must be a buffer error
            // on both sides or on neither.
            EXPECT_EQ(code_of(mine), peer_step.code);
            // After a failed call nothing is removed from pending or added to the stream, so the
            // next action offers the same input again.
            if (mine) {
                EXPECT_EQ(mine->consumed, peer_step.consumed);
                EXPECT_EQ(mine->output, peer_step.output);
                // Once the bytes differ the two states have parted, and later comparisons would
                // only add noise.
                if (mine->output != peer_step.output)
                    return stream;
                // Our count serves for both sides. If the counts differed, the failure check at
                // the end of the loop stops before the next call.
                pending.erase(pending.begin(), pending.begin() + mine->consumed);
                stream.insert(stream.end(), mine->output.begin(), mine->output.end());
            }
        } else {
            auto& p = std::get<ChangeParams>(actions[i]);
            auto mine = ours->params(p.level, p.strategy);
            auto peer_step = theirs.params(p.level, p.strategy);
            EXPECT_TRUE(mine.has_value());
            EXPECT_EQ(peer_step.code, peer::Code::Ok);
            if (mine) {
                // A parameter change can emit data compressed so far, and those bytes belong to
                // the stream at this point.
                EXPECT_EQ(*mine, peer_step.output);
                stream.insert(stream.end(), mine->begin(), mine->end());
            }
        }
        // Stops at the first call that differs, while the trace still names it. The check covers
        // the whole running test, so callers also return on failure instead of starting another
        // run.
        if (testing::Test::HasFailure())
            return stream;
    }
    return stream;
}

// Whole input, then finish, with plentiful output space per call.
std::vector<Action> one_shot(std::size_t size, std::size_t avail_out = 1 << 16)
{
    std::vector<Action> actions;
    // All input is offered once, but a small avail_out may leave part of it behind; run_both()
    // carries that into the finishing calls.
    actions.push_back(Compress { size, avail_out, Z_NO_FLUSH });
    // The number of calls grows with the size and shrinks with the room: 60000 bytes at 4096 per
    // call give 64 + 14 × 2 = 92. Calls beyond the end of the stream are compared too, so both
    // sides must also agree on what a finished stream answers.
    for (int i = 0; i < 64 + static_cast<int>(size / avail_out) * 2; ++i)
        actions.push_back(Compress { 0, avail_out, Z_FINISH });
    return actions;
}

TEST(PeerBytes, EveryLevelAndStrategyOverTheCorpus)
{
    for (const auto& input : corpus::inputs()) {
        SCOPED_TRACE(input.name);
        // Ten levels by five strategies make 50 runs per input. Level 0 stores without
        // compressing, yet its block boundaries still have to match.
        for (int level = 0; level <= 9; ++level) {
            for (int strategy = 0; strategy <= 4; ++strategy) {
                Config setup { level, 15, 8, strategy, {}, {} };
                Bytes stream = run_both(setup, input.bytes, one_shot(input.bytes.size()));
                if (HasFailure())
                    return;
                // Matching bytes show agreement with the peer; decoding the stream as well shows
                // that it gives back the input.
                auto back = hv::zlib::decompress(stream, 15);
                ASSERT_TRUE(back.has_value()) << back.error().debug();
                EXPECT_EQ(back->output, input.bytes);
            }
        }
    }
}

TEST(PeerBytes, WindowAndMemorySettings)
{
    // Chosen by position, so reordering corpus::inputs() would change the sample used here.
    const Bytes& input = corpus::inputs()[4].bytes; // text 100k
    const Bytes binary = corpus::binary(60000, 41);
    // The values cover the three framings: 8, 10 and 15 are zlib, -9 and -13 raw, 25 and 31 gzip
    // with 9-bit and 15-bit windows.
    for (int window_bits : { 8, 10, 15, -9, -13, 25, 31 }) {
        for (int mem_level : { 1, 5, 9 }) {
            for (int level : { 1, 4, 6, 9 }) {
                Config config { level, window_bits, mem_level, 0, {}, {} };
                run_both(config, input, one_shot(input.size()));
                // The 4096-byte room makes output run out partway, so this run also checks how
                // each side resumes from pending output.
                run_both(config, binary, one_shot(binary.size(), 4096));
                if (HasFailure())
                    return;
            }
        }
    }
}

TEST(PeerBytes, LargeInput)
{
    const Bytes& input = corpus::large();
    for (int level : { 0, 1, 3, 5, 6, 8, 9 }) {
        Config config { level, 31, 8, 0, {}, {} };
        // Room of 1 MiB per call keeps the number of finishing calls small for the big input.
        run_both(config, input, one_shot(input.size(), 1 << 20));
        if (HasFailure())
            return;
    }
}

// Random sequences: pieces of input with every flush mode and output room from
// one byte up, and changes of level and strategy between them.
std::vector<Action> random_actions(std::mt19937& random, std::size_t source_size, bool with_params)
{
    // Z_NO_FLUSH is listed three times and so comes up in about three of seven draws, letting
    // input build up between flushes. Z_FINISH is left out because no new input may follow it.
    static constexpr int flushes[] = { Z_NO_FLUSH, Z_NO_FLUSH, Z_NO_FLUSH, Z_PARTIAL_FLUSH, Z_SYNC_FLUSH,
        Z_FULL_FLUSH, Z_BLOCK };
    static constexpr std::size_t rooms[] = { 1, 3, 17, 100, 1000, 5000, 16384, 70000 };
    std::vector<Action> actions;
    std::size_t given = 0;
    while (given < source_size) {
        // About one piece in three is under 64 bytes and can be empty; the rest go up to 19999.
        // The minimum keeps given from passing source_size, which the unsigned subtraction depends
        // on.
        std::size_t piece = std::min<std::size_t>(source_size - given, random() % 3 == 0 ? random() % 64 : random() % 20000);
        given += piece;
        std::size_t room = rooms[random() % std::size(rooms)];
        actions.push_back(Compress { piece, room, flushes[random() % std::size(flushes)] });
        // Small rooms leave input behind: drain it with plain calls.
        for (int i = 0; i < 4; ++i)
            actions.push_back(Compress { 0, rooms[random() % std::size(rooms)], Z_NO_FLUSH });
        if (with_params && random() % 4 == 0) {
            // Only after a call that consumed everything and left room, where
            // both libraries flush the same way.
            actions.push_back(Compress { 0, 1 << 20, Z_NO_FLUSH });
            // These 1 to 500 bytes aren't added to given, so the source runs out sooner than the
            // loop counts. run_both() shortens the later requests.
            actions.push_back(Compress { random() % 500 + 1, 1 << 20, Z_NO_FLUSH });
            actions.push_back(ChangeParams { static_cast<int>(random() % 10), static_cast<int>(random() % 5) });
        }
    }
    // Finishing in random small rooms splits the last block and the trailer across calls. Once
    // Z_FINISH has been used, each call after it uses it too.
    for (int i = 0; i < 40; ++i)
        actions.push_back(Compress { 0, rooms[random() % std::size(rooms)], Z_FINISH });
    // 4 MiB of room completes whatever the small finishing calls left, so the returned stream can
    // be decoded.
    actions.push_back(Compress { 0, 1 << 22, Z_FINISH });
    return actions;
}

TEST(PeerBytes, RandomCallSequences)
{
    // A fixed seed repeats the same sequences on each run, so a failing call number can be found
    // again. The generator is shared by all configurations, so adding or removing one changes the
    // sequences after it.
    std::mt19937 random(2024);
    const Bytes source = corpus::large();
    // A view into source, which must outlive it and hold at least 250000 bytes.
    const std::span<const std::uint8_t> piece(source.data() + 100000, 150000);
    for (int level = 0; level <= 9; ++level) {
        for (int strategy : { 0, 1, 2, 3, 4 }) {
            for (int window_bits : { 15, -12, 31 }) {
                Config config { level, window_bits, strategy == 4 ? 3 : 8, strategy, {}, {} };
                auto actions = random_actions(random, piece.size(), false);
                Bytes stream = run_both(config, piece, actions);
                if (HasFailure())
                    return;
                auto back = hv::zlib::decompress(stream, window_bits);
                ASSERT_TRUE(back.has_value()) << back.error().debug();
                // The lengths are compared as well, since both ranges are given with their ends; a
                // shorter output that merely matches so far would fail.
                EXPECT_TRUE(std::equal(back->output.begin(), back->output.end(), piece.begin(), piece.end()));
            }
        }
    }
}

TEST(PeerBytes, ParameterChanges)
{
    std::mt19937 random(77);
    const Bytes source = corpus::large();
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        int level = static_cast<int>(random() % 10);
        int strategy = static_cast<int>(random() % 5);
        // Each round starts 20000 bytes further on. The last, round 39, covers 780000 to 900000,
        // so the source needs at least 900000 bytes.
        const std::span<const std::uint8_t> piece(source.data() + round * 20000, 120000);
        // Odd rounds use zlib framing and even rounds raw, so parameter changes are tried with and
        // without a header and checksum.
        Config config { level, round % 2 ? 15 : -15, 8, strategy, {}, {} };
        // The extra argument turns on level and strategy changes between the compress calls.
        auto actions = random_actions(random, piece.size(), true);
        Bytes stream = run_both(config, piece, actions);
        if (HasFailure())
            return;
    }
}

TEST(PeerBytes, Dictionaries)
{
    const Bytes text = corpus::text(30000, 51);
    const Bytes short_dictionary = corpus::text(300, 51);
    const Bytes long_dictionary = corpus::text(70000, 52); // longer than the window
    // One dictionary fits in even the smallest window here, 512 bytes for -9. The other exceeds
    // 32768, so both sides must keep the same part of it.
    for (const Bytes* dictionary : { &short_dictionary, &long_dictionary }) {
        for (int window_bits : { 15, 10, -15, -9 }) {
            for (int level : { 0, 1, 4, 6, 9 }) {
                SCOPED_TRACE(dictionary->size());
                Config config { level, window_bits, 8, 0, *dictionary, {} };
                Bytes stream = run_both(config, text, one_shot(text.size()));
                if (HasFailure())
                    return;
                // The peer decoder uses the dictionary at different moments: for the zlib streams
                // when the header asks, for the raw ones before decoding starts.
                auto theirs = peer::inflate(stream, window_bits, std::span<const std::uint8_t>(*dictionary));
                EXPECT_EQ(theirs.code, peer::Code::StreamEnd);
                EXPECT_EQ(theirs.output, text);
            }
        }
    }
}

TEST(PeerBytes, GzipHeaders)
{
    GzHeader full;
    full.text = true;
    full.hcrc = true;
    full.extra = corpus::random(300, 61);
    full.name = hv::to_bytes("archive-name.tar");
    full.comment = corpus::text(20000, 62); // longer than the pending buffer at memory level 1
    full.time = 1789635600;
    full.os = 3;
    // Only the header CRC is requested, so the checksum is tested with no optional field in front
    // of it.
    GzHeader bare;
    bare.hcrc = true;
    const Bytes text = corpus::text(50000, 63);
    for (const GzHeader* header : { &full, &bare }) {
        for (int mem_level : { 1, 8 }) {
            // One byte of room stops the output inside each header field and 77 at uneven places,
            // while 65536 lets most of it pass at once. one_shot() supplies enough calls for the
            // tightest case: 50000 bytes at room 1 give 100064.
            for (std::size_t room : { std::size_t { 1 }, std::size_t { 77 }, std::size_t { 65536 } }) {
                Config config { 6, 31, mem_level, 0, {}, *header };
                Bytes stream = run_both(config, text, one_shot(text.size(), room));
                if (HasFailure())
                    return;
                // A failed decode returns an empty optional, which is unequal to any bytes, so
                // this check covers failure and wrong output together.
                EXPECT_EQ(peer::gunzip_all(stream), text);
            }
        }
    }
}

TEST(PeerInterop, TheirStreamsDecodeWithOurs)
{
    std::mt19937 random(9);
    const Bytes source = corpus::large();
    for (const auto& input : corpus::inputs()) {
        for (int level = 0; level <= 9; ++level) {
            for (int window_bits : { 15, -15, 31, 9 }) {
                SCOPED_TRACE(input.name + " level " + std::to_string(level) + " window " + std::to_string(window_bits));
                // The strategy follows the level, so the five strategies are covered without
                // another loop; level 7 uses strategy 2.
                peer::Deflater theirs(level, window_bits, 8, level % 5);
                // Their stream, with a flush of some kind in the middle.
                Bytes stream;
                std::size_t half = input.bytes.size() / 2;
                static constexpr int flushes[] = { Z_SYNC_FLUSH, Z_FULL_FLUSH, Z_PARTIAL_FLUSH, Z_BLOCK };
                auto first = theirs.deflate(std::span(input.bytes).first(half), 1 << 22, flushes[random() % 4]);
                // Input that the first call didn't consume would be lost here, because Deflater
                // doesn't keep it. The 4 MiB of room is there to let both halves through in one
                // call each.
                auto second = theirs.deflate(std::span(input.bytes).subspan(half), 1 << 22, Z_FINISH);
                ASSERT_EQ(second.code, peer::Code::StreamEnd);
                stream = first.output;
                stream.insert(stream.end(), second.output.begin(), second.output.end());

                // Whole, with Auto framing detection where it applies, and in
                // random pieces through the streaming decoder.
                auto whole = hv::zlib::decompress(stream, window_bits == 9 ? 47 : window_bits == 15 ? 47 : window_bits);
                ASSERT_TRUE(whole.has_value()) << whole.error().debug();
                EXPECT_EQ(whole->output, input.bytes);
                EXPECT_TRUE(whole->rest.empty());

                auto inflater = hv::zlib::inflate::Inflater::create(window_bits);
                Bytes out;
                std::size_t at = 0;
                hv::zlib::ZResult<hv::zlib::inflate::InflateStatus> status;
                do {
                    // Pieces may be empty, and after the last byte all of them are; the calls then
                    // only drain what the decoder still holds.
                    std::size_t n = std::min<std::size_t>(stream.size() - at, random() % 3000);
                    // The limit is 1 to 5000 bytes and never 0, so a call always has room to make
                    // progress.
                    status = inflater->inflate(std::span(stream).subspan(at, n), out, random() % 5000 + 1);
                    // The position advances by the full piece even if the output filled up,
                    // because the decoder keeps what it hasn't used.
                    at += n;
                    // A fatal check, since the loop condition reads the status and would have none
                    // after an error.
                    ASSERT_TRUE(status.has_value()) << status.error().debug();
                } while (status->kind != hv::zlib::inflate::InflateStatus::Kind::StreamEnd);
                EXPECT_EQ(out, input.bytes);
            }
        }
    }
}

// Damaged streams: bits flipped and tails cut off their streams of every
// strategy. Ours decode to the same bytes or fail with the same message.
TEST(PeerInterop, DamagedStreamsFailAsTheirs)
{
    std::mt19937 random(24);
    const Bytes text = corpus::text(20000, 16);
    std::vector<Bytes> streams;
    for (int level : { 1, 6, 9 }) {
        for (int strategy = 0; strategy <= 3; ++strategy) {
            // Raw streams carry no checksum, so some damaged ones still decode to the end, and the
            // wrong bytes from both sides can be compared.
            peer::Deflater theirs(level, -15, 8, strategy);
            streams.push_back(theirs.deflate(text, 1 << 20, Z_FINISH).output);
        }
    }
    for (int round = 0; round < 4000; ++round) {
        Bytes stream = streams[random() % streams.size()];
        // One to four flips. Two can hit the same bit and cancel out, so a round may leave the
        // stream intact, which both sides then have to accept.
        for (unsigned flips = 1 + random() % 4; flips > 0; --flips)
            stream[random() % stream.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        if (random() % 4 == 0)
            stream.resize(random() % stream.size());
        SCOPED_TRACE(round);
        auto theirs = peer::inflate(stream, -15);
        auto ours = hv::zlib::decompress(stream, -15);
        if (theirs.code == peer::Code::StreamEnd) {
            ASSERT_TRUE(ours.has_value()) << ours.error().debug();
            EXPECT_EQ(ours->output, theirs.output);
        } else if (theirs.code == peer::Code::DataError) {
            ASSERT_FALSE(ours.has_value());
            // The exact text is compared, so our decoder must also find the same fault first when
            // a stream has several.
            EXPECT_EQ(ours.error().message(), theirs.message);
        } else {
            // Neither an end nor a data error: the input ran out. The peer may report this as Ok
            // or as a buffer error, while ours has one answer for both.
            ASSERT_FALSE(ours.has_value());
            EXPECT_EQ(ours.error(), hv::zlib::ZError::buf());
        }
    }
}

TEST(PeerInterop, OurStreamsDecodeWithTheirs)
{
    for (const auto& input : corpus::inputs()) {
        for (int level = 0; level <= 9; ++level) {
            for (int window_bits : { 15, -15, 31, 8, -9, 25 }) {
                SCOPED_TRACE(input.name + " level " + std::to_string(level) + " window " + std::to_string(window_bits));
                auto ours = State::create(level, window_bits, 8, level % 5, false);
                std::size_t half = input.bytes.size() / 2;
                // The sync flush brings out all of the first half in this call, so the two outputs
                // can simply be joined.
                Bytes stream = ours->deflate(std::span(input.bytes).first(half), 1 << 22, Z_SYNC_FLUSH)->output;
                auto end = ours->deflate(std::span(input.bytes).subspan(half), 1 << 22, Z_FINISH);
                // Fatal because the next line reads the result; the stream must also have ended
                // within this single call.
                ASSERT_TRUE(end.has_value() && end->stream_end);
                stream.insert(stream.end(), end->output.begin(), end->output.end());
                // An 8-bit zlib window is written as a 9-bit one.
                auto theirs = peer::inflate(stream, window_bits == 8 ? 9 : window_bits);
                EXPECT_EQ(theirs.code, peer::Code::StreamEnd);
                EXPECT_EQ(theirs.output, input.bytes);
            }
        }
    }
    // Multi-member gzip both ways.
    const Bytes a = corpus::text(4000, 71);
    const Bytes b = corpus::binary(4000, 72);
    // Builds one complete gzip member with its own header and trailer, so two results joined end
    // to end form a valid file.
    auto member = [](const Bytes& data) {
        auto state = State::create(6, 31, 8, 0, false);
        std::uint64_t cursor = 0;
        return *hv::zlib::deflate_all(*state, data, Z_FINISH, {}, cursor);
    };
    Bytes ours = member(a);
    Bytes more = member(b);
    ours.insert(ours.end(), more.begin(), more.end());
    // The expected result is the plain data in member order, with nothing marking where one ends
    // and the next begins.
    Bytes both = a;
    both.insert(both.end(), b.begin(), b.end());
    EXPECT_EQ(peer::gunzip_all(ours), both);
    // value() throws on an error, which fails the test without a separate check.
    EXPECT_EQ(hv::zlib::gunzip_members(ours).value(), both);
}

} // namespace
