// The fixture tree of the file command tests: a project directory of ana's with
// files of known sizes, modes and times, a subdirectory and two symbolic links.
#pragma once

#include <string>

#include "hv/commands/testing/archive_fixture.hpp"

namespace hv::commands::testing {

inline constexpr std::uint64_t seconds(std::uint64_t n) { return n * 1'000'000; }

// /home/ana/p (the working directory):
//   a.txt     "hello", 0644, modified 09:01      inode 9
//   B.sh      1536 bytes, 0755, modified 09:02   inode 10
//   .hidden   empty, 0600                        inode 11
//   docs/     0755, modified 09:03               inode 12
//   docs/readme  4097 bytes                      inode 13
//   docs/api/                                    inode 14
//   link -> docs                                 inode 15
//   dangling -> nowhere                          inode 16
inline Computer file_tree()
{
    Computer computer = machine();
    auto& vfs = computer.vfs;
    (void)vfs.mkdir_all("/home/ana/p", "ana", 0);
    put_file(computer, "/home/ana/p/a.txt", "hello");
    put_file(computer, "/home/ana/p/B.sh", std::string(1536, 'x'), 0755);
    put_file(computer, "/home/ana/p/.hidden", "", 0600);
    (void)vfs.mkdir_all("/home/ana/p/docs", "ana", 0);
    put_file(computer, "/home/ana/p/docs/readme", std::string(4097, 'r'));
    (void)vfs.mkdir_all("/home/ana/p/docs/api", "ana", 0);
    (void)vfs.symlink_as("docs", "/home/ana/p/link", "ana", 0);
    (void)vfs.symlink_as("nowhere", "/home/ana/p/dangling", "ana", 0);
    (void)vfs.set_times_as("/home/ana/p/a.txt", 0, seconds(60), "root", 0, false);
    (void)vfs.set_times_as("/home/ana/p/B.sh", 0, seconds(120), "root", 0, false);
    (void)vfs.set_times_as("/home/ana/p/docs", 0, seconds(180), "root", 0, false);
    computer.cwd = "/home/ana/p";
    return computer;
}

} // namespace hv::commands::testing
