/*
 * Checks the ustar writer and reader against fixed byte offsets and against each other. Helpers
 * build a Member in memory, write_tar turns a span of members into bytes, and the tests either
 * compare slices of those bytes with literal header fields or hand them to read_tar and compare
 * the members that come back. Damaged input is made by cutting or overwriting a good archive, and
 * failures are matched by their exact message. The tests share no state.
 */
#include "hv/commands/archive/tar_format.hpp"

#include <gtest/gtest.h>

#include "hv/base/try.hpp"

namespace hv::commands::archive {
namespace {

// Keeps zero bytes, so an expected string that contains them needs an explicit length. The caller
// must keep offset + width within bytes.
std::string field(const Bytes& bytes, std::size_t offset, std::size_t width)
{
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
        bytes.begin() + static_cast<std::ptrdiff_t>(offset + width));
}

// size is taken from data, so the two agree when whole members are compared after a round trip.
Member file(std::string name, std::string_view data, std::string owner = "alice")
{
    Member member;
    member.name = std::move(name);
    member.uname = owner;
    member.gname = "staff";
    member.data = to_bytes(data);
    member.size = data.size();
    member.mtime = 1789635600;
    member.mode = 0644;
    member.typeflag = '0';
    return member;
}

std::string message_of(const std::expected<Bytes, Fail>& result)
{
    return result ? std::string("<ok>") : result.error().message;
}

// One header block, one data block for the 5 bytes and two zero end blocks make 4 * 512 = 2048.
// Numbers are zero-padded octal: the id 1000 appears as 0001750 and the time 1789635600 as
// 15252726020.
TEST(TarFormat, HeaderFieldsOfOneFile)
{
    Member member = file("notes.txt", "hello");
    Bytes bytes = HV_MUST(write_tar(std::span(&member, 1)));
    ASSERT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(field(bytes, 0, 10), std::string("notes.txt\0", 10));
    EXPECT_EQ(field(bytes, 100, 8), std::string("0000644\0", 8));
    EXPECT_EQ(field(bytes, 108, 8), std::string("0001750\0", 8));
    EXPECT_EQ(field(bytes, 116, 8), std::string("0001750\0", 8));
    EXPECT_EQ(field(bytes, 124, 12), std::string("00000000005\0", 12));
    EXPECT_EQ(field(bytes, 136, 12), std::string("15252726020\0", 12));
    EXPECT_EQ(bytes[156], '0');
    // The literal is in two parts because "\000" would be read as a single octal escape and lose
    // the two digits.
    EXPECT_EQ(field(bytes, 257, 8), std::string("ustar\0" "00", 8));
    EXPECT_EQ(field(bytes, 265, 6), std::string("alice\0", 6));
    EXPECT_EQ(field(bytes, 297, 6), std::string("staff\0", 6));
    EXPECT_EQ(field(bytes, 329, 16), std::string("0000000\0" "0000000\0", 16));
    EXPECT_EQ(field(bytes, 512, 5), "hello");
    // The data ends at 512 + 5 = 517; what follows is padding and the end blocks.
    EXPECT_TRUE(std::all_of(bytes.begin() + 517, bytes.end(), [](std::uint8_t b) { return b == 0; }));

    // The checksum: six octal digits, a zero byte and a space, over the block
    // with its own field as spaces.
    unsigned sum = 0;
    for (std::size_t i = 0; i < 512; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : bytes[i];
    // The sum is at most 512 * 255 = 130560, which fits six octal digits.
    char expected[9];
    std::snprintf(expected, sizeof expected, "%06o", sum);
    EXPECT_EQ(field(bytes, 148, 8), std::string(expected, 6) + std::string("\0 ", 2));

    // The owner name decides the ids: root gives 0 for both, where alice gave 1000.
    Member root = file("notes.txt", "hello", "root");
    Bytes owned = HV_MUST(write_tar(std::span(&root, 1)));
    EXPECT_EQ(field(owned, 108, 16), std::string("0000000\0" "0000000\0", 16));
}

// Data is padded to whole blocks, and empty data takes no block. For 513 bytes: 512 header + 1024
// data + 1024 end = 2560. With no members, just the 1024 zero bytes remain.
TEST(TarFormat, SizesAndPadding)
{
    struct Case {
        std::size_t data;
        std::size_t archive;
    };
    constexpr Case cases[] = { { 0, 1536 }, { 1, 2048 }, { 511, 2048 }, { 512, 2048 }, { 513, 2560 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        Member member = file("f", std::string(c.data, 'x'));
        EXPECT_EQ(HV_MUST(write_tar(std::span(&member, 1))).size(), c.archive);
    }
    EXPECT_EQ(HV_MUST(write_tar({})), Bytes(1024, 0));
}

// The name field holds 100 bytes. A longer name is split at a slash, with the front part in the
// prefix field at 345; "d/" plus 99 letters is 101 bytes and splits into "d" and the 99 letters.
TEST(TarFormat, LongNamesSplitOrFail)
{
    std::string letters99(99, 'n');
    Member split = file("d/" + letters99, "");
    Bytes bytes = HV_MUST(write_tar(std::span(&split, 1)));
    EXPECT_EQ(field(bytes, 0, 100), letters99 + std::string(1, '\0'));
    EXPECT_EQ(field(bytes, 345, 2), std::string("d\0", 2));

    // Splitting at the first slash would leave 100 letters and a slash, 101 bytes, so the split
    // falls on the last slash. The name field is then empty, and the reader must still put the
    // trailing slash back.
    Member directory = file("d/" + std::string(100, 'n') + "/", "");
    directory.typeflag = '5';
    Bytes dir_bytes = HV_MUST(write_tar(std::span(&directory, 1)));
    EXPECT_EQ(dir_bytes[0], 0);
    EXPECT_EQ(field(dir_bytes, 345, 102), "d/" + std::string(100, 'n'));
    EXPECT_EQ(HV_MUST(read_tar(dir_bytes))[0].name, directory.name);

    struct Case {
        std::string name;
        std::string linkname;
        std::uint64_t size;
        std::string message;
    };
    // The first name has no slash to split at. The second has one, but its 160 bytes in front
    // exceed the 155-byte prefix. A link target has no prefix field, so 101 bytes cannot fit.
    const Case cases[] = {
        { std::string(101, 'a'), "", 0, "tar: " + std::string(101, 'a') + ": file name is too long for the ustar format" },
        { std::string(160, 'b') + "/" + std::string(39, 'c'), "", 0,
            "tar: " + std::string(160, 'b') + "/" + std::string(39, 'c') + ": file name is too long for the ustar format" },
        { "l", std::string(101, 't'), 0, "tar: l: link target is too long for the ustar format" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Member member = file(c.name, "");
        member.linkname = c.linkname;
        EXPECT_EQ(message_of(write_tar(std::span(&member, 1))), c.message);
    }
    Member late = file("late", "");
    late.mtime = 8589934592; // one past 11 octal digits
    EXPECT_EQ(message_of(write_tar(std::span(&late, 1))), "tar: 8589934592: value does not fit a ustar 11-digit field");
    // The largest value that fits: 77777777777 in octal.
    late.mtime = 8589934591;
    EXPECT_TRUE(write_tar(std::span(&late, 1)).has_value());
}

// Whole members are compared, so a change to one compared field in either direction fails here.
// The list mixes a directory, a link, files and a second owner.
TEST(TarFormat, ReadsBackWhatItWrites)
{
    std::vector<Member> members = { file("top/", ""), file("top/a.txt", "alpha"), file("top/link", ""),
        file("top/big", std::string(1500, 'z'), "root") };
    members[0].typeflag = '5';
    members[0].mode = 0755;
    members[2].typeflag = '2';
    members[2].linkname = "a.txt";
    members[2].mode = 0777;
    members[3].mtime = 12345;
    EXPECT_EQ(HV_MUST(read_tar(HV_MUST(write_tar(members)))), members);
}

// Less than one block, or a zero block, reads as an empty archive and not as an error.
TEST(TarFormat, ReadingFailuresAndShortInput)
{
    Member member = file("x", "data");
    Bytes good = HV_MUST(write_tar(std::span(&member, 1)));

    EXPECT_TRUE(HV_MUST(read_tar(Bytes(511, 7))).empty());
    EXPECT_TRUE(HV_MUST(read_tar(Bytes(512, 0))).empty());
    // End blocks and padding may be missing.
    EXPECT_EQ(HV_MUST(read_tar(std::span(good).first(516))).size(), 1u);

    // message_of takes the writer's result type, so reading needs its own version.
    auto reading = [](const Bytes& bytes) {
        auto result = read_tar(bytes);
        return result ? std::string("<ok>") : result.error().message;
    };
    // The header promises 4 data bytes and 514 - 512 = 2 are present. The cut at 516 above keeps
    // the data whole and so is accepted.
    Bytes truncated(good.begin(), good.begin() + 514);
    EXPECT_EQ(reading(truncated), "tar: Unexpected EOF in archive");
    Bytes blank_sum = good;
    std::fill(blank_sum.begin() + 148, blank_sum.begin() + 156, ' ');
    EXPECT_EQ(reading(blank_sum), "tar: This does not look like a tar archive");
    EXPECT_EQ(reading(Bytes(600, 'x')), "tar: This does not look like a tar archive");

    // Types other than files, directories and links are refused by name.
    struct Case {
        char type;
        std::string shown;
    };
    // The writer passes these types through; the refusal comes from the reader. An unprintable
    // type is shown as a three-digit octal escape.
    const Case cases[] = { { '1', "1" }, { '\1', "\\001" }, { '3', "3" }, { 'x', "x" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Member odd = file("odd", "");
        odd.typeflag = c.type;
        EXPECT_EQ(reading(HV_MUST(write_tar(std::span(&odd, 1)))),
            "tar: odd: Unsupported entry type '" + c.shown + "'; refusing rather than dropping it");
    }
    // Old-style and contiguous files read as files.
    for (char type : { '\0', '7' }) {
        Member plain = file("plain", "p");
        plain.typeflag = type;
        EXPECT_EQ(HV_MUST(read_tar(HV_MUST(write_tar(std::span(&plain, 1)))))[0].typeflag, '0');
    }
}

TEST(TarFormat, LongNameEntriesNameTheNextMember)
{
    // The name carries a closing zero byte, 14 + 1 = 15, and the link target below has none; both
    // forms must read the same.
    Member long_name = file("././@LongLink", std::string("very/long/name\0", 15));
    long_name.typeflag = 'L';
    Member long_link = file("././@LongLink", "far/target");
    long_link.typeflag = 'K';
    Member link = file("short", "");
    link.typeflag = '2';
    link.linkname = "near";
    Member after = file("after", "");
    std::vector<Member> members = { long_name, long_link, link, after };
    // Four entries give two members: the L and K entries are used up by the link after them. The
    // last member keeps its own name and an empty target, so nothing carries over.
    auto read = HV_MUST(read_tar(HV_MUST(write_tar(members))));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "very/long/name");
    EXPECT_EQ(read[0].linkname, "far/target");
    EXPECT_EQ(read[1].name, "after");
    EXPECT_EQ(read[1].linkname, "");
}

// Empty and "." parts are dropped, as are leading and trailing slashes, while ".." is kept. A path
// with nothing left gives "", which the commands refuse as a member name.
TEST(TarFormat, MemberNames)
{
    struct Case {
        const char* operand;
        const char* name;
    };
    constexpr Case cases[] = { { "a//b/./c/", "a/b/c" }, { "../up", "../up" }, { "./", "" }, { "/", "" }, { ".", "" },
        { "/a/./b//c/", "a/b/c" }, { "/etc/hosts", "etc/hosts" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operand);
        EXPECT_EQ(member_name(c.operand), c.name);
    }
}

} // namespace
} // namespace hv::commands::archive
