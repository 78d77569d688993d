// `xargs`: command lines built from standard input's items, run one after another.
#include "hv/commands/textutils/xargs.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/options.hpp"
#include "hv/commands/textutils/common.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::textutils {

using namespace command;

namespace {

// Filled by parse through apply, then read by items_of and cmd_xargs. Two settings win over others
// whatever order they were given in: null_separated is tested before delimiter, and replace makes
// one item a batch even when max_args is set.
struct Settings {
    bool null_separated = false;
    // Kept as a string because the character may take several bytes. Unset, the items are
    // blank-separated.
    std::optional<std::string> delimiter; // one character
    std::optional<std::string> replace;
    std::uint64_t max_args = 0;           // 0: no limit
    bool run_when_empty = true;
    bool trace = false;
    // Not empty once parse has returned: "echo" fills in for a missing command.
    std::vector<std::string> command;
};

// One row serves both spellings of an option. `valued` tells parse whether to look for a value in
// the rest of the word or in the next one.
struct XargsOption {
    std::string_view name;
    char letter;
    bool valued;
};

// parse searches this table by name or by letter and hands apply the letter alone. A new option
// therefore needs a row here and a case there; with the row alone it is accepted and does nothing,
// as -P is.
constexpr std::array<XargsOption, 7> xargs_options = { {
    { "null", '0', false },
    { "delimiter", 'd', true },
    { "replace", 'I', true },
    { "max-args", 'n', true },
    { "max-procs", 'P', true },
    { "no-run-if-empty", 'r', false },
    { "verbose", 't', false },
} };

// A repeated option overwrites what the earlier one set. `value` is read only for the letters that
// take one, and a refused count is the one way to fail.
std::expected<void, Fail> apply(Settings& settings, char letter, const std::string& value)
{
    switch (letter) {
    case '0': settings.null_separated = true; break;
    case 'r': settings.run_when_empty = false; break;
    case 't': settings.trace = true; break;
    case 'I': settings.replace = value; break;
    // A count of 0 is accepted and means the same as leaving -n out.
    case 'n': settings.max_args = HV_TRY(textutils::count("xargs", "arguments", value)); break;
    case 'd': {
        // Escapes are resolved before the cut to one character, so `-d '\t'` gives a tab and not a
        // backslash. Of a longer value such as "ab" the "a" is kept.
        std::string unescaped = unescape(value);
        // An empty value goes back to blank-separated items. Stored as a delimiter it would be
        // found at position 0 each time, and the loop in items_of would not advance.
        if (unescaped.empty())
            settings.delimiter.reset();
        else
            settings.delimiter = unescaped.substr(0, utf8::decode(unescaped, 0, utf8::Replace::each_byte).length);
        break;
    }
    default: break; // -P: runs are sequential anyway
    }
    return {};
}

// The options up to the first command word, then the command words ("echo" without any).
std::expected<Settings, Fail> parse(std::span<const std::string> args)
{
    Settings settings;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        // An empty word or a lone "-" is too short to be an option, so it starts the command.
        const std::string& word = args[i];
        // 1-2. The first command word, or "--" before it.
        if (word.size() < 2 || word[0] != '-')
            break;
        if (word == "--") {
            // Steps over the "--" so that the copy after the loop begins with the command itself.
            ++i;
            break;
        }

        // 3. A long option, its value after "=" or in the next word.
        if (word.starts_with("--")) {
            // For "--max-args=3" `rest` is "max-args=3", `equals` is 8, the name is "max-args" and
            // the value "3". Without "=" `equals` is npos and the name is all of `rest`.
            std::string_view rest = std::string_view(word).substr(2);
            auto equals = rest.find('=');
            std::string_view name = rest.substr(0, equals);
            auto found = std::ranges::find(xargs_options, name, &XargsOption::name);
            if (found == xargs_options.end())
                return std::unexpected(unrecognized_option("xargs", name));
            std::string value = equals == std::string_view::npos ? "" : std::string(rest.substr(equals + 1));
            if (found->valued && value.empty()) {
                if (i + 1 == args.size())
                    return std::unexpected(missing_argument("xargs", name));
                // Advancing `i` uses the word up; otherwise the outer loop would read it again as
                // an option or as the command.
                value = args[++i];
            }
            HV_TRY(apply(settings, found->letter, value));
            continue;
        }

        // 4. A cluster of letters; a value letter takes the rest or the next word.
        for (std::size_t j = 1; j < word.size(); ++j) {
            char letter = word[j];
            auto found = std::ranges::find(xargs_options, letter, &XargsOption::letter);
            // The lookup compares one byte, but the message names the whole character that begins
            // there.
            if (found == xargs_options.end())
                return std::unexpected(invalid_option("xargs", utf8::decode(word, j, utf8::Replace::each_byte).code_point));
            if (!found->valued) {
                HV_TRY(apply(settings, letter, ""));
                continue;
            }
            std::string value = word.substr(j + 1);
            if (value.empty()) {
                if (i + 1 == args.size())
                    return std::unexpected(missing_argument("xargs", std::string(1, letter)));
                value = args[++i];
            }
            HV_TRY(apply(settings, letter, value));
            // The value used up the rest of the word, so only the loop over letters ends; the
            // outer loop goes on with the next word.
            break;
        }
    }
    // From here on nothing is read as an option of xargs, so `xargs ls -l` passes "-l" to ls. With
    // no words left the range is empty.
    settings.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    if (settings.command.empty())
        settings.command.push_back("echo");
    return settings;
}

// The items of standard input: NUL-separated, cut at the delimiter, or blank-separated
// with quotes and backslashes.
std::expected<std::vector<std::string>, Fail> items_of(std::string_view text, const Settings& settings)
{
    std::vector<std::string> items;

    // 1. At every NUL; empty pieces dropped.
    if (settings.null_separated) {
        // `text` shrinks from the front each round. "a\0\0b" is cut at 1, then at 0, which adds
        // nothing, and then not at all, which takes the "b" left over.
        while (!text.empty()) {
            auto cut = text.find('\0');
            if (cut != 0)
                items.emplace_back(text.substr(0, cut));
            text.remove_prefix(cut == std::string_view::npos ? text.size() : cut + 1);
        }
        return items;
    }

    // 2. At the delimiter, after one final line feed; a final empty piece dropped.
    if (settings.delimiter) {
        // Without this the line feed that ends "a,b\n" would become part of the last item.
        if (text.ends_with('\n'))
            text.remove_suffix(1);
        if (text.empty())
            return items;
        while (true) {
            // The delimiter has at least one byte, so each cut shortens the text and the loop
            // ends.
            auto cut = text.find(*settings.delimiter);
            items.emplace_back(text.substr(0, cut));
            if (cut == std::string_view::npos)
                break;
            text.remove_prefix(cut + settings.delimiter->size());
        }
        // The loop has pushed at least one piece, so back() is valid. Empty pieces further in
        // stay: "a,,b," gives "a", "" and "b".
        if (items.back().empty())
            items.pop_back();
        return items;
    }

    // 3. Blank-separated; quotes keep everything to their partner, a backslash the
    //    next character.
    std::string item;
    // Tells an empty item from no item at all: '' in the input sets it without adding a character,
    // while a run of blanks leaves it false.
    bool started = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (started)
                items.push_back(std::move(item));
            // The move above leaves `item` in an unspecified state, so it is emptied before it is
            // filled again.
            item.clear();
            started = false;
        } else if (c == '\'' || c == '"') {
            // A quoted part joins whatever touches it, so a'b c'd is the one item "ab cd".
            // Backslashes and line feeds inside quotes are taken as they are.
            auto close = text.find(c, i + 1);
            if (close == std::string_view::npos)
                return std::unexpected(Fail::from(fmt::format("xargs: unmatched {} quote", c == '\'' ? "single" : "double")));
            item += text.substr(i + 1, close - i - 1);
            started = true;
            // Moves to the closing quote; the loop's own step then passes it.
            i = close;
        } else if (c == '\\') {
            if (i + 1 < text.size())
                item += text[++i];
            started = true;
        } else {
            item += c;
            started = true;
        }
    }
    // The last item may end with the text instead of a blank.
    if (started)
        items.push_back(std::move(item));
    return items;
}

// The occurrences of `pattern` in `word` (none for an empty pattern).
std::size_t occurrences(std::string_view word, std::string_view pattern)
{
    std::size_t n = 0;
    // An empty pattern is found again at the same place each time, so the loop below would not
    // end.
    if (pattern.empty())
        return 0;
    // Each search starts behind the last match, so matches do not overlap: "aa" occurs once in
    // "aaa". `replaced` steps the same way, which keeps the size worked out from this count exact.
    for (auto at = word.find(pattern); at != std::string_view::npos; at = word.find(pattern, at + pattern.size()))
        ++n;
    return n;
}

// The search runs over `word` and not over `out`, so an item that itself contains the pattern is
// not replaced again. The pattern must not be empty; cmd_xargs ensures this by calling it only for
// words with a counted occurrence.
std::string replaced(std::string_view word, std::string_view pattern, std::string_view item)
{
    std::string out;
    std::size_t from = 0;
    for (auto at = word.find(pattern); at != std::string_view::npos; at = word.find(pattern, from)) {
        out.append(word.substr(from, at - from));
        out.append(item);
        from = at + pattern.size();
    }
    out.append(word.substr(from));
    return out;
}

} // namespace

// Options and input are checked in full first, so a bad option or an unmatched quote runs nothing.
// After that each batch is sized, built, traced and run in turn, and the text of all runs is
// gathered and returned together at the end.
CommandOutcome cmd_xargs(const Invocation& call)
{
    // Options and items, before anything runs.
    Settings settings = HV_TRY(parse(call.args()));
    std::vector<std::string> items = HV_TRY(items_of(call.input, settings));

    // Batches, as [first, last) ranges of items.
    if (items.empty() && !settings.run_when_empty)
        return std::string();
    std::vector<std::pair<std::size_t, std::size_t>> batches;
    // With no items this can be 0, but then the loop below has no round in which it would fail to
    // advance.
    std::uint64_t per_batch = settings.replace ? 1 : settings.max_args == 0 ? items.size() : settings.max_args;
    for (std::size_t first = 0; first < items.size();) {
        // Compares what is left instead of adding first, since `first + per_batch` could overflow
        // for a huge -n. Five items under -n 2 give [0, 2), [2, 4) and [4, 5).
        std::size_t last = items.size() - first <= per_batch ? items.size() : first + static_cast<std::size_t>(per_batch);
        batches.emplace_back(first, last);
        first = last;
    }
    // No items, and -r not given: the command still runs once, with nothing added.
    if (batches.empty())
        batches.emplace_back(0, 0);

    // Each batch's words, its trace and its run, in order.
    std::vector<std::size_t> replace_counts;
    // The command words are the same for every batch, so they are counted once. Entry w belongs to
    // command word w.
    if (settings.replace) {
        for (const auto& word : settings.command)
            replace_counts.push_back(occurrences(word, *settings.replace));
    }
    std::string out, err;
    std::int32_t status = 0;
    // The runs are handed this copy, not the computer's own working directory.
    std::string directory = call.computer.cwd;
    std::uint64_t runs = 0;
    for (auto [first, last] : batches) {
        // The size of the line's words, before building them.
        std::uint64_t size = 0;
        // Stops one past the limit, which is enough to fail the test below and keeps the sum small
        // however many words follow.
        auto add = [&](std::uint64_t n) { size = std::min<std::uint64_t>(size + n, max_xargs_line + 1); };
        std::uint64_t item_size = first < last ? items[first].size() : 0;
        for (std::size_t w = 0; w < settings.command.size(); ++w) {
            std::uint64_t length = settings.command[w].size();
            // Takes the patterns out before putting the items in: "{}/{}" with a 10-byte item is 5
            // - 2 * 2 + 2 * 10 = 21. Matches do not overlap, so the subtraction stays at or above
            // zero.
            if (settings.replace)
                length = length - replace_counts[w] * settings.replace->size() + replace_counts[w] * item_size;
            add(length);
        }
        for (std::size_t i = first; i < last && !settings.replace && size <= max_xargs_line; ++i)
            add(items[i].size());
        // Ends the loop but keeps what earlier runs printed, which is returned with status 1.
        if (size > max_xargs_line) {
            err += "xargs: argument line too long\n";
            status = 1;
            break;
        }

        std::vector<std::string> words;
        for (std::size_t w = 0; w < settings.command.size(); ++w) {
            // A batch without items puts empty text where the pattern stands.
            if (settings.replace && replace_counts[w] > 0)
                words.push_back(replaced(settings.command[w], *settings.replace, first < last ? items[first] : ""));
            else
                words.push_back(settings.command[w]);
        }
        if (!settings.replace)
            words.insert(words.end(), items.begin() + static_cast<std::ptrdiff_t>(first),
                items.begin() + static_cast<std::ptrdiff_t>(last));
        // Written before the run, so the line comes ahead of that run's own errors.
        if (settings.trace) {
            for (std::size_t w = 0; w < words.size(); ++w)
                err += (w == 0 ? "" : " ") + quote(words[w]);
            err += '\n';
        }

        CommandResult result = call.runner.run_words(call, words, directory);
        // Checked before the texts are appended. A failure here gives up everything gathered so
        // far, not just this run's share.
        if (!fits(out.size() + err.size(), result.stdout_text.size() + result.stderr_text.size()))
            return std::unexpected(too_large("xargs"));
        out += result.stdout_text;
        err += result.stderr_text;
        ++runs;

        // 126 and 127 stop with that status, 255 with 124; any other failure
        // makes the status 123 and the runs go on, while the run's budget lasts.
        if (result.exit_code == 126 || result.exit_code == 127) {
            status = result.exit_code;
            break;
        }
        if (result.exit_code == 255) {
            status = 124;
            break;
        }
        // A later success does not clear this, so one failed run is enough for a final 123.
        if (result.exit_code != 0)
            status = 123;

        // A spent budget refuses every later run: the refused one reported it.
        if ((call.budgets.commands == 0 && result.exit_code != 0) || runs == command_budget_limit)
            break;
    }

    // A returned string carries standard output alone, so any error text has to go out as a Fail,
    // even with status 0, as after a successful run under -t.
    if (status != 0 || !err.empty()) {
        if (err.ends_with('\n'))
            err.pop_back();
        return std::unexpected(Fail { std::move(err), std::move(out), {}, status, true });
    }
    return out;
}

} // namespace hv::commands::textutils
