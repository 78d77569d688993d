// A small scripted engine for tests of the debugger: a program is a list of numbered
// lines, each with a call depth and one effect, run under a Debugger as the language
// engines run theirs (line counting, entry, breakpoints with hit counts, conditions
// and logpoints, stepping by depth, the pause budget, exception stops), with a
// DebugTarget over its variables. Its references change from one run to the next,
// as an engine's do. FakeRunner runs it over a journaling host of a FakeHost whose
// random sequence also differs per run, so only the journal keeps runs alike.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "hv/base/assert.hpp"
#include "hv/script_host/debug.hpp"
#include "hv/script_host/journal_host.hpp"

#include "fake_host.hpp"

namespace hv::script_host::testing {

// `line` is the number that breakpoints and stack frames use, while a jump goes by position in the
// program vector, so the two need not agree. A depth of 0 is module level.
struct Line {
    std::uint32_t line = 0;
    std::uint64_t depth = 0;
    // set and add take a name in `arg` and a number in `arg2`, random takes a name, raise a
    // message and jump a zero-based position. print writes `arg` as it stands, so a newline must
    // be part of it. An op that the chain in run() does not match, such as nop, has no effect but
    // still counts as a line.
    std::string op; // print, print_var, set, add, random, raise, jump, nop
    std::string arg;
    std::string arg2;
};

// Breakpoints are looked up under this path alone, and each stack frame reports it.
inline constexpr std::string_view program_path = "/app.py";

class FakeEngine final : public debug::DebugTarget {
public:
    // The program is held by reference and must outlive the engine. Run 0 has base 1000 and run 1
    // has base 2000, so the globals are reference 1100 in the first and 2100 in the second, and a
    // reference kept from an earlier run finds nothing.
    FakeEngine(const std::vector<Line>& program, std::uint64_t run) : m_program(program), m_base(1000 * (run + 1)) { }

    // Each turn of the loop first decides whether to stop and only then carries out the line, so
    // the debugger sees the state before the current line's effect. The one exception is raise,
    // which can stop a second time from within its own line.
    debug::RunResult run(debug::Debugger& debugger, const ScriptHost& host)
    {
        debug::RunResult result;
        bool first = true;
        std::size_t pc = 0;
        std::uint64_t guard = 0;
        while (pc < m_program.size()) {
            // Counts the lines of the whole run and is not reset by a stop. A jump can loop for
            // ever, so the run ends with status 99 once 100000 lines have been taken.
            if (++guard > 100000) {
                result.outcome.status = 99; // a runaway loop that never paused
                break;
            }
            // Must be set before stop() is reached, since the stack, the scopes and evaluation all
            // read the current line through it.
            m_current = &m_program[pc];
            // The line about to run is counted already. With pause_after 3 and no other stop, the
            // third line is the one paused on, after two have run.
            ++m_lines_since;

            // Decide whether to stop on this line.
            const debug::DebugConfig& config = debugger.config();
            std::optional<debug::StopEvent> event;
            // The first number of a StopEvent here tells its cause: 0 for entry, 1 for a
            // breakpoint, 2 for a step, 3 for the pause budget and 4 for a raise. An entry stop
            // skips the breakpoint lookup, so this visit does not count as a hit.
            if (first && config.stop_on_entry)
                event = debug::StopEvent { 0, {}, 1, {}, {} };
            first = false;
            if (!event) {
                std::vector<std::uint64_t> ids;
                for (auto& bp : config.breakpoints_at(program_path, m_current->line)) {
                    // Counted before either condition is tested, so a visit whose condition turns
                    // out false still moves the hit count on.
                    std::uint64_t hits = ++m_hits[m_current->line];
                    if (bp.hit_condition && !debug::hit_condition_met(*bp.hit_condition, hits))
                        continue;
                    if (bp.condition && !holds(*bp.condition))
                        continue;
                    // A logpoint adds no id and so never stops the line itself; another breakpoint
                    // on the same line, a step or the budget still can.
                    if (bp.log_message) {
                        debugger.log(interpolate(*bp.log_message));
                        continue;
                    }
                    ids.push_back(*config.breakpoint_id(program_path, m_current->line));
                }
                std::uint64_t depth = m_current->depth;
                // Breakpoints win over steps and steps over the budget. After a stop at depth 1,
                // StepIn takes the next line whatever its depth, StepOver passes lines at depth 2
                // and stops at 1 or 0, and StepOut waits for depth 0.
                if (!ids.empty())
                    event = debug::StopEvent { 1, ids, 1, {}, {} };
                else if (m_mode == debug::ResumeMode::StepIn || (m_mode == debug::ResumeMode::StepOver && depth <= m_stop_depth)
                    || (m_mode == debug::ResumeMode::StepOut && depth < m_stop_depth))
                    event = debug::StopEvent { 2, {}, 1, {}, {} };
                else if (config.pause_after && m_lines_since >= *config.pause_after)
                    event = debug::StopEvent { 3, {}, 1, {}, {} };
            }
            // When the debugger ends the run here, the current line's effect does not take place.
            if (event && stop(debugger, *event, result))
                return finish(result);

            // Run the line.
            const Line& l = *m_current;
            // Advanced before the effect, so that a jump can overwrite it.
            ++pc;
            if (l.op == "print") {
                m_stdout += l.arg;
            } else if (l.op == "print_var") {
                // Looking up an unknown name creates it with value 0, and from then on it is
                // listed among the globals.
                m_stdout += l.arg + "=" + std::to_string(m_vars[l.arg]) + "\n";
            } else if (l.op == "set") {
                m_vars[l.arg] = std::stoll(l.arg2);
            } else if (l.op == "add") {
                m_vars[l.arg] += std::stoll(l.arg2);
            } else if (l.op == "random") {
                // The number comes from the host, so it is journaled. Under FakeRunner a first run
                // gets 7919 and stores 919; a second would get 15838 and store 838, but replaying
                // the first run's journal gives 919 again.
                m_vars[l.arg] = static_cast<std::int64_t>(host.random_u64() % 1000);
            } else if (l.op == "jump") {
                pc = std::stoul(l.arg);
            } else if (l.op == "raise") {
                // Programs have no way to catch, so the raised and uncaught settings stop alike.
                // Resuming does not save the run: it still ends with status 1 and the message in
                // stderr.
                if (config.raised || config.uncaught) {
                    if (stop(debugger, debug::StopEvent { 4, {}, 1, "ValueError", l.arg }, result))
                        return finish(result);
                }
                m_stderr += "ValueError: " + l.arg + "\n";
                result.outcome.status = 1;
                break;
            }
        }
        return finish(result);
    }

    // ---- DebugTarget ----
    std::vector<debug::Thread> threads() override { return { { 1, "main" } }; }
    // Frames are numbered from 1 at the innermost. At depth 2 they are f2, f1 and <module>, and
    // only frame 1 carries a line number, the others having 0.
    std::vector<debug::StackFrame> stack_trace(std::uint64_t) override
    {
        std::vector<debug::StackFrame> frames;
        std::uint64_t count = m_current->depth + 1;
        for (std::uint64_t i = 1; i <= count; ++i)
            frames.push_back({ i, i == count ? "<module>" : "f" + std::to_string(count - i), std::string(program_path),
                i == 1 ? m_current->line : 0 });
        return frames;
    }
    std::vector<debug::Scope> scopes(std::uint64_t frame) override
    {
        // Accepts the ids that stack_trace() gives at this moment, 1 to depth + 1. Each frame has
        // its own Locals reference, but variables() lists nothing under it because all variables
        // are global.
        if (frame == 0 || frame > m_current->depth + 1)
            return {};
        return { { "Locals", m_base + frame, false }, { "Globals", globals(), true } };
    }
    std::vector<debug::Variable> variables(std::uint64_t reference) override
    {
        std::vector<debug::Variable> out;
        if (reference == globals()) {
            for (auto& [name, value] : m_vars)
                out.push_back({ name, std::to_string(value), "int", 0, 0, 0 });
            // The list is kept apart from the named integers and comes after them. Its own
            // reference is what lets a client ask for the elements.
            out.push_back({ "items", list_text(), "list", items(), 0, m_items.size() });
        } else if (reference == items()) {
            for (std::size_t i = 0; i < m_items.size(); ++i)
                out.push_back({ std::to_string(i), std::to_string(m_items[i]), "int", 0, 0, 0 });
        }
        return out;
    }
    // Handles three forms in turn: an assignment such as "x = 5", with a space on each side of the
    // sign, then the list, then a plain name. The frame is checked for range only, as it does not
    // change which variables are seen.
    std::expected<debug::Variable, std::string> evaluate(std::string_view expression, std::optional<std::uint64_t> frame) override
    {
        if (frame && (*frame == 0 || *frame > m_current->depth + 1))
            return std::unexpected("no such frame");
        std::string text(expression);
        if (auto eq = text.find(" = "); eq != std::string::npos) {
            m_vars[text.substr(0, eq)] = std::stoll(text.substr(eq + 3));
            return debug::Variable { text, text.substr(eq + 3), "int", 0, 0, 0 };
        }
        if (text == "items")
            return debug::Variable { text, list_text(), "list", items(), 0, m_items.size() };
        // Uses find, not the index operator, so that asking for an unknown name gives an error and
        // does not create it.
        auto it = m_vars.find(text);
        if (it == m_vars.end())
            return std::unexpected("name '" + text + "' is not defined");
        return debug::Variable { text, std::to_string(it->second), "int", 0, 0, 0 };
    }
    std::expected<debug::Variable, std::string> set_variable(std::uint64_t reference, std::string_view name,
        std::string_view value) override
    {
        std::string n(name);
        if (reference == globals() && n == "items")
            return debug::Variable { n, list_text(), "list", items(), 0, m_items.size() };
        if (reference == globals()) {
            m_vars[n] = std::stoll(std::string(value));
            return debug::Variable { n, std::string(value), "int", 0, 0, 0 };
        }
        // An index past the end falls through to the error below.
        if (reference == items() && std::stoul(n) < m_items.size()) {
            m_items[std::stoul(n)] = std::stoll(std::string(value));
            return debug::Variable { n, std::string(value), "int", 0, 0, 0 };
        }
        return std::unexpected("cannot assign " + n);
    }

private:
    std::uint64_t globals() const { return m_base + 100; }
    std::uint64_t items() const { return m_base + 200; }
    std::string list_text() const { return "[" + std::to_string(m_items[0]) + ", " + std::to_string(m_items[1]) + "]"; }

    // "name > N", "name == N", or a name whose value is not zero.
    bool holds(const std::string& condition)
    {
        // For "x > 3" the name is "x" and the number 3. A variable not yet set makes the condition
        // false and is not created.
        for (std::string op : { " > ", " == " }) {
            if (auto at = condition.find(op); at != std::string::npos) {
                auto it = m_vars.find(condition.substr(0, at));
                if (it == m_vars.end())
                    return false;
                std::int64_t n = std::stoll(condition.substr(at + op.size()));
                return op == " > " ? it->second > n : it->second == n;
            }
        }
        auto it = m_vars.find(condition);
        return it != m_vars.end() && it->second != 0;
    }

    // With x at 7, "x={x}" gives "x=7", while "{{x}" gives "{x}", as a doubled brace stands for
    // one and a closing brace alone is copied.
    std::string interpolate(const std::string& message)
    {
        std::string out;
        for (std::size_t i = 0; i < message.size(); ++i) {
            if (message.compare(i, 2, "{{") == 0) {
                out += '{';
                ++i;
            } else if (message[i] == '{') {
                auto close = message.find('}', i);
                out += std::to_string(m_vars[message.substr(i + 1, close - i - 1)]);
                // Leaves the index on the closing brace, which the loop's own increment then
                // passes.
                i = close;
            } else {
                out += message[i];
            }
        }
        return out;
    }

    // True when the run ends here.
    bool stop(debug::Debugger& debugger, const debug::StopEvent& event, debug::RunResult& result)
    {
        // A stop of any cause starts the pause budget afresh.
        m_lines_since = 0;
        // The debugger gets this engine as its target and can read and change variables until the
        // call returns; the line then runs with those changes.
        auto mode = debugger.stopped(event, *this);
        m_mode = mode;
        // The depth that StepOver and StepOut compare later lines with.
        m_stop_depth = m_current->depth;
        result.abandoned = mode == debug::ResumeMode::Abandon;
        result.terminated = mode == debug::ResumeMode::Terminate;
        return result.abandoned || result.terminated;
    }

    // Used on every way out of run(), so an abandoned or terminated run also reports the output it
    // had written so far.
    debug::RunResult& finish(debug::RunResult& result)
    {
        result.outcome.stdout_text = m_stdout;
        result.outcome.stderr_text = m_stderr;
        return result;
    }

    const std::vector<Line>& m_program;
    std::uint64_t m_base;
    // Null until run() takes its first line, so the stack, scope and frame queries are valid only
    // from then on.
    const Line* m_current = nullptr;
    std::map<std::string, std::int64_t> m_vars;
    std::vector<std::int64_t> m_items { 10, 20 };
    std::map<std::uint32_t, std::uint64_t> m_hits;
    std::uint64_t m_lines_since = 0;
    // With Continue as the start, a run without an entry stop goes on to its first breakpoint,
    // pause or raise.
    debug::ResumeMode m_mode = debug::ResumeMode::Continue;
    std::uint64_t m_stop_depth = 0;
    std::string m_stdout;
    std::string m_stderr;
};

// Every run begins again at the first line with a new host and a new engine. Only the journal
// passed in carries anything over from the run before.
class FakeRunner final : public debug::DebugRunner {
public:
    explicit FakeRunner(std::vector<Line> program) : m_program(std::move(program)) { }

    debug::RunResult run(debug::Debugger& debugger, const Journal& journal) override
    {
        FakeHost inner;
        inner.sequence = 7919 * (m_runs + 1);
        auto host = JournalHost::create(inner, journal);
        HV_ASSERT(host.has_value(), "the session's journal is well formed");
        // The count is raised here, after the sequence above has used it, so both see the same run
        // index: run 0 has sequence 7919 and base 1000.
        FakeEngine engine(m_program, m_runs++);
        debug::RunResult result = engine.run(debugger, *host);
        // Moves the journal out of the host, so it has to come after the engine's last host call.
        result.journal = std::move(*host).into_journal();
        return result;
    }

    std::uint64_t runs() const { return m_runs; }

private:
    std::vector<Line> m_program;
    std::uint64_t m_runs = 0;
};

} // namespace hv::script_host::testing
