// The running state of one awk command: the program, variables and arrays, the
// current record and its fields, collected output, input and output streams, the
// regular-expression cache, the pending transfer of control and the counters that
// bound a run. Nothing of it outlives the command.
#pragma once

#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hv/awk/value.hpp"
#include "hv/command/fail.hpp"
#include "hv/command/forward.hpp"
#include "hv/command/regex.hpp"
#include "hv/commands/awk/tree.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::awk {

using command::Fail;
using hv::awk::Value;

// An array: keys ordered byte by byte. Cells share it by reference.
using Array = std::map<std::string, Value>;

// What a name holds: a scalar or a shared array.
struct Cell {
    std::variant<Value, std::shared_ptr<Array>> value;
};

// One input source: its whole text and the byte offset of the next record.
struct Reader {
    std::string text;
    std::size_t position = 0;
};

// One redirected output: how it was opened and what is waiting to be delivered.
struct OutputStream {
    OutputKind kind = OutputKind::Truncate;
    std::string data;
};

// The pending transfer of control; Normal when none is pending.
struct Flow {
    enum class Kind : std::uint8_t { Normal, Break, Continue, Next, NextFile, Exit, Return };
    Kind kind = Kind::Normal;
    Value value; // the returned value of Return
};

// The character that joins the subscripts of a[i, j] into one key.
inline constexpr char subsep = '\x1c';

// Compiled regular expressions kept per run, the oldest dropped past this many.
inline constexpr std::size_t regex_cache_limit = 256;

class Interp {
public:
    // A fresh run of `program`: the built-in variables (FS, OFS, ORS, RS, SUBSEP,
    // CONVFMT, OFMT, FILENAME, NR, FNR, RSTART, RLENGTH and ENVIRON from the
    // computer's environment), empty record and streams.
    Interp(Program program, computer::Computer& computer, command::ShellHost& host, std::string stdin_text,
        std::vector<std::string> operands, std::uint64_t now, std::uint32_t shell_depth);

    // The conversion format: CONVFMT's text among the globals ("%.6g" when unset or an
    // array; a number's own text under "%.6g").
    std::string convfmt() const;

    // The compiled form of an engine-syntax expression, from the cache when it has been
    // compiled before. The engine's refusal fails "awk: bad regular expression /{}/: {}".
    [[nodiscard]] std::expected<command::Regex, Fail> compile(const std::string& translated);
    std::size_t cached_expressions() const { return regex_cache.size(); }

    Program program;
    std::map<std::string, Cell> globals;
    std::vector<std::map<std::string, Cell>> frames;
    std::string record;
    std::vector<std::string> fields;
    std::string stdout_text;
    std::string stderr_text;
    std::vector<bool> range_active;
    std::vector<std::string> operands;
    std::size_t next_operand = 0;
    std::string stdin_text;
    bool stdin_used = false;
    std::optional<Reader> main_input;
    std::map<std::string, Reader> readers;
    std::map<std::string, OutputStream> outputs;
    Flow flow;
    std::int32_t exit_status = 0;
    std::uint64_t steps = 0;
    std::uint64_t call_depth = 0;
    std::uint64_t rand_seed = 0;
    std::uint64_t rand_state = 0;
    std::uint64_t now = 0;
    computer::Computer& computer;
    command::ShellHost& host;
    std::uint32_t shell_depth = 0;

private:
    std::map<std::string, command::Regex> regex_cache;
    std::deque<std::string> regex_order; // cache keys, oldest first
};

} // namespace hv::commands::awk
