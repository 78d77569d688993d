// Helpers of the archive command tests: running a command line on the test
// machine at a chosen tick, reading its files, and the machine's own archive
// tools as black-box peers working on files in a temporary host directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <stdlib.h>
#include <sys/wait.h>

#include "hv/command/testing/machine.hpp"
#include "hv/commands/testing/outcome.hpp"
#include "hv/shell/shell.hpp"

namespace hv::commands::testing {

using computer::Computer;
using command::testing::bytes_of;
using command::testing::machine;
using command::testing::put_file;

inline Outcome run_line(Computer& computer, std::string_view text, std::uint64_t now = 0)
{
    command::testing::FakeHost host;
    host.tick = now;
    auto result = shell::execute_with_input(computer, text, now, host, 0, std::nullopt);
    return { result.stdout_text, result.stderr_text, result.exit_code };
}

inline std::string text_of(const Computer& computer, std::string_view path)
{
    auto bytes = computer.vfs.read(path);
    return bytes ? to_string(*bytes) : std::string("<missing>");
}

inline bool exists(const Computer& computer, std::string_view path)
{
    return computer.vfs.metadata(path, false).has_value();
}

// A host directory removed with everything in it at the end of the test.
class HostDir {
public:
    HostDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "hv-archive-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        if (made != nullptr)
            m_path = made;
    }
    ~HostDir()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    HostDir(const HostDir&) = delete;
    HostDir& operator=(const HostDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    void write(std::string_view name, const Bytes& bytes) const
    {
        std::filesystem::create_directories((m_path / name).parent_path());
        std::ofstream out(m_path / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes read(std::string_view name) const
    {
        std::ifstream in(m_path / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs a command line in this directory; answers its exit status.
    int run(std::string_view command) const
    {
        std::string line = "cd '" + m_path.string() + "' && (" + std::string(command) + ") >/dev/null 2>&1";
        int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::filesystem::path m_path;
};

// Whether the host has a program of that name on its PATH.
inline bool have_tool(std::string_view name)
{
    std::string line = "command -v " + std::string(name) + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// Bytes that compress somewhat: text lines mixed with a little pseudo-random noise.
inline Bytes sample_bytes(std::size_t size, std::uint32_t seed)
{
    Bytes out;
    out.reserve(size);
    std::uint32_t state = seed;
    while (out.size() < size) {
        state = state * 1103515245u + 12345u;
        if ((state >> 16) % 4 == 0) {
            out.push_back(static_cast<std::uint8_t>(state >> 24));
        } else {
            std::string_view line = "the quick brown fox jumps over the lazy dog\n";
            out.push_back(static_cast<std::uint8_t>(line[out.size() % line.size()]));
        }
    }
    return out;
}

} // namespace hv::commands::testing
