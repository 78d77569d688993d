// The sed cycle: read a line, carry out instructions, print, flush the appends.
#include "hv/commands/sed/machine.hpp"

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/sizes.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::sed {

using namespace computer;
using namespace command;

namespace {

// Runs a compiled script over the lines of one input and gathers all it prints in memory.
// Stream::from_text cuts the input into lines; run_stream takes them one by one into the pattern
// space, asks for each instruction whether its address selects the line, and follows the Flow that
// the instruction returns. Printed text passes through Machine::write, which keeps the size limit
// and the missing final newline, while text of `w` collects in Machine::files. A Machine outlives
// a run, so the hold space, the `w` text and the step count carry on; start_input goes before each
// run whose lines are numbered afresh.
Fail too_large(std::string_view what)
{
    return Fail::usage(fmt::format("sed: {} too large (this world holds at most {} bytes)", what, max_file_size));
}

// The text of a file of `r` or `R`, read as the computer's user; nothing when it
// cannot be read.
std::optional<std::string> read_file(const Computer& computer, std::string_view name)
{
    std::string path = normalize_path(computer.cwd, name);
    // The read below is not told which user asks, so this check is the only place where the user's
    // permissions count.
    if (!computer.vfs.check_access(path, computer.user, true, false, false))
        return std::nullopt;
    auto bytes = computer.vfs.read(path);
    if (!bytes)
        return std::nullopt;
    return utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
        utf8::Replace::each_byte);
}

// Without a newline, find gives npos and substr then returns the whole text.
std::string_view first_line(std::string_view text) { return text.substr(0, text.find('\n')); }

// How the cycle goes on after an instruction.
enum class Flow : std::uint8_t {
    next,        // the next instruction
    jump,        // the instruction at the target
    end_cycle,   // the end of the script: automatic print, appends, next cycle
    drop_cycle,  // the next cycle at once, without the automatic print
    restart,     // the first instruction again, without reading a line
    end_run,     // the run ends with success
};

} // namespace

Stream Stream::from_text(std::string_view text)
{
    Stream stream;
    if (text.empty())
        return stream;
    stream.final_newline = text.ends_with('\n');
    // The last newline ends a line and does not start another: "a\n\n" gives the lines "a" and "",
    // and "\n" alone gives one empty line.
    if (stream.final_newline)
        text.remove_suffix(1);
    while (true) {
        auto cut = text.find('\n');
        stream.lines.emplace_back(text.substr(0, cut));
        if (cut == std::string_view::npos)
            break;
        text.remove_prefix(cut + 1);
    }
    return stream;
}

// The two vectors take their size from `program`, not from `compiled`, which has been moved from
// by then; so `program` must stay declared before them in the class. The allowance is kept by
// address, so the caller's counter has to outlive the machine.
Machine::Machine(Program compiled, std::uint64_t& allowance)
    : program(std::move(compiled))
    , active(program.insts.size(), false)
    , range_end(program.insts.size(), 0)
    , m_allowance(&allowance)
{
}

// The hold space, the last regex and the step count are not touched here, so they pass from one
// file to the next.
void Machine::start_input(std::string name)
{
    line = 0;
    // A range still open at the end of one file must not select the first lines of the next.
    active.assign(active.size(), false);
    file_name = std::move(name);
}

std::expected<void, Fail> Machine::take_step()
{
    // This limit belongs to the one machine, over all its files; the allowance below belongs to
    // the caller and is drawn down by every machine that was given the same counter.
    if (++steps > step_limit)
        return std::unexpected(Fail::usage(fmt::format("sed: script exceeded {} steps", step_limit)));
    if (*m_allowance == 0)
        return std::unexpected(Fail::usage(fmt::format(
            "sed: this command line has used all of its {} script steps", script_step_budget_limit)));
    --*m_allowance;
    return {};
}

// Besides testing, a Match address changes state: its regex becomes the one that an empty regex
// stands for later. That makes the order of calls matter, and a call that is left out can change
// what a later empty regex means.
std::expected<bool, Fail> Machine::hit(const Addr& addr, const Stream& stream)
{
    if (const auto* at_line = std::get_if<Line>(&addr))
        return line == at_line->number;
    if (std::holds_alternative<Last>(addr))
        return stream.exhausted();
    if (const auto* step = std::get_if<Step>(&addr)) {
        if (step->step == 0)
            return line == step->first;
        return line >= step->first && (line - step->first) % step->step == 0;
    }
    const auto& match = std::get<Match>(addr);
    if (match.regex)
        last_regex = match.regex;
    else if (!last_regex)
        return std::unexpected(Fail::usage("sed: no previous regular expression"));
    return last_regex->matches(pattern);
}

std::expected<void, Fail> Machine::write(std::string_view text)
{
    // Empty text returns before the owed newline is paid, so writing nothing after an unended last
    // line leaves the output unended.
    if (text.empty())
        return {};
    // The extra 1 leaves room for a newline that may still be owed from an earlier line.
    if (out.size() + text.size() + 1 > max_file_size)
        return std::unexpected(too_large("output"));
    // The newline left off an unended last line is added only once more output follows. With
    // separate files "a" and "b\n", the output is "a\nb\n" and not "ab\n".
    if (std::exchange(m_newline_owed, false))
        out += '\n';
    out += text;
    return {};
}

// The newline is held back only when the line in hand is the last one and the input did not end
// it. `p` writes its own newline at once, so the input "a" under `p` comes out as "a\na", still
// unended.
std::expected<void, Fail> Machine::emit_pattern(const Stream& stream)
{
    HV_TRY(write(pattern));
    if (stream.exhausted() && !stream.final_newline)
        m_newline_owed = true;
    else
        HV_TRY(write("\n"));
    return {};
}

std::expected<void, Fail> Machine::flush_appends(const Computer& computer)
{
    // The queue is emptied before anything is written, so no entry can come out twice. Files of
    // `r` are read now, not when the instruction ran, and are copied without an added newline.
    auto queue = std::exchange(appends, {});
    for (const auto& append : queue) {
        if (append.kind == Append::Kind::text) {
            HV_TRY(write(append.value));
            HV_TRY(write("\n"));
        } else if (auto text = read_file(computer, append.value)) {
            HV_TRY(write(*text));
        }
    }
    return {};
}

std::expected<void, Fail> Machine::write_out(const std::string& name, std::string_view text)
{
    if (name == "/dev/stdout")
        return write(text);
    if (name == "/dev/null")
        return {};
    // The limit is on the sum over all `w` files, not on each one.
    if (m_file_bytes + text.size() > max_file_size)
        return std::unexpected(too_large("`w` file output"));
    m_file_bytes += text.size();
    files[name] += text;
    return {};
}

// Builds the whole escaped text first and cuts it afterwards, so the width counts characters of
// the output and not of the pattern space.
std::string list_text(std::string_view pattern, std::uint64_t width)
{
    // 2. The escaped text.
    std::string escaped;
    utf8::for_each(
        pattern,
        [&](char32_t c, std::size_t offset) {
            // The letters follow the order of the codes 0x07 to 0x0D: a tab is 0x09, index 2,
            // which gives `\t`.
            static constexpr std::string_view letters = "abtnvfr";
            if (c >= 0x07 && c <= 0x0D) {
                escaped += '\\';
                escaped += letters[c - 0x07];
            } else if (c == U'\\') {
                escaped += "\\\\";
            } else if (c < 0x20 || c == 0x7F) {
                escaped += fmt::format("\\{:03o}", static_cast<unsigned>(c));
            } else if (c < 0x80) {
                escaped += static_cast<char>(c);
            } else {
                // The bytes are taken from the pattern itself and not from the decoded character,
                // so each byte of a longer sequence gets its own octal escape: "é" becomes
                // \303\251.
                std::size_t length = utf8::decode(pattern, offset, utf8::Replace::each_byte).length;
                for (std::size_t k = 0; k < length; ++k)
                    escaped += fmt::format("\\{:03o}", static_cast<unsigned char>(pattern[offset + k]));
            }
        },
        utf8::Replace::each_byte);

    // 3. Cut into lines of width - 1 characters and a backslash.
    std::string out;
    // Widths 0 and 1 leave no room for a character beside the backslash, so the text stays in one
    // piece.
    if (width >= 2) {
        std::uint64_t written = 0;
        for (char c : escaped) {
            // The cut is made only when another character follows, so a text that just fits gets
            // no backslash. With width 5, "abcd" stays whole, and "abcdef" becomes "abcd\" and
            // then "ef".
            if (written == width - 1) {
                out += "\\\n";
                written = 0;
            }
            out += c;
            ++written;
        }
    } else {
        out = std::move(escaped);
    }

    // 4. The end mark.
    out += "$\n";
    return out;
}

std::expected<void, Fail> run_stream(Machine& machine, Stream& stream, const Computer& computer, bool quiet)
{
    const auto& insts = machine.program.insts;

    // Whether instruction `pc` applies to the current line, its range updated.
    auto selected = [&](std::size_t pc) -> std::expected<bool, Fail> {
        // For a range this is more than a question: it opens or closes the range, so it must be
        // called just once each time the instruction is reached.
        const Inst& inst = insts[pc];
        bool matches = true;
        if (const auto* one = std::get_if<One>(&inst.sel)) {
            matches = HV_TRY(machine.hit(one->addr, stream));
        } else if (const auto* range = std::get_if<Range>(&inst.sel)) {
            std::uint64_t line = machine.line;
            const auto* at = std::get_if<At>(&range->end);
            const auto* at_line = at != nullptr ? std::get_if<Line>(&at->addr) : nullptr;
            bool zero_form = std::holds_alternative<Line>(range->first) && std::get<Line>(range->first).number == 0;
            if (machine.active[pc]) {
                // 1. An open range matches; it closes on its end.
                bool closes = false;
                if (at == nullptr)
                    closes = line >= machine.range_end[pc];
                else if (at_line != nullptr)
                    closes = line >= at_line->number;
                else
                    closes = HV_TRY(machine.hit(at->addr, stream));
                machine.active[pc] = !closes;
            } else {
                // 2-3. A closed range is entered on its first address (`0,/re/`: once).
                if (zero_form)
                    matches = machine.range_end[pc] == 0;
                else
                    matches = HV_TRY(machine.hit(range->first, stream));

                // 4. Entering it.
                if (matches) {
                    if (const auto* plus = std::get_if<Plus>(&range->end)) {
                        machine.range_end[pc] = line + plus->count;
                        machine.active[pc] = plus->count != 0;
                    } else if (const auto* multiple = std::get_if<Multiple>(&range->end)) {
                        std::uint64_t n = multiple->number;
                        std::uint64_t end = line;
                        if (n != 0 && line % n != 0)
                            end = line > UINT64_MAX - n ? UINT64_MAX : (line / n + 1) * n;
                        machine.range_end[pc] = end;
                        machine.active[pc] = end > line;
                    } else if (at_line != nullptr) {
                        machine.active[pc] = at_line->number > line;
                    } else if (zero_form) {
                        // A value other than 0 marks the range as entered, which the test above
                        // uses to keep `0,/re/` from opening again.
                        machine.range_end[pc] = 1;
                        machine.active[pc] = !HV_TRY(machine.hit(at->addr, stream));
                    } else {
                        machine.active[pc] = true;
                    }
                }
            }
        }
        // The `!` is applied last, after the range has been updated, so a negated range opens and
        // closes on the same lines as a plain one.
        return matches != inst.negate;
    };

    // Carries out the command of a selected instruction.
    std::size_t target = 0;
    auto carry_out = [&](std::size_t pc) -> std::expected<Flow, Fail> {
        const Inst& inst = insts[pc];
        auto jump = [&](const std::optional<std::string>& label) -> std::expected<Flow, Fail> {
            // A branch without a label goes to the end of the script, where the automatic print
            // and the appends still take place.
            if (!label)
                return Flow::end_cycle;
            auto found = machine.program.labels.find(*label);
            if (found == machine.program.labels.end())
                return std::unexpected(Fail::usage(fmt::format("sed: can't find label for jump to `{}`", *label)));
            target = found->second;
            return Flow::jump;
        };
        auto grown = [&](const std::string& space, std::string_view what) -> std::expected<void, Fail> {
            if (space.size() > max_file_size)
                return std::unexpected(too_large(what));
            return {};
        };
        auto append_line = [&](std::string& space, std::string_view text, std::string_view what) -> std::expected<void, Fail> {
            // Checked before growing, with 1 for the newline that joins the two texts.
            if (space.size() + 1 + text.size() > max_file_size)
                return std::unexpected(too_large(what));
            space += '\n';
            space += text;
            return {};
        };

        switch (inst.kind) {
        case Kind::Block:
        case Kind::BlockEnd:
        case Kind::Label:
        case Kind::Comment:
            return Flow::next;
        case Kind::Subst:
            HV_TRY(machine.substitute(*inst.subst));
            return Flow::next;
        case Kind::Translate: {
            std::string translated;
            utf8::for_each(machine.pattern, [&](char32_t c, std::size_t) {
                // The place in `from` picks the character in `to`, so `to` must be at least as
                // long as `from`. With `y/abc/xyz/`, b is at 1 and becomes y; a character not
                // found stays as it is.
                auto found = inst.from.find(c);
                utf8::append(translated, found == std::u32string::npos ? c : inst.to[found]);
            });
            machine.pattern = std::move(translated);
            // The count of characters stays the same but the bytes may not, since a one-byte
            // letter can turn into one of several bytes.
            HV_TRY(grown(machine.pattern, "pattern space"));
            return Flow::next;
        }
        case Kind::Print:
            HV_TRY(machine.write(machine.pattern));
            HV_TRY(machine.write("\n"));
            return Flow::next;
        case Kind::PrintFirst:
            HV_TRY(machine.write(first_line(machine.pattern)));
            HV_TRY(machine.write("\n"));
            return Flow::next;
        case Kind::Delete:
            // The main loop skips its own flush on drop_cycle, so text queued by an earlier `a` or
            // `r` has to come out here.
            HV_TRY(machine.flush_appends(computer));
            return Flow::drop_cycle;
        case Kind::DeleteFirst: {
            auto cut = machine.pattern.find('\n');
            HV_TRY(machine.flush_appends(computer));
            if (cut == std::string::npos)
                return Flow::drop_cycle;
            // What follows the first newline goes through the script again without a new line
            // being read: "a\nb" restarts as "b", under the same line number.
            machine.pattern.erase(0, cut + 1);
            return Flow::restart;
        }
        case Kind::AppendText:
            machine.appends.push_back({ Append::Kind::text, inst.text });
            return Flow::next;
        case Kind::InsertText:
            HV_TRY(machine.write(inst.text));
            HV_TRY(machine.write("\n"));
            return Flow::next;
        case Kind::ChangeText:
            if (!(std::holds_alternative<Range>(inst.sel) && machine.active[pc])) {
                HV_TRY(machine.write(inst.text));
                HV_TRY(machine.write("\n"));
            }
            HV_TRY(machine.flush_appends(computer));
            return Flow::drop_cycle;
        case Kind::ReadFile:
            machine.appends.push_back({ Append::Kind::file, inst.text });
            return Flow::next;
        case Kind::ReadLine: {
            // What is left of an `R` file is kept among the `w` files under a key that starts with
            // a NUL byte. That byte keeps it apart from a `w` file of the same name, and cmd_sed
            // skips such keys when it stores files.
            std::string key = std::string(1, '\0') + "R" + inst.text;
            auto found = machine.files.find(key);
            // The file is read once, on first use. One that cannot be read is stored as empty,
            // which is the same as being used up.
            if (found == machine.files.end())
                found = machine.files.emplace(key, read_file(computer, inst.text).value_or("")).first;
            std::string& rest = found->second;
            if (rest.empty())
                return Flow::next;
            auto cut = rest.find('\n');
            machine.appends.push_back({ Append::Kind::text, rest.substr(0, cut) });
            rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
            return Flow::next;
        }
        case Kind::WriteFile:
            HV_TRY(machine.write_out(inst.text, machine.pattern + "\n"));
            return Flow::next;
        case Kind::WriteFirst:
            HV_TRY(machine.write_out(inst.text, std::string(first_line(machine.pattern)) + "\n"));
            return Flow::next;
        case Kind::Next:
            // The print comes before the test for more lines. When none is left the run ends here,
            // without the automatic print at the end of the script, so the last line is not
            // printed twice.
            if (!quiet)
                HV_TRY(machine.emit_pattern(stream));
            HV_TRY(machine.flush_appends(computer));
            if (stream.exhausted())
                return Flow::end_run;
            machine.pattern = stream.lines[stream.next++];
            ++machine.line;
            return Flow::next;
        case Kind::NextAppend:
            HV_TRY(machine.flush_appends(computer));
            // With no line left to join, the pattern space is printed as it stands and the run
            // ends, so the rest of the script is not carried out for it.
            if (stream.exhausted()) {
                if (!quiet)
                    HV_TRY(machine.emit_pattern(stream));
                return Flow::end_run;
            }
            HV_TRY(append_line(machine.pattern, stream.lines[stream.next++], "pattern space"));
            ++machine.line;
            return Flow::next;
        case Kind::Hold:
            machine.hold = machine.pattern;
            return Flow::next;
        case Kind::HoldAppend:
            HV_TRY(append_line(machine.hold, machine.pattern, "hold space"));
            return Flow::next;
        case Kind::Get:
            machine.pattern = machine.hold;
            return Flow::next;
        case Kind::GetAppend:
            HV_TRY(append_line(machine.pattern, machine.hold, "pattern space"));
            return Flow::next;
        case Kind::Exchange:
            std::swap(machine.pattern, machine.hold);
            return Flow::next;
        case Kind::Branch:
            return jump(inst.label);
        case Kind::BranchIfSub: {
            // The flag is cleared whether or not a label is given, so the next `t` sees only
            // substitutions made after this one.
            bool taken = machine.substituted;
            machine.substituted = false;
            return taken ? jump(inst.label) : Flow::next;
        }
        case Kind::BranchUnlessSub:
            return machine.substituted ? Flow::next : jump(inst.label);
        case Kind::Quit:
            machine.exit_code = inst.exit_code;
            if (!quiet)
                HV_TRY(machine.emit_pattern(stream));
            HV_TRY(machine.flush_appends(computer));
            return Flow::end_run;
        case Kind::QuitSilent:
            // Unlike `q`, this neither prints the pattern space nor flushes the appends.
            machine.exit_code = inst.exit_code;
            return Flow::end_run;
        case Kind::LineNumber:
            HV_TRY(machine.write(fmt::format("{}\n", machine.line)));
            return Flow::next;
        case Kind::List:
            HV_TRY(machine.write(list_text(machine.pattern, inst.line_length.value_or(70))));
            return Flow::next;
        case Kind::Zap:
            machine.pattern.clear();
            return Flow::next;
        case Kind::FileName:
            HV_TRY(machine.write(machine.file_name));
            HV_TRY(machine.write("\n"));
            return Flow::next;
        }
        return Flow::next;
    };

    // 1. Cycles while lines are left.
    while (!stream.exhausted()) {
        machine.pattern = stream.lines[stream.next++];
        ++machine.line;
        machine.substituted = false;

        // 2. Instructions until the script ends or a command ends the cycle.
        std::size_t pc = 0;
        Flow flow = Flow::next;
        while (pc < insts.size()) {
            // Labels and block ends cost a step too. Branches and restarts can loop without
            // reading a line, as `:a;ba` does, and this count is what ends such a script.
            HV_TRY(machine.take_step());
            const Inst& inst = insts[pc];
            if (inst.kind == Kind::BlockEnd || inst.kind == Kind::Label || inst.kind == Kind::Comment) {
                ++pc;
                continue;
            }
            // A block that is not selected is passed over whole, so ranges inside it do not see
            // this line and neither open nor close on it.
            if (!HV_TRY(selected(pc))) {
                pc = inst.kind == Kind::Block ? inst.end : pc + 1;
                continue;
            }
            flow = HV_TRY(carry_out(pc));
            if (flow == Flow::next) {
                ++pc;
            } else if (flow == Flow::jump) {
                pc = target;
            } else if (flow == Flow::restart) {
                pc = 0;
            } else {
                break;
            }
        }

        // 3. The end of the script.
        if (flow == Flow::end_run)
            return {};
        // By now a `d`, `c` or `D` has flushed its appends and wants no print. An empty script
        // also comes through here and simply copies the lines.
        if (flow != Flow::drop_cycle) {
            if (!quiet)
                HV_TRY(machine.emit_pattern(stream));
            HV_TRY(machine.flush_appends(computer));
        }
    }
    return {};
}

} // namespace hv::commands::sed
