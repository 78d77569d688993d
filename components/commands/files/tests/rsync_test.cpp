/*
 * Runs rsync as shell lines on a simulated computer and checks the listing, the byte summary and
 * what ends up at the destination. Single files, directory trees, refused arguments and permission
 * limits each have a table of lines with the expected output, error text and status. The summary
 * figures are derived from the listing and the file sizes, so a change in what is listed also
 * changes the numbers. The permission cases prepare files of several owners first, then run as ana
 * and again as root.
 */
#include <gtest/gtest.h>

#include "files_fixture.hpp"
#include "hv/commands/files/rsync.hpp"

namespace hv::commands::files {
namespace {

using namespace commands::testing;

TEST(Rsync, FileMode)
{
    // Sent counts the file bytes and received the bytes of the listed lines with their newlines: 5
    // for the content and 6 for "a.txt" plus newline. The rate is their sum, 11, and the speedup
    // is the total size over that sum, 5 / 11 = 0.45. When nothing is sent the speedup is given as
    // 0.00 rather than divided by zero. A dry run reports the same figures but creates nothing.
    static constexpr LineCase cases[] = {
        { "rsync -v a.txt b.txt; cat b.txt",
            "sending incremental file list\na.txt\n\nsent 5 bytes  received 6 bytes  11.00 bytes/sec\n"
            "total size is 5  speedup is 0.45\nhello" },
        { "rsync a.txt b.txt; rsync -v a.txt b.txt",
            "sending incremental file list\n\nsent 0 bytes  received 0 bytes  0.00 bytes/sec\n"
            "total size is 5  speedup is 0.00\n" },
        { "rsync a.txt docs; rsync a.txt new/; cat docs/a.txt new/a.txt", "hellohello" },
        { "rsync -nv a.txt b; test -e b || echo none",
            "sending incremental file list\na.txt\n\nsent 5 bytes  received 6 bytes  11.00 bytes/sec\n"
            "total size is 5  speedup is 0.45 (DRY RUN)\nnone\n" },
        // Equal size, other content: copied again. Equal content, other time: kept.
        { "echo -n HELLO > b; rsync -v a.txt b; cat b",
            "sending incremental file list\na.txt\n\nsent 5 bytes  received 6 bytes  11.00 bytes/sec\n"
            "total size is 5  speedup is 0.45\nhello" },
        { "echo -n hello > b; rsync -v a.txt b; stat -c %Y b",
            "sending incremental file list\n\nsent 0 bytes  received 0 bytes  0.00 bytes/sec\n"
            "total size is 5  speedup is 0.00\n1789635600\n" },
        { "rsync -a a.txt b; stat -c '%a %Y' b", "644 1789635660\n" },
        { "rsync a.txt b; stat -c '%a %Y' b", "644 1789635600\n" },
    };
    expect_lines(file_tree(), cases);
}

TEST(Rsync, DirectoryMode)
{
    // Without a trailing slash the directory itself lands in the destination, with one just its
    // contents do. A plain "." counts as the directory it stands for, so its copy is /tmp/c/p. The
    // total 5638 is 5 for a.txt, 1536 for B.sh and 4097 from docs; directories and links add
    // nothing. The 80 received bytes are the eight listed lines, link arrows included.
    static constexpr LineCase cases[] = {
        { "rsync -av docs /tmp/d; find /tmp/d",
            "sending incremental file list\napi/\nreadme\n\nsent 4097 bytes  received 12 bytes  4109.00 bytes/sec\n"
            "total size is 4097  speedup is 1.00\n/tmp/d\n/tmp/d/docs\n/tmp/d/docs/api\n/tmp/d/docs/readme\n" },
        { "rsync -a docs/ /tmp/d; ls /tmp/d", "api\nreadme\n" },
        { "rsync -a . /tmp/c; rsync -av . /tmp/c",
            "sending incremental file list\n\nsent 0 bytes  received 0 bytes  0.00 bytes/sec\n"
            "total size is 5638  speedup is 0.00\n" },
        { "rsync -av . /tmp/c",
            "sending incremental file list\n.hidden\nB.sh\na.txt\ndangling -> nowhere\ndocs/\ndocs/api/\n"
            "docs/readme\nlink -> docs\n\nsent 5638 bytes  received 80 bytes  5718.00 bytes/sec\n"
            "total size is 5638  speedup is 0.99\n" },
        { "rsync -a . /tmp/c; readlink /tmp/c/p/link; stat -c %a /tmp/c/p/B.sh", "docs\n755\n" },
        { "rsync --delete docs /tmp", "skipping directory docs\n" },
        { "rsync -v docs /tmp",
            "sending incremental file list\nskipping directory docs\n\nsent 0 bytes  received 0 bytes  0.00 bytes/sec\n"
            "total size is 0  speedup is 0.00\n" },
        { "mkdir -p /tmp/d/x/y; touch /tmp/d/x/y/z /tmp/d/w; rsync -an --delete docs/ /tmp/d; find /tmp/d",
            "deleting x/y/z\ndeleting x/y\ndeleting x\ndeleting w\n"
            "/tmp/d\n/tmp/d/w\n/tmp/d/x\n/tmp/d/x/y\n/tmp/d/x/y/z\n" },
        { "mkdir -p /tmp/d/x; touch /tmp/d/x/z; rsync -av --delete docs/ /tmp/d; find /tmp/d",
            "sending incremental file list\ndeleting x/z\ndeleting x\napi/\nreadme\n\n"
            "sent 4097 bytes  received 12 bytes  4109.00 bytes/sec\ntotal size is 4097  speedup is 1.00\n"
            "/tmp/d\n/tmp/d/api\n/tmp/d/readme\n" },
    };
    // Deletions are listed in descending path order, so x/y/z goes before x/y and x, and a
    // directory is empty by the time it is removed. They are printed even without -v, and under -n
    // the tree stays whole. Without -a a directory is skipped with a message, which is still
    // status 0.
    expect_lines(file_tree(), cases);
}

TEST(Rsync, Refusals)
{
    // The number of operands is checked before any path is looked up, so a, b and c need not
    // exist. A colon marks a remote host, except after a single letter or after a slash: c:x and
    // ./a:b are looked up locally and fail with status 1 instead of 2.
    static constexpr LineCase cases[] = {
        { "rsync a.txt", "", "rsync: exactly one SRC and one DST are required\n", 2 },
        { "rsync a b c", "", "rsync: exactly one SRC and one DST are required\n", 2 },
        { "rsync -r a b", "", "rsync: invalid option -- 'r'\nUsage: rsync [OPTION]... [FILE]...\n", 2 },
        { "rsync host:path x", "",
            "rsync: host:path: remote transfers are not simulated; this world has no rsync daemon or ssh transport\n",
            2 },
        { "rsync a.txt rsync://host/x", "",
            "rsync: rsync://host/x: remote transfers are not simulated; this world has no rsync daemon or ssh "
            "transport\n",
            2 },
        { "rsync c:x y", "", "rsync: link_stat \"/c:x\" failed: No such file or directory (2)\n", 1 },
        { "rsync ./a:b y", "", "rsync: link_stat \"/home/ana/p/a:b\" failed: No such file or directory (2)\n", 1 },
        { "rsync dangling x", "", "rsync: /home/ana/p/dangling: not found: nowhere\n", 1 },
        { "rsync a.txt /bin/x", "", "rsync: /bin/x: permission denied: /bin\n", 1 },
    };
    expect_lines(file_tree(), cases);
}

// Attributes follow only onto files the user owns, owners only for root; a source
// the user may not read or list is refused, never copied name by name.
TEST(Rsync, ActsAsTheUser)
{
    Computer computer = file_tree();
    auto& vfs = computer.vfs;
    // Both versions of shared are nine bytes long, so size alone cannot tell them apart and the
    // contents have to be compared.
    put_file(computer, "/home/ana/p/docs/shared", "same size", 0666);
    (void)vfs.mkdir_all("/tmp/d/docs", "ana", 0);
    put_file(computer, "/tmp/d/docs/shared", "theirs!!!", 0666);
    (void)vfs.chown_as("/tmp/d/docs/shared", "bob", "bob", "root", 0, true);
    (void)vfs.chmod_as("/home/ana/p/docs/shared", 0600, "root");
    (void)vfs.mkdir_all("/home/ana/p/closed/inner", "bob", 0);
    (void)vfs.chmod_as("/home/ana/p/closed", 0700, "root");
    (void)vfs.chown_as("/home/ana/p/closed", "bob", "bob", "root", 0, false);
    (void)vfs.symlink_as("a.txt", "/home/ana/p/to-a", "ana", 0);
    (void)vfs.mkdir_all("/srv", "root", 0);
    // The content equals that of a.txt on purpose: reporting "nothing to send" to ana would reveal
    // what is in a file she cannot read.
    put_file(computer, "/srv/secret", "hello", 0600);
    (void)vfs.chown_as("/srv/secret", "bob", "bob", "root", 0, true);
    (void)vfs.mkdir_all("/tmp/g/docs", "ana", 0);
    put_file(computer, "/tmp/g/docs/readme", "other", 0600);
    (void)vfs.chown_as("/tmp/g/docs/readme", "bob", "bob", "root", 0, true);
    // In the first row the new content goes into bob's file because its mode lets ana write, while
    // mode and owner stay his. A link named as the source is followed even with -a: /tmp/f has
    // mode 644, where a copied link would show 777. In the last row api/ comes before readme, so
    // it already exists when readme is refused.
    static constexpr LineCase cases[] = {
        { "rsync -a docs /tmp/d; stat -c '%a %U' /tmp/d/docs/shared; cat /tmp/d/docs/shared", "666 bob\nsame size" },
        { "rsync -a closed /tmp/e; test -e /tmp/e/closed/inner || echo none", "none\n",
            "rsync: /home/ana/p/closed: permission denied: /home/ana/p/closed\n" },
        { "rsync -a to-a /tmp/f; stat -c %a /tmp/f", "644\n" },
        // Equal content in a file the user may not read is not reported as equal.
        { "rsync -v a.txt /srv/secret", "",
            "sending incremental file list\nrsync: /srv/secret: permission denied: /srv/secret\n", 1 },
        // What was done before a failure is reported, and stays.
        { "rsync -av docs /tmp/g; test -d /tmp/g/docs/api && echo kept", "kept\n",
            "sending incremental file list\napi/\n"
            "rsync: /tmp/g/docs/readme: permission denied: /tmp/g/docs/readme\n" },
    };
    expect_lines(computer, cases);

    computer.user = "root";
    // Root may list closed and may set owners, so bob's ownership arrives with the modes. Root may
    // also read secret, so the equal content now counts as up to date.
    static constexpr LineCase as_root[] = {
        { "rsync -a closed /tmp/e; stat -c '%a %U' /tmp/e/closed /tmp/e/closed/inner", "700 bob\n755 bob\n" },
        { "rsync -v a.txt /srv/secret",
            "sending incremental file list\n\nsent 0 bytes  received 0 bytes  0.00 bytes/sec\n"
            "total size is 5  speedup is 0.00\n" },
    };
    expect_lines(computer, as_root);
}

} // namespace
} // namespace hv::commands::files
