/*
 * Runs gzip, gunzip, zcat and tar command lines on a simulated computer and compares output, error
 * text and status, then the files left behind. Inputs for decompression are mostly built with the
 * zlib library or by hand, so those tests do not lean on the gzip command being right. Tests that
 * loop over a table set up a fresh computer per case where a command would replace its input. The
 * last test exchanges files with the host's own gzip and is skipped when there is none.
 */
#include "hv/commands/archive/gzip.hpp"

#include <array>

#include <gtest/gtest.h>

#include "hv/base/try.hpp"
#include "hv/commands/testing/archive_fixture.hpp"
#include "hv/zlib/buffer.hpp"
#include "hv/zlib/checksum.hpp"
#include "hv/zlib/deflate.hpp"

namespace hv::commands::archive {
namespace {

using testing::bytes_of;
using testing::exists;
using testing::HostDir;
using testing::machine;
using testing::Outcome;
using testing::put_file;
using testing::run_line;
using testing::text_of;

Bytes file_bytes(const Computer& computer, std::string_view path) { return HV_MUST(computer.vfs.read(path)); }

// A gzip member of `data` made by the library, with a name in its header.
Bytes member_of(std::string_view data)
{
    // Window bits 31 are 15 plus 16, which asks zlib for a gzip wrapper instead of a zlib one.
    auto state = HV_MUST(zlib::deflate::State::create(6, 31, 8, zlib::deflate::Z_DEFAULT_STRATEGY, false));
    std::uint64_t cursor = 0;
    return HV_MUST(zlib::deflate_all(state, bytes_of(data), zlib::deflate::Z_FINISH, {}, cursor));
}

// Counterpart of put_file for content that is not text, such as compressed members.
void put_bytes(Computer& computer, std::string_view path, const Bytes& bytes)
{
    (void)computer.vfs.write_inner(path, bytes, "ana", 0);
}

// The command runs at a later tick than the file's times, so a time taken from the run instead of
// the input would show up in the checks.
TEST(Gzip, CompressesInPlaceWithNameTimeAndAttributes)
{
    auto computer = machine();
    put_file(computer, "/home/ana/a", "hello hello hello\n", 0640);
    (void)computer.vfs.set_times_as("/home/ana/a", 5'000'000, 0, "root", 0, true);

    EXPECT_EQ(run_line(computer, "gzip a", 77'000'000), (Outcome { "", "", 0 }));

    Bytes member = file_bytes(computer, "/home/ana/a.gz");
    // The fixed ten bytes of a gzip header with the name flag set, then the stored name and its
    // NUL. The modification time takes four of them, low byte first.
    const Bytes header = { 0x1F, 0x8B, 0x08, 0x08, 0x10, 0xAC, 0xAB, 0x6A, 0x00, 0x03, 'a', 0x00 };
    // Has to stop the test here: the next line takes 12 bytes from begin() and would run past a
    // shorter member.
    ASSERT_GE(member.size(), header.size());
    EXPECT_EQ(Bytes(member.begin(), member.begin() + 12), header);
    EXPECT_FALSE(exists(computer, "/home/ana/a"));
    auto metadata = HV_MUST(computer.vfs.metadata("/home/ana/a.gz", false));
    EXPECT_EQ(metadata.mode, 0640);
    EXPECT_EQ(metadata.modified, 0u);
    EXPECT_EQ(metadata.accessed, 5'000'000u);
    // Decoded with the library, so this half of the test does not depend on gunzip.
    EXPECT_EQ(to_string(HV_MUST(zlib::gunzip_members(member))), "hello hello hello\n");

    // -k keeps the input; gunzip gives the file back under its old name.
    EXPECT_EQ(run_line(computer, "gunzip -k a.gz").code, 0);
    EXPECT_EQ(text_of(computer, "/home/ana/a"), "hello hello hello\n");
    EXPECT_TRUE(exists(computer, "/home/ana/a.gz"));
    EXPECT_EQ(HV_MUST(computer.vfs.metadata("/home/ana/a", false)).mode, 0640);
}

// With mode 0444 the owner may not write the file, yet the new file must still receive the old
// times. The two commands run at ticks 50,000,000 and 90,000,000, both different from the
// 8,000,000 expected after each.
TEST(Gzip, ReadOnlyFilesKeepTheirTimes)
{
    auto computer = machine();
    put_file(computer, "/home/ana/ro", "read only", 0444);
    (void)computer.vfs.set_times_as("/home/ana/ro", 7'000'000, 8'000'000, "root", 0, true);
    ASSERT_EQ(run_line(computer, "gzip ro", 50'000'000).code, 0);
    auto metadata = HV_MUST(computer.vfs.metadata("/home/ana/ro.gz", false));
    EXPECT_EQ(metadata.mode, 0444);
    EXPECT_EQ(metadata.modified, 8'000'000u);
    ASSERT_EQ(run_line(computer, "gunzip ro.gz", 90'000'000).code, 0);
    EXPECT_EQ(HV_MUST(computer.vfs.metadata("/home/ana/ro", false)).modified, 8'000'000u);
}

// Byte 8 of a gzip header is the extra flags field: 2 marks the strongest compression, 4 the
// fastest, 0 anything between.
TEST(Gzip, LevelsSetTheExtraFlags)
{
    struct Case {
        const char* line;
        std::uint8_t xfl;
    };
    // The last two cases show that digits are read one by one and the last wins: -19 acts as -9,
    // and -91 as -1.
    constexpr Case cases[] = {
        { "gzip a", 0 }, { "gzip -9 a", 2 }, { "gzip --best a", 2 }, { "gzip -1 a", 4 }, { "gzip --fast a", 4 },
        { "gzip -19 a", 2 }, { "gzip -91 a", 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A new computer per case, because a successful gzip removes the input the next case
        // needs.
        auto computer = machine();
        put_file(computer, "/home/ana/a", "some text some text some text");
        ASSERT_EQ(run_line(computer, c.line).code, 0);
        EXPECT_EQ(file_bytes(computer, "/home/ana/a.gz")[8], c.xfl);
    }
}

// Calls strip_gz_suffix directly. One suffix comes off per call, so a.gz.gz gives a.gz, and tgz or
// taz turn into tar. Matching is case-sensitive: .Z is known, .GZ is not. A bare .gz gives
// nothing, as no name would remain.
TEST(Gzip, SuffixesKnownToTheCommand)
{
    struct Case {
        const char* name;
        std::optional<std::string> stripped;
    };
    const Case cases[] = {
        { "x.tar.gz", "x.tar" }, { "x.tgz", "x.tar" }, { "x.taz", "x.tar" }, { "a.gz", "a" }, { "f.z", "f" },
        { "f.Z", "f" }, { "c-gz", "c" }, { "c-z", "c" }, { ".gz", std::nullopt }, { "notes", std::nullopt },
        { "a.GZ", std::nullopt }, { "a.gz.gz", "a.gz" }, { "a.tgz.gz", "a.tgz" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(strip_gz_suffix(c.name), c.stripped);
    }
}

// Status 1 stands for errors such as a missing file, 2 for warnings and bad usage. When several
// operands fail, the last failure decides: "missing dir" ends with 2, "dir missing" with 1.
TEST(Gzip, RefusalsAndTheirStatus)
{
    struct Case {
        const char* line;
        Outcome expected;
    };
    // Some cases pin down less obvious rules: long options cannot be shortened (--fas), -f does
    // not lift the suffix refusal, an unreadable file is reported as missing, and an output that
    // already exists is named without its directory.
    const Case cases[] = {
        { "gzip", { "", "gzip: compressed data not written to stdout. This shell's stdout is text, so name an output file "
                        "instead.\n", 2 } },
        { "gzip -c a", { "", "gzip: compressed data not written to stdout. This shell's stdout is text, so name an output "
                             "file instead.\n", 2 } },
        { "gzip -", { "", "gzip: compressed data not written to stdout. This shell's stdout is text, so name an output "
                          "file instead.\n", 2 } },
        { "gunzip", { "", "gunzip: stdin: not in gzip format\n", 1 } },
        { "zcat -", { "", "zcat: stdin: not in gzip format\n", 1 } },
        { "gzip -x a", { "", "gzip: invalid option -- 'x'\n", 2 } },
        { "gzip -0 a", { "", "gzip: invalid option -- '0'\n", 2 } },
        { "gzip --name a", { "", "gzip: unrecognized option '--name'\n", 2 } },
        { "gzip --fas a", { "", "gzip: unrecognized option '--fas'\n", 2 } },
        { "gzip missing dir", { "", "gzip: missing: No such file or directory\ngzip: dir is a directory -- ignored\n", 2 } },
        { "gzip dir missing", { "", "gzip: dir is a directory -- ignored\ngzip: missing: No such file or directory\n", 1 } },
        { "gzip secret", { "", "gzip: secret: No such file or directory\n", 1 } },
        { "gzip old.gz b.tgz c-z", { "", "gzip: old.gz already has .gz suffix -- unchanged\ngzip: b.tgz already has .gz "
                                         "suffix -- unchanged\ngzip: c-z: No such file or directory\n", 1 } },
        { "gzip -f old.gz", { "", "gzip: old.gz already has .gz suffix -- unchanged\n", 2 } },
        { "gzip dir/twice", { "", "gzip: twice.gz already exists; not overwritten\n", 2 } },
        { "gunzip a", { "", "gunzip: a: unknown suffix -- ignored\n", 2 } },
        { "gunzip old.gz", { "", "gunzip: old already exists; not overwritten\n", 2 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto computer = machine();
        put_file(computer, "/home/ana/a", "alpha");
        put_file(computer, "/home/ana/old", "older");
        // A valid member, so "gunzip old.gz" can be refused only because old is there, not because
        // of bad data.
        put_bytes(computer, "/home/ana/old.gz", member_of("new"));
        put_file(computer, "/home/ana/b.tgz", "x");
        // Mode 0200 lets ana write the file but not read it.
        put_file(computer, "/home/ana/secret", "s", 0200);
        (void)computer.vfs.mkdir_all("/home/ana/dir", "ana", 0);
        // Both names exist, so compressing dir/twice meets an output file that is already there.
        put_file(computer, "/home/ana/dir/twice", "t");
        put_file(computer, "/home/ana/dir/twice.gz", "t");
        EXPECT_EQ(run_line(computer, c.line), c.expected);
        // Nothing was changed by any of them.
        EXPECT_EQ(text_of(computer, "/home/ana/a"), "alpha");
        // An overwrite by "gunzip old.gz" would leave "new" here, which is why the two contents
        // differ.
        EXPECT_EQ(text_of(computer, "/home/ana/old"), "older");
        EXPECT_EQ(text_of(computer, "/home/ana/dir/twice.gz"), "t");
        EXPECT_FALSE(exists(computer, "/home/ana/a.gz"));
    }
}

TEST(Gzip, LaterOperandsGoOnAfterAFailure)
{
    auto computer = machine();
    put_file(computer, "/home/ana/b", "bee");
    // The success of b does not reset the status that the missing operand set.
    auto outcome = run_line(computer, "gzip missing b");
    EXPECT_EQ(outcome, (Outcome { "", "gzip: missing: No such file or directory\n", 1 }));
    EXPECT_TRUE(exists(computer, "/home/ana/b.gz"));
    EXPECT_FALSE(exists(computer, "/home/ana/b"));
}

// After "--" the name -f is an operand, not the force option. The file .gz counts as having no
// suffix, in line with strip_gz_suffix, so it is compressed to .gz.gz instead of being refused.
TEST(Gzip, NamesAfterDoubleDashAndTheBareSuffix)
{
    auto computer = machine();
    put_file(computer, "/home/ana/-f", "dash");
    put_file(computer, "/home/ana/.gz", "dot");
    EXPECT_EQ(run_line(computer, "gzip -- -f .gz"), (Outcome { "", "", 0 }));
    EXPECT_TRUE(exists(computer, "/home/ana/-f.gz"));
    EXPECT_TRUE(exists(computer, "/home/ana/.gz.gz"));
}

TEST(Gunzip, DecompressionTargetsAndErrors)
{
    auto computer = machine();
    Bytes one = member_of("first ");
    Bytes two = member_of("second");
    Bytes joined = one;
    joined.insert(joined.end(), two.begin(), two.end());
    // Zero bytes after the last member are padding and must be ignored, not reported as a broken
    // third member.
    joined.insert(joined.end(), 8, 0);
    put_bytes(computer, "/home/ana/x.tgz", joined);
    // The name ends in .Z but the content is gzip: the suffix decides the output name, the bytes
    // decide the format.
    put_bytes(computer, "/home/ana/f.Z", one);
    put_bytes(computer, "/home/ana/notes", two);

    EXPECT_EQ(run_line(computer, "gunzip x.tgz f.Z"), (Outcome { "", "", 0 }));
    EXPECT_EQ(text_of(computer, "/home/ana/x.tar"), "first second");
    EXPECT_EQ(text_of(computer, "/home/ana/f"), "first ");
    EXPECT_FALSE(exists(computer, "/home/ana/x.tgz"));
    // zcat writes to standard output and needs no output name, so a file without a known suffix is
    // accepted.
    EXPECT_EQ(run_line(computer, "zcat notes"), (Outcome { "second", "", 0 }));

    // A zlib stream, a truncated member and a member whose check value is wrong.
    Bytes zlib_stream = { 0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01 };
    // The trailer is eight bytes, so cutting five leaves the compressed data whole and the trailer
    // incomplete.
    Bytes truncated(one.begin(), one.end() - 5);
    Bytes bad_crc = one;
    // The checksum fills the bytes from size - 8 to size - 5, so this flips bits in its third byte
    // and leaves the length field alone.
    bad_crc[bad_crc.size() - 6] ^= 0x55;
    put_bytes(computer, "/home/ana/z.gz", zlib_stream);
    put_bytes(computer, "/home/ana/t.gz", truncated);
    put_bytes(computer, "/home/ana/c.gz", bad_crc);
    struct Case {
        const char* line;
        Outcome expected;
    };
    const Case cases[] = {
        { "gunzip z.gz", { "", "gunzip: z.gz: not in gzip format\n", 1 } },
        { "gunzip t.gz", { "", "gunzip: t.gz: unexpected end of file\n", 1 } },
        { "gunzip c.gz", { "", "gunzip: c.gz: invalid compressed data--incorrect data check\n", 1 } },
        { "gzip -t c.gz", { "", "gzip: c.gz: invalid compressed data--incorrect data check\n", 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(computer, c.line), c.expected);
    }
    // A failed member must leave no output file under the stripped name.
    EXPECT_FALSE(exists(computer, "/home/ana/z"));
    EXPECT_FALSE(exists(computer, "/home/ana/c"));
}

TEST(Gunzip, ListTestAndText)
{
    auto computer = machine();
    // Two suffixes in the file name, and the listing below expects neither, unlike
    // strip_gz_suffix, which takes off one.
    put_bytes(computer, "/home/ana/a.gz.gz", member_of("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
    // The bytes FF and FE are not valid UTF-8. On standard output each is expected as the
    // replacement character, EF BF BD.
    Bytes odd = member_of("ok \xff\xfe end");
    put_bytes(computer, "/home/ana/odd.gz", odd);

    std::string size = std::to_string(file_bytes(computer, "/home/ana/a.gz.gz").size());
    // The compressed size is right-aligned in 19 columns. The ratio counts the whole member,
    // header and trailer included: 52.0% of 50 bytes saved means a member of 24 bytes.
    std::string expected = "         compressed        uncompressed  ratio uncompressed_name\n"
        + std::string(19 - size.size(), ' ') + size + "                  50  52.0% a\n";
    EXPECT_EQ(run_line(computer, "gzip -l a.gz.gz"), (Outcome { expected, "", 0 }));

    // The verdict of -t -v goes to the error stream; without -v a good member prints nothing.
    EXPECT_EQ(run_line(computer, "gunzip -t -v odd.gz"), (Outcome { "", "odd.gz:\t OK\n", 0 }));
    EXPECT_EQ(run_line(computer, "gunzip -t odd.gz"), (Outcome { "", "", 0 }));
    EXPECT_TRUE(exists(computer, "/home/ana/odd.gz"));
    EXPECT_FALSE(exists(computer, "/home/ana/odd"));
    EXPECT_EQ(run_line(computer, "zcat odd.gz"), (Outcome { "ok \xEF\xBF\xBD\xEF\xBF\xBD end", "", 0 }));
    // -c writes the text to standard output and leaves the member as it was.
    EXPECT_EQ(run_line(computer, "gunzip -c odd.gz"), (Outcome { "ok \xEF\xBF\xBD\xEF\xBF\xBD end", "", 0 }));
    EXPECT_EQ(file_bytes(computer, "/home/ana/odd.gz"), odd);
    EXPECT_FALSE(exists(computer, "/home/ana/odd"));
}

// A file of very many members: every command that decodes it reads each member
// where it lies (tar -z takes the same path as gunzip).
TEST(Gunzip, ManyMembers)
{
    auto computer = machine();
    const Bytes empty = member_of("");
    const Bytes word = member_of("word\n");
    Bytes many;
    for (int i = 0; i < 100'000; ++i) {
        // True for i = 0, 25,000, 50,000 and 75,000, hence the four words expected from zcat.
        const Bytes& member = i % 25'000 == 0 ? word : empty;
        many.insert(many.end(), member.begin(), member.end());
    }
    put_bytes(computer, "/home/ana/many.gz", many);
    EXPECT_EQ(run_line(computer, "gunzip -t -v many.gz"), (Outcome { "", "many.gz:\t OK\n", 0 }));
    EXPECT_EQ(run_line(computer, "zcat many.gz"), (Outcome { "word\nword\nword\nword\n", "", 0 }));

    // A tar archive in the first member, followed by the empty ones.
    put_file(computer, "/home/ana/a", "alpha");
    ASSERT_EQ(run_line(computer, "tar -cf a.tar a").code, 0);
    Bytes archive = file_bytes(computer, "/home/ana/a.tar");
    // member_of takes text, so the binary archive is compressed here with the same settings.
    auto state = HV_MUST(zlib::deflate::State::create(6, 31, 8, zlib::deflate::Z_DEFAULT_STRATEGY, false));
    std::uint64_t cursor = 0;
    Bytes tgz = HV_MUST(zlib::deflate_all(state, archive, zlib::deflate::Z_FINISH, {}, cursor));
    for (int i = 0; i < 100'000; ++i)
        tgz.insert(tgz.end(), empty.begin(), empty.end());
    put_bytes(computer, "/home/ana/a.tgz", tgz);
    // The empty members add no bytes, so tar must see the same archive as from the first member
    // alone.
    EXPECT_EQ(run_line(computer, "tar -tzf a.tgz"), (Outcome { "a\n", "", 0 }));
}

TEST(Gzip, VerboseRatios)
{
    auto computer = machine();
    put_file(computer, "/home/ana/e", "");
    // An empty input has no size to divide by; the ratio is fixed at 0.0%.
    EXPECT_EQ(run_line(computer, "gzip -v e"), (Outcome { "", "e:\t0.0% -- replaced with e.gz\n", 0 }));
    // An empty file's member is larger than the file: the ratio of gunzip is 0 too.
    EXPECT_EQ(run_line(computer, "gunzip -v e.gz"), (Outcome { "", "e.gz:\t0.0% -- replaced with e\n", 0 }));
    put_file(computer, "/home/ana/x", "xy");
    auto outcome = run_line(computer, "gzip -v x");
    // Two bytes became a member of 24: (2 - 24) / 2 is -11, or -1100.0%. The header, the stored
    // name and the trailer make up most of it.
    EXPECT_EQ(outcome.err, "x:\t-1100.0% -- replaced with x.gz\n");
}

// A member whose output passes the decoder's bound: the same flushed piece of
// zeros repeated until it expands past the bound.
Bytes expanding_member()
{
    // Raw deflate, because the gzip header and trailer are added by hand around the repeated
    // pieces.
    auto state = HV_MUST(zlib::deflate::State::create(9, -15, 8, zlib::deflate::Z_DEFAULT_STRATEGY, false));
    Bytes zeros(1 << 20, 0);
    // A sync flush ends on a byte boundary without a final block, so more data may follow. As the
    // first output of the stream, the piece refers back only to its own bytes, which keeps it
    // valid when repeated.
    auto piece = HV_MUST(state.deflate(zeros, 1 << 20, zlib::deflate::Z_SYNC_FLUSH));
    Bytes member = { 0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x03 };
    // Goes on while made equals the bound, so the total ends at least one byte past it.
    for (std::uint64_t made = 0; made <= zlib::default_max_output; made += zeros.size())
        member.insert(member.end(), piece.output.begin(), piece.output.end());
    // 03 00 is an empty final block. The zero checksum and length after it do not matter, since
    // decoding is expected to stop at the bound first.
    Bytes end = { 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0 };
    member.insert(member.end(), end.begin(), end.end());
    return member;
}

TEST(Gunzip, OutputIsBounded)
{
    auto computer = machine();
    put_bytes(computer, "/home/ana/bomb.gz", expanding_member());
    std::string expected = "gunzip: bomb.gz: " + zlib::output_limit_message(zlib::default_max_output) + "\n";
    EXPECT_EQ(run_line(computer, "gunzip bomb.gz"), (Outcome { "", expected, 1 }));
    // Hitting the bound must not leave a partial output file.
    EXPECT_FALSE(exists(computer, "/home/ana/bomb"));
}

// A valid member of `mib` MiB of zeros, made from one flushed piece repeated.
Bytes zeros_member(std::uint32_t mib)
{
    // Built like expanding_member, but with a true checksum and length so that the member decodes
    // without error.
    auto state = HV_MUST(zlib::deflate::State::create(9, -15, 8, zlib::deflate::Z_DEFAULT_STRATEGY, false));
    Bytes zeros(1 << 20, 0);
    auto piece = HV_MUST(state.deflate(zeros, 1 << 20, zlib::deflate::Z_SYNC_FLUSH));
    Bytes member = { 0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x03 };
    std::uint32_t crc = 0;
    for (std::uint32_t i = 0; i < mib; ++i) {
        member.insert(member.end(), piece.output.begin(), piece.output.end());
        // Passing the previous value on makes this the checksum of all the zeros so far, not of
        // one piece.
        crc = zlib::crc32(crc, zeros);
    }
    std::uint32_t size = mib << 20;
    Bytes end = { 0x03, 0x00 };
    // The gzip trailer: checksum first, then uncompressed length, each as four bytes from low to
    // high.
    for (std::uint32_t value : { crc, size }) {
        for (int shift = 0; shift < 32; shift += 8)
            end.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    member.insert(member.end(), end.begin(), end.end());
    return member;
}

// The bound holds for what one command writes to standard output over all its
// operands: a member of 129 MiB given twice passes it in the second operand, which
// fails with the bound's message while the first one's text stays.
TEST(Gunzip, OutputIsBoundedAcrossOperands)
{
    auto computer = machine();
    // One copy of 129 MiB fits the bound and two, 258 MiB, do not, so a limit applied per operand
    // would let this pass.
    put_bytes(computer, "/home/ana/b.gz", zeros_member(129));
    std::string expected = "zcat: b.gz: " + zlib::output_limit_message(zlib::default_max_output) + "\n";
    EXPECT_EQ(run_line(computer, "zcat b.gz b.gz > big"), (Outcome { "", expected, 1 }));
    // Exactly one copy: none of the second operand's text may reach the file before it fails.
    EXPECT_EQ(HV_MUST(computer.vfs.metadata("/home/ana/big", false)).size, 129u << 20);
}

TEST(GzipPeer, TheMachinesGunzipReadsOursAndOursReadsItsGzip)
{
    if (!testing::have_tool("gzip"))
        GTEST_SKIP() << "no gzip on this machine";
    HostDir dir;
    Bytes data = testing::sample_bytes(200'000, 7);

    // Ours, at every level, read by the peer.
    for (int level = 1; level <= 9; ++level) {
        SCOPED_TRACE(level);
        auto computer = machine();
        put_bytes(computer, "/home/ana/data", data);
        ASSERT_EQ(run_line(computer, "gzip -" + std::to_string(level) + " data").code, 0);
        dir.write("ours.gz", file_bytes(computer, "/home/ana/data.gz"));
        // With && a failure of either the integrity test or the decompression gives a non-zero
        // status.
        ASSERT_EQ(dir.run("gzip -t ours.gz && gzip -dc ours.gz > ours.out"), 0);
        EXPECT_EQ(dir.read("ours.out"), data);
    }

    // The peer's, with two members in one file, read by ours.
    dir.write("theirs", data);
    // The second command appends with >>, so theirs.gz holds two members made at different levels.
    ASSERT_EQ(dir.run("gzip -c theirs > theirs.gz && gzip -9c theirs >> theirs.gz"), 0);
    auto computer = machine();
    put_bytes(computer, "/home/ana/theirs.gz", dir.read("theirs.gz"));
    ASSERT_EQ(run_line(computer, "gunzip theirs.gz"), (Outcome { "", "", 0 }));
    // Members decode to their contents joined in order, here the same data twice.
    Bytes twice = data;
    twice.insert(twice.end(), data.begin(), data.end());
    EXPECT_EQ(file_bytes(computer, "/home/ana/theirs"), twice);
}

} // namespace
} // namespace hv::commands::archive
