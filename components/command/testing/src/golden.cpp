/*
 * Finds golden cases on disk, converts scripts and expected outputs between text and structures,
 * and judges a run against its stored output. The path runs through check_golden: it reads and
 * parses the script, hands it to the caller's function, formats the outcome, parses that form
 * back, and only then looks at the expected file. The formatter and the parser must therefore stay
 * exact inverses for the outcomes that runs give; a change to one escape rule needs its
 * counterpart in the other. The folder check reuses the same discovery, so both agree on what
 * counts as a case.
 */
#include "hv/command/testing/golden.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"

namespace hv::command::testing {

namespace {

constexpr std::string_view header_prefix = "#@";
// Cannot be confused with a line of output: escape_line doubles every backslash, so no escaped
// line opens with a single backslash and a blank.
constexpr std::string_view no_newline = "\\ no newline at end";
constexpr std::string_view stdout_header = "--- stdout";
constexpr std::string_view stderr_header = "--- stderr";
constexpr std::string_view status_header = "--- status ";

// The views point into `text`, which must outlive them. A final line feed yields an extra empty
// line ("a\n" gives "a" and ""), so callers that want plain lines strip it first.
std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // `<=` lets a pass run with `start` at the very end. That pass yields the last empty line, and
    // makes an empty text one empty line instead of none.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::expected<std::string, std::string> read_file(const std::filesystem::path& path)
{
    // Binary mode keeps carriage returns as they are in the file, which a comparison byte for byte
    // depends on.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::unexpected("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates, so a shorter output leaves no tail of the older one. A failure is added to the
// running test instead of being returned.
void write_file(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out)
        ADD_FAILURE() << "cannot write " << path.string();
}

// Writes two digits even for small values, because unescape_line reads exactly two: 0x0D becomes
// `\x0d`. The byte is unsigned so that the shift gives 0 to 15; a negative char would shift to a
// negative number.
void append_escaped_byte(std::string& out, unsigned char byte)
{
    out += "\\x";
    out.push_back(ascii::hex_digit(byte >> 4, ascii::Case::lower));
    out.push_back(ascii::hex_digit(byte & 0xF, ascii::Case::lower));
}

// One line of a stream (without its line feed) in the expected file's form.
std::string escape_line(std::string_view line)
{
    // Everything from `kept_end` on is a trailing blank and gets escaped, so "a \t" becomes
    // `a\x20\x09`. The difference stays visible in a diff and survives editors that trim lines. A
    // line of blanks alone is escaped whole.
    std::size_t kept_end = line.size();
    while (kept_end > 0 && ascii::is_blank(line[kept_end - 1]))
        --kept_end;

    std::string out;
    std::size_t at = 0;
    while (at < line.size()) {
        auto byte = static_cast<unsigned char>(line[at]);
        // Escaping the first dash is enough, as parse_golden looks for `---` only at the start of
        // a line: `---` becomes `\x2d--`.
        bool opens_marker = at == 0 && line.starts_with("---");
        if (at >= kept_end || opens_marker || (byte < 0x20 && byte != '\t') || byte == 0x7F) {
            append_escaped_byte(out, byte);
            ++at;
            continue;
        }
        if (byte == '\\') {
            out += "\\\\";
            ++at;
            continue;
        }
        auto decoded = utf8::decode(line, at, utf8::Replace::each_byte);
        // A replacement character really present in the text takes three bytes, so a length of 1
        // marks a byte that could not be decoded. It is escaped alone and decoding resumes at the
        // next byte.
        if (decoded.code_point == utf8::replacement_character && decoded.length == 1) {
            append_escaped_byte(out, byte);
            ++at;
            continue;
        }
        out += line.substr(at, decoded.length);
        at += decoded.length;
    }
    return out;
}

// Reverses escape_line, but accepts more than that writes: `\x41` reads as `A` although the
// formatter would leave the letter plain. Any backslash that opens neither `\\` nor `\xHH` is an
// error, also one at the end of the line.
std::expected<std::string, std::string> unescape_line(std::string_view line)
{
    std::string out;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] != '\\') {
            out.push_back(line[at]);
            continue;
        }
        if (at + 1 < line.size() && line[at + 1] == '\\') {
            out.push_back('\\');
            ++at;
            continue;
        }
        if (at + 3 < line.size() && line[at + 1] == 'x' && ascii::is_hex_digit(line[at + 2])
            && ascii::is_hex_digit(line[at + 3])) {
            out.push_back(static_cast<char>(ascii::hex_value(line[at + 2]) * 16 + ascii::hex_value(line[at + 3])));
            // Together with the loop's own step this passes the four characters of `\xHH`.
            at += 3;
            continue;
        }
        return std::unexpected(fmt::format("a lone backslash in `{}`", line));
    }
    return out;
}

void append_stream(std::string& out, std::string_view header, std::string_view text)
{
    // Without this, an empty stream would become a header and the no-newline line, which
    // parse_golden refuses.
    if (text.empty())
        return;
    out += header;
    out += '\n';
    bool ends_with_newline = text.ends_with('\n');
    // The last line feed ends a line and does not start another, so it goes before the split. The
    // text "\n" then becomes one empty line under the header, distinct from an empty stream, which
    // has no header.
    if (ends_with_newline)
        text.remove_suffix(1);
    for (std::string_view line : split_lines(text)) {
        out += escape_line(line);
        out += '\n';
    }
    if (!ends_with_newline) {
        out += no_newline;
        out += '\n';
    }
}

// The lines of `a` and `b` as a diff by their longest common subsequence.
std::string line_diff(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b)
{
    // Bounds the quadratic table. Two texts of 1999 lines need 2000 * 2000 cells and just fit; at
    // 2000 lines each, the diff falls back to all old lines followed by all new ones.
    constexpr std::size_t most_cells = 4'000'000;
    std::string out;
    if ((a.size() + 1) * (b.size() + 1) > most_cells) {
        for (auto line : a)
            out += fmt::format("-{}\n", line);
        for (auto line : b)
            out += fmt::format("+{}\n", line);
        return out;
    }
    // common[i][j]: the length of the longest common subsequence of a[i..] and b[j..].
    std::vector<std::vector<std::uint32_t>> common(a.size() + 1, std::vector<std::uint32_t>(b.size() + 1, 0));
    // Filled from the end because each cell reads the row below and the column to the right. The
    // extra row and column stay 0 and stand for a side that is used up. Testing before the
    // decrement lets the unsigned index reach 0 without wrapping.
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    }
    std::size_t i = 0, j = 0;
    // Walks the table from the start, taking equal lines as kept. On a tie the line of `a` goes
    // first, so a changed line shows as `-` and then `+`. Once one side is used up, the rest of
    // the other follows.
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            out += fmt::format(" {}\n", a[i]);
            ++i, ++j;
        } else if (i < a.size() && (j == b.size() || common[i + 1][j] >= common[i][j + 1])) {
            out += fmt::format("-{}\n", a[i]);
            ++i;
        } else {
            out += fmt::format("+{}\n", b[j]);
            ++j;
        }
    }
    return out;
}

} // namespace

std::vector<GoldenCase> discover_golden(const std::filesystem::path& folder)
{
    std::vector<GoldenCase> cases;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return cases;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".sh")
            continue;
        GoldenCase golden;
        golden.script = entry.path();
        // `replace_extension` changes the path in place, hence the copy. The `.out` file need not
        // exist yet; check_golden deals with a missing one.
        golden.expected = std::filesystem::path(entry.path()).replace_extension(".out");
        // The path relative to the folder, with `/` on every platform, so `<folder>/b/two.sh` is
        // named `b/two`.
        golden.name = std::filesystem::relative(entry.path(), folder).replace_extension().generic_string();
        cases.push_back(std::move(golden));
    }
    // Directory iteration has no specified order; sorting keeps the tests in the same order on
    // every machine.
    std::ranges::sort(cases, {}, &GoldenCase::name);
    return cases;
}

std::expected<GoldenScript, std::string> parse_golden_script(std::string_view file_text)
{
    GoldenScript script;
    std::size_t at = 0;
    std::size_t line_number = 0;
    // Header lines count only at the top. The first line without the prefix ends the header, and a
    // later `#@` line belongs to the script.
    while (at < file_text.size() && file_text.substr(at).starts_with(header_prefix)) {
        ++line_number;
        std::size_t end = file_text.find('\n', at);
        std::string_view line = file_text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // A header line that ends the file without a line feed moves `at` to the end, which stops
        // the loop and leaves an empty script.
        at = end == std::string_view::npos ? file_text.size() : end + 1;

        // `#@ key: value`, the key in lower-case letters, digits and dashes.
        std::string_view rest = line.substr(header_prefix.size());
        std::size_t colon = rest.find(':');
        // A missing colon or a missing blank after `#@` leaves the key empty, so both are refused
        // by the one check below. Just one blank is removed; a second would stay in the key and
        // fail the check too.
        std::string_view key = colon == std::string_view::npos ? std::string_view() : rest.substr(0, colon);
        if (!key.starts_with(' '))
            key = {};
        else
            key.remove_prefix(1);
        bool well_formed = !key.empty() && std::ranges::all_of(key, [](char c) {
            return ascii::is_lower(c) || ascii::is_digit(c) || c == '-';
        });
        if (!well_formed)
            return std::unexpected(fmt::format("line {}: expected `#@ key: value`, got `{}`", line_number, line));
        // `colon` is a real position here, since a line without one has been refused. The first
        // colon splits, so a value may hold more: `#@ now: 10:30` gives `10:30`.
        std::string_view value = rest.substr(colon + 1);
        if (value.starts_with(' '))
            value.remove_prefix(1);
        script.header.push_back({ std::string(key), std::string(value), line_number });
    }
    std::string_view text = file_text.substr(at);
    if (text.ends_with('\n'))
        text.remove_suffix(1);
    script.text = std::string(text);
    return script;
}

// Each turn of the outer loop skips blanks and reads one word. Success leaves only where the
// blanks run to the end, so an empty value gives no words.
std::expected<std::vector<std::string>, std::string> golden_words(std::string_view value)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (true) {
        while (at < value.size() && ascii::is_blank(value[at]))
            ++at;
        if (at == value.size())
            return words;
        std::string word;
        // Inside a bare word quotes and backslashes are ordinary characters: `a"b` is one word of
        // three characters.
        if (value[at] != '"') {
            while (at < value.size() && !ascii::is_blank(value[at]))
                word.push_back(value[at++]);
            words.push_back(std::move(word));
            continue;
        }
        ++at;
        bool closed = false;
        while (at < value.size()) {
            char c = value[at++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                word.push_back(c);
                continue;
            }
            // A backslash as the last character leaves `closed` false, so it is reported as an
            // unterminated word.
            if (at == value.size())
                break;
            char escape = value[at++];
            switch (escape) {
            case 'n': word.push_back('\n'); break;
            case 't': word.push_back('\t'); break;
            case 'r': word.push_back('\r'); break;
            case '0': word.push_back('\0'); break;
            case '\\': word.push_back('\\'); break;
            case '"': word.push_back('"'); break;
            case 'x':
                if (at + 1 < value.size() && ascii::is_hex_digit(value[at]) && ascii::is_hex_digit(value[at + 1])) {
                    word.push_back(static_cast<char>(ascii::hex_value(value[at]) * 16 + ascii::hex_value(value[at + 1])));
                    at += 2;
                    // Leaves the switch, not the loop; the word continues after the two digits.
                    break;
                }
                return std::unexpected(fmt::format("`\\x` needs two hex digits in `{}`", value));
            default: return std::unexpected(fmt::format("unknown escape `\\{}` in `{}`", escape, value));
            }
        }
        if (!closed)
            return std::unexpected(fmt::format("unterminated quoted word in `{}`", value));
        // A closing quote must be followed by a blank or the end: `"a"b` is refused, not joined
        // into `ab`.
        if (at < value.size() && !ascii::is_blank(value[at]))
            return std::unexpected(fmt::format("a quoted word runs into `{}`", value.substr(at)));
        words.push_back(std::move(word));
    }
}

std::string format_golden(const GoldenOutcome& outcome)
{
    std::string out;
    append_stream(out, stdout_header, outcome.out);
    append_stream(out, stderr_header, outcome.err);
    // Written even when both streams are empty, so the form is never empty and ends with the line
    // feed that parse_golden demands.
    out += fmt::format("{}{}\n", status_header, outcome.code);
    return out;
}

void PrintTo(const GoldenOutcome& outcome, std::ostream* os) { *os << "\n" << format_golden(outcome); }

std::expected<GoldenOutcome, std::string> parse_golden(std::string_view text)
{
    if (!text.ends_with('\n'))
        return std::unexpected("the expected file does not end with a line feed");
    // Otherwise the split would add an empty line after the status, and the status would no longer
    // be the last line.
    text.remove_suffix(1);
    auto lines = split_lines(text);

    GoldenOutcome outcome;
    std::size_t at = 0;
    // A stream section: its header, then lines up to the next line that opens with `---`.
    auto read_stream = [&](std::string_view header, std::string& into) -> std::expected<void, std::string> {
        // A missing section is no error: `at` stays put and the next reader looks at the same
        // line. Sections in the wrong order thus end up at the status check, which refuses them.
        if (at >= lines.size() || lines[at] != header)
            return {};
        ++at;
        std::size_t first = at;
        while (at < lines.size() && !lines[at].starts_with("---"))
            ++at;
        // The marker counts only as the last line of a section; elsewhere unescape_line refuses it
        // for its lone backslash. `at > first` keeps the header itself from being looked at.
        bool no_final_newline = at > first && lines[at - 1] == no_newline;
        std::size_t end = no_final_newline ? at - 1 : at;
        if (end == first)
            return std::unexpected(fmt::format("`{}` without any line", header));
        for (std::size_t i = first; i < end; ++i) {
            auto line = unescape_line(lines[i]);
            if (!line)
                return std::unexpected(line.error());
            into += *line;
            // Lines before the last get their line feed back, and so does the last unless the
            // marker follows: `a`, `b` and the marker read as "a\nb".
            if (i + 1 < end || !no_final_newline)
                into += '\n';
        }
        return {};
    };
    if (auto read = read_stream(stdout_header, outcome.out); !read)
        return std::unexpected(read.error());
    if (auto read = read_stream(stderr_header, outcome.err); !read)
        return std::unexpected(read.error());

    // The status has to be the very last line, so text after it is refused as well.
    if (at + 1 != lines.size() || !lines[at].starts_with(status_header))
        return std::unexpected(at < lines.size()
                ? fmt::format("expected `{}N`, got `{}`", status_header, lines[at])
                : fmt::format("missing `{}N`", status_header));
    std::string_view number = lines[at].substr(status_header.size());
    bool negative = number.starts_with('-');
    std::string_view digits = negative ? number.substr(1) : number;
    // At most nine digits, so the value stays within 999,999,999 and fits 32 bits, and `stol`
    // cannot go out of range. A minus sign alone leaves no digits and is refused.
    if (digits.empty() || digits.size() > 9 || !std::ranges::all_of(digits, ascii::is_digit))
        return std::unexpected(fmt::format("invalid status `{}`", number));
    outcome.code = static_cast<std::int32_t>(std::stol(std::string(digits))) * (negative ? -1 : 1);
    return outcome;
}

std::string golden_diff(std::string_view expected, std::string_view actual)
{
    // One final line feed is dropped from each side, or the diff would end with an empty kept
    // line.
    auto trimmed = [](std::string_view text) {
        if (text.ends_with('\n'))
            text.remove_suffix(1);
        return split_lines(text);
    };
    return line_diff(trimmed(expected), trimmed(actual));
}

std::string golden_test_name(const GoldenCase& golden)
{
    std::string name = golden.name;
    for (char& c : name) {
        if (!ascii::is_alnum(c))
            c = '_';
    }
    return name;
}

bool golden_update_requested()
{
    const char* value = std::getenv("HV_GOLDEN_UPDATE");
    // Unset, empty and `0` mean no; any other text means yes, even `no`.
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

void check_golden(const GoldenCase& golden, const GoldenRun& run)
{
    auto file_text = read_file(golden.script);
    if (!file_text) {
        ADD_FAILURE() << file_text.error();
        return;
    }
    auto script = parse_golden_script(*file_text);
    if (!script) {
        ADD_FAILURE() << golden.script.string() << ": " << script.error();
        return;
    }
    auto outcome = run(*script);
    if (!outcome) {
        ADD_FAILURE() << golden.script.string() << ": " << outcome.error();
        return;
    }
    std::string actual = format_golden(*outcome);
    // Comes before the expected file is touched, so rebaselining cannot store an outcome that
    // would read back differently. A parse error also compares as unequal.
    if (parse_golden(actual) != *outcome) {
        ADD_FAILURE() << "the outcome of " << golden.name << " does not survive its written form:\n" << actual;
        return;
    }

    std::error_code error;
    bool have_expected = std::filesystem::exists(golden.expected, error);
    // A missing or unreadable file becomes empty text, which parse_golden refuses; the reason is
    // chosen further down.
    std::string expected_text = have_expected ? read_file(golden.expected).value_or("") : std::string();
    auto expected = parse_golden(expected_text);
    // Outcomes are compared, not file texts, so a different spelling of the same bytes still
    // matches. A matching file is left untouched when rebaselining too.
    if (have_expected && expected && *expected == *outcome)
        return;

    // Stands before the checks for a missing or malformed file, so rebaselining replaces those as
    // well.
    if (golden_update_requested()) {
        write_file(golden.expected, actual);
        std::cout << "[ rebaseline ] " << golden.expected.string() << "\n";
        return;
    }
    if (!have_expected) {
        ADD_FAILURE() << golden.expected.string() << " is missing; its run gave:\n"
                      << actual << "(HV_GOLDEN_UPDATE=1 writes it)";
        return;
    }
    if (!expected) {
        ADD_FAILURE() << golden.expected.string() << ": " << expected.error();
        return;
    }
    // The failure is placed at the expected file, where the change would be made. The stored
    // outcome is formatted afresh, so the diff shows differing bytes and not differing spellings.
    ADD_FAILURE_AT(golden.expected.c_str(), 1) << golden.name << ": the outcome differs from " << golden.expected.string()
                  << " (- expected, + actual):\n"
                  << golden_diff(format_golden(*expected), actual) << "script:\n"
                  << script->text;
}

void check_golden_folder(const std::filesystem::path& folder)
{
    auto cases = discover_golden(folder);
    EXPECT_FALSE(cases.empty()) << "no golden case below " << folder.string();

    std::map<std::string, std::string> names;
    for (const auto& golden : cases) {
        // `emplace` keeps the first case under a name, so `at->second` is the earlier of the two:
        // `a-b` and `a_b` both become `a_b`.
        auto [at, fresh] = names.emplace(golden_test_name(golden), golden.name);
        EXPECT_TRUE(fresh) << "the cases " << at->second << " and " << golden.name << " share one test name";
    }

    std::set<std::filesystem::path> scripts;
    for (const auto& golden : cases)
        scripts.insert(golden.script);
    std::error_code error;
    // A missing folder has already failed the check for an empty case list above.
    if (!std::filesystem::is_directory(folder, error))
        return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".out")
            continue;
        auto script = std::filesystem::path(entry.path()).replace_extension(".sh");
        EXPECT_TRUE(scripts.contains(script)) << entry.path().string() << " has no script beside it";
    }
}

} // namespace hv::command::testing
