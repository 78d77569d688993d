// Text functions. Counts and positions are in characters (Unicode scalar values);
// EXACT, SUBSTITUTE and REPT work on the UTF-8 bytes. Every text a function builds is
// held to the 32,767 bytes of the "&" operator: past it the result is "#VALUE!".
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>

#include "function_families.hpp"
#include "hv/base/utf8.hpp"
#include "hv/sheet/date.hpp"
#include "hv/sheet/format.hpp"
#include "text_classes.hpp"

namespace hv::sheet::functions {

namespace {

Operand error(ErrorKind kind)
{
    return Operand::error(kind);
}

// A finished text, or "#VALUE!" past the length limit.
Operand text_result(std::string text)
{
    // The size is in bytes, so text outside ASCII reaches the limit with fewer characters. A text
    // of exactly the limit passes.
    if (text.size() > eval::max_text_bytes)
        return error(ErrorKind::Value);
    return Value::text(std::move(text));
}

// A count or position: truncated, saturating at the unsigned 64-bit range.
std::uint64_t count_of(double x)
{
    double t = std::trunc(x);
    // The negated test sends NaN to 0 along with zero, negatives and fractions below 1.
    if (!(t > 0))
        return 0;
    // The constant is 2 to the 64th, the first double beyond the unsigned range; converting it or
    // anything larger would be undefined.
    if (t >= 18446744073709551616.0)
        return std::numeric_limits<std::uint64_t>::max();
    return std::uint64_t(t);
}

std::string from_chars(std::u32string_view chars)
{
    return utf8::from_u32(chars);
}

// Maps case with ICU's root locale, so the result does not depend on the machine's language
// settings. Full case mapping can lengthen a text, which is why callers check the limit on the
// finished result. If ICU reports a failure the text comes back unchanged.
std::string upper(std::string_view text)
{
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<std::int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToUpper("", 0, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), sink, nullptr, status);
    return U_FAILURE(status) ? std::string(text) : out;
}

// Joins the texts of the values, the first error value ending it.
std::expected<std::string, ErrorKind> joined(const std::vector<Value>& values, std::string_view delimiter, bool skip_empty)
{
    std::string out;
    // A flag is needed rather than a test for empty output: when the first text is empty and not
    // skipped, the delimiter must still follow it, so "" and "a" joined with "," give ",a".
    bool first = true;
    for (const Value& v : values) {
        auto t = v.to_text();
        if (!t)
            return std::unexpected(t.error());
        if (skip_empty && t->empty())
            continue;
        if (!first)
            out += delimiter;
        out += *t;
        first = false;
        // Checked after each value so that a long list stops early instead of building a huge text
        // first.
        if (out.size() > eval::max_text_bytes)
            return std::unexpected(ErrorKind::Value);
    }
    return out;
}

Operand left_or_right(const Args& args, bool left)
{
    auto text = args.text(0);
    if (!text)
        return error(text.error());
    auto n = args.num_or(1, 1);
    if (!n)
        return error(n.error());
    if (*n < 0)
        return error(ErrorKind::Value);
    // Decoding first means that the cut falls between characters, not inside a multi-byte
    // sequence.
    std::u32string chars = utf8::to_u32(*text);
    // Limiting k to the length keeps the subtraction for the right-hand case from wrapping. The
    // last 2 characters of "hello" start at 5 - 2 = 3, giving "lo", and asking for 9 returns the
    // whole text.
    std::size_t k = std::size_t(std::min<std::uint64_t>(count_of(*n), chars.size()));
    return Value::text(from_chars(left ? std::u32string_view(chars).substr(0, k) : std::u32string_view(chars).substr(chars.size() - k)));
}

// A wildcard pattern cut at its stars into runs of characters, each a literal (lower-
// cased) or "?" (none); none when a lone "~" ends the pattern, which never matches.
using Segment = std::vector<std::optional<char32_t>>;
std::optional<std::vector<Segment>> wildcard_segments(std::u32string_view pattern)
{
    // Starts with one segment, so front() is valid for every pattern, even an empty one. "a*b?"
    // becomes the segments [a] and [b, none], and a leading star leaves the first segment empty.
    std::vector<Segment> out(1);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char32_t c = pattern[i];
        if (c == U'*') {
            out.emplace_back();
        } else if (c == U'?') {
            // Adds an empty optional, which segment_at accepts for any character.
            out.back().emplace_back();
        } else if (c == U'~') {
            // The character after "~" is consumed here and taken literally, so "~*" looks for a
            // star instead of starting a new segment.
            if (++i == pattern.size())
                return std::nullopt;
            out.back().emplace_back(pattern[i]);
        } else {
            out.back().emplace_back(c);
        }
    }
    return out;
}

bool segment_at(const Segment& segment, std::u32string_view text, std::size_t at)
{
    // Expects at to be no greater than the text length, since the unsigned subtraction would wrap
    // otherwise; the loops in first_run test this before each call. An empty segment fits at every
    // position, including the very end.
    if (segment.size() > text.size() - at)
        return false;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] && *segment[i] != text[at + i])
            return false;
    }
    return true;
}

// The first position at or after `from` where some run of the text matches the whole
// pattern. The first segment is anchored there; the later ones are found leftmost, one
// after another, which succeeds from a start whenever it succeeds from any later one,
// so only the first anchored position needs the search: the work is pattern length
// times text length at worst.
std::optional<std::size_t> first_run(const std::vector<Segment>& segments, std::u32string_view text, std::size_t from)
{
    std::size_t p = from;
    while (p <= text.size() && !segment_at(segments.front(), text, p))
        ++p;
    if (p > text.size())
        return std::nullopt;
    // Each later segment is sought after the end of the one before, so they can't share
    // characters: "a*a" does not match a single "a". In "xabcc" the pattern "a*c" anchors at p =
    // 1, finds c at 3 and returns 1.
    std::size_t q = p + segments.front().size();
    for (std::size_t k = 1; k < segments.size(); ++k) {
        while (q <= text.size() && !segment_at(segments[k], text, q))
            ++q;
        if (q > text.size())
            return std::nullopt;
        q += segments[k].size();
    }
    return p;
}

// The character position of the first match at or after start, from 1.
Operand find_or_search(const Args& args, bool search)
{
    auto sought = args.text(0);
    if (!sought)
        return error(sought.error());
    auto within = args.text(1);
    if (!within)
        return error(within.error());
    auto start = args.num_or(2, 1);
    if (!start)
        return error(start.error());
    std::u32string text = utf8::to_u32(search ? value::lower(*within) : *within);
    // The start may lie one past the last character: in "abc", start 4 gives from = 3, where an
    // empty sought text is still found and reported as position 4.
    if (*start < 1 || count_of(*start) > text.size() + 1)
        return error(ErrorKind::Value);
    std::size_t from = std::size_t(count_of(*start)) - 1;
    if (!search) {
        std::u32string needle = utf8::to_u32(*sought);
        std::size_t at = std::u32string_view(text).find(needle, from);
        return at == std::u32string::npos ? error(ErrorKind::Value) : Operand(Value::number(double(at + 1)));
    }
    // The pattern is lower-cased like the text above, which is what makes the search ignore case.
    // "b?d" in "ABCD" matches at index 1 and gives 2.
    auto segments = wildcard_segments(utf8::to_u32(value::lower(*sought)));
    // A pattern that can't match gives the same error as a text that wasn't found.
    if (!segments)
        return error(ErrorKind::Value);
    auto at = first_run(*segments, text, from);
    return at ? Operand(Value::number(double(*at + 1))) : error(ErrorKind::Value);
}

// A function of argument 0's text.
template <typename F>
Operand of_text(const Args& args, F f)
{
    auto text = args.text(0);
    if (!text)
        return error(text.error());
    return f(*text);
}

// Shared by f_char and f_unichar, which differ in the limit. Codes are Unicode values in both, so
// 233 gives "é", stored as two bytes.
Operand code_point(const Args& args, std::uint32_t limit)
{
    auto x = args.num(0);
    if (!x)
        return error(x.error());
    std::uint64_t code = std::min<std::uint64_t>(count_of(*x), 4294967295u);
    // Zero also stands for negative and NaN input, which count_of maps to it. The range from
    // 0xD800 to 0xDFFF holds the surrogates, which are not characters and have no valid UTF-8
    // form.
    if (code == 0 || code > limit || (code >= 0xD800 && code <= 0xDFFF))
        return error(ErrorKind::Value);
    std::string out;
    utf8::append(out, char32_t(code));
    return Value::text(std::move(out));
}

Operand fixed_or_dollar(const Args& args, bool dollar)
{
    auto x = args.num(0);
    if (!x)
        return error(x.error());
    auto decimals = args.num_or(1, 2);
    if (!decimals)
        return error(decimals.error());
    // NaN is handled apart because clamp would pass it through and the conversion to an integer
    // would then be undefined.
    double d = std::isnan(*decimals) ? 0 : std::clamp(std::trunc(*decimals), -127.0, 127.0);
    auto places = static_cast<std::int32_t>(d);
    // The value is rounded before formatting. Negative places take effect here alone, as they add
    // no decimals to the format code below.
    double rounded = format::round_decimal(places, *x);
    std::string code = dollar ? "$#,##0" : "#,##0";
    // The third argument drops the thousands separators. An error in it counts as false and keeps
    // them.
    if (!dollar && args.bool_or(2, false).value_or(false))
        code = "0";
    if (places > 0)
        code += "." + std::string(std::size_t(places), '0');
    // The section after the semicolon applies to negative numbers, so with two decimals the code
    // is "$#,##0.00;($#,##0.00)" and a negative amount appears in parentheses instead of with a
    // minus sign.
    if (dollar)
        code = code + ";(" + code + ")";
    return Value::text(format::format(Value::number(rounded), code).text);
}

} // namespace

Operand f_concat(const Args& args)
{
    auto text = joined(args.values(), "", false);
    return text ? Operand(Value::text(std::move(*text))) : error(text.error());
}

Operand f_textjoin(const Args& args)
{
    auto delimiter = args.text(0);
    if (!delimiter)
        return error(delimiter.error());
    auto skip = args.boolean(1);
    if (!skip)
        return error(skip.error());
    // The slice leaves the delimiter and the flag out of the joined values. With "," the texts
    // "a", "" and "b" give "a,b" when empties are skipped and "a,,b" when they are kept.
    auto text = joined(args.slice(2).values(), *delimiter, *skip);
    return text ? Operand(Value::text(std::move(*text))) : error(text.error());
}

Operand f_left(const Args& args) { return left_or_right(args, true); }
Operand f_right(const Args& args) { return left_or_right(args, false); }

Operand f_mid(const Args& args)
{
    auto text = args.text(0);
    if (!text)
        return error(text.error());
    auto start = args.num(1);
    if (!start)
        return error(start.error());
    auto n = args.num(2);
    if (!n)
        return error(n.error());
    if (*start < 1 || *n < 0)
        return error(ErrorKind::Value);
    std::u32string chars = utf8::to_u32(*text);
    // Turns the position from 1 into an index and limits it to the length, so a start beyond the
    // end yields an empty text rather than an error.
    std::uint64_t s = std::min<std::uint64_t>(count_of(*start) - 1, chars.size());
    // The count is cut to what remains before s is added, so a saturated count can't overflow the
    // sum. For "hello" with start 2 and count 3, s is 1 and e is 4, giving "ell".
    std::uint64_t e = std::min<std::uint64_t>(chars.size() - s, count_of(*n)) + s;
    return Value::text(from_chars(std::u32string_view(chars).substr(s, e - s)));
}

Operand f_replace(const Args& args)
{
    auto text = args.text(0);
    auto start = args.num(1);
    auto n = args.num(2);
    auto with = args.text(3);
    // All four arguments are read first, and a failure in any of them becomes Value; the
    // argument's own error is not passed on as it is in f_mid.
    if (!text || !start || !n || !with || *start < 1 || *n < 0)
        return error(ErrorKind::Value);
    std::u32string chars = utf8::to_u32(*text);
    std::uint64_t s = std::min<std::uint64_t>(count_of(*start) - 1, chars.size());
    std::uint64_t e = std::min<std::uint64_t>(chars.size() - s, count_of(*n)) + s;
    std::u32string_view view(chars);
    // Keeps what lies outside s to e: "hello" with start 2, count 3 and "X" gives "hXo". A count
    // of 0 inserts, and a start beyond the end appends.
    return text_result(from_chars(view.substr(0, s)) + *with + from_chars(view.substr(e)));
}

Operand f_find(const Args& args) { return find_or_search(args, false); }
Operand f_search(const Args& args) { return find_or_search(args, true); }

Operand f_exact(const Args& args)
{
    auto a = args.text(0);
    if (!a)
        return error(a.error());
    auto b = args.text(1);
    if (!b)
        return error(b.error());
    // Byte equality respects case and does no Unicode normalization, so an accented letter stored
    // as one character differs from the same letter built with a combining mark.
    return Value::boolean(*a == *b);
}

Operand f_substitute(const Args& args)
{
    auto text = args.text(0);
    if (!text)
        return error(text.error());
    auto old_text = args.text(1);
    if (!old_text)
        return error(old_text.error());
    auto new_text = args.text(2);
    if (!new_text)
        return error(new_text.error());
    std::uint64_t instance = 0; // every occurrence
    if (!args.absent(3) && !args.omitted(3)) {
        auto n = args.num(3);
        if (!n)
            return error(n.error());
        if (*n < 1)
            return error(ErrorKind::Value);
        instance = count_of(*n);
    }
    // An empty search text would match at every position without moving forward, so the loop below
    // would not end.
    if (old_text->empty())
        return Value::text(*text);
    std::string out;
    std::uint64_t seen = 0;
    std::size_t at = 0;
    // The search resumes after the end of each hit in the original text, so hits don't overlap and
    // inserted text is not searched again: replacing "aa" with "b" in "aaa" gives "ba".
    for (std::size_t hit; (hit = text->find(*old_text, at)) != std::string::npos; at = hit + old_text->size()) {
        ++seen;
        out.append(*text, at, hit - at);
        // When one instance is wanted, the other hits are copied back unchanged: instance 2 of "-"
        // replaced by "+" in "a-b-c" gives "a-b+c".
        out += instance == 0 || seen == instance ? *new_text : *old_text;
        if (out.size() > eval::max_text_bytes)
            return error(ErrorKind::Value);
    }
    // Adds the rest after the last hit, which is the whole text when nothing was found.
    out.append(*text, at);
    return text_result(std::move(out));
}

Operand f_rept(const Args& args)
{
    auto text = args.text(0);
    if (!text)
        return error(text.error());
    auto n = args.num(1);
    if (!n)
        return error(n.error());
    if (*n < 0)
        return error(ErrorKind::Value);
    std::uint64_t times = count_of(*n);
    // Dividing the limit avoids the overflow that multiplying a saturated count could cause. A
    // 3-byte text may be repeated 32767 / 3 = 10922 times. The empty text is tested first, as it
    // would divide by zero.
    if (!text->empty() && times > eval::max_text_bytes / text->size())
        return error(ErrorKind::Value);
    std::string out;
    out.reserve(text->size() * (text->empty() ? 0 : times));
    // The test for an empty text belongs in the loop condition, since such a text skips the limit
    // above and its count may be enormous.
    for (std::uint64_t i = 0; i < times && !text->empty(); ++i)
        out += *text;
    return Value::text(std::move(out));
}

Operand f_trim(const Args& args)
{
    return of_text(args, [](const std::string& text) {
        std::string out;
        std::size_t at = 0;
        // Walks from space to space and copies the non-empty pieces with one space between them,
        // so " a  b " becomes "a b". The min below turns "not found" into the end of the text,
        // which handles the last word. Tabs and no-break spaces are not separators here.
        while (at <= text.size()) {
            std::size_t space = std::min(text.find(' ', at), text.size());
            if (space > at) {
                if (!out.empty())
                    out += ' ';
                out.append(text, at, space - at);
            }
            at = space + 1;
        }
        return Operand(Value::text(std::move(out)));
    });
}

Operand f_clean(const Args& args)
{
    return of_text(args, [](const std::string& text) {
        std::string out;
        for (char c : text) {
            // Without the cast, the bytes of multi-byte characters would be negative where char is
            // signed, and would be dropped. Bytes below 32 don't occur inside such characters, so
            // filtering by byte keeps them whole.
            if (static_cast<unsigned char>(c) >= 32)
                out += c;
        }
        return Operand(Value::text(std::move(out)));
    });
}

Operand f_upper(const Args& args)
{
    return of_text(args, [](const std::string& text) { return text_result(upper(text)); });
}

Operand f_lower(const Args& args)
{
    return of_text(args, [](const std::string& text) { return text_result(value::lower(text)); });
}

Operand f_proper(const Args& args)
{
    return of_text(args, [](const std::string& text) {
        std::string out;
        bool after_letter = false;
        utf8::for_each(text, [&](char32_t c, std::size_t) {
            std::string one;
            utf8::append(one, c);
            if (is_letter(c)) {
                // A letter is raised or lowered by whether a letter came just before it, so
                // "mother-in-LAW" becomes "Mother-In-Law".
                out += after_letter ? value::lower(one) : upper(one);
                after_letter = true;
            } else {
                out += one;
                after_letter = false;
            }
        });
        return text_result(std::move(out));
    });
}

Operand f_len(const Args& args)
{
    return of_text(args, [](const std::string& text) { return Operand(Value::number(double(utf8::count(text)))); });
}

Operand f_char(const Args& args) { return code_point(args, 255); }
Operand f_unichar(const Args& args) { return code_point(args, 1114111); }

Operand f_code(const Args& args)
{
    return of_text(args, [](const std::string& text) {
        if (text.empty())
            return error(ErrorKind::Value);
        // Gives the full code point of the first character, not limited to 255, so it reverses
        // f_unichar as well as f_char.
        return Operand(Value::number(double(utf8::decode(text, 0).code_point)));
    });
}

Operand f_value(const Args& args)
{
    Value v = args.value(0);
    switch (v.kind()) {
    case Value::Kind::Empty: return Value::number(0);
    case Value::Kind::Number: return v;
    case Value::Kind::Error: return v;
    case Value::Kind::Bool: return error(ErrorKind::Value);
    case Value::Kind::Text: break;
    }
    // The number reading is tried before the date, so a text that fits both is taken as a number.
    // Only Text values get this far, which is why if_text can be dereferenced.
    if (auto x = value::parse_number_text(*v.if_text()))
        return Value::number(*x);
    if (auto d = date::parse_datetime(*v.if_text()))
        return Value::number(d->first);
    return error(ErrorKind::Value);
}

Operand f_text(const Args& args)
{
    Value v = args.value(0);
    // An error in the value is returned before the format code is read, so it wins over an error
    // in the code.
    if (const ErrorKind* e = v.if_error())
        return error(*e);
    auto code = args.text(1);
    if (!code)
        return error(code.error());
    if (v.is_empty())
        v = Value::number(0);
    else if (const std::string* t = v.if_text()) {
        // Text that reads as a number is formatted as that number; other text goes to the
        // formatter unchanged.
        if (auto x = value::parse_number_text(*t))
            v = Value::number(*x);
    }
    return text_result(format::format(v, *code).text);
}

Operand f_fixed(const Args& args) { return fixed_or_dollar(args, false); }
Operand f_dollar(const Args& args) { return fixed_or_dollar(args, true); }

} // namespace hv::sheet::functions
