/*
 * Compresses files into gzip members beside them, or expands, lists, tests or prints such members.
 * `gzip_command` takes defaults from the program name, lets `parse` apply the options, and turns
 * away requests that would need compressed data on a standard stream. A `Run` then handles the
 * operands in order, reading each file whole before choosing a direction. Failures of single
 * operands are gathered in one shared result and do not stop the later ones. An input file is
 * removed only after its output has been written and given its attributes.
 */
#include "hv/commands/archive/gzip.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "archive_common.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/computer/computer.hpp"
#include "hv/zlib/buffer.hpp"
#include "hv/zlib/deflate.hpp"

namespace hv::commands::archive {

using namespace computer;
using namespace command;

namespace {

// The flags are independent and may be set together. `Run::decompress` settles conflicts by
// testing list first, then test, then standard output, and writes a file only when none of them is
// set.
struct Settings {
    int level = 6;
    bool decompress = false;
    bool to_stdout = false;
    bool force = false;
    bool keep = false;
    bool list = false;
    bool test = false;
    bool verbose = false;
    std::vector<std::string> operands;
};

// What a letter or a long option sets.
enum class Setting : std::uint8_t { Stdout, Decompress, Force, Keep, List, Test, Verbose, Fast, Best, Nothing };

struct LongName {
    std::string_view name;
    Setting setting;
};

// `parse` looks names up by exact match after the two dashes, so abbreviations and "--name=value"
// forms are reported as unrecognized.
constexpr std::array<LongName, 12> long_names = { {
    { "stdout", Setting::Stdout },
    { "to-stdout", Setting::Stdout },
    { "decompress", Setting::Decompress },
    { "uncompress", Setting::Decompress },
    { "force", Setting::Force },
    { "keep", Setting::Keep },
    { "list", Setting::List },
    { "test", Setting::Test },
    { "verbose", Setting::Verbose },
    { "fast", Setting::Fast },
    { "best", Setting::Best },
    { "quiet", Setting::Nothing },
} };

// An empty result makes `parse` reject the whole command. The letters n, N and q are accepted but
// change nothing.
std::optional<Setting> letter_setting(char32_t letter)
{
    switch (letter) {
    case U'c':
        return Setting::Stdout;
    case U'd':
        return Setting::Decompress;
    case U'f':
        return Setting::Force;
    case U'k':
        return Setting::Keep;
    case U'l':
        return Setting::List;
    case U't':
        return Setting::Test;
    case U'v':
        return Setting::Verbose;
    case U'n':
    case U'N':
    case U'q':
        return Setting::Nothing;
    default:
        return std::nullopt;
    }
}

// Flags are only ever switched on, so no option undoes an earlier one or a default of the program
// name. The level is overwritten instead, and the last one given wins: "-1 --best" ends at 9.
void apply(Settings& settings, Setting setting)
{
    switch (setting) {
    case Setting::Stdout:
        settings.to_stdout = true;
        break;
    case Setting::Decompress:
        settings.decompress = true;
        break;
    case Setting::Force:
        settings.force = true;
        break;
    case Setting::Keep:
        settings.keep = true;
        break;
    case Setting::List:
        settings.list = true;
        break;
    case Setting::Test:
        settings.test = true;
        break;
    case Setting::Verbose:
        settings.verbose = true;
        break;
    case Setting::Fast:
        settings.level = 1;
        break;
    case Setting::Best:
        settings.level = 9;
        break;
    case Setting::Nothing:
        break;
    }
}

// Builds a result with status 2 and no standard output. It is used before any operand is touched,
// so a usage failure leaves the file system unchanged.
CommandResult usage(std::string_view program, std::string_view message)
{
    CommandResult result;
    result.stderr_text = fmt::format("{}: {}\n", program, message);
    result.exit_code = 2;
    return result;
}

// The settings of the words after the command word, or the usage failure.
std::expected<Settings, CommandResult> parse(std::string_view program, std::span<const std::string> words)
{
    Settings settings;
    // Set before the options are read. As `apply` never clears a flag, gunzip and zcat cannot be
    // switched back to compressing.
    settings.decompress = program == "gunzip" || program == "zcat";
    settings.to_stdout = program == "zcat";
    bool only_operands = false;
    for (const auto& word : words) {
        // A lone "-" is too short to be an option and counts as an operand, as does everything
        // after "--". Options may also follow operands: "a -k b" gives the operands "a" and "b"
        // with keep set.
        if (only_operands || word.size() < 2 || word[0] != '-') {
            settings.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            only_operands = true;
            continue;
        }
        if (word.starts_with("--")) {
            auto found = std::ranges::find(long_names, std::string_view(word).substr(2), &LongName::name);
            if (found == long_names.end())
                return std::unexpected(usage(program, fmt::format("unrecognized option '{}'", word)));
            apply(settings, found->setting);
            continue;
        }
        // Letters are taken as whole code points, so an invalid non-ASCII option is quoted back as
        // one character. "-kv9" sets keep, verbose and level 9; "0" is not in the digit range and
        // ends as an invalid option.
        for (char32_t letter : utf8::to_u32(std::string_view(word).substr(1), utf8::Replace::each_byte)) {
            if (letter >= U'1' && letter <= U'9') {
                settings.level = static_cast<int>(letter - U'0');
                continue;
            }
            auto setting = letter_setting(letter);
            if (!setting) {
                std::string text;
                utf8::append(text, letter);
                return std::unexpected(usage(program, fmt::format("invalid option -- '{}'", text)));
            }
            apply(settings, *setting);
        }
    }
    return settings;
}

// The view points into `path`. A path without "/" is returned whole, and one ending in "/" gives
// an empty name.
std::string_view last_component(std::string_view path)
{
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// (1 - compressed / uncompressed) * 100, or 0 when nothing was uncompressed.
double ratio(std::uint64_t compressed, std::uint64_t uncompressed)
{
    if (uncompressed == 0)
        return 0.0;
    // 300 bytes from 1000 give 70.0. The result is negative when compression made the data larger:
    // 20 bytes from 10 give -100.0.
    return (1.0 - static_cast<double>(compressed) / static_cast<double>(uncompressed)) * 100.0;
}

// The reason shown when decompressing fails.
std::string gunzip_reason(const zlib::ZError& error)
{
    // The kind alone does not tell a wrong format from damaged contents, so the message text is
    // searched too. Changing the wording of the library's header errors would change what is
    // reported here.
    if (error.kind == zlib::ZError::Kind::Data && error.data_message.find("header") != std::string::npos)
        return "not in gzip format";
    if (error.kind == zlib::ZError::Kind::Buf)
        return "unexpected end of file";
    // Passing the output bound is no fault of the data: say what happened.
    if (error.kind == zlib::ZError::Kind::Data && error.data_message == zlib::output_limit_message(zlib::default_max_output))
        return error.data_message;
    return "invalid compressed data--" + error.message();
}

// The gzip member of a file's bytes, with its name and modification time.
zlib::ZResult<Bytes> compress(const Computer& computer, std::string_view path, const Bytes& data, int level)
{
    zlib::deflate::GzHeader header;
    std::string_view name = last_component(path);
    header.name = Bytes(name.begin(), name.end());
    // Used when the metadata cannot be read, so the header still gets a time.
    std::uint64_t seconds = epoch_unix_seconds;
    if (auto metadata = computer.vfs.metadata(path, true))
        seconds = unix_seconds(metadata->modified);
    // The header's time field has 32 bits; larger values keep their low 32 bits.
    header.time = static_cast<std::uint32_t>(seconds);
    header.os = 3;

    auto state = HV_TRY(zlib::deflate::State::create(level, 31, 8, zlib::deflate::Z_DEFAULT_STRATEGY, false));
    // The header must be handed over before any data is deflated, because it comes first in the
    // member.
    HV_TRY(state.set_header(std::move(header)));
    constexpr std::array<std::uint64_t, 1> limits = { 1048576 };
    std::uint64_t cursor = 0;
    return zlib::deflate_all(state, data, zlib::deflate::Z_FINISH, limits, cursor);
}

// One invocation over its operands. It keeps a reference to the computer, which must outlive it,
// and serves a single `finish` call, since that call moves the result out.
class Run {
public:
    Run(Computer& computer, std::string program, Settings settings, std::uint64_t now)
        : m_computer(computer)
        , m_program(std::move(program))
        , m_settings(std::move(settings))
        , m_now(now)
    {
    }

    CommandResult finish()
    {
        // The heading is written once, before the operands, and appears even if all of them fail.
        if (m_settings.list)
            m_result.stdout_text += "         compressed        uncompressed  ratio uncompressed_name\n";
        for (const auto& operand : m_settings.operands)
            one(operand);
        return std::move(m_result);
    }

private:
    // Records a failure without stopping the run; callers supply the program name and the line end
    // in `text`. The latest failure sets the status, so a 2 followed by a 1 leaves 1, and a later
    // success does not reset it.
    void fail(std::int32_t status, std::string text)
    {
        m_result.stderr_text += text;
        m_result.exit_code = status;
    }

    void one(const std::string& operand)
    {
        // a. The absolute path.
        std::string path = normalize_path(m_computer.cwd, operand);

        // b. The bytes, read as the user.
        auto data = read(path);
        if (!data) {
            // `read` gives no reason for failing, so the metadata is asked afterwards to tell a
            // directory (status 2) from the other cases (status 1).
            auto metadata = m_computer.vfs.metadata(path, true);
            if (metadata && metadata->is_dir)
                fail(2, fmt::format("{}: {} is a directory -- ignored\n", m_program, operand));
            else
                fail(1, fmt::format("{}: {}: No such file or directory\n", m_program, operand));
            return;
        }

        // Listing and testing need the expanded data, so they take this branch even when the
        // program is gzip without -d.
        if (m_settings.decompress || m_settings.list || m_settings.test)
            decompress(operand, path, *data);
        else
            compress_file(operand, path, *data);
    }

    std::optional<Bytes> read(const std::string& path) const
    {
        // The access check names the user because the `read` call below does not take one; without
        // it the user's permissions would not be consulted here.
        if (!m_computer.vfs.check_access(path, m_computer.user, true, false, false))
            return std::nullopt;
        auto data = m_computer.vfs.read(path);
        if (!data)
            return std::nullopt;
        return std::move(*data);
    }

    // Each step returns on failure, and the removal comes last, so the input survives whenever the
    // output could not be made or written.
    void compress_file(const std::string& operand, const std::string& path, const Bytes& data)
    {
        // 1. A name that already looks compressed stays as it is.
        if (strip_gz_suffix(operand)) {
            fail(2, fmt::format("{}: {} already has .gz suffix -- unchanged\n", m_program, operand));
            return;
        }

        // 2. An existing output needs -f.
        std::string target = path + ".gz";
        if (m_computer.vfs.lookup(target, true) && !m_settings.force) {
            // Refusing before compression saves the work and leaves the existing file untouched.
            fail(2, fmt::format("{}: {}.gz already exists; not overwritten\n", m_program, last_component(operand)));
            return;
        }

        // 3. Compress.
        auto compressed = compress(m_computer, path, data, m_settings.level);
        if (!compressed) {
            fail(1, fmt::format("{}: {}: {}\n", m_program, operand, compressed.error().message()));
            return;
        }

        // 4-5. Write the member and give it the file's attributes.
        if (auto written = m_computer.vfs.write_as(target, *compressed, m_computer.user, m_now); !written) {
            fail(1, fmt::format("{}: {}\n", m_program, written.error().display()));
            return;
        }
        // Must come before the input is removed, because the attributes are read from it.
        carry_attributes(m_computer, path, target, m_computer.user, m_now);

        // 6. The ratio.
        if (m_settings.verbose) {
            // The compressed size includes the gzip header and trailer, so a very small file can
            // show a negative ratio.
            m_result.stderr_text += fmt::format("{}:\t{:.1f}% -- replaced with {}.gz\n", operand,
                ratio(compressed->size(), data.size()), operand);
        }

        // 7. The input goes unless kept.
        if (!m_settings.keep)
            (void)m_computer.vfs.remove_as(path, false, m_computer.user);
    }

    // Expands the data once, then lists, tests, prints or writes it. In the first three modes the
    // input file is neither replaced nor removed.
    void decompress(const std::string& operand, const std::string& path, const Bytes& data)
    {
        // 1. Writing a file needs a name to write it under.
        bool writes = !m_settings.to_stdout && !m_settings.list && !m_settings.test;
        // Checked before expanding, so a file that could not be named costs no work. The other
        // modes need no output name and accept any operand, such as zcat on a file called "data".
        if (writes && !strip_gz_suffix(operand)) {
            fail(2, fmt::format("{}: {}: unknown suffix -- ignored\n", m_program, operand));
            return;
        }

        // 2. Every member, bounded: output to a file by the largest file, output to
        //    standard output by what all operands of the command write there together.
        std::uint64_t spent = m_settings.to_stdout && !m_settings.list && !m_settings.test ? m_result.stdout_text.size() : 0;
        // If earlier operands printed 100 bytes, this one is expanded with those 100 counted
        // against the limit. Listing and testing pass zero because they do not print the expanded
        // data.
        auto output = zlib::gunzip_members(data, zlib::default_max_output, spent);
        if (!output) {
            fail(1, fmt::format("{}: {}: {}\n", m_program, operand, gunzip_reason(output.error())));
            return;
        }
        // The compressed size comes first. It covers the whole file, as the output joins all its
        // members.
        double percent = ratio(data.size(), output->size());

        // 3. List.
        if (m_settings.list) {
            std::string_view name = operand;
            // Repeated endings all go, so "a.gz.gz" is listed as "a". Other suffixes stay: "a.tgz"
            // is shown unchanged.
            while (name.ends_with(".gz"))
                name.remove_suffix(3);
            m_result.stdout_text
                += fmt::format("{:>19} {:>19} {:>5.1f}% {}\n", data.size(), output->size(), percent, name);
            return;
        }

        // 4. Test.
        if (m_settings.test) {
            // Success is silent without -v; broken data has already been reported above.
            if (m_settings.verbose)
                m_result.stderr_text += fmt::format("{}:\t OK\n", operand);
            return;
        }

        // 5. Standard output takes text, within the same bound (each invalid byte
        //    takes three bytes as U+FFFD).
        if (m_settings.to_stdout) {
            std::string text
                = utf8::lossy(std::string_view(reinterpret_cast<const char*>(output->data()), output->size()), utf8::Replace::each_byte);
            // Checked again because replacement can make the text longer than the expanded bytes.
            // The subtraction cannot wrap: the text printed so far has passed this same check,
            // starting from zero. An operand's text is added whole or not at all.
            if (text.size() > zlib::default_max_output - spent) {
                fail(1, fmt::format("{}: {}: {}\n", m_program, operand, zlib::output_limit_message(zlib::default_max_output)));
                return;
            }
            m_result.stdout_text += text;
            return;
        }

        // 6. The file without its suffix.
        auto target = strip_gz_suffix(path);
        // The earlier check looked at the operand as typed; this one works on the normalized path,
        // which is what gets written. "/d/a.tgz" gives "/d/a.tar".
        if (!target) {
            fail(2, fmt::format("{}: {}: unknown suffix -- ignored\n", m_program, operand));
            return;
        }
        if (m_computer.vfs.lookup(*target, true) && !m_settings.force) {
            fail(2, fmt::format("{}: {} already exists; not overwritten\n", m_program, last_component(*target)));
            return;
        }
        if (auto written = m_computer.vfs.write_as(*target, *output, m_computer.user, m_now); !written) {
            fail(1, fmt::format("{}: {}\n", m_program, written.error().display()));
            return;
        }
        // As in compression, the attributes are copied while the compressed file still exists, and
        // only then may it be removed.
        carry_attributes(m_computer, path, *target, m_computer.user, m_now);
        if (m_settings.verbose) {
            m_result.stderr_text
                += fmt::format("{}:\t{:.1f}% -- replaced with {}\n", operand, percent, last_component(*target));
        }
        if (!m_settings.keep)
            (void)m_computer.vfs.remove_as(path, false, m_computer.user);
    }

    Computer& m_computer;
    std::string m_program;
    Settings m_settings;
    std::uint64_t m_now = 0;
    // Gathers the output of all operands. The length of its standard output is also what
    // `decompress` counts against the shared limit.
    CommandResult m_result;
};

} // namespace

// The first matching row wins, and matching is case-sensitive: "a.tgz" gives "a.tar", "a.Z" gives
// "a" and "a.GZ" gives none. A name equal to the suffix, such as ".gz", does not match, which
// keeps the result from being empty.
std::optional<std::string> strip_gz_suffix(std::string_view name)
{
    struct Suffix {
        std::string_view suffix;
        std::string_view replacement;
    };
    constexpr Suffix suffixes[] = { { ".tar.gz", ".tar" }, { ".tgz", ".tar" }, { ".taz", ".tar" }, { ".gz", "" },
        { ".z", "" }, { ".Z", "" }, { "-gz", "" }, { "-z", "" } };
    for (const auto& [suffix, replacement] : suffixes) {
        if (name.size() > suffix.size() && name.ends_with(suffix))
            return std::string(name.substr(0, name.size() - suffix.size())) + std::string(replacement);
    }
    return std::nullopt;
}

void carry_attributes(Computer& computer, std::string_view source, std::string_view target, std::string_view user,
    std::uint64_t now)
{
    // The source must still exist at this point; if its metadata cannot be read, the target keeps
    // the attributes it was written with.
    auto metadata = computer.vfs.metadata(source, false);
    if (!metadata)
        return;
    // Times before the mode: a read-only mode would refuse the times.
    (void)computer.vfs.set_times_as(target, metadata->accessed, metadata->modified, user, now, true);
    (void)computer.vfs.chmod_as(target, metadata->mode, user);
}

// Only the last component of the command word counts, so "/bin/zcat" behaves as zcat. An empty
// `words` is treated as plain gzip and passed on as it is, because `subspan(1)` needs at least one
// element.
CommandResult gzip_command(Computer& computer, std::span<const std::string> words, std::uint64_t now)
{
    // 1. The program name decides the defaults.
    std::string program(last_component(words.empty() ? std::string_view("gzip") : std::string_view(words[0])));

    // 2. Options.
    auto settings = parse(program, words.empty() ? words : words.subspan(1));
    if (!settings)
        return std::move(settings.error());

    // 3. Nothing to read: standard input is never compressed data here.
    bool no_file = settings->operands.empty() || (settings->operands.size() == 1 && settings->operands[0] == "-");
    // A single "-" means standard input only when it is the sole operand; beside others it is
    // treated as a file name. Decompression is tested first, so "gunzip -" fails with status 1,
    // while "gzip" without operands reaches the usage failure with status 2.
    if (no_file && settings->decompress) {
        CommandResult result;
        result.stderr_text = fmt::format("{}: stdin: not in gzip format\n", program);
        result.exit_code = 1;
        return result;
    }

    // 4. Compressed data is never written to standard output.
    if (no_file || (settings->to_stdout && !settings->decompress)) {
        // "gzip -c a" ends here, while zcat passes because it sets both flags.
        return usage(program,
            "compressed data not written to stdout. This shell's stdout is text, so name an output file instead.");
    }

    // 5-7. Each operand in order.
    return Run(computer, std::move(program), std::move(*settings), now).finish();
}

} // namespace hv::commands::archive
