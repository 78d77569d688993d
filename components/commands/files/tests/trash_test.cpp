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

TEST(Trash, PutListAndEmpty)
{
    static constexpr LineCase cases[] = {
        { "trash -v a.txt", "trashed 'a.txt' as '/home/ana/.local/share/Trash/files/a.txt'\n" },
        { "trash a.txt; touch a.txt; trash a.txt; touch a.txt; gio trash a.txt; trash-list; ls -A .local/share/Trash/files",
            "2026-09-17 09:01:30 /home/ana/a.txt\n2026-09-17 09:01:30 /home/ana/a.txt\n"
            "2026-09-17 09:01:30 /home/ana/a.txt\na.txt\na.txt.2\na.txt.3\n" },
        { "trash a.txt; trash-list -J",
            "[{\"name\":\"a.txt\",\"original\":\"/home/ana/a.txt\",\"deleted\":\"2026-09-17T09:01:30\","
            "\"path\":\"/home/ana/.local/share/Trash/files/a.txt\"}]\n" },
        { "trash-list -J", "[]\n" },
        { "trash-list", "" },
        { "trash -f missing a.txt; ls", "b.txt\nc.txt\n" },
        { "trash a.txt b.txt c.txt; trash-empty; trash-empty; ls -A .local/share/Trash/files", "emptied 3 items\n" },
        { "trash a.txt; gio trash --empty", "emptied 1 item\n" },
        { "gio trash --list", "" },
    };
    expect_lines(home_machine(), cases, seconds(90));
}

TEST(Trash, Restore)
{
    static constexpr LineCase cases[] = {
        { "trash a.txt; trash-restore a.txt; ls", "restored '/home/ana/a.txt'\na.txt\nb.txt\nc.txt\n" },
        { "trash a.txt; trash-restore /home/ana/a.txt", "restored '/home/ana/a.txt'\n" },
        { "trash b.txt c.txt; trash-restore '*.txt'", "",
            "trash-restore: more than one entry matches; name one of:\n  /home/ana/b.txt (b.txt)\n"
            "  /home/ana/c.txt (c.txt)\n",
            1 },
        { "trash b.txt c.txt; trash-restore -a '*.txt'", "restored '/home/ana/b.txt'\nrestored '/home/ana/c.txt'\n" },
        { "trash b.txt c.txt; gio trash --restore --all", "restored '/home/ana/b.txt'\nrestored '/home/ana/c.txt'\n" },
        { "trash a.txt; touch a.txt; trash-restore a.txt", "",
            "trash-restore: cannot restore '/home/ana/a.txt': destination already exists\n", 1 },
        { "trash a.txt; touch a.txt; trash-restore -f a.txt", "restored '/home/ana/a.txt'\n" },
        { "mkdir -p d/e; touch d/e/x; trash d/e/x; rm -r d; trash-restore x; ls d/e", "restored '/home/ana/d/e/x'\nx\n" },
        { "trash-restore nothing", "", "trash-restore: nothing in the trash matches 'nothing'\n", 1 },
        { "trash-restore -a", "", "trash-restore: nothing in the trash matches ''\n", 1 },
        { "trash-restore ''", "", "trash-restore: name what to restore (an original path, a basename or a pattern), or pass --all\n", 2 },
    };
    expect_lines(home_machine(), cases, seconds(90));
}

TEST(Trash, Refusals)
{
    static constexpr LineCase cases[] = {
        { "trash", "", "trash: missing operand\n", 2 },
        { "trash-put", "", "trash-put: missing operand\n", 2 },
        { "trash missing a.txt; ls", "a.txt\nb.txt\nc.txt\n",
            "trash: cannot trash '/home/ana/missing': No such file or directory\n", 0 },
        { "trash -v a.txt missing", "",
            "trashed 'a.txt' as '/home/ana/.local/share/Trash/files/a.txt'\n"
            "trash: cannot trash '/home/ana/missing': No such file or directory\n",
            1 },
        { "trash a.txt; trash .local/share/Trash/files", "",
            "trash: cannot trash '/home/ana/.local/share/Trash/files': it is already in the trash\n", 1 },
        { "trash /home/ana; trash-list", "", "trash: invalid path: /home/ana/.local/share/Trash/files/ana\n", 0 },
        { "trash /home/ana", "", "trash: invalid path: /home/ana/.local/share/Trash/files/ana\n", 1 },
        { "trash /etc", "", "trash: cannot trash '/etc': No such file or directory\n", 1 },
        { "trash /tmp", "", "trash: permission denied: /\n", 1 },
        { "trash-list x", "", "trash-list: unexpected operand 'x'\n", 2 },
        { "trash-empty 3", "",
            "trash-empty: an age operand ('3') is not implemented; `trash-empty` with no operand empties the whole "
            "trash\n",
            2 },
        { "trash -q a.txt", "", "trash: invalid option -- 'q'\nUsage: trash [OPTION]... [FILE]...\n", 2 },
    };
    expect_lines(home_machine(), cases, seconds(90));
}

TEST(TrashStore, RecordsAndNames)
{
    EXPECT_EQ(trash::encode("/a b/%+:\xc3\xa9"), "/a%20b/%25%2B%3A%C3%A9");
    EXPECT_EQ(trash::stamp(90'000'000), "2026-09-17T09:01:30");
    EXPECT_EQ(trash::files_dir("/"), "/.local/share/Trash/files");

    Computer computer = home_machine();
    auto& vfs = computer.vfs;
    ASSERT_TRUE(vfs.mkdir_all(info, "ana", 0));
    (void)vfs.write_inner(std::string(info) + "/a.txt.trashinfo", bytes_of("[Trash Info]\r\nPath=/a%2Fb%zz%4\r\n"), "ana", 0);
    (void)vfs.write_inner(std::string(info) + "/nopath.trashinfo", bytes_of("[Trash Info]\nDeletionDate=x\n"), "ana", 0);
    (void)vfs.write_inner(std::string(info) + "/.trashinfo", bytes_of("Path=/e\nDeletionDate=  d  \nPath=/f\n"), "ana", 0);
    (void)vfs.write_inner(std::string(info) + "/other", bytes_of("Path=/o\n"), "ana", 0);
    auto entries = trash::list(vfs, "/home/ana/");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (trash::TrashEntry { "", "/f", "d", std::string(files) + "/" }));
    EXPECT_EQ(entries[1], (trash::TrashEntry { "a.txt", "/a/b%zz%4", "", std::string(files) + "/a.txt" }));

    // A stray record takes its name; records without a path survive emptying.
    auto name = trash::put(vfs, "ana", "/home/ana", "/home/ana/a.txt", 0);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "a.txt.2");
    EXPECT_EQ(trash::matching(vfs, "/home/ana", "a.txt").size(), 1u);
    EXPECT_EQ(trash::matching(vfs, "/home/ana", "*.txt").size(), 1u);
    EXPECT_EQ(trash::empty(vfs, "ana", "/home/ana"), 3u);
    EXPECT_TRUE(exists(computer, std::string(info) + "/nopath.trashinfo"));
    EXPECT_FALSE(exists(computer, std::string(files) + "/a.txt.2"));
}

TEST(TrashStore, RestoreRefusesUnusableRecordedPaths)
{
    Computer computer = home_machine();
    auto& vfs = computer.vfs;
    ASSERT_TRUE(trash::put(vfs, "ana", "/home/ana", "/home/ana/a.txt", 0));
    const std::string record = std::string(info) + "/a.txt.trashinfo";
    for (std::string_view path : { "relative/x", "/home/ana/../ana/b.txt", "/", "/home/ana/.local/share/Trash/info/a.txt.trashinfo" }) {
        SCOPED_TRACE(std::string(path));
        (void)vfs.write_inner(record, bytes_of("[Trash Info]\nPath=" + trash::encode(path) + "\n"), "ana", 0);
        auto entries = trash::list(vfs, "/home/ana");
        ASSERT_EQ(entries.size(), 1u);
        auto restored = trash::restore(vfs, "ana", "/home/ana", entries[0], true, 0);
        ASSERT_FALSE(restored);
        EXPECT_EQ(restored.error(), "cannot restore '" + std::string(path) + "': the trash record names an unusable path");
        EXPECT_TRUE(exists(computer, std::string(files) + "/a.txt"));
        EXPECT_TRUE(exists(computer, "/home/ana/b.txt"));
        EXPECT_TRUE(exists(computer, record));
    }
}

TEST(TrashStore, EmptyCountsOnlyWhatItRemoved)
{
    Computer computer = home_machine();
    auto& vfs = computer.vfs;
    ASSERT_TRUE(trash::put(vfs, "ana", "/home/ana", "/home/ana/a.txt", 0));
    ASSERT_TRUE(trash::put(vfs, "ana", "/home/ana", "/home/ana/b.txt", 0));
    ASSERT_TRUE(vfs.chmod_as(files, 0500, "ana"));
    EXPECT_EQ(trash::empty(vfs, "ana", "/home/ana"), 0u);
    EXPECT_EQ(trash::list(vfs, "/home/ana").size(), 2u);
    ASSERT_TRUE(vfs.chmod_as(files, 0700, "ana"));
    EXPECT_EQ(trash::empty(vfs, "ana", "/home/ana"), 2u);
}

} // namespace
} // namespace hv::commands::files
