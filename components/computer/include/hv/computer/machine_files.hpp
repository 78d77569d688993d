// The SQL shell's way to a computer's files: MachineFiles reads and writes database
// and script files in the computer's file system with its user's permissions, and
// reads_stdin tells the shell whether a sqlite3 command line takes its SQL from
// standard input.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hv/base/bytes.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::computer::sqlite {

// Lives for one run of the SQL shell; relative paths are taken against the
// computer's current directory. Failure messages are the file system's display texts.
class MachineFiles {
public:
    MachineFiles(Computer& computer, std::uint64_t now) : m_computer(computer), m_now(now) { }

    // The file's bytes; nothing when there is no such file (a missing entry, a
    // non-directory on the way, too many links); a message when the user may not read
    // it or it is no file.
    std::expected<std::optional<Bytes>, std::string> read(std::string_view path) const;
    // Creates or replaces the file as the computer's user, stamped `now`.
    std::expected<void, std::string> write(std::string_view path, const Bytes& data);

private:
    Computer& m_computer;
    std::uint64_t m_now;
};

// Whether a sqlite3 command line (its words, the command name first) has no SQL text
// after the database name, so the SQL comes from standard input.
bool reads_stdin(std::span<const std::string> words);

} // namespace hv::computer::sqlite
