// The sed script compiler: one pass over the script's characters, instruction by
// instruction.
#include "hv/commands/sed/program.hpp"

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"

namespace hv::commands::sed {

using namespace command;

namespace {

// Ties the letter written in a script to the instruction kind the machine switches on.
struct CommandName {
    char32_t letter;
    Kind kind;
};

// Expanded from the same list as the Kind enumeration, so a command added there gets its letter
// and its kind together.
constexpr CommandName command_names[] = {
#define HV_SED_COMMAND(letter, name) { letter, Kind::name },
#include "hv/commands/sed/commands.def"
#undef HV_SED_COMMAND
};

Fail refuse(std::string message) { return Fail::usage("sed: " + std::move(message)); }

// The script is held as code points while messages are UTF-8, so a character must be encoded
// before it goes into one.
std::string text_of(char32_t c)
{
    std::string out;
    utf8::append(out, c);
    return out;
}

std::string unknown_command(char32_t letter)
{
    std::string list;
    for (const auto& name : command_names)
        list += (list.empty() ? "" : " ") + text_of(name.letter);
    return fmt::format("unknown command `{}`\nsed commands: {}", text_of(letter), list);
}

// A single forward pass: each parsing method starts at m_pos and leaves it just after what it
// consumed, so the order of calls is the grammar. An object serves one run, because run() moves
// the finished program out.
class Compiler {
public:
    // Decoding the whole script first makes one element one character, so any character, also one
    // of several bytes, can be a delimiter and be compared in one step.
    Compiler(std::string_view script, Syntax syntax)
        : m_chars(utf8::to_u32(script, utf8::Replace::each_byte))
        , m_syntax(syntax)
    {
    }

    std::expected<Program, Fail> run();

private:
    bool at_end() const { return m_pos >= m_chars.size(); }
    // Gives 0 at the end, which a NUL in the script would give too; where the difference matters,
    // at_end() has to be asked as well.
    char32_t peek() const { return at_end() ? 0 : m_chars[m_pos]; }
    bool next_is(char32_t c) const { return !at_end() && m_chars[m_pos] == c; }
    static bool is_blank(char32_t c) { return c == U' ' || c == U'\t'; }
    void skip_blanks()
    {
        while (!at_end() && is_blank(m_chars[m_pos]))
            ++m_pos;
    }

    std::expected<std::optional<Addr>, Fail> address();
    std::uint64_t number();
    std::expected<std::u32string, Fail> delimited(char32_t delimiter);
    std::string text_operand();
    std::expected<std::string, Fail> file_operand();
    std::optional<std::string> label_operand();
    std::expected<std::int32_t, Fail> exit_operand();
    std::expected<void, Fail> substitution(Inst& inst);
    std::expected<void, Fail> translation(Inst& inst);
    std::expected<void, Fail> operands(Inst& inst);

    std::u32string m_chars;
    std::size_t m_pos = 0;
    Syntax m_syntax;
    Program m_program;
    // Indices into the program's instructions of the blocks still open, innermost last. Indices
    // stay valid when the instruction vector grows, where pointers would not.
    std::vector<std::size_t> m_open_blocks;
};

std::expected<Program, Fail> Compiler::run()
{
    while (true) {
        // 1. Blanks, line feeds and `;` between commands.
        while (!at_end() && (is_blank(peek()) || peek() == U'\n' || peek() == U';'))
            ++m_pos;
        if (at_end())
            break;

        // 2. A comment.
        if (next_is(U'#')) {
            // Only a line feed ends a comment, so a `;` inside it starts no command. The line feed
            // itself is left for step 1.
            while (!at_end() && peek() != U'\n')
                ++m_pos;
            continue;
        }

        // 3. The end of a block.
        if (next_is(U'}')) {
            ++m_pos;
            if (m_open_blocks.empty())
                return std::unexpected(refuse("unexpected `}`"));
            std::size_t block = m_open_blocks.back();
            m_open_blocks.pop_back();
            // The closing brace becomes an instruction of its own, and the block's end is the
            // index after it. For `{p}` the block is 0, `p` is 1, the closing instruction is 2 and
            // end is 3.
            m_program.insts.push_back(Inst { .kind = Kind::BlockEnd });
            m_program.insts[block].end = m_program.insts.size();
            continue;
        }

        // 4. The address part.
        Inst inst;
        // An empty result means that no address was written; the selection then keeps its default,
        // All.
        auto first = HV_TRY(address());
        if (first) {
            skip_blanks();
            if (next_is(U',')) {
                ++m_pos;
                skip_blanks();
                RangeEnd end;
                if (next_is(U'+')) {
                    ++m_pos;
                    // Without digits number() gives 0, so `2,+p` compiles as a range with a count
                    // of 0.
                    end = Plus { number() };
                } else if (next_is(U'~')) {
                    ++m_pos;
                    end = Multiple { number() };
                } else {
                    auto second = HV_TRY(address());
                    if (!second)
                        return std::unexpected(refuse("a range needs a second address"));
                    end = At { std::move(*second) };
                }
                inst.sel = Range { std::move(*first), std::move(end) };
            } else {
                inst.sel = One { std::move(*first) };
            }
        }

        // 5. Line 0 only in `0,/re/`.
        auto is_line_zero = [](const Addr& addr) {
            const auto* line = std::get_if<Line>(&addr);
            return line != nullptr && line->number == 0;
        };
        // Refuses `0p`, `1,0p`, `0,5p` and `0,+3p` but accepts `0,/x/p`. A step such as `0~4` is
        // not a Line and passes. A line number too large for 64 bits arrives here as 0 and is
        // refused as well.
        bool zero_misused = false;
        if (const auto* one = std::get_if<One>(&inst.sel)) {
            zero_misused = is_line_zero(one->addr);
        } else if (const auto* range = std::get_if<Range>(&inst.sel)) {
            const auto* at = std::get_if<At>(&range->end);
            if (at != nullptr && is_line_zero(at->addr))
                zero_misused = true;
            if (is_line_zero(range->first) && !(at != nullptr && std::holds_alternative<Match>(at->addr)))
                zero_misused = true;
        }
        if (zero_misused)
            return std::unexpected(refuse("invalid usage of line address 0; only `0,/regexp/` is allowed"));

        // 6. Negations.
        skip_blanks();
        if (at_end())
            return std::unexpected(refuse("missing command after address"));
        while (next_is(U'!')) {
            ++m_pos;
            skip_blanks();
            // Each `!` flips the flag, so `1!!p` selects the same lines as `1p`.
            inst.negate = !inst.negate;
            if (at_end())
                return std::unexpected(refuse("missing command after address"));
        }

        // 7. The command and its operands.
        char32_t letter = m_chars[m_pos];
        const CommandName* name = nullptr;
        for (const auto& candidate : command_names) {
            // A plain closing brace was handled in step 3. One that gets here follows an address
            // or a `!`, as in `1}`, and is reported as an unknown command.
            if (candidate.letter == letter && letter != U'}')
                name = &candidate;
        }
        if (name == nullptr)
            return std::unexpected(refuse(unknown_command(letter)));
        ++m_pos;
        inst.kind = name->kind;
        HV_TRY(operands(inst));
        // The size before the append is the index this block is about to get, so this must run
        // before the push below.
        if (inst.kind == Kind::Block)
            m_open_blocks.push_back(m_program.insts.size());

        // 8. Appended.
        m_program.insts.push_back(std::move(inst));
        // `inst` has been moved from, so the checks below read the stored copy. The reference
        // holds because nothing else is appended in this round.
        const Inst& added = m_program.insts.back();

        // 9. A terminator must follow (a text operand ended at its line feed).
        bool text = added.kind == Kind::AppendText || added.kind == Kind::InsertText || added.kind == Kind::ChangeText;
        // The terminator is only looked at, not consumed, so a `}` or `#` is handled by the next
        // round. A block needs none, which lets `{p}` be written without separators. After a text
        // operand the next character already belongs to a new command.
        if (added.kind != Kind::Block && !text) {
            skip_blanks();
            if (!at_end() && peek() != U'\n' && peek() != U';' && peek() != U'#' && peek() != U'}')
                return std::unexpected(
                    refuse(fmt::format("unexpected `{}` after command `{}`", text_of(peek()), text_of(letter))));
        }
    }

    if (!m_open_blocks.empty())
        return std::unexpected(refuse("unmatched `{`"));
    // Labels are gathered once every index is final; going upwards lets a later duplicate
    // overwrite an earlier one. Branches keep the name and not an index, so a branch to an
    // undefined label still compiles.
    for (std::size_t i = 0; i < m_program.insts.size(); ++i) {
        if (m_program.insts[i].kind == Kind::Label)
            m_program.labels[m_program.insts[i].text] = i;
    }
    // A member is not moved implicitly on return; without the move the whole program would be
    // copied.
    return std::move(m_program);
}

// Called with m_pos just after the command letter. Kinds that fall to the default take no operand,
// and anything written after them is caught by the terminator check in run().
std::expected<void, Fail> Compiler::operands(Inst& inst)
{
    switch (inst.kind) {
    case Kind::Subst:
        return substitution(inst);
    case Kind::Translate:
        return translation(inst);
    case Kind::AppendText:
    case Kind::InsertText:
    case Kind::ChangeText:
        inst.text = text_operand();
        return {};
    case Kind::ReadFile:
    case Kind::ReadLine:
    case Kind::WriteFile:
    case Kind::WriteFirst:
        inst.text = HV_TRY(file_operand());
        return {};
    case Kind::Branch:
    case Kind::BranchIfSub:
    case Kind::BranchUnlessSub:
        inst.label = label_operand();
        return {};
    case Kind::Label: {
        // Definitions and branches read their names with the same method, so both are trimmed
        // alike and compare equal.
        auto label = label_operand();
        if (!label)
            return std::unexpected(refuse("`:` needs a label"));
        if (!std::holds_alternative<All>(inst.sel))
            return std::unexpected(refuse("a label cannot take an address"));
        inst.text = std::move(*label);
        return {};
    }
    case Kind::Quit:
    case Kind::QuitSilent:
        inst.exit_code = HV_TRY(exit_operand());
        return {};
    case Kind::List:
        skip_blanks();
        // The bound keeps the cast from folding a larger character onto a digit: U+0131 cut to
        // eight bits would be `1`. Without digits line_length stays absent, which differs from an
        // explicit `l 0`.
        if (!at_end() && peek() < 0x80 && ascii::is_digit(static_cast<char>(peek())))
            inst.line_length = number();
        return {};
    default:
        return {};
    }
}

// Has three results: a failure, an address, or nothing when no address starts here. In the last
// case m_pos has not moved, so run() can read the same character as a command.
std::expected<std::optional<Addr>, Fail> Compiler::address()
{
    if (at_end())
        return std::nullopt;

    // 1-3. `$`, a line or a step.
    char32_t c = peek();
    if (c == U'$') {
        ++m_pos;
        return Addr { Last {} };
    }
    if (c >= U'0' && c <= U'9') {
        std::uint64_t first = number();
        if (next_is(U'~')) {
            ++m_pos;
            // `2~3` gives first 2 and step 3; `2~` without a second number gives step 0.
            return Addr { Step { first, number() } };
        }
        return Addr { Line { first } };
    }

    // 4. The delimiter of an expression.
    char32_t delimiter = U'/';
    if (c == U'\\') {
        if (m_pos + 1 >= m_chars.size())
            return std::unexpected(refuse("`\\` must be followed by a delimiter"));
        // The character after the backslash becomes the delimiter, so `\,a/b,` matches `a/b`
        // without escaping the slash.
        delimiter = m_chars[m_pos + 1];
        m_pos += 2;
    } else if (c == U'/') {
        ++m_pos;
    } else {
        return std::nullopt;
    }

    // 5. The expression.
    std::u32string expression;
    while (true) {
        // A backslash that ends the script is refused here, which keeps the read of the character
        // after a backslash in range.
        if (at_end() || peek() == U'\n' || (peek() == U'\\' && m_pos + 1 >= m_chars.size()))
            return std::unexpected(refuse("unterminated address regex"));
        char32_t e = m_chars[m_pos];
        if (e == U'\\') {
            char32_t after = m_chars[m_pos + 1];
            m_pos += 2;
            // The delimiter is tested before `n`, so with `n` as delimiter `\n` means the letter.
            // Other escapes keep their backslash for the regex compiler: `/a\/b\.c/` yields
            // `a/b\.c`.
            if (after == delimiter) {
                expression += after;
            } else if (after == U'n') {
                expression += U'\n';
            } else {
                expression += U'\\';
                expression += after;
            }
            continue;
        }
        ++m_pos;
        if (e == delimiter)
            break;
        expression += e;
    }

    // 6. The flags.
    command::RegexFlags flags;
    bool flagged = false;
    // Only capitals are flags here, because a small `i` after an address is the insert command.
    while (next_is(U'I') || next_is(U'M')) {
        (peek() == U'I' ? flags.ignore_case : flags.multi_line) = true;
        flagged = true;
        ++m_pos;
    }

    // 7. The empty expression without flags reuses the last one.
    if (expression.empty() && !flagged)
        return Addr { Match {} };
    return Addr { Match { HV_TRY(build(utf8::from_u32(expression), m_syntax, flags)) } };
}

// Takes the whole run of digits even after an overflow, so no leftover digits are parsed as
// something else. Both no digits and an overflow give 0, and callers that cannot accept 0 must
// refuse it.
std::uint64_t Compiler::number()
{
    std::uint64_t value = 0;
    bool overflow = false;
    while (!at_end() && peek() >= U'0' && peek() <= U'9') {
        std::uint64_t digit = peek() - U'0';
        // Tests before multiplying, so the value never wraps: 18446744073709551615 is kept, and
        // one more sets the flag, which then stays set.
        if (value > (UINT64_MAX - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
        ++m_pos;
    }
    return overflow ? 0 : value;
}

// Returns the text up to the next unescaped delimiter and consumes that delimiter. Only an escaped
// delimiter loses its backslash; other escapes stay for the caller, since pattern, replacement and
// `y` lists read them differently. A bare line feed fails, but one after a backslash is taken, so
// a replacement can span lines.
std::expected<std::u32string, Fail> Compiler::delimited(char32_t delimiter)
{
    std::u32string text;
    while (true) {
        if (at_end() || peek() == U'\n')
            return std::unexpected(refuse(fmt::format("unterminated `{}`-delimited expression", text_of(delimiter))));
        char32_t c = m_chars[m_pos++];
        // Tested before the backslash, which is what allows `y` to use a backslash as its
        // delimiter.
        if (c == delimiter)
            return text;
        if (c != U'\\') {
            text += c;
            continue;
        }
        if (at_end())
            return std::unexpected(refuse("trailing backslash"));
        char32_t after = m_chars[m_pos++];
        if (after != delimiter)
            text += U'\\';
        text += after;
    }
}

std::string Compiler::text_operand()
{
    // 1-2. Blanks, then an optional backslash and line feed.
    skip_blanks();
    if (next_is(U'\\')) {
        ++m_pos;
        if (next_is(U'\n'))
            ++m_pos;
    }

    // 3. To the first unescaped line feed, escapes resolved.
    std::string text;
    while (!at_end()) {
        char32_t c = m_chars[m_pos++];
        if (c == U'\n')
            break;
        if (c != U'\\') {
            utf8::append(text, c);
            continue;
        }
        // A lone backslash at the very end of the script is dropped.
        if (at_end())
            break;
        char32_t after = m_chars[m_pos++];
        switch (after) {
        case U'n':
            text += '\n';
            break;
        case U't':
            text += '\t';
            break;
        default:
            utf8::append(text, after); // a line feed, a backslash or any other character
            break;
        }
    }
    return text;
}

// The path runs to the end of the line, with any `;`, `}` and trailing blanks: `w out; p` names
// the file `out; p`. The line feed stays unread and serves as the terminator.
std::expected<std::string, Fail> Compiler::file_operand()
{
    skip_blanks();
    std::string path;
    while (!at_end() && peek() != U'\n')
        utf8::append(path, m_chars[m_pos++]);
    if (path.empty())
        return std::unexpected(refuse("missing filename"));
    return path;
}

// Stops before a line feed, `;` or `}` and leaves it for run(). Blanks inside the name are kept,
// so `b a b` names the label `a b`.
std::optional<std::string> Compiler::label_operand()
{
    skip_blanks();
    std::size_t start = m_pos;
    while (!at_end() && peek() != U'\n' && peek() != U';' && peek() != U'}')
        ++m_pos;
    std::size_t end = m_pos;
    // The trim covers all Unicode white space, while skip_blanks() knows only the space and the
    // tab.
    while (start < end && utf8::is_white_space(m_chars[start]))
        ++start;
    while (end > start && utf8::is_white_space(m_chars[end - 1]))
        --end;
    if (start == end)
        return std::nullopt;
    return utf8::from_u32(std::u32string_view(m_chars).substr(start, end - start));
}

// Without digits the status is 0. A value above INT32_MAX fails, but only after its digits have
// been read.
std::expected<std::int32_t, Fail> Compiler::exit_operand()
{
    skip_blanks();
    std::int64_t value = 0;
    bool too_large = false;
    while (!at_end() && peek() >= U'0' && peek() <= U'9') {
        value = value * 10 + (peek() - U'0');
        if (value > INT32_MAX) {
            too_large = true;
            // Clamping keeps the next multiplication by ten well inside 64 bits, however many
            // digits follow.
            value = INT32_MAX;
        }
        ++m_pos;
    }
    if (too_large)
        return std::unexpected(refuse("`q` expects a numeric exit code"));
    return static_cast<std::int32_t>(value);
}

std::expected<void, Fail> Compiler::substitution(Inst& inst)
{
    // 1-2. The delimiter, the pattern and the replacement text.
    if (at_end() || peek() == U'\n' || peek() == U'\\')
        return std::unexpected(refuse("`s` needs a delimiter"));
    char32_t delimiter = m_chars[m_pos++];
    std::u32string pattern = HV_TRY(delimited(delimiter));
    std::u32string replacement = HV_TRY(delimited(delimiter));

    // 3. Flags.
    bool global = false;
    bool print = false;
    std::optional<std::string> write_to;
    command::RegexFlags flags;
    std::uint64_t occurrence = 1;
    while (!at_end()) {
        char32_t c = peek();
        if (c == U'g') {
            global = true;
        } else if (c == U'p') {
            print = true;
        } else if (c == U'I' || c == U'i') {
            flags.ignore_case = true;
        } else if (c == U'M' || c == U'm') {
            flags.multi_line = true;
        } else if (c >= U'0' && c <= U'9') {
            // number() has already moved past the digits, so the loop continues without the
            // increment below. In `s/a/b/2g` this reads 2 and the next round reads `g`.
            occurrence = number();
            if (occurrence == 0)
                return std::unexpected(refuse("number option to `s` command may not be zero"));
            continue;
        } else if (c == U'e') {
            return std::unexpected(refuse("the `e` substitution flag (run the pattern space as a command) is not "
                                          "modelled; use a shell pipeline instead"));
        } else if (c == U'w') {
            ++m_pos;
            // The file name takes the rest of the line, so `w` is necessarily the last flag.
            write_to = HV_TRY(file_operand());
            break;
        } else {
            // A character that is no flag is not judged here: run() accepts a terminator and
            // otherwise reports, for `s/a/b/x`, an unexpected `x`.
            break;
        }
        ++m_pos;
    }

    // 4-5. The expression, compiled as written even when empty, and the occurrence.
    Substitution subst { .regex = HV_TRY(build(utf8::from_u32(pattern), m_syntax, flags)),
        .occurrence = occurrence,
        .global = global,
        .print = print,
        .write_to = std::move(write_to) };

    // 6. The replacement's pieces.
    std::string literal;
    // Must run before any other piece is added, or text written earlier would land after it. The
    // exchange leaves the string empty for the next run of text, and empty text adds no piece.
    auto close_literal = [&] {
        if (!literal.empty())
            subst.replacement.push_back(Literal { std::exchange(literal, {}) });
    };
    // Splits the text once so that it need not be parsed for each match. `<\U&\E>` becomes the
    // literal `<`, the change U, the whole match, the change E and the literal `>`.
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        char32_t c = replacement[i];
        if (c == U'&') {
            close_literal();
            subst.replacement.push_back(Whole {});
            continue;
        }
        if (c != U'\\') {
            utf8::append(literal, c);
            continue;
        }
        if (i + 1 == replacement.size()) {
            literal += '\\';
            continue;
        }
        char32_t after = replacement[++i];
        // A group reference is one digit long: `\12` is group 1 followed by the literal `2`.
        if (after >= U'0' && after <= U'9') {
            close_literal();
            subst.replacement.push_back(Group { static_cast<std::size_t>(after - U'0') });
        } else if (after == U'U' || after == U'L' || after == U'u' || after == U'l' || after == U'E') {
            close_literal();
            subst.replacement.push_back(CaseChange { static_cast<char>(after) });
        } else if (after == U'n' || after == U'\n') {
            literal += '\n';
        } else if (after == U't') {
            literal += '\t';
        } else if (after == U'r') {
            literal += '\r';
        } else {
            // Other escapes lose their backslash, which is how `\&` yields a plain ampersand and
            // `\\` one backslash.
            utf8::append(literal, after);
        }
    }
    close_literal();
    // Shared and constant, so copies of an instruction use one compiled expression instead of
    // duplicating it.
    inst.subst = std::make_shared<const Substitution>(std::move(subst));
    return {};
}

std::expected<void, Fail> Compiler::translation(Inst& inst)
{
    // 1. The delimiter; a backslash may serve.
    if (at_end() || peek() == U'\n')
        return std::unexpected(refuse("`y` needs a delimiter"));
    char32_t delimiter = m_chars[m_pos++];

    // 2-3. Two lists of the same non-zero length.
    inst.from = unescape_y(HV_TRY(delimited(delimiter)));
    inst.to = unescape_y(HV_TRY(delimited(delimiter)));
    // Lengths are compared after the escapes are resolved and in characters, not bytes:
    // `y/a\n/xy/` pairs two with two. Two empty lists fail with the same message.
    if (inst.from.empty() || inst.from.size() != inst.to.size())
        return std::unexpected(refuse("strings for `y` command are of unequal length"));
    return {};
}

} // namespace

std::expected<Program, Fail> compile(std::string_view script, Syntax syntax) { return Compiler(script, syntax).run(); }

// Works on the output of delimited(), where an escaped delimiter has already lost its backslash.
// Escapes are consumed in pairs from the left, so `\\n` gives a backslash and the letter `n`, not
// a line feed.
std::u32string unescape_y(std::u32string_view text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != U'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char32_t after = text[++i];
        out += after == U'n' ? U'\n' : after == U't' ? U'\t' : after == U'r' ? U'\r' : after;
    }
    return out;
}

} // namespace hv::commands::sed
