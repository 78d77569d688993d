/*
 * Runs the zip and unzip command lines on a simulated computer and checks output, exit codes and
 * the files left behind. The zip runs here store their data unchanged, so deflated, damaged or
 * hostile entries are built by hand: deflated or a RawEntry literal gives one entry, raw_zip lays
 * the entries out as an archive, and put_bytes saves it for unzip to open. Further tests pin the
 * format's limits on entry count, archive size and expansion. The last test trades archives with
 * the host's own programs.
 */
#include "hv/commands/archive/zip.hpp"

#include <gtest/gtest.h>

#include "hv/base/try.hpp"
#include "hv/commands/archive/zip_format.hpp"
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

// Low byte first, as zip stores numbers: the bytes 00 48 give 0x4800. The caller must make sure
// that at + 1 is inside bytes.
std::uint32_t u16_at(const Bytes& bytes, std::size_t at) { return bytes[at] | bytes[at + 1] << 8; }

// The negative window size asks for a bare deflate stream without the zlib header and trailer,
// which is the form a zip entry holds.
Bytes raw_deflate(std::string_view text)
{
    auto state = HV_MUST(zlib::deflate::State::create(6, -15, 8, zlib::deflate::Z_DEFAULT_STRATEGY, false));
    std::uint64_t cursor = 0;
    return HV_MUST(zlib::deflate_all(state, bytes_of(text), zlib::deflate::Z_FINISH, {}, cursor));
}

// One entry as a hand-built archive may hold it: any method, any stored bytes.
struct RawEntry {
    std::string name;
    // 0 means stored and 8 deflated; other values go into the archive as they are.
    std::uint16_t method = 0;
    Bytes stored;
    // crc and size describe the expanded data. raw_zip copies them without checking, so a test can
    // make them disagree with the stored bytes.
    std::uint32_t crc = 0;
    std::uint32_t size = 0;
};

// Builds a consistent entry; tests that need a damaged one change a field afterwards.
RawEntry deflated(std::string name, std::string_view text)
{
    return { std::move(name), 8, raw_deflate(text), zlib::crc32(0, bytes_of(text)), static_cast<std::uint32_t>(text.size()) };
}

// Writes the low byte first and drops bits above 16.
void put16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Writes the low half first, so 0x04034B50 becomes 50 4B 03 04.
void put32(Bytes& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Writes the local headers with their data, then the central directory, then the end record.
// Offsets and lengths are computed and therefore correct, while method, crc and size are taken
// from the entry as given.
Bytes raw_zip(const std::vector<RawEntry>& entries)
{
    Bytes out;
    std::vector<std::uint32_t> offsets;
    for (const auto& e : entries) {
        // Taken before the header is written, because the central record must point to the
        // header's first byte.
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        for (std::uint32_t v : { 0x04034B50u })
            put32(out, v);
        // The fixed time and date are 09:00:00 on 2026-09-17, the same packed values that
        // StoresFilesWithPackedTimes expects from zip.
        put16(out, 20), put16(out, 0), put16(out, e.method), put16(out, 0x4800), put16(out, 0x5D31);
        put32(out, e.crc), put32(out, static_cast<std::uint32_t>(e.stored.size())), put32(out, e.size);
        put16(out, static_cast<std::uint32_t>(e.name.size())), put16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.stored.begin(), e.stored.end());
    }
    auto start = static_cast<std::uint32_t>(out.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        // The central record repeats the values of the local header and ends with the offset noted
        // above. Both must name the same method, lengths and crc, or the archive would contradict
        // itself.
        put32(out, 0x02014B50), put16(out, 798), put16(out, 20), put16(out, 0), put16(out, e.method);
        put16(out, 0x4800), put16(out, 0x5D31), put32(out, e.crc), put32(out, static_cast<std::uint32_t>(e.stored.size()));
        put32(out, e.size), put16(out, static_cast<std::uint32_t>(e.name.size())), put16(out, 0), put16(out, 0);
        put16(out, 0), put16(out, 0), put32(out, 0), put32(out, offsets[i]);
        out.insert(out.end(), e.name.begin(), e.name.end());
    }
    // The directory's own length, taken before the end record is appended.
    auto size = static_cast<std::uint32_t>(out.size()) - start;
    // The entry count appears twice, for this disk and for the whole archive, followed by the
    // directory's size and start and an empty comment.
    put32(out, 0x06054B50), put16(out, 0), put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size())), put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, size), put32(out, start), put16(out, 0);
    return out;
}

void put_bytes(Computer& computer, std::string_view path, const Bytes& bytes)
{
    (void)computer.vfs.write_inner(path, bytes, "ana", 0);
}

// An archive name without an extension gets .zip. The offsets read below belong to the first local
// header, which starts at byte 0.
TEST(Zip, StoresFilesWithPackedTimes)
{
    auto computer = machine();
    put_file(computer, "/home/ana/src.txt", "abc", 0640);
    EXPECT_EQ(run_line(computer, "zip out src.txt"), (Outcome { "  adding: src.txt (stored 0%)\n", "", 0 }));
    Bytes bytes = HV_MUST(computer.vfs.read("/home/ana/out.zip"));
    EXPECT_EQ(u16_at(bytes, 8), 0u);       // stored
    EXPECT_EQ(u16_at(bytes, 10), 0x4800u); // 09:00:00
    EXPECT_EQ(u16_at(bytes, 12), 0x5D31u); // 2026-09-17
    // Stored size and expanded size are equal, since the 3 bytes are stored.
    EXPECT_EQ(u16_at(bytes, 18), 3u);
    EXPECT_EQ(u16_at(bytes, 22), 3u);
    // A local header of 30 with 7 bytes of name and 3 of data, a central record of 46 with the
    // name again, and the end record of 22: 115 bytes.
    EXPECT_EQ(bytes.size(), 30u + 7 + 3 + 46 + 7 + 22);

    // Running zip again on an existing archive gives the same bytes, so src.txt is not added a
    // second time.
    EXPECT_EQ(run_line(computer, "zip -q out.zip src.txt"), (Outcome { "", "", 0 }));
    EXPECT_EQ(HV_MUST(computer.vfs.read("/home/ana/out.zip")), bytes);
    // The upper-case extension does not count as .zip, so another one is appended.
    EXPECT_EQ(run_line(computer, "zip -q NAME.ZIP src.txt").code, 0);
    EXPECT_TRUE(exists(computer, "/home/ana/NAME.ZIP.zip"));
}

TEST(Zip, DirectoriesAndLinks)
{
    auto computer = machine();
    (void)computer.vfs.mkdir_all("/home/ana/site", "ana", 0);
    put_file(computer, "/home/ana/site/index.html", "<p>");
    (void)computer.vfs.symlink_as("site/index.html", "/home/ana/ln", "ana", 0);
    EXPECT_EQ(run_line(computer, "zip -r site.zip site ln"),
        (Outcome { "  adding: site/ (stored 0%)\n  adding: site/index.html (stored 0%)\n  adding: ln (stored 0%)\n",
            "", 0 }));
    // Without -r a directory is added as an entry of its own and its contents are left out.
    EXPECT_EQ(run_line(computer, "zip flat site"), (Outcome { "  adding: site/ (stored 0%)\n", "", 0 }));

    EXPECT_EQ(run_line(computer, "unzip -q site.zip -d out"), (Outcome { "", "", 0 }));
    EXPECT_EQ(text_of(computer, "/home/ana/out/site/index.html"), "<p>");
    // zip saves a link as an ordinary entry whose data is the target text, so it comes back as a
    // regular file holding that path.
    EXPECT_EQ(text_of(computer, "/home/ana/out/ln"), "site/index.html");
    EXPECT_FALSE(HV_MUST(computer.vfs.metadata("/home/ana/out/ln", false)).is_symlink);
}

// zip packs seconds in steps of two, so the time is chosen odd to show the rounding. The modes
// 0750 and 0700 differ from each other, so a default used for both would be noticed.
TEST(Zip, RoundTripKeepsNamesDataModesAndEvenSeconds)
{
    auto computer = machine();
    (void)computer.vfs.mkdir_all("/home/ana/d/sub", "ana", 0);
    put_file(computer, "/home/ana/d/sub/run.sh", "#!/bin/sh\n", 0750);
    (void)computer.vfs.chmod_as("/home/ana/d/sub", 0700, "root");
    (void)computer.vfs.set_times_as("/home/ana/d/sub/run.sh", 0, 3'701'000'000, "root", 0, true);
    ASSERT_EQ(run_line(computer, "zip -r -q a d").code, 0);
    EXPECT_EQ(run_line(computer, "unzip a.zip -d x"),
        (Outcome { "Archive:  /home/ana/a.zip\n   creating: d/\n   creating: d/sub/\n  extracting: d/sub/run.sh\n", "",
            0 }));
    auto file = HV_MUST(computer.vfs.metadata("/home/ana/x/d/sub/run.sh", false));
    EXPECT_EQ(text_of(computer, "/home/ana/x/d/sub/run.sh"), "#!/bin/sh\n");
    EXPECT_EQ(file.mode, 0750);
    // 3,701 seconds after 09:00:00 is 10:01:41, which is stored as 10:01:40.
    EXPECT_EQ(file.modified, 3'700'000'000u); // 3,701 s is odd: down to 3,700 s
    EXPECT_EQ(HV_MUST(computer.vfs.metadata("/home/ana/x/d/sub", false)).mode, 0700);
}

TEST(Unzip, ListingLines)
{
    auto computer = machine();
    put_file(computer, "/home/ana/big", std::string(1234, 'b'));
    ASSERT_EQ(run_line(computer, "zip -q one big").code, 0);
    // An archive without entries consists of the end record alone and is still valid to list.
    put_bytes(computer, "/home/ana/empty.zip", write_zip({}));
    EXPECT_EQ(run_line(computer, "unzip -l one.zip"),
        (Outcome { "Archive:  /home/ana/one.zip\n"
                   "  Length      Date    Time    Name\n"
                   "---------  ---------- -----   ----\n"
                   "     1234  2026-09-17 09:00   big\n"
                   "---------                     -------\n"
                   "     1234                     1 file\n",
            "", 0 }));
    // -q does not shorten a listing. The total says "files" for 0 and "file" for 1.
    EXPECT_EQ(run_line(computer, "unzip -lq empty.zip"),
        (Outcome { "Archive:  /home/ana/empty.zip\n"
                   "  Length      Date    Time    Name\n"
                   "---------  ---------- -----   ----\n"
                   "---------                     -------\n"
                   "        0                     0 files\n",
            "", 0 }));
}

TEST(Unzip, ReadingFailures)
{
    auto computer = machine();
    put_file(computer, "/home/ana/plain.zip", "not an archive at all, not at all");
    // Flipping one bit of the crc leaves a stream that expands without error, so the failure can
    // come only from the check afterwards.
    RawEntry altered = deflated("notes.txt", "some text that compresses, some text that compresses");
    altered.crc ^= 1;
    RawEntry broken = deflated("broken", "x");
    // In the first byte, the two bits that give the block type are both set, a value deflate
    // reserves.
    broken.stored = { 0xFF, 0xFF, 0xFF };
    RawEntry shrunk = { "shrunk", 12, bytes_of("zz"), 0, 2 };
    put_bytes(computer, "/home/ana/altered.zip", raw_zip({ deflated("ok", "fine"), altered }));
    put_bytes(computer, "/home/ana/broken.zip", raw_zip({ broken }));
    put_bytes(computer, "/home/ana/method.zip", raw_zip({ shrunk }));
    // The end record closes with a 4-byte directory offset and a 2-byte comment length, so size -
    // 6 is the low byte of that offset.
    Bytes cut = raw_zip({ deflated("cut", "abc") });
    cut[cut.size() - 6] = 0x10; // the central directory starts past the end
    put_bytes(computer, "/home/ana/cut.zip", cut);
    // Mode 0200 keeps the owner from reading, and unzip reports such an archive in the same words
    // as a missing one.
    put_file(computer, "/home/ana/secret.zip", "s", 0200);
    struct Case {
        const char* line;
        Outcome expected;
    };
    // Usage errors give code 2 and archive errors code 1. A name that cannot be opened is tried
    // again with .zip and .ZIP added, and the message lists all three. An unknown method stops
    // even a listing, unlike damaged data, which is noticed only when expanded.
    const Case cases[] = {
        { "unzip", { "", "unzip: an ARCHIVE is required\n", 2 } },
        { "zip only", { "", "zip: ARCHIVE and at least one FILE are required\n", 2 } },
        { "zip a /", { "", "zip: /: not a valid member name\n", 2 } },
        { "zip a missing", { "", "zip: missing: No such file or directory\n", 1 } },
        { "unzip -x a", { "", "unzip: invalid option -- 'x'\nUsage: unzip [OPTION]... [FILE]...\n", 2 } },
        { "unzip nothing", { "", "unzip: cannot find or open nothing, nothing.zip or nothing.ZIP.\n", 1 } },
        { "unzip secret.zip", { "", "unzip: cannot find or open secret.zip, secret.zip.zip or secret.zip.ZIP.\n", 1 } },
        { "unzip plain.zip", { "", "unzip: plain.zip: cannot find the end-of-central-directory record\n", 1 } },
        { "unzip altered.zip", { "", "unzip: altered.zip: notes.txt: bad CRC or length\n", 1 } },
        { "unzip broken.zip", { "", "unzip: broken.zip: broken: invalid block type\n", 1 } },
        { "unzip method.zip", { "", "unzip: method.zip: shrunk: unsupported compression method 12\n", 1 } },
        { "unzip -l method.zip", { "", "unzip: method.zip: shrunk: unsupported compression method 12\n", 1 } },
        { "unzip cut.zip", { "", "unzip: cut.zip: central directory record is missing its signature\n", 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(computer, c.line), c.expected);
    }
    // A reading failure extracts nothing, not even the entries before it.
    EXPECT_FALSE(exists(computer, "/home/ana/ok"));

    // A listing expands nothing, so damaged data still lists.
    EXPECT_EQ(run_line(computer, "unzip -l broken.zip").code, 0);
}

// With names given, just the matching entries are extracted, and a name that matches nothing is
// passed over without an error.
TEST(Unzip, SelectionOverwriteAndQuiet)
{
    auto computer = machine();
    put_bytes(computer, "/home/ana/a.zip",
        raw_zip({ deflated("first", "1"), deflated("notes.txt", "notes"), deflated("last", "L") }));
    EXPECT_EQ(run_line(computer, "unzip a.zip notes.txt nosuch"),
        (Outcome { "Archive:  /home/ana/a.zip\n   inflating: notes.txt\n", "", 0 }));
    EXPECT_EQ(text_of(computer, "/home/ana/notes.txt"), "notes");
    EXPECT_FALSE(exists(computer, "/home/ana/first"));

    // Entries are written in archive order until one is in the way: first is on disk, last is not.
    // No progress lines appear in the output of the failed run.
    EXPECT_EQ(run_line(computer, "unzip a.zip"),
        (Outcome { "", "unzip: notes.txt already exists; use -o to overwrite\n", 1 }));
    EXPECT_EQ(text_of(computer, "/home/ana/first"), "1");
    EXPECT_FALSE(exists(computer, "/home/ana/last"));
    put_file(computer, "/home/ana/notes.txt", "changed");
    // -o replaces the changed file and lets the run go on to the last entry.
    EXPECT_EQ(run_line(computer, "unzip -oq a.zip"), (Outcome { "", "", 0 }));
    EXPECT_EQ(text_of(computer, "/home/ana/notes.txt"), "notes");
    EXPECT_EQ(text_of(computer, "/home/ana/last"), "L");
}

// unzip refuses absolute names, where tar drops the leading slash and extracts the member inside.
// Backslashes count as separators, and a drive letter is refused even without a slash after it.
// The entry before the bad one is still extracted.
TEST(Unzip, EntriesStayInsideTheDestination)
{
    const char* names[] = { "../x", "/etc/x", "a/../../x", "..\\x", "\\etc\\x", "c:/x", "c:x" };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto computer = machine();
        put_bytes(computer, "/home/ana/a.zip", raw_zip({ deflated("first", "1"), deflated(name, "evil") }));
        EXPECT_EQ(run_line(computer, "unzip -q a.zip -d in"),
            (Outcome { "", std::string("unzip: ") + name + ": refusing a member that escapes the destination\n", 1 }));
        EXPECT_EQ(text_of(computer, "/home/ana/in/first"), "1");
        // From /home/ana/in, both "../x" and "a/../../x" would land here.
        EXPECT_FALSE(exists(computer, "/home/ana/x"));
        EXPECT_FALSE(exists(computer, "/etc/x"));
    }
}

// The three links stand for three cases: a directory on the way to the entry, an existing file at
// its place, and a target that does not exist.
TEST(Unzip, NeverWritesThroughALink)
{
    auto computer = machine();
    (void)computer.vfs.mkdir_all("/home/ana/in", "ana", 0);
    (void)computer.vfs.mkdir_all("/home/ana/outside", "ana", 0);
    put_file(computer, "/home/ana/outside/target", "keep");
    (void)computer.vfs.symlink_as("/home/ana/outside", "/home/ana/in/dir", "ana", 0);
    (void)computer.vfs.symlink_as("/home/ana/outside/target", "/home/ana/in/file", "ana", 0);
    (void)computer.vfs.symlink_as("/home/ana/outside/new", "/home/ana/in/dangling", "ana", 0);
    put_bytes(computer, "/home/ana/a.zip", raw_zip({ deflated("dir/target", "x") }));
    put_bytes(computer, "/home/ana/b.zip", raw_zip({ deflated("dangling", "x") }));
    put_bytes(computer, "/home/ana/c.zip", raw_zip({ deflated("file", "x") }));

    // -o allows replacing files, but not passing through a linked directory.
    EXPECT_EQ(run_line(computer, "unzip -oq a.zip -d in"),
        (Outcome { "", "unzip: dir/target: refusing to extract through the symbolic link /home/ana/in/dir\n", 1 }));
    // A dangling link counts as an existing file. Looking at its target instead would find
    // nothing, and the write would create /home/ana/outside/new.
    EXPECT_EQ(run_line(computer, "unzip -q b.zip -d in"),
        (Outcome { "", "unzip: dangling already exists; use -o to overwrite\n", 1 }));
    EXPECT_FALSE(exists(computer, "/home/ana/outside/new"));
    // With -o the link itself is replaced by a regular file, and the file it pointed at keeps its
    // text.
    EXPECT_EQ(run_line(computer, "unzip -oq c.zip -d in"), (Outcome { "", "", 0 }));
    EXPECT_EQ(text_of(computer, "/home/ana/outside/target"), "keep");
    EXPECT_EQ(text_of(computer, "/home/ana/in/file"), "x");
}

TEST(Unzip, ExpansionIsBoundedPerArchive)
{
    // Two entries sharing one stream that expands to 160 MiB: each alone is
    // within the bound, both together are not.
    auto state = HV_MUST(zlib::deflate::State::create(9, -15, 8, zlib::deflate::Z_DEFAULT_STRATEGY, false));
    Bytes zeros(1 << 20, 0);
    // A sync flush ends the piece on a byte boundary without a final block, so copies of it can be
    // joined into one longer stream.
    auto piece = HV_MUST(state.deflate(zeros, 1 << 20, zlib::deflate::Z_SYNC_FLUSH)).output;
    RawEntry big { "big", 8, {}, 0, 0 };
    // 160 copies of 1 MiB of zeros; compressing one piece and repeating it is much less work than
    // compressing the whole.
    for (int i = 0; i < 160; ++i)
        big.stored.insert(big.stored.end(), piece.begin(), piece.end());
    // These two bytes are an empty final block, which closes the stream.
    big.stored.push_back(0x03);
    big.stored.push_back(0x00);
    big.size = 160u << 20;
    // The crc covers the full 160 MiB, so the entry is valid by itself and the limit is the one
    // thing left to fail.
    big.crc = zlib::crc32(0, Bytes(big.size, 0));
    RawEntry again = big;
    again.name = "again";

    auto computer = machine();
    put_bytes(computer, "/home/ana/a.zip", raw_zip({ big, again }));
    // The error names the second entry, because the first has already used up part of the shared
    // bound. Nothing is written, since expansion of the whole archive comes before extraction.
    EXPECT_EQ(run_line(computer, "unzip -q a.zip"),
        (Outcome { "", "unzip: a.zip: again: " + zlib::output_limit_message(zlib::default_max_output) + "\n", 1 }));
    EXPECT_FALSE(exists(computer, "/home/ana/big"));
    // A listing expands nothing, so the bound does not apply.
    EXPECT_EQ(run_line(computer, "unzip -l a.zip").code, 0);
}

// The end record counts entries in 16 bits: one entry more than it holds is
// refused, with nothing written, instead of an archive whose count has wrapped.
TEST(Zip, EntryCountWithinTheFormat)
{
    auto computer = machine();
    ASSERT_TRUE(computer.vfs.mkdir_all("/home/ana/d", "ana", 0));
    // Starts at 1 to leave one entry for the directory itself: 65,534 + 1 = 65,535.
    for (std::size_t i = 1; i < max_zip_entries; ++i)
        put_file(computer, "/home/ana/d/" + std::to_string(i), "");
    // The directory and 65,534 files: as many entries as the format holds.
    ASSERT_EQ(run_line(computer, "zip -q -r full.zip d"), (Outcome { "", "", 0 }));
    Bytes archive = HV_MUST(computer.vfs.read("/home/ana/full.zip"));
    // The total count is at byte 10 of the 22-byte end record, which is 12 bytes before the end.
    EXPECT_EQ(u16_at(archive, archive.size() - 12), max_zip_entries);
    EXPECT_EQ(HV_MUST(read_zip(archive, ZipRead::ListOnly, zlib::default_max_output)).size(), max_zip_entries);

    // Makes 65,536 entries, a count that would wrap to 0 in 16 bits.
    put_file(computer, "/home/ana/d/one-more", "");
    EXPECT_EQ(run_line(computer, "zip -q -r over.zip d"),
        (Outcome { "", "zip: over.zip: too many entries (a zip archive holds at most 65535)\n", 1 }));
    EXPECT_FALSE(exists(computer, "/home/ana/over.zip"));
}

// An archive past the largest file is refused while its entries are gathered.
TEST(Zip, ArchiveSizeWithinTheLargestFile)
{
    auto computer = machine();
    // Half the limit is 134217728 bytes. Two stored copies reach the limit exactly, and the
    // headers take the archive past it, while one copy with its headers fits. The test depends on
    // zip storing the data, as this run of one byte would otherwise shrink to almost nothing.
    ASSERT_TRUE(computer.vfs.write_inner("/home/ana/big", Bytes(computer::max_file_size / 2, 'x'), "ana", 0));
    EXPECT_EQ(run_line(computer, "zip -q two.zip big big"),
        (Outcome { "",
            "zip: two.zip: file too large: /home/ana/two.zip (this world holds files of at most 268435456 bytes)\n",
            1 }));
    EXPECT_FALSE(exists(computer, "/home/ana/two.zip"));
    EXPECT_EQ(run_line(computer, "zip -q one.zip big").code, 0);
}

// Checks our format code against independent programs in both directions. It is skipped on a host
// without zip and unzip.
TEST(ZipPeer, TheMachinesUnzipReadsOursAndOursReadsItsZip)
{
    if (!testing::have_tool("zip") || !testing::have_tool("unzip"))
        GTEST_SKIP() << "no zip or unzip on this machine";
    HostDir dir;
    Bytes data = testing::sample_bytes(90'000, 11);

    auto computer = machine();
    (void)computer.vfs.mkdir_all("/home/ana/d/sub", "ana", 0);
    (void)computer.vfs.write_inner("/home/ana/d/sub/data.bin", data, "ana", 0);
    put_file(computer, "/home/ana/d/small.txt", "small");
    ASSERT_EQ(run_line(computer, "zip -rq ours d").code, 0);
    dir.write("ours.zip", HV_MUST(computer.vfs.read("/home/ana/ours.zip")));
    // The -t run makes the host verify the stored checksums before it extracts.
    ASSERT_EQ(dir.run("unzip -tq ours.zip && unzip -q ours.zip -d x"), 0);
    EXPECT_EQ(dir.read("x/d/sub/data.bin"), data);
    EXPECT_EQ(to_string(dir.read("x/d/small.txt")), "small");

    // The peer's archive, deflated, with a stored entry too.
    dir.write("theirs/d/data.bin", data);
    dir.write("theirs/d/tiny", bytes_of("t"));
    // The second command adds d/tiny again with compression off, replacing its first entry, so one
    // archive holds both methods.
    ASSERT_EQ(dir.run("cd theirs && zip -qr ../theirs.zip d && zip -q0 ../theirs.zip d/tiny"), 0);
    put_bytes(computer, "/home/ana/theirs.zip", dir.read("theirs.zip"));
    auto outcome = run_line(computer, "unzip theirs.zip -d y");
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    // Looks for single lines and not the whole output, since the order of entries is up to the
    // host's zip. Deflated entries are reported as inflating and stored ones as extracting.
    EXPECT_NE(outcome.out.find("   inflating: d/data.bin\n"), std::string::npos);
    EXPECT_NE(outcome.out.find("  extracting: d/tiny\n"), std::string::npos);
    EXPECT_EQ(HV_MUST(computer.vfs.read("/home/ana/y/d/data.bin")), data);
    EXPECT_EQ(text_of(computer, "/home/ana/y/d/tiny"), "t");
}

} // namespace
} // namespace hv::commands::archive
