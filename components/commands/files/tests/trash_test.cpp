/*
 * Exercises the trash store directly, without a command line. An item lies in the files directory
 * and a record of the same name plus ".trashinfo" in the info directory holds its original path.
 * Putting a file away creates both, listing reads the records, and restoring or emptying acts on
 * the listed entries. Most cases write records by hand to see that odd or hostile ones are skipped
 * or refused without moving or deleting anything else.
 */
#include <gtest/gtest.h>

#include "files_fixture.hpp"
#include "hv/commands/files/trash.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

constexpr std::string_view files = "/home/ana/.local/share/Trash/files";
constexpr std::string_view info = "/home/ana/.local/share/Trash/info";

Computer home_machine()
{
    Computer computer = machine();
    put_file(computer, "/home/ana/a.txt", "a");
    put_file(computer, "/home/ana/b.txt", "b");
    put_file(computer, "/home/ana/c.txt", "c");
    return computer;
}

TEST(TrashStore, RecordsAndNames)
{
    // Slashes stay readable, the percent sign itself is escaped so that decoding is unambiguous,
    // and é becomes one escape for each of its two UTF-8 bytes.
    EXPECT_EQ(trash::encode("/a b/%+:\xc3\xa9"), "/a%20b/%25%2B%3A%C3%A9");
    EXPECT_EQ(trash::stamp(90'000'000), "2026-09-17T09:01:30");
    // A home of "/" must not produce a double slash.
    EXPECT_EQ(trash::files_dir("/"), "/.local/share/Trash/files");

    Computer computer = home_machine();
    auto& vfs = computer.vfs;
    // Nothing has been put in the trash yet, so the info directory has to be made before records
    // can be written into it.
    ASSERT_TRUE(vfs.mkdir_all(info, "ana", 0));
    (void)vfs.write_inner(std::string(info) + "/a.txt.trashinfo", bytes_of("[Trash Info]\r\nPath=/a%2Fb%zz%4\r\n"), "ana", 0);
    (void)vfs.write_inner(std::string(info) + "/nopath.trashinfo", bytes_of("[Trash Info]\nDeletionDate=x\n"), "ana", 0);
    (void)vfs.write_inner(std::string(info) + "/.trashinfo", bytes_of("Path=/e\nDeletionDate=  d  \nPath=/f\n"), "ana", 0);
    (void)vfs.write_inner(std::string(info) + "/other", bytes_of("Path=/o\n"), "ana", 0);
    auto entries = trash::list(vfs, "/home/ana/");
    // Of four records one counts: nopath has no path, ".trashinfo" leaves an empty name and
    // "other" lacks the suffix. In the remaining one the carriage return is dropped and %2F
    // becomes a slash, while the malformed %zz and %4 stay as they are. Its item need not exist to
    // be listed.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (trash::TrashEntry { "a.txt", "/a/b%zz%4", "", std::string(files) + "/a.txt" }));

    // A stray record takes its name; records without a path survive emptying.
    auto name = trash::put(vfs, "ana", "/home/ana", "/home/ana/a.txt", 0);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "a.txt.2");
    EXPECT_EQ(trash::matching(vfs, "/home/ana", "a.txt").size(), 1u);
    EXPECT_EQ(trash::matching(vfs, "/home/ana", "*.txt").size(), 1u);
    // The stray record counts as well as a.txt.2, although no item ever lay behind it.
    EXPECT_EQ(trash::empty(vfs, "ana", "/home/ana"), 2u);
    EXPECT_TRUE(exists(computer, std::string(info) + "/nopath.trashinfo"));
    EXPECT_FALSE(exists(computer, std::string(files) + "/a.txt.2"));
}

TEST(TrashStore, RestoreRefusesUnusableRecordedPaths)
{
    Computer computer = home_machine();
    auto& vfs = computer.vfs;
    ASSERT_TRUE(trash::put(vfs, "ana", "/home/ana", "/home/ana/a.txt", 0));
    const std::string record = std::string(info) + "/a.txt.trashinfo";
    // In turn: a relative path, one with "..", the root, and a place inside the trash itself. The
    // second would land on b.txt, so b.txt is checked afterwards.
    for (std::string_view path : { "relative/x", "/home/ana/../ana/b.txt", "/", "/home/ana/.local/share/Trash/info/a.txt.trashinfo" }) {
        SCOPED_TRACE(std::string(path));
        (void)vfs.write_inner(record, bytes_of("[Trash Info]\nPath=" + trash::encode(path) + "\n"), "ana", 0);
        auto entries = trash::list(vfs, "/home/ana");
        ASSERT_EQ(entries.size(), 1u);
        auto restored = trash::restore(vfs, "ana", "/home/ana", entries[0], true, 0);
        // A refusal leaves the item and its record where they were, which also lets the next round
        // rewrite the same record and try again.
        ASSERT_FALSE(restored);
        EXPECT_EQ(restored.error(), "cannot restore '" + std::string(path) + "': the trash record names an unusable path");
        EXPECT_TRUE(exists(computer, std::string(files) + "/a.txt"));
        EXPECT_TRUE(exists(computer, "/home/ana/b.txt"));
        EXPECT_TRUE(exists(computer, record));
    }
}

// A record's file name decides where its item lies: names that are no single entry of
// the files directory would make the files directory, the trash root or a place
// outside the trash the item.
TEST(TrashStore, RecordNamesThatNameNoSingleItemAreSkippedAndRefused)
{
    Computer computer = home_machine();
    auto& vfs = computer.vfs;
    ASSERT_TRUE(trash::put(vfs, "ana", "/home/ana", "/home/ana/a.txt", 0));
    // Without the suffix these names become "", "." and "..", which joined to the files directory
    // mean that directory itself or its parent.
    for (std::string_view record : { ".trashinfo", "..trashinfo", "...trashinfo" })
        (void)vfs.write_inner(std::string(info) + "/" + std::string(record), bytes_of("Path=/home/ana/moved\n"), "ana", 0);
    auto entries = trash::list(vfs, "/home/ana");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "a.txt");
    EXPECT_TRUE(trash::matching(vfs, "/home/ana", "..").empty());

    // These entries are built by hand and bypass the listing, so restore has to check the name
    // itself.
    for (std::string_view name : { "", ".", "..", "a/b", "../files" }) {
        SCOPED_TRACE(std::string(name));
        trash::TrashEntry entry { std::string(name), "/home/ana/moved", "", std::string(files) + "/" + std::string(name) };
        auto restored = trash::restore(vfs, "ana", "/home/ana", entry, false, 0);
        ASSERT_FALSE(restored);
        EXPECT_EQ(restored.error(), "cannot restore '/home/ana/moved': the trash record names an unusable path");
        EXPECT_FALSE(exists(computer, "/home/ana/moved"));
    }

    // Emptying takes the one real item and leaves the store's folders in place.
    EXPECT_EQ(trash::empty(vfs, "ana", "/home/ana"), 1u);
    EXPECT_TRUE(exists(computer, std::string(files)));
    EXPECT_TRUE(exists(computer, std::string(info) + "/...trashinfo"));
}

TEST(TrashStore, EmptyCountsOnlyWhatItRemoved)
{
    Computer computer = home_machine();
    auto& vfs = computer.vfs;
    ASSERT_TRUE(trash::put(vfs, "ana", "/home/ana", "/home/ana/a.txt", 0));
    ASSERT_TRUE(trash::put(vfs, "ana", "/home/ana", "/home/ana/b.txt", 0));
    // Without write permission on the directory its items cannot be removed. The count must then
    // be 0 and both records must stay, or the items would be left behind with no way to list them.
    ASSERT_TRUE(vfs.chmod_as(files, 0500, "ana"));
    EXPECT_EQ(trash::empty(vfs, "ana", "/home/ana"), 0u);
    EXPECT_EQ(trash::list(vfs, "/home/ana").size(), 2u);
    ASSERT_TRUE(vfs.chmod_as(files, 0700, "ana"));
    EXPECT_EQ(trash::empty(vfs, "ana", "/home/ana"), 2u);
}

} // namespace
} // namespace hv::commands::files
