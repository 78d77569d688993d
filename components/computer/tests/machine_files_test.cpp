/*
 * Checks how sqlite::MachineFiles reads and writes a machine's files as its user, and when
 * reads_stdin expects SQL from standard input. Each file test builds a fresh machine through
 * machine(), which also sets up a secret file and a locked directory, then works through
 * MachineFiles and checks the result there or in the machine's vfs.
 */
#include "hv/computer/machine_files.hpp"

#include <gtest/gtest.h>

#include "hv/base/assert.hpp"
#include "hv/base/try.hpp"
#include "hv/computer/computer.hpp"
#include "hv/protocol/computer_definition.hpp"
#include "hv/protocol/os_profile.hpp"

namespace hv::computer {
namespace {

Computer machine()
{
    protocol::ComputerDefinition d;
    d.id = "db1";
    d.user = "ana";
    d.initial_files = { { "/home/ana/notes.sql", "select 1;" }, { "/etc/secret", "x" } };
    protocol::OsProfile p;
    p.id = "p";
    p.family = "linux";
    auto built = Computer::from_definition(d, p);
    HV_ASSERT(built.has_value(), "the test machine builds");
    Computer computer = std::move(*built);
    // Files the user may not read or write.
    HV_MUST(computer.vfs.chmod_as("/etc/secret", 0600, "ana"));
    // The order counts: ana sets mode 0600 while the file is still hers, then root takes it, which
    // leaves ana no right to read it.
    HV_MUST(computer.vfs.chown_as("/etc/secret", "root", "root", "root", 0, true));
    HV_MUST(computer.vfs.mkdir_all("/srv/locked", "root", 0));
    HV_MUST(computer.vfs.chmod_as("/srv/locked", 0755, "root"));
    return computer;
}

TEST(MachineFiles, ReadsTellMissingFromRefused)
{
    Computer computer = machine();
    sqlite::MachineFiles files(computer, 77);
    using Read = std::expected<std::optional<Bytes>, std::string>;

    EXPECT_EQ(files.read("notes.sql"), Read(std::optional(to_bytes("select 1;")))); // against cwd
    EXPECT_EQ(files.read("/home/ana/none.db"), Read(std::optional<Bytes>()));
    // A path below a regular file counts as missing, not as an error, just like a name that is not
    // there.
    EXPECT_EQ(files.read("/home/ana/notes.sql/inside"), Read(std::optional<Bytes>()));
    EXPECT_EQ(files.read("/etc/secret"), Read(std::unexpected("permission denied: /etc/secret")));
    EXPECT_EQ(files.read("/home"), Read(std::unexpected("is a directory: /home")));
}

TEST(MachineFiles, WritesAsTheUserStampedNow)
{
    Computer computer = machine();
    sqlite::MachineFiles files(computer, 77);
    ASSERT_TRUE(files.write("data.db", to_bytes("SQLite")).has_value());
    auto meta = computer.vfs.metadata("/home/ana/data.db", true);
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->owner, "ana");
    // The 77 given to MachineFiles stamps all four times of a new file.
    EXPECT_EQ(meta->created, 77u);
    EXPECT_EQ(meta->modified, 77u);
    EXPECT_EQ(meta->accessed, 77u);
    EXPECT_EQ(meta->changed, 77u);
    using Read = std::expected<std::optional<Bytes>, std::string>;
    EXPECT_EQ(files.read("data.db"), Read(std::optional(to_bytes("SQLite"))));

    auto refused = files.write("/srv/locked/new.db", to_bytes("x"));
    ASSERT_FALSE(refused.has_value());
    // The refusal names the directory, since creating a file needs write access there.
    EXPECT_EQ(refused.error(), "permission denied: /srv/locked");
    EXPECT_FALSE(computer.vfs.lookup("/srv/locked/new.db", false).has_value());
}

TEST(ReadsStdin, OnlyWithoutSqlTextAfterTheDatabase)
{
    // The first word that is neither an option nor an option's value is the database, and a word
    // after it is SQL text, even "-json". So "-separator" takes ",", data.db is the database and
    // nothing follows it: input is read. An empty word counts as the database, a lone "-" does
    // not.
    static const struct {
        std::vector<std::string> words;
        bool reads;
    } cases[] = {
        { { "sqlite3" }, true },
        { { "sqlite3", "data.db" }, true },
        { { "sqlite3", "-separator", ",", "data.db" }, true },
        { { "sqlite3", "--init", "setup.sql", "data.db" }, true },
        { { "sqlite3", "-bail" }, true },
        { { "sqlite3", "-cmd" }, true },
        { { "sqlite3", "-", "data.db" }, true },
        { { "sqlite3", "", "select 1" }, false },
        { { "sqlite3", "data.db", "select 1;" }, false },
        { { "sqlite3", "data.db", "-json" }, false },
        { { "sqlite3", "-nullvalue", "-x", "data.db", "select 1" }, false },
    };
    for (auto& c : cases) {
        std::string line;
        for (auto& word : c.words)
            line += "[" + word + "]";
        SCOPED_TRACE(line);
        EXPECT_EQ(sqlite::reads_stdin(c.words), c.reads);
    }
}

} // namespace
} // namespace hv::computer
