/*
 * Works on paths purely as text and never asks whether anything exists. normalize_path produces
 * the absolute form, with single slashes and no "." or "..", that path_components and
 * path_directory take as input, and join_path adds one more name to a directory. Comparison of
 * names is separate: names_match compares the keys that name_key builds, so both follow the same
 * folding rule.
 */
#include "hv/computer/path.hpp"

#include <unicode/unistr.h>
#include <unicode/locid.h>

#include "hv/base/ascii.hpp"

namespace hv::computer {

// With base "/home/a", the path "..\b" becomes "/home/a/../b" and then "/home/b". A drive path
// such as "C:\x" ignores the base and gives "/C:/x".
std::string normalize_path(std::string_view base, std::string_view path)
{
    // 1. Backslashes of the path (not of the base) separate components too.
    std::string own(path);
    for (char& c : own) {
        if (c == '\\')
            c = '/';
    }

    // 2. An absolute path (leading "/" or a drive letter "X:") stands alone; a
    //    relative one is joined to the base.
    bool absolute = (!own.empty() && own[0] == '/') || (own.size() >= 2 && own[1] == ':');
    std::string joined = absolute ? own : std::string(base) + "/" + own;

    // 3. Drop empty and "." components; ".." removes the one before it.
    std::vector<std::string_view> kept;
    // The kept components are views into `joined`, so that string must stay alive and unchanged
    // until the result is built.
    std::string_view rest = joined;
    while (!rest.empty()) {
        auto slash = rest.find('/');
        auto component = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view {} : rest.substr(slash + 1);
        if (component.empty() || component == ".")
            continue;
        // At the root there is nothing to remove, so "/../a" gives "/a".
        if (component == "..") {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(component);
    }

    // 4. "/" followed by the kept components.
    if (kept.empty())
        return "/";
    std::string result;
    for (auto component : kept) {
        result += '/';
        result += component;
    }
    return result;
}

std::vector<std::string_view> path_components(std::string_view normalized)
{
    std::vector<std::string_view> components;
    while (!normalized.empty()) {
        auto slash = normalized.find('/');
        auto component = normalized.substr(0, slash);
        normalized = slash == std::string_view::npos ? std::string_view {} : normalized.substr(slash + 1);
        if (!component.empty())
            components.push_back(component);
    }
    return components;
}

// "/a/b" gives "/a", while "/a" and "/" both give "/". Apart from that literal, the result is a
// view into the argument and lives no longer than its text.
std::string_view path_directory(std::string_view normalized)
{
    auto slash = normalized.rfind('/');
    if (slash == std::string_view::npos || slash == 0)
        return "/";
    return normalized.substr(0, slash);
}

std::string join_path(std::string_view directory, std::string_view name)
{
    std::string joined(directory);
    if (joined.empty() || joined.back() != '/')
        joined += '/';
    joined += name;
    return joined;
}

static bool is_ascii(std::string_view text)
{
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

std::string name_key(bool case_sensitive, std::string_view name)
{
    if (case_sensitive)
        return std::string(name);
    // Pure ASCII names take the short way and skip the conversion to UTF-16 and back.
    if (is_ascii(name)) {
        return ascii::to_lower(name);
    }
    // The full, locale-independent lowercase mapping of the whole text.
    auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size())));
    text.toLower(icu::Locale::getRoot());
    std::string lower;
    text.toUTF8String(lower);
    return lower;
}

bool names_match(bool case_sensitive, std::string_view a, std::string_view b)
{
    if (case_sensitive)
        return a == b;
    return name_key(false, a) == name_key(false, b);
}

} // namespace hv::computer
