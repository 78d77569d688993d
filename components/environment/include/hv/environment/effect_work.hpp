// The computations behind a few application effects, apart from handing their results
// to a window: the recursive folder listing, the reading of several text files under a
// byte budget, the name a download is saved under, a picture file decoded, a debugger
// request answered and a command run in the background.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/applications/app_effect.hpp"
#include "hv/applications/terminal_entry.hpp"
#include "hv/computer/computer.hpp"
#include "hv/environment/raster.hpp"
#include "hv/kernel/runtime.hpp"

namespace hv::environment {

class Environment;

// Runs application effects first in, first out: each is validated, counted and handed
// to `run`, whose answer (the follow-up effects of its result) joins the back of the
// queue. At most 64 run; the next fails with "invalid" / "application effect budget
// exceeded". The first failure ends the run, the effects still queued dropped.
protocol::Result<void> run_effect_queue(applications::AppEffects list,
    const std::function<protocol::Result<applications::AppEffects>(applications::AppEffect&)>& run);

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

// The pixels of a picture file, or what keeps them from the window: "this build cannot
// decode images" without a raster (nothing read), the public message of a read
// failure, or the raster's own text.
std::expected<RasterPixels, std::string> load_picture(const kernel::Runtime& kernel, const Raster* raster,
    std::string_view machine, std::string_view path);

// The debugger's reply to a request made as the actor, or the public message of its
// failure (the kernel's own text never reaches the window).
std::expected<script_host::records::Reply, std::string> debug_answer(kernel::Runtime& kernel, std::string_view machine,
    std::string_view actor, const script_host::records::Request& request);

// A command line run in the background for a window, in `folder` (resolved against the
// computer's working folder): its outcome holds that folder and its prompt and nothing
// else for a blank line; else the finished command and the folder it ended in, its
// result kept as the machine session's terminal value and what it asked to open opened.
// A command the kernel refuses, or that the actor is not granted ("terminal.v1"), gives
// an entry with exit code 1 and "shell: <public message>" as its error output. Fails
// only when the computer, the session or the opening fails.
protocol::Result<applications::ShellOutcome> background_command(Environment& environment, std::string_view session,
    std::string_view machine, std::string_view actor, std::string_view folder, std::string_view command);

} // namespace hv::environment
