#include "hv/command/pattern.hpp"

#include <algorithm>
#include <set>

#include "hv/base/utf8.hpp"
#include "hv/computer/computer.hpp"

namespace hv::command {

using namespace computer;

namespace {

// The bracket class opening at `open`: whether it matches `c`, and the index just
// past its closing "]"; `end` stays 0 when the class never closes.
struct ClassMatch {
    bool matches = false;
    std::size_t end = 0;
};

ClassMatch match_class(std::u32string_view pattern, std::size_t open, char32_t c)
{
    std::size_t i = open + 1;
    bool negated = i < pattern.size() && (pattern[i] == U'!' || pattern[i] == U'^');
    if (negated)
        ++i;
    std::size_t first = i;
    bool found = false;
    while (i < pattern.size()) {
        char32_t member = pattern[i];
        // A "]" ends the class except in the first member position.
        if (member == U']' && i > first)
            return { found != negated, i + 1 };
        // "x-y" is a range when "y" exists and is not the closing "]".
        if (i + 2 < pattern.size() && pattern[i + 1] == U'-' && pattern[i + 2] != U']') {
            if (c >= member && c <= pattern[i + 2])
                found = true;
            i += 3;
            continue;
        }
        if (member == c)
            found = true;
        ++i;
    }
    return { false, 0 };
}

// Whether a component needs matching against directory entries.
bool has_wildcard(std::string_view text) { return text.find_first_of("*?[") != std::string_view::npos; }

} // namespace

bool wildcard(std::string_view pattern_text, std::string_view text_text)
{
    std::u32string pattern = utf8::to_u32(pattern_text, utf8::Replace::each_byte);
    std::u32string text = utf8::to_u32(text_text, utf8::Replace::each_byte);
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::u32string::npos; // pattern index of the last "*"
    std::size_t star_end = 0;                // text index where its match ends

    // 1. Match while text remains, backtracking to the last star on a mismatch.
    while (t < text.size()) {
        if (p < pattern.size()) {
            char32_t c = pattern[p];
            if (c == U'*') {
                star = p++;
                star_end = t;
                continue;
            }
            if (c == U'?') {
                ++p, ++t;
                continue;
            }
            if (c == U'[') {
                ClassMatch klass = match_class(pattern, p, text[t]);
                if (klass.end == 0) {
                    if (text[t] == U'[') {
                        ++p, ++t;
                        continue;
                    }
                } else if (klass.matches) {
                    p = klass.end, ++t;
                    continue;
                }
            } else if (c == text[t]) {
                ++p, ++t;
                continue;
            }
        }
        if (star == std::u32string::npos)
            return false;
        p = star + 1;
        t = ++star_end;
    }

    // 2. The text is used up: only stars may be left.
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> glob_paths(const Computer& computer, std::string_view pattern)
{
    // 1. The absolute, normalised pattern's components.
    std::string absolute = normalize_path(computer.cwd, pattern);
    std::vector<std::string> components;
    for (std::size_t start = 0; start <= absolute.size();) {
        std::size_t slash = absolute.find('/', start);
        if (slash == std::string::npos)
            slash = absolute.size();
        if (slash > start)
            components.push_back(absolute.substr(start, slash - start));
        start = slash + 1;
    }

    // 2-3. Candidates grow one component at a time.
    std::vector<std::string> candidates { std::string() };
    for (const auto& component : components) {
        std::vector<std::string> next;
        if (!has_wildcard(component)) {
            for (auto& candidate : candidates)
                next.push_back(candidate + "/" + component);
            candidates = std::move(next);
            continue;
        }
        for (const auto& candidate : candidates) {
            std::string directory = candidate.empty() ? std::string("/") : candidate;
            if (!computer.vfs.check_access(directory, computer.user, true, false, true))
                continue;
            auto names = computer.vfs.list(directory);
            if (!names)
                continue;
            std::sort(names->begin(), names->end());
            for (const auto& name : *names) {
                if (name.starts_with('.') && !component.starts_with('.'))
                    continue;
                if (wildcard(component, name))
                    next.push_back(candidate + "/" + name);
            }
        }
        candidates = std::move(next);
    }

    // 4. Only paths that exist; a dangling symbolic link counts.
    std::vector<std::string> found;
    for (auto& candidate : candidates) {
        std::string path = candidate.empty() ? std::string("/") : candidate;
        if (computer.vfs.metadata(path, false))
            found.push_back(std::move(path));
    }

    // 5. Relative patterns give paths relative to the working directory.
    if (pattern.starts_with('/'))
        return found;
    std::string prefix = computer.cwd;
    while (prefix.ends_with('/'))
        prefix.pop_back();
    prefix.push_back('/');
    for (auto& path : found) {
        if (path.starts_with(prefix))
            path.erase(0, prefix.size());
    }
    return found;
}

namespace {

std::vector<WalkEntry> walk(const Computer& computer, std::string_view start, bool check_read)
{
    // 1. The start without trailing slashes ("/" when nothing is left).
    std::string root(start);
    while (root.ends_with('/'))
        root.pop_back();
    if (root.empty())
        root.push_back('/');
    std::vector<std::string> stack { root };
    std::set<std::string> visited;
    std::vector<WalkEntry> result;

    // 2. Depth first with an explicit stack, so deep trees do not recurse.
    while (!stack.empty()) {
        std::string path = std::move(stack.back());
        stack.pop_back();
        auto metadata = computer.vfs.metadata(path, false);
        if (!metadata)
            continue;
        if (!visited.insert(path).second)
            continue;
        if (!metadata->is_dir) {
            result.push_back({ path, metadata->size, false });
            continue;
        }
        result.push_back({ path, 4096, true });
        if (check_read && !computer.vfs.check_access(path, computer.user, true, false, true))
            continue;
        auto names = computer.vfs.list(path);
        if (!names)
            continue;
        std::string base = path;
        while (base.ends_with('/'))
            base.pop_back();
        for (const auto& name : *names)
            stack.push_back(base + "/" + name);
    }

    // 3. Sorted by path (byte order).
    std::sort(result.begin(), result.end(), [](const WalkEntry& a, const WalkEntry& b) {
        if (a.path != b.path)
            return a.path < b.path;
        if (a.size != b.size)
            return a.size < b.size;
        return a.is_dir < b.is_dir;
    });
    return result;
}

} // namespace

std::vector<WalkEntry> walk_tree(const Computer& computer, std::string_view path) { return walk(computer, path, false); }

std::vector<WalkEntry> walk_tree_readable(const Computer& computer, std::string_view path)
{
    return walk(computer, path, true);
}

} // namespace hv::command
