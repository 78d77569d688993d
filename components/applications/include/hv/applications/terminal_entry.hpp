// TerminalEntry: one finished command of a terminal, as its transcript shows it: the
// prompt it was typed after, the command line, what it wrote to standard output and
// standard error, and its exit status. Terminal windows and the code editor's terminal
// panels keep lists of them (the key "transcript" in both), oldest first.
//
// JSON: {"prompt","command","stdout","stderr","exit_code"}, every key written; on
// reading "prompt" and "command" are required, the outputs default to "" and the
// status to 0, or the five values come as an array. Entries read are taken as they
// stand: only make() bounds the outputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hv/json/forward.hpp"

namespace hv::applications {

struct TerminalEntry {
    // The most bytes of each output an entry made by make() keeps, before its note.
    static constexpr std::size_t max_output = 4096;

    std::string prompt;
    std::string command;
    std::string stdout_text; // "stdout"
    std::string stderr_text; // "stderr"
    std::int32_t exit_code = 0;

    // The entry of a finished command: an empty prompt becomes "$"; each output longer
    // than 4096 bytes is cut at the last character boundary at or before byte 4096 and
    // followed by "\n[… N bytes truncated]", N the bytes cut. The command line and a
    // non-empty prompt are kept whole. Ill-formed UTF-8 in an output is repaired (each
    // maximal ill-formed part as U+FFFD) before it is measured. Cannot fail.
    static TerminalEntry make(std::string_view prompt, std::string command, std::string_view stdout_text,
        std::string_view stderr_text, std::int32_t exit_code);
};
HV_JSON_DECLARE(TerminalEntry);

// What a command run in the background for a window gives that window: the folder the
// command ended in, the prompt for that folder, the finished command (none when nothing
// ran) and whether it cleared the terminal. The desktop only forwards it.
struct ShellOutcome {
    std::string folder;
    std::string prompt;
    std::optional<TerminalEntry> entry;
    bool clear = false;
};

} // namespace hv::applications
