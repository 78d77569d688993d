/*
 * Decides how SQL values compare and which form a type affinity gives them. compare settles
 * storage rank first, then numbers by value, texts through a Collation and blobs by bytes; the key
 * comparison applies it position by position. fold rewrites a text so that plain byte order gives
 * the answer its collation would. Affinity stands apart from that path: from_type derives one from
 * a declared type, and apply converts values to suit it. No state is kept between calls.
 */
#include "hv/sql/ordering.hpp"

#include <algorithm>
#include <cmath>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"

namespace hv::sql {

namespace {

// Bytes compare as unsigned, so the UTF-8 lead byte 0xC3 sorts after 'z' (0x7A) even where char is
// signed. When one text is a prefix of the other, the shorter comes first.
std::strong_ordering compare_bytes(std::string_view a, std::string_view b)
{
    std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x <=> y;
    }
    return a.size() <=> b.size();
}

// Strips blanks alone, so a trailing tab stays. The result is a view into the argument's storage
// and must not outlive it.
std::string_view without_trailing_spaces(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return text.substr(0, end);
}

// An integer against a real, exactly.
std::strong_ordering compare_integer_real(std::int64_t i, double r)
{
    // Converting i to double could round it: 9007199254740993 would become 9007199254740992.0 and
    // seem equal to that real. So r is converted instead, which is defined only within the int64
    // range; reals outside it are settled first. The bounds differ because -2^63 is an int64 and
    // 2^63 is not.
    constexpr double two_pow_63 = 9223372036854775808.0;
    if (r < -two_pow_63)
        return std::strong_ordering::greater;
    if (r >= two_pow_63)
        return std::strong_ordering::less;
    double truncated = std::trunc(r);
    std::int64_t t = std::isnan(r) ? 0 : static_cast<std::int64_t>(truncated);
    if (i != t)
        return i <=> t;
    // The whole parts are equal here, so the remainder decides: 5 against 5.5 leaves 0.5 and is
    // less, -5 against -5.5 leaves -0.5 and is greater.
    double fraction = std::isnan(r) ? 0.0 : r - truncated;
    if (fraction > 0)
        return std::strong_ordering::less;
    if (fraction < 0)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

std::strong_ordering mirror(std::strong_ordering o)
{
    return 0 <=> o;
}

} // namespace

std::optional<Collation> Collation::parse(std::string_view name)
{
    if (ascii::equal_ignoring_case(name, "BINARY"))
        return Collation(Binary);
    if (ascii::equal_ignoring_case(name, "NOCASE"))
        return Collation(NoCase);
    if (ascii::equal_ignoring_case(name, "RTRIM"))
        return Collation(RTrim);
    return std::nullopt;
}

std::string_view Collation::name() const
{
    switch (m_kind) {
    case Binary: return "BINARY";
    case NoCase: return "NOCASE";
    case RTrim: return "RTRIM";
    }
    return "BINARY";
}

std::strong_ordering Collation::compare_text(std::string_view a, std::string_view b) const
{
    switch (m_kind) {
    case Binary: return compare_bytes(a, b);
    case NoCase: {
        std::size_t common = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < common; ++i) {
            // Folding to lower case fixes where '_' (95) falls: before 'Z', which compares as 'z'
            // (122). fold has to use the same case to keep the same order.
            auto x = static_cast<unsigned char>(ascii::to_lower(a[i]));
            auto y = static_cast<unsigned char>(ascii::to_lower(b[i]));
            if (x != y)
                return x <=> y;
        }
        return a.size() <=> b.size();
    }
    case RTrim: return compare_bytes(without_trailing_spaces(a), without_trailing_spaces(b));
    }
    return compare_bytes(a, b);
}

std::strong_ordering compare(const Value& a, const Value& b, Collation collation)
{
    // 1. Storage classes first.
    if (a.rank() != b.rank())
        return a.rank() <=> b.rank();
    // Equal ranks are what make the dereferences below valid: once a is a number, b must be one
    // too, though perhaps of the other kind.
    switch (a.kind()) {
    case Value::Kind::Null: return std::strong_ordering::equal;
    case Value::Kind::Integer:
    case Value::Kind::Real: {
        // 2-4. Numbers by value, integers against reals exactly.
        auto* ai = a.if_integer();
        auto* bi = b.if_integer();
        if (ai && bi)
            return *ai <=> *bi;
        if (ai)
            return compare_integer_real(*ai, *b.if_real());
        if (bi)
            return mirror(compare_integer_real(*bi, *a.if_real()));
        double x = *a.if_real(), y = *b.if_real();
        if (std::isnan(x) || std::isnan(y) || x == y)
            return std::strong_ordering::equal;
        return x < y ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    // 5. Texts under the collation.
    case Value::Kind::Text: return collation.compare_text(*a.if_text(), *b.if_text());
    // 6. Blobs bytewise.
    case Value::Kind::Blob: {
        const Bytes& x = *a.if_blob();
        const Bytes& y = *b.if_blob();
        return compare_bytes(std::string_view(reinterpret_cast<const char*>(x.data()), x.size()),
            std::string_view(reinterpret_cast<const char*>(y.data()), y.size()));
    }
    }
    return std::strong_ordering::equal;
}

// Under NOCASE "Ab" and "aB" both become "ab", and under RTRIM "a  " becomes "a", so folded values
// can be compared without their collation. Values other than text pass through.
Value fold(Value value, Collation collation)
{
    const std::string* text = value.if_text();
    if (!text)
        return value;
    switch (collation) {
    case Collation::Binary: return value;
    case Collation::NoCase: return Value::text(ascii::to_lower(*text));
    case Collation::RTrim: return Value::text(std::string(without_trailing_spaces(*text)));
    }
    return value;
}

// The first unequal position decides, and a key that is a prefix of another sorts before it. Texts
// use compare's default collation, so another collation has to be folded into the values
// beforehand.
std::strong_ordering operator<=>(const Key& a, const Key& b)
{
    std::size_t common = std::min(a.values.size(), b.values.size());
    for (std::size_t i = 0; i < common; ++i) {
        auto o = compare(a.values[i], b.values[i]);
        if (o != 0)
            return o;
    }
    return a.values.size() <=> b.values.size();
}

Affinity Affinity::from_type(std::string_view declared_type)
{
    // The order of the tests matters because the first match wins: "FLOATING POINT" contains INT
    // and is Integer, although FLOA would match further down.
    std::string upper = ascii::to_upper(declared_type);
    auto has = [&](std::string_view part) { return upper.find(part) != std::string::npos; };
    if (has("INT"))
        return Integer;
    if (has("CHAR") || has("CLOB") || has("TEXT"))
        return Text;
    bool blank = true;
    utf8::for_each(declared_type, [&](char32_t c, std::size_t) {
        if (!utf8::is_white_space(c))
            blank = false;
    });
    if (has("BLOB") || blank)
        return Blob;
    if (has("REAL") || has("FLOA") || has("DOUB"))
        return Real;
    return Numeric;
}

namespace {

// Below this bound neighbouring integers have distinct doubles; 2^53 + 1 already rounds to 2^53.
constexpr double two_pow_53 = 9007199254740992.0;

// An integral real below 2^53 in magnitude as an integer; anything else unchanged.
Value integral_to_integer(Value value)
{
    if (auto* r = value.if_real()) {
        if (std::fabs(*r) < two_pow_53 && std::trunc(*r) == *r)
            return Value::integer(static_cast<std::int64_t>(*r));
    }
    return value;
}

} // namespace

Value Affinity::apply(Value value) const
{
    switch (m_kind) {
    case Text:
        if (value.kind() == Value::Kind::Integer || value.kind() == Value::Kind::Real)
            return Value::text(value.to_text());
        return value;
    case Real:
        if (auto* i = value.if_integer())
            return Value::real(static_cast<double>(*i));
        if (auto* t = value.if_text()) {
            if (auto n = exact_number(*t))
                return Value::real(*n->to_f64());
        }
        return value;
    // Both kinds convert alike: 3.0 becomes 3 and 3.5 stays real. A text that exact_number
    // declines stays text.
    case Integer:
    case Numeric:
        if (value.kind() == Value::Kind::Real)
            return integral_to_integer(std::move(value));
        if (auto* t = value.if_text()) {
            if (auto n = exact_number(*t))
                return integral_to_integer(std::move(*n));
        }
        return value;
    case Blob: return value;
    }
    return value;
}

} // namespace hv::sql
