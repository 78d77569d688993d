/*
 * Turns the parts of a token into finished words. expand replaces "$" parameters in a text, and
 * expand_commands sits on top of it, handling "$( )" and escapes and leaving the text between them
 * to expand. word joins the parts into one text, while word_fields splits bare text at white
 * space; expand_argument then adds braces and wildcards to those fields. Failures travel up as
 * message strings. A command substitution runs on the same Computer with a greater depth and the
 * same budgets, so expanding a word can run commands and change files.
 */
#include "hv/shell/expansion.hpp"

#include <algorithm>

#include "arithmetic.hpp"
#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/pattern.hpp"
#include "hv/computer/computer.hpp"
#include "hv/shell/lexer.hpp"
#include "hv/shell/positional.hpp"
#include "hv/shell/shell.hpp"
#include "name_characters.hpp"

namespace hv::shell {

using namespace computer;
using namespace command;

namespace {

// An unset name reads as an empty text, so callers cannot tell unset from empty.
std::string variable(const Computer& computer, std::string_view name)
{
    auto found = computer.env.find(std::string(name));
    return found == computer.env.end() ? std::string() : found->second;
}

// The tilde rule on a finished text: "~" or a leading "~/" takes HOME.
void apply_tilde(std::string& text, const Computer& computer)
{
    // Only "~" alone or before "/" qualifies, so "~bob" stays. With HOME set to "/root", "~/a"
    // becomes "/root/a"; with HOME unset it becomes "/a".
    if (text.empty() || text.front() != '~' || (text.size() > 1 && text[1] != '/'))
        return;
    text.replace(0, 1, variable(computer, "HOME"));
}

} // namespace

// One pass from left to right that cannot fail. Inserted values go straight to the output and are
// not scanned again, so a variable holding "$X" yields those two characters.
std::string expand(std::string_view text, const Computer& computer, std::int32_t status)
{
    std::u32string chars = utf8::to_u32(text, utf8::Replace::each_byte);
    std::string out;
    std::size_t i = 0;
    // Reading past the end gives 0, which matches none of the characters tested, so looking ahead
    // needs no bounds check.
    auto at = [&](std::size_t k) -> char32_t { return k < chars.size() ? chars[k] : 0; };
    while (i < chars.size()) {
        if (chars[i] != U'$') {
            utf8::append(out, chars[i++]);
            continue;
        }
        // 1. "$?".
        if (at(i + 1) == U'?') {
            out += std::to_string(status);
            i += 2;
            continue;
        }
        // 2. Braced or plain form.
        bool braced = at(i + 1) == U'{';
        std::size_t start = i + (braced ? 2 : 1);
        // Nothing follows the "$", so there is no name to read and the "$" is kept.
        if (start >= chars.size()) {
            out.push_back('$');
            i = start;
            continue;
        }
        // 3. Special parameters.
        char32_t first = chars[start];
        if (first == U'#' || first == U'*' || first == U'?' || first == U'@') {
            std::size_t position = start + 1;
            // "${#NAME}" is the length of a variable: with HOME set to "/root" it gives 5. "${#}"
            // and "$#" fall through to the number of positional parameters.
            if (braced && first == U'#' && (start + 1 >= chars.size() || chars[start + 1] != U'}')) {
                std::size_t end = start + 1;
                while (end < chars.size() && is_name_character(chars[end]))
                    ++end;
                std::string name = utf8::from_u32(std::u32string_view(chars).substr(start + 1, end - start - 1));
                out += std::to_string(utf8::count(variable(computer, name), utf8::Replace::each_byte));
                position = end;
            } else if (first == U'#') {
                out += std::to_string(positional(computer).count);
            } else if (first == U'?') {
                out += std::to_string(status);
            } else {
                // "$*" and "$@" give the same joined text here; they differ in no way at this
                // level.
                out += positional(computer).joined;
            }
            // The closing brace is skipped if it is there, and a missing one is not an error.
            if (braced && at(position) == U'}')
                ++position;
            i = position;
            continue;
        }
        // 4. A name: name characters. Braced, also ":" unless an operator character
        //    follows; unbraced, ":" only after a leading "env" and before a name
        //    character, so "$PATH:$HOME" reads PATH and "$env:PATH" still reads PATH.
        std::size_t end = start;
        while (end < chars.size()) {
            char32_t c = chars[end];
            if (is_name_character(c)) {
                ++end;
                continue;
            }
            if (c == U':' && braced) {
                // Splits the two uses of ":" inside braces: in "${HOME:-x}" the name ends at HOME,
                // while in "${env:PATH}" the scan goes on and the name becomes "env:PATH", which
                // step 5 shortens.
                char32_t next = at(end + 1);
                if (next == U'-' || next == U'+' || next == U'=' || next == U'?')
                    break;
                ++end;
                continue;
            }
            // The position test means that exactly "env" has been read, so a longer name that
            // merely begins with it does not match.
            if (c == U':' && end == start + 3 && std::u32string_view(chars).substr(start, 3) == U"env"
                && is_name_character(at(end + 1))) {
                ++end;
                continue;
            }
            break;
        }
        std::string name = utf8::from_u32(std::u32string_view(chars).substr(start, end - start));
        // 5. "$env:NAME" reads NAME.
        if (name.starts_with("env:"))
            name.erase(0, 4);
        // 6. The value, empty when unset.
        std::string value = variable(computer, name);
        std::size_t position = end;
        // 7. "${name:-word}": the default word, taken literally, for an empty value.
        if (braced) {
            if (at(position) == U':' && at(position + 1) == U'-') {
                std::size_t word_start = position + 2;
                std::size_t word_end = word_start;
                // The first "}" ends the default word, so it cannot hold one itself.
                while (word_end < chars.size() && chars[word_end] != U'}')
                    ++word_end;
                // A variable that is set but empty takes the default too. As the word is literal,
                // "${X:-$Y}" yields "$Y" and not the value of Y. It is stepped over even when it
                // is not used.
                if (value.empty())
                    value = utf8::from_u32(std::u32string_view(chars).substr(word_start, word_end - word_start));
                position = word_end;
            }
            if (at(position) == U'}')
                ++position;
        }
        // 8. An empty name leaves the "$" alone.
        if (name.empty())
            out.push_back('$');
        else
            out += value;
        // For "$," the name is empty and position is the comma, which the next round copies as
        // plain text. The index has moved past the "$" in every case, so the loop ends.
        i = position;
    }
    return out;
}

// The whole text must be a name: "A1" may pass, while "1A" and an empty text do not.
bool valid_name(std::string_view text)
{
    if (text.empty() || ascii::is_digit(text[0]))
        return false;
    for (char32_t c : utf8::to_u32(text, utf8::Replace::each_byte)) {
        if (!is_name_character(c))
            return false;
    }
    return true;
}

namespace {

// Returned as std::unexpected so that it converts both to the single-text result of word and to
// the list result of word_fields.
std::unexpected<std::string> too_long()
{
    return std::unexpected("expansion exceeds " + std::to_string(max_expansion_bytes) + " bytes");
}

// The text of one part: literal parts as written, the others expanded.
std::expected<std::string, std::string> part_text(const WordPart& part, Computer& computer, std::int32_t status,
    std::uint64_t now, ShellHost& host, std::uint32_t depth, Budgets& budgets)
{
    // Literal text skips every expansion, so "$" and backslashes in it survive.
    if (part.quoting == Quoting::Literal)
        return part.text;
    return expand_commands(part.text, computer, status, now, host, depth, budgets);
}

// "$(( ))": the expression, then only white space.
std::expected<std::string, std::string> arithmetic_value(std::u32string_view expression, const Computer& computer)
{
    arithmetic::Parser parser(expression, computer);
    auto value = parser.expr(0);
    if (!value)
        return std::unexpected(std::move(value.error()));
    // Without this check a valid expression followed by other text would give a value and the rest
    // would be ignored.
    if (!parser.at_end())
        return std::unexpected(std::string("unexpected arithmetic token"));
    return std::to_string(*value);
}

// "$( )": a nested run on the same computer whose variable and directory changes
// are undone. A run the entry refuses (nesting, size, syntax) fails the expansion
// rather than standing for an empty text.
std::expected<std::string, std::string> substitution(std::u32string_view inner, Computer& computer,
    std::uint64_t now, ShellHost& host, std::uint32_t depth, Budgets& budgets)
{
    // 1. Save the variables and the working directory.
    auto saved_env = computer.env;
    // Just these two are put back. Other changes the nested run makes to the computer, such as
    // files it writes, stay.
    auto saved_cwd = computer.cwd;

    // 2. Run the text as a full nested run without input.
    CommandResult result = execute_nested(computer, utf8::from_u32(inner), now, host, depth + 1, std::nullopt, budgets);

    // 3. Put the variables and the directory back.
    computer.env = std::move(saved_env);
    computer.cwd = std::move(saved_cwd);

    // The pid tells a refused run from a command that merely failed. With a pid, a non-zero exit
    // is no error here: the output is used and the exit code is not passed on.
    if (result.pid == 0 && result.exit_code != 0) {
        std::string message = std::move(result.stderr_text);
        while (message.ends_with('\n'))
            message.pop_back();
        // The inner prefix is cut so that "shell: x" reads "command substitution: x" instead of
        // naming both.
        if (message.starts_with("shell: "))
            message.erase(0, 7);
        return std::unexpected("command substitution: " + message);
    }

    // 4. Its standard output without trailing line feeds.
    std::string out = std::move(result.stdout_text);
    // Line feeds inside the text stay: "a", a line feed, "b" and two more line feeds become three
    // characters. The size is checked after this, so the removed ones do not count.
    while (out.ends_with('\n'))
        out.pop_back();
    if (out.size() > max_expansion_bytes)
        return std::unexpected("command substitution output exceeds " + std::to_string(max_expansion_bytes) + " bytes");
    return out;
}

// Looks at the text before expansion. A "*" that comes out of a variable therefore does not ask
// for wildcard matching, and neither does one in a quoted part.
bool bare_part_has(const Token& token, std::string_view characters)
{
    return std::ranges::any_of(token.parts, [&](const WordPart& part) {
        return part.quoting == Quoting::Bare && part.text.find_first_of(characters) != std::string::npos;
    });
}

} // namespace

// Scans the text as written and does not rescan what it inserts, so a "$(" in a variable's value
// or a command's output is not run.
std::expected<std::string, std::string> expand_commands(std::string_view text, Computer& computer,
    std::int32_t status, std::uint64_t now, ShellHost& host, std::uint32_t depth, Budgets& budgets)
{
    std::u32string chars = utf8::to_u32(text, utf8::Replace::each_byte);
    std::string out;
    std::u32string pending;
    // Plain text is collected and expanded in one go, because a name must reach expand whole. Each
    // special piece flushes first, which keeps the output in the written order.
    auto flush = [&] {
        out += expand(utf8::from_u32(pending), computer, status);
        pending.clear();
    };

    // 1. Character by character.
    for (std::size_t i = 0; i < chars.size();) {
        char32_t c = chars[i];

        // 2. "$(": arithmetic or a command substitution.
        if (c == U'$' && i + 1 < chars.size() && chars[i + 1] == U'(') {
            flush();
            auto end = balanced_end(chars, i + 1);
            if (!end)
                return std::unexpected(std::move(end.error()));
            // The end index is one past the ")". For "$(ls)" at i = 0 it is 5, so the inner text
            // starts at 2 and has 5 - 0 - 3 = 2 characters: "ls".
            std::u32string_view inner = std::u32string_view(chars).substr(i + 2, *end - i - 3);
            std::expected<std::string, std::string> value;
            // The inner text of "$((1+2))" is "(1+2)", whose outer parentheses mark it as
            // arithmetic. With a space after the "$(", as in "$( (a) )", it is a command instead.
            // The size test also keeps front and back off the empty text of "$()".
            if (inner.size() >= 2 && inner.front() == U'(' && inner.back() == U')')
                value = arithmetic_value(inner.substr(1, inner.size() - 2), computer);
            else
                value = substitution(inner, computer, now, host, depth, budgets);
            if (!value)
                return value;
            out += *value;
            // Checked after each piece, so a text with many substitutions stops at the limit
            // before running the rest.
            if (out.size() > max_expansion_bytes)
                return too_long();
            i = *end;
            continue;
        }

        // 3. The three escapes.
        if (c == U'\\' && i + 1 < chars.size()
            && (chars[i + 1] == U'"' || chars[i + 1] == U'$' || chars[i + 1] == U'\\')) {
            flush();
            // The character goes directly to the output and not to pending, so expand does not see
            // it and "\$HOME" yields "$HOME". A backslash before any other character stays in the
            // text.
            utf8::append(out, chars[i + 1]);
            i += 2;
            continue;
        }

        // 4. Anything else waits for parameter expansion.
        pending.push_back(c);
        ++i;
    }

    // 5. The rest.
    flush();
    if (out.size() > max_expansion_bytes)
        return too_long();
    return out;
}

// Gives exactly one text, possibly empty, with white space in values kept. run_simple uses it for
// leading assignments, whose values must not be split.
std::expected<std::string, std::string> word(const Token& token, Computer& computer, std::int32_t status,
    std::uint64_t now, ShellHost& host, std::uint32_t depth, Budgets& budgets)
{
    // 1. Operators are no words.
    if (token.is_op())
        return std::unexpected(std::string("expected word"));

    // 2-3. The parts' texts joined.
    std::string text;
    for (const auto& part : token.parts) {
        auto piece = part_text(part, computer, status, now, host, depth, budgets);
        if (!piece)
            return piece;
        text += *piece;
        if (text.size() > max_expansion_bytes)
            return too_long();
    }

    // 4. The tilde rule on the finished text.
    apply_tilde(text, computer);
    // Checked again because HOME can make the text longer than the "~" it replaces.
    if (text.size() > max_expansion_bytes)
        return too_long();
    return text;
}

// Can yield no fields at all: a bare unset variable vanishes, while an empty quoted part gives one
// empty field. For bare "a", quoted "b c" and a bare value " d e", the fields are "ab c", "d" and
// "e".
std::expected<std::vector<std::string>, std::string> word_fields(const Token& token, Computer& computer,
    std::int32_t status, std::uint64_t now, ShellHost& host, std::uint32_t depth, Budgets& budgets)
{
    // 1. Operators are no words.
    if (token.is_op())
        return std::unexpected(std::string("expected word"));

    // 2. No fields yet; the one under construction is not open.
    std::vector<std::string> fields;
    std::string current;
    // Needed besides current, because a field can be open and still empty, as after an empty
    // quoted part.
    bool open = false;
    std::size_t total = 0;
    auto finish = [&] {
        total += current.size();
        fields.push_back(std::exchange(current, {}));
    };

    // 3. Part by part.
    for (const auto& part : token.parts) {
        auto text = part_text(part, computer, status, now, host, depth, budgets);
        if (!text)
            return std::unexpected(std::move(text.error()));
        // The text is measured before it is split, so white space that will be dropped counts as
        // well.
        if (total + current.size() + text->size() > max_expansion_bytes)
            return too_long();

        // Quoted text joins the field unsplit and opens it.
        if (part.quoting != Quoting::Bare) {
            current += *text;
            open = true;
            continue;
        }

        // Bare text splits at white space.
        std::u32string chars = utf8::to_u32(*text, utf8::Replace::each_byte);
        bool keep = open;
        // White space at the front closes the field left by the parts before it; without it the
        // first run of this part joins that field.
        if (open && !chars.empty() && utf8::is_white_space(chars.front())) {
            finish();
            keep = false;
        }
        bool first_run = true;
        for (std::size_t i = 0; i < chars.size();) {
            if (utf8::is_white_space(chars[i])) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < chars.size() && !utf8::is_white_space(chars[end]))
                ++end;
            // Runs after the first are separated by white space from the one before, so each
            // closes its predecessor. The last one stays open, since the next part may continue
            // it.
            if (!first_run)
                finish();
            current += utf8::from_u32(std::u32string_view(chars).substr(i, end - i));
            first_run = false;
            keep = true;
            i = end;
        }
        open = keep;
        // White space at the end closes the field, so the next part begins a new one. If the part
        // was nothing but white space, open is already false here and no extra empty field is
        // added.
        if (open && !chars.empty() && utf8::is_white_space(chars.back())) {
            finish();
            open = false;
        }
    }

    // 4. The last field.
    if (open)
        finish();

    // 5. The tilde rule on the first field only.
    if (!fields.empty())
        apply_tilde(fields.front(), computer);
    return fields;
}

// May return no words, one or many. Braces come before wildcards, so "{a,b}*" first becomes "a*"
// and "b*", and each is then matched by itself.
std::expected<std::vector<std::string>, std::string> expand_argument(const Token& token, Computer& computer,
    std::int32_t status, std::uint64_t now, ShellHost& host, std::uint32_t depth, Budgets& budgets)
{
    // 1. Fields.
    auto fields = word_fields(token, computer, status, now, host, depth, budgets);
    if (!fields)
        return fields;

    // 2. What the bare parts, as written, ask for.
    bool braces = bare_part_has(token, "{");
    // These are first hints for the whole token. "$?" sets this one and "${HOME}" the one above,
    // so each field or item is tested again below on its expanded text.
    bool globs = bare_part_has(token, "*?[");

    // 3. Brace expansion of the fields holding "{".
    std::vector<std::string> items;
    for (auto& field : *fields) {
        if (braces && field.find('{') != std::string::npos) {
            auto words = brace_expand(field);
            if (!words)
                return std::unexpected(std::move(words.error()));
            // The limit covers the words of all fields together, as brace_expand sees one field at
            // a time.
            if (items.size() + words->size() > max_brace_words)
                return std::unexpected("brace expansion exceeds " + std::to_string(max_brace_words) + " words or "
                    + std::to_string(max_brace_bytes) + " bytes");
            items.insert(items.end(), std::make_move_iterator(words->begin()), std::make_move_iterator(words->end()));
        } else {
            items.push_back(std::move(field));
        }
    }

    // 4. Pathname expansion of the items holding a wildcard; no match keeps the item.
    if (!globs)
        return items;
    std::vector<std::string> out;
    for (auto& item : items) {
        if (item.find_first_of("*?[") == std::string::npos) {
            out.push_back(std::move(item));
            continue;
        }
        // Matches take the place of their item, so the order of the arguments is kept.
        auto paths = glob_paths(computer, item);
        if (paths.empty())
            out.push_back(std::move(item));
        else
            out.insert(out.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
    }
    return out;
}

} // namespace hv::shell
