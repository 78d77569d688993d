/*
 * Turns a comma-separated font family list, as in CSS, into one built-in typeface. The list is cut
 * into raw names first, then each name in turn is normalised and compared with the built-in family
 * names and after those with the alias table. The first name that matches decides, so later names
 * count only when the earlier ones are unknown. A list without a known name gives arimo, so
 * callers get a typeface for any input.
 */
#include "hv/text/metrics/family.hpp"

#include <string>
#include <vector>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "hv/base/utf8.hpp"

namespace hv::text::metrics {

namespace {

// The name is compared byte for byte with a normalised name, so an entry with a capital letter or
// a double space would never match.
struct Alias {
    std::string_view name;
    Typeface typeface;
};

// Well-known system and generic family names, lowercase, and the typeface each lands on.
constexpr Alias aliases[] = {
    {"arial", Typeface::arimo}, {"helvetica", Typeface::arimo}, {"helvetica neue", Typeface::arimo},
    {"-apple-system", Typeface::arimo}, {"blinkmacsystemfont", Typeface::arimo}, {"segoe ui", Typeface::arimo},
    {"liberation sans", Typeface::arimo}, {"nimbus sans", Typeface::arimo}, {"verdana", Typeface::arimo},
    {"tahoma", Typeface::arimo}, {"sans-serif", Typeface::arimo}, {"system-ui", Typeface::arimo},
    {"ui-sans-serif", Typeface::arimo}, {"ui-rounded", Typeface::arimo},
    {"times", Typeface::tinos}, {"times new roman", Typeface::tinos}, {"liberation serif", Typeface::tinos},
    {"nimbus roman", Typeface::tinos}, {"serif", Typeface::tinos}, {"ui-serif", Typeface::tinos},
    {"courier", Typeface::cousine}, {"courier new", Typeface::cousine}, {"liberation mono", Typeface::cousine},
    {"monospace", Typeface::cousine},
    {"menlo", Typeface::jetbrains_mono}, {"monaco", Typeface::jetbrains_mono}, {"consolas", Typeface::jetbrains_mono},
    {"sf mono", Typeface::jetbrains_mono}, {"cascadia code", Typeface::jetbrains_mono},
    {"cascadia mono", Typeface::jetbrains_mono}, {"fira code", Typeface::jetbrains_mono},
    {"fira mono", Typeface::jetbrains_mono}, {"source code pro", Typeface::jetbrains_mono},
    {"roboto mono", Typeface::jetbrains_mono}, {"ubuntu mono", Typeface::jetbrains_mono},
    {"ui-monospace", Typeface::jetbrains_mono},
    {"georgia", Typeface::gelasio}, {"cursive", Typeface::gelasio},
    {"calibri", Typeface::carlito},
    {"cambria", Typeface::caladea},
    {"bitstream vera sans", Typeface::deja_vu}, {"math", Typeface::deja_vu}, {"emoji", Typeface::deja_vu},
    {"bitstream vera sans mono", Typeface::mono},
    {"source sans pro", Typeface::source_sans},
    {"source serif pro", Typeface::source_serif},
    {"playfair", Typeface::playfair}, {"fantasy", Typeface::playfair},
    {"ubuntu sans", Typeface::ubuntu},
};
static_assert(std::size(aliases) == 49);

// Step 1: the names of the list, quotes removed; an open quote at the end still ends a name.
std::vector<std::string> split_names(std::string_view list)
{
    // Starting with one empty name keeps back() valid from the first character on; an empty list
    // yields that one empty name.
    std::vector<std::string> names(1);
    char quote = 0;
    for (char ch : list) {
        if (quote != 0) {
            if (ch == quote)
                quote = 0;
            else
                names.back().push_back(ch);
        } else if (ch == '"' || ch == '\'') {
            // Inside quotes a comma or the other kind of quote is ordinary text: "A, B" in double
            // quotes stays one name.
            quote = ch;
        } else if (ch == ',') {
            // Doubled or trailing commas leave empty names here, which resolve_family skips.
            names.emplace_back();
        } else {
            names.back().push_back(ch);
        }
    }
    return names;
}

// Step 2: white-space runs become single spaces, the ends are trimmed, and the name is
// lowercased with full Unicode case mapping.
std::string normalise(std::string_view name)
{
    std::string joined;
    bool pending_space = false;
    utf8::for_each(name, [&](char32_t c, std::size_t offset) {
        if (utf8::is_white_space(c)) {
            // Only noted here and written before the next visible character, so white space at
            // either end disappears: "  Segoe \t UI " becomes "Segoe UI".
            pending_space = !joined.empty();
            return;
        }
        if (pending_space)
            joined.push_back(' ');
        pending_space = false;
        joined.append(name.substr(offset, utf8::decode(name, offset, utf8::Replace::each_byte).length));
    }, utf8::Replace::each_byte);
    std::string lower;
    // The root locale keeps the result independent of the user's language; Turkish rules would map
    // "I" to a dotless i and miss aliases such as "arial".
    icu::UnicodeString::fromUTF8(joined).toLower(icu::Locale::getRoot()).toUTF8String(lower);
    return lower;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    // Equal sizes also keep b[i] within range in the loop below.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

Typeface resolve_family(std::string_view list)
{
    for (const std::string& raw : split_names(list)) {
        std::string name = normalise(raw);
        if (name.empty())
            continue;

        // 3.1 A built-in family name.
        for (std::size_t i = 0; i < typeface_count; ++i) {
            // Relies on the enumerators running from 0 to typeface_count - 1 without gaps.
            auto typeface = static_cast<Typeface>(i);
            if (equals_ignoring_ascii_case(name, family_name(typeface)))
                return typeface;
        }

        // 3.2 An alias.
        for (const Alias& alias : aliases) {
            // Reached only when no built-in family has this name, so an alias cannot override one.
            // For "Foo, 'Courier New', Arial", "foo" matches nothing and "courier new" returns
            // cousine before Arial is looked at.
            if (alias.name == name)
                return alias.typeface;
        }
    }

    // 4. Nothing matched.
    return Typeface::arimo;
}

} // namespace hv::text::metrics
