/*
 * Runs stat as shell lines and compares the full text of its default, terse, template and file
 * system layouts, then its refusals. The tables share one fixture tree, so sizes, inode numbers
 * and times recur from row to row: a.txt has 5 bytes, inode 9 and a modification time one minute
 * after its other times. A change to the fixture's creation order or clock would therefore alter
 * many expected lines at once.
 */
#include <gtest/gtest.h>

#include "files_fixture.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

TEST(Stat, DefaultLayout)
{
    // Blocks are units of 512 bytes, rounded up: 5 bytes take 1 and 4096 take 8. Without -L the
    // link itself is described, and its size 4 is the length of the text "docs". With -L the name
    // loses its arrow and the rest, inode 12 included, belongs to the directory.
    static constexpr LineCase cases[] = {
        { "stat a.txt", "  File: a.txt\n"
                        "  Size: 5         \tBlocks: 1          IO Block: 4096   regular file\n"
                        "Device: 1,0\tInode: 9           Links: 1\n"
                        "Access: (0644/-rw-r--r--)  Uid: ( 1000/     ana)   Gid: ( 1000/     ana)\n"
                        "Access: 2026-09-17 09:00:00.000000000 +0000\n"
                        "Modify: 2026-09-17 09:01:00.000000000 +0000\n"
                        "Change: 2026-09-17 09:00:00.000000000 +0000\n"
                        " Birth: 2026-09-17 09:00:00.000000000 +0000\n" },
        { "stat link", "  File: link -> docs\n"
                       "  Size: 4         \tBlocks: 1          IO Block: 4096   symbolic link\n"
                       "Device: 1,0\tInode: 15          Links: 1\n"
                       "Access: (0777/lrwxrwxrwx)  Uid: ( 1000/     ana)   Gid: ( 1000/     ana)\n"
                       "Access: 2026-09-17 09:00:00.000000000 +0000\n"
                       "Modify: 2026-09-17 09:00:00.000000000 +0000\n"
                       "Change: 2026-09-17 09:00:00.000000000 +0000\n"
                       " Birth: 2026-09-17 09:00:00.000000000 +0000\n" },
        { "stat -L link", "  File: link\n"
                          "  Size: 4096      \tBlocks: 8          IO Block: 4096   directory\n"
                          "Device: 1,0\tInode: 12          Links: 3\n"
                          "Access: (0755/drwxr-xr-x)  Uid: ( 1000/     ana)   Gid: ( 1000/     ana)\n"
                          "Access: 2026-09-17 09:00:00.000000000 +0000\n"
                          "Modify: 2026-09-17 09:03:00.000000000 +0000\n"
                          "Change: 2026-09-17 09:00:00.000000000 +0000\n"
                          " Birth: 2026-09-17 09:00:00.000000000 +0000\n" },
    };
    expect_lines(file_tree(), cases);
}

TEST(Stat, TerseAndTemplates)
{
    // The raw mode is hexadecimal and holds the file type as well: 81a4 is octal 100644 and a1ff
    // is 120777. A template wins over -t, \t becomes a tab, and an unknown escape such as \q just
    // loses its backslash. Output ends with a newline even for --printf or an empty template. With
    // -f the letters change meaning: %t is a device number for a file but the type code ef53 for a
    // file system.
    static constexpr LineCase cases[] = {
        { "stat -t a.txt", "a.txt 5 1 81a4 1000 1000 1 9 1 0 0 1789635600 1789635660 1789635600 4096\n" },
        { "stat -c '%s %n' a.txt B.sh", "5 a.txt\n1536 B.sh\n" },
        { "stat -c '%s\\t%n' a.txt", "5\ta.txt\n" },
        { "stat --printf='%s' a.txt", "5\n" },
        { "stat -c '' a.txt", "\n" },
        { "stat -c '%a %A %f %F %N' link", "777 lrwxrwxrwx a1ff symbolic link 'link' -> 'docs'\n" },
        { "stat -c '%a|%b|%B|%d|%g|%G|%h|%i|%m|%o|%t|%T|%u|%U|%%|x\\qy' docs",
            "755|8|512|1|1000|ana|3|12|/|4096|0|0|1000|ana|%|xqy\n" },
        { "stat -c '%x|%X|%y|%Y|%z|%Z|%w|%W' a.txt",
            "2026-09-17 09:00:00.000000000 +0000|1789635600|2026-09-17 09:01:00.000000000 +0000|1789635660|"
            "2026-09-17 09:00:00.000000000 +0000|1789635600|2026-09-17 09:00:00.000000000 +0000|1789635600\n" },
        { "stat -t -c '%n' a.txt", "a.txt\n" },
        { "stat -c %N dangling", "'dangling' -> 'nowhere'\n" },
        { "stat -f -c '%t %l %T %s %S %d %i %n' /", "ef53 255 ext2/ext3 4096 4096 0 0 /\n" },
        { "stat -f /", "  File: \"/\"\n"
                       "    ID: 0        Namelen: 255     Type: ext2/ext3\n"
                       "Block size: 4096       Fundamental block size: 4096\n"
                       "Blocks: Total: 16777216  Free: 16777200  Available: 16777200\n"
                       "Inodes: Total: 16  Free: 0\n" },
    };
    expect_lines(file_tree(), cases);
}

TEST(Stat, Refusals)
{
    // A bad template is a usage error with status 2, a missing file gives 1. One missing operand
    // withholds the output for a.txt as well, and a dangling link followed with -L is reported by
    // its target's name, not its own.
    static constexpr LineCase cases[] = {
        { "stat", "", "stat: missing operand\n", 2 },
        { "stat -c '%q' a.txt", "", "stat: unsupported conversion `%q`\n", 2 },
        { "stat -c 'size%' a.txt", "", "stat: trailing `%` in format\n", 2 },
        { "stat -f -c '%q' /", "", "stat: unsupported filesystem conversion `%q`\n", 2 },
        { "stat -f -c 'x%' /", "", "stat: trailing `%` in format\n", 2 },
        { "stat a.txt missing", "", "stat: not found: missing\n", 1 },
        { "stat -L dangling", "", "stat: not found: nowhere\n", 1 },
        { "stat -x a.txt", "", "stat: invalid option -- 'x'\nUsage: stat [OPTION]... [FILE]...\n", 2 },
    };
    expect_lines(file_tree(), cases);
}

} // namespace
} // namespace hv::commands::files
