/*
 * Splits a command's words into options and operands, and builds the failures for words that do
 * not fit. `options` walks the words once from left to right, so options may stand after operands,
 * and a value may use up the following word. The first fault ends the walk and discards what was
 * collected. The failures go through `with_usage`, which adds the line that `usage_line` takes
 * from the synopsis table or builds from the command's name.
 */
#include "hv/command/options.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "hv/base/utf8.hpp"

namespace hv::command {

using namespace computer;

namespace {

std::string with_usage(std::string_view command, std::string message)
{
    return message + "\n" + usage_line(command);
}

bool contains(std::u32string_view letters, char32_t c) { return letters.find(c) != std::u32string_view::npos; }

// `text` is everything that follows "Usage: ", the command word included, since `usage_line` adds
// nothing more to it.
struct Synopsis {
    std::string_view name;
    std::string_view text;
};

// Commands whose synopsis differs from "{name} [OPTION]... [FILE]...", by name.
constexpr std::array<Synopsis, 29> synopses = { {
    { "awk", "awk [-F fs] [-v var=value] ['prog' | -f progfile] [file ...]" },
    { "base64", "base64 [OPTION]... [FILE]" },
    { "basename", "basename NAME [SUFFIX] or: basename OPTION... NAME..." },
    { "cmp", "cmp [OPTION]... FILE1 [FILE2]" },
    { "comm", "comm [OPTION]... FILE1 FILE2" },
    { "cp", "cp [OPTION]... SOURCE... DIRECTORY" },
    { "cut", "cut OPTION... [FILE]..." },
    { "diff", "diff [OPTION]... FILES" },
    { "dirname", "dirname [OPTION] NAME..." },
    { "file", "file [OPTION]... FILE..." },
    { "find", "find [-H] [-L] [-P] [path...] [expression]" },
    { "grep", "grep [OPTION]... PATTERNS [FILE]..." },
    { "join", "join [OPTION]... FILE1 FILE2" },
    { "mkdir", "mkdir [OPTION]... DIRECTORY..." },
    { "mv", "mv [OPTION]... SOURCE... DIRECTORY" },
    { "readlink", "readlink [OPTION]... FILE..." },
    { "realpath", "realpath [OPTION]... FILE..." },
    { "sed", "sed [-n] [-E] [-i[SUFFIX]] [-e script] [-f script-file] [file ...]" },
    { "seq", "seq [OPTION]... LAST" },
    { "sha1sum", "md5sum [OPTION]... [FILE]..." },
    { "sha256sum", "md5sum [OPTION]... [FILE]..." },
    { "shuf", "shuf [OPTION]... [FILE]" },
    { "split", "split [OPTION]... [FILE [PREFIX]]" },
    { "tail", "head [OPTION]... [FILE]..." },
    { "tr", "tr [OPTION]... SET1 [SET2]" },
    { "unexpand", "expand [OPTION]... [FILE]..." },
    { "uniq", "uniq [OPTION]... [INPUT [OUTPUT]]" },
    { "xargs", "xargs [-0rt] [-d delim] [-I replace-str] [-n max-args] [-P max-procs] [command [args...]]" },
    { "xxd", "xxd [OPTION]... [FILE]" },
} };

} // namespace

std::string usage_line(std::string_view command)
{
    auto found = std::ranges::find(synopses, command, &Synopsis::name);
    if (found != synopses.end())
        return "Usage: " + std::string(found->text);
    return "Usage: " + std::string(command) + " [OPTION]... [FILE]...";
}

bool has_option(const ParsedOptions& parsed, char32_t letter)
{
    return std::ranges::any_of(parsed.options, [letter](const auto& option) { return option.first == letter; });
}

// The name is quoted without dashes, so short and long options read alike: "head: option requires
// an argument -- 'n'".
Fail missing_argument(std::string_view command, std::string_view name)
{
    return Fail::usage(with_usage(command,
        std::string(command) + ": option requires an argument -- '" + std::string(name) + "'"));
}

Fail invalid_option(std::string_view command, char32_t letter)
{
    std::string text;
    utf8::append(text, letter);
    return Fail::usage(with_usage(command, std::string(command) + ": invalid option -- '" + text + "'"));
}

// Adds the two dashes itself, so the name is passed bare.
Fail unrecognized_option(std::string_view command, std::string_view name)
{
    return Fail::usage(with_usage(command, std::string(command) + ": unrecognized option '--" + std::string(name) + "'"));
}

std::expected<ParsedOptions, Fail> options(std::string_view command, std::span<const std::string> words,
    std::u32string_view flags, std::u32string_view valued, std::span<const LongOption> long_options)
{
    ParsedOptions parsed;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];

        // 1. "--" ends the options.
        if (word == "--") {
            // The "--" itself is dropped, and everything after it is an operand even if it begins
            // with a dash.
            parsed.operands.insert(parsed.operands.end(), words.begin() + static_cast<std::ptrdiff_t>(i + 1), words.end());
            break;
        }
        // Decoded to characters so that a letter of several bytes counts as one option letter.
        std::u32string characters = utf8::to_u32(word, utf8::Replace::each_byte);

        // 2. The empty word and one-character words (a lone "-") are operands.
        if (characters.size() <= 1 || characters[0] != U'-') {
            parsed.operands.push_back(word);
            continue;
        }

        // 3. A long option.
        if (characters.size() > 2 && characters[1] == U'-') {
            // Counting in bytes is right here, as the first two characters are known to be ASCII
            // dashes.
            std::string text = word.substr(2);
            std::optional<std::string> attached;
            // The first "=" splits, so "--name=a=b" has the value "a=b". "--name=" attaches an
            // empty value, which differs from none: it satisfies a value letter and is refused for
            // a switch.
            if (auto equals = text.find('='); equals != std::string::npos) {
                attached = text.substr(equals + 1);
                text.resize(equals);
            }
            // Names must match whole; abbreviations are not looked for. `flags` is not consulted
            // for long options: a letter missing from `valued` makes a switch.
            auto entry = std::ranges::find(long_options, std::string_view(text), &LongOption::name);
            if (entry == long_options.end())
                return std::unexpected(unrecognized_option(command, text));
            if (contains(valued, entry->letter)) {
                if (attached) {
                    parsed.options.emplace_back(entry->letter, std::move(*attached));
                } else if (i + 1 < words.size()) {
                    // The next word is taken whatever it looks like, even "--" or another option,
                    // and the increment keeps the loop from reading it again.
                    parsed.options.emplace_back(entry->letter, words[++i]);
                } else {
                    return std::unexpected(missing_argument(command, text));
                }
            } else if (attached) {
                return std::unexpected(Fail::usage(with_usage(command,
                    std::string(command) + ": option '--" + text + "' doesn't allow an argument")));
            } else {
                parsed.options.emplace_back(entry->letter, std::string());
            }
            continue;
        }

        // 4. A group of short letters.
        for (std::size_t k = 1; k < characters.size(); ++k) {
            char32_t letter = characters[k];
            if (contains(valued, letter)) {
                // The rest of the group is the value: with `v` a switch and `n` a value letter,
                // "-vn5" gives v with "" and n with "5". An "=" is not removed here, so "-n=5" has
                // the value "=5".
                std::string rest = utf8::from_u32(std::u32string_view(characters).substr(k + 1));
                if (!rest.empty()) {
                    parsed.options.emplace_back(letter, std::move(rest));
                } else if (i + 1 < words.size()) {
                    parsed.options.emplace_back(letter, words[++i]);
                } else {
                    std::string name;
                    utf8::append(name, letter);
                    return std::unexpected(missing_argument(command, name));
                }
                // Characters after a value letter belong to its value and must not be read as
                // further letters.
                break;
            }
            if (contains(flags, letter)) {
                parsed.options.emplace_back(letter, std::string());
                continue;
            }
            return std::unexpected(invalid_option(command, letter));
        }
    }
    return parsed;
}

// Words are compared whole and in this exact case. Left as it is, "-Force" would be read by
// `options` as the letters F, o, r, c and e.
std::vector<std::string> powershell_switches(std::span<const std::string> words)
{
    std::vector<std::string> out;
    out.reserve(words.size());
    for (const auto& word : words) {
        if (word == "-Force")
            out.emplace_back("-f");
        else if (word == "-Recurse")
            out.emplace_back("-r");
        else
            out.push_back(word);
    }
    return out;
}

} // namespace hv::command
