// Number conversions against node's, on generated inputs. Two differences are
// expected, and each one met is listed with the rule that makes it:
//   - where the exact value lies halfway between two shortest candidates, node
//     prints the even one and we print the larger (String(x), toExponential());
//   - integers read in a radix other than 10 ("0x..." in Number, parseInt with a
//     radix) accumulate value * radix + digit in double arithmetic, rounding at each
//     step past 2^53, where node rounds the whole value once.
#include "hv/jsvm/numconv.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "hv/jsvm/bigint.hpp"
#include "node_peer.hpp"
#include "shortest_reference.hpp"

namespace hv::jsvm::numconv {
using jsvm::BigInt;
namespace bigint = jsvm::bigint;
namespace {

using testing::from_hex_bits;
using testing::hex_bits;
using testing::json_quote;
using testing::Random;

double random_finite(Random& random)
{
    while (true) {
        double x = std::bit_cast<double>(random.next());
        if (std::isfinite(x))
            return x;
    }
}

double random_sign(Random& random, double x) { return random.chance(50) ? x : -x; }

// An integer of a random bit length below 2^53.
double random_small_integer(Random& random)
{
    unsigned bits = 1 + static_cast<unsigned>(random.below(53));
    return static_cast<double>(random.next() >> (64 - bits));
}

// A value of a random decimal shape: digits times a power of ten.
double random_decimal(Random& random, int low_exponent, int high_exponent)
{
    unsigned digits = 1 + static_cast<unsigned>(random.below(17));
    std::string text;
    for (unsigned i = 0; i < digits; ++i)
        text.push_back(static_cast<char>('0' + random.below(10)));
    int exponent = low_exponent + static_cast<int>(random.below(static_cast<std::uint64_t>(high_exponent - low_exponent + 1)));
    text += fmt::format("e{}", exponent);
    return std::strtod(text.c_str(), nullptr);
}

// Mixed values for the digit-count methods: raw bit patterns, decimal shapes,
// integers and halves, small fractions.
double random_value(Random& random)
{
    switch (random.below(5)) {
    case 0: return random_finite(random);
    case 1: return random_sign(random, random_decimal(random, -12, 22));
    case 2: return random_sign(random, random_small_integer(random) + (random.chance(50) ? 0.5 : 0));
    case 3: return random_sign(random, random_decimal(random, -330, -5));
    default: return random_sign(random, static_cast<double>(random.next() >> 11) / 9007199254740992.0);
    }
}

std::vector<double> number_to_string_inputs()
{
    Random random(0x6A5);
    std::vector<double> xs;
    // Random bit patterns.
    for (int i = 0; i < 700000; ++i)
        xs.push_back(random_finite(random));
    // Integers below 2^53 and integral doubles above it.
    for (int i = 0; i < 100000; ++i)
        xs.push_back(random_sign(random, random_small_integer(random)));
    for (int i = 0; i < 50000; ++i)
        xs.push_back(random_sign(random, std::ldexp(static_cast<double>(random.next() >> 11), static_cast<int>(random.below(80)))));
    // Powers of ten, their small multiples and their neighbours.
    for (int k = -325; k <= 309; ++k) {
        for (int m = 1; m <= 9; ++m) {
            double x = std::strtod(fmt::format("{}e{}", m, k).c_str(), nullptr);
            if (x == 0 || std::isinf(x))
                continue;
            double below = x, above = x;
            xs.push_back(x);
            for (int step = 0; step < 5; ++step) {
                below = std::nextafter(below, 0.0);
                above = std::nextafter(above, std::numeric_limits<double>::infinity());
                xs.push_back(below);
                if (std::isfinite(above))
                    xs.push_back(above);
            }
        }
    }
    // Subnormals.
    for (int i = 0; i < 100000; ++i)
        xs.push_back(std::bit_cast<double>(random.next() & ((std::uint64_t(1) << 52) - 1)));
    for (std::uint64_t m = 1; m <= 2000; ++m)
        xs.push_back(std::bit_cast<double>(m));
    // Dyadic values (odd / 2^j), where exact ties live, and n + 1/4, n + 3/4 around
    // 2^50, which are ties.
    for (int i = 0; i < 20000; ++i)
        xs.push_back(std::ldexp(static_cast<double>((random.next() >> 11) | 1), -static_cast<int>(1 + random.below(40))));
    for (int i = 0; i < 300; ++i)
        xs.push_back(1125899906842624.0 + static_cast<double>(random.below(1125899906842624)) + (i % 2 ? 0.25 : 0.75));
    return xs;
}

// Why a difference from node is expected, or none when it is a fault.
using Explain = std::function<std::optional<std::string>(std::size_t index, const std::string& node, const std::string& ours)>;

class NumconvPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing::node_available())
            GTEST_SKIP() << "node is not installed";
    }

    // Runs the lines through node and compares each answer with ours. A difference
    // that `explain` accounts for is listed with its reason; any other fails.
    // Returns the number of listed differences.
    static std::size_t compare(const std::vector<std::string>& lines, const std::function<std::string(std::size_t)>& ours,
        const Explain& explain = nullptr)
    {
        std::vector<std::string> answers = testing::run_node("numconv_peer.js", lines);
        EXPECT_EQ(answers.size(), lines.size());
        std::size_t listed = 0, failed = 0;
        for (std::size_t i = 0; i < lines.size() && i < answers.size(); ++i) {
            std::string mine = ours(i);
            if (mine == answers[i])
                continue;
            std::optional<std::string> reason = explain ? explain(i, answers[i], mine) : std::nullopt;
            if (reason) {
                ++listed;
                std::printf("%.70s: node %s, ours %s (%s)\n", lines[i].c_str(), answers[i].c_str(), mine.c_str(), reason->c_str());
            } else if (++failed <= 40) {
                ADD_FAILURE() << lines[i] << ": node " << answers[i] << " | ours " << mine;
            }
        }
        EXPECT_EQ(failed, 0u);
        return listed;
    }
};

constexpr const char* tie_rule = "exact tie: the larger candidate";
constexpr const char* accumulation_rule = "value = value x radix + digit in double arithmetic";

// Explains a shortest-digit tie of the value at `index`.
Explain tie_of(const std::function<double(std::size_t)>& value)
{
    return [value](std::size_t index, const std::string& node, const std::string& ours) -> std::optional<std::string> {
        if (testing::is_exact_tie(value(index), node, ours))
            return tie_rule;
        return std::nullopt;
    };
}

// The left-to-right accumulation of integer digits in double arithmetic, and
// whether the digits' exact value passes 2^53 (so that the steps round at all).
struct Accumulated {
    double value;
    bool rounds;
};

Accumulated accumulate(std::string_view digits, unsigned radix)
{
    double value = 0;
    for (char c : digits) {
        char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        value = value * radix + (lower <= '9' ? lower - '0' : lower - 'a' + 10);
    }
    auto exact_value = BigInt::parse_digits(digits, radix);
    return { value, exact_value && exact_value->bit_length() > 53 };
}

// The radix and digit run of an integer that StringToNumber or parseInt reads in a
// radix other than 10, or none when the text is read otherwise.
struct IntegerRun {
    unsigned radix;
    std::string_view digits;
    bool negative;
};

std::optional<IntegerRun> prefixed_run(std::string_view text)
{
    text = trim_js_whitespace(text, true);
    if (text.size() < 2 || text[0] != '0')
        return std::nullopt;
    char prefix = static_cast<char>(std::tolower(static_cast<unsigned char>(text[1])));
    unsigned radix = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 0;
    if (radix == 0)
        return std::nullopt;
    return IntegerRun { radix, text.substr(2), false };
}

std::optional<IntegerRun> parse_int_run(std::string_view text, std::int64_t radix)
{
    text = trim_js_whitespace(text, false);
    bool negative = text.starts_with('-');
    if (text.starts_with('-') || text.starts_with('+'))
        text.remove_prefix(1);
    if ((radix == 0 || radix == 16) && text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        radix = 16;
    }
    if (radix == 0 || radix == 10 || radix < 2 || radix > 36)
        return std::nullopt;
    std::size_t length = 0;
    while (length < text.size()) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[length])));
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : 99;
        if (digit >= radix)
            break;
        ++length;
    }
    return IntegerRun { static_cast<unsigned>(radix), text.substr(0, length), negative };
}

// Explains a difference on an integer run read by left-to-right accumulation in double arithmetic.
std::optional<std::string> explain_accumulation(const std::optional<IntegerRun>& run, const std::string& ours)
{
    if (!run || run->digits.empty())
        return std::nullopt;
    Accumulated a = accumulate(run->digits, run->radix);
    double expected = run->negative ? -a.value : a.value;
    if (!a.rounds || ours != hex_bits(expected))
        return std::nullopt;
    return accumulation_rule;
}

std::string bits_or_nan(double x) { return std::isnan(x) ? "NaN" : hex_bits(x); }

TEST_F(NumconvPeer, NumberToStringMatchesExceptAtTies)
{
    std::vector<double> xs = number_to_string_inputs();
    ASSERT_GE(xs.size(), 1000000u);
    std::vector<std::string> lines;
    for (double x : xs)
        lines.push_back("s " + hex_bits(x));
    std::size_t ties = compare(lines, [&](std::size_t i) { return number_to_string(xs[i]); }, tie_of([&](std::size_t i) { return xs[i]; }));
    std::printf("%zu doubles, %zu exact ties\n", xs.size(), ties);
    EXPECT_GT(ties, 100u);
}

TEST_F(NumconvPeer, DigitCountMethods)
{
    Random random(0xF1);
    struct Input {
        double x;
        unsigned digits;
        bool given;
    };
    std::vector<Input> fixed, exponential, precision;
    for (int i = 0; i < 100000; ++i) {
        fixed.push_back({ random_value(random), static_cast<unsigned>(random.below(101)), true });
        exponential.push_back({ random_value(random), static_cast<unsigned>(random.below(101)), random.chance(60) });
        precision.push_back({ random_value(random), 1 + static_cast<unsigned>(random.below(100)), true });
    }
    // The listed edge values of the notations, each with every digit count.
    for (double x : { 1.005, 1.5, 2.5, 0.5, -1.5, 1e21, 0.0, -0.0, -0.0001, 123.456, 9.995, 123456.0, -1.5e-7, 0.000123, 1e-7, 99.99,
             5e-324, 1.7976931348623157e308, 1e20, 999999999999999999999.0 }) {
        for (unsigned d = 0; d <= 100; ++d) {
            fixed.push_back({ x, d, true });
            exponential.push_back({ x, d, true });
            if (d > 0)
                precision.push_back({ x, d, true });
        }
    }

    std::vector<std::string> lines;
    for (const Input& in : fixed)
        lines.push_back(fmt::format("f {} {}", hex_bits(in.x), in.digits));
    compare(lines, [&](std::size_t i) { return to_fixed(fixed[i].digits, fixed[i].x); });

    lines.clear();
    for (const Input& in : exponential)
        lines.push_back(in.given ? fmt::format("e {} {}", hex_bits(in.x), in.digits) : "e " + hex_bits(in.x));
    // Without a digit count the digits are the shortest ones, ties included.
    compare(
        lines, [&](std::size_t i) { return to_exponential(exponential[i].given, exponential[i].digits, exponential[i].x); },
        tie_of([&](std::size_t i) { return exponential[i].given ? std::numeric_limits<double>::quiet_NaN() : exponential[i].x; }));

    lines.clear();
    for (const Input& in : precision)
        lines.push_back(fmt::format("p {} {}", hex_bits(in.x), in.digits));
    compare(lines, [&](std::size_t i) { return to_precision(precision[i].digits, precision[i].x); });
}

TEST_F(NumconvPeer, OtherRadixes)
{
    Random random(0x36);
    struct Input {
        double x;
        unsigned radix;
    };
    std::vector<Input> inputs;
    for (int i = 0; i < 100000; ++i) {
        unsigned radix = 2 + static_cast<unsigned>(random.below(34));
        if (radix >= 10)
            ++radix;
        double x;
        switch (random.below(4)) {
        case 0: x = random_finite(random); break;
        case 1: x = random_sign(random, random_small_integer(random)); break;
        case 2: x = random_sign(random, static_cast<double>(random.next() >> 11) / 9007199254740992.0); break;
        default: x = random_value(random); break;
        }
        inputs.push_back({ x, radix });
    }
    for (unsigned radix = 2; radix <= 36; ++radix) {
        if (radix == 10)
            continue;
        for (double x : { 0.0, -0.0, 0.5, 0.1, -255.5, 1.7976931348623157e308, 5e-324, 1152921504606846976.0, 9007199254740993.0, 1e21,
                 std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
            inputs.push_back({ x, radix });
    }
    std::vector<std::string> lines;
    for (const Input& in : inputs)
        lines.push_back(fmt::format("r {} {}", hex_bits(in.x), in.radix));
    compare(lines, [&](std::size_t i) { return to_radix(inputs[i].radix, inputs[i].x); });
}

// The text of the exact midpoint between a double and the next one up, as
// significand digits and a power of ten: (2m + 1) * 2^(e - 1).
std::string midpoint_text(double x)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
    int e = -1074;
    if (biased != 0) {
        m |= std::uint64_t(1) << 52;
        e = biased - 1075;
    }
    BigInt odd = BigInt::from_u64(2 * m + 1);
    if (e - 1 >= 0)
        return BigInt(bigint::shl_mag(odd.mag(), static_cast<std::uint64_t>(e - 1)), false).to_str_radix(10);
    BigInt scaled = BigInt::mul(odd, BigInt::pow(BigInt::from_u64(5), static_cast<std::uint64_t>(1 - e)));
    return fmt::format("{}e-{}", scaled.to_str_radix(10), 1 - e);
}

// Number-like texts: white space, signs, digits, points, exponents, prefixes,
// infinities, long and midpoint decimals, and junk.
std::string random_number_text(Random& random)
{
    static const char* const spaces[] = { "", " ", "\t", "\n", "\r\n", "\v\f", "\xC2\xA0", "\xEF\xBB\xBF", "\xE3\x80\x80", "\xE2\x80\xA8",
        "\xE1\x9A\x80", "\xE2\x80\x8A", "\xE1\xA0\x8E" /* U+180E, not white space */, "\xC2\x85" /* U+0085, not white space */ };
    static const char* const words[] = { "Infinity", "+Infinity", "-Infinity", "infinity", "INFINITY", "Infinityx", "inf", "NaN",
        "-", "+", ".", "+.", "-.", "e", "e5", "0x", "0X", "0b", "0o", "0B2", "1_000", "1e", "1e+", "1e+x", ".e1", "0.", "-0", "+0",
        "00", "0x-1", "1 2", "1..2", "--1", "٣" };
    static const char* const tails[] = { "", "", "", "px", "abc", " 1", "e", "e+", "x", ".", "_1", "\xEF\xBF\xBD" };
    auto pick = [&](const auto& list) { return std::string(list[random.below(std::size(list))]); };
    auto digits = [&](std::size_t count, int radix) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) {
            char c = "0123456789abcdefghijklmnopqrstuvwxyz"[random.below(static_cast<std::uint64_t>(radix))];
            out.push_back(random.chance(50) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
        }
        return out;
    };

    std::string body;
    switch (random.below(9)) {
    case 0:
    case 1: {
        // Decimal shapes.
        if (random.chance(30))
            body += random.chance(50) ? "-" : "+";
        body += digits(random.below(22), 10);
        if (random.chance(60))
            body += "." + digits(random.below(22), 10);
        if (random.chance(50)) {
            body += random.chance(50) ? "e" : "E";
            if (random.chance(50))
                body += random.chance(50) ? "-" : "+";
            body += random.chance(95) ? std::to_string(random.below(400)) : digits(1 + random.below(30), 10);
        }
        break;
    }
    case 2: {
        // Long digit strings.
        body = digits(50 + random.below(800), 10);
        if (random.chance(50))
            body.insert(random.below(body.size()), ".");
        if (random.chance(50))
            body += "e-" + std::to_string(random.below(1200));
        break;
    }
    case 3: {
        // Exact midpoints between neighbouring doubles, and texts just beside them.
        double x = std::fabs(random_finite(random));
        if (random.chance(30))
            x = std::bit_cast<double>(random.next() & ((std::uint64_t(1) << 52) - 1));
        body = midpoint_text(x);
        std::size_t last = body.find('e') == std::string::npos ? body.size() - 1 : body.find('e') - 1;
        switch (random.below(3)) {
        case 0: break;
        case 1: body.insert(last + 1, "000000000000001"); break;
        default: body.replace(last, 1, "4999999999999999999"); break;
        }
        break;
    }
    case 4: {
        // Prefixed integers.
        static const char* const prefixes[] = { "0x", "0X", "0o", "0O", "0b", "0B" };
        std::string prefix = pick(prefixes);
        int radix = std::tolower(prefix[1]) == 'x' ? 16 : std::tolower(prefix[1]) == 'o' ? 8 : 2;
        if (random.chance(10))
            body += "-";
        body += prefix + digits(random.below(random.chance(80) ? 20 : 300), radix);
        if (random.chance(10))
            body += digits(1, 36);
        break;
    }
    case 5: body = pick(words); break;
    case 6: body = digits(1 + random.below(30), 36); break;
    case 7: body = std::to_string(random.below(1000000)); break;
    default: {
        static const char junk[] = "0123456789.eE+-_xXoObBaAfF ,";
        for (std::uint64_t n = random.below(12); n > 0; --n)
            body.push_back(junk[random.below(sizeof junk - 1)]);
        break;
    }
    }
    std::string text = random.chance(30) ? pick(spaces) : "";
    text += body;
    if (random.chance(25))
        text += pick(tails);
    if (random.chance(20))
        text += pick(spaces);
    return text;
}

TEST_F(NumconvPeer, ReadingText)
{
    Random random(0x7E);
    std::vector<std::string> texts;
    for (int i = 0; i < 100000; ++i)
        texts.push_back(random_number_text(random));

    std::vector<std::string> lines;
    for (const std::string& text : texts)
        lines.push_back("n " + json_quote(text));
    std::size_t listed = compare(
        lines, [&](std::size_t i) { return bits_or_nan(string_to_number(texts[i])); },
        [&](std::size_t i, const std::string&, const std::string& ours) { return explain_accumulation(prefixed_run(texts[i]), ours); });

    lines.clear();
    for (const std::string& text : texts)
        lines.push_back("F " + json_quote(text));
    compare(lines, [&](std::size_t i) { return bits_or_nan(parse_float(texts[i])); });

    std::vector<std::int64_t> radixes;
    lines.clear();
    for (const std::string& text : texts) {
        std::int64_t radix = 0;
        switch (random.below(4)) {
        case 0: radix = 0; break;
        case 1: radix = static_cast<std::int64_t>(random.below(40)) - 1; break;
        case 2: radix = 16; break;
        default: radix = 10; break;
        }
        bool given = radix != 0 || random.chance(50);
        radixes.push_back(radix);
        lines.push_back(fmt::format("i {} {}", given ? std::to_string(radix) : "u", json_quote(text)));
    }
    listed += compare(
        lines, [&](std::size_t i) { return bits_or_nan(parse_int(texts[i], radixes[i])); },
        [&](std::size_t i, const std::string&, const std::string& ours) { return explain_accumulation(parse_int_run(texts[i], radixes[i]), ours); });
    std::printf("%zu texts, %zu listed accumulation differences\n", texts.size(), listed);
}

} // namespace
} // namespace hv::jsvm::numconv
