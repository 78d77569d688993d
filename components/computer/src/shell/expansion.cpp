#include "hv/computer/shell/expansion.hpp"

#include <charconv>
#include <map>

#include "hv/computer/computer.hpp"
#include "shell/utf8.hpp"

namespace hv::computer::shell {

namespace {

// An unsigned decimal with an optional "+"; none for anything else.
std::optional<std::uint64_t> parse_count(std::string_view text)
{
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The count of positional parameters and their values 1..count joined by blanks.
// Walks the entries that exist (never the numbers up to the count), so a huge
// "#" costs nothing.
std::pair<std::uint64_t, std::string> positional(const Computer& computer)
{
    std::uint64_t count = 0;
    if (auto found = computer.env.find("#"); found != computer.env.end())
        count = parse_count(found->second).value_or(0);
    std::map<std::uint64_t, const std::string*> values;
    for (const auto& [name, value] : computer.env) {
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::uint64_t number = 0;
        auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
        if (error != std::errc() || number == 0 || number > count)
            continue;
        // "01" and "1" name different variables; the canonical spelling wins.
        if (std::to_string(number) != name)
            continue;
        values[number] = &value;
    }
    std::string joined;
    for (const auto& [number, value] : values) {
        if (!joined.empty())
            joined.push_back(' ');
        joined += *value;
    }
    return { count, std::move(joined) };
}

bool is_name_character(char32_t c) { return c == U'_' || is_alphanumeric(c); }

std::string variable(const Computer& computer, std::string_view name)
{
    auto found = computer.env.find(std::string(name));
    return found == computer.env.end() ? std::string() : found->second;
}

// The tilde rule on a finished text: "~" or a leading "~/" takes HOME.
void apply_tilde(std::string& text, const Computer& computer)
{
    if (text.empty() || text.front() != '~' || (text.size() > 1 && text[1] != '/'))
        return;
    text.replace(0, 1, variable(computer, "HOME"));
}

} // namespace

std::string expand(std::string_view text, const Computer& computer, std::int32_t status)
{
    std::u32string chars = decode_utf8(text);
    std::string out;
    std::size_t i = 0;
    auto at = [&](std::size_t k) -> char32_t { return k < chars.size() ? chars[k] : 0; };
    while (i < chars.size()) {
        if (chars[i] != U'$') {
            append_utf8(out, chars[i++]);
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
        if (start >= chars.size()) {
            out.push_back('$');
            i = start;
            continue;
        }
        // 3. Special parameters.
        char32_t first = chars[start];
        if (first == U'#' || first == U'*' || first == U'?' || first == U'@') {
            std::size_t position = start + 1;
            if (braced && first == U'#' && (start + 1 >= chars.size() || chars[start + 1] != U'}')) {
                std::size_t end = start + 1;
                while (end < chars.size() && is_name_character(chars[end]))
                    ++end;
                std::string name = encode_utf8(std::u32string_view(chars).substr(start + 1, end - start - 1));
                out += std::to_string(decode_utf8(variable(computer, name)).size());
                position = end;
            } else if (first == U'#') {
                out += std::to_string(positional(computer).first);
            } else if (first == U'?') {
                out += std::to_string(status);
            } else {
                out += positional(computer).second;
            }
            if (braced && at(position) == U'}')
                ++position;
            i = position;
            continue;
        }
        // 4. A name: name characters, and ":" unless an operator character follows.
        std::size_t end = start;
        while (end < chars.size()) {
            char32_t c = chars[end];
            if (is_name_character(c)) {
                ++end;
                continue;
            }
            if (c == U':') {
                char32_t next = at(end + 1);
                if (next == U'-' || next == U'+' || next == U'=' || next == U'?')
                    break;
                ++end;
                continue;
            }
            break;
        }
        std::string name = encode_utf8(std::u32string_view(chars).substr(start, end - start));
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
                while (word_end < chars.size() && chars[word_end] != U'}')
                    ++word_end;
                if (value.empty())
                    value = encode_utf8(std::u32string_view(chars).substr(word_start, word_end - word_start));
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
        i = position;
    }
    return out;
}

bool valid_name(std::string_view text)
{
    if (text.empty() || (text[0] >= '0' && text[0] <= '9'))
        return false;
    for (char32_t c : decode_utf8(text)) {
        if (!is_name_character(c))
            return false;
    }
    return true;
}

std::expected<std::string, std::string> word(const Token& token, Computer& computer, std::int32_t status,
    std::uint64_t now, ShellHost& host, std::uint32_t depth)
{
    (void)now, (void)host, (void)depth; // handed to command substitution
    if (token.is_op())
        return std::unexpected(std::string("expected word"));
    std::string text;
    for (const auto& part : token.parts) {
        // FIXME: double-quoted and bare parts also take command substitution,
        // arithmetic and backslash escapes; only dollar forms are expanded yet.
        if (part.quoting == Quoting::Literal)
            text += part.text;
        else
            text += expand(part.text, computer, status);
    }
    apply_tilde(text, computer);
    return text;
}

std::expected<std::vector<std::string>, std::string> word_fields(const Token& token, Computer& computer,
    std::int32_t status, std::uint64_t now, ShellHost& host, std::uint32_t depth)
{
    // FIXME: field splitting of the bare parts' results; each word is one field yet.
    auto text = word(token, computer, status, now, host, depth);
    if (!text)
        return std::unexpected(std::move(text.error()));
    return std::vector<std::string> { std::move(*text) };
}

} // namespace hv::computer::shell
