/*
 * Runs the tar command line on a simulated computer and compares its output, error text and exit
 * code, then looks at the resulting files or archive. Archives come from the command itself or
 * from put_archive, which writes hand-built members through write_tar, so extraction also meets
 * members that a normal create run would not produce. The last test exchanges archives with the
 * host's own tar in a real directory. Times in the simulated world are microseconds from
 * 1789635600, while members hold whole seconds since 1970. Most tests build their own computer,
 * and steps within a test may depend on files left by earlier steps.
 */
#include "hv/commands/archive/tar.hpp"

#include <gtest/gtest.h>

#include "hv/base/try.hpp"
#include "hv/commands/testing/archive_fixture.hpp"
#include "hv/zlib/buffer.hpp"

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

// ana's home with docs/{a.txt, b.txt, b/c.txt}.
Computer with_docs()
{
    auto computer = machine();
    (void)computer.vfs.mkdir_all("/home/ana/docs/b", "ana", 0);
    put_file(computer, "/home/ana/docs/a.txt", "alpha");
    put_file(computer, "/home/ana/docs/b.txt", "beta");
    put_file(computer, "/home/ana/docs/b/c.txt", "gamma");
    return computer;
}

// Reads the archive with the format reader and not through the command, so create is checked
// without relying on list or extract.
std::vector<Member> members_of(const Computer& computer, std::string_view path)
{
    return HV_MUST(read_tar(HV_MUST(computer.vfs.read(path))));
}

void put_archive(Computer& computer, std::string_view path, const std::vector<Member>& members)
{
    (void)computer.vfs.write_inner(path, HV_MUST(write_tar(members)), "ana", 0);
}

// The owner is alice although extraction runs as ana, which lets tests tell the archived owner
// from the one given to extracted files. typeflag keeps its default, which lists as a regular
// file.
Member file_member(std::string name, std::string_view data, std::uint16_t mode = 0644)
{
    Member member;
    member.name = std::move(name);
    member.uname = "alice";
    member.gname = "staff";
    member.data = bytes_of(data);
    member.size = data.size();
    member.mtime = 1789635600;
    member.mode = mode;
    return member;
}

// The name should end in a slash, as create writes it; listings print the name as stored.
Member dir_member(std::string name, std::uint16_t mode = 0755)
{
    Member member = file_member(std::move(name), "", mode);
    member.typeflag = '5';
    return member;
}

Member link_member(std::string name, std::string target)
{
    Member member = file_member(std::move(name), "", 0777);
    member.typeflag = '2';
    member.linkname = std::move(target);
    return member;
}

// Entries are ordered by comparing whole paths as bytes. '.' is 0x2E and '/' is 0x2F, so
// docs/b.txt comes between the directory docs/b and its file docs/b/c.txt.
TEST(Tar, CreateWalksTreesInPathOrder)
{
    auto computer = with_docs();
    // The last argument is the time of the run, in microseconds. The members still show
    // 1789635600, the files' own time, and not a time three seconds later.
    auto outcome = run_line(computer, "tar -cvf a.tar docs", 3'000'000);
    EXPECT_EQ(outcome, (Outcome { "docs/\ndocs/a.txt\ndocs/b/\ndocs/b.txt\ndocs/b/c.txt\n", "", 0 }));
    auto members = members_of(computer, "/home/ana/a.tar");
    ASSERT_EQ(members.size(), 5u);
    EXPECT_EQ(members[0].typeflag, '5');
    EXPECT_EQ(members[4].name, "docs/b/c.txt");
    EXPECT_EQ(to_string(members[4].data), "gamma");
    EXPECT_EQ(members[4].uname, "ana");
    EXPECT_EQ(members[4].mode, 0644);
    EXPECT_EQ(members[4].mtime, 1789635600u);
    EXPECT_EQ(run_line(computer, "tar -tf a.tar"), (Outcome { "docs/\ndocs/a.txt\ndocs/b/\ndocs/b.txt\ndocs/b/c.txt\n", "", 0 }));
}

// A leading slash is removed from the member name, and a link is archived as a link with its
// target text, so a missing target does no harm.
TEST(Tar, CreateNamesAndBaseDirectory)
{
    auto computer = machine();
    (void)computer.vfs.mkdir_all("/etc", "root", 0);
    put_file(computer, "/etc/hosts", "127.0.0.1 localhost\n");
    (void)computer.vfs.mkdir_all("/srv/www", "ana", 0);
    put_file(computer, "/srv/www/index.html", "<p>");
    (void)computer.vfs.symlink_as("nowhere", "/home/ana/dangling", "ana", 0);

    EXPECT_EQ(run_line(computer, "tar -cf a.tar /etc/hosts dangling").code, 0);
    auto members = members_of(computer, "/home/ana/a.tar");
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].name, "etc/hosts");
    EXPECT_EQ(members[1].typeflag, '2');
    EXPECT_EQ(members[1].linkname, "nowhere");

    EXPECT_EQ(run_line(computer, "tar -cf b.tar -C /srv www").code, 0);
    EXPECT_EQ(run_line(computer, "tar -tf b.tar"), (Outcome { "www/\nwww/index.html\n", "", 0 }));
}

// Bad usage ends with code 2, and a problem with a file or directory with code 1. In these cases
// no archive may be left behind, even where a good operand such as docs comes before a missing
// one.
TEST(Tar, RefusalsBeforeAnyWork)
{
    auto computer = with_docs();
    // Mode 0200 lets the owner write but not read.
    put_file(computer, "/home/ana/secret", "s", 0200);
    put_file(computer, "/home/ana/plain", "just text");
    put_file(computer, "/home/ana/empty", "");
    struct Case {
        const char* line;
        Outcome expected;
    };
    // A first word without a dash is an operand and not a bundle of options, so "cvf" selects no
    // mode. The strip counts are checked before the archive is opened, since a.tar does not exist
    // and yet the number is reported; 18446744073709551616 is 2 to the 64th, one past a 64-bit
    // count. The text in plain is shorter than one 512-byte block, so without -z it lists as an
    // empty archive.
    const Case cases[] = {
        { "tar -cf a.tar", { "", "tar: cowardly refusing to create an empty archive\n", 2 } },
        { "tar -c -x -f a.tar docs", { "", "tar: exactly one of -c, -x or -t must be given\n", 2 } },
        { "tar docs", { "", "tar: exactly one of -c, -x or -t must be given\n", 2 } },
        { "tar cvf a.tar docs", { "", "tar: exactly one of -c, -x or -t must be given\n", 2 } },
        { "tar -c docs", { "", "tar: -f ARCHIVE is required: this world has no default tape device\n", 2 } },
        { "tar -cf - docs", { "", "tar: -f -: reading or writing the archive on a pipe is not supported\n", 2 } },
        { "tar -xf a.tar --strip-components=-1", { "", "tar: --strip-components=-1: invalid number\n", 2 } },
        { "tar -xf a.tar --strip-components=", { "", "tar: --strip-components=: invalid number\n", 2 } },
        { "tar -xf a.tar --strip-components=18446744073709551616",
            { "", "tar: --strip-components=18446744073709551616: invalid number\n", 2 } },
        { "tar -cf a.tar -C /nowhere docs", { "", "tar: /nowhere: Cannot chdir: No such file or directory\n", 1 } },
        { "tar -cf a.tar ./", { "", "tar: ./: not a valid member name\n", 2 } },
        { "tar -cf a.tar docs missing", { "", "tar: missing: Cannot stat: No such file or directory\n", 1 } },
        { "tar -cf a.tar secret", { "", "tar: secret: Cannot read: permission denied: /home/ana/secret\n", 1 } },
        { "tar -tf nothing.tar", { "", "tar: nothing.tar: Cannot open: No such file or directory\n", 1 } },
        { "tar -tzf plain", { "", "tar: plain: not in gzip format\n", 1 } },
        { "tar -tf plain", { "", "", 0 } },
        { "tar -tf empty", { "", "", 0 } },
        { "tar -cq", { "", "tar: invalid option -- 'q'\nUsage: tar [OPTION]... [FILE]...\n", 2 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_line(computer, c.line), c.expected);
        // Checked after each case, because the cases share one computer and a leftover a.tar would
        // change the later ones.
        EXPECT_FALSE(exists(computer, "/home/ana/a.tar"));
    }
}

// Sizes are right-aligned to the widest one in the archive, here 1234. Mode 01755 shows the sticky
// bit as a final t.
TEST(Tar, ListsLongLines)
{
    auto computer = machine();
    std::vector<Member> members = { file_member("big", std::string(1234, 'b')), file_member("small", "12345"),
        link_member("ln", "big"), dir_member("d/", 01755) };
    // 400 days after 2026-09-17 is 2027-10-22, and 09:00 plus 13:07:59 is 22:07:59. The seconds
    // are cut off, not rounded.
    members[1].mtime = 1789635600 + 86400 * 400 + 3600 * 13 + 60 * 7 + 59;
    members[2].mtime = 5; // before the epoch: shown as the epoch
    put_archive(computer, "/home/ana/a.tar", members);
    EXPECT_EQ(run_line(computer, "tar -tvf a.tar"),
        (Outcome { "-rw-r--r-- alice/staff 1234 2026-09-17 09:00 big\n"
                   "-rw-r--r-- alice/staff    5 2027-10-22 22:07 small\n"
                   "lrwxrwxrwx alice/staff    0 2026-09-17 09:00 ln -> big\n"
                   "drwxr-xr-t alice/staff    0 2026-09-17 09:00 d/\n",
            "", 0 }));
}

// Both runs happen at the same simulated time and pack the same tree, so the files must match byte
// for byte although the archive names and option spellings differ.
TEST(Tar, RoundTripWithGzipIsDeterministic)
{
    auto computer = with_docs();
    (void)computer.vfs.write_inner("/home/ana/docs/noise", testing::sample_bytes(4000, 5), "ana", 0);
    ASSERT_EQ(run_line(computer, "tar -czf one.tgz docs", 42'000'000).code, 0);
    ASSERT_EQ(run_line(computer, "tar --create --gzip --file=two.tgz docs", 42'000'000).code, 0);
    Bytes one = HV_MUST(computer.vfs.read("/home/ana/one.tgz"));
    EXPECT_EQ(one, HV_MUST(computer.vfs.read("/home/ana/two.tgz")));
    // The gzip time is that of the run: 1789635600 + 42 seconds.
    const Bytes header = { 0x1F, 0x8B, 0x08, 0x00, 0x3A, 0xAC, 0xAB, 0x6A, 0x00, 0x03 }; // time 1789635642
    EXPECT_EQ(Bytes(one.begin(), one.begin() + 10), header);

    // Compression is not detected without -z. The error also needs at least 512 bytes of input,
    // since anything shorter would list as empty.
    EXPECT_EQ(run_line(computer, "tar -tf one.tgz"), (Outcome { "", "tar: This does not look like a tar archive\n", 1 }));
    // The directory copy does not exist yet; extraction creates it.
    EXPECT_EQ(run_line(computer, "tar -xzf one.tgz -C copy").code, 0);
    EXPECT_EQ(text_of(computer, "/home/ana/copy/docs/b/c.txt"), "gamma");
    EXPECT_EQ(text_of(computer, "/home/ana/copy/docs/a.txt"), "alpha");
}

// Stripping one part from top/ leaves nothing, so that member is skipped and not listed. The line
// for the file shows its name as archived, before stripping. A plus sign in the count is accepted.
TEST(Tar, ExtractStripsAndListsRawNames)
{
    auto computer = machine();
    put_archive(computer, "/home/ana/a.tar", { dir_member("top/"), file_member("top/f.txt", "eff", 0600) });
    EXPECT_EQ(run_line(computer, "tar -xvf a.tar --strip-components=+1 -C out", 9'000'000),
        (Outcome { "top/f.txt\n", "", 0 }));
    EXPECT_EQ(text_of(computer, "/home/ana/out/f.txt"), "eff");
    EXPECT_FALSE(exists(computer, "/home/ana/out/top"));
    auto metadata = HV_MUST(computer.vfs.metadata("/home/ana/out/f.txt", false));
    EXPECT_EQ(metadata.mode, 0600);
    // 1789635600 in the archive is time 0 in this world. The archived time wins over the run's own
    // 9 seconds, while the owner is the user who extracts.
    EXPECT_EQ(metadata.modified, 0u);
    EXPECT_EQ(metadata.owner, "ana");

    EXPECT_EQ(run_line(computer, "tar -xvf a.tar"), (Outcome { "top/\ntop/f.txt\n", "", 0 }));
    EXPECT_EQ(text_of(computer, "/home/ana/top/f.txt"), "eff");
}

// The directory comes first with mode 0555. If that mode were set at once, ana could not create
// ro/inside, so extraction must hold it back until the members are written.
TEST(Tar, ReadOnlyDirectoriesGetTheirModeLast)
{
    auto computer = machine();
    Member late = dir_member("ro/", 0555);
    late.mtime = 1789635600 + 60;
    put_archive(computer, "/home/ana/a.tar", { late, file_member("ro/inside", "in") });
    EXPECT_EQ(run_line(computer, "tar -xf a.tar"), (Outcome { "", "", 0 }));
    EXPECT_EQ(text_of(computer, "/home/ana/ro/inside"), "in");
    auto metadata = HV_MUST(computer.vfs.metadata("/home/ana/ro", false));
    EXPECT_EQ(metadata.mode, 0555);
    // 60 seconds after the start of the world's time. It must survive the later write inside the
    // directory.
    EXPECT_EQ(metadata.modified, 60'000'000u);
}

// Members are handled in order, so the good member before the bad one must be on disk when the
// command fails with code 1.
TEST(Tar, ExtractionStaysInsideTheBase)
{
    struct Case {
        const char* label;
        std::vector<Member> members;
        std::string err;
    };
    // Backslashes count as separators, so the third name is refused for its '..' as well. In the
    // link cases the link itself is extracted; passing through it is what fails, also for a
    // directory member at the very place of the link.
    const Case cases[] = {
        { "dot-dot", { file_member("first", "1"), file_member("../evil", "x") },
            "tar: ../evil: Contains '..'; member not extracted\n" },
        { "dot-dot inside", { file_member("first", "1"), file_member("a/../../evil", "x") },
            "tar: a/../../evil: Contains '..'; member not extracted\n" },
        { "backslashes", { file_member("first", "1"), file_member("..\\..\\evil", "x") },
            "tar: ..\\..\\evil: Contains '..'; member not extracted\n" },
        { "drive letter", { file_member("first", "1"), file_member("c:/evil", "x") },
            "tar: c:/evil: Contains a drive letter; member not extracted\n" },
        { "link then file", { file_member("first", "1"), link_member("up", "/home/ana"), file_member("up/evil", "x") },
            "tar: up/evil: Cannot extract through the symbolic link /home/ana/in/up\n" },
        { "link then directory", { file_member("first", "1"), link_member("up", "/home/ana"), dir_member("up/") },
            "tar: up: Cannot extract through the symbolic link /home/ana/in/up\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh computer for each case, so that a link or file from one cannot affect the next.
        auto computer = machine();
        put_archive(computer, "/home/ana/a.tar", c.members);
        EXPECT_EQ(run_line(computer, "tar -xf a.tar -C in"), (Outcome { "", c.err, 1 }));
        EXPECT_EQ(text_of(computer, "/home/ana/in/first"), "1");
        // From /home/ana/in, "../evil" leads to /home/ana/evil, as do "a/../../evil" and up/evil
        // through the link.
        EXPECT_FALSE(exists(computer, "/home/ana/evil"));
        EXPECT_FALSE(exists(computer, "/evil"));
    }

    // Leading slashes (and backslashes) are dropped: the member lands inside.
    auto computer = machine();
    put_archive(computer, "/home/ana/a.tar", { file_member("/abs", "a"), file_member("\\back\\slash", "b") });
    EXPECT_EQ(run_line(computer, "tar -xf a.tar -C in"), (Outcome { "", "", 0 }));
    EXPECT_EQ(text_of(computer, "/home/ana/in/abs"), "a");
    EXPECT_EQ(text_of(computer, "/home/ana/in/back/slash"), "b");
}

// The links are in place before extraction, so these checks cannot depend on links the archive
// itself brought.
TEST(Tar, ExtractionNeverWritesThroughALinkInTheDestination)
{
    auto computer = machine();
    (void)computer.vfs.mkdir_all("/home/ana/in", "ana", 0);
    (void)computer.vfs.mkdir_all("/home/ana/outside", "ana", 0);
    put_file(computer, "/home/ana/outside/target", "keep");
    (void)computer.vfs.symlink_as("/home/ana/outside", "/home/ana/in/dir", "ana", 0);
    (void)computer.vfs.symlink_as("/home/ana/outside/target", "/home/ana/in/file", "ana", 0);

    // A file member replaces the link itself, not the file it points at.
    put_archive(computer, "/home/ana/a.tar", { file_member("file", "new") });
    EXPECT_EQ(run_line(computer, "tar -xf a.tar -C in"), (Outcome { "", "", 0 }));
    EXPECT_EQ(text_of(computer, "/home/ana/outside/target"), "keep");
    EXPECT_FALSE(HV_MUST(computer.vfs.metadata("/home/ana/in/file", false)).is_symlink);

    // A member below an existing link is refused.
    put_archive(computer, "/home/ana/b.tar", { file_member("dir/target", "new") });
    EXPECT_EQ(run_line(computer, "tar -xf b.tar -C in"),
        (Outcome { "", "tar: dir/target: Cannot extract through the symbolic link /home/ana/in/dir\n", 1 }));
    EXPECT_EQ(text_of(computer, "/home/ana/outside/target"), "keep");

    // A directory whose place a link took later keeps the link's target untouched.
    put_archive(computer, "/home/ana/c.tar", { dir_member("swap/", 0700), link_member("swap", "/home/ana/outside") });
    // The mode 0700 is held back until the end, when swap is already a link. Applying it then by
    // path would change /home/ana/outside, whose 0755 must stay.
    EXPECT_EQ(run_line(computer, "tar -xf c.tar -C in"), (Outcome { "", "", 0 }));
    EXPECT_EQ(HV_MUST(computer.vfs.metadata("/home/ana/outside", false)).mode, 0755);
}

// A file member may replace what is in its place, but not a directory with content. The whole
// command then ends with code 1.
TEST(Tar, MembersInTheWayAndFailures)
{
    auto computer = machine();
    (void)computer.vfs.mkdir_all("/home/ana/in/full", "ana", 0);
    put_file(computer, "/home/ana/in/full/x", "x");
    put_archive(computer, "/home/ana/a.tar", { file_member("full", "f") });
    EXPECT_EQ(run_line(computer, "tar -xf a.tar -C in"),
        (Outcome { "", "tar: full: Cannot unlink: directory not empty: /home/ana/in/full\n", 1 }));

    (void)computer.vfs.mkdir_all("/locked", "root", 0);
    // The destination is created on the way to the first member, which is why the error carries
    // that member's name.
    EXPECT_EQ(run_line(computer, "tar -xf a.tar -C /locked/sub"),
        (Outcome { "", "tar: full: Cannot mkdir: permission denied: /locked\n", 1 }));
}

// Runs against real programs in both directions, so an error made alike in our writer and reader
// still shows up. Without tar and gzip on the host, the test is skipped.
TEST(TarPeer, TheMachinesTarReadsOursAndOursReadsItsArchives)
{
    if (!testing::have_tool("tar") || !testing::have_tool("gzip"))
        GTEST_SKIP() << "no tar or gzip on this machine";
    HostDir dir;
    auto computer = with_docs();
    Bytes big = testing::sample_bytes(70'000, 3);
    (void)computer.vfs.write_inner("/home/ana/docs/big.bin", big, "ana", 0);
    // The path is 5 + 90 + 1 + 60 = 156 characters, and 161 with /leaf, so our writer has to use
    // the prefix field.
    std::string deep = "docs/" + std::string(90, 'd') + "/" + std::string(60, 'e');
    (void)computer.vfs.mkdir_all("/home/ana/" + deep, "ana", 0);
    put_file(computer, "/home/ana/" + deep + "/leaf", "leaf");
    (void)computer.vfs.symlink_as("a.txt", "/home/ana/docs/ln", "ana", 0);

    // Ours, plain and compressed, read by the peer.
    ASSERT_EQ(run_line(computer, "tar -cf ours.tar docs && tar -czf ours.tgz docs").code, 0);
    dir.write("ours.tar", HV_MUST(computer.vfs.read("/home/ana/ours.tar")));
    dir.write("ours.tgz", HV_MUST(computer.vfs.read("/home/ana/ours.tgz")));
    // The host's tar does not create the directory given to -C, so it is made first.
    ASSERT_EQ(dir.run("mkdir x y && tar -xf ours.tar -C x && tar -xzf ours.tgz -C y"), 0);
    for (const char* root : { "x", "y" }) {
        SCOPED_TRACE(root);
        EXPECT_EQ(to_string(dir.read(std::string(root) + "/docs/b/c.txt")), "gamma");
        EXPECT_EQ(dir.read(std::string(root) + "/docs/big.bin"), big);
        EXPECT_EQ(to_string(dir.read(std::string(root) + "/" + deep + "/leaf")), "leaf");
        // readlink prints the stored target, which proves that ln arrived as a link and not as a
        // copy of a.txt.
        EXPECT_EQ(dir.run(std::string("test \"$(readlink ") + root + "/docs/ln)\" = a.txt"), 0);
    }

    // The peer's, in its own default format (long names as extra entries) and as
    // ustar, read by ours.
    dir.write("theirs/docs/big.bin", big);
    // 5 + 120 + 1 + 100 = 226 characters, more than the 100-byte name field can hold alone.
    dir.write("theirs/docs/" + std::string(120, 'n') + "/" + std::string(100, 'm'), bytes_of("long"));
    ASSERT_EQ(dir.run("cd theirs && tar -cf ../native.tar docs && tar -czf ../native.tgz docs"), 0);
    ASSERT_EQ(dir.run("cd theirs && tar --format=ustar -cf ../ustar.tar docs/big.bin"), 0);
    (void)computer.vfs.write_inner("/home/ana/native.tar", dir.read("native.tar"), "ana", 0);
    (void)computer.vfs.write_inner("/home/ana/native.tgz", dir.read("native.tgz"), "ana", 0);
    (void)computer.vfs.write_inner("/home/ana/ustar.tar", dir.read("ustar.tar"), "ana", 0);
    // Each archive goes to its own directory, so one good extraction cannot hide a bad one.
    ASSERT_EQ(run_line(computer, "tar -xf native.tar -C g && tar -xzf native.tgz -C gz && tar -xf ustar.tar -C u"),
        (Outcome { "", "", 0 }));
    EXPECT_EQ(HV_MUST(computer.vfs.read("/home/ana/g/docs/big.bin")), big);
    EXPECT_EQ(HV_MUST(computer.vfs.read("/home/ana/gz/docs/big.bin")), big);
    EXPECT_EQ(HV_MUST(computer.vfs.read("/home/ana/u/docs/big.bin")), big);
    EXPECT_EQ(text_of(computer, "/home/ana/g/docs/" + std::string(120, 'n') + "/" + std::string(100, 'm')), "long");
}

} // namespace
} // namespace hv::commands::archive
