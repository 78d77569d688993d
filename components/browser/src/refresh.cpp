#include "hv/browser/refresh.hpp"

#include <charconv>
#include <cmath>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/json/record.hpp"
#include "hv/network/origin.hpp"

namespace hv::browser {

namespace {

constexpr std::uint64_t shortest_delay_ms = 1000;
constexpr std::uint64_t longest_delay_ms = 3'600'000;

// Whether a number text that is out of the double range is too small for it (rather
// than too large): whether its first significant digit stands after the decimal point,
// once the exponent is applied.
bool underflows(std::string_view text)
{
    auto e = text.find_first_of("eE");
    std::string_view digits = text.substr(0, e);
    std::int64_t exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view power = text.substr(e + 1);
        bool negative = power.starts_with('-');
        if (power.starts_with('-') || power.starts_with('+'))
            power.remove_prefix(1);
        for (char c : power)
            exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), std::int64_t(1) << 40);
        if (negative)
            exponent = -exponent;
    }
    // The place of the first significant digit: 0 for the ones, -1 for the tenths, ...
    auto point = digits.find('.');
    std::int64_t integer_digits = static_cast<std::int64_t>(point == std::string_view::npos ? digits.size() : point);
    auto first = digits.find_first_not_of("0.");
    if (first == std::string_view::npos)
        return true;
    std::int64_t place = point == std::string_view::npos || static_cast<std::size_t>(first) < point
        ? integer_digits - static_cast<std::int64_t>(first) - 1
        : -static_cast<std::int64_t>(first - point);
    return place + exponent < 0;
}

// A decimal number: an optional sign, digits with an optional fraction and exponent, or
// the words for infinity and not-a-number; the whole text or nothing. A number beyond
// the range reads as an infinity, one too small for it as zero.
std::optional<double> read_number(std::string_view text)
{
    bool negative = text.starts_with('-');
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-') || text.starts_with('+'))
            return std::nullopt;
    }
    double number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (end != text.data() + text.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        double magnitude = underflows(negative ? text.substr(1) : text) ? 0.0 : HUGE_VAL;
        return negative ? -magnitude : magnitude;
    }
    if (error != std::errc())
        return std::nullopt;
    return number;
}

std::uint64_t delay_ms(double seconds)
{
    double ms = seconds * 1000;
    if (ms >= static_cast<double>(longest_delay_ms))
        return longest_delay_ms;
    return std::max(shortest_delay_ms, static_cast<std::uint64_t>(ms));
}

std::string_view strip_quotes(std::string_view text)
{
    auto is_quote = [](char c) { return c == '"' || c == '\''; };
    while (!text.empty() && is_quote(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_quote(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

HV_JSON_RECORD(Refresh, "Refresh",
    field("after_ms", &Refresh::after_ms),
    field("url", &Refresh::url),
    field("fetched", &Refresh::fetched).omit_if_absent())

std::optional<Refresh> parse_refresh(std::string_view value, const network::Url& page_url)
{
    // 1. The delay: the text before the first ";", a finite number not below zero.
    auto semicolon = value.find(';');
    auto seconds = read_number(utf8::trim_white_space(value.substr(0, semicolon)));
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0)
        return std::nullopt;
    std::uint64_t after_ms = delay_ms(*seconds);

    // 2. Without a ";" the page reloads itself.
    if (semicolon == std::string_view::npos)
        return Refresh { after_ms, page_url.href(), std::nullopt };

    // 3. Otherwise "url=" and the target up to the next ";", quotes stripped, resolved
    //    against the page.
    std::string_view rest = value.substr(semicolon + 1);
    std::string_view target = utf8::trim_white_space(rest.substr(0, rest.find(';')));
    auto equals = target.find('=');
    if (equals == std::string_view::npos || !ascii::equal_ignoring_case(utf8::trim_white_space(target.substr(0, equals)), "url"))
        return std::nullopt;
    auto url = network::parse_url(strip_quotes(utf8::trim_white_space(target.substr(equals + 1))), page_url);
    if (!url)
        return std::nullopt;

    // 4. Only within the page's own origin.
    if (!network::same_origin(page_url, *url))
        return std::nullopt;
    return Refresh { after_ms, url->href(), std::nullopt };
}

} // namespace hv::browser
