// Fail: how every command of a computer fails: a message for standard error, the
// output made before failing and an exit status. Also the readers through which
// commands read their input files ("-" is standard input) and the reason texts of
// file-system errors.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "hv/base/bytes.hpp"
#include "hv/computer/vfs_error.hpp"

namespace hv::computer {
struct Computer;
struct ProcessTable;
}

namespace hv::command {

using computer::Computer;
using computer::VfsError;
using computer::ProcessTable;

struct Fail {
    std::string message;           // what goes to standard error
    std::string stdout_text;       // output made before the failure, delivered as usual
    std::vector<std::string> open; // things to open requested before the failure
    std::int32_t code = 1;         // exit status
    bool raw = false;              // print the message exactly, without the command word

    static Fail make(std::string message, std::int32_t code) { return { std::move(message), {}, {}, code, false }; }
    static Fail usage(std::string message) { return make(std::move(message), 2); }
    static Fail from(std::string message) { return make(std::move(message), 1); }
    static Fail from(const VfsError& error) { return make(error.display(), 1); }
    // "{command}: {path}: {reason of the kind}".
    static Fail io(std::string_view command, std::string_view path, VfsError::Kind kind);
    // "{command}: {operand}: {reason}".
    static Fail op(std::string_view command, std::string_view operand, std::string_view reason);
};

// A command's outcome: its standard output, or how it failed.
using CommandOutcome = std::expected<std::string, Fail>;

// The failure of a known command whose implementation this world does not have yet
// (status 127).
Fail not_available(std::string_view word);

// The operating-system style reason of a file-system error kind ("No such file or
// directory", "Permission denied", ...).
std::string_view reason_text(VfsError::Kind kind);

// The bytes of the file an operand names (made absolute against the working
// directory), read as the computer's user; "-" is a copy of `input`.
[[nodiscard]] std::expected<Bytes, Fail> read_bytes(const Computer& computer, std::string_view command,
    std::string_view operand, std::string_view input);
// As read_bytes, decoded as UTF-8 with invalid sequences replaced by U+FFFD.
[[nodiscard]] std::expected<std::string, Fail> read_text(const Computer& computer, std::string_view command,
    std::string_view operand, std::string_view input);

// True when the pid is unknown, a zombie or exited.
bool process_terminated(const ProcessTable& processes, std::uint64_t pid);

} // namespace hv::command
