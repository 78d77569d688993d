// A corpus of command lines run twice, through this world's shell and through the
// host's bash (LC_ALL=C.UTF-8) with the host's own tools, whose standard output and
// exit status must agree, except for the command lines of a committed list of
// deliberate differences, which must still differ.
//
// Corpus file: `@file NAME "TEXT"` lines give the files of the command lines that
// follow them (the escapes of golden_words); a `@file` line after a command line
// starts a new set. Every other line that is neither empty nor a `#` comment is one
// command line, run in the directory of those files (ana's home here). Each command
// line appears once.
//
// Differences file: one command line per line, then a tab and the reason.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "hv/command/testing/golden.hpp"
#include "hv/commands/testing/archive_fixture.hpp"

namespace hv::commands::testing {

struct PeerCase {
    std::vector<std::pair<std::string, std::string>> files; // name and text
    std::string command;
    std::size_t line = 0;
};

inline std::string read_host_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<PeerCase> read_peer_corpus(const std::filesystem::path& path)
{
    std::vector<PeerCase> cases;
    std::vector<std::pair<std::string, std::string>> files;
    bool files_in_use = false;
    std::istringstream text(read_host_file(path));
    std::string line;
    std::size_t number = 0;
    while (std::getline(text, line)) {
        ++number;
        if (line.empty() || line.starts_with('#'))
            continue;
        if (line.starts_with("@file ")) {
            if (files_in_use)
                files.clear();
            files_in_use = false;
            auto words = command::testing::golden_words(std::string_view(line).substr(6));
            if (!words || words->size() != 2) {
                ADD_FAILURE() << path << ":" << number << ": `@file NAME \"TEXT\"` expected";
                continue;
            }
            files.emplace_back((*words)[0], (*words)[1]);
            continue;
        }
        files_in_use = true;
        cases.push_back({ files, line, number });
    }
    return cases;
}

inline std::map<std::string, std::string> read_peer_differences(const std::filesystem::path& path)
{
    std::map<std::string, std::string> differences;
    std::istringstream text(read_host_file(path));
    std::string line;
    while (std::getline(text, line)) {
        if (line.empty() || line.starts_with('#'))
            continue;
        auto tab = line.find('\t');
        differences[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
    }
    return differences;
}

// The command line through this world's shell, as ana in her home.
inline Outcome run_in_world(const PeerCase& c)
{
    Computer computer = machine();
    for (const auto& [name, text] : c.files)
        put_file(computer, "/home/ana/" + name, text);
    auto outcome = run_line(computer, c.command);
    outcome.err.clear();
    return outcome;
}

// The command line through the host's bash, in a fresh directory holding the files.
inline Outcome run_on_host(const PeerCase& c)
{
    HostDir dir;
    for (const auto& [name, text] : c.files)
        dir.write(name, Bytes(text.begin(), text.end()));
    dir.write(".case.sh", Bytes(c.command.begin(), c.command.end()));
    std::string line = "cd '" + dir.path().string() + "' && LC_ALL=C.UTF-8 bash .case.sh >.stdout 2>/dev/null";
    int status = std::system(line.c_str());
    return { read_host_file(dir.path() / ".stdout"), "", WIFEXITED(status) ? WEXITSTATUS(status) : -1 };
}

// Runs every case of the corpus and checks it against the host's tools and the list
// of deliberate differences.
inline void check_peer_corpus(const std::filesystem::path& corpus, const std::filesystem::path& differences_file)
{
    auto cases = read_peer_corpus(corpus);
    auto differences = read_peer_differences(differences_file);
    ASSERT_FALSE(cases.empty()) << "no case in " << corpus;
    std::map<std::string, std::size_t> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(corpus.filename().string() + ":" + std::to_string(c.line) + ": " + c.command);
        if (!seen.emplace(c.command, c.line).second)
            ADD_FAILURE() << "the command line also stands on line " << seen[c.command];
        Outcome world = run_in_world(c);
        Outcome host = run_on_host(c);
        auto difference = differences.find(c.command);
        if (difference == differences.end()) {
            EXPECT_EQ(world, host) << "differs from the host's tools";
        } else {
            EXPECT_NE(world, host) << "now agrees with the host's tools; take it off the list of differences";
        }
    }
    for (const auto& [command, reason] : differences)
        EXPECT_TRUE(seen.contains(command)) << "the difference `" << command << "` names no case of the corpus";
}

} // namespace hv::commands::testing

// The corpus test of a family: tests/peers/<tool>.corpus against the host's `tool`,
// with tests/peers/<tool>.differences; skipped on a host without `tool` or bash.
#define HV_PEER_CORPUS_TEST(Suite, tool)                                                                           \
    TEST(Suite, CorpusAgreesWithTheHostsTool)                                                                      \
    {                                                                                                              \
        if (!::hv::commands::testing::have_tool(tool) || !::hv::commands::testing::have_tool("bash"))              \
            GTEST_SKIP() << "the host has no " << (tool) << " or bash";                                           \
        const std::filesystem::path peers = std::filesystem::path(HV_GOLDEN_DIR).parent_path() / "peers";         \
        ::hv::commands::testing::check_peer_corpus(                                                                \
            peers / (std::string(tool) + ".corpus"), peers / (std::string(tool) + ".differences"));                \
    }
