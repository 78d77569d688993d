// Python's zlib and PIL as black-box peers: a script runs in a scratch folder, reading
// and writing files there, and its standard output comes back. And bytes as hex text,
// for readable comparisons.
#pragma once

#include <filesystem>
#include <string>

#include "hv/base/bytes.hpp"

namespace hv::raster::testing {

// A scratch folder, removed with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    void write(const std::string& name, const Bytes& bytes) const;
    Bytes read(const std::string& name) const;

private:
    std::filesystem::path m_path;
};

// Runs the system's /usr/bin/python3 on the script with the folder as its working
// directory; returns what it printed. A script that fails makes the text start with
// "python failed".
std::string run_python(const ScratchDir& dir, const std::string& script);

// The bytes as upper-case hexadecimal pairs separated by blanks: "78 9C 03".
std::string hex(const Bytes& bytes);

} // namespace hv::raster::testing
