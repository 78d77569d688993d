// A compiled sed script: a flat list of instructions, each with the lines it applies
// to, its command with every operand parsed, and a negation flag; blocks are forward
// jumps and labels a table from name to instruction. The compiler builds it from the
// script text once; the machine runs it without looking at script text again.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hv/command/fail.hpp"
#include "hv/command/posix_regex.hpp"
#include "hv/command/regex.hpp"

namespace hv::commands::sed {

using command::Fail;
using command::Regex;
using command::Syntax;

// Addresses.
struct Line {
    std::uint64_t number = 0; // 0 only as the first address of `0,/re/`
};
struct Last { };
struct Step {
    std::uint64_t first = 0;
    std::uint64_t step = 0;
};
struct Match {
    std::optional<Regex> regex; // absent: the last expression used (`//`)
};
using Addr = std::variant<Line, Last, Step, Match>;

// The second address of a range: an address, `+N` or `~N`.
struct At {
    Addr addr;
};
struct Plus {
    std::uint64_t count = 0;
};
struct Multiple {
    std::uint64_t number = 0;
};
using RangeEnd = std::variant<At, Plus, Multiple>;

// The lines an instruction applies to.
struct All { };
struct One {
    Addr addr;
};
struct Range {
    Addr first;
    RangeEnd end;
};
using Sel = std::variant<All, One, Range>;

enum class Kind : std::uint8_t {
#define HV_SED_COMMAND(letter, name) name,
#include "hv/commands/sed/commands.def"
#undef HV_SED_COMMAND
};

// One piece of an `s` replacement.
struct Literal {
    std::string text;
};
struct Whole { };
struct Group {
    std::size_t number = 0; // 0 is the whole match
};
struct CaseChange {
    char letter = 'E'; // U, L, u, l or E
};
using Part = std::variant<Literal, Whole, Group, CaseChange>;

struct Substitution {
    Regex regex;
    std::vector<Part> replacement;
    std::uint64_t occurrence = 1; // the first match replaced
    bool global = false;
    bool print = false;
    std::optional<std::string> write_to;
};

struct Inst {
    Sel sel = All {};
    Kind kind = Kind::Comment;
    bool negate = false;

    // Operands, by command.
    std::size_t end = 0;                       // `{`: the instruction after the matching `}`
    std::shared_ptr<const Substitution> subst; // `s`
    std::u32string from, to;                   // `y`
    std::string text;                          // `a` `i` `c`: the text; `r` `R` `w` `W`: the path; `:`: the label
    std::optional<std::string> label;          // `b` `t` `T`: none jumps to the end of the script
    std::int32_t exit_code = 0;                // `q` `Q`
    std::optional<std::uint64_t> line_length;  // `l`
};

struct Program {
    std::vector<Inst> insts;
    std::map<std::string, std::size_t> labels; // a later definition wins
};

// Compiles a whole script (the `-e` and `-f` pieces joined by line feeds). Fails with
// status 2 and a message beginning "sed: " at the first error, left to right.
[[nodiscard]] std::expected<Program, Fail> compile(std::string_view script, Syntax syntax);

// The characters of a `y` list: `\n`, `\t`, `\r` and `\` before any other character
// resolved; a backslash at the very end stays.
std::u32string unescape_y(std::u32string_view text);

} // namespace hv::commands::sed
