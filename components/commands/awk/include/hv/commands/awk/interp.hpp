// The running state of one awk command: the program, variables and arrays, the
// current record and its fields, collected output, input and output streams, the
// regular-expression cache, the pending transfer of control and the counters that
// bound a run. Nothing of it outlives the command.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "hv/awk/value.hpp"
#include "hv/command/fail.hpp"
#include "hv/command/forward.hpp"
#include "hv/command/invocation.hpp"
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

// Holds one level of `count` while an evaluation or a statement runs.
class ActiveLevel {
public:
    explicit ActiveLevel(std::uint32_t& count)
        : m_count(count)
    {
        ++m_count;
    }
    ~ActiveLevel() { --m_count; }
    ActiveLevel(const ActiveLevel&) = delete;
    ActiveLevel& operator=(const ActiveLevel&) = delete;

private:
    std::uint32_t& m_count;
};

// What a nested command line gave.
struct CommandResultParts {
    std::string out;
    std::string err;
    std::int32_t status = 0;
};

// The rewriting of sub and gsub: `target` with the matches of `regex` replaced by
// `replacement` (& the match, \& an ampersand, \\ a backslash), the first only or
// (global) every one; the new text and the count of replacements.
// At most `max_searches` searches are made; past them the rewriting stops.
struct Substitution {
    std::string text;
    std::uint64_t count = 0;
    std::uint64_t searches = 0;
    bool too_large = false; // the text grew past the largest file; building stopped
    bool stopped = false;   // the searches ran out
};
Substitution substitute(const command::Regex& regex, std::string_view replacement, std::string_view target,
    bool global, std::uint64_t max_searches = UINT64_MAX);

// A number as a 64-bit integer (a field index, a seed): truncated toward zero, NaN
// as 0, saturated at the ends of the range.
std::int64_t field_index(double number);

// A command-line word NAME=VALUE split at its first "=", when NAME is a valid name.
std::optional<std::pair<std::string, std::string>> split_assignment(std::string_view text);

// A command-line value with its backslash escapes resolved as in string literals.
std::string unescape_command_line(std::string_view text);

// The awk command: options, program, the BEGIN, record and END rules, delivery.
command::CommandOutcome execute(const command::Invocation& call);

// The character that joins the subscripts of a[i, j] into one key.
inline constexpr char subsep = '\x1c';

// Compiled regular expressions kept per run, the oldest dropped past this many.
inline constexpr std::size_t regex_cache_limit = 256;

// Evaluation steps one awk run may take (each expression evaluated and each
// statement executed is one step).
inline constexpr std::uint64_t step_limit = 2'000'000;
// User-function calls that may be active at once.
inline constexpr std::uint64_t call_limit = 256;
// Evaluations and statements that may be active at once, calls included and awk
// runs nested through command lines counted together: the evaluator recurses on
// the tree, so this bounds its use of the stack (under a kilobyte a level, so at most about 4 MiB).
inline constexpr std::uint32_t nesting_limit = 4'800;
// Text handled for one step of the budget, beyond the step of the operation itself,
// and the same for the text of a regular expression compiled.
inline constexpr std::size_t text_bytes_per_step = 512;
inline constexpr std::size_t pattern_bytes_per_step = 4;
// What one field split off, or one search of sub or gsub, counts for, in bytes of text.
inline constexpr std::size_t piece_bytes = 64;
// Text of the regular expressions the cache may keep, all together.
inline constexpr std::size_t regex_cache_bytes = 1'048'576;
// Fields one record (or one split) may hold.
inline constexpr std::size_t field_limit = 1'048'576;

// The phases rules run in.
enum class Phase : std::uint8_t { Begin, Records, End };

class Interp {
public:
    // A fresh run of `program`: the built-in variables (FS, OFS, ORS, RS, SUBSEP,
    // CONVFMT, OFMT, FILENAME, NR, FNR, RSTART, RLENGTH and ENVIRON from the
    // computer's environment), empty record and streams.
    Interp(Program program, computer::Computer& computer, command::ShellHost& host, std::string stdin_text,
        std::vector<std::string> operands, std::uint64_t now, std::uint32_t shell_depth);
    // The interpreter keeps pointers into its own globals: it is never copied.
    Interp(const Interp&) = delete;
    Interp& operator=(const Interp&) = delete;

    // The conversion format: CONVFMT's text among the globals ("%.6g" when unset or an
    // array; a number's own text under "%.6g").
    std::string convfmt() const;

    // The compiled form of an engine-syntax expression, from the cache when it has been
    // compiled before. The engine's refusal fails "awk: bad regular expression /{}/: {}".
    [[nodiscard]] std::expected<command::Regex, Fail> compile(const std::string& translated);
    std::size_t cached_expressions() const { return regex_cache.size(); }

    // Records and fields. The next record of the main input (operands, assignments
    // between them, standard input when no file is named), counting NR and FNR;
    // nothing at the end of all input; a file that cannot be read fails (status 1).
    [[nodiscard]] std::expected<std::optional<std::string>, Fail> next_main_record();
    // The next record cut by RS from the main input (no name) or a getline reader.
    [[nodiscard]] std::expected<std::optional<std::string>, Fail> take_record(const std::string* reader);
    // Makes `text` $0 and splits it by the current FS.
    [[nodiscard]] std::expected<void, Fail> set_record(std::string text);
    // The pieces of `text` by the separator `separator` (FS rules; paragraph mode adds
    // the newline as a separator). More than field_limit pieces fail.
    [[nodiscard]] std::expected<std::vector<std::string>, Fail> split_text(
        std::string_view text, const std::string& separator, bool paragraph);
    // $0 becomes the fields joined by OFS.
    [[nodiscard]] std::expected<void, Fail> rebuild_record();
    // $index: the record, a field, or unset past NF; a negative index fails.
    [[nodiscard]] std::expected<Value, Fail> field(std::int64_t index);
    // Stores the text into $index (0: a new record; past NF: the fields grow).
    [[nodiscard]] std::expected<void, Fail> set_field(std::int64_t index, std::string text);
    // Cuts or extends the fields to `count` and rebuilds $0.
    [[nodiscard]] std::expected<void, Fail> set_nf(double count);
    // Runs the rules of a phase against the current record; a next, nextfile or exit
    // is left pending in `flow`.
    [[nodiscard]] std::expected<void, Fail> run_rules(Phase phase);

    // Evaluation and variables.
    [[nodiscard]] std::expected<Value, Fail> eval(const Expr& expr);
    // As eval, for an expression whose value is dropped (an expression statement).
    [[nodiscard]] std::expected<void, Fail> eval_discarded(const Expr& expr);
    [[nodiscard]] std::expected<void, Fail> exec(const Stmt& stmt);
    // Runs statements in order until one leaves a transfer pending.
    [[nodiscard]] std::expected<void, Fail> exec_all(const std::vector<Stmt>& body);
    // After one round of a loop's body: whether the loop stops (break is consumed).
    bool loop_flow();
    // The cell a name denotes now: the innermost call's local, else the global.
    Cell* lookup(const std::string& name);
    Value get_var(const std::string& name);
    // The variables every record reads and counts, reached without a search of the
    // globals unless a function call is active (a parameter may hide them).
    enum class Builtin : std::uint8_t { FS, RS, NR, FNR };
    std::string builtin_text(Builtin variable);
    void count_builtin(Builtin variable); // NR or FNR: its number plus one, stored as a number
    // Stores a scalar; NF resizes the fields (and fails past field_limit).
    [[nodiscard]] std::expected<void, Fail> set_var(const std::string& name, Value value);
    std::string text_var(const std::string& name);
    // The array a name holds, created for an unknown or unset name; a scalar fails.
    [[nodiscard]] std::expected<std::shared_ptr<Array>, Fail> array(const std::string& name);
    [[nodiscard]] std::expected<std::string, Fail> subscript(const std::vector<Expr>& subscripts);
    [[nodiscard]] std::expected<void, Fail> assign(const Expr& target, Value value);
    // The compiled expression of a /literal/, or of any other expression's text.
    [[nodiscard]] std::expected<command::Regex, Fail> regex_of(const Expr& expr);

    // Built-in functions.
    [[nodiscard]] std::expected<Value, Fail> builtin(const std::string& name, const std::vector<Expr>& args);

    // Streams. Output redirected to files and commands is held until the stream is
    // closed (close, fflush, system, or the end of the run).
    [[nodiscard]] std::expected<void, Fail> emit(const std::optional<Redirect>& redirect, std::string_view bytes);
    [[nodiscard]] std::expected<std::int32_t, Fail> close_stream(const std::string& name);
    [[nodiscard]] std::expected<void, Fail> flush_all();
    [[nodiscard]] std::expected<Value, Fail> getline(const Expr::Getline& getline);

    // A value's text, refused past the largest file this world holds.
    [[nodiscard]] static std::expected<void, Fail> check_size(std::size_t bytes);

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
    std::uint64_t steps_allowed = step_limit; // raised only by benchmarks that measure past the budget
    std::uint64_t call_depth = 0;
    std::uint64_t rand_seed = 0;
    std::uint64_t rand_state = 0;
    std::uint64_t now = 0;
    computer::Computer& computer;
    command::ShellHost& host;
    std::uint32_t shell_depth = 0;
    // The run this awk belongs to: nested command lines go through its runner, and
    // every step also draws on its shared script-step allowance. Without one, no
    // command line can be run and only the own budget counts.
    const command::Invocation* invocation = nullptr;
    // Evaluations and statements active now: this run's own count, or the count
    // shared by every awk of the command line it belongs to.
    std::uint32_t own_nesting = 0;
    std::uint32_t* nesting = &own_nesting;

    // The parts of evaluation and execution the functions above share. A step also
    // draws on the command line's shared allowance, and so does work on long texts:
    // one step for every text_bytes_per_step bytes a value carries, and one for every
    // pattern_bytes_per_step bytes of a regular expression compiled, so no program
    // can spend long on few steps.
    [[nodiscard]] std::expected<void, Fail> step();
    [[nodiscard]] std::expected<void, Fail> charge_steps(std::uint64_t count);
    [[nodiscard]] std::expected<void, Fail> charge_bytes(std::size_t bytes);
    [[nodiscard]] std::expected<Value, Fail> evaluate_node(const Expr& expr);
    [[nodiscard]] std::expected<std::optional<std::string>, Fail> cut_record(const std::string* reader);
    [[nodiscard]] std::expected<Value, Fail> call(const Expr::Call& call);
    [[nodiscard]] std::expected<void, Fail> print(const Stmt::Print& print);
    [[nodiscard]] std::expected<void, Fail> print_formatted(const Stmt::Printf& printf);
    [[nodiscard]] std::expected<void, Fail> for_in(const Stmt::ForIn& loop);
    [[nodiscard]] std::expected<void, Fail> delete_elements(const Stmt::Delete& statement);
    // A nested command line with `input`: its standard output, standard error and status.
    CommandResultParts run_command(const std::string& line, std::string_view input);

private:
    std::map<std::string, command::Regex> regex_cache;
    std::deque<std::string> regex_order; // cache keys, oldest first
    std::size_t regex_cache_text = 0;    // bytes of the cache keys
    std::size_t byte_credit = 0;         // text handled that has not made a whole step yet
    std::array<Cell*, 4> builtin_cells {}; // FS, RS, NR and FNR among the globals, which are never erased
};

// Runs a prepared interpreter: BEGIN, the records of the main input, END, then the
// delivery of redirected output. The first failure ends it.
[[nodiscard]] std::expected<void, Fail> run_program(Interp& interp);

} // namespace hv::commands::awk
