/*
 * Evaluates the SQL scalar functions by name. A call goes through call(), which finds the name in
 * a fixed table, checks the argument count and applies the table's NULL rule. It then hands over
 * to dispatch(), a chain of name comparisons that does the work or passes it to a small helper.
 * Branches marked in the table as NULL-propagating read their numbers without a check, so table
 * and dispatch must change together. Clock, random state and change counters come from ctx.env,
 * and failures travel back as SqlError values.
 */
#include "hv/sql/func.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/assert.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/determinism/determinism.hpp"
#include "hv/determinism/math.hpp"
#include "hv/sql/datetime.hpp"
#include "hv/sql/eval.hpp"

namespace hv::sql::func {

namespace {

// The one integer whose negation does not fit in 64 bits; abs refuses it.
constexpr std::int64_t int_min = std::numeric_limits<std::int64_t>::min();
// Used as an upper bound in the table: no argument count can exceed it, so the function takes any
// number of arguments.
constexpr std::size_t any = std::numeric_limits<std::size_t>::max();

// Only NaN turns into NULL; infinities pass through as real values.
Value real_or_null(double r) { return std::isnan(r) ? Value::null() : Value::real(r); }

// The first constant is ln 10 rounded to a double.
double log10_of(double x) { return math::log_base(x, 2.302585092994046, -2.170756223382249e-16); }

// Exact powers of two are answered from the exponent bits, so they carry no rounding error. The
// sign bit is masked away, so a negative power of two would get the answer for its absolute value;
// the domain check in math1 keeps those out.
double log2_of(double x)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    std::uint64_t exponent = (bits >> 52) & 0x7ff;
    // A zero mantissa means a power of two. Exponent 0 (zero and subnormals) and 0x7ff (infinity
    // and NaN) follow other rules and take the general path. For 8.0 the stored exponent is 1026,
    // and 1026 - 1023 gives 3.
    if ((bits & ((std::uint64_t(1) << 52) - 1)) == 0 && exponent != 0 && exponent != 0x7ff)
        return static_cast<double>(static_cast<std::int64_t>(exponent) - 1023);
    return math::log_base(x, 0.6931471805599453, 2.319046812685077e-17);
}

// One-argument math: NULL stays NULL, the domain check, NaN results become NULL.
Value math1(const Value& arg, double (*f)(double), bool (*domain)(double) = nullptr)
{
    auto x = num(arg);
    // The missing value is tested first because the domain check dereferences it. A number outside
    // the domain gives NULL, not an error.
    if (!x || (domain && !domain(*x)))
        return Value::null();
    return real_or_null(f(*x));
}

// Uses asin(x) = atan(x / sqrt(1 - x²)). The root is taken of (1 - x) * (1 + x), which loses fewer
// digits near ±1 than 1 - x * x. For 0.6 the root is 0.8 and the result is atan(0.75).
double asin_of(double x)
{
    // At both ends of the range the divisor below would be zero, so π/2 and -π/2 are returned
    // directly.
    if (x == 1)
        return 1.5707963267948966;
    if (x == -1)
        return -1.5707963267948966;
    return math::atan(x / std::sqrt((1 - x) * (1 + x)));
}

// Uses the half-angle form acos(x) = 2 * atan(sqrt((1 - x) / (1 + x))). For 0 this is 2 * atan(1),
// which is π/2.
double acos_of(double x)
{
    if (x == 1)
        return 0.0;
    // Here x + 1 is zero, so the quotient below cannot be used.
    if (x == -1)
        return 3.141592653589793;
    return 2 * math::atan(std::sqrt((1 - x) / (x + 1)));
}

double sinh_of(double x)
{
    // Near zero e and 1 / e are almost equal and their difference loses most of its digits. The
    // first two series terms are enough here: the next one, x⁵ / 120, is too small to change a
    // double.
    if (std::fabs(x) < 1e-5)
        return x + x * x * x / 6;
    double e = math::exp(x);
    return (e - 1 / e) * 0.5;
}

double cosh_of(double x)
{
    // One exponential serves both halves, since exp(-x) is 1 / e.
    double e = math::exp(x);
    return (1 / e + e) * 0.5;
}

double tanh_of(double x)
{
    // Past 22 the distance to ±1 is smaller than a double can show. Returning early also keeps
    // exp(2 * x) from overflowing, which would make the quotient infinity over infinity, a NaN
    // that math1 turns into NULL.
    if (std::fabs(x) > 22)
        return std::signbit(x) ? -1.0 : 1.0;
    // The same loss of digits as in sinh_of, here in e - 1; the series starts with x - x³ / 3.
    if (std::fabs(x) < 1e-5)
        return x + x * x * x / -3;
    double e = math::exp(2 * x);
    return (e - 1) / (e + 1);
}

// NaN fails both comparisons, so it counts as outside the domain, as it does in the two checks
// below.
bool in_unit(double x) { return x >= -1 && x <= 1; }
bool positive(double x) { return x > 0; }
bool not_negative(double x) { return x >= 0; }


// The set of characters of a text, for trim and unhex.
bool contains(const std::u32string& set, char32_t c) { return set.find(c) != std::u32string::npos; }

// Works on code points, so a multi-byte character in the set is removed as a whole. Without a set
// only the plain space is trimmed; an empty set trims nothing. For "xxaxx" and "x", from stops at
// 2 and to at 3, leaving "a".
Value trim(const Value& text, const Value* chars, bool start, bool end)
{
    std::u32string s = utf8::to_u32(text.to_text());
    std::u32string set = chars ? utf8::to_u32(chars->to_text()) : std::u32string(U" ");
    std::size_t from = 0;
    std::size_t to = s.size();
    while (start && from < to && contains(set, s[from]))
        ++from;
    // The test against from stops the two ends from crossing when each character is trimmed, so
    // the length below cannot wrap.
    while (end && to > from && contains(set, s[to - 1]))
        --to;
    return Value::text(utf8::from_u32(std::u32string_view(s).substr(from, to - from)));
}

// Gives the 1-based position of the first match, or 0 when there is none. Two blobs are compared
// by bytes and positions count bytes; any other pair is compared as text and positions count
// characters.
Value instr(const Value& hay, const Value& needle)
{
    if (auto* h = hay.if_blob(); h && needle.if_blob()) {
        const Bytes& n = *needle.if_blob();
        if (n.empty() || n.size() > h->size())
            return Value::integer(0);
        // Adding the needle's size to i, instead of subtracting it from the haystack's, keeps the
        // unsigned bound from wrapping.
        for (std::size_t i = 0; i + n.size() <= h->size(); ++i)
            if (std::memcmp(h->data() + i, n.data(), n.size()) == 0)
                return Value::integer(static_cast<std::int64_t>(i + 1));
        return Value::integer(0);
    }
    std::string h = hay.to_text();
    std::string n = needle.to_text();
    std::size_t at = h.find(n);
    if (at == std::string::npos)
        return Value::integer(0);
    // The search yields a byte offset, so the code points before it are counted. For "éa" and "a"
    // the offset is 2, the prefix holds one character and the result is 2. An empty text needle is
    // found at offset 0 and gives 1.
    return Value::integer(static_cast<std::int64_t>(utf8::to_u32(std::string_view(h).substr(0, at)).size() + 1));
}

Result<Value> replace(const Value& a, const Value& b, const Value& c)
{
    std::string text = a.to_text();
    std::string from = b.to_text();
    // An empty pattern would match at each position without moving pos, and the loop would not
    // end.
    if (from.empty())
        return Value::text(std::move(text));
    std::string to = c.to_text();
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t at = text.find(from, pos);
        std::size_t piece = (at == std::string::npos ? text.size() : at) - pos;
        // The size is checked before anything is appended, so out never grows past max_length even
        // for a moment. The last piece has no replacement after it, hence the 0.
        if (out.size() + piece + (at == std::string::npos ? 0 : to.size()) > max_length)
            return std::unexpected(too_big());
        out.append(text, pos, piece);
        if (at == std::string::npos)
            break;
        out += to;
        // The search goes on after the match in the source text, so inserted text is not searched
        // again: replacing "aa" by "a" in "aaa" gives "aa".
        pos = at + from.size();
    }
    return Value::text(std::move(out));
}

// Blobs are cut by bytes and everything else by code points. Both rely on substr_range for offsets
// that lie inside the value and are in order.
Value substr(const Value& v, std::int64_t p, std::optional<std::int64_t> length)
{
    if (auto* b = v.if_blob()) {
        auto [from, to] = substr_range(b->size(), p, length);
        return Value::blob(Bytes(b->begin() + static_cast<std::ptrdiff_t>(from), b->begin() + static_cast<std::ptrdiff_t>(to)));
    }
    std::u32string s = utf8::to_u32(v.to_text());
    auto [from, to] = substr_range(s.size(), p, length);
    return Value::text(utf8::from_u32(std::u32string_view(s).substr(from, to - from)));
}

Result<Value> char_of(std::span<const Value> args)
{
    std::string out;
    for (const Value& a : args) {
        Value n = a.to_number();
        char32_t c;
        if (auto* i = n.if_integer()) {
            // Only the low 32 bits are kept. A -1 becomes 0xFFFFFFFF, which the range check below
            // replaces.
            c = static_cast<char32_t>(static_cast<std::uint32_t>(*i));
        } else if (auto* r = n.if_real()) {
            // This is 2^63, the first double above the 64-bit integer range, so such values skip
            // the integer conversion.
            if (*r >= 9223372036854775808.0)
                c = 0xFFFD;
            else
                c = static_cast<char32_t>(static_cast<std::uint32_t>(*n.to_i64()));
        } else {
            continue;
        }
        // Surrogates and numbers above 0x10FFFF are not characters and have no valid UTF-8 form,
        // so U+FFFD stands in for them.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        utf8::append(out, c);
        if (out.size() > max_length)
            return std::unexpected(too_big());
    }
    return Value::text(std::move(out));
}

// Needs at least one argument, because args[0] is the first candidate; the table asks for two.
// NULLs have already been filtered out by call().
Value min_max(std::span<const Value> args, Collation collation, bool is_max)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        auto order = compare(args[i], args[best], collation);
        // The comparison is strict, so among equal arguments the earliest is returned. That shows
        // when the collation treats different texts as equal.
        if (is_max ? order > 0 : order < 0)
            best = i;
    }
    return args[best];
}

// Shared by ceil, floor and trunc; NULL is returned as it came.
Value rounding(const Value& arg, double (*f)(double))
{
    Value n = arg.to_number();
    if (n.is_null())
        return n;
    // An integer is already whole and keeps its type, so no large value is squeezed through a
    // double. Text that reads as an integer still goes on and gives a real: ceil(5) is 5,
    // ceil('5') is 5.0.
    if (n.if_integer() && !arg.if_text())
        return n;
    return Value::real(f(*n.to_f64()));
}

// Gives -1, 0 or 1 as an integer, for real arguments too.
Value sign(const Value& arg)
{
    // Text must pass exact_number as a whole; otherwise the result is NULL and to_number is not
    // consulted.
    if (auto* t = arg.if_text(); t && !exact_number(*t))
        return Value::null();
    Value n = arg.to_number();
    if (auto* i = n.if_integer())
        return Value::integer(*i > 0 ? 1 : *i < 0 ? -1 : 0);
    if (auto* r = n.if_real())
        return Value::integer(*r > 0 ? 1 : *r < 0 ? -1 : 0);
    return Value::null();
}

Value blob_of(Bytes bytes) { return Value::blob(std::move(bytes)); }

// The date functions report input they cannot use as an absent text, which becomes NULL and not an
// error.
Result<Value> date_value(std::optional<std::string> text)
{
    return text ? Value::text(std::move(*text)) : Value::null();
}

// The name, its argument range and whether any NULL argument gives NULL.
struct Entry {
    // Compared byte for byte with the requested name, so callers must pass lower case.
    std::string_view name;
    std::size_t min;
    std::size_t max;
    // When set, dispatch may dereference num() of its arguments freely. When clear, the function's
    // own branch has to deal with NULL.
    bool null_in_null_out;
};

// Each name here needs a branch in dispatch, or a call to it ends in HV_UNREACHABLE. Aliases such
// as ceil and ceiling have a row each. The scan is linear, so the alphabetical order serves only
// the reader.
constexpr Entry table[] = {
    { "abs", 1, 1, false },
    { "acos", 1, any, false },
    { "asin", 1, any, false },
    { "atan", 1, any, false },
    { "atan2", 2, 2, true },
    { "ceil", 1, 1, false },
    { "ceiling", 1, 1, false },
    { "changes", 0, any, false },
    { "char", 0, any, false },
    { "cos", 1, any, false },
    { "cosh", 1, any, false },
    { "current_date", 0, any, false },
    { "current_time", 0, any, false },
    { "current_timestamp", 0, any, false },
    { "date", 0, any, false },
    { "datetime", 0, any, false },
    { "degrees", 1, any, false },
    { "exp", 1, 1, false },
    { "floor", 1, 1, false },
    { "format", 0, any, false },
    { "glob", 2, 2, true },
    { "hex", 1, 1, false },
    { "instr", 2, 2, true },
    { "julianday", 0, any, false },
    { "last_insert_rowid", 0, any, false },
    { "length", 1, 1, true },
    { "like", 2, 3, true },
    { "ln", 1, 1, false },
    { "log", 1, 2, true },
    { "log10", 1, 1, false },
    { "log2", 1, 1, false },
    { "lower", 1, 1, true },
    { "ltrim", 1, 2, true },
    { "max", 2, any, true },
    { "min", 2, any, true },
    { "mod", 2, 2, true },
    { "nullif", 2, 2, false },
    { "octet_length", 1, 1, true },
    { "pi", 0, any, false },
    { "pow", 2, 2, true },
    { "power", 2, 2, true },
    { "printf", 0, any, false },
    { "quote", 1, 1, false },
    { "radians", 1, any, false },
    { "random", 0, any, false },
    { "randomblob", 1, 1, false },
    { "replace", 3, 3, true },
    { "round", 1, 2, true },
    { "rtrim", 1, 2, true },
    { "sign", 1, 1, false },
    { "sin", 1, any, false },
    { "sinh", 1, any, false },
    { "soundex", 1, 1, false },
    { "sqlite_source_id", 0, any, false },
    { "sqlite_version", 0, any, false },
    { "sqrt", 1, 1, false },
    { "strftime", 0, any, false },
    { "substr", 2, 3, true },
    { "substring", 2, 3, true },
    { "tan", 1, any, false },
    { "tanh", 1, any, false },
    { "time", 0, any, false },
    { "total_changes", 0, any, false },
    { "trim", 1, 2, true },
    { "trunc", 1, 1, false },
    { "typeof", 1, 1, false },
    { "unhex", 1, 2, false },
    { "unicode", 1, 1, true },
    { "unixepoch", 0, any, false },
    { "upper", 1, 1, true },
    { "zeroblob", 1, 1, false },
};

// Expects a name from the table, a checked argument count and the NULL rule already applied.
// Indexing with arg(i) is unchecked and relies on the minimum counts in the table.
Result<Value> dispatch(const eval::Ctx& ctx, std::string_view name, std::span<const Value> args, Collation collation)
{
    // All date and time branches take this one reading, so they agree on what "now" is.
    std::int64_t now_us = ctx.env ? ctx.env->now_us : 0;
    // Without arguments the reference binds to a temporary, which then lives as long as the
    // reference does.
    const Value& a = args.empty() ? Value() : args[0];
    auto arg = [&](std::size_t i) -> const Value& { return args[i]; };

    // Text and blobs.
    if (name == "length") {
        // A blob is measured in bytes, anything else in characters of its text form; octet_length
        // below counts bytes in both cases.
        if (auto* b = a.if_blob())
            return Value::integer(static_cast<std::int64_t>(b->size()));
        return Value::integer(static_cast<std::int64_t>(utf8::to_u32(a.to_text()).size()));
    }
    if (name == "octet_length") {
        if (auto* b = a.if_blob())
            return Value::integer(static_cast<std::int64_t>(b->size()));
        return Value::integer(static_cast<std::int64_t>(a.to_text().size()));
    }
    if (name == "lower")
        return Value::text(ascii::to_lower(a.to_text()));
    if (name == "upper")
        return Value::text(ascii::to_upper(a.to_text()));
    // Each one-sided name switches off the opposite end, so plain trim works on both.
    if (name == "trim" || name == "ltrim" || name == "rtrim")
        return trim(a, args.size() > 1 ? &arg(1) : nullptr, name != "rtrim", name != "ltrim");
    if (name == "substr" || name == "substring") {
        std::int64_t p = arg(1).to_i64().value_or(0);
        std::optional<std::int64_t> length;
        if (args.size() > 2)
            length = arg(2).to_i64().value_or(0);
        return substr(a, p, length);
    }
    if (name == "instr")
        return instr(a, arg(1));
    if (name == "replace")
        return replace(a, arg(1), arg(2));
    if (name == "hex") {
        std::string h;
        if (auto* b = a.if_blob()) {
            // Each byte becomes two hex digits, so the input may be at most half the limit. The
            // check comes before the output is built.
            if (b->size() > max_length / 2)
                return std::unexpected(too_big());
            h = hex(*b);
        } else {
            std::string t = a.to_text();
            if (t.size() > max_length / 2)
                return std::unexpected(too_big());
            h = hex(std::span(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()));
        }
        return Value::text(std::move(h));
    }
    if (name == "unhex") {
        if (a.is_null())
            return Value::null();
        std::string text = a.to_text();
        if (args.size() > 1 && !arg(1).is_null()) {
            std::u32string drop = utf8::to_u32(arg(1).to_text());
            std::string kept;
            utf8::for_each(text, [&](char32_t c, std::size_t) {
                if (!contains(drop, c))
                    utf8::append(kept, c);
            });
            text = std::move(kept);
        }
        // Text that cannot be decoded gives NULL, not an error.
        if (auto bytes = unhex(text))
            return blob_of(std::move(*bytes));
        return Value::null();
    }
    if (name == "quote")
        return Value::text(a.quoted());
    if (name == "typeof") {
        // Indexed by the numeric value of the kind, so the order must match that enumeration.
        static constexpr std::string_view names[] = { "null", "integer", "real", "text", "blob" };
        return Value::text(std::string(names[static_cast<int>(a.kind())]));
    }
    if (name == "char")
        return char_of(args);
    if (name == "unicode") {
        std::u32string s = utf8::to_u32(a.to_text());
        // Empty text has no first character to report.
        if (s.empty())
            return Value::null();
        return Value::integer(s[0]);
    }
    if (name == "soundex")
        return Value::text(soundex(a.to_text()));
    if (name == "like") {
        std::optional<char32_t> escape;
        if (args.size() > 2) {
            std::u32string e = utf8::to_u32(arg(2).to_text());
            if (!e.empty())
                escape = e[0];
        }
        return Value::integer(eval::like(a.to_text(), arg(1).to_text(), escape) ? 1 : 0);
    }
    if (name == "glob")
        return Value::integer(eval::glob(a.to_text(), arg(1).to_text()) ? 1 : 0);
    if (name == "printf" || name == "format") {
        // The format itself must exist before subspan(1) may drop it from the list. NULL among the
        // remaining arguments is left to printf.
        if (args.empty() || a.is_null())
            return Value::null();
        return Value::text(HV_TRY(printf(a.to_text(), args.subspan(1))));
    }

    // Comparison and numbers.
    if (name == "min" || name == "max")
        return min_max(args, collation, name == "max");
    if (name == "nullif") {
        // NULL never equals anything here, so the comparison is skipped and the first argument
        // comes back, even when it is NULL itself.
        if (!arg(1).is_null() && !a.is_null() && compare(a, arg(1), collation) == 0)
            return Value::null();
        return a;
    }
    if (name == "abs") {
        Value n = a.to_number();
        if (auto* i = n.if_integer()) {
            if (*i == int_min)
                return std::unexpected(SqlError("integer overflow"));
            return Value::integer(*i < 0 ? -*i : *i);
        }
        if (auto* r = n.if_real())
            return Value::real(std::fabs(*r));
        return n;
    }
    if (name == "sign")
        return sign(a);
    if (name == "round") {
        // The number of decimals is forced into 0 to 30, so a negative count rounds to a whole
        // number.
        std::int64_t d = args.size() > 1 ? std::clamp<std::int64_t>(arg(1).to_i64().value_or(0), 0, 30) : 0;
        return Value::real(round(d, *num(a)));
    }
    // std::ceil is overloaded; the lambda fixes the double version and converts to the plain
    // function pointer that rounding takes. The same holds for floor, trunc and sqrt.
    if (name == "ceil" || name == "ceiling")
        return rounding(a, [](double x) { return std::ceil(x); });
    if (name == "floor")
        return rounding(a, [](double x) { return std::floor(x); });
    if (name == "trunc")
        return rounding(a, [](double x) { return std::trunc(x); });
    // Draws from the same random state as randomblob, so the order of calls decides which values
    // each one gets.
    if (name == "random")
        return Value::integer(static_cast<std::int64_t>(determinism::splitmix64(ctx.env->rng)));
    if (name == "randomblob") {
        // The length is held between 1 and 1,000,000; zero, negative and missing lengths give one
        // byte.
        std::int64_t n = std::clamp<std::int64_t>(a.to_i64().value_or(1), 1, 1'000'000);
        Bytes out;
        // The loop appends eight bytes at a time and may run up to seven past the end. For 10
        // bytes it makes 16 and the resize drops 6.
        out.reserve(static_cast<std::size_t>(n) + 8);
        while (out.size() < static_cast<std::size_t>(n)) {
            std::uint64_t r = determinism::splitmix64(ctx.env->rng);
            // Bytes are taken from the lowest upwards by shifting, so the blob is the same on
            // machines of either byte order.
            for (int i = 0; i < 8; ++i)
                out.push_back(static_cast<std::uint8_t>(r >> (8 * i)));
        }
        out.resize(static_cast<std::size_t>(n));
        return blob_of(std::move(out));
    }
    if (name == "zeroblob") {
        // A negative size means an empty blob. The limit is tested before the memory is allocated.
        std::int64_t n = std::max<std::int64_t>(a.to_i64().value_or(0), 0);
        if (static_cast<std::uint64_t>(n) > max_length)
            return std::unexpected(too_big());
        return blob_of(Bytes(static_cast<std::size_t>(n), 0));
    }

    // Mathematics.
    if (name == "pi")
        return Value::real(3.141592653589793);
    if (name == "exp")
        return math1(a, math::exp);
    if (name == "ln")
        return math1(a, math::ln, positive);
    // With a single argument log is the base-10 logarithm; with two, the branch below takes the
    // base first.
    if (name == "log10" || (name == "log" && args.size() == 1))
        return math1(a, log10_of, positive);
    if (name == "log") {
        double b = *num(a);
        double x = *num(arg(1));
        // A base of 1 has logarithm 0 and would divide by zero; the other cases have no real
        // logarithm.
        if (b <= 0 || b == 1 || x <= 0)
            return Value::null();
        // Bases 2 and 10 have their own routines because a quotient of rounded logarithms can miss
        // whole results: in doubles ln 1000 / ln 10 comes out as 2.9999999999999996.
        if (b == 2)
            return real_or_null(math::log2(x));
        if (b == 10)
            return real_or_null(log10_of(x));
        return real_or_null(math::ln(x) / math::ln(b));
    }
    if (name == "log2")
        return math1(a, log2_of, positive);
    if (name == "pow" || name == "power")
        return real_or_null(math::pow(*num(a), *num(arg(1))));
    if (name == "mod") {
        double y = *num(arg(1));
        if (y == 0)
            return Value::null();
        // fmod keeps the sign of the dividend, so mod(-7, 3) gives -1.0.
        return real_or_null(std::fmod(*num(a), y));
    }
    if (name == "sqrt")
        return math1(a, [](double x) { return std::sqrt(x); }, not_negative);
    if (name == "sin")
        return math1(a, math::sin);
    if (name == "cos")
        return math1(a, math::cos);
    if (name == "tan")
        return math1(a, math::tan);
    if (name == "asin")
        return math1(a, asin_of, in_unit);
    if (name == "acos")
        return math1(a, acos_of, in_unit);
    if (name == "atan")
        return math1(a, math::atan);
    if (name == "sinh")
        return math1(a, sinh_of);
    if (name == "cosh")
        return math1(a, cosh_of);
    if (name == "tanh")
        return math1(a, tanh_of);
    // The factor is 180 / π; radians below uses π / 180.
    if (name == "degrees")
        return math1(a, [](double x) { return x * 57.29577951308232; });
    if (name == "radians")
        return math1(a, [](double x) { return x * 0.017453292519943295; });
    if (name == "atan2")
        return real_or_null(math::atan2(*num(a), *num(arg(1))));

    // The database's numbers and the version.
    if (name == "changes")
        return Value::integer(ctx.env->changes);
    if (name == "total_changes")
        return Value::integer(ctx.env->total_changes);
    if (name == "last_insert_rowid")
        return Value::integer(ctx.env->last_insert_rowid);
    if (name == "sqlite_version")
        return Value::text("3.45.1");
    if (name == "sqlite_source_id")
        return Value::text("halvane hv-sql 3.45.1");

    // Dates and times.
    static const Value now[] = { Value::text("now") };
    if (name == "date")
        return date_value(datetime::date(args, now_us));
    if (name == "time")
        return date_value(datetime::time(args, now_us));
    if (name == "datetime")
        return date_value(datetime::datetime(args, now_us));
    // The three current_ names use the fixed "now" list and ignore any arguments given.
    if (name == "current_date")
        return date_value(datetime::date(now, now_us));
    if (name == "current_time")
        return date_value(datetime::time(now, now_us));
    if (name == "current_timestamp")
        return date_value(datetime::datetime(now, now_us));
    if (name == "strftime")
        return date_value(datetime::strftime(args, now_us));
    if (name == "julianday" || name == "unixepoch") {
        auto m = datetime::moment(args, now_us);
        if (!m)
            return Value::null();
        if (name == "julianday")
            return Value::real(static_cast<double>(m->ms) / static_cast<double>(datetime::ms_per_day));
        // The moment is moved to the Unix epoch in 128 bits, so the subtraction cannot overflow.
        __int128 d = __int128(m->ms) - datetime::unix_epoch;
        // Division truncates toward zero, so a negative remainder takes one more off to round
        // down. For -1500 ms the quotient is -1, the remainder -500 and the result -2.
        return Value::integer(static_cast<std::int64_t>(d / 1000 - (d % 1000 < 0 ? 1 : 0)));
    }
    HV_UNREACHABLE("function in the table without a body");
}

} // namespace

SqlError too_big() { return SqlError("string or blob too big"); }

// Both bounds are inclusive.
Result<void> argc(std::string_view name, std::size_t count, std::size_t min, std::size_t max)
{
    if (count < min || count > max)
        return std::unexpected(SqlError(fmt::format("wrong number of arguments to function {}()", name)));
    return {};
}

// Empty when the value has no numeric form; callers that dereference it directly depend on the
// NULL rule in call().
std::optional<double> num(const Value& value) { return value.to_f64(); }

// The order of the steps decides which error wins. An unknown name is reported before a wrong
// count, and a wrong count before the NULL rule, so substr(NULL) is an error and not NULL.
Result<Value> call(const eval::Ctx& ctx, std::string_view name, std::span<const Value> args, Collation collation)
{
    HV_ASSERT(ctx.env, "a function call needs the statement's environment");

    // 1. The name.
    const Entry* entry = nullptr;
    for (const Entry& e : table)
        if (e.name == name)
            entry = &e;
    if (!entry)
        return std::unexpected(SqlError(fmt::format("no such function: {}", name)));

    // 2. The argument count.
    HV_TRY(argc(name, args.size(), entry->min, entry->max));

    // 3. The NULL rule.
    if (entry->null_in_null_out)
        for (const Value& v : args)
            if (v.is_null())
                return Value::null();

    // 4. The function itself.
    return dispatch(ctx, name, args, collation);
}

// Turns an SQL position and length into a 0-based half-open range [from, to). Positions count from
// 1, negative ones from the end, and a negative length takes the items before the position.
std::pair<std::size_t, std::size_t> substr_range(std::size_t n_items, std::int64_t p, std::optional<std::int64_t> length)
{
    // Work in 128 bits so that no sum overflows; clamp to [0, n] at the end.
    using Wide = __int128;
    Wide n = static_cast<Wide>(n_items);
    // Without a length a huge count is used, which the final clamp cuts to the end of the value.
    Wide count = length ? *length : 2305843009213693951;
    Wide start;
    if (p > 0) {
        start = p - 1;
    } else if (p == 0) {
        start = 0;
        // Position 0 lies one before the first item and uses up one of the count: for "abc",
        // position 0 and length 2 the range is [0, 1), which is "a".
        count -= 1;
    } else {
        start = n + p;
        if (start < 0) {
            // The part of the count that falls before the first item is lost. With 5 items,
            // position -7 and length 4, start is -2, count drops to 2 and the range is [0, 2).
            count += start;
            start = 0;
        }
    }
    Wide from;
    Wide to;
    if (count >= 0) {
        from = start;
        to = start + count;
    } else {
        // The range ends just before the start position. For "hello", position 3 and length -2,
        // start is 2 and the range [0, 2) gives "he".
        from = start + count;
        to = start;
    }
    auto clamp = [&](Wide v) { return static_cast<std::size_t>(v < 0 ? 0 : v > n ? n : v); };
    std::size_t f = clamp(from);
    std::size_t t = clamp(to);
    // Guarantees from <= to, so callers can subtract the two unsigned values.
    return { f, std::max(f, t) };
}

double round(std::int64_t decimals, double x)
{
    // From 2^52 on doubles have no fractional part, so adding a half is only useful below it.
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    if (decimals == 0 && std::fabs(x) < 4503599627370496.0)
        return std::trunc(x >= 0 ? x + 0.5 : x - 0.5);
    // Other cases are rounded in decimal text and read back; if that text cannot be read as a
    // number, x is returned unchanged.
    return decimal_to_double(fixed(decimals, x)).value_or(x);
}

// Produces a letter and three digits. "Robert" gives R163: b, r and t add 1, 6 and 3, while the
// vowels add nothing.
std::string soundex(std::string_view text)
{
    static constexpr std::string_view codes = "01230120022455012623010202"; // A..Z
    // Valid only for ASCII letters, since the offset from 'A' is used as an index; both callers
    // check this first.
    auto code = [](char c) { return codes[static_cast<std::size_t>(ascii::to_upper(c) - 'A')]; };
    std::size_t i = 0;
    while (i < text.size() && !ascii::is_alpha(text[i]))
        ++i;
    if (i == text.size())
        return "?000";
    std::string out(1, ascii::to_upper(text[i]));
    // The first letter's own code counts as the previous one, so a second letter with the same
    // code adds no digit.
    char previous = code(text[i]);
    for (++i; i < text.size() && out.size() < 4; ++i) {
        char c = text[i];
        if (!ascii::is_alpha(c))
            continue;
        char digit = code(c);
        if (digit != '0' && digit != previous)
            out += digit;
        char upper = ascii::to_upper(c);
        // H and W leave the previous code in place, so equal codes on either side of them count
        // once: "Ashcraft" gives A261. A vowel resets it, and the same code after a vowel is added
        // again.
        if (upper != 'H' && upper != 'W')
            previous = digit;
    }
    // Short results are padded with zeros, so "Lee" gives L000.
    out.resize(4, '0');
    return out;
}

} // namespace hv::sql::func
