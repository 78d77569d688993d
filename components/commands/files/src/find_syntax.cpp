// The small argument languages of find: signed counts, -perm modes, -newermt
// dates and -printf formats.
#include "find_expr.hpp"

#include "hv/base/decimal.hpp"

#include <limits>
#include <optional>
#include <utility>

#include "hv/base/utf8.hpp"
#include "hv/command/clock.hpp"

namespace hv::commands::files::find {

using namespace computer;
using namespace command;

namespace {

std::unexpected<Fail> usage(std::string message) { return std::unexpected(Fail::usage(std::move(message))); }

// An optional "+" or "-" and digits, within the signed 64-bit range.
std::optional<std::int64_t> signed_number(std::string_view text)
{
    // The sign is taken off first and applied after the digits are read. A second sign, as in
    // "--5", then meets the digit check and gives no value.
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Empty text and a lone "+" or "-" both end here, so neither is read as zero.
    if (text.empty())
        return std::nullopt;
    // The wider type lets the magnitude reach 2^63, one past the largest positive result, which
    // "-9223372036854775808" needs. The same digits without the minus pass the loop and are turned
    // down once the sign is known. The check after each digit also stops long input before this
    // accumulator can overflow.
    __int128 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > static_cast<__int128>(std::numeric_limits<std::int64_t>::max()) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

// Empty pieces are kept: "a,,b" gives three pieces and "" gives a single empty one, so the result
// has at least one element. The views point into the caller's text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    while (true) {
        auto cut = text.find(separator);
        // When no separator is left, `cut` is npos and substr takes the whole remainder, so the
        // last piece is stored before the return.
        pieces.push_back(text.substr(0, cut));
        if (cut == std::string_view::npos)
            return pieces;
        text.remove_prefix(cut + 1);
    }
}

std::string encode(char32_t c)
{
    std::string out;
    utf8::append(out, c);
    return out;
}

} // namespace

// A leading sign picks the comparison and the rest is the operand: "+5" becomes More with n = 5,
// "-5" becomes Less with n = 5. Without a sign `kind` keeps its default. The error quotes the
// argument with its sign, as the user typed it.
std::expected<Cmp, Fail> Cmp::parse(std::string_view text, std::string_view name)
{
    Cmp cmp;
    std::string_view number = text;
    if (number.starts_with('+')) {
        cmp.kind = Kind::More;
        number.remove_prefix(1);
    } else if (number.starts_with('-')) {
        cmp.kind = Kind::Less;
        number.remove_prefix(1);
    }
    auto value = parse_decimal(number);
    if (!value)
        return usage("find: `" + std::string(name) + "' expects a number, got `" + std::string(text) + "'");
    cmp.n = *value;
    return cmp;
}

// Both ranges are strict: "+5" holds from 6 upwards and "-5" holds up to 4. Since values are
// unsigned, "-0" holds for nothing.
bool Cmp::holds(std::uint64_t value) const
{
    switch (kind) {
    case Kind::Exact: return value == n;
    case Kind::More: return value > n;
    case Kind::Less: return value < n;
    }
    return false;
}

// Turns an octal or symbolic mode into permission bits, at most 07777. The caller's text is quoted
// whole in errors, even when a single clause is at fault.
std::expected<std::uint16_t, Fail> parse_mode(std::string_view text)
{
    // 1. Something to read.
    if (text.empty())
        return usage("find: `-perm' expects a mode");

    // 2. Octal digits.
    if (text.find_first_not_of("0123456789") == std::string_view::npos) {
        // The test above lets 8 and 9 through, so that "689" is reported as a bad octal mode and
        // does not fall into the symbolic branch. "644" builds 6, then 52, then 420, which is
        // 0644.
        std::uint32_t value = 0;
        for (char c : text) {
            if (c > '7')
                return usage("find: invalid octal mode `" + std::string(text) + "'");
            value = value * 8 + static_cast<std::uint32_t>(c - '0');
            // Testing after each digit keeps `value` small enough that the next multiplication
            // cannot wrap. Leading zeros are harmless: "0000644" equals "644".
            if (value > 07777)
                return usage("find: invalid octal mode `" + std::string(text) + "'");
        }
        return static_cast<std::uint16_t>(value);
    }

    // 3-9. Symbolic clauses applied in order to a value starting at 0.
    std::uint16_t value = 0;
    // Clauses share `value`, so order matters: "u=rw,u-w" gives 0600 and then 0400. A trailing
    // comma yields an empty clause, which has no operator and is refused.
    for (std::string_view clause : split(text, ',')) {
        auto op_at = clause.find_first_of("+-=");
        if (op_at == std::string_view::npos)
            return usage("find: invalid mode `" + std::string(text) + "'");
        // Only the first operator divides the clause. In "u+r-w" the second one lands among the
        // permissions and is rejected there.
        std::string_view who = clause.substr(0, op_at);
        char op = clause[op_at];
        std::string_view perms = clause.substr(op_at + 1);

        bool u = false, g = false, o = false;
        // A missing class list means all three classes, with no umask taken into account: "+r"
        // gives 0444.
        if (who.empty() || who.find('a') != std::string_view::npos) {
            u = g = o = true;
        } else {
            // Walking code points instead of bytes lets the message quote a whole multi-byte
            // character.
            for (char32_t c : utf8::to_u32(who, utf8::Replace::each_byte)) {
                if (c == U'u')
                    u = true;
                else if (c == U'g')
                    g = true;
                else if (c == U'o')
                    o = true;
                else
                    return usage("find: invalid `who' character `" + encode(c) + "' in mode `" + std::string(text) + "'");
            }
        }
        unsigned rwx = 0;
        // These stay out of `rwx` because their bits lie above the three permission triples and
        // are not shifted per class.
        bool set_id = false, sticky = false;
        for (char32_t c : utf8::to_u32(perms, utf8::Replace::each_byte)) {
            if (c == U'r')
                rwx |= 4;
            else if (c == U'w')
                rwx |= 2;
            else if (c == U'x')
                rwx |= 1;
            else if (c == U's')
                set_id = true;
            else if (c == U't')
                sticky = true;
            else if (c == U'X')
                return usage("find: `-perm' symbolic `X' depends on the file being tested and is not implemented; "
                             "write `x' or an octal mode");
            else
                return usage("find: invalid permission character `" + encode(c) + "' in mode `" + std::string(text) + "'");
        }
        // `bits` is what the clause names and `mask` the triples that "=" may overwrite. For "g=r"
        // they are 040 and 070.
        unsigned bits = 0, mask = 0;
        if (u) {
            bits |= rwx << 6;
            mask |= 07 << 6;
        }
        if (g) {
            bits |= rwx << 3;
            mask |= 07 << 3;
        }
        if (o) {
            bits |= rwx;
            mask |= 07;
        }
        // The set-ID bit follows the class, 04000 for the user and 02000 for the group, so "o+s"
        // adds nothing. The sticky bit below ignores the class.
        if (set_id)
            bits |= (u ? 04000u : 0u) | (g ? 02000u : 0u);
        if (sticky)
            bits |= 01000;
        if (op == '+') {
            value = static_cast<std::uint16_t>(value | bits);
        } else if (op == '-') {
            value = static_cast<std::uint16_t>(value & ~bits);
        } else {
            // "=" replaces only the triples of the named classes. Set-ID and sticky bits from
            // earlier clauses survive unless this clause names them: "u+s,u=rw" goes from 04000 to
            // 04600.
            unsigned kept = value & ~mask;
            if (set_id)
                kept &= ~06000u;
            if (sticky)
                kept &= ~01000u;
            value = static_cast<std::uint16_t>(bits | kept);
        }
    }
    return value;
}

// Both accepted forms yield microseconds since 1970, negative for earlier times, which the Newer
// test compares with modification times.
std::expected<__int128, Fail> parse_date(std::string_view text)
{
    auto expected_form = [&] {
        return usage("find: `-newermt " + std::string(text)
            + "': expected YYYY-MM-DD[ |T]HH:MM[:SS] or @SECONDS; relative times need a host clock this world does "
              "not have");
    };

    // 1. Unix seconds.
    if (text.starts_with('@')) {
        auto seconds = signed_number(text.substr(1));
        if (!seconds)
            return usage("find: `-newermt @" + std::string(text.substr(1)) + "' is not a number");
        // Multiplying in 128 bits matters, as a large 64-bit second count times a million would
        // overflow. "@-1" gives -1000000.
        return static_cast<__int128>(*seconds) * 1'000'000;
    }

    // 2. Date and time parts.
    auto cut = text.find_first_of(" T");
    // Without a separator `cut` is npos and the whole text is the date.
    std::string_view date = text.substr(0, cut);
    std::optional<std::string_view> time;
    if (cut != std::string_view::npos) {
        // `time` stays unset for a bare date, which then means midnight. A separator with nothing
        // after it, as in "2024-01-01T", is an error and not midnight.
        time = text.substr(cut + 1);
        if (time->empty())
            return expected_form();
    }

    // 3. Year of four characters, month and day in range.
    auto date_fields = split(date, '-');
    // A minus before the year adds an empty first field, making four in all, so "-2024-01-01"
    // fails here.
    if (date_fields.size() != 3 || date_fields[0].size() != 4)
        return expected_form();
    auto year = signed_number(date_fields[0]);
    auto month = signed_number(date_fields[1]);
    auto day = signed_number(date_fields[2]);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return expected_form();

    // 4. Hour, minute and an optional second, bounded above only.
    std::int64_t hour = 0, minute = 0, second = 0;
    if (time) {
        auto fields = split(*time, ':');
        if (fields.size() < 2 || fields.size() > 3)
            return expected_form();
        auto h = signed_number(fields[0]);
        auto m = signed_number(fields[1]);
        // An omitted second counts as zero, while one that is present but unreadable stays empty
        // and fails the next check.
        auto s = fields.size() == 3 ? signed_number(fields[2]) : std::optional<std::int64_t>(0);
        // Second 60 is let through: 23:59:60 adds up to 86400 seconds and so equals the following
        // midnight.
        if (!h || !m || !s || *h > 23 || *m > 59 || *s > 60)
            return expected_form();
        hour = *h;
        minute = *m;
        second = *s;
    }

    // 5. Microseconds since 1970, in UTC.
    __int128 seconds = static_cast<__int128>(days_from_civil(*year, *month, *day)) * 86400
        + static_cast<__int128>(hour) * 3600 + static_cast<__int128>(minute) * 60 + second;
    return seconds * 1'000'000;
}

// Splits the format into literal pieces and directives, in order, checking each letter now so that
// rendering has no error path. "a%%b%f\n" gives the literal "a%b", the directive 'f' and a literal
// newline.
std::expected<std::vector<Piece>, Fail> parse_format(std::string_view text)
{
    std::vector<Piece> pieces;
    std::string literal;
    // Must run before each directive is stored and once at the end, or text would be lost or move
    // past the directive. Directive 0 marks a literal, and the exchange leaves the buffer empty
    // for the next run.
    auto close_literal = [&] {
        if (!literal.empty())
            pieces.push_back({ 0, std::exchange(literal, {}), 0 });
    };
    std::u32string chars = utf8::to_u32(text, utf8::Replace::each_byte);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];

        // 2. Escapes.
        if (c == U'\\') {
            if (i + 1 >= chars.size())
                return usage("find: `-printf' format ends with a lone backslash");
            // This takes the character after the backslash, and the loop's own increment then
            // steps past it.
            char32_t next = chars[++i];
            if (next == U'0')
                literal.push_back('\0');
            else if (next == U'\\')
                literal.push_back('\\');
            else if (next == U'n')
                literal.push_back('\n');
            else if (next == U't')
                literal.push_back('\t');
            else
                return usage("find: unknown `-printf' escape `\\" + encode(next) + "'");
            continue;
        }

        // 1. Ordinary characters.
        if (c != U'%') {
            literal += encode(c);
            continue;
        }

        // 3-6. Directives.
        if (i + 1 >= chars.size())
            return usage("find: `-printf' format ends with a lone `%'");
        char32_t letter = chars[++i];
        // "%%" only adds to the current literal, so it starts no new piece.
        if (letter == U'%') {
            literal.push_back('%');
            continue;
        }
        // These three take a second letter that selects the part of the time: "%TY" is stored as
        // directive 'T' with field 'Y'.
        if (letter == U'A' || letter == U'C' || letter == U'T') {
            if (i + 1 >= chars.size())
                return usage("find: `-printf' `%" + encode(letter) + "' needs a field letter");
            char32_t field = chars[++i];
            // `time_field` treats a field it has no case for as the year, so unknown letters have
            // to be stopped here. The list is ASCII, which also makes the narrowing to char
            // lossless.
            if (std::u32string_view(U"@HMSYdm").find(field) == std::u32string_view::npos)
                return usage("find: unknown `-printf' directive `%" + encode(letter) + encode(field) + "'");
            close_literal();
            pieces.push_back({ static_cast<char>(letter), {}, static_cast<char>(field) });
            continue;
        }
        // Keep this list in step with `render_piece`: a letter allowed here without a case there
        // would print as a modification time.
        if (std::u32string_view(U"pfhnsmMugyidPl").find(letter) == std::u32string_view::npos)
            return usage("find: unknown `-printf' directive `%" + encode(letter) + "'");
        close_literal();
        pieces.push_back({ static_cast<char>(letter), {}, 0 });
    }
    close_literal();
    return pieces;
}

// Gives the part after the last slash: "a/b" gives "b". A path with no slash, or ending in one,
// comes back whole.
std::string base_of(std::string_view path)
{
    if (path == "/")
        return "/";
    auto slash = path.rfind('/');
    if (slash != std::string_view::npos && slash + 1 < path.size())
        return std::string(path.substr(slash + 1));
    return std::string(path);
}

// "/a/b" gives "/a" and "/a" gives "/". A path without a slash also gives "/", so callers holding
// relative names must handle that case first, as the 'h' directive does.
std::string parent_of(std::string_view path)
{
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

} // namespace hv::commands::files::find
