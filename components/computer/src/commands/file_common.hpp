// What the file commands share privately: option look-ups, the sizes they print,
// scaled sizes, month names, the home directory and the bound on file sizes. Ticks,
// calendar times and permission modes come from the clock and modes helpers.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/computer/commands/clock.hpp"
#include "hv/computer/commands/modes.hpp"
#include "hv/computer/inode.hpp"
#include "hv/computer/shell/fail.hpp"
#include "hv/computer/shell/options.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::computer::commands {

// Long options without a short letter use codes from the private-use plane, which
// no typed word can produce.
inline constexpr char32_t private_code(unsigned n) { return static_cast<char32_t>(0xE000 + n); }

// Whether the letter occurs anywhere among the parsed options.
bool has_option(const shell::ParsedOptions& parsed, char32_t letter);
// The value of the letter's last occurrence.
std::optional<std::string> last_value(const shell::ParsedOptions& parsed, char32_t letter);

// 4096 for a directory, otherwise the status size.
std::uint64_t shown_size(const Metadata& meta);


// "Jan" to "Dec" for months 1 to 12.
std::string_view month_abbreviation(std::int64_t month);

// The home directory of the computer's user: HOME, else "/home/" and the user name.
std::string home_of(const Computer& computer);

// The last non-empty component of a normalized path; "/" for the root.
std::string last_component(std::string_view normalized);

// A failure after some work was done: the lines reporting that work (verbose
// output gathered so far) go to standard error ahead of the failure's own message,
// so the user sees what changed before the command stopped.
shell::Fail fail_after(std::string_view command, const std::string& done, shell::Fail fail);

// The largest file any command of this world creates or grows, in bytes.
inline constexpr std::uint64_t max_file_size = std::uint64_t { 1 } << 28;

} // namespace hv::computer::commands
