// sqlite3 on a computer of the world: files written by Python's sqlite3 answer queries,
// files the command writes pass Python's integrity check, and the shell's clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "hv/commands/sqlite/sqlite3.hpp"
#include "hv/commands/testing/peer_corpus.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::sqlite {
namespace {

using namespace commands::testing;

Bytes file_bytes(const computer::Computer& computer, std::string_view path)
{
    auto bytes = computer.vfs.read(path);
    // A failed read yields empty bytes, which the test notices later, when Python finds no table t
    // in the exported file.
    return bytes ? *bytes : Bytes{};
}

TEST(SqliteWorld, PythonsFilesAnswerAndOurFilesPassItsIntegrityCheck)
{
    if (!have_tool("python3"))
        GTEST_SKIP() << "python3 is not on this host";
    HostDir dir;
    std::string make = "cd '" + dir.path().string() + "' && python3 -c \"import sqlite3; db = sqlite3.connect('py.db'); "
        "db.executescript(\\\"CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT, c REAL); CREATE INDEX tb ON t(b); "
        "INSERT INTO t VALUES(1, 'one', 0.5), (2, 'two', 1e100); INSERT INTO t(b) SELECT 'n' || a FROM t;\\\"); db.close()\"";
    // The && in the command means a zero status requires both the cd and the Python script to have
    // succeeded.
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::string bytes = read_host_file(dir.path() / "py.db");
    ASSERT_FALSE(bytes.empty());

    Computer computer = machine();
    put_file(computer, "/home/ana/py.db", bytes);
    Outcome read = run_line(computer, "sqlite3 py.db 'SELECT a, b, c FROM t ORDER BY b'");
    // The second INSERT adds rows 3 and 4 as n1 and n2 without a value for c, so their lines end
    // in an empty column.
    EXPECT_EQ(read, (Outcome { "3|n1|\n4|n2|\n1|one|0.5\n2|two|1.0e+100\n", "", 0 }));
    Outcome changed = run_line(computer, "sqlite3 py.db \"INSERT INTO t VALUES(10, 'ten', -2.5); DELETE FROM t WHERE a = 1\"");
    EXPECT_EQ(changed, (Outcome { "", "", 0 }));

    dir.write("ours.db", file_bytes(computer, "/home/ana/py.db"));
    std::string check = "cd '" + dir.path().string() + "' && python3 -c \"import sqlite3; db = sqlite3.connect('ours.db'); "
                        "print(db.execute('PRAGMA integrity_check').fetchone()[0]); "
                        "print(db.execute('SELECT group_concat(b) FROM (SELECT b FROM t ORDER BY a)').fetchone()[0])\" > out.txt";
    ASSERT_EQ(std::system(check.c_str()), 0);
    // Row 1 was deleted and row 10 added, so ordering by a gives rows 2, 3, 4 and 10.
    EXPECT_EQ(read_host_file(dir.path() / "out.txt"), "ok\ntwo,n1,n2,ten\n");
}

TEST(SqliteWorld, ClockStartsAtTheShellsEpoch)
{
    Computer computer = machine();
    // The clock is 90,000,000 microseconds, or 90 seconds, after the start, which the databases
    // see as 09:00:00.
    EXPECT_EQ(run_line(computer, "sqlite3 :memory: \"SELECT datetime('now')\"", 90'000'000).out, "2026-09-17 09:01:30\n");
    EXPECT_EQ(shell_clock(0), epoch_offset_us);
    // Adding the offset to the largest unsigned value would wrap around, so this exercises the
    // saturating branch.
    EXPECT_EQ(shell_clock(~std::uint64_t { 0 }), std::numeric_limits<std::int64_t>::max());
}

} // namespace
} // namespace hv::commands::sqlite
