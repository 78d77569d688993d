#include "hv/applications/terminal_entry.hpp"

#include <utility>

#include <fmt/format.h>

#include "hv/base/utf8.hpp"
#include "hv/json/record.hpp"

namespace hv::applications {

namespace {

bool continues_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The output as an entry keeps it: whole up to the bound, else cut at the last
// character start at or before the bound (none: nothing kept) with a note of the rest.
// A command may write any bytes; ill-formed sequences become U+FFFD first, so that the
// entry's JSON text reads back.
std::string bounded(std::string_view output)
{
    std::string repaired;
    if (!utf8::is_valid(output)) {
        repaired = utf8::lossy(output);
        output = repaired;
    }
    if (output.size() <= TerminalEntry::max_output)
        return std::string(output);
    std::size_t kept = TerminalEntry::max_output;
    while (kept > 0 && continues_character(output[kept]))
        --kept;
    return fmt::format("{}\n[\u2026 {} bytes truncated]", output.substr(0, kept), output.size() - kept);
}

} // namespace

TerminalEntry TerminalEntry::make(std::string_view prompt, std::string command, std::string_view stdout_text,
    std::string_view stderr_text, std::int32_t exit_code)
{
    return TerminalEntry {
        prompt.empty() ? std::string("$") : std::string(prompt),
        std::move(command),
        bounded(stdout_text),
        bounded(stderr_text),
        exit_code,
    };
}

HV_JSON_RECORD(TerminalEntry, "TerminalEntry",
    HV_FIELD(prompt),
    HV_FIELD(command),
    field("stdout", &TerminalEntry::stdout_text).or_default(),
    field("stderr", &TerminalEntry::stderr_text).or_default(),
    HV_FIELD(exit_code).or_default())

} // namespace hv::applications
