// The awk command: the command line (-F, -f, -v and their long forms, --source,
// --version), the program lexed and parsed once, the -v assignments, then BEGIN,
// the records of the main input and END, the delivery of redirected output, and
// the result: standard output, or a failure that carries it.
#include "hv/commands/awk/interp.hpp"

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/awk/parser.hpp"

namespace hv::commands::awk {

namespace {

struct CommandLine {
    std::optional<std::string> field_separator;
    std::vector<std::string> assignments; // the -v words, as given
    std::string program;
    bool program_given = false; // by -f or --source
    std::vector<std::string> operands;
    bool version = false;
};

std::expected<CommandLine, Fail> read_command_line(const command::Invocation& call)
{
    std::span<const std::string> words = call.args();
    CommandLine line;

    // What one option does with its value.
    auto apply = [&](char option, const std::string& value) -> std::expected<void, Fail> {
        switch (option) {
        case 'F':
            line.field_separator = value == "t" ? std::string("\t") : unescape_command_line(value);
            break;
        case 'f':
            line.program += HV_TRY(command::read_text(call.computer, "awk", value, call.input));
            line.program += '\n';
            line.program_given = true;
            break;
        case 's':
            line.program += value;
            line.program += '\n';
            line.program_given = true;
            break;
        default:
            line.assignments.push_back(value);
        }
        return {};
    };

    std::size_t i = 0;
    for (; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--") {
            ++i;
            break;
        }
        if (word.size() < 2 || word[0] != '-')
            break;

        // 1. A long option: every leading dash dropped, the value after "=" or in
        // the next word.
        if (word[1] == '-') {
            std::string_view body = word;
            while (body.starts_with('-'))
                body.remove_prefix(1);
            std::string name(body.substr(0, body.find('=')));
            std::optional<std::string> value;
            if (auto equals = body.find('='); equals != std::string_view::npos)
                value = std::string(body.substr(equals + 1));
            if (name == "version") {
                line.version = true;
                return line;
            }
            char option = name == "file" ? 'f'
                : name == "assign"       ? 'v'
                : name == "source"       ? 's'
                : name == "field-separator" ? 'F'
                                            : '\0';
            if (option == '\0')
                return std::unexpected(command::unrecognized_option("awk", name));
            if (!value) {
                if (i + 1 == words.size())
                    return std::unexpected(command::missing_argument("awk", name));
                value = words[++i];
            }
            HV_TRY(apply(option, *value));
            continue;
        }

        // 2. One letter, F, f or v, its value the rest of the word or the next word.
        utf8::Decoded letter = utf8::decode(word, 1);
        std::string letter_text = word.substr(1, letter.length);
        if (letter_text != "F" && letter_text != "f" && letter_text != "v")
            return std::unexpected(Fail::usage(
                fmt::format("awk: invalid option -- '{}'\n{}", letter_text, command::usage_line("awk"))));
        std::string value = word.substr(2);
        if (value.empty()) {
            if (i + 1 == words.size())
                return std::unexpected(command::missing_argument("awk", letter_text));
            value = words[++i];
        }
        HV_TRY(apply(letter_text[0], value));
    }

    // The program text, unless -f or --source gave it, is the first word left.
    line.operands.assign(words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
    if (!line.program_given) {
        if (line.operands.empty())
            return std::unexpected(Fail::usage("awk: no program text\n" + command::usage_line("awk")));
        line.program = std::move(line.operands.front());
        line.operands.erase(line.operands.begin());
    }
    return line;
}

bool only_begin_rules(const Program& program)
{
    for (const auto& rule : program.rules) {
        if (!std::holds_alternative<Pattern::Begin>(rule.pattern.value))
            return false;
    }
    return true;
}

} // namespace

std::expected<void, Fail> run_program(Interp& interp)
{
    // 1. BEGIN; an exit there goes straight to END.
    HV_TRY(interp.run_rules(Phase::Begin));
    bool exiting = interp.flow.kind == Flow::Kind::Exit;
    interp.flow = Flow {};

    // 2-3. The records, when some rule wants them or operands remain.
    if (!exiting && (!only_begin_rules(interp.program) || interp.next_operand < interp.operands.size())) {
        for (;;) {
            auto record = HV_TRY(interp.next_main_record());
            if (!record)
                break;
            HV_TRY(interp.set_record(std::move(*record)));
            HV_TRY(interp.run_rules(Phase::Records));
            Flow::Kind transfer = interp.flow.kind;
            interp.flow = Flow {};
            if (transfer == Flow::Kind::NextFile)
                interp.main_input.reset();
            if (transfer == Flow::Kind::Exit)
                break;
        }
    }

    // 4. END; an exit there ends it.
    interp.flow = Flow {};
    HV_TRY(interp.run_rules(Phase::End));
    interp.flow = Flow {};

    // 5. What is still held for files and commands.
    return interp.flush_all();
}

command::CommandOutcome execute(const command::Invocation& call)
{
    CommandLine line = HV_TRY(read_command_line(call));
    if (line.version)
        return std::string("awk (halvane) POSIX profile\n");

    // Preparation: lexing, parsing, the interpreter, then the -v assignments.
    auto tokens = tokenize(line.program);
    if (!tokens)
        return std::unexpected(Fail::usage(std::move(tokens.error())));
    Program program = HV_TRY(Parser(std::move(*tokens)).program());
    Interp interp(std::move(program), call.computer, call.host, std::string(call.input), std::move(line.operands),
        call.now, call.depth);
    interp.invocation = &call;
    interp.nesting = &call.budgets.script_levels;
    if (line.field_separator)
        interp.globals["FS"] = Cell { Value::of_str(*line.field_separator) };
    for (const auto& word : line.assignments) {
        auto assignment = split_assignment(word);
        if (!assignment)
            return std::unexpected(Fail::usage(fmt::format("awk: `-v {}` is not a NAME=VALUE assignment", word)));
        HV_TRY(interp.set_var(assignment->first, hv::awk::input_value(unescape_command_line(assignment->second))));
    }

    // The run, then its result.
    if (auto ran = run_program(interp); !ran) {
        Fail failure = std::move(ran).error();
        failure.stdout_text = std::move(interp.stdout_text);
        return std::unexpected(std::move(failure));
    }
    if (interp.exit_status != 0 || !interp.stderr_text.empty()) {
        std::string message = std::move(interp.stderr_text);
        if (message.ends_with('\n'))
            message.pop_back();
        return std::unexpected(Fail { std::move(message), std::move(interp.stdout_text), {}, interp.exit_status, true });
    }
    return std::move(interp.stdout_text);
}

} // namespace hv::commands::awk
