/*
 * Parses text into the parts of a URL, alone or against a base, and writes those parts back as
 * text. Both parse_url overloads enter parse, which cleans the text, finds the scheme and hands
 * the rest to resolve_reference or parse_hierarchy; these fill a Url through parse_authority,
 * parse_host and parse_path. The scheme must be in the Url before the rest is split, since it
 * decides whether a backslash is a slash, which encode set a query gets and how a host is read.
 * Parts are stored percent-encoded, so href and pathname only join them. A failed parse returns an
 * error and no partial Url.
 */
#include "hv/network/url.hpp"

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <limits>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/protocol/address_text.hpp"

namespace hv::network {

namespace {

using Failure = std::unexpected<UrlError>;

// A scheme with its own parsing rules and the port its URLs may leave out, nullopt if it has none.
// The view does not own its text, so entries must refer to storage that lives as long as the
// table, as string literals do.
struct SchemePort {
    std::string_view scheme;
    std::optional<std::uint16_t> port;
};

// "file" is listed although it has no port: being in the table is what makes backslashes count as
// slashes and sends hosts through the domain rules.
constexpr std::array<SchemePort, 6> special_schemes { {
    { "ftp", 21 }, { "file", std::nullopt }, { "http", 80 }, { "https", 443 }, { "ws", 80 }, { "wss", 443 },
} };

// The comparison is exact, so the scheme must be in lower case already, as parse makes it. The
// result points into the constant table and is null for a scheme that is not special.
const SchemePort* special(std::string_view scheme)
{
    for (auto& entry : special_schemes) {
        if (entry.scheme == scheme)
            return &entry;
    }
    return nullptr;
}

using ascii::hex_value;
using ascii::is_alpha;
using ascii::is_digit;
using ascii::to_lower;

bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// ---- percent-encoding ----

enum class EncodeSet : std::uint8_t { C0, Fragment, Query, SpecialQuery, Path, Userinfo };

// Bytes outside printable ASCII are in every set, so a UTF-8 sequence is encoded byte by byte: C3
// A9 becomes %C3%A9. The percent sign is in no set, so escapes already in the text are kept and
// not encoded twice.
bool in_set(unsigned char c, EncodeSet set)
{
    if (c < 0x20 || c > 0x7E)
        return true;
    auto any = [c](std::string_view chars) { return chars.find(static_cast<char>(c)) != std::string_view::npos; };
    switch (set) {
    case EncodeSet::C0: return false;
    case EncodeSet::Fragment: return any(" \"<>`");
    case EncodeSet::Query: return any(" \"#<>");
    case EncodeSet::SpecialQuery: return any(" \"#<>'");
    case EncodeSet::Path: return any(" \"#<>?`{}");
    case EncodeSet::Userinfo: return any(" \"#<>?`{}/:;=@[\\]^|");
    }
    return false;
}

std::string percent_encode(std::string_view text, EncodeSet set)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (in_set(c, set)) {
            out += '%';
            out += ascii::hex_digit(c >> 4, ascii::Case::upper);
            out += ascii::hex_digit(c & 15, ascii::Case::upper);
        } else {
            out += ch;
        }
    }
    return out;
}

std::string percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present and valid, or the percent sign is copied as it stands: "%41"
        // gives "A", "%4" stays "%4". Decoded characters are not looked at again, so "%2541" gives
        // "%41".
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// ---- hosts ----

bool forbidden_host_char(char c) { return std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17).find(c) != std::string_view::npos; }

// Applied to the decoded name, where a percent sign can only be left from an incomplete or doubled
// escape: "a%25b" decodes to "a%b" and is refused.
bool forbidden_domain_char(char c)
{
    auto u = static_cast<unsigned char>(c);
    return forbidden_host_char(c) || u < 0x20 || c == '%' || u == 0x7F;
}

// One number of an IPv4 host: decimal, octal with a leading 0, or hexadecimal with 0x.
// Values beyond 32 bits are held at 2^32 + 1, which every check refuses.
std::optional<std::uint64_t> ipv4_number(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    unsigned radix = 10;
    // The size test keeps a lone "0" decimal. A bare "0x" has no digits left after the prefix and
    // counts as 0.
    if (text.size() >= 2 && text[0] == '0' && to_lower(text[1]) == 'x') {
        radix = 16;
        text.remove_prefix(2);
    } else if (text.size() >= 2 && text[0] == '0') {
        radix = 8;
        text.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = hex_value(c);
        // hex_value also accepts digits above the radix, so the second test is what refuses the 8
        // in "08" and the letter in "1a".
        if (digit < 0 || static_cast<unsigned>(digit) >= radix)
            return std::nullopt;
        // Holding the value down at every digit, not once at the end, keeps the product far below
        // 64 bits however long the text is.
        value = std::min<std::uint64_t>(value * radix + static_cast<unsigned>(digit), (std::uint64_t(1) << 32) + 1);
    }
    return value;
}

// Empty labels are kept, so the result has at least one part even for empty text and callers may
// use back(): "a." gives "a" and "". The parts are views into text and must not outlive it.
std::vector<std::string_view> split_dots(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        auto dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

// Whether a domain's last label (ignoring one empty label after a final dot) is a
// number, so that the domain must be an IPv4 address.
bool ends_in_number(std::string_view domain)
{
    auto parts = split_dots(domain);
    if (parts.back().empty()) {
        if (parts.size() == 1)
            return false;
        parts.pop_back();
    }
    std::string_view last = parts.back();
    // Digits are enough, even when they form no valid number: "a.08" goes to the IPv4 parser and
    // fails there instead of passing as a name.
    if (!last.empty() && std::all_of(last.begin(), last.end(), is_digit))
        return true;
    return last.size() >= 2 && last[0] == '0' && to_lower(last[1]) == 'x' && ipv4_number(last).has_value();
}

std::expected<std::string, UrlError> parse_ipv4_host(std::string_view domain)
{
    auto parts = split_dots(domain);
    if (parts.back().empty() && parts.size() > 1)
        parts.pop_back();
    if (parts.size() > 4)
        return Failure(UrlError::InvalidIpv4Address);
    std::vector<std::uint64_t> numbers;
    for (auto part : parts) {
        auto n = ipv4_number(part);
        if (!n)
            return Failure(UrlError::InvalidIpv4Address);
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255)
            return Failure(UrlError::InvalidIpv4Address);
    }
    // Each further number takes a byte from the last one: the limit is 2^32 for one number and 2^8
    // for four. There is at least one number here, because the empty last part is dropped only
    // when another remains.
    std::uint64_t last_limit = std::uint64_t(1) << (8 * (5 - numbers.size()));
    if (numbers.back() >= last_limit)
        return Failure(UrlError::InvalidIpv4Address);
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        address += numbers[i] << (8 * (3 - i));
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "."
        + std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// International names to ASCII: UTS 46 without hyphen and DNS length checks, with
// the bidirectional and joiner checks, nontransitional.
std::expected<std::string, UrlError> domain_to_ascii(const std::string& domain)
{
    bool plain = true;
    for (std::size_t i = 0; i < domain.size(); ++i) {
        auto c = static_cast<unsigned char>(domain[i]);
        // Only names that need it go through ICU: those with a non-ASCII byte or a label starting
        // with "xn--" in either case, whose encoded content has to be checked. The size test keeps
        // the reads up to i + 3 inside the name.
        if (c >= 0x80 || ((i == 0 || domain[i - 1] == '.') && domain.size() - i >= 4 && to_lower(domain[i]) == 'x'
                && to_lower(domain[i + 1]) == 'n' && domain[i + 2] == '-' && domain[i + 3] == '-'))
            plain = false;
    }
    if (plain) {
        std::string out = domain;
        for (char& c : out)
            c = to_lower(c);
        return out;
    }
    // Opened once, on the first name that needs it, and shared by later calls. If opening fails
    // the pointer stays null, and such names give IdnaError from then on while plain ASCII names
    // still work.
    static UIDNA* idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto* made = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII
                | UIDNA_NONTRANSITIONAL_TO_UNICODE,
            &status);
        return U_SUCCESS(status) ? made : nullptr;
    }();
    if (!idna || domain.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 4))
        return Failure(UrlError::IdnaError);
    std::string out(domain.size() * 4 + 64, '\0');
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
        static_cast<int32_t>(out.size()), &info, &status);
    constexpr std::uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG
        | UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    // ICU reports in two places: status for a call that failed, such as a buffer that is too
    // small, and info.errors for a name that breaks a rule. Both must be looked at, since a bad
    // name alone leaves status successful.
    if (U_FAILURE(status) || (info.errors & ~ignored) != 0 || length <= 0)
        return Failure(UrlError::IdnaError);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::expected<std::string, UrlError> parse_host(std::string_view input, bool is_special)
{
    // 1. Bracketed IPv6.
    if (input.starts_with('[')) {
        if (!input.ends_with(']') || input.size() < 2)
            return Failure(UrlError::InvalidIpv6Address);
        auto v6 = protocol::parse_ipv6(input.substr(1, input.size() - 2));
        if (!v6)
            return Failure(UrlError::InvalidIpv6Address);
        return "[" + protocol::format_ipv6(*v6) + "]";
    }

    // 2. Non-special: an opaque host.
    if (!is_special) {
        for (char c : input) {
            if (forbidden_host_char(c))
                return Failure(UrlError::InvalidDomainCharacter);
        }
        return percent_encode(input, EncodeSet::C0);
    }

    // 3. A domain: decoded, mapped to ASCII, checked; a number makes it IPv4.
    auto ascii = HV_TRY(domain_to_ascii(percent_decode(input)));
    if (ascii.empty())
        return Failure(UrlError::EmptyHost);
    // The check must follow decoding, or an escape could put a delimiter into the host: "a%2Fb"
    // decodes to "a/b" and is refused here.
    for (char c : ascii) {
        if (forbidden_domain_char(c))
            return Failure(UrlError::InvalidDomainCharacter);
    }
    if (ends_in_number(ascii))
        return parse_ipv4_host(ascii);
    return ascii;
}

// ---- paths ----

bool is_single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }

// Escaped dots count as dots, so "%2E." goes up one level just as ".." does. Lower-casing a copy
// covers both spellings of each escape.
bool is_double_dot(std::string_view s)
{
    if (s == "..")
        return true;
    std::string folded(s);
    for (char& c : folded)
        c = to_lower(c);
    return folded == ".%2e" || folded == "%2e." || folded == "%2e%2e";
}

// Segments of a path that begins after its first slash.
void parse_path(std::string_view text, bool is_special, std::vector<std::string>& path)
{
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '/' && !(is_special && text[end] == '\\'))
            ++end;
        bool last = end == text.size();
        std::string_view segment = text.substr(start, end - start);
        // At the root there is nothing to remove and the segment just disappears. As the last
        // segment it leaves an empty one behind, which writes the final slash: "a/b/.." ends as
        // "a" and "", written "/a/".
        if (is_double_dot(segment)) {
            if (!path.empty())
                path.pop_back();
            if (last)
                path.emplace_back();
        } else if (is_single_dot(segment)) {
            if (last)
                path.emplace_back();
        } else {
            path.push_back(percent_encode(segment, EncodeSet::Path));
        }
        // A text ending in a slash is not finished at that slash; one more round adds an empty
        // last segment, so "a/" keeps its slash when written.
        if (last)
            return;
        start = end + 1;
    }
}

} // namespace

std::string_view url_error_text(UrlError error)
{
    switch (error) {
    case UrlError::EmptyHost: return "empty host";
    case UrlError::IdnaError: return "invalid international domain name";
    case UrlError::InvalidPort: return "invalid port number";
    case UrlError::InvalidIpv4Address: return "invalid IPv4 address";
    case UrlError::InvalidIpv6Address: return "invalid IPv6 address";
    case UrlError::InvalidDomainCharacter: return "invalid domain character";
    case UrlError::RelativeUrlWithoutBase: return "relative URL without a base";
    case UrlError::RelativeUrlWithOpaqueBase: return "relative URL with a cannot-be-a-base base";
    case UrlError::Overflow: return "URLs more than 4 GB are not supported";
    }
    return "";
}

bool Url::is_special() const { return special(scheme) != nullptr; }

std::optional<std::uint16_t> Url::port_or_default() const
{
    if (port)
        return port;
    auto* entry = special(scheme);
    return entry ? entry->port : std::nullopt;
}

// Each segment brings its own leading slash: one empty segment gives "/", while an empty list
// gives an empty text.
std::string Url::pathname() const
{
    if (opaque_path)
        return *opaque_path;
    std::string out;
    for (auto& segment : path)
        out += "/" + segment;
    return out;
}

std::string Url::href() const
{
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty())
                out += ":" + password;
            out += "@";
        }
        out += *host;
        if (port)
            out += ":" + std::to_string(*port);
    } else if (!opaque_path && path.size() > 1 && path.front().empty()) {
        // A path of "" and "x" without a host would be written "//x", and x would be read back as
        // the host. The dot segment prevents that and vanishes again on parsing: "web:/.//x" gives
        // the same two segments.
        out += "/.";
    }
    out += pathname();
    // Presence counts, not content: a query that is set but empty still writes its question mark,
    // and the fragment its hash.
    if (query)
        out += "?" + *query;
    if (fragment)
        out += "#" + *fragment;
    return out;
}

namespace {

// Fragment and query cut off the end of what follows the scheme; both are percent-encoded
// into the URL, by the encode sets of its scheme.
std::string_view split_query_and_fragment(std::string_view rest, Url& url)
{
    // The fragment must be cut off first, because a question mark after the hash belongs to it:
    // "a#b?c" has the fragment "b?c" and no query.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = percent_encode(rest.substr(hash + 1), EncodeSet::Fragment);
        rest = rest.substr(0, hash);
    }
    if (auto question = rest.find('?'); question != std::string_view::npos) {
        url.query = percent_encode(rest.substr(question + 1), url.is_special() ? EncodeSet::SpecialQuery : EncodeSet::Query);
        rest = rest.substr(0, question);
    }
    return rest;
}

bool is_slash(char c, bool is_special) { return c == '/' || (is_special && c == '\\'); }

// Userinfo, host and port of an authority.
std::optional<UrlError> parse_authority(std::string_view authority, Url& url)
{
    const SchemePort* scheme = special(url.scheme);
    bool is_special = scheme != nullptr;

    // 1. Userinfo before the last "@".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        std::string_view userinfo = authority.substr(0, at);
        // The first colon splits, so later ones are part of the password: "a:b:c" gives user "a"
        // and password "b%3Ac". Since the last "@" ends the userinfo, an earlier one is encoded:
        // "a@b@h" gives user "a%40b" and host "h".
        auto split = userinfo.find(':');
        url.username = percent_encode(userinfo.substr(0, split), EncodeSet::Userinfo);
        if (split != std::string_view::npos)
            url.password = percent_encode(userinfo.substr(split + 1), EncodeSet::Userinfo);
        authority = authority.substr(at + 1);
        // Userinfo needs a host after it under every scheme, even those that otherwise allow an
        // empty host.
        if (authority.empty())
            return UrlError::EmptyHost;
    }

    // 2. Host and port, split at a colon outside brackets.
    std::size_t port_colon = std::string_view::npos;
    // Keeps the colons of an IPv6 address from being taken for the port's: "[::1]:8080" is split
    // only at its last colon.
    bool in_brackets = false;
    for (std::size_t i = 0; i < authority.size(); ++i) {
        if (authority[i] == '[')
            in_brackets = true;
        else if (authority[i] == ']')
            in_brackets = false;
        else if (authority[i] == ':' && !in_brackets) {
            port_colon = i;
            break;
        }
    }
    std::string_view host_text = authority.substr(0, port_colon);
    if (host_text.empty() && is_special && url.scheme != "file")
        return UrlError::EmptyHost;
    if (port_colon != std::string_view::npos) {
        std::string_view digits = authority.substr(port_colon + 1);
        std::uint32_t value = 0;
        for (char c : digits) {
            if (!is_digit(c))
                return UrlError::InvalidPort;
            // Testing after each digit keeps value from overflowing on long input. Leading zeros
            // do no harm: "00080" is 80.
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            if (value > 65535)
                return UrlError::InvalidPort;
        }
        // The scheme's default port is left unset, so URLs with and without it come out equal. A
        // colon with no digits also means no port. For "file" the stored port is nullopt, which
        // equals no number.
        if (!digits.empty() && !(scheme && scheme->port == value))
            url.port = static_cast<std::uint16_t>(value);
    }

    // 3. The host itself; a file URL's localhost is its empty host.
    if (host_text.empty()) {
        url.host = "";
    } else {
        auto host = parse_host(host_text, is_special);
        if (!host)
            return host.error();
        url.host = *host == "localhost" && url.scheme == "file" ? "" : *host;
    }
    return std::nullopt;
}

// What follows the scheme of an absolute URL, without its query and fragment: the
// authority (after any slashes for special schemes, after "//" otherwise) and the path,
// or an opaque path for a non-special URL without a slash.
std::optional<UrlError> parse_hierarchy(std::string_view rest, Url& url)
{
    bool is_special = url.is_special();
    auto slash = [&](char c) { return is_slash(c, is_special); };

    // 1. The authority.
    bool has_authority = false;
    if (is_special && url.scheme != "file") {
        while (!rest.empty() && slash(rest.front()))
            rest.remove_prefix(1);
        has_authority = true;
    } else if (rest.size() >= 2 && slash(rest[0]) && slash(rest[1])) {
        rest.remove_prefix(2);
        has_authority = true;
    }
    if (has_authority) {
        std::size_t end = 0;
        while (end < rest.size() && !slash(rest[end]))
            ++end;
        if (auto failure = parse_authority(rest.substr(0, end), url))
            return failure;
        rest = rest.substr(end);
    }
    if (url.scheme == "file" && !url.host)
        url.host = "";

    // 2. The path.
    if (!is_special && !has_authority && !rest.starts_with('/')) {
        url.opaque_path = percent_encode(rest, EncodeSet::C0);
    } else if (rest.empty()) {
        if (is_special)
            url.path.emplace_back();
    } else {
        // parse_path expects its text without the first slash. "file:x" has none to remove and
        // gives the same path as "file:/x".
        if (slash(rest.front()))
            rest.remove_prefix(1);
        parse_path(rest, is_special, url.path);
    }
    return std::nullopt;
}

// A reference without a scheme of its own (or with its base's special scheme), resolved
// against a base whose path is a list of segments.
std::expected<Url, UrlError> resolve_reference(std::string_view reference, const Url& base)
{
    Url url;
    url.scheme = base.scheme;
    bool is_special = url.is_special();
    auto slash = [&](char c) { return is_slash(c, is_special); };

    // 1. Two slashes: a whole authority and path of the base's scheme.
    if (reference.size() >= 2 && slash(reference[0]) && slash(reference[1])) {
        std::string_view rest = split_query_and_fragment(reference, url);
        if (auto failure = parse_hierarchy(rest, url))
            return Failure(*failure);
        return url;
    }

    // 2. Otherwise the base's authority, with a path of its own or the base's.
    std::string_view rest = split_query_and_fragment(reference, url);
    url.username = base.username;
    url.password = base.password;
    url.host = base.host;
    url.port = base.port;
    if (!rest.empty() && slash(rest.front())) {
        parse_path(rest.substr(1), is_special, url.path);
    } else if (!rest.empty()) {
        // The last segment of the base is replaced, not extended: against "/a/b", "x" gives "/a/x"
        // and "../x" gives "/x". A base ending in a slash has an empty last segment, so "/a/" also
        // gives "/a/x".
        url.path = base.path;
        if (!url.path.empty())
            url.path.pop_back();
        parse_path(rest, is_special, url.path);
    } else {
        url.path = base.path;
        // The base's query is kept only if the reference has neither path nor query. A lone "?"
        // sets an empty query and so replaces it. The base's fragment is not carried over.
        if (!url.query)
            url.query = base.query;
    }
    return url;
}

std::expected<Url, UrlError> parse(std::string_view input, const Url* base)
{
    // 1. Size, surrounding controls and spaces, tabs and line breaks.
    if (input.size() > std::numeric_limits<std::uint32_t>::max())
        return Failure(UrlError::Overflow);
    input = ascii::trim(input, is_c0_control_or_space);
    std::string text;
    text.reserve(input.size());
    // Tabs and line breaks are dropped inside the text too, before the scheme is looked for, so a
    // URL broken over two lines reads as one.
    for (char c : input) {
        if (c != '\t' && c != '\n' && c != '\r')
            text += c;
    }

    // 2. The scheme: a letter, then letters, digits, "+", "-" and ".", then a colon.
    std::size_t colon = 0;
    bool has_scheme = !text.empty() && is_alpha(text[0]);
    while (has_scheme && colon < text.size() && text[colon] != ':') {
        char c = text[colon];
        has_scheme = is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.';
        ++colon;
    }
    // The loop also stops at the end of the text, where no colon was found: "abc" has no scheme.
    // When has_scheme holds after this, colon is the index of the colon.
    has_scheme = has_scheme && colon < text.size();

    // 3. Without a scheme the text is a reference to the base; a base with an opaque
    //    path takes a fragment only.
    if (!has_scheme) {
        if (!base)
            return Failure(UrlError::RelativeUrlWithoutBase);
        if (base->opaque_path) {
            // There are no segments to resolve against, so even an empty reference is an error
            // here.
            if (!text.starts_with('#'))
                return Failure(UrlError::RelativeUrlWithOpaqueBase);
            Url url = *base;
            url.fragment = percent_encode(std::string_view(text).substr(1), EncodeSet::Fragment);
            return url;
        }
        return resolve_reference(text, *base);
    }

    // 4. A special scheme that is the base's own leaves the rest relative to the base.
    Url url;
    for (std::size_t i = 0; i < colon; ++i)
        url.scheme += to_lower(text[i]);
    std::string_view rest = std::string_view(text).substr(colon + 1);
    if (base && url.is_special() && base->scheme == url.scheme)
        return resolve_reference(rest, *base);

    // 5. An absolute URL.
    rest = split_query_and_fragment(rest, url);
    if (auto failure = parse_hierarchy(rest, url))
        return Failure(*failure);
    return url;
}

} // namespace

std::expected<Url, UrlError> parse_url(std::string_view input) { return parse(input, nullptr); }

std::expected<Url, UrlError> parse_url(std::string_view input, const Url& base) { return parse(input, &base); }

} // namespace hv::network
