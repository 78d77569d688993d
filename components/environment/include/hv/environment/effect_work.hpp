// The computations behind a few application effects, apart from handing their results
// to a window: the recursive folder listing, the reading of several text files under a
// byte budget, and the name a download is saved under.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/computer/computer.hpp"
#include "hv/kernel/runtime.hpp"

namespace hv::environment {

// The entries under `root` (resolved against the computer's working folder), depth
// first in name order, folders ending in "/", at most `depth` levels deep (0 and 1
// both list the root's own entries), never inside "node_modules" or ".git" and at
// most 4,001 texts. Fails with "folder not found", "not a folder" or "folder access
// denied" for the root.
std::expected<std::vector<std::string>, std::string> list_tree(const computer::Computer& computer, std::string_view root,
    std::uint32_t depth);

// The first 512 paths read as text, each with its text or the reason it was not:
// the public message of a read failure, "the file is too large to open" past the 8 MiB
// the files share (not charged), "the file is binary" (a zero byte) or "the file is
// not UTF-8 text" (both charged).
std::vector<std::pair<std::string, std::expected<std::string, std::string>>> read_files(const kernel::Runtime& kernel,
    std::string_view machine, const std::vector<std::string>& paths);

// The URL's last path segment (query and fragment cut, trailing "/" removed) kept to
// letters, digits, "-", "." and "_" and 96 characters; when that is empty or starts
// with ".", the host kept to letters, digits, "-" and "." followed by ".page"
// ("download.page" when nothing is kept).
std::string download_name(std::string_view url);

} // namespace hv::environment
