/*
 * Tests the host that stands between a script and an inner ScriptHost, answering calls from a
 * journal while they match it and otherwise passing them on and recording them. A typical test
 * records over one FakeHost, moves the journal out, and replays it over a second FakeHost whose
 * live answers would differ. The second host's call log then shows which calls really reached it.
 * Taking the journal consumes the host, so it comes after the last call and after any check of
 * divergence. Other tests write journals by hand to pin how odd or corrupt entries are treated.
 */
#include "hv/script_host/journal_host.hpp"

#include <functional>

#include "hv/base/assert.hpp"

#include <gtest/gtest.h>

#include "fake_host.hpp"

namespace hv::script_host {
namespace {

using testing::FakeHost;

// High half of each byte first, so 0x0B becomes "0b" and two digits stand for one byte.
std::string hex_of(const Bytes& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (auto b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// The inner host is used in place, as the tests see by reading its call log afterwards, so it must
// outlive the host returned. Without a journal the result only records.
JournalHost make(const FakeHost& inner, std::optional<Journal> journal = std::nullopt)
{
    auto host = JournalHost::create(inner, std::move(journal));
    HV_ASSERT(host.has_value(), "test journals are well formed");
    return std::move(*host);
}

TEST(JournalHost, EveryTagIsRecordedInItsExactForm)
{
    struct Case {
        const char* name;
        std::function<void(const ScriptHost&)> call;
        // Split literals are simply joined. For read_file, 01 is the tag, 00 means success, 02 is
        // the length and 6869 is "hi"; in the failure case the second byte is 01 and the kind
        // follows.
        const char* entry; // tag and answer, in hexadecimal
        bool has_check;    // calls with arguments end with a check of them
    };
    // Numbers take seven bits a byte, lowest first, with the high bit set on all but the last: pid
    // 300 is ac 02. Signed ones are doubled first, so the clock's 1000 is written as 2000, which
    // is d0 0f.
    const Case cases[] = {
        { "read_file", [](auto& h) { (void)h.read_file("/f"); }, "01000268" "69", true },
        { "read_file failure", [](auto& h) { (void)h.read_file("/nope"); }, "010100", true },
        { "write_file", [](auto& h) { (void)h.write_file("/g", hv::to_bytes("x"), false); }, "0200", true },
        { "stat", [](auto& h) { (void)h.stat("/f"); }, "03000200a403000701" "04726f6f74", true },
        { "lstat", [](auto& h) { (void)h.lstat("/f"); }, "04000403ff030109020475736572", true },
        { "list_dir", [](auto& h) { (void)h.list_dir("/"); }, "050002016101" "62", true },
        { "mkdir failure", [](auto& h) { (void)h.mkdir("/d", true); }, "060101", true },
        { "remove", [](auto& h) { (void)h.remove("/f", false); }, "0700", true },
        { "rename", [](auto& h) { (void)h.rename("/f", "/g"); }, "0800", true },
        { "chdir failure", [](auto& h) { (void)h.chdir("/missing"); }, "090100", true },
        { "now_micros", [](auto& h) { (void)h.now_micros(); }, "0ad00f", false },
        { "random_u64", [](auto& h) { (void)h.random_u64(); }, "0b28", false },
        { "pid", [](auto& h) { (void)h.pid(); }, "0cac02", false },
        { "http", [](auto& h) { (void)h.http(HttpRequest { "GET", "http://up/", {}, {}, {} }); },
            "0d00c8010101610162026f6b05", true },
        { "http failure", [](auto& h) { (void)h.http(HttpRequest { "GET", "http://down/", {}, {}, {} }); },
            "0d010107726566757365" "64", true },
        { "resolve_host", [](auto& h) { (void)h.resolve_host("up"); }, "0e0001083130" "2e302e302e31", true },
        { "tcp_connect", [](auto& h) { (void)h.tcp_connect("up", 80); },
            "0f0008" "31302e302e302e31" "50" "08" "31302e302e302e32" "c0b802" "03", true },
        { "spawn", [](auto& h) { (void)h.spawn(SpawnRequest { { SpawnProgram::Shell { "ls" } }, "", {}, {} }); },
            "1000036f7574036572720309", true },
        { "spawn of nothing", [](auto& h) { (void)h.spawn(SpawnRequest { { SpawnProgram::Argv {} }, "", {}, {} }); },
            "100100", true },
        { "scheduler_seed", [](auto& h) { (void)h.scheduler_seed(); }, "114d", false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost inner;
        // Present so that read_file and stat of "/f" take their success forms.
        inner.files["/f"] = hv::to_bytes("hi");
        auto host = make(inner);
        c.call(host);
        Journal journal = std::move(host).into_journal();
        // One call must leave exactly one entry, as replay pairs calls with entries by position.
        ASSERT_EQ(journal.entries.size(), 1u);
        std::string entry = hex_of(journal.entries[0]);
        std::string expected = c.entry;
        // Only a prefix is compared, because the value of the argument check that may follow is
        // not pinned here.
        ASSERT_TRUE(entry.starts_with(expected)) << entry;

        // What follows the answer is one integer, the check of the arguments.
        Bytes rest(journal.entries[0].begin() + static_cast<std::ptrdiff_t>(expected.size() / 2), journal.entries[0].end());
        Reader r(rest);
        if (c.has_check) {
            EXPECT_TRUE(r.u64().has_value());
        }
        // For calls without arguments this means that not a single byte follows the answer.
        EXPECT_TRUE(r.at_end());

        // The recorded entry replays as the same answer without the inner host.
        FakeHost quiet;
        // Differs from the recorded "hi", so a read that went to this host would change the
        // journal compared below.
        quiet.files["/f"] = hv::to_bytes("other");
        auto replay = make(quiet, journal);
        c.call(replay);
        EXPECT_FALSE(replay.diverged());
        // A full replay must hand back the journal unchanged, neither losing the entry nor adding
        // one.
        EXPECT_EQ(std::move(replay).into_journal(), journal);
        if (std::string(c.name) != "chdir failure") {
            EXPECT_TRUE(quiet.calls.empty());
        }
    }
}

// A program: the same calls every run; its transcript shows what it was answered.
std::string program(const ScriptHost& h, int lines)
{
    // Leaves 5 + lines entries: clock, random, read, chdir and write, then one random number for
    // each line. cwd is answered by the inner host and leaves none.
    std::string transcript;
    transcript += std::to_string(h.now_micros()) + ";";
    transcript += std::to_string(h.random_u64()) + ";";
    auto data = h.read_file("data.txt");
    transcript += data ? to_string(*data) + ";" : "missing;";
    (void)h.chdir("/tmp");
    transcript += h.cwd() + ";";
    (void)h.write_file("log.txt", hv::to_bytes("run"), true);
    // A larger count stands for a session that has grown: the earlier calls stay the same and new
    // ones come at the end.
    for (int line = 0; line < lines; ++line)
        transcript += std::to_string(h.random_u64()) + ";";
    return transcript;
}

TEST(JournalHost, ReplayingItsOwnJournalGivesTheSameAnswersWithoutRepeatingEffects)
{
    FakeHost first;
    first.files["/home/user/data.txt"] = hv::to_bytes("v1");
    auto recording = make(first);
    std::string answers = program(recording, 1);
    Journal journal = std::move(recording).into_journal();
    // Five fixed calls and one line.
    EXPECT_EQ(journal.entries.size(), 6u);
    EXPECT_EQ(to_string(first.files["/tmp/log.txt"]), "run");

    // Another world in which every live answer would differ.
    FakeHost second;
    second.files["/home/user/data.txt"] = hv::to_bytes("v2");
    // With the clock, the sequence and the file all changed, a single live answer would show in
    // the transcript.
    second.clock = 5;
    second.sequence = 900;
    auto replaying = make(second, journal);
    EXPECT_EQ(program(replaying, 1), answers);
    EXPECT_FALSE(replaying.divergence().has_value());
    EXPECT_EQ(std::move(replaying).into_journal(), journal);

    // Only the pass-through cwd and the replayed successful chdir reached it, and the
    // replayed append wrote nothing.
    EXPECT_EQ(second.calls, (std::vector<std::string> { "chdir /tmp", "cwd" }));
    EXPECT_FALSE(second.files.contains("/tmp/log.txt"));
}

// Replays a one-line session as a two-line one, so the first six recorded calls match and the
// seventh finds the journal used up.
TEST(JournalHost, ASessionLineAddsOnlyTheNewCalls)
{
    FakeHost inner;
    auto first = make(inner);
    std::string one = program(first, 1);
    Journal journal = std::move(first).into_journal();

    FakeHost later;
    later.sequence = 500;
    auto second = make(later, journal);
    std::string two = program(second, 2);
    Journal extended = std::move(second).into_journal();

    EXPECT_TRUE(two.starts_with(one));
    // The replayed random numbers did not draw on the new host's sequence, so its first value,
    // 500, goes to the added line.
    EXPECT_TRUE(two.ends_with("500;"));
    ASSERT_EQ(extended.entries.size(), journal.entries.size() + 1);
    // Replayed entries are carried over byte for byte, so a journal grows only at its end.
    EXPECT_TRUE(std::equal(journal.entries.begin(), journal.entries.end(), extended.entries.begin()));
    // The recorded chdir is also applied to the inner host, so that live calls made after the
    // replay start from the right directory.
    EXPECT_EQ(later.calls, (std::vector<std::string> { "chdir /tmp", "cwd", "random_u64" }));
}

// Once a call does not match, replay is over for good. The recorded entries from that point on are
// dropped and live ones take their place, so no later call can pick up an answer meant for another
// moment.
TEST(JournalHost, AnotherOperationEndsTheReplayAndIsReported)
{
    FakeHost inner;
    auto first = make(inner);
    (void)first.now_micros();
    (void)first.random_u64();
    (void)first.pid();
    (void)first.random_u64();
    Journal journal = std::move(first).into_journal();

    FakeHost live;
    auto second = make(live, journal);
    (void)second.now_micros();
    (void)second.random_u64();
    (void)second.scheduler_seed(); // the third entry holds pid
    (void)second.pid();
    Journal result = std::move(second).into_journal();

    ASSERT_EQ(result.entries.size(), 4u);
    EXPECT_EQ(result.entries[0], journal.entries[0]);
    EXPECT_EQ(result.entries[1], journal.entries[1]);
    // The first byte of an entry is its tag.
    EXPECT_EQ(result.entries[2][0], static_cast<std::uint8_t>(Tag::SchedulerSeed));
    EXPECT_EQ(live.calls, (std::vector<std::string> { "scheduler_seed", "pid" })); // the later pid entry is not used
}

TEST(JournalHost, DivergenceReportsNameTheEntryAndTheCause)
{
    FakeHost inner;
    inner.files["/a"] = hv::to_bytes("A");
    inner.files["/b"] = hv::to_bytes("B");
    auto first = make(inner);
    (void)first.now_micros();
    (void)first.read_file("/a");
    Journal journal = std::move(first).into_journal();

    {
        // Both blocks start from the same recorded journal, so each divergence is judged on its
        // own.
        auto second = make(inner, journal);
        (void)second.now_micros();
        // The answer comes from the inner host, so a changed argument never receives what was
        // recorded for another.
        EXPECT_EQ(second.read_file("/b"), hv::to_bytes("B")); // not the recorded "A"
        ASSERT_TRUE(second.divergence().has_value());
        // Entries count from 0, so the read after now_micros is entry 1. The tags agree here, and
        // only the argument check tells the calls apart.
        EXPECT_EQ(*second.divergence(), (Divergence { 1, Tag::ReadFile, Tag::ReadFile, Divergence::Reason::OtherArguments }));
        EXPECT_EQ(second.divergence()->describe(), "the run left its journal at entry 1: it called read_file with other arguments than recorded");
    }
    {
        auto second = make(inner, journal);
        (void)second.now_micros();
        (void)second.stat("/a");
        // A different operation is reported by both names, without mention of arguments.
        EXPECT_EQ(second.divergence()->describe(), "the run left its journal at entry 1: it called stat where read_file was recorded");
    }
}

// With no check to compare, the tag alone decides: "/anything" is answered with "A" although no
// path was recorded.
TEST(JournalHost, EntriesWithoutAnArgumentCheckMatchByOperation)
{
    // As another writer leaves them: read_file answered "A", nothing after the answer.
    Journal journal { { Bytes { 0x01, 0x00, 0x01, 'A' } } };
    FakeHost inner;
    auto host = make(inner, journal);
    EXPECT_EQ(host.read_file("/anything"), hv::to_bytes("A"));
    EXPECT_FALSE(host.diverged());
    EXPECT_TRUE(inner.calls.empty());
}

// create() decodes the whole journal first, so a bad entry is found even when valid ones come
// before it, and no run starts that would fail halfway.
TEST(JournalHost, CorruptEntriesAreRefusedBeforeAnythingRuns)
{
    // Tags run from 0x01 to 0x11, so 0x00 and 0x12 lie just outside. The truncated case promises
    // five bytes and holds one, and the text case is a list_dir answer whose only name is the byte
    // 0xFF.
    static const struct {
        const char* name;
        Bytes entry;
    } cases[] = {
        { "empty entry", Bytes {} },
        { "tag 0", Bytes { 0x00, 0x00 } },
        { "tag past the last", Bytes { 0x12, 0x00 } },
        { "empty payload", Bytes { 0x02 } },
        { "truncated contents", Bytes { 0x01, 0x00, 0x05, 'a' } },
        { "text not UTF-8", Bytes { 0x05, 0x00, 0x01, 0x01, 0xFF } },
        { "failure without its kind", Bytes { 0x02, 0x01 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost inner;
        // A valid random_u64 entry goes first, so the message has to name the corrupt entry's own
        // index, 1.
        Journal journal { { Bytes { 0x0B, 0x05 }, c.entry } };
        auto host = JournalHost::create(inner, journal);
        ASSERT_FALSE(host.has_value());
        EXPECT_EQ(host.error(), "host journal entry 1 is corrupt");
    }
}

// An error kind beyond the known ones does not make a journal corrupt. 0x63 reads as the last file
// error and 0x40 as the last network error, whose text "x" is kept.
TEST(JournalHost, KindsPastTheLastReadAsTheLast)
{
    Journal journal { { Bytes { 0x01, 0x01, 0x63 }, Bytes { 0x0E, 0x01, 0x40, 0x01, 'x' } } };
    FakeHost inner;
    auto host = make(inner, journal);
    EXPECT_EQ(host.read_file("/f"), FsResult<Bytes>(std::unexpected(FsError::Invalid)));
    EXPECT_EQ(host.resolve_host("h"),
        NetResult<std::vector<std::string>>(std::unexpected(NetError { NetErrorKind::NetworkUnreachable, "x" })));
}

TEST(JournalHost, ReplayedChdirMovesTheInnerHostOnlyOnSuccess)
{
    FakeHost inner;
    auto first = make(inner);
    (void)first.chdir("/missing");
    (void)first.chdir("/srv");
    // Holds both outcomes, the failure first and the success second.
    Journal journal = std::move(first).into_journal();

    FakeHost second;
    auto host = make(second, journal);
    EXPECT_EQ(host.chdir("/missing"), FsResult<void>(std::unexpected(FsError::NotFound)));
    // The replayed failure must leave the inner directory alone, or relative paths would later
    // resolve from the wrong place.
    EXPECT_EQ(host.cwd(), "/home/user");
    EXPECT_TRUE(host.chdir("/srv").has_value());
    EXPECT_EQ(host.cwd(), "/srv");
    // "chdir /missing" is absent: its failure came from the journal alone, while the successful
    // one was also applied.
    EXPECT_EQ(second.calls, (std::vector<std::string> { "cwd", "chdir /srv", "cwd" }));
}

TEST(JournalHost, WithoutAJournalEverythingIsRecordedInCallOrder)
{
    FakeHost inner;
    auto host = make(inner);
    (void)host.pid();
    (void)host.user();
    (void)host.hostname();
    (void)host.now_micros();
    Journal journal = std::move(host).into_journal();
    // Four calls leave two entries, since user and hostname are passed through without being
    // recorded.
    ASSERT_EQ(journal.entries.size(), 2u);
    EXPECT_EQ(journal.entries[0][0], static_cast<std::uint8_t>(Tag::Pid));
    EXPECT_EQ(journal.entries[1][0], static_cast<std::uint8_t>(Tag::NowMicros));
}

} // namespace
} // namespace hv::script_host
