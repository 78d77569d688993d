// Output and input streams: print and printf append to standard output or to a
// stream per redirection target, delivered only when closed (files written as the
// computer's user, commands run with the collected text as input); getline reads
// the main input, a file read whole at first use, or a command's captured output.
#include "hv/commands/awk/interp.hpp"

#include "hv/base/try.hpp"
#include "hv/computer/computer.hpp"
#include "hv/computer/path.hpp"

namespace hv::commands::awk {

namespace {

// The name that discards what is written to it and reads as empty.
constexpr std::string_view null_device = "/dev/null";

} // namespace

CommandResultParts Interp::run_command(const std::string& line, std::string_view input)
{
    if (invocation == nullptr)
        return { "", "awk: command lines cannot run here\n", 127 };
    auto outcome = invocation->runner.run_script(*invocation, line, {}, input);
    if (outcome)
        return { std::move(*outcome), "", 0 };
    return { std::move(outcome.error().stdout_text), std::move(outcome.error().message), outcome.error().code };
}

std::expected<void, Fail> Interp::emit(const std::optional<Redirect>& redirect, std::string_view bytes)
{
    HV_TRY(charge_bytes(bytes.size()));

    // 1. Standard output.
    if (!redirect) {
        HV_TRY(check_size(stdout_text.size() + bytes.size()));
        stdout_text += bytes;
        return {};
    }

    // 2-3. The target's name, then its stream: the first print to a name decides
    // how it is opened.
    std::string format = convfmt();
    std::string name = HV_TRY(eval(redirect->target)).text(format);
    auto stream = outputs.find(name);
    if (stream == outputs.end()) {
        outputs.emplace(std::move(name), OutputStream { redirect->kind, std::string(bytes) });
        return {};
    }
    HV_TRY(check_size(stream->second.data.size() + bytes.size()));
    stream->second.data += bytes;
    return {};
}

std::expected<std::int32_t, Fail> Interp::close_stream(const std::string& name)
{
    // 1. An output stream is delivered.
    if (auto found = outputs.find(name); found != outputs.end()) {
        OutputStream stream = std::move(found->second);
        outputs.erase(found);
        if (stream.kind == OutputKind::Pipe) {
            CommandResultParts result = run_command(name, stream.data);
            HV_TRY(check_size(stdout_text.size() + result.out.size()));
            HV_TRY(check_size(stderr_text.size() + result.err.size()));
            stdout_text += result.out;
            stderr_text += result.err;
            return result.status;
        }
        if (name == "-" || name == "/dev/stdout") {
            HV_TRY(check_size(stdout_text.size() + stream.data.size()));
            stdout_text += stream.data;
            return 0;
        }
        if (name == "/dev/stderr") {
            HV_TRY(check_size(stderr_text.size() + stream.data.size()));
            stderr_text += stream.data;
            return 0;
        }
        if (name == null_device)
            return 0;
        std::string path = computer::normalize_path(computer.cwd, name);
        Bytes data(stream.data.begin(), stream.data.end());
        auto written = stream.kind == OutputKind::Append ? computer.vfs.append_as(path, data, computer.user, now)
                                                         : computer.vfs.write_as(path, data, computer.user, now);
        if (!written)
            return std::unexpected(Fail::io("awk", name, written.error().kind));
        return 0;
    }

    // 2. A getline input is forgotten.
    if (readers.erase(name) > 0)
        return 0;

    // 3. Nothing of that name is open.
    return -1;
}

std::expected<void, Fail> Interp::flush_all()
{
    // Files (and the standard streams) first, then commands, each in name order.
    std::vector<std::string> names;
    for (const auto& [name, stream] : outputs) {
        if (stream.kind != OutputKind::Pipe)
            names.push_back(name);
    }
    for (const auto& [name, stream] : outputs) {
        if (stream.kind == OutputKind::Pipe)
            names.push_back(name);
    }
    for (const auto& name : names)
        HV_TRY(close_stream(name));
    return {};
}

std::expected<Value, Fail> Interp::getline(const Expr::Getline& getline)
{
    auto store = [&](std::string record) -> std::expected<Value, Fail> {
        if (getline.target)
            HV_TRY(assign(**getline.target, hv::awk::input_value(std::move(record))));
        else
            HV_TRY(set_record(std::move(record)));
        return Value::of_num(1);
    };
    auto count_record = [&]() -> std::expected<void, Fail> {
        count_builtin(Builtin::NR);
        return {};
    };

    // 1. The main input, which counts NR and FNR itself.
    if (std::holds_alternative<GetSource::Main>(getline.source.value)) {
        auto record = HV_TRY(next_main_record());
        if (!record)
            return Value::of_num(0);
        return store(std::move(*record));
    }

    // 2. A file, read whole at its first use; standard input by "-" or "/dev/stdin".
    if (const auto* file = std::get_if<GetSource::File>(&getline.source.value)) {
        std::string format = convfmt();
        std::string name = HV_TRY(eval(*file->name)).text(format);
        if (!readers.contains(name)) {
            std::string text;
            if (name == "-" || name == "/dev/stdin") {
                text = stdin_text;
            } else if (name != null_device) {
                auto read = command::read_text(computer, "awk", name, stdin_text);
                if (!read)
                    return Value::of_num(-1);
                text = std::move(*read);
            }
            HV_TRY(charge_bytes(text.size()));
            readers.emplace(name, Reader { std::move(text), 0 });
        }
        auto record = HV_TRY(take_record(&name));
        if (!record)
            return Value::of_num(0);
        if (!getline.target)
            HV_TRY(count_record());
        return store(std::move(*record));
    }

    // 3. A command, run once at its first use; its output is read on until closed.
    const auto& command = std::get<GetSource::Command>(getline.source.value);
    std::string format = convfmt();
    std::string line = HV_TRY(eval(*command.command)).text(format);
    if (!readers.contains(line)) {
        CommandResultParts result = run_command(line, "");
        HV_TRY(charge_bytes(result.out.size()));
        HV_TRY(check_size(stderr_text.size() + result.err.size()));
        stderr_text += result.err;
        readers.emplace(line, Reader { std::move(result.out), 0 });
    }
    auto record = HV_TRY(take_record(&line));
    if (!record)
        return Value::of_num(0);
    HV_TRY(count_record());
    return store(std::move(*record));
}

} // namespace hv::commands::awk
