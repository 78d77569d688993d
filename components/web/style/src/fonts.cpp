/*
 * Reads @font-face declarations into a FontFace record, writes family names as CSS text and picks
 * the typeface for a list of families. font_face gives each declaration its own parser and fills
 * one record, which is returned only if a family name was read. resolve_family_in has two paths:
 * without metric-compatible fonts it serializes the list and passes that text to the metrics
 * resolver, otherwise it looks up each normalized name in its own table. No state is kept between
 * calls.
 */
#include "hv/web/style/fonts.hpp"

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/text/metrics/family.hpp"
#include "hv/web/css/token.hpp"
#include "hv/web/values/font.hpp"
#include "hv/web/values/keywords.hpp"

namespace hv::web::style::fonts {

namespace {

// Entries must stay in lower case, because serialize_family compares them with a lower-cased name.
constexpr std::string_view generic_families[] = { "serif", "sans-serif", "monospace", "cursive", "fantasy", "system-ui", "ui-serif",
    "ui-sans-serif", "ui-monospace", "ui-rounded", "math", "emoji", "fangsong" };

// Bytes from 0x80 up count as name characters, so a multi-byte UTF-8 letter passes byte by byte
// without decoding.
bool is_name_start(unsigned char c) { return ascii::is_alpha(static_cast<char>(c)) || c == '_' || c >= 0x80; }
bool is_name_char(unsigned char c) { return is_name_start(c) || ascii::is_digit(static_cast<char>(c)) || c == '-'; }

// Whether the name can be written bare as one identifier.
bool is_identifier_shaped(std::string_view name)
{
    // The name must not be empty, since byte 0 is read at once; serialize_family tests that first.
    // The unsigned cast keeps bytes from 0x80 up from turning negative.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(name[i]); };
    std::size_t i = 0;
    if (byte(0) == '-') {
        // A lone hyphen, or a hyphen before a digit as in "-1a", does not start an identifier,
        // while "-a" and "--a" go on to the loop.
        if (name.size() == 1 || ascii::is_digit(name[1]))
            return false;
        i = 1;
    } else if (!is_name_start(byte(0))) {
        return false;
    }
    for (; i < name.size(); ++i)
        if (!is_name_char(byte(i)))
            return false;
    return true;
}

bool is_unicode_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The name split at whitespace, rejoined with single spaces and lower-cased. The table
// below is ASCII and no non-ASCII letter lower-cases to an ASCII letter it holds, so
// ASCII lower-casing decides the same matches.
std::string normalized(std::string_view name)
{
    std::string out;
    bool pending_space = false;
    utf8::for_each(name, [&](char32_t c, std::size_t) {
        if (is_unicode_space(c)) {
            // Whitespace is only noted here and written before the next visible character, so
            // leading and trailing runs vanish: "  Times \t New Roman " becomes "times new roman".
            pending_space = !out.empty();
            return;
        }
        if (pending_space)
            out += ' ';
        pending_space = false;
        utf8::append(out, c);
    });
    return ascii::to_lower(out);
}

// One src entry: a URL (hints up to the next comma skipped) or local() with a name.
std::optional<std::string> source_entry(values::Parser& p)
{
    std::size_t start = p.position();
    if (auto url = p.expect_url()) {
        // Stops in front of the comma, which the loop in font_face consumes as the separator
        // between entries.
        while (p.peek() && !p.peek()->is(css::TokenKind::Comma))
            p.next();
        return url;
    }
    const css::ComponentValue* v = p.next_non_whitespace();
    const auto* f = v ? v->if_function() : nullptr;
    if (f && ascii::equal_ignoring_case(f->name, "local")) {
        // The argument gets its own parser, and a quoted name is tried before an unquoted one. The
        // "local:" prefix tells such entries from URLs in the one list of sources.
        values::Parser args(f->value);
        if (const css::Token* s = args.expect_token(css::TokenKind::String))
            return "local:" + s->text;
        if (auto name = values::parse::family_name(args))
            return "local:" + *name;
    }
    // A failed entry puts the parser back where it started, so nothing is half consumed.
    p.restore(start);
    return std::nullopt;
}

} // namespace

std::optional<FontFace> font_face(std::span<const css::Declaration> declarations)
{
    using values::FontWeightSpec;
    std::optional<std::string> family;
    FontFace face;
    for (const css::Declaration& d : declarations) {
        values::Parser p(d.value);
        if (d.name == "src") {
            // Entries separated by commas, up to the first that cannot be read.
            auto entry = source_entry(p);
            // Entries read before a bad one are kept: "url(a), bogus, url(b)" leaves only the
            // first URL.
            while (entry) {
                face.sources.push_back(std::move(*entry));
                entry = p.expect_token(css::TokenKind::Comma) ? source_entry(p) : std::nullopt;
            }
        } else if (d.name == "font-family") {
            family = values::parse::family_name(p);
        } else if (d.name == "font-weight") {
            // A single weight fills both ends of the range: "400" gives 400 to 400, "100 900"
            // gives 100 to 900. When the first value is not absolute, the range is left untouched.
            auto first = values::parse::font_weight_spec(p);
            if (first && first->kind == FontWeightSpec::Kind::Absolute) {
                auto second = values::parse::font_weight_spec(p);
                face.weight_min = first->weight;
                face.weight_max = second && second->kind == FontWeightSpec::Kind::Absolute ? second->weight : first->weight;
            }
        } else if (d.name == "font-style") {
            if (auto keyword = values::parse::font_style_keyword(p))
                face.style = static_cast<std::uint8_t>(*keyword);
        }
    }
    // Without a readable family name there is no record, and collect_at_rules then adds no face.
    if (!family)
        return std::nullopt;
    face.family = std::move(*family);
    // The whole declaration list is copied, including descriptors that are not interpreted above.
    face.declarations.assign(declarations.begin(), declarations.end());
    return face;
}

std::string serialize_family(std::string_view name)
{
    // 1. Generic keywords as written; identifier-shaped names without a space bare.
    std::string lower = ascii::to_lower(name);
    // The lower-cased copy serves only the comparison; the result keeps the caller's spelling, so
    // "Serif" stays "Serif".
    for (std::string_view generic : generic_families)
        if (lower == generic)
            return std::string(name);
    // "Arial" is written bare, while "Times New Roman" and "3270" fall through to quoting. The
    // test for an empty name has to precede is_identifier_shaped.
    if (!name.empty() && name.find(' ') == std::string_view::npos && is_identifier_shaped(name))
        return std::string(name);

    // 2. Anything else quoted.
    return css::serialize_string(name);
}

std::string serialize_family_list(std::span<const std::string> names)
{
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty())
            out += ", ";
        out += serialize_family(name);
    }
    return out;
}

text::Typeface resolve_family_in(std::span<const std::string> names, bool metric_compatible)
{
    using text::Typeface;
    if (!metric_compatible)
        return text::metrics::resolve_family(serialize_family_list(names));
    // Keys are compared exactly with the output of normalized, so each must be lower case with
    // single spaces between words.
    static constexpr std::pair<std::string_view, Typeface> table[] = { { "arial", Typeface::arimo }, { "arimo", Typeface::arimo },
        { "helvetica", Typeface::arimo }, { "system-ui", Typeface::arimo }, { "sans-serif", Typeface::arimo },
        { "ui-sans-serif", Typeface::arimo }, { "nimbus sans", Typeface::arimo }, { "liberation sans", Typeface::arimo },
        { "serif", Typeface::tinos }, { "times", Typeface::tinos }, { "tinos", Typeface::tinos }, { "times new roman", Typeface::tinos },
        { "nimbus roman", Typeface::tinos }, { "liberation serif", Typeface::tinos }, { "courier", Typeface::cousine },
        { "cousine", Typeface::cousine }, { "courier new", Typeface::cousine }, { "monospace", Typeface::cousine },
        { "liberation mono", Typeface::cousine }, { "consolas", Typeface::mono }, { "dejavu sans mono", Typeface::mono },
        { "bitstream vera sans mono", Typeface::mono }, { "dejavu sans", Typeface::deja_vu },
        { "bitstream vera sans", Typeface::deja_vu } };
    // The order of the list decides, not that of the table: "Foo", "Courier New", "Arial" resolves
    // to cousine, as "foo" is not in the table.
    for (const std::string& name : names) {
        std::string key = normalized(name);
        for (auto [known, typeface] : table)
            if (key == known)
                return typeface;
    }
    // An empty list, or one without a known name, ends here too.
    return Typeface::arimo;
}

} // namespace hv::web::style::fonts
