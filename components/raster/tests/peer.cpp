/*
 * Lets a test hand files to a Python script and read back what it made. The folder is created
 * first, files are written into it, the script runs there to its end, and its results are read
 * before the folder object goes, since that deletes everything.
 */
#include "peer.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

namespace hv::raster::testing {

ScratchDir::ScratchDir()
{
    char pattern[] = "/tmp/hv_raster_peer_XXXXXX";
    const char* made = mkdtemp(pattern);
    m_path = made ? made : "";
}

ScratchDir::~ScratchDir()
{
    // With an error code remove_all does not throw out of the destructor. The path is empty when
    // no folder could be made.
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

void ScratchDir::write(const std::string& name, const Bytes& bytes) const
{
    std::ofstream file(m_path / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ScratchDir::read(const std::string& name) const
{
    std::ifstream file(m_path / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string run_python(const ScratchDir& dir, const std::string& script)
{
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(dir.path() / "peer.py") << script;
    std::string command = "cd '" + dir.path().string() + "' && /usr/bin/python3 peer.py 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "python failed: no pipe";
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "python failed: " + out;
    return out;
}

std::string hex(const Bytes& bytes)
{
    std::string out;
    for (std::uint8_t b : bytes)
        out += fmt::format("{}{:02X}", out.empty() ? "" : " ", b);
    return out;
}

} // namespace hv::raster::testing
