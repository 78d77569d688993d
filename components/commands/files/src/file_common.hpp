// What the file commands share privately: the last value of an option, the sizes they print,
// month names and the home directory. Ticks, calendar times, permission modes,
// scaled sizes and the bound on file sizes come from the command conventions
// (hv/command/clock.hpp, modes.hpp, sizes.hpp).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/command/clock.hpp"
#include "hv/command/fail.hpp"
#include "hv/command/modes.hpp"
#include "hv/command/options.hpp"
#include "hv/command/sizes.hpp"
#include "hv/computer/inode.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::files {

using computer::Computer;
using computer::Metadata;
using command::Fail;
using command::ParsedOptions;

// Long options without a short letter use codes from the private-use plane, which
// no typed word can produce.
inline constexpr char32_t private_code(unsigned n) { return static_cast<char32_t>(0xE000 + n); }

// The value of the letter's last occurrence.
std::optional<std::string> last_value(const ParsedOptions& parsed, char32_t letter);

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
Fail fail_after(std::string_view command, const std::string& done, Fail fail);

} // namespace hv::commands::files
