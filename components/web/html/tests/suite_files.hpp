// Where the public HTML parsing suites are read from: $HV_HTML_TESTDATA when set,
// otherwise the shared folder beside the checkout. The suites are read in place and
// skipped with a notice when the folder is absent.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace hv::web::html::testing {

inline std::optional<std::filesystem::path> suite_folder()
{
    std::filesystem::path folder;
    if (const char* set = std::getenv("HV_HTML_TESTDATA"))
        folder = set;
    else
        folder = HV_HTML_TESTDATA_DIR;
    if (!std::filesystem::is_directory(folder))
        return std::nullopt;
    return folder;
}

inline std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The files of a folder with the extension, in name order.
inline std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder, std::string_view extension)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace hv::web::html::testing
