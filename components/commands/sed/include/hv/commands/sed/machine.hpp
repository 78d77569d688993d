// The sed execution machine: pattern and hold space, range states, output queued for
// the end of the cycle, everything written to standard output and to `w` files. One
// machine serves one sed invocation and runs over one stream of input lines, or one
// stream per input file, so the hold space, the step count and the `w` files carry
// over. It never writes to the file system; it reads it only for `r` and `R`.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/command/fail.hpp"
#include "hv/commands/sed/program.hpp"

namespace hv::computer {
struct Computer;
}

namespace hv::commands::sed {

using computer::Computer;

// Instruction visits one invocation may make.
inline constexpr std::uint64_t step_limit = 5'000'000;

// One input as lines: split at line feeds after one final line feed was removed; a
// carriage return stays part of its line.
struct Stream {
    std::vector<std::string> lines;
    std::size_t next = 0;
    bool final_newline = true; // the input ended with a line feed (true for an empty input)

    static Stream from_text(std::string_view text);
    bool exhausted() const { return next >= lines.size(); }
};

// Output queued until the end of the cycle: a text written with a line feed (`a`,
// `R`), or a file read when the queue is flushed and written as it is (`r`).
struct Append {
    enum class Kind : std::uint8_t { text, file };
    Kind kind = Kind::text;
    std::string value;
};

struct Machine {
    // `allowance`: the script steps the command line may still take, shared with
    // every other script it runs.
    Machine(Program compiled, std::uint64_t& allowance);

    Program program;
    std::vector<bool> active;               // per instruction: its range is open
    std::vector<std::uint64_t> range_end;   // per instruction: the last line of `+N`/`~N`; 1 once `0,/re/` was entered
    std::string pattern;
    std::string hold;
    std::string out;                        // standard output so far
    std::vector<Append> appends;
    std::string file_name = "-";            // what `F` prints
    std::optional<std::int32_t> exit_code;  // set by `q` and `Q`
    std::map<std::string, std::string> files; // `w` files by name as written; "\0R" + name: the unread rest of an `R` file
    std::optional<Regex> last_regex;
    std::uint64_t line = 0;
    std::uint64_t steps = 0;
    bool substituted = false;

    // Before each input of the separate modes: line 0, every range closed, its name.
    void start_input(std::string name);

    // Whether `addr` matches the current line; `//` before any expression fails.
    [[nodiscard]] std::expected<bool, Fail> hit(const Addr& addr, const Stream& stream);
    // The automatic print: the pattern space, and a line feed unless this is the last
    // line of an input that did not end with one.
    [[nodiscard]] std::expected<void, Fail> emit_pattern(const Stream& stream);
    // Writes the queued appends and empties the queue; an `r` file that cannot be read
    // writes nothing.
    [[nodiscard]] std::expected<void, Fail> flush_appends(const Computer& computer);
    // Adds text to a `w` file: "/dev/stdout" is standard output, "/dev/null" nothing.
    [[nodiscard]] std::expected<void, Fail> write_out(const std::string& name, std::string_view text);
    // Adds text to standard output. After an automatic print that left out the last
    // line's line feed, any further output begins with that line feed, so that no
    // two lines fuse.
    [[nodiscard]] std::expected<void, Fail> write(std::string_view text);
    // Forgets a line feed left out at the end of `out` (an in-place file's text ends
    // there).
    void end_output() { m_newline_owed = false; }
    // The `s` command.
    [[nodiscard]] std::expected<void, Fail> substitute(const Substitution& subst);

private:
    std::uint64_t* m_allowance;
    std::uint64_t m_file_bytes = 0; // all `w` files together
    bool m_newline_owed = false;    // the automatic print left out the last line feed
    friend std::expected<void, Fail> run_stream(Machine&, Stream&, const Computer&, bool);
    [[nodiscard]] std::expected<void, Fail> take_step();
};

// Runs cycles over the stream until it is exhausted or a command ends the run;
// `quiet` (-n) suppresses the automatic print. Fails with status 2 (step budget, no
// previous expression, unknown label, a space past the size this world holds).
[[nodiscard]] std::expected<void, Fail> run_stream(Machine& machine, Stream& stream, const Computer& computer,
    bool quiet);

// The text of `l`: escapes, cut into lines of `width` characters (none below 2), `$`.
std::string list_text(std::string_view pattern, std::uint64_t width);

// A character in upper or lower case by its full Unicode mapping (ß gives SS).
std::string convert_case(char32_t c, bool upper);

} // namespace hv::commands::sed
