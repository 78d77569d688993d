// The `s` command: matches found one after the other, the chosen ones replaced, the
// replacement built from its pieces with the case conversions.
#include "hv/commands/sed/machine.hpp"

#include <fmt/format.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/sizes.hpp"

namespace hv::commands::sed {

using namespace command;

namespace {

enum class Conversion : std::uint8_t { none, lower, upper };

// The replacement of one match, built piece by piece through the case state into
// `out`, which may not grow past `limit` bytes.
class Replacement {
public:
    Replacement(std::string& out, std::size_t limit)
        : m_out(out)
        , m_limit(limit)
    {
    }

    // False when the text would take `out` past its limit.
    bool add(std::string_view text)
    {
        if (m_once == Conversion::none && m_lasting == Conversion::none) {
            if (m_out.size() + text.size() > m_limit)
                return false;
            m_out += text;
            return true;
        }
        bool fits = true;
        utf8::for_each(
            text,
            [&](char32_t c, std::size_t) {
                Conversion conversion = m_once != Conversion::none ? m_once : m_lasting;
                m_once = Conversion::none;
                if (!fits)
                    return;
                if (conversion == Conversion::none)
                    utf8::append(m_out, c);
                else
                    m_out += convert_case(c, conversion == Conversion::upper);
                fits = m_out.size() <= m_limit;
            },
            utf8::Replace::each_byte);
        return fits;
    }

    void change(char letter)
    {
        switch (letter) {
        case 'E':
            m_once = m_lasting = Conversion::none;
            break;
        case 'U':
            m_lasting = Conversion::upper;
            break;
        case 'L':
            m_lasting = Conversion::lower;
            break;
        case 'u':
            m_once = Conversion::upper;
            break;
        case 'l':
            m_once = Conversion::lower;
            break;
        }
    }

private:
    std::string& m_out;
    std::size_t m_limit;
    Conversion m_once = Conversion::none;
    Conversion m_lasting = Conversion::none;
};

bool uses_groups(const std::vector<Part>& parts)
{
    for (const auto& part : parts) {
        if (const auto* group = std::get_if<Group>(&part); group != nullptr && group->number != 0)
            return true;
    }
    return false;
}

} // namespace

std::string convert_case(char32_t c, bool upper)
{
    // One character is at most two UTF-16 units, and a full mapping at most three
    // characters.
    UChar source[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, static_cast<UChar32>(c));
    UChar mapped[8];
    UErrorCode status = U_ZERO_ERROR;
    int32_t written = upper ? u_strToUpper(mapped, 8, source, length, "", &status)
                            : u_strToLower(mapped, 8, source, length, "", &status);
    std::string out;
    if (U_FAILURE(status)) {
        utf8::append(out, c);
        return out;
    }
    for (int32_t i = 0; i < written;) {
        UChar32 unit;
        U16_NEXT_UNSAFE(mapped, i, unit);
        utf8::append(out, static_cast<char32_t>(unit));
    }
    return out;
}

std::expected<void, Fail> Machine::substitute(const Substitution& subst)
{
    // 1-2. The expression becomes the last one used; nothing found yet.
    last_regex = subst.regex;
    const std::string& text = pattern;
    std::string result;
    std::size_t position = 0;
    std::uint64_t count = 0;
    bool replaced = false;
    std::optional<std::size_t> previous_end;
    bool groups_wanted = uses_groups(subst.replacement);
    auto too_large = [] {
        return std::unexpected(
            Fail::usage(fmt::format("sed: pattern space too large (this world holds at most {} bytes)", max_file_size)));
    };
    auto copy_character = [&] {
        std::size_t length = utf8::decode(text, position, utf8::Replace::each_byte).length;
        result.append(text, position, length);
        position += length;
    };

    while (true) {
        // 3. The next match from the position (with its groups when the replacement
        // names any).
        Span match;
        std::optional<Groups> groups;
        if (groups_wanted) {
            groups = subst.regex.search(text, position);
            if (!groups)
                break;
            match = *(*groups)[0];
        } else {
            auto found = subst.regex.find(text, position);
            if (!found)
                break;
            match = *found;
        }

        // 4. An empty match right after a match is no match.
        if (match.empty() && previous_end == match.begin) {
            if (match.begin >= text.size())
                break;
            result.append(text, position, match.begin - position);
            position = match.begin;
            copy_character();
            previous_end.reset();
            continue;
        }

        // 5. Counted, and replaced when it is the wanted occurrence (or later, with g).
        ++count;
        bool replace = subst.global ? count >= subst.occurrence : count == subst.occurrence;

        // 6. The text before it, then the replacement or the match itself.
        result.append(text, position, match.begin - position);
        if (replace) {
            Replacement built(result, max_file_size);
            bool fits = true;
            for (const auto& part : subst.replacement) {
                if (const auto* literal = std::get_if<Literal>(&part)) {
                    fits = built.add(literal->text);
                } else if (std::holds_alternative<Whole>(part)) {
                    fits = built.add(std::string_view(text).substr(match.begin, match.size()));
                } else if (const auto* group = std::get_if<Group>(&part)) {
                    std::optional<Span> span;
                    if (group->number == 0)
                        span = match;
                    else if (group->number < groups->size())
                        span = (*groups)[group->number];
                    if (span)
                        fits = built.add(std::string_view(text).substr(span->begin, span->size()));
                } else {
                    built.change(std::get<CaseChange>(part).letter);
                }
                if (!fits)
                    return too_large();
            }
            replaced = true;
        } else {
            result.append(text, match.begin, match.size());
        }

        // 7. On past the match; past one more character after an empty one.
        position = match.end;
        if (match.empty()) {
            if (position >= text.size())
                break;
            copy_character();
        }

        // 8. Without g, one replacement is all.
        if (replaced && !subst.global)
            break;
        previous_end = match.end;
    }

    // 9. Nothing replaced: nothing changes.
    if (!replaced)
        return {};

    // 10. The new pattern space, then the p and w flags.
    if (result.size() + (text.size() - position) > max_file_size)
        return too_large();
    result.append(text, position, std::string::npos);
    pattern = std::move(result);
    substituted = true;
    if (subst.print) {
        HV_TRY(write(pattern));
        HV_TRY(write("\n"));
    }
    if (subst.write_to)
        HV_TRY(write_out(*subst.write_to, pattern + "\n"));
    return {};
}

} // namespace hv::commands::sed
