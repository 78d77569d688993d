/*
 * Checks how a Computer is built from a definition and an OS profile, then how package catalogs,
 * version parsing and the JSON form of command results behave. Tests adjust the small shared
 * definition and pass it to build, which records a failure and still returns a Computer. Tests
 * that expect a refusal call from_definition directly, so they can inspect the error.
 */
#include <gtest/gtest.h>

#include "hv/computer/command_result.hpp"
#include "hv/computer/computer.hpp"
#include "hv/json/codec.hpp"
#include "hv/protocol/computer_definition.hpp"
#include "hv/protocol/os_profile.hpp"

namespace hv::computer {
namespace {

protocol::ComputerDefinition definition()
{
    protocol::ComputerDefinition d;
    d.id = "ws1";
    d.user = "ana";
    // The repeated "editor" lets NewTree show that duplicates collapse into a set.
    d.installed_apps = { "editor", "browser", "editor" };
    return d;
}

// An empty home or shell leaves the choice to from_definition: the tests below then see /home/ana,
// and a dialect picked from the family.
protocol::OsProfile profile(std::string family = "linux", std::string home = "", std::string shell = "")
{
    protocol::OsProfile p;
    p.id = "p";
    p.family = std::move(family);
    p.home = std::move(home);
    p.shell = std::move(shell);
    return p;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failure the
// caller goes on with a default Computer, so later checks may fail as well.
Computer build(const protocol::ComputerDefinition& d, const protocol::OsProfile& p)
{
    auto built = Computer::from_definition(d, p);
    EXPECT_TRUE(built) << (built ? "" : built.error().message);
    return built ? *built : Computer {};
}

TEST(Computer, NewTree)
{
    auto computer = build(definition(), profile());
    struct Case {
        const char* path;
        std::uint64_t inode;
        const char* owner;
        std::uint16_t mode;
    };
    // Inode numbers follow creation order, so creating another directory earlier would shift the
    // later rows. Only the root directory belongs to root, and /tmp carries the sticky bit on top
    // of 0777.
    static constexpr Case cases[] = {
        { "/", 1, "root", 0755 }, { "/tmp", 2, "ana", 01777 }, { "/bin", 3, "ana", 0755 }, { "/usr", 4, "ana", 0755 },
        { "/usr/bin", 5, "ana", 0755 }, { "/etc", 6, "ana", 0755 }, { "/home", 7, "ana", 0755 }, { "/home/ana", 8, "ana", 0755 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto& node = computer.vfs.inode(*computer.vfs.lookup(c.path, false));
        EXPECT_EQ(node.id, c.inode);
        EXPECT_EQ(node.owner, c.owner);
        EXPECT_EQ(node.group, c.owner);
        EXPECT_EQ(node.mode, c.mode);
        EXPECT_EQ(node.modified, 0u);
    }
    // Matches the eight rows above, proving that nothing else was created.
    EXPECT_EQ(computer.vfs.nodes.size(), 8u);
    EXPECT_EQ(computer.cwd, "/home/ana");
    EXPECT_EQ(computer.dialect, "posix");
    EXPECT_EQ(json::to_text(computer.env), R"({"HOME":"/home/ana","PATH":"/bin:/usr/bin","USER":"ana"})");
    EXPECT_EQ(json::to_text(computer.installed_apps == std::set<std::string> { "browser", "editor" }), "true");
    EXPECT_TRUE(computer.validate());
    EXPECT_TRUE(computer.application_available("editor"));
    EXPECT_FALSE(computer.application_available("Editor"));
    EXPECT_EQ(computer.processes, ProcessTable::create());
    EXPECT_EQ(computer.hardware, Hardware {});
}

TEST(Computer, DialectsAndProfileHome)
{
    struct Case {
        const char* family;
        const char* shell;
        const char* dialect;
    };
    // A non-empty shell wins over the family, as the last two rows show. The family match is
    // case-sensitive: "windows" gives powershell, but "Windows" falls back to posix.
    static constexpr Case cases[] = {
        { "windows", "", "powershell" }, { "Windows", "", "posix" }, { "linux", "fish", "fish" }, { "windows", "posix", "posix" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.family) + "/" + c.shell);
        auto computer = build(definition(), profile(c.family, "", c.shell));
        EXPECT_EQ(computer.dialect, c.dialect);
        EXPECT_EQ(computer.env.at("PATH"), "/bin:/usr/bin");
    }
    // {user} becomes ana, backslashes become slashes and a leading slash is added, so the home is
    // /C:/Users/ana. The standard /home/ana is still created beside it.
    auto computer = build(definition(), profile("windows", "C:\\Users\\{user}"));
    EXPECT_EQ(computer.cwd, "/C:/Users/ana");
    EXPECT_EQ(computer.env.at("HOME"), "/C:/Users/ana");
    EXPECT_TRUE(computer.vfs.metadata("/C:/Users/ana", true)->is_dir);
    EXPECT_TRUE(computer.vfs.metadata("/home/ana", true)->is_dir);
}

TEST(Computer, InitialFiles)
{
    auto d = definition();
    // Relative paths land under the home directory, absolute ones stay as given, and missing
    // parents such as docs are created with ana as owner.
    d.initial_files = { { "docs/notes.txt", "hi\n" }, { "/etc/motd", "welcome" } };
    // Base64 "AP8=" decodes to the two bytes 0 and 255, which shows that content which is not
    // valid text survives.
    d.initial_binary_files = { { "img/a.bin", "AP8=" } };
    auto computer = build(d, profile());
    EXPECT_EQ(computer.vfs.read("/home/ana/docs/notes.txt"), to_bytes("hi\n"));
    EXPECT_EQ(computer.vfs.read("/etc/motd"), to_bytes("welcome"));
    EXPECT_EQ(computer.vfs.read("/home/ana/img/a.bin"), (Bytes { 0, 255 }));
    auto docs = *computer.vfs.metadata("/home/ana/docs", true);
    EXPECT_EQ(docs.owner, "ana");
    EXPECT_EQ(computer.vfs.metadata("/etc/motd", true)->mode, 0644);

    auto through_file = definition();
    // The first entry makes /etc/motd a regular file, so the second cannot use it as a parent
    // directory.
    through_file.initial_files = { { "/etc/motd", "x" }, { "/etc/motd/inner", "y" } };
    auto failed = Computer::from_definition(through_file, profile());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), protocol::SimError::make("invalid", "not a directory: /etc/motd"));

    auto bad_base64 = definition();
    bad_base64.initial_binary_files = { { "b", "!!" } };
    failed = Computer::from_definition(bad_base64, profile());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, "invalid");
    // Only the prefix naming the failing entry is checked, which leaves the decoder's own wording
    // free to change.
    EXPECT_TRUE(failed.error().message.starts_with("b: ")) << failed.error().message;
}

TEST(Computer, Validate)
{
    auto computer = build(definition(), profile());
    computer.cwd = "/home/ana/";
    EXPECT_EQ(computer.validate(), std::unexpected(protocol::SimError::make("invalid", "computer cwd is not canonical")));
    // The working directory must be canonical, without a trailing slash for instance, but it need
    // not exist.
    computer.cwd = "/nowhere";
    EXPECT_TRUE(computer.validate());
    computer.processes.processes.make_mut().erase(1);
    EXPECT_EQ(computer.validate(), std::unexpected(protocol::SimError::make("invalid", "invalid init process")));
    // Inode 2 is /tmp. The init process is still missing here, yet the link count is what gets
    // reported, so the file system is checked before the process table.
    computer.vfs.inode_mut(2).links = 5;
    EXPECT_EQ(computer.validate(), std::unexpected(protocol::SimError::make("invalid", "invalid path: invalid link count")));
}

TEST(Computer, PackagesRegisterInOrder)
{
    PackageManager packages;
    for (const char* version : { "1.0", "2.0", "1.5" })
        packages.register_package(Package { "lib", version, {}, {}, {} });
    // Registering 1.5 again replaces the earlier entry instead of adding a fourth. The catalog is
    // kept newest first, whatever the order of registration: 2.0, 1.5, 1.0.
    packages.register_package(Package { "lib", "1.5", {}, {}, { "again" } });
    ASSERT_EQ(packages.catalog["lib"].size(), 3u);
    EXPECT_EQ(packages.catalog["lib"][0].version, "2.0");
    EXPECT_EQ(packages.catalog["lib"][1].executables, std::vector<std::string> { "again" });
    EXPECT_EQ(packages.catalog["lib"][2].version, "1.0");
    // Each dot-separated part yields one number: "v2" gives 2, "0-beta" gives 0 and "4" gives 4. A
    // part without digits, or an empty version, counts as 0.
    EXPECT_EQ(version_value("v2.0-beta.4"), (std::vector<std::uint64_t> { 2, 0, 4 }));
    EXPECT_EQ(version_value(""), std::vector<std::uint64_t> { 0 });
    EXPECT_EQ(version_value("1.x.+5"), (std::vector<std::uint64_t> { 1, 0, 5 }));
    // The first part is 2^64, one past the 64-bit range, and comes out as 0; the second is the
    // largest value that fits and is kept.
    EXPECT_EQ(version_value("18446744073709551616.18446744073709551615"), (std::vector<std::uint64_t> { 0, 18446744073709551615u }));

}

TEST(Computer, DefinitionPackagesAreInstalled)
{
    auto d = definition();
    // Listing jq twice is accepted and leaves a single installed entry.
    d.packages = { "jq", "ripgrep", "jq" };
    auto computer = build(d, profile());
    EXPECT_EQ(computer.packages.installed, (std::map<std::string, std::string> { { "jq", "1.0.0" }, { "ripgrep", "1.0.0" } }));
    EXPECT_EQ(computer.packages.receipts.at("jq").files, std::vector<std::string> { "/usr/bin/jq" });
    auto launcher = computer.vfs.read("/usr/bin/ripgrep");
    ASSERT_TRUE(launcher);
    EXPECT_EQ(to_string(*launcher), "#!hv-package\nripgrep\nripgrep\n");
    EXPECT_EQ(computer.vfs.metadata("/usr/bin/ripgrep", false)->owner, "ana");
    EXPECT_TRUE(computer.application_available("ripgrep"));
    EXPECT_TRUE(computer.validate());

    // A package whose launcher cannot be written fails the build with the file system's text.
    d.packages = { "jq", "jq/x" };
    // Installing jq first puts a file at /usr/bin/jq, which the launcher for jq/x would need as a
    // directory.
    auto refused = Computer::from_definition(d, profile());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), protocol::SimError::make("invalid", "not a directory: /usr/bin/jq"));
}

TEST(CommandResult, ValueForm)
{
    auto usage = CommandResult::make("exit: numeric argument required\n");
    EXPECT_EQ(json::to_text(usage.serialize()),
        R"({"clear":false,"exit_code":2,"pid":0,"stderr":"exit: numeric argument required\n","stdout":""})");
    // The "open" key is left out while the list is empty and appears once it has an entry; the
    // other keys are written even when zero, false or empty.
    usage.open = { "/home/ana/a.txt" };
    EXPECT_EQ(json::to_text(usage.serialize()),
        R"({"clear":false,"exit_code":2,"open":["/home/ana/a.txt"],"pid":0,"stderr":"exit: numeric argument required\n","stdout":""})");
}

} // namespace
} // namespace hv::computer
