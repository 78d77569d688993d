// Permission modes: the octal and symbolic mode texts of `chmod` read into a
// ModeSpec, applied to existing modes, and the ten-character mode text of long
// listings. `chmod` and the other commands that take a mode argument (mkdir -m,
// install -m, umask) parse and apply it the same way; parse messages name chmod
// whichever command calls.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hv/command/fail.hpp"
#include "hv/command/mode_text.hpp"

namespace hv::command {

// One symbolic clause such as "go-w".
struct ModeClause {
    std::string who; // "ugo", "ug", "uo", "go", "u", "g" or "o"
    char op = '+';   // '+', '-' or '='
    std::string perms; // letters of "rwxXst", possibly none
    friend bool operator==(const ModeClause&, const ModeClause&) = default;
};

// A parsed mode change: a complete octal mode, or clauses applied in order.
struct ModeSpec {
    struct Octal {
        std::uint16_t mode = 0; // below 0o10000
        friend bool operator==(const Octal&, const Octal&) = default;
    };
    struct Symbolic {
        std::vector<ModeClause> clauses;
        friend bool operator==(const Symbolic&, const Symbolic&) = default;
    };
    std::variant<Octal, Symbolic> value;

    // Reads an octal ("0755") or symbolic ("u+rw-x,go=r") mode text. Fails with
    // status 2.
    [[nodiscard]] static std::expected<ModeSpec, Fail> parse(std::string_view text);

    // The new twelve mode bits for a node whose mode is `mode` (only its low twelve
    // bits count); `is_dir` decides the X letter. Never fails.
    std::uint32_t apply(std::uint32_t mode, bool is_dir) const;
};

} // namespace hv::command
