// Records and fields: the walk over the operands (files, "-", assignments between
// them), records cut by RS, fields split by FS, $0 rebuilt with OFS, and the rules
// of one phase run against the current record.
#include "hv/commands/awk/interp.hpp"

#include <cmath>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/sizes.hpp"
#include "hv/commands/awk/regex.hpp"

namespace hv::commands::awk {

namespace {

// Used only for a single-blank FS. A carriage return is not in the set, so a line ending in \r\n
// keeps the \r in its last field.
bool is_field_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// ASCII letters only, so an operand such as é=1 is taken as a file name and not as an assignment.
bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

Fail too_many_fields()
{
    return Fail::usage(fmt::format("awk: too many fields (this world allows at most {})", field_limit));
}

} // namespace

// The callers here pass the size a text is about to reach, before building or appending it, so a
// refusal leaves the old text as it was. A size equal to the limit still passes.
std::expected<void, Fail> Interp::check_size(std::size_t bytes)
{
    if (bytes > command::max_file_size)
        return std::unexpected(Fail::usage(
            fmt::format("awk: value too large (this world holds at most {} bytes)", command::max_file_size)));
    return {};
}

// Cuts at the first equals sign, so "a=b=c" gives the name a and the value "b=c". Text whose part
// before the sign is not a plain name, such as "=x", "1a=2" or "./a=b", gives nullopt, and
// next_main_record then opens it as a file.
std::optional<std::pair<std::string, std::string>> split_assignment(std::string_view text)
{
    auto equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0 || !is_name_start(text[0]))
        return std::nullopt;
    for (std::size_t i = 1; i < equals; ++i) {
        if (!is_name_char(text[i]))
            return std::nullopt;
    }
    return std::pair { std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)) };
}

// Works on whole characters because string_escape takes its position and reports its length in
// characters, not bytes. A backslash that ends the text has nothing to escape and is kept.
std::string unescape_command_line(std::string_view text)
{
    std::u32string characters = utf8::to_u32(text);
    std::string out;
    for (std::size_t at = 0; at < characters.size(); ++at) {
        if (characters[at] == U'\\' && at + 1 < characters.size()) {
            Escape escape = string_escape(characters, at + 1);
            out += escape.text;
            // The count leaves out the backslash, which the loop's own increment steps over. For
            // \101x the backslash is at 0 and three digits are consumed, so at becomes 3 and the
            // next turn starts on x at 4.
            at += escape.consumed;
            continue;
        }
        utf8::append(out, characters[at]);
    }
    return out;
}

// Each turn of the loop either returns a record, opens the next input, applies an assignment or
// ends. Plain getline calls this too, so it advances the same operands and counters, and nullopt
// means that no input is left.
std::expected<std::optional<std::string>, Fail> Interp::next_main_record()
{
    for (;;) {
        // 1. A record of the current input, if it has one left.
        if (main_input) {
            auto record = HV_TRY(take_record(nullptr));
            if (record) {
                // 5. Count it.
                count_builtin(Builtin::NR);
                count_builtin(Builtin::FNR);
                return record;
            }
            main_input.reset();
        }

        // 2. The next operand: an assignment, standard input or a file.
        if (next_operand < operands.size()) {
            // The index moves on before the operand is handled, so no operand is taken twice.
            // Assignments wait their turn: with operands a, x=1 and b, x changes only after the
            // last record of a has been read.
            const std::string& operand = operands[next_operand++];
            if (auto assignment = split_assignment(operand)) {
                HV_TRY(set_var(assignment->first, hv::awk::input_value(unescape_command_line(assignment->second))));
                continue;
            }
            if (operand == "-" || operand == "/dev/stdin") {
                // Remembered so that running out of operands later does not start standard input a
                // second time.
                stdin_used = true;
                main_input = Reader { stdin_text, 0 };
            } else {
                main_input = Reader { HV_TRY(command::read_text(computer, "awk", operand, stdin_text)), 0 };
            }
            HV_TRY(set_var("FILENAME", Value::of_str(operand)));
            HV_TRY(set_var("FNR", Value::of_num(0)));
            continue;
        }

        // 3-4. No operand left: standard input when no file was named.
        if (stdin_used)
            return std::nullopt;
        // Reached with no operands at all, or once they are used up. If each one was an
        // assignment, as with x=1 alone, standard input is read; a single file name among them
        // means the input has ended.
        for (const auto& operand : operands) {
            if (!split_assignment(operand))
                return std::nullopt;
        }
        stdin_used = true;
        main_input = Reader { stdin_text, 0 };
        HV_TRY(set_var("FILENAME", Value::of_str("")));
        HV_TRY(set_var("FNR", Value::of_num(0)));
    }
}

// A null name reads the main input, and any other name is a key of readers. The charge covers the
// record alone, not its separator, and end of input costs nothing.
std::expected<std::optional<std::string>, Fail> Interp::take_record(const std::string* name)
{
    auto record = HV_TRY(cut_record(name));
    if (record)
        HV_TRY(charge_bytes(record->size()));
    return record;
}

// Cuts one record from the reader's position and moves the position past the separator. RS is read
// afresh on each call, so a change made by a rule applies from the next record on.
std::expected<std::optional<std::string>, Fail> Interp::cut_record(const std::string* name)
{
    std::string separator = builtin_text(Builtin::RS);
    Reader* reader = nullptr;
    if (name == nullptr) {
        reader = main_input ? &*main_input : nullptr;
    } else if (auto found = readers.find(*name); found != readers.end()) {
        reader = &found->second;
    }
    // A separator that ends the text starts no further record: "a\nb\n" gives a and b, after which
    // the position is 4, the size of the text.
    if (reader == nullptr || reader->position >= reader->text.size())
        return std::nullopt;
    std::string_view rest = std::string_view(reader->text).substr(reader->position);

    // Paragraph mode: records are separated by blank lines.
    if (separator.empty()) {
        // Leading newlines belong to no record, and a text of nothing but newlines is the end of
        // input, not an empty record.
        std::size_t start = 0;
        while (start < rest.size() && rest[start] == '\n')
            ++start;
        if (start == rest.size()) {
            reader->position = reader->text.size();
            return std::nullopt;
        }
        std::size_t blank = rest.find("\n\n", start);
        if (blank == std::string_view::npos) {
            std::string_view record = rest.substr(start);
            // No blank line follows the last record, so its closing newline is still attached and
            // is taken off here.
            while (record.ends_with('\n'))
                record.remove_suffix(1);
            reader->position = reader->text.size();
            return std::string(record);
        }
        // A longer run of newlines is still one separator. In "a\n\n\n\nb" the blank line is found
        // at 1, after starts at 3 and moves to 5, where b begins the next record.
        std::size_t after = blank + 2;
        while (after < rest.size() && rest[after] == '\n')
            ++after;
        reader->position += after;
        return std::string(rest.substr(start, blank - start));
    }

    // One character: literally.
    if (utf8::count(separator) == 1) {
        // The test above counts characters while this search works in bytes, so a separator such
        // as é is literal too, and its full byte length is skipped.
        std::size_t found = rest.find(separator);
        if (found == std::string_view::npos) {
            reader->position = reader->text.size();
            return std::string(rest);
        }
        reader->position += found + separator.size();
        return std::string(rest.substr(0, found));
    }

    // Two or more characters: a regular expression; an empty match separates nothing.
    command::Regex regex = HV_TRY(compile(regex_source(separator)));
    auto match = regex.find(rest);
    if (!match || match->empty()) {
        reader->position = reader->text.size();
        return std::string(rest);
    }
    // The match offsets count from the start of rest, so they are added to the position and do not
    // replace it.
    reader->position += match->end;
    return std::string(rest.substr(0, match->begin));
}

// The form of the separator picks one of four ways to split, and the pieces are copies that do not
// depend on text. The paragraph flag matters only for a separator that is neither empty nor a
// single blank, as those two return before it is looked at.
std::expected<std::vector<std::string>, Fail> Interp::split_text(
    std::string_view text, const std::string& separator, bool paragraph)
{
    std::vector<std::string> pieces;
    auto add = [&](std::string_view piece) -> std::expected<void, Fail> {
        // Tested before adding, so exactly field_limit pieces are allowed and one more is an
        // error.
        if (pieces.size() == field_limit)
            return std::unexpected(too_many_fields());
        // A fixed charge per piece, whatever its length, so that splitting into many tiny pieces
        // also uses up the step budget.
        HV_TRY(charge_bytes(piece_bytes));
        pieces.emplace_back(piece);
        return {};
    };

    // 1. An empty text has no fields.
    if (text.empty())
        return pieces;

    // 2. No separator: one field per character.
    if (separator.empty()) {
        for (std::size_t at = 0; at < text.size();) {
            // The length is in bytes, so a character of several bytes stays whole as one field.
            std::size_t length = utf8::decode(text, at).length;
            HV_TRY(add(text.substr(at, length)));
            at += length;
        }
        return pieces;
    }

    // 3. A single blank: runs of characters other than space, tab and newline.
    if (separator == " ") {
        std::size_t at = 0;
        while (at < text.size()) {
            while (at < text.size() && is_field_blank(text[at]))
                ++at;
            // Trailing blanks end here; going on would add an empty last field. " a  b " gives
            // just a and b.
            if (at == text.size())
                break;
            std::size_t start = at;
            while (at < text.size() && !is_field_blank(text[at]))
                ++at;
            HV_TRY(add(text.substr(start, at - start)));
        }
        return pieces;
    }

    // 4. Any other single character is literal (a point or a bar too), so every
    // piece between two of them is a field.
    bool single = utf8::count(separator) == 1;
    // Paragraph mode goes on to the regular expression below, because there a newline has to
    // separate as well.
    if (single && !paragraph) {
        std::size_t start = 0;
        for (;;) {
            std::size_t found = text.find(separator, start);
            if (found == std::string_view::npos) {
                // The rest is added even when empty, so "a," split at a comma gives a and an empty
                // field.
                HV_TRY(add(text.substr(start)));
                return pieces;
            }
            HV_TRY(add(text.substr(start, found - start)));
            start = found + separator.size();
        }
    }

    // 5. A regular expression (in paragraph mode a newline also separates). A match
    // of nothing separates nothing, so no separator can stall the split; one the
    // engine refuses leaves the whole text as one field.
    std::string source = single ? command::Regex::quote(separator) : regex_source(separator);
    // With a comma as FS this matches a comma or a newline, so "a,b\nc" gives three fields.
    if (paragraph)
        source = "(?:" + source + ")|\n";
    auto regex = compile(source);
    // A bad FS is not an error here, whereas cut_record returns the error for a bad RS.
    if (!regex) {
        HV_TRY(add(text));
        return pieces;
    }
    // start is where the pending piece begins and from is where the next search begins. They part
    // only at an empty match, which moves from alone so that the character passed over stays in
    // the piece.
    std::size_t start = 0;
    std::size_t from = 0;
    while (from <= text.size()) {
        auto match = regex->find(text, from);
        if (!match)
            break;
        if (match->empty()) {
            // Passed over, one character on; the search counts as a piece would.
            if (match->end >= text.size())
                break;
            HV_TRY(charge_bytes(piece_bytes));
            // Steps over a whole character, so the next search does not begin inside a multi-byte
            // one.
            from = match->end + utf8::decode(text, match->end).length;
            continue;
        }
        HV_TRY(add(text.substr(start, match->begin - start)));
        start = from = match->end;
    }
    HV_TRY(add(text.substr(start)));
    return pieces;
}

// The text is split before it is moved into record. If the split fails, both fields and record
// keep their old contents and still agree with each other.
std::expected<void, Fail> Interp::set_record(std::string text)
{
    HV_TRY(charge_bytes(text.size()));
    bool paragraph = builtin_text(Builtin::RS).empty();
    fields = HV_TRY(split_text(text, builtin_text(Builtin::FS), paragraph));
    record = std::move(text);
    return {};
}

// Called after fields has changed, to bring $0 back in line. The result is not split again, so a
// field that contains the separator stays one field.
std::expected<void, Fail> Interp::rebuild_record()
{
    std::string separator = text_var("OFS");
    // The empty case is kept apart because size() - 1 would wrap round. Three one-byte fields and
    // a one-byte OFS give 2 + 3 = 5.
    std::size_t size = fields.empty() ? 0 : separator.size() * (fields.size() - 1);
    for (const auto& field : fields)
        size += field.size();
    HV_TRY(check_size(size));
    HV_TRY(charge_bytes(size));
    std::string joined;
    joined.reserve(size);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += fields[i];
    }
    record = std::move(joined);
    return {};
}

// Reading never changes the record: an index past the last field gives an unset value and adds no
// fields.
std::expected<Value, Fail> Interp::field(std::int64_t index)
{
    if (index < 0)
        return std::unexpected(Fail::usage("awk: attempt to access field -1"));
    if (index == 0)
        return hv::awk::input_value(record);
    if (static_cast<std::uint64_t>(index) <= fields.size())
        return hv::awk::input_value(fields[static_cast<std::size_t>(index - 1)]);
    return Value();
}

// Assigning $0 splits the new text, while assigning another field keeps the split and rebuilds $0.
// A gap is filled with empty fields: with OFS "-", setting $5 to x on a record of a and b gives
// "a-b---x".
std::expected<void, Fail> Interp::set_field(std::int64_t index, std::string text)
{
    if (index < 0)
        return std::unexpected(Fail::usage("awk: attempt to assign to field -1"));
    if (index == 0)
        return set_record(std::move(text));
    // Checked before the resize, so a huge index cannot ask for a huge vector.
    if (static_cast<std::uint64_t>(index) > field_limit)
        return std::unexpected(too_many_fields());
    if (static_cast<std::size_t>(index) > fields.size())
        fields.resize(static_cast<std::size_t>(index));
    fields[static_cast<std::size_t>(index - 1)] = std::move(text);
    return rebuild_record();
}

// Cuts off or adds empty fields at the end, then rebuilds $0. NaN and negative counts become 0,
// and fractions are dropped, so 2.9 keeps two fields.
std::expected<void, Fail> Interp::set_nf(double count)
{
    if (std::isnan(count) || count < 0)
        count = 0;
    count = std::trunc(count);
    // Must come before the cast below, since converting a double too large for the integer type is
    // undefined. Infinity is refused here as well.
    if (count > static_cast<double>(field_limit))
        return std::unexpected(too_many_fields());
    fields.resize(static_cast<std::size_t>(count));
    return rebuild_record();
}

// Goes through the rules in program order. Each one sees the record as earlier rules left it, so
// an assignment to a field affects the patterns that follow.
std::expected<void, Fail> Interp::run_rules(Phase phase)
{
    for (std::size_t i = 0; i < program.rules.size(); ++i) {
        const Rule& rule = program.rules[i];

        // Whether the rule's pattern selects it in this phase.
        bool selected = false;
        if (std::holds_alternative<Pattern::Begin>(rule.pattern.value)) {
            selected = phase == Phase::Begin;
        } else if (std::holds_alternative<Pattern::End>(rule.pattern.value)) {
            selected = phase == Phase::End;
        } else if (phase == Phase::Records) {
            if (std::holds_alternative<Pattern::Always>(rule.pattern.value)) {
                selected = true;
            } else if (const auto* condition = std::get_if<Pattern::Expr>(&rule.pattern.value)) {
                selected = hv::awk::truth(HV_TRY(eval(condition->condition)));
            } else if (const auto* range = std::get_if<Pattern::Range>(&rule.pattern.value)) {
                // The state is kept per rule index between calls, so a range can span records. The
                // record that ends it is still selected: for the range /a/,/b/ the records a, x,
                // b, c select the first three.
                if (range_active[i]) {
                    if (hv::awk::truth(HV_TRY(eval(range->end))))
                        range_active[i] = false;
                    selected = true;
                } else if (hv::awk::truth(HV_TRY(eval(range->start)))) {
                    // The end is tested on the starting record too, so a record matching both is a
                    // range of its own.
                    range_active[i] = !hv::awk::truth(HV_TRY(eval(range->end)));
                    selected = true;
                }
            }
        }

        // A transfer that a function called by the pattern left pending.
        if (flow.kind == Flow::Kind::Next || flow.kind == Flow::Kind::NextFile || flow.kind == Flow::Kind::Exit)
            return {};
        flow = Flow {};
        if (!selected)
            continue;

        // The action, or printing the record when there is none.
        if (!rule.action) {
            HV_TRY(charge_bytes(record.size()));
            std::string line = record + text_var("ORS");
            HV_TRY(check_size(stdout_text.size() + line.size()));
            stdout_text += line;
        } else {
            HV_TRY(exec_all(*rule.action));
        }
        // flow is left set for the caller to act on, and the remaining rules are skipped.
        if (flow.kind == Flow::Kind::Next || flow.kind == Flow::Kind::NextFile || flow.kind == Flow::Kind::Exit)
            return {};
        flow = Flow {};
    }
    return {};
}

} // namespace hv::commands::awk
