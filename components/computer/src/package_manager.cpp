#include "hv/computer/package_manager.hpp"

#include <algorithm>

#include "hv/base/decimal.hpp"
#include "hv/base/utf8.hpp"
#include "hv/json/record.hpp"

namespace hv::computer {

namespace {

// The pieces of `text` between occurrences of `separator`, empty pieces kept.
std::vector<std::string_view> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string_view> pieces;
    while (true) {
        auto at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return pieces;
        text.remove_prefix(at + separator.size());
    }
}

// The byte length of the Unicode white-space character starting at `at`, or 0. A
// malformed sequence reads as U+FFFD, which is not white space, so its bytes are kept
// as they stand.
std::size_t white_space_at(std::string_view text, std::size_t at)
{
    utf8::Decoded d = utf8::decode(text, at);
    return utf8::is_white_space(d.code_point) ? d.length : 0;
}

// The runs of non-blank characters.
std::vector<std::string_view> split_white_space(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    bool in_token = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t blank = white_space_at(text, at);
        if (blank != 0 && in_token)
            tokens.push_back(text.substr(start, at - start));
        if (blank == 0 && !in_token)
            start = at;
        in_token = blank == 0;
        at += blank == 0 ? 1 : blank;
    }
    if (in_token)
        tokens.push_back(text.substr(start));
    return tokens;
}

// Whether the second components agree, a missing one equal only to a missing one.
bool same_second(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b)
{
    if (a.size() < 2 || b.size() < 2)
        return a.size() < 2 && b.size() < 2;
    return a[1] == b[1];
}

// A pattern such as "1.2.x" against the raw version text, piece by piece up to the
// shorter of the two; "*" and "x" pieces match anything.
bool wildcard_matches(std::string_view version, std::string_view pattern)
{
    auto wanted = split(pattern, ".");
    auto pieces = split(version, ".");
    for (std::size_t i = 0; i < std::min(wanted.size(), pieces.size()); ++i) {
        if (wanted[i] != "*" && wanted[i] != "x" && wanted[i] != pieces[i])
            return false;
    }
    return true;
}

// One token: an operator and the version after it, a wildcard pattern, or a version.
bool token_matches(std::string_view version, std::string_view token)
{
    auto v = version_value(version);
    auto after = [&](std::size_t length) { return version_value(token.substr(length)); };
    if (token.starts_with('~')) {
        auto t = after(1);
        return v >= t && v[0] == t[0] && same_second(v, t);
    }
    if (token.starts_with('^')) {
        auto t = after(1);
        return v >= t && v[0] == t[0] && (v[0] != 0 || same_second(v, t));
    }
    if (token.starts_with(">="))
        return v >= after(2);
    if (token.starts_with("<="))
        return v <= after(2);
    if (token.starts_with('>'))
        return v > after(1);
    if (token.starts_with('='))
        return v == after(1);
    if (token.starts_with('<'))
        return v < after(1);
    if (token.find_first_of("*x") != std::string_view::npos)
        return wildcard_matches(version, token);
    return v == version_value(token);
}

} // namespace

std::vector<std::uint64_t> version_value(std::string_view text)
{
    // 1. Leading lowercase "v"s go.
    while (text.starts_with('v'))
        text.remove_prefix(1);

    // 2.-5. Each dot-separated piece, cut at its first "-", read as a decimal number
    //    (one optional "+"); anything unreadable or out of range reads as 0.
    std::vector<std::uint64_t> value;
    for (auto piece : split(text, "."))
        value.push_back(parse_decimal(piece.substr(0, piece.find('-'))).value_or(0));
    return value;
}

bool version_matches(std::string_view version, std::string_view constraint)
{
    // 1. Blanks around the constraint go; nothing left matches everything.
    constraint = utf8::trim_white_space(constraint);
    if (constraint.empty())
        return true;

    // 2. The words for any version.
    if (constraint == "latest" || constraint == "*")
        return true;

    // 3. Alternatives bind loosest; an empty alternative matches everything.
    if (constraint.find("||") != std::string_view::npos) {
        return std::ranges::any_of(
            split(constraint, "||"), [&](std::string_view piece) { return version_matches(version, piece); });
    }

    // 4. Blank-separated tokens must all match.
    auto tokens = split_white_space(constraint);
    if (tokens.size() >= 2) {
        return std::ranges::all_of(tokens, [&](std::string_view token) { return version_matches(version, token); });
    }

    // 5. One token.
    return token_matches(version, constraint);
}

void PackageManager::register_package(Package package)
{
    // 1.-2. The list of the name, without an entry of the same version text.
    auto& list = catalog[package.name];
    std::erase_if(list, [&](const Package& entry) { return entry.version == package.version; });

    // 3.-4. Appended, then ordered by version value, largest first; ties keep their order.
    list.push_back(std::move(package));
    std::ranges::stable_sort(list, [](const Package& a, const Package& b) {
        return version_value(b.version) < version_value(a.version);
    });
}

HV_JSON_RECORD(Package, "Package",
    field("name", &Package::name),
    field("version", &Package::version),
    field("dependencies", &Package::dependencies).or_default().strict_keys(),
    field("files", &Package::files).or_default().strict_keys(),
    field("executables", &Package::executables).or_default())

HV_JSON_RECORD(PackageReceipt, "PackageReceipt",
    field("version", &PackageReceipt::version),
    field("files", &PackageReceipt::files),
    field("dependencies", &PackageReceipt::dependencies))

HV_JSON_RECORD(PackageManager, "PackageManager",
    field("installed", &PackageManager::installed).strict_keys(),
    field("catalog", &PackageManager::catalog).strict_keys(),
    field("receipts", &PackageManager::receipts).strict_keys())

} // namespace hv::computer
