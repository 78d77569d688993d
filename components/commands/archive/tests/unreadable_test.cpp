// tar and zip walk only what the user may read: a directory the user may not read
// and search is archived as itself, without its contents, and reported after
// everything else, as du reports it.
#include <gtest/gtest.h>

#include "hv/base/try.hpp"
#include "hv/commands/archive/tar_format.hpp"
#include "hv/commands/archive/zip_format.hpp"
#include "hv/commands/testing/archive_fixture.hpp"

namespace hv::commands::archive {
namespace {

using computer::Computer;
using namespace testing;

// ana's shared/ holding open.txt and bob's secret/ (0700) with plans.txt.
Computer with_secret()
{
    // secret/ is created and filled as part of ana's tree, and handed to bob with mode 0700
    // afterwards.
    auto computer = machine();
    (void)computer.vfs.mkdir_all("/home/ana/shared/secret", "ana", 0);
    put_file(computer, "/home/ana/shared/open.txt", "open");
    put_file(computer, "/home/ana/shared/secret/plans.txt", "plans");
    (void)computer.vfs.chown_as("/home/ana/shared/secret", std::string("bob"), std::nullopt, "root", 0, false);
    (void)computer.vfs.chmod_as("/home/ana/shared/secret", 0700, "root");
    return computer;
}

// A space follows each name, the last one too, so expected strings end with a space. Order and
// duplicates show in the result.
std::string tar_names(const Computer& computer, std::string_view path)
{
    std::string names;
    for (const auto& member : HV_MUST(read_tar(HV_MUST(computer.vfs.read(path)))))
        names += member.name + " ";
    return names;
}

// Reads names and no contents, so an output limit of 0 is enough.
std::string zip_names(const Computer& computer, std::string_view path)
{
    std::string names;
    for (const auto& entry : HV_MUST(read_zip(HV_MUST(computer.vfs.read(path)), ZipRead::ListOnly, 0)))
        names += entry.name + " ";
    return names;
}

// A refused directory makes the exit code 1, yet the archive is written and must be readable.
TEST(Unreadable, DirectoriesAreArchivedWithoutTheirContents)
{
    const std::string refused = "permission denied: /home/ana/shared/secret\n";
    struct Case {
        const char* line;
        Outcome expected;
        std::string names;
    };
    // In the second case secret/ is reached twice, as an operand and during the walk of shared, so
    // it is both archived and reported twice. In the last case the operand itself is the refused
    // directory, and its own entry still goes in.
    const Case cases[] = {
        { "tar -cvf a.tar shared", { "shared/\nshared/open.txt\nshared/secret/\n", "tar: " + refused, 1 },
            "shared/ shared/open.txt shared/secret/ " },
        { "tar -cf a.tar shared/secret shared", { "", "tar: " + refused + "tar: " + refused, 1 },
            "shared/secret/ shared/ shared/open.txt shared/secret/ " },
        { "zip -r a.zip shared",
            { "  adding: shared/ (stored 0%)\n  adding: shared/open.txt (stored 0%)\n  adding: shared/secret/ (stored 0%)\n",
                "zip: " + refused, 1 },
            "shared/ shared/open.txt shared/secret/ " },
        { "zip -rq a shared/secret", { "", "zip: " + refused, 1 }, "shared/secret/ " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A new computer for each case, so an archive from an earlier case cannot pass for this
        // one.
        auto computer = with_secret();
        EXPECT_EQ(run_line(computer, c.line), c.expected);
        // The command's first word picks the matching reader.
        std::string_view line = c.line;
        EXPECT_EQ(line.starts_with("tar") ? tar_names(computer, "/home/ana/a.tar") : zip_names(computer, "/home/ana/a.zip"),
            c.names);
    }
}

// Mode 0700 does not hold back root, so plans.txt is archived and the code is 0.
TEST(Unreadable, RootArchivesEverything)
{
    auto computer = with_secret();
    // Changes the user alone; relative paths still start at /home/ana.
    computer.user = "root";
    EXPECT_EQ(run_line(computer, "tar -cf a.tar shared").code, 0);
    EXPECT_EQ(tar_names(computer, "/home/ana/a.tar"), "shared/ shared/open.txt shared/secret/ shared/secret/plans.txt ");
    EXPECT_EQ(run_line(computer, "zip -rq a shared").code, 0);
    EXPECT_EQ(zip_names(computer, "/home/ana/a.zip"), "shared/ shared/open.txt shared/secret/ shared/secret/plans.txt ");
}

} // namespace
} // namespace hv::commands::archive
