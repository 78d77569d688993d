/*
 * Turns the outcome of a regex run into one short string, so a test can state its expectation as
 * plain text. A pattern is compiled, run on the subject decoded to code points, and its spans or
 * failure rendered. For comparison with node, text is quoted into a script, which goes through a
 * temporary file and comes back as output lines.
 */
#include "support.hpp"

#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <unistd.h>

#include "hv/base/utf8.hpp"

namespace hv::regex::testing {

Flags flags_from(std::string_view letters)
{
    Flags flags;
    for (char c : letters) {
        // Or-assignment keeps a flag set once its letter is seen, so order and repeats do not
        // matter. Other letters are ignored: "gi" sets ignore_case alone.
        flags.ignore_case |= c == 'i';
        flags.multiline |= c == 'm';
        flags.dot_all |= c == 's';
        flags.verbose |= c == 'x';
        flags.ascii |= c == 'a';
        flags.unicode |= c == 'u' || c == 'v';
    }
    return flags;
}

std::string render(const ExecResult& result)
{
    if (result.kind == ExecResult::Kind::BudgetExceeded)
        return "budget";
    if (result.kind == ExecResult::Kind::NoMatch)
        return "none";
    std::string out;
    for (const auto& span : result.spans) {
        // A rendered span is never empty, so only the first goes without a space: 0 to 3 and then
        // an unset group give "0-3 _".
        if (!out.empty())
            out += ' ';
        out += span ? fmt::format("{}-{}", span->start, span->end) : "_";
    }
    return out;
}

std::string run(Syntax syntax, std::string_view pattern, std::string_view letters, std::string_view subject,
    const ExecOptions& options)
{
    auto regex = Regex::create(pattern, syntax, flags_from(letters));
    if (!regex)
        return "error: " + regex.error().message;
    return render(regex->exec_opts(utf8::to_u32(subject), options));
}

std::string js_message(const RegexError& error, std::string_view pattern, std::string_view letters)
{
    std::string prefix = fmt::format("Invalid regular expression: /{}/: ", pattern);
    if (!error.message.starts_with(prefix))
        return error.message;
    // The flags go after the closing slash: for pattern "(" and letters "i", "/(/: " becomes
    // "/(/i: ".
    return fmt::format("Invalid regular expression: /{}/{}: {}", pattern, letters, error.message.substr(prefix.size()));
}

std::string js_literal(std::string_view text)
{
    std::string out = "\"";
    utf8::for_each(text, [&](char32_t c, std::size_t) {
        if (c == '"' || c == '\\')
            out += fmt::format("\\{}", static_cast<char>(c));
        else if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
            out += fmt::format("\\u{{{:X}}}", static_cast<unsigned>(c));
    });
    return out + "\"";
}

std::optional<std::vector<std::string>> run_node(const std::string& script)
{
    if (std::system("command -v node >/dev/null 2>&1") != 0)
        return std::nullopt;
    char path[] = "/tmp/hv_regex_peer_XXXXXX";
    // mkstemp fills in the X's within path, which then names the file for node and for unlink.
    int fd = mkstemp(path);
    if (fd < 0)
        return std::nullopt;
    FILE* file = fdopen(fd, "w");
    std::fwrite(script.data(), 1, script.size(), file);
    // Closing flushes the buffered script, which must be on disk before node reads it.
    std::fclose(file);
    FILE* pipe = popen(fmt::format("node {}", path).c_str(), "r");
    std::vector<std::string> lines;
    std::string line;
    for (int c; pipe && (c = std::fgetc(pipe)) != EOF;) {
        if (c == '\n') {
            // A line is stored when its newline arrives, so a script has to end its last line with
            // one.
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    if (pipe)
        pclose(pipe);
    unlink(path);
    return lines;
}

} // namespace hv::regex::testing
