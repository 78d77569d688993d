/*
 * Holds the registry's tables against name sets written out by hand, so adding, removing or
 * rerouting a command means changing the matching set as well. The first test looks for duplicate
 * names among builtins and among dispatched entries, the second sorts the entries by listing, flag
 * and handler and compares the groups with the sets, and the third tries the lookup functions on
 * single names.
 */
#include "hv/shell/registry.hpp"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hv/shell/dispatch.hpp"
#include "shell_fixture.hpp"

namespace hv::shell {
namespace {

using command::Entry;
using command::Flag;
using Names = std::set<std::string_view>;

// The command table `which` and command_exists know: exactly these 130 names.
const Names command_table_names = { ":", "apps", "[", "[[", "apt", "apt-get", "awk", "base64", "basename", "bash",
    "break", "brew", "cat", "cd", "chgrp", "chmod", "chown", "clear", "cmp", "comm", "continue", "cp", "curl", "cut",
    "date", "df", "diff", "dirname", "du", "echo", "env", "exit", "expand", "export", "false", "file", "find", "free",
    "fold", "getopts", "gio", "git", "grep", "gunzip", "gzip", "head", "hexdump", "hostname", "install", "ip", "join",
    "kill", "ln", "local", "lsof", "ls", "md5sum", "mkdir", "mv", "nl", "node", "npm", "nproc", "pgrep", "od", "paste",
    "pip", "pkill", "printenv", "printf", "ps", "pwd", "python", "python3", "read", "readlink", "realpath", "return",
    "rev", "rm", "rmdir", "rsync", "sed", "seq", "service", "sh", "sha1sum", "sha256sum", "shift", "shuf", "sleep",
    "sort", "source", "split", "sqlite3", "stat", "strings", "sudo", "systemctl", "tail", "tee", "tar", "test", "top",
    "touch", "tr", "trash", "trash-empty", "trash-list", "trash-put", "trash-restore", "true", "truncate", "umask",
    "uname", "unexpand", "uniq", "unset", "unzip", "uptime", "wc", "wget", "which", "whoami", "xdg-open", "xargs",
    "xxd", "yes", "zcat", "zip" };

// Names the dispatcher routes that are not in the command table.
const Names powershell_names = { "copy-item", "move-item", "test-path", "get-content", "set-content", "add-content",
    "remove-item", "get-process", "write-output", "get-location", "set-location", "stop-process", "get-childitem",
    "select-string", "invoke-webrequest" };
// These have a handler and no PowerShell flag, yet registry.listed does not know them: "dir" can
// be dispatched but is not listed.
const Names unlisted_names = { "cls", "dir", "md", "type", "gawk", "mawk", "nawk", "winget", "bg", "fg", "jobs", "wait",
    "disown", "nice", "renice", "sar", "vmstat", "iostat", "mpstat" };

// Names of the table the shell serves before the dispatcher, or starts a runtime for.
const Names served_elsewhere = { "break", "continue", "exit", "return", "getopts", "local", "read", "source", "[[",
    "python", "python3", "node" };

// Builtins: served by the word as typed before shell functions.
const Names builtin_names = { "gzip", "gunzip", "zcat", "sqlite3", "xdg-open", "kde-open", "gio", "open", "start", "git" };

TEST(Registry, NamesAreUniqueInEachStage)
{
    // Repeated names are gathered instead of failing at once, so the final comparison with an
    // empty list shows all of them together.
    std::vector<std::string_view> clashes;
    Names dispatched;
    Names builtins;
    for (const auto& table : Registry::instance().tables()) {
        for (const Entry& entry : table) {
            SCOPED_TRACE(std::string(entry.name));
            EXPECT_FALSE(entry.name.empty());
            // insert runs only for entries that have a builtin, and its second member is false
            // when the name was already there. The two sets are separate, so one name may appear
            // once in each stage.
            if (entry.builtin != nullptr && !builtins.insert(entry.name).second)
                clashes.push_back(entry.name);
            // An entry with neither pointer counts as dispatched too, as "break" does; only an
            // entry that has nothing but a builtin is left out.
            if (entry.handler != nullptr || entry.builtin == nullptr) {
                if (!dispatched.insert(entry.name).second)
                    clashes.push_back(entry.name);
                // The dispatcher matches after ASCII lower-casing.
                EXPECT_EQ(entry.name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string_view::npos);
            }
        }
    }
    EXPECT_EQ(clashes, std::vector<std::string_view> {});
    EXPECT_EQ(builtins, builtin_names);
}

TEST(Registry, EveryRoutedNameIsInTheCommandTableOrMarked)
{
    const Registry& registry = Registry::instance();
    Names listed(registry.listed_names().begin(), registry.listed_names().end());
    EXPECT_EQ(listed, command_table_names);
    // The set above hides a name listed twice, so the length of the list itself is checked as
    // well.
    EXPECT_EQ(registry.listed_names().size(), 130u);

    Names powershell;
    Names unlisted;
    Names unrouted;
    for (const auto& table : registry.tables()) {
        for (const Entry& entry : table) {
            SCOPED_TRACE(std::string(entry.name));
            if (entry.listed()) {
                // The entry's own mark and the lookup by name have to agree.
                EXPECT_TRUE(registry.listed(entry.name));
                if (entry.handler == nullptr && entry.builtin == nullptr)
                    unrouted.insert(entry.name);
            } else if (command::has(entry.flags, Flag::PowerShell)) {
                // The flag is tested before the handler, so a PowerShell name is collected here
                // even if it has no handler. An unlisted entry with only a builtin and no flag,
                // such as "start", ends up in none of the three sets.
                powershell.insert(entry.name);
            } else if (entry.handler != nullptr) {
                unlisted.insert(entry.name);
            }
            // An unlisted entry may share its name with a listed one only if it carries a builtin;
            // otherwise the name would be listed and unlisted at once.
            EXPECT_FALSE(!entry.listed() && registry.listed(entry.name) && entry.builtin == nullptr);
        }
    }
    EXPECT_EQ(powershell, powershell_names);
    EXPECT_EQ(unlisted, unlisted_names);
    EXPECT_EQ(unrouted, served_elsewhere);
}

TEST(Registry, LookupsByStage)
{
    const Registry& registry = Registry::instance();
    ASSERT_NE(registry.dispatched("ls"), nullptr);
    EXPECT_NE(registry.dispatched("ls")->handler, nullptr);
    // The lookup does not fold case itself, so a caller has to lower-case the word first.
    EXPECT_EQ(registry.dispatched("LS"), nullptr);
    // "gzip" has only a builtin, so the dispatch lookup gives null although the name is known to
    // the registry.
    EXPECT_EQ(registry.dispatched("gzip"), nullptr);
    ASSERT_NE(registry.builtin("gzip"), nullptr);
    EXPECT_EQ(registry.builtin("GZIP"), nullptr);
    ASSERT_NE(registry.dispatched("break"), nullptr);
    // An entry can be found and still have no handler, so a non-null result alone does not mean
    // the command can be called.
    EXPECT_EQ(registry.dispatched("break")->handler, nullptr);
    EXPECT_TRUE(registry.listed("gio"));
    EXPECT_FALSE(registry.listed("dir"));
    EXPECT_EQ(command_table().size(), 130u);
}

} // namespace
} // namespace hv::shell
