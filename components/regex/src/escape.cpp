// Escapes inside and outside classes, bracketed classes and `\p{…}` property names.
#include <algorithm>
#include <array>
#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "parser.hpp"

namespace hv::regex {

namespace {

// The ASCII classes of hv/base, for code points (nothing past U+007F is in them).
bool is_ascii_digit(char32_t c) { return c < 0x80 && ascii::is_digit(static_cast<char>(c)); }
bool is_octal_digit(char32_t c) { return c >= '0' && c <= '7'; }
bool is_ascii_letter(char32_t c) { return c < 0x80 && ascii::is_alpha(static_cast<char>(c)); }
// The guard comes before the narrowing cast: U+0141 cut to a char would be 0x41, the letter A, and
// would count as 10. Anything that is no hex digit must come back negative, because the escape
// readers test for `digit >= 0`.
int hex_value(char32_t c) { return c < 0x80 ? ascii::hex_value(static_cast<char>(c)) : -1; }

// Takes 64 bits so that an eight-digit escape such as `\UFFFFFFFF` is judged on its full value
// before it is narrowed to char32_t. Surrogates, U+D800 to U+DFFF, are refused.
bool is_scalar(std::uint64_t value) { return value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF); }

struct PropertyName {
    std::u32string_view name;
    PropertyKind kind;
};

// Several spellings share one kind. The lookup compares whole names exactly, so case and
// underscores count: `Lu` is found, `lu` is not.
constexpr std::array property_names = {
    PropertyName { U"L", PropertyKind::Letter },
    PropertyName { U"Letter", PropertyKind::Letter },
    PropertyName { U"Lu", PropertyKind::Uppercase },
    PropertyName { U"Uppercase", PropertyKind::Uppercase },
    PropertyName { U"Uppercase_Letter", PropertyKind::Uppercase },
    PropertyName { U"Ll", PropertyKind::Lowercase },
    PropertyName { U"Lowercase", PropertyKind::Lowercase },
    PropertyName { U"Lowercase_Letter", PropertyKind::Lowercase },
    PropertyName { U"N", PropertyKind::Numeric },
    PropertyName { U"Nd", PropertyKind::Numeric },
    PropertyName { U"digit", PropertyKind::Numeric },
    PropertyName { U"Number", PropertyKind::Numeric },
    PropertyName { U"Decimal_Number", PropertyKind::Numeric },
    PropertyName { U"Alpha", PropertyKind::Alphabetic },
    PropertyName { U"Alphabetic", PropertyKind::Alphabetic },
    PropertyName { U"space", PropertyKind::WhiteSpace },
    PropertyName { U"White_Space", PropertyKind::WhiteSpace },
    PropertyName { U"C", PropertyKind::Control },
    PropertyName { U"Cc", PropertyKind::Control },
    PropertyName { U"cntrl", PropertyKind::Control },
    PropertyName { U"Control", PropertyKind::Control },
    PropertyName { U"ASCII", PropertyKind::Ascii },
    PropertyName { U"Any", PropertyKind::Any },
    PropertyName { U"Assigned", PropertyKind::Assigned },
};

// Returns a narrower view of the same characters, so the result lives only as long as the text it
// was cut from. Text that is all white space ends as an empty view.
std::u32string_view trim(std::u32string_view text)
{
    while (!text.empty() && utf8::is_white_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && utf8::is_white_space(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

// Entered with `m_pos` just past the backslash and `b` on it, the place errors report. The order
// of the branches matters: char_escape() comes last and takes what no class, reference or
// assertion has claimed.
Parsed Parser::escape(std::size_t b)
{
    if (at_end())
        return std::unexpected(err2("bad escape (end of pattern)", "\\ at end of pattern", b));
    char32_t e = m_chars[m_pos];
    Node node;

    // Predefined classes.
    if (e == 'd' || e == 'D' || e == 's' || e == 'S' || e == 'w' || e == 'W') {
        ++m_pos;
        ClassItem item;
        // Setting bit 0x20 turns an ASCII capital into its small letter, D (0x44) into d (0x64),
        // so a difference from `e` means the capital, negated form.
        char32_t lower = e | 0x20;
        item.kind = lower == 'd' ? ClassItem::Kind::Digit : lower == 's' ? ClassItem::Kind::Space : ClassItem::Kind::Word;
        item.negated = e != lower;
        node.kind = NodeKind::Class;
        node.items.push_back(item);
        return tree.add(std::move(node));
    }
    // Without `unicode`, JavaScript falls through to char_escape(), where `\p` is a plain p;
    // Python ends there too, with a bad escape error.
    if ((e == 'p' || e == 'P') && is_js() && flags.unicode) {
        ++m_pos;
        node.kind = NodeKind::Class;
        node.items.push_back(HV_TRY(unicode_property(b, e == 'P')));
        return tree.add(std::move(node));
    }

    // Backreferences.
    if (e == 'k' && is_js()
        && (flags.unicode || !names.empty() || std::u32string_view(m_chars).find(U"(?<") != std::u32string_view::npos)) {
        // The text is searched for `(?<` because `names` holds only groups already read: in
        // `\k<a>(?<a>x)` it is still empty here. When the condition fails, `\k` falls through to
        // char_escape() and stands for the letter k.
        ++m_pos;
        if (!next_is('<'))
            return std::unexpected(err("Invalid named reference", b));
        ++m_pos;
        // The node keeps the name and the position rather than a group number, since the group may
        // be defined further on in the pattern.
        node.kind = NodeKind::NamedBackref;
        node.name = HV_TRY(group_name('>'));
        node.ignore_case = flags.ignore_case;
        node.position = b;
        return tree.add(std::move(node));
    }
    if (e >= '1' && e <= '9') {
        if (!is_js())
            return python_backreference(b);
        // Every following digit belongs to the number; one too long for a machine word
        // names no group.
        std::size_t number = 0;
        bool overflow = false;
        while (!at_end() && is_ascii_digit(m_chars[m_pos])) {
            std::size_t digit = m_chars[m_pos++] - '0';
            // The test is made before multiplying, so `number * 10 + digit` cannot wrap. After an
            // overflow the loop still runs on, so that the remaining digits are consumed and not
            // read as literals.
            if (number > (SIZE_MAX - digit) / 10)
                overflow = true;
            else
                number = number * 10 + digit;
        }
        node.kind = NodeKind::Backref;
        node.group = overflow ? SIZE_MAX : number;
        node.ignore_case = flags.ignore_case;
        return tree.add(std::move(node));
    }

    // Assertions.
    if (e == 'b' || e == 'B' || (!is_js() && (e == 'A' || e == 'Z'))) {
        // This has to precede char_escape(), which reads `\b` as a backspace. Inside brackets
        // class_escape() skips this branch, and so `[\b]` is the backspace character.
        ++m_pos;
        node.kind = NodeKind::Assert;
        node.assert_kind = e == 'b' ? AssertKind::WordBoundary
            : e == 'B'              ? AssertKind::NotWordBoundary
            : e == 'A'              ? AssertKind::TextStart
                                    : AssertKind::TextEnd;
        return tree.add(std::move(node));
    }
    return tree.add(char_node(HV_TRY(char_escape(b, false))));
}

// Decides between a group number and an octal character by looking at up to three digits. The
// first is known to be 1 to 9, as escape() has checked it; `\0` goes to char_escape() instead.
Parsed Parser::python_backreference(std::size_t b)
{
    // 1. One or two digits; with a third octal digit after two octal ones, an octal escape.
    std::size_t number = m_chars[m_pos++] - '0';
    if (!at_end() && is_ascii_digit(m_chars[m_pos])) {
        char32_t second = m_chars[m_pos++];
        if (!at_end() && is_octal_digit(m_chars[m_pos]) && is_octal_digit(static_cast<char32_t>('0' + number))
            && is_octal_digit(second)) {
            // Three octal digits weigh 64, 8 and 1: `\101` gives 1 * 64 + 0 * 8 + 1 = 65, the
            // letter A. With `\18` or `\109` the test above fails and the number is the two-digit
            // 18 or 10.
            char32_t value = static_cast<char32_t>(number * 64 + (second - '0') * 8 + (m_chars[m_pos++] - '0'));
            return tree.add(char_node(value));
        }
        number = number * 10 + (second - '0');
    }

    // 2. Otherwise a defined group that is closed.
    if (number > group_count)
        return std::unexpected(err(fmt::format("invalid group reference {}", number), b + 1));
    // A group counts as open until close_opened() has removed it from `m_open_groups`, so `(a\1)`
    // is refused although group 1 already has its number.
    if (std::ranges::find(m_open_groups, number) != m_open_groups.end())
        return std::unexpected(err("cannot refer to an open group", b));
    Node node;
    node.kind = NodeKind::Backref;
    node.group = number;
    node.ignore_case = flags.ignore_case;
    return tree.add(std::move(node));
}

// Reads one escaped character and returns the code point it stands for. The caller must have ruled
// out the end of the pattern, because the first read is unchecked; `in_class` changes only how the
// digits 1 to 7 are taken.
std::expected<char32_t, RegexError> Parser::char_escape(std::size_t b, bool in_class)
{
    char32_t e = m_chars[m_pos++];
    // The escaped character standing for itself. JavaScript with `unicode` refuses that for the
    // letters and digits sent here, while punctuation such as `\.` goes to the last return and is
    // accepted.
    auto identity = [&]() -> std::expected<char32_t, RegexError> {
        if (is_js() && flags.unicode)
            return std::unexpected(err("Invalid escape", b));
        return e;
    };
    // Reads at most `most` further octal digits onto `value` and stops early, without an error, at
    // any other character or at the end.
    auto octal_digits = [&](char32_t value, int most) {
        for (int i = 0; i < most && !at_end() && is_octal_digit(m_chars[m_pos]); ++i)
            value = value * 8 + (m_chars[m_pos++] - '0');
        return value;
    };
    switch (e) {
    case '0':
        // JavaScript takes the zero alone, so digits after it stay literals. Python takes up to
        // two more octal digits: `\012` is 1 * 8 + 2 = 10, a newline.
        return is_js() ? U'\0' : octal_digits(0, 2);
    case 'a':
        return is_js() ? identity() : U'\a';
    case 'b':
        return U'\b';
    case 'c':
        if (!is_js())
            return std::unexpected(err("bad escape \\c", b));
        if (at_end())
            return U'\0';
        // Keeping the low five bits maps a letter of either case to its control character: J is
        // 0x4A and j is 0x6A, and both give 0x0A.
        return m_chars[m_pos++] & 0x1F;
    case 'f':
        return U'\f';
    case 'n':
        return U'\n';
    case 'r':
        return U'\r';
    case 't':
        return U'\t';
    case 'v':
        return U'\v';
    case 'x':
        return hex_escape(b, e, 2);
    case 'u':
        // Only `unicode` mode gives the brace a meaning here; otherwise four hex digits must
        // follow directly.
        if (is_js() && flags.unicode && next_is('{'))
            return braced_escape(b);
        return hex_escape(b, e, 4);
    case 'U':
        return is_js() ? identity() : hex_escape(b, e, 8);
    default:
        break;
    }
    // Outside a class escape() has already taken the digits 1 to 9 as references, so these can
    // only be characters. In Python `[\101]` starts from 1, reads two more digits and gives 65.
    if (in_class && e >= '1' && e <= '7')
        return is_js() ? identity() : octal_digits(e - '0', 2);
    if (is_ascii_digit(e) || is_ascii_letter(e)) {
        if (is_js())
            return identity();
        return std::unexpected(err(fmt::format("bad escape \\{}", static_cast<char>(e)), b));
    }
    return e;
}

// Expects `m_pos` just past the escape's letter and moves it only when all the digits are there.
// `letter` serves the error message alone.
std::expected<char32_t, RegexError> Parser::hex_escape(std::size_t b, char32_t letter, std::size_t digits)
{
    // 1. Exactly `digits` hex digits.
    std::size_t start = m_pos;
    // Clamped to the pattern's end, so a truncated escape such as `\x4` gives a window shorter
    // than `digits` and is incomplete before any digit is read.
    std::size_t end = std::min(start + digits, m_chars.size());
    std::uint64_t value = 0;
    bool complete = end - start == digits;
    for (std::size_t i = start; i < end && complete; ++i) {
        int digit = hex_value(m_chars[i]);
        complete = digit >= 0;
        // A bad character gives -1, which would become a huge number in the unsigned cast, hence
        // the floor of 0; `complete` is already false by then and ends the loop. Eight digits need
        // 32 bits, so the sum cannot overflow.
        value = value * 16 + static_cast<std::uint64_t>(std::max(digit, 0));
    }
    if (!complete) {
        if (is_js())
            return std::unexpected(err("Invalid escape", b));
        return std::unexpected(
            err(fmt::format("incomplete escape \\{}{}", static_cast<char>(letter), text(start, end)), b));
    }
    m_pos = end;

    // 2. Naming a scalar value.
    if (!is_scalar(value))
        return std::unexpected(err("bad escape", b));
    return static_cast<char32_t>(value);
}

std::expected<char32_t, RegexError> Parser::braced_escape(std::size_t b)
{
    // `\u{…}`: hex digits up to the next `}`.
    std::size_t open = m_pos;
    auto close = std::find(m_chars.begin() + static_cast<std::ptrdiff_t>(open), m_chars.end(), U'}');
    std::size_t stop = static_cast<std::size_t>(close - m_chars.begin());
    m_pos = close == m_chars.end() ? stop : stop + 1;
    std::uint64_t value = 0;
    bool ok = close != m_chars.end() && stop > open + 1;
    for (std::size_t i = open + 1; ok && i < stop; ++i) {
        int digit = hex_value(m_chars[i]);
        value = value * 16 + static_cast<std::uint64_t>(std::max(digit, 0));
        ok = digit >= 0 && value <= 0x10FFFF;
    }
    if (!ok || !is_scalar(value))
        return std::unexpected(err("Invalid Unicode escape", b));
    return static_cast<char32_t>(value);
}

// Reads an escape inside brackets. `code_point` stays empty for a predefined class or a property,
// and class_body() relies on that to tell a set from a character that can bound a range.
std::expected<Parser::ClassMember, RegexError> Parser::class_escape(std::size_t b)
{
    // 1. Nothing after the backslash.
    if (at_end())
        return std::unexpected(err2("bad escape (end of pattern)", "\\ at end of pattern", b));
    ClassMember member;
    member.start = b;
    char32_t e = m_chars[m_pos];

    // 2. Predefined classes and, in JavaScript with `unicode`, properties.
    char32_t lower = e | 0x20;
    if (lower == 'd' || lower == 's' || lower == 'w') {
        ++m_pos;
        member.item.kind = lower == 'd' ? ClassItem::Kind::Digit : lower == 's' ? ClassItem::Kind::Space : ClassItem::Kind::Word;
        member.item.negated = e != lower;
    } else if (lower == 'p' && is_js() && flags.unicode) {
        ++m_pos;
        member.item = HV_TRY(unicode_property(b, e == 'P'));
    } else {
        // 3. A character escape.
        member.code_point = HV_TRY(char_escape(b, true));
    }
    // Together with `start`, which is on the backslash, this lets an error quote the escape as
    // written.
    member.end = m_pos;
    return member;
}

// Expects `m_pos` on the opening brace and leaves it past the closing one. The name must be in the
// table, whether written alone or as `gc=Lu`.
std::expected<ClassItem, RegexError> Parser::unicode_property(std::size_t b, bool negated)
{
    // 1. A braced name.
    if (!next_is('{'))
        return std::unexpected(err("Invalid property name", b));
    std::size_t open = m_pos;
    auto close = std::find(m_chars.begin() + static_cast<std::ptrdiff_t>(open), m_chars.end(), U'}');
    if (close == m_chars.end())
        return std::unexpected(err("Invalid property name", b));
    std::size_t stop = static_cast<std::size_t>(close - m_chars.begin());
    m_pos = stop + 1;

    // 2. Optionally the general category's name before `=`, then the value.
    std::u32string_view inside = std::u32string_view(m_chars).substr(open + 1, stop - open - 1);
    std::u32string_view value = trim(inside);
    bool known_name = true;
    if (std::size_t eq = inside.find('='); eq != std::u32string_view::npos) {
        std::u32string_view before = trim(inside.substr(0, eq));
        // Any other name before `=` makes the whole property invalid, even when the value after it
        // is in the table.
        known_name = before.empty() || before == U"General_Category" || before == U"gc";
        value = trim(inside.substr(eq + 1));
    }

    // 3. A value of the table.
    auto found = std::ranges::find(property_names, value, &PropertyName::name);
    if (!known_name || found == property_names.end())
        return std::unexpected(err(fmt::format("Invalid property name \\p{{{}}}", text(open + 1, stop)), b));
    ClassItem item;
    item.kind = ClassItem::Kind::Property;
    item.property = found->kind;
    item.negated = negated;
    return item;
}

// Entered just past the opening bracket, whose position `o` is reported when the class is never
// closed. Characters, ranges and predefined sets all become items of a single node.
Parsed Parser::class_body(std::size_t o)
{
    Node node;
    node.kind = NodeKind::Class;
    // Copied now because inline flags can change `flags` later in the pattern.
    node.ignore_case = flags.ignore_case;

    // 1. Negation.
    if (next_is('^')) {
        ++m_pos;
        node.negated = true;
    }

    // 2. A JavaScript class may be empty.
    bool first = true;
    if (is_js() && next_is(']')) {
        ++m_pos;
        return tree.add(std::move(node));
    }

    // 3. Members up to `]`.
    auto read_member = [&](std::size_t at) -> std::expected<ClassMember, RegexError> {
        // The helper takes a position rather than using `m_pos`, so the upper bound of a range can
        // be read from beyond the hyphen. It leaves `m_pos` after the member in both cases.
        if (m_chars[at] == '\\') {
            m_pos = at + 1;
            return class_escape(at);
        }
        m_pos = at + 1;
        return ClassMember { m_chars[at], {}, at, at + 1 };
    };
    while (true) {
        if (at_end())
            return std::unexpected(err2("unterminated character set", "Unterminated character class", o));
        // In Python a `]` in first place is a literal, also after `^`: `[]a]` holds `]` and a.
        // JavaScript never gets here with one in first place, as the empty class has returned
        // above.
        if (next_is(']') && !first) {
            ++m_pos;
            break;
        }
        // The count is a member of the parser and is not reset here, so the limit covers the
        // classes of a pattern together. A range counts once.
        if (++m_class_members > MAX_CLASS_MEMBERS)
            return std::unexpected(RegexError { "pattern too large", 0 });
        first = false;
        std::size_t m = m_pos;
        ClassMember low = HV_TRY(read_member(m));

        // 4. A predefined item stands alone.
        if (!low.code_point) {
            node.items.push_back(low.item);
            continue;
        }

        // 5. A range `lo-hi`.
        if (next_is('-') && peek(1) && !next_is(']', 1)) {
            // A hyphen right before `]` is no range, so `[a-]` holds a and a hyphen. The upper
            // bound may itself be a hyphen: `[+--]` runs from 0x2B to 0x2D.
            ClassMember high = HV_TRY(read_member(m_pos + 1));
            std::string lo_text;
            utf8::append(lo_text, *low.code_point);
            if (!high.code_point) {
                if (is_js())
                    return std::unexpected(err("Invalid character class", m));
                return std::unexpected(
                    err(fmt::format("bad character range {}-{}", lo_text, text(high.start, high.end)), m));
            }
            // Equal bounds pass, so `[a-a]` is one character; `[z-a]` is an error in both
            // syntaxes.
            if (*high.code_point < *low.code_point) {
                if (is_js())
                    return std::unexpected(err("Range out of order in character class", m));
                std::string hi_text;
                utf8::append(hi_text, *high.code_point);
                return std::unexpected(err(fmt::format("bad character range {}-{}", lo_text, hi_text), m));
            }
            node.items.push_back(ClassItem::range(*low.code_point, *high.code_point));
            continue;
        }

        // 6. A single code point.
        node.items.push_back(ClassItem::range(*low.code_point, *low.code_point));
    }
    return tree.add(std::move(node));
}

} // namespace hv::regex
