// The real-script corpus: the .js and .mjs files of the JavaScript library packages that
// scripts/setup installs for the tests. Shared by the corpus tests and the parse
// benchmark.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace hv::jsvm::testing {

// The corpus packages; test-only entries of scripts/setup.
inline constexpr const char* corpus_packages[] = {
    "libjs-jquery",   "libjs-underscore", "node-lodash",   "libjs-d3",       "libjs-highlight.js", "libjs-three",
    "libjs-pdf",      "libjs-codemirror", "libjs-leaflet", "libjs-chart.js", "libjs-jquery-ui",    "libjs-bootstrap4",
};

// What a shell command prints on its standard output.
inline std::string run_command(const std::string& command)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char buffer[1 << 14];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    pclose(pipe);
    return out;
}

// The regular .js and .mjs files the installed packages own, sorted; symbolic links
// are left out (they name files of the list or of other packages).
inline std::vector<std::string> corpus_files()
{
    std::vector<std::string> files;
    for (const char* package : corpus_packages) {
        std::istringstream listing(run_command(fmt::format("dpkg -L {} 2>/dev/null", package)));
        for (std::string path; std::getline(listing, path);) {
            std::filesystem::path p(path);
            if (p.extension() != ".js" && p.extension() != ".mjs")
                continue;
            std::error_code error;
            if (std::filesystem::is_symlink(p, error) || !std::filesystem::is_regular_file(p, error))
                continue;
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

} // namespace hv::jsvm::testing
