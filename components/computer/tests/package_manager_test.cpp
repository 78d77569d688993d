/*
 * Tests the package manager: matching versions against constraints, the JSON form of its state,
 * the search for dependency versions, and installing and removing packages on a machine. Most
 * tests register small packages made by package(), call install or remove with the machine's vfs,
 * and then compare the returned names or message, the installed and receipts maps, and the files.
 * A package must be registered before install can find it. The search is also checked against
 * plain_resolve, a simple search written here, on random and on narrow catalogs. Tests of refusals
 * compare the state before and after, because a refused request must leave it as it was.
 */
#include "hv/computer/package_manager.hpp"

#include <algorithm>
#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "hv/computer/computer.hpp"
#include "hv/computer/testing/machine.hpp"
#include "hv/json/codec.hpp"

namespace hv::computer {
namespace {

using testing::bytes_of;
using testing::machine;
using testing::put_file;

// Files are given as text and turned into bytes here; the initializer leaves that map empty and
// relies on the order of Package's members.
Package package(std::string name, std::string version, std::map<std::string, std::string> dependencies = {},
    std::map<std::string, std::string> files = {}, std::vector<std::string> executables = {})
{
    Package p { std::move(name), std::move(version), std::move(dependencies), {}, std::move(executables) };
    for (auto& [path, text] : files)
        p.files[path] = bytes_of(text);
    return p;
}

// A failed read comes back as the error in angle brackets, so a mismatch in a test shows why the
// file could not be read.
std::string text_of(const Computer& computer, std::string_view path)
{
    auto bytes = computer.vfs.read(path);
    return bytes ? to_string(*bytes) : "<" + bytes.error().display() + ">";
}

bool exists(const Computer& computer, std::string_view path) { return computer.vfs.lookup(path, false).has_value(); }

using Names = std::vector<std::string>;
using Removed = std::expected<void, std::string>;

TEST(VersionMatches, Constraints)
{
    struct Case {
        const char* constraint;
        const char* version;
        bool matches;
    };
    // The rows hold the matcher to some fine points. A plain 1.0 takes v1.0 but not 1.0.0, whereas
    // >1.0 takes 1.0.0 as the later one. White space, Unicode spaces included, separates
    // conditions that must all hold, so in ">= 1.0" the 1.0 stands alone and refuses 2.0. "||"
    // separates alternatives, and an empty one accepts any version, which is why "1.0 ||" takes
    // 7.3. ~1.2 stays within 1.2, ^1.2 runs up to 2.0, and ^0.2 ends before 0.3.
    const Case cases[] = {
        { "", "3.1", true },
        { " \t", "3.1", true },
        { "latest", "0", true },
        { "*", "9.9", true },
        { "1.0", "v1.0", true },
        { "1.0", "1.0.0", false },
        { "=1.0", "1.0", true },
        { "=1.0", "1.0.0", false },
        { ">= 1.0", "1.0", true },
        { ">= 1.0", "2.0", false },
        { ">= 1.0", "1.0.0", false },
        { "==1.0", "0.0", true },
        { "==1.0", "1.0", false },
        { ">1.0", "1.0", false },
        { ">1.0", "1.0.0", true },
        { "<=1.0", "1.0", true },
        { "<2", "1.9", true },
        { "<2", "2", false },
        { "~1.2", "1.2", true },
        { "~1.2", "1.2.9", true },
        { "~1.2", "1.3", false },
        { "~1.2", "1.1", false },
        { "~1", "1", true },
        { "~1", "1.4", false },
        { "~1", "3", false },
        { "^1.2", "1.9.0", true },
        { "^1.2", "2.0", false },
        { "^1.2", "1.1", false },
        { "^0.2", "0.2.5", true },
        { "^0.2", "0.3.0", false },
        { "1.2.x", "1.2", true },
        { "1.2.x", "1.2.3-rc1", true },
        { "1.2.x", "1.3.0", false },
        { "1.*", "1.7", true },
        { "1.*", "2.7", false },
        { "X", "0", true },
        { "X", "1", false },
        { ">=1.0", "v1.2", true },
        { "1.x", "v1.2", false },
        { "1.0 ||", "7.3", true },
        { "1.0 || >=2.0 <3.0", "1.0", true },
        { "1.0 || >=2.0 <3.0", "2.5", true },
        { "1.0 || >=2.0 <3.0", "3.0", false },
        { "1.0 || >=2.0 <3.0", "1.5", false },
        { "\u00a0^1.2\u3000", "1.5", true },
        { ">=1.0\u2003<2", "2.1", false },
        { ">=1.0\u2003<2", "1.1", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.constraint) + " against " + c.version);
        EXPECT_EQ(version_matches(c.version, c.constraint), c.matches);
    }
}

TEST(PackageState, JsonForm)
{
    PackageManager packages;
    packages.register_package(package("jq", "1.7", { { "oniguruma", "^6" } }, { { "/usr/share/jq", "AB" } }, { "jq" }));
    packages.installed["jq"] = "1.7";
    packages.receipts["jq"] = { "1.7", { "/usr/bin/jq", "/usr/share/jq" }, { "oniguruma" } };
    const std::string text = R"({"installed":{"jq":"1.7"},"catalog":{"jq":[{"name":"jq","version":"1.7",)"
                             R"("dependencies":{"oniguruma":"^6"},"files":{"/usr/share/jq":[65,66]},"executables":["jq"]}]},)"
                             R"("receipts":{"jq":{"version":"1.7","files":["/usr/bin/jq","/usr/share/jq"],)"
                             R"("dependencies":["oniguruma"]}}})";
    // Compared as exact text, so the order of members matters, and file contents are written as
    // byte numbers: "AB" is [65,66].
    EXPECT_EQ(json::to_text(packages), text);
    EXPECT_EQ(json::from_text<PackageManager>(text), packages);

    // Array forms, and a package's optional members.
    auto short_form = json::from_text<PackageManager>(R"([{},{"a":[["a","2"]]},{"a":["2",[],[]]}])");
    // An array gives the members in order: installed, catalog, receipts. The package ["a","2"]
    // stops after its version and gets empty dependencies, files and executables; the receipt
    // spells out all three of its members.
    ASSERT_TRUE(short_form) << short_form.error().display();
    EXPECT_EQ(short_form->catalog.at("a").at(0), package("a", "2"));
    EXPECT_EQ(short_form->receipts.at("a").version, "2");

    struct Case {
        const char* text;
        const char* message;
    };
    const Case errors[] = {
        { R"({"installed":{},"catalog":{"a":[{"name":"a"}]},"receipts":{}})", "missing field `version`" },
        { R"({"installed":{},"catalog":{"a":[5]},"receipts":{}})", "invalid type: integer `5`, expected struct Package" },
        { R"({"installed":{},"catalog":{},"receipts":{"a":{"version":"1","files":[]}}})", "missing field `dependencies`" },
        { R"({"installed":{},"catalog":{},"receipts":{"a":"1"}})", "invalid type: string \"1\", expected struct PackageReceipt" },
        { R"({"installed":{},"installed":{},"catalog":{},"receipts":{}})", "duplicate field `installed`" },
        { R"({"installed":{},"catalog":{}})", "missing field `receipts`" },
        { R"(true)", "invalid type: boolean `true`, expected struct PackageManager" },
    };
    for (const auto& c : errors) {
        SCOPED_TRACE(c.text);
        auto read = json::from_text<PackageManager>(c.text);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().message, c.message);
    }
}

// A machine whose catalog holds an application, its library in three versions and a
// tool built on the application.
Computer catalog_machine()
{
    auto computer = machine();
    auto& packages = computer.packages;
    packages.register_package(package("app", "2.0", { { "lib", "^1.0" } }, { { "/usr/share/app/data", "d" } }, { "app" }));
    // The versions are registered out of order, so getting 2.0 for a plain "lib" shows that the
    // highest version is taken, not the first or last registered.
    for (const char* version : { "1.2", "2.0", "1.4" })
        packages.register_package(package("lib", version, {}, { { "/usr/lib/lib.so", version } }));
    packages.register_package(package("tool", "1.0", { { "app", "*" }, { "lib", ">=1.3" } }, {}, { "tool", "tl" }));
    return computer;
}

TEST(PackageInstall, DependenciesLaunchersAndReceipts)
{
    auto computer = catalog_machine();
    EXPECT_EQ(computer.packages.install("app", computer.vfs, "ana", 500), (Names { "app", "lib" }));

    EXPECT_EQ(computer.packages.installed, (std::map<std::string, std::string> { { "app", "2.0" }, { "lib", "1.4" } }));
    EXPECT_EQ(computer.packages.receipts.at("app"),
        (PackageReceipt { "2.0", { "/usr/bin/app", "/usr/share/app/data" }, { "lib" } }));
    EXPECT_EQ(computer.packages.receipts.at("lib"), (PackageReceipt { "1.4", { "/usr/lib/lib.so" }, {} }));
    // A launcher holds a marker line, the package name and the command name; tl below shows that
    // the last two can differ.
    EXPECT_EQ(text_of(computer, "/usr/bin/app"), "#!hv-package\napp\napp\n");
    EXPECT_EQ(text_of(computer, "/usr/lib/lib.so"), "1.4");

    auto launcher = computer.vfs.metadata("/usr/bin/app", false);
    ASSERT_TRUE(launcher);
    EXPECT_EQ(launcher->mode, 0755);
    EXPECT_EQ(launcher->owner, "ana");
    EXPECT_EQ(launcher->modified, 500u);
    auto data = computer.vfs.metadata("/usr/share/app/data", false);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->mode, 0644);
    EXPECT_EQ(computer.vfs.metadata("/usr/share/app", false)->owner, "ana");

    // A package using both: only what is missing is written.
    EXPECT_EQ(computer.packages.install("tool", computer.vfs, "ana", 600), Names { "tool" });
    EXPECT_EQ(text_of(computer, "/usr/bin/tl"), "#!hv-package\ntool\ntl\n");
    // The receipt names both dependencies even though neither was installed by this call: lib 1.4
    // already meets >=1.3 and app 2.0 meets *.
    EXPECT_EQ(computer.packages.receipts.at("tool").dependencies, (Names { "app", "lib" }));
}

TEST(PackageInstall, BacktracksToAnOlderVersion)
{
    auto computer = machine();
    auto& packages = computer.packages;
    packages.register_package(package("a", "1.0", { { "b", "*" }, { "c", "=2.0" } }));
    packages.register_package(package("a", "2.0", { { "b", ">=5" } }));
    packages.register_package(package("b", "1.0"));
    packages.register_package(package("b", "2.0", { { "c", "<2" } }));
    packages.register_package(package("c", "1.0"));
    packages.register_package(package("c", "2.0"));
    // a 2.0 comes first but needs b >=5, which no b meets, so a 1.0 is tried, asking for any b and
    // c =2.0. b 2.0 would ask for c <2 as well, which rules out c 2.0, so the search falls back to
    // b 1.0 and then takes c 2.0.
    EXPECT_EQ(packages.install("a", computer.vfs, "ana", 0), (Names { "a", "b", "c" }));
    EXPECT_EQ(packages.installed,
        (std::map<std::string, std::string> { { "a", "1.0" }, { "b", "1.0" }, { "c", "2.0" } }));

    // The search itself: a choice that a later constraint refuses.
    auto conflict = packages.resolve({ { "c", { "*" } } }, { { "c", package("c", "1.0") } });
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->at("c").version, "1.0");
    // The second argument holds versions already chosen. Such a choice is kept if it meets the
    // constraints, as with * above; if not, the answer is a conflict, and c 2.0 from the catalog
    // is not tried in its place.
    EXPECT_EQ(packages.resolve({ { "c", { "2.0" } } }, { { "c", package("c", "1.0") } }),
        std::unexpected(std::string("conflicting dependency: c")));
}

// The search written plainly, copying its state for every candidate it tries.
std::expected<PackageManager::Chosen, std::string> plain_resolve(const PackageManager& packages,
    const PackageManager::Pending& pending, const PackageManager::Chosen& chosen)
{
    // pending only grows: a name whose choice meets all its constraints is skipped, and the first
    // one in name order that is not settled decides the result of this call. Each deeper call has
    // one more chosen name, so the recursion ends even when packages depend on each other in a
    // circle.
    for (const auto& [name, constraints] : pending) {
        auto picked = chosen.find(name);
        if (picked != chosen.end()
            && std::ranges::all_of(constraints, [&](auto& c) { return version_matches(picked->second.version, c); }))
            continue;
        // The name was chosen earlier, and a constraint added since refuses it. This branch is
        // lost; a caller further up may try another version.
        if (picked != chosen.end())
            return std::unexpected("conflicting dependency: " + name);
        auto candidates = packages.catalog.find(name);
        if (candidates == packages.catalog.end())
            return std::unexpected("package not found: " + name);
        // Candidates are tried in the order the catalog keeps them and the first that leads to a
        // full answer wins, so that order decides which of several solutions comes out.
        for (const auto& candidate : candidates->second) {
            if (!std::ranges::all_of(constraints, [&](auto& c) { return version_matches(candidate.version, c); }))
                continue;
            // Fresh copies for each candidate, so constraints brought in by one that failed do not
            // weigh on the next.
            auto next_chosen = chosen;
            next_chosen[name] = candidate;
            auto next_pending = pending;
            for (const auto& [dependency, constraint] : candidate.dependencies)
                next_pending[dependency].push_back(constraint);
            // The error from below is dropped. After the last candidate the message names this
            // package and its constraints, so a missing package deep down is reported as, for
            // example, "no compatible version for broken: *".
            if (auto resolved = plain_resolve(packages, next_pending, next_chosen))
                return resolved;
        }
        std::string joined;
        for (const auto& c : constraints)
            joined += (joined.empty() ? "" : ", ") + c;
        return std::unexpected("no compatible version for " + name + ": " + joined);
    }
    return chosen;
}

TEST(PackageInstall, SearchAgreesWithThePlainSearch)
{
    const char* names[] = { "a", "b", "c", "d", "e" };
    const char* versions[] = { "0.5", "1.0", "1.1", "2.0" };
    const char* constraints[] = { "*", "^1", "<2", ">=1.1", "=2.0", "~0.5", "9", "1.x" };
    std::mt19937 random(7);
    auto pick = [&](auto& options) { return options[random() % std::size(options)]; };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        PackageManager packages;
        for (const char* name : names) {
            for (const char* version : versions) {
                // About a third of the versions are left out, so a name may have few versions or
                // none at all.
                if (random() % 3 == 0)
                    continue;
                Package p { name, version, {}, {}, {} };
                for (const char* dependency : names) {
                    if (random() % 4 == 0)
                        p.dependencies[dependency] = pick(constraints);
                }
                // zz is never registered, so a package that asks for it cannot be installed and
                // the search has to go round it.
                if (random() % 10 == 0)
                    p.dependencies["zz"] = "*";
                packages.register_package(p);
            }
        }
        PackageManager::Pending pending { { pick(names), { pick(constraints) } } };
        if (random() % 2 == 0)
            pending[pick(names)].push_back(std::string("=") + pick(versions));
        auto expected = plain_resolve(packages, pending, {});
        // Compares the chosen packages or, on failure, the text of the message, so resolve must
        // also prefer the same versions and blame the same package.
        EXPECT_EQ(packages.resolve(pending, {}), expected);
    }
}

// A root package depending on forty packages of two versions each and on one the
// catalog lacks: every combination of the forty fails the same way, and a failed
// sub-problem is remembered, so the answer comes at once (the plain search would try
// 2^40 combinations). Small catalogs of the same shape agree with the plain search.
TEST(PackageInstall, RepeatedFailuresAreRememberedNotRetried)
{
    auto catalog = [](int width) {
        PackageManager packages;
        // zz sorts after every d name, so it is reached only when all of those have a version; the
        // failure comes at the deepest point.
        std::map<std::string, std::string> dependencies { { "zz", "*" } };
        for (int i = 0; i < width; ++i) {
            auto name = fmt::format("d{:02}", i);
            packages.register_package(package(name, "1.0"));
            packages.register_package(package(name, "2.0"));
            dependencies[name] = "*";
        }
        packages.register_package(package("root", "1.0", dependencies));
        return packages;
    };
    auto wide = catalog(40);
    auto computer = machine();
    // The missing zz is not named: the failure rises through root, the only pending name at the
    // top, whose message is the one returned.
    EXPECT_EQ(wide.install("root", computer.vfs, "ana", 0), std::unexpected(std::string("no compatible version for root: *")));
    // Narrow enough for the plain search, which at width 9 goes through 2^9 = 512 combinations.
    for (int width : { 1, 4, 9 }) {
        SCOPED_TRACE(width);
        auto narrow = catalog(width);
        PackageManager::Pending pending { { "root", { "*" } } };
        EXPECT_EQ(narrow.resolve(pending, {}), plain_resolve(narrow, pending, {}));
    }
}

// When remembering failures cannot help (a last package refuses every combination of
// the versions chosen before it), the search stops after a bounded number of
// candidates with a clear message instead of holding the world.
TEST(PackageInstall, HopelessSearchesGiveUp)
{
    PackageManager packages;
    std::map<std::string, std::string> root_dependencies { { "z", "*" } };
    std::map<std::string, std::string> impossible;
    for (int i = 0; i < 24; ++i) {
        auto name = fmt::format("a{:02}", i);
        packages.register_package(package(name, "1.0"));
        packages.register_package(package(name, "2.0"));
        root_dependencies[name] = "*";
        // z asks each of them for 3.0, which is not registered, and z sorts last, so the clash
        // shows only after all 24 are chosen. That makes 2^24, nearly 17 million, combinations,
        // far above the limit of 20000 candidates.
        impossible[name] = "=3.0";
    }
    packages.register_package(package("root", "1.0", root_dependencies));
    packages.register_package(package("z", "1.0", impossible));
    auto computer = machine();
    auto before = json::to_text(computer);
    EXPECT_EQ(packages.install("root", computer.vfs, "ana", 0),
        std::unexpected(std::string("dependency resolution gave up after 20000 candidates")));
    EXPECT_EQ(json::to_text(computer), before);
}

TEST(PackageInstall, InstallTexts)
{
    struct Case {
        const char* text;
        const char* name;
        const char* version;
    };
    // The text is split at an @ that is not its first character, so the scope in @scope/x stays
    // part of the name. What follows is the constraint; when it is empty or absent, the highest
    // version is taken.
    const Case cases[] = {
        { "lib", "lib", "2.0" },
        { "lib@", "lib", "2.0" },
        { "lib@1.2", "lib", "1.2" },
        { "lib@^1", "lib", "1.4" },
        { "@scope/x", "@scope/x", "3.0" },
        { "@scope/x@<3", "@scope/x", "1.0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto computer = catalog_machine();
        computer.packages.register_package(package("@scope/x", "1.0"));
        computer.packages.register_package(package("@scope/x", "3.0"));
        EXPECT_EQ(computer.packages.install(c.text, computer.vfs, "ana", 0), Names { c.name });
        EXPECT_EQ(computer.packages.installed.at(c.name), c.version);
    }
}

TEST(PackageInstall, RefusalsChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<const char*> before; // installed first, in order
        const char* text;
        const char* message;
    };
    // An installed package joins the search as a pin, "=" and its version, and the message may
    // name a package other than the one asked for. With app installed, zzz fails as "no compatible
    // version for app: =2.0": app is chosen first, zzz is found missing below it, and only app's
    // message survives. aaa sorts before lib, so its clash with lib =1.2 is told about aaa. The
    // last rows fail on files instead: twin's launcher and twin-data's file share one path.
    const Case cases[] = {
        { "unknown name", {}, "ghost", "package not found: ghost" },
        { "unknown after a pinned name", { "app" }, "zzz", "no compatible version for app: =2.0" },
        { "missing dependency", {}, "broken", "no compatible version for broken: *" },
        { "no such version", {}, "lib@3", "no compatible version for lib: 3" },
        { "requested name sorts after an installed one", { "tool" }, "lib@2.0", "no compatible version for app: =2.0" },
        { "requested name sorts first of all", { "lib@1.2" }, "aaa", "no compatible version for aaa: *" },
        { "pin of a name sorting first", { "lib@1.2" }, "tool", "no compatible version for lib: =1.2" },
        { "file owned by an installed package", { "app" }, "copycat", "file conflict: /usr/share/app/data owned by app" },
        { "one path from two packages", {}, "twin", "file conflict: /usr/bin/twin owned by twin" },
        { "a file where a directory must be", {}, "under", "not a directory: /etc/hosts" },
        { "a directory where a file must be", {}, "ontmp", "is a directory: /tmp" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto computer = catalog_machine();
        auto& packages = computer.packages;
        ASSERT_TRUE(computer.vfs.mkdir_all("/etc", "root", 0));
        put_file(computer, "/etc/hosts", "127.0.0.1 localhost\n");
        packages.register_package(package("broken", "1.0", { { "nolib", "*" } }));
        packages.register_package(package("copycat", "1.0", {}, { { "/usr/share/app/data", "mine" } }));
        packages.register_package(package("twin", "1.0", { { "twin-data", "*" } }, {}, { "twin" }));
        packages.register_package(package("twin-data", "1.0", {}, { { "/usr/bin/twin", "data" } }));
        packages.register_package(package("under", "1.0", { { "lib", "*" } }, { { "/etc/hosts/x", "x" } }));
        // /opt/ok could be written on its own; it must not remain when /tmp turns out to be a
        // directory.
        packages.register_package(package("ontmp", "1.0", {}, { { "/opt/ok", "ok" }, { "/tmp", "x" } }));
        packages.register_package(package("aaa", "1.0", { { "lib", "^2" } }));
        for (const char* text : c.before)
            ASSERT_TRUE(packages.install(text, computer.vfs, "ana", 0)) << text;

        // A whole copy, compared after the refusal. The refused install runs at tick 9 and the
        // earlier ones at 0, so a file rewritten with the same contents would still show by its
        // time.
        const Computer before = computer;
        EXPECT_EQ(packages.install(c.text, computer.vfs, "ana", 9), std::unexpected(std::string(c.message)));
        EXPECT_EQ(computer.vfs, before.vfs);
        EXPECT_EQ(computer.packages, before.packages);
    }
}

TEST(PackageInstall, SameVersionSkipsAndOtherVersionsReplace)
{
    auto computer = machine();
    auto& packages = computer.packages;
    packages.register_package(package("lib", "1.2", {}, { { "/usr/lib/lib.so", "old" }, { "/usr/lib/extra", "x" } }));
    packages.register_package(package("lib", "2.0", {}, { { "/usr/lib/lib.so", "new" } }, { "libctl" }));
    ASSERT_EQ(packages.install("lib@1.2", computer.vfs, "ana", 0), Names { "lib" });

    // Installing the installed version again touches nothing, so local edits stay.
    put_file(computer, "/usr/lib/lib.so", "edited");
    EXPECT_EQ(packages.install("lib@1.2", computer.vfs, "ana", 5), Names {});
    EXPECT_EQ(text_of(computer, "/usr/lib/lib.so"), "edited");

    // An upgrade drops the files the new version lacks and rewrites the rest.
    EXPECT_EQ(packages.install("lib", computer.vfs, "ana", 5), Names { "lib" });
    EXPECT_EQ(text_of(computer, "/usr/lib/lib.so"), "new");
    EXPECT_FALSE(exists(computer, "/usr/lib/extra"));
    // The receipt is replaced, not added to: /usr/lib/extra is gone from it and the new launcher
    // is in.
    EXPECT_EQ(packages.receipts.at("lib"), (PackageReceipt { "2.0", { "/usr/bin/libctl", "/usr/lib/lib.so" }, {} }));

    // A downgrade likewise, launcher included.
    EXPECT_EQ(packages.install("lib@<2", computer.vfs, "ana", 6), Names { "lib" });
    EXPECT_FALSE(exists(computer, "/usr/bin/libctl"));
    EXPECT_EQ(text_of(computer, "/usr/lib/extra"), "x");
    // The installed 2.0 does not pin lib here, because lib is the package asked for; pins hold the
    // other packages.
    EXPECT_EQ(packages.installed.at("lib"), "1.2");
}

TEST(PackageInstall, OwnFileInsteadOfLauncher)
{
    auto computer = machine();
    // Both commands are executables of tool, but the package brings a file for only one of them.
    // That file keeps its own text and still gets mode 0755; tool-helper gets a launcher.
    computer.packages.register_package(
        package("tool", "1.0", {}, { { "/usr/bin/tool", "#!/bin/sh\necho hi\n" } }, { "tool", "tool-helper" }));
    EXPECT_EQ(computer.packages.install("tool", computer.vfs, "ana", 0), Names { "tool" });
    EXPECT_EQ(text_of(computer, "/usr/bin/tool"), "#!/bin/sh\necho hi\n");
    EXPECT_EQ(computer.vfs.metadata("/usr/bin/tool", false)->mode, 0755);
    EXPECT_EQ(text_of(computer, "/usr/bin/tool-helper"), "#!hv-package\ntool\ntool-helper\n");
}

TEST(PackageRemove, FilesGoAndDirectoriesStay)
{
    auto computer = catalog_machine();
    auto& packages = computer.packages;
    ASSERT_TRUE(packages.install("tool", computer.vfs, "ana", 0));

    EXPECT_EQ(packages.remove("tool", computer.vfs), Removed {});
    EXPECT_FALSE(exists(computer, "/usr/bin/tool"));
    EXPECT_FALSE(exists(computer, "/usr/bin/tl"));
    EXPECT_FALSE(packages.installed.contains("tool"));
    EXPECT_FALSE(packages.receipts.contains("tool"));
    EXPECT_TRUE(packages.catalog.contains("tool"));

    // Files already deleted by hand are passed over; the package's directories stay.
    ASSERT_TRUE(computer.vfs.remove("/usr/share/app/data", false));
    EXPECT_EQ(packages.remove("app", computer.vfs), Removed {});
    EXPECT_FALSE(exists(computer, "/usr/bin/app"));
    EXPECT_TRUE(exists(computer, "/usr/share/app"));
    // lib stays though nothing installed needs it any longer; remove takes away just the package
    // it is given.
    EXPECT_EQ(packages.installed, (std::map<std::string, std::string> { { "lib", "1.4" } }));
}

TEST(PackageRemove, RefusalsChangeNothing)
{
    struct Case {
        const char* name;
        const char* package;
        const char* message;
    };
    const Case cases[] = {
        { "two dependents, in name order", "lib", "required by app, tool" },
        { "one dependent", "app", "required by tool" },
        { "not installed", "ghost", "package not installed" },
        { "a path became a non-empty directory", "tool", "directory not empty: /usr/bin/tool" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto computer = catalog_machine();
        ASSERT_TRUE(computer.packages.install("tool", computer.vfs, "ana", 0));
        // Puts a non-empty directory where tool's launcher was; the rows refused for other reasons
        // are not affected by it. In the last row tool also owns /usr/bin/tl, a file that could
        // still be deleted, and the comparison below shows that it is not.
        ASSERT_TRUE(computer.vfs.remove("/usr/bin/tool", false));
        ASSERT_TRUE(computer.vfs.mkdir_all("/usr/bin/tool", "ana", 0));
        put_file(computer, "/usr/bin/tool/inside", "x");

        const Computer before = computer;
        EXPECT_EQ(computer.packages.remove(c.package, computer.vfs), std::unexpected(std::string(c.message)));
        EXPECT_EQ(computer.vfs, before.vfs);
        EXPECT_EQ(computer.packages, before.packages);
    }
}

TEST(PackageRemove, SelfDependencyDoesNotBlock)
{
    // A package that lists itself among its dependencies installs; it must also be
    // removable, or it would stay forever.
    auto computer = machine();
    computer.packages.register_package(package("loop", "1.0", { { "loop", "*" } }, {}, { "loop" }));
    // The search chooses loop 1.0 first and then finds its own * on loop already met.
    ASSERT_EQ(computer.packages.install("loop", computer.vfs, "ana", 0), Names { "loop" });
    EXPECT_EQ(computer.packages.remove("loop", computer.vfs), Removed {});
    EXPECT_FALSE(exists(computer, "/usr/bin/loop"));
    EXPECT_TRUE(computer.packages.installed.empty());
}

} // namespace
} // namespace hv::computer
