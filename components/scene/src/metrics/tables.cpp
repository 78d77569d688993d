#include "hv/scene/metrics/tables.hpp"

#include <algorithm>

#include "hv/base/assert.hpp"
#include "metrics/table_data.hpp"
#include "text/utf8.hpp"

namespace hv::scene::metrics {

namespace {

constexpr char32_t tab = 0x09;
constexpr char32_t space = 0x20;
constexpr char32_t carriage_return = 0x0D;

const data::Family& family(Typeface typeface)
{
    static constexpr const data::Family* families[typeface_count] = {
        &data::deja_vu, &data::inter, &data::open_sans, &data::ubuntu, &data::roboto, &data::mono,
        &data::arimo, &data::tinos, &data::cousine, &data::gelasio, &data::carlito, &data::caladea,
        &data::lato, &data::source_sans, &data::source_serif, &data::poppins, &data::montserrat,
        &data::playfair, &data::jetbrains_mono,
    };
    auto index = static_cast<std::size_t>(typeface);
    HV_ASSERT(index < typeface_count, "typeface out of range");
    return *families[index];
}

bool is_web(Typeface typeface) { return static_cast<unsigned>(typeface) >= static_cast<unsigned>(Typeface::arimo); }

// The face slot that serves (bold, italic): the wanted one; for a web family without
// it, the bold-only slot, then the italic-only slot, then regular.
[[gnu::always_inline]] inline const data::Face& face_slot(Typeface typeface, bool bold, bool italic)
{
    const data::Family& f = family(typeface);
    if (typeface == Typeface::mono)
        return f.faces[0];
    unsigned wanted = (bold ? 1u : 0u) + (italic ? 2u : 0u);
    if (!is_web(typeface))
        return f.faces[wanted];
    for (unsigned slot : {wanted, bold ? 1u : 0u, italic ? 2u : 0u, 0u}) {
        if (f.faces[slot].units_per_em != 0)
            return f.faces[slot];
    }
    HV_UNREACHABLE("every web family has a regular face");
}

AdvanceTable to_table(const data::Face& face)
{
    HV_ASSERT(face.units_per_em != 0, "a face table has units per em");
    return AdvanceTable{face.advances, face.units_per_em};
}

// The advance of `c` in the face's table in font units, or -1 when it is not there.
[[gnu::always_inline]] inline std::int32_t find_advance(const data::Face& face, char32_t c)
{
    // Every table starts with printable ASCII in order, so those are found by index.
    if (c >= 0x20 && c <= 0x7E && c - 0x20 < face.advances.size() && face.advances[c - 0x20].code_point == c)
        return face.advances[c - 0x20].advance;
    auto it = std::lower_bound(face.advances.begin(), face.advances.end(), c,
                               [](const data::Advance& e, char32_t key) { return e.code_point < key; });
    if (it == face.advances.end() || it->code_point != c)
        return -1;
    return it->advance;
}

// Where a character was found: the table's typeface and variant, the face slot that
// holds it and its advance there in font units.
struct Found {
    Typeface typeface = Typeface::deja_vu;
    bool italic = false;
    const data::Face* face = nullptr; // none when no table holds the character
    std::int32_t units = 0;

    explicit operator bool() const { return face != nullptr; }
};

// The face choice of `table_face`, keeping what was found so that callers need not
// search again.
// The tables a style searches, chosen once per call: per variant (italic, upright), the
// typeface's own face slot and DejaVu Sans's.
struct Searched {
    Typeface typeface;
    int first_pass; // 0 when the italic variant is tried first, 1 for upright alone
    const data::Face* own[2];
    const data::Face* fallback[2];

    Searched(Typeface typeface_, const Style& style)
        : typeface(typeface_)
        , first_pass(style.italic ? 0 : 1)
        , own{&face_slot(typeface_, style.bold, true), &face_slot(typeface_, style.bold, false)}
        , fallback{&face_slot(Typeface::deja_vu, style.bold, true), &face_slot(Typeface::deja_vu, style.bold, false)}
    {
    }

    [[gnu::always_inline]] Found find(char32_t c) const
    {
        // 1. Italic before upright for an italic style, upright alone otherwise.
        for (int pass = first_pass; pass < 2; ++pass) {
            const bool italic = pass == 0;

            // 2. The typeface's own table of that variant, then DejaVu Sans's.
            if (std::int32_t units = find_advance(*own[pass], c); units >= 0)
                return Found{typeface, italic, own[pass], units};
            if (std::int32_t units = find_advance(*fallback[pass], c); units >= 0)
                return Found{Typeface::deja_vu, italic, fallback[pass], units};
        }

        // 3. No table holds it.
        return Found{};
    }
};

Found lookup(Typeface typeface, const Style& style, char32_t c) { return Searched(typeface, style).find(c); }

// Scales font units to 1/64 px, rounding half up (toward plus infinity on ties, for
// negative values too): floor((size * 64 * value + floor(upem / 2)) / upem).
template<std::int64_t D>
std::int64_t floor_div_by(std::int64_t n)
{
    std::int64_t q = n / D;
    return (n % D != 0 && n < 0) ? q - 1 : q;
}

// Division rounding toward minus infinity. The units per em of the tables (2048, 1000,
// 2000) get constant divisors, which compile to a shift or a multiplication: a general
// 64-bit division would cost more than the rest of a character's measurement.
[[gnu::always_inline]] inline std::int64_t floor_div(std::int64_t n, std::uint32_t d)
{
    switch (d) {
    case 2048: return n >> 11; // arithmetic shift: floor for negative values too
    case 1000: return floor_div_by<1000>(n);
    case 2000: return floor_div_by<2000>(n);
    default: {
        std::int64_t q = n / d;
        return (n % d != 0 && n < 0) ? q - 1 : q;
    }
    }
}

[[gnu::always_inline]] inline std::int64_t scale_half_up(std::int64_t value, std::uint16_t size,
                                                        std::uint32_t units_per_em)
{
    return floor_div(static_cast<std::int64_t>(size) * 64 * value + units_per_em / 2, units_per_em);
}

std::int64_t mono_cell(std::uint16_t size)
{
    std::int64_t s = std::max<std::int64_t>(size, 1);
    return (3 * s + 4) / 5 * 64;
}

std::int64_t default_advance(std::uint16_t size) { return 192 * static_cast<std::int64_t>(size) / 5; }

// Steps 2 and 3 of the advance for a character already looked up (no tab handling).
// The measured width, or -1 when no table holds the character.
[[gnu::always_inline]] inline std::int64_t measured(Typeface typeface, const Found& found, std::uint16_t size)
{
    if (!found)
        return -1;
    if (typeface == Typeface::mono)
        return mono_cell(size);
    return scale_half_up(found.units, size, found.face->units_per_em);
}

// The kerning adjustment between two looked-up characters, when the rule allows one.
std::optional<KernUnits> kern_found(Typeface typeface, char32_t first, const Found& a, char32_t second,
                                    const Found& b)
{
    // 1. Web families only, and characters of the 16-bit range.
    if (!is_web(typeface) || first > 0xFFFF || second > 0xFFFF)
        return std::nullopt;

    // 2. Both characters from the typeface's own table of the same variant.
    if (!a || !b || a.typeface != typeface || b.typeface != typeface || a.italic != b.italic)
        return std::nullopt;

    // 3. The pair in the kerning table of the face slot that serves that variant (the
    //    slot both were found in).
    const data::Face& face = *a.face;
    if (first < 0x80 && !((face.kern_ascii[first / 64] >> (first % 64)) & 1))
        return std::nullopt;
    auto first_it = std::lower_bound(face.kern_firsts.begin(), face.kern_firsts.end(), first,
                                     [](const data::KernFirst& e, char32_t key) { return e.code_point < key; });
    if (first_it == face.kern_firsts.end() || first_it->code_point != first)
        return std::nullopt;
    std::size_t begin = first_it->start;
    std::size_t end = std::next(first_it) == face.kern_firsts.end() ? face.kern_seconds.size() : std::next(first_it)->start;
    auto run = face.kern_seconds.subspan(begin, end - begin);
    auto second_it = std::lower_bound(run.begin(), run.end(), static_cast<std::uint16_t>(second));
    if (second_it == run.end() || *second_it != second)
        return std::nullopt;
    return KernUnits{face.kern_values[begin + static_cast<std::size_t>(second_it - run.begin())], face.units_per_em};
}

std::int64_t scaled_kern(const std::optional<KernUnits>& k, std::uint16_t size)
{
    return k ? scale_half_up(k->adjustment, size, k->units_per_em) : 0;
}

} // namespace

std::optional<std::uint16_t> AdvanceTable::find(char32_t c) const
{
    auto it = std::lower_bound(entries.begin(), entries.end(), c,
                               [](const AdvanceEntry& e, char32_t key) { return e.code_point < key; });
    if (it == entries.end() || it->code_point != c)
        return std::nullopt;
    return it->advance;
}

AdvanceTable table(Typeface typeface, bool bold, bool italic)
{
    return to_table(face_slot(typeface, bold, italic));
}

std::optional<TableFace> table_face(Typeface typeface, const Style& style, char32_t c)
{
    Found found = lookup(typeface, style, c);
    if (!found)
        return std::nullopt;
    return TableFace{found.typeface, found.italic};
}

std::int64_t advance(Typeface typeface, const Style& style, char32_t c, std::uint16_t size)
{
    // 1. A tab is measured as a space and counts four times.
    if (c == tab)
        return 4 * advance(typeface, style, space, size);

    // 2. mono: a whole-pixel cell of 0.6 em, whatever the character.
    if (typeface == Typeface::mono)
        return mono_cell(size);

    // 3. and 4. The tabulated advance, else 0.6 em rounded down.
    std::int64_t w = measured(typeface, lookup(typeface, style, c), size);
    return w >= 0 ? w : default_advance(size);
}

std::optional<std::int64_t> tabulated_advance(Typeface typeface, const Style& style, char32_t c,
                                              std::uint16_t size)
{
    std::int64_t w = measured(typeface, lookup(typeface, style, c == tab ? space : c), size);
    if (w < 0)
        return std::nullopt;
    return w;
}

std::optional<KernUnits> kern_units(Typeface typeface, const Style& style, char32_t first, char32_t second)
{
    if (!is_web(typeface))
        return std::nullopt;
    return kern_found(typeface, first, lookup(typeface, style, first), second, lookup(typeface, style, second));
}

std::int64_t kern_after(Typeface typeface, const Style& style, std::optional<char32_t> prev, char32_t c,
                        std::uint16_t size)
{
    if (!prev || !is_web(typeface))
        return 0;
    return scaled_kern(kern_units(typeface, style, *prev, c), size);
}

Width64 width_64(Typeface typeface, const Style& style, std::string_view text, std::uint16_t size)
{
    // Each character is looked up once; its lookup serves its advance and the kerning
    // on both sides of it.
    std::int64_t width = 0;
    bool any = false;
    char32_t last = 0;
    const bool kerned = is_web(typeface);
    const std::int64_t fallback = default_advance(size);
    const Searched searched(typeface, style);
    Found previous;
    std::size_t offset = 0;
    while (offset < text.size()) {
        char32_t c = static_cast<unsigned char>(text[offset]);
        if (c < 0x80) {
            ++offset;
        } else {
            auto d = text::utf8::decode(text, offset);
            c = d.code_point;
            offset += d.length;
        }
        if (c == carriage_return)
            continue;
        Found found = searched.find(c == tab ? space : c);
        if (kerned) {
            Found current = c == tab ? Found{} : found;
            if (any)
                width += scaled_kern(kern_found(typeface, last, previous, c, current), size);
            previous = current;
        }
        std::int64_t a = typeface == Typeface::mono ? mono_cell(size) : measured(typeface, found, size);
        if (a < 0)
            a = fallback;
        width += c == tab ? 4 * a : a;
        last = c;
        any = true;
    }
    return Width64{width, any ? std::optional<char32_t>(last) : std::nullopt};
}

} // namespace hv::scene::metrics
