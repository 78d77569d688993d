#include "hv/text/metrics/tables.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <mutex>
#include <optional>
#include <vector>

#include "hv/base/assert.hpp"
#include "hv/base/utf8.hpp"
#include "hv/fonts/metrics.hpp"

namespace hv::text::metrics {

namespace {

constexpr char32_t tab = 0x09;
constexpr char32_t space = 0x20;
constexpr char32_t carriage_return = 0x0D;

const fonts::FamilyMetrics& family(Typeface typeface)
{
    static constexpr const fonts::FamilyMetrics* families[typeface_count] = {
        &fonts::deja_vu, &fonts::inter, &fonts::open_sans, &fonts::ubuntu, &fonts::roboto, &fonts::mono,
        &fonts::arimo, &fonts::tinos, &fonts::cousine, &fonts::gelasio, &fonts::carlito, &fonts::caladea,
        &fonts::lato, &fonts::source_sans, &fonts::source_serif, &fonts::poppins, &fonts::montserrat,
        &fonts::playfair, &fonts::jetbrains_mono,
    };
    auto index = static_cast<std::size_t>(typeface);
    HV_ASSERT(index < typeface_count, "typeface out of range");
    return *families[index];
}

bool is_web(Typeface typeface) { return static_cast<unsigned>(typeface) >= static_cast<unsigned>(Typeface::arimo); }

// The face slot that serves (bold, italic): the wanted one; for a web family without
// it, the bold-only slot, then the italic-only slot, then regular.
[[gnu::always_inline]] inline const fonts::FaceMetrics& face_slot(Typeface typeface, bool bold, bool italic)
{
    const fonts::FamilyMetrics& f = family(typeface);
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

AdvanceTable to_table(const fonts::FaceMetrics& face)
{
    HV_ASSERT(face.units_per_em != 0, "a face table has units per em");
    return AdvanceTable{face.advances, face.units_per_em};
}

// The advance of `c` in the face's table in font units, or -1 when it is not there.
[[gnu::always_inline]] inline std::int32_t find_advance(const fonts::FaceMetrics& face, char32_t c)
{
    // Every table starts with printable ASCII in order, so those are found by index.
    if (c >= 0x20 && c <= 0x7E && c - 0x20 < face.advances.size() && face.advances[c - 0x20].code_point == c)
        return face.advances[c - 0x20].advance;
    auto it = std::lower_bound(face.advances.begin(), face.advances.end(), c,
                               [](const fonts::AdvanceEntry& e, char32_t key) { return e.code_point < key; });
    if (it == face.advances.end() || it->code_point != c)
        return -1;
    return it->advance;
}

// Where a character was found: the table's typeface and variant, the face slot that
// holds it and its advance there in font units.
struct Found {
    Typeface typeface = Typeface::deja_vu;
    bool italic = false;
    const fonts::FaceMetrics* face = nullptr; // none when no table holds the character
    std::int32_t units = 0;

    explicit operator bool() const { return face != nullptr; }
};

// The face choice of `table_face` for one typeface and style, keeping what was found so
// that callers need not search again. The tables searched, per variant (italic,
// upright): the typeface's own face slot and DejaVu Sans's.
struct Searched {
    Typeface typeface;
    int first_pass; // 0 when the italic variant is tried first, 1 for upright alone
    const fonts::FaceMetrics* own[2];
    const fonts::FaceMetrics* fallback[2];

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

// Whether two looked-up characters may kern at all: a web family, both characters of the
// 16-bit range, both from the typeface's own table of the same variant.
[[gnu::always_inline]] inline bool may_kern(Typeface typeface, char32_t first, const Found& a, char32_t second,
                                            const Found& b)
{
    return is_web(typeface) && first <= 0xFFFF && second <= 0xFFFF && a && b && a.typeface == typeface
        && b.typeface == typeface && a.italic == b.italic;
}

// The pair adjustment of `face`'s kerning table by binary search over its first
// characters and then over the run of seconds of `first`.
std::optional<KernUnits> find_pair(const fonts::FaceMetrics& face, char32_t first, char32_t second)
{
    if (first < 0x80 && !((face.kern_ascii[first / 64] >> (first % 64)) & 1))
        return std::nullopt;
    auto first_it = std::lower_bound(face.kern_firsts.begin(), face.kern_firsts.end(), first,
                                     [](const fonts::KernFirst& e, char32_t key) { return e.code_point < key; });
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

// The kerning adjustment between two looked-up characters, when the rule allows one:
// the pair in the kerning table of the face slot that serves their variant (the slot
// both were found in).
std::optional<KernUnits> kern_found(Typeface typeface, char32_t first, const Found& a, char32_t second,
                                    const Found& b)
{
    if (!may_kern(typeface, first, a, second, b))
        return std::nullopt;
    return find_pair(*a.face, first, second);
}

std::int64_t scaled_kern(const std::optional<KernUnits>& k, std::uint16_t size)
{
    return k ? scale_half_up(k->adjustment, size, k->units_per_em) : 0;
}

// The tables for measuring runs of Latin characters (below U+0180: ASCII, Latin-1 and
// Latin Extended-A) of one typeface and style without searching. A character of a run
// is found in the face slot that holds the space, of the typeface itself and in the
// space's variant, so any two of them may kern; characters found elsewhere end a run
// and are looked up on their own.
struct LatinRun {
    static constexpr char32_t limit = 0x180;

    // The seconds below `limit` that a first character kerns with, as a mask, where its
    // adjustments start, and how many of them each word of the mask comes after.
    // Seconds ascend within a first character's run in the kerning table, so those below
    // `limit` lead it, and the adjustment of one is at `start` plus the number of mask
    // bits below it.
    struct Row {
        static constexpr unsigned words = limit / 64;
        std::uint64_t seconds[words] = {};
        std::uint16_t before[words] = {};
        std::uint32_t start = 0;
    };

    static constexpr std::int32_t apart = -1;     // carriage return, tab, or in no table
    static constexpr std::int32_t elsewhere = -2; // found in another face or variant

    bool usable = false;
    const fonts::FaceMetrics* face = nullptr;
    std::int32_t units[limit];       // the advance in font units, `apart` or `elsewhere`
    std::uint16_t row_of[limit] = {}; // the row of a first character; row 0 kerns nothing
    std::vector<Row> rows{Row{}};

    LatinRun(Typeface typeface, const Searched& searched)
    {
        const Found space_found = searched.find(space);
        face = space_found.face;
        if (!space_found || space_found.typeface != typeface)
            return;
        for (char32_t c = 0; c < limit; ++c) {
            Found found = searched.find(c);
            if (!found || c == tab || c == carriage_return)
                units[c] = apart;
            else if (found.face != face || found.typeface != typeface || found.italic != space_found.italic)
                units[c] = elsewhere;
            else
                units[c] = found.units;
        }
        if (is_web(typeface)) {
            const fonts::FaceMetrics& f = *face;
            for (std::size_t i = 0; i < f.kern_firsts.size() && f.kern_firsts[i].code_point < limit; ++i) {
                const char32_t first = f.kern_firsts[i].code_point;
                if (units[first] < 0)
                    continue;
                std::size_t begin = f.kern_firsts[i].start;
                std::size_t end = i + 1 < f.kern_firsts.size() ? f.kern_firsts[i + 1].start : f.kern_seconds.size();
                Row row;
                row.start = static_cast<std::uint32_t>(begin);
                for (std::size_t k = begin; k < end && f.kern_seconds[k] < limit; ++k) {
                    const char32_t second = f.kern_seconds[k];
                    // Every second below `limit` must have its bit for the counting to
                    // hold; a table pairing one measured apart or elsewhere takes the
                    // general path.
                    if (units[second] < 0)
                        return;
                    row.seconds[second / 64] |= std::uint64_t{1} << (second % 64);
                }
                for (unsigned w = 1; w < Row::words; ++w)
                    row.before[w] = static_cast<std::uint16_t>(row.before[w - 1] + std::popcount(row.seconds[w - 1]));
                row_of[first] = static_cast<std::uint16_t>(rows.size());
                rows.push_back(row);
            }
        }
        usable = true;
    }

    // The adjustment of the pair (first of `row`, `second`), when `row` kerns it.
    [[gnu::always_inline]] std::optional<std::int16_t> kern(const Row& row, unsigned second) const
    {
        const std::uint64_t word = row.seconds[second / 64];
        const std::uint64_t bit = std::uint64_t{1} << (second % 64);
        if (!(word & bit)) [[likely]]
            return std::nullopt;
        return face->kern_values[row.start + row.before[second / 64]
                                 + static_cast<std::size_t>(std::popcount(word & (bit - 1)))];
    }
};

// What a typeface and style measure with, worked out once: the tables searched and the
// Latin run tables.
struct Plan {
    Searched searched;
    LatinRun latin;

    Plan(Typeface typeface, const Style& style)
        : searched(typeface, style)
        , latin(typeface, searched)
    {
    }
};

// The plan of a typeface and style, built on its first use.
const Plan& plan(Typeface typeface, const Style& style)
{
    static constexpr std::size_t count = 4 * typeface_count;
    static std::once_flag built[count];
    static std::optional<Plan> plans[count];
    static std::atomic<const Plan*> ready[count]; // set once built: no call after that
    auto index = static_cast<std::size_t>(typeface);
    HV_ASSERT(index < typeface_count, "typeface out of range");
    index = 4 * index + (style.bold ? 1 : 0) + (style.italic ? 2 : 0);
    if (const Plan* built_plan = ready[index].load(std::memory_order_acquire))
        return *built_plan;
    std::call_once(built[index], [&] {
        plans[index].emplace(typeface, style);
        ready[index].store(&*plans[index], std::memory_order_release);
    });
    return *plans[index];
}

Found lookup(Typeface typeface, const Style& style, char32_t c) { return plan(typeface, style).searched.find(c); }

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

namespace {

// The running state of a width measurement.
struct Walk {
    std::int64_t width = 0;
    bool any = false;
    char32_t last = 0;
    bool looked_up = false; // whether `previous` is the lookup of `last`
    Found previous;         // for kerning (none after a tab)
};

// Measures the characters from `offset` on that the plan's Latin run tables measure, up
// to the first other one; `Upem` is the face's units per em when it is one of the
// common ones (so that the division is by a constant), else 0. The last character
// measured before, if any, is below the run tables' limit. Returns where it stopped.
template<std::uint32_t Upem, bool Kerned>
std::size_t measure_latin(const LatinRun& run, std::string_view text, std::size_t offset, std::uint16_t size,
                          Walk& walk)
{
    const std::uint32_t upem = Upem != 0 ? Upem : run.face->units_per_em;
    const std::int64_t scale = static_cast<std::int64_t>(size) * 64;
    const std::int64_t fallback = default_advance(size);
    const LatinRun::Row* row = &run.rows[walk.any ? run.row_of[walk.last] : 0];
    std::int64_t width = walk.width;
    char32_t last = walk.last;
    bool any = walk.any;
    while (offset < text.size()) {
        // ASCII, or a well-formed two-byte sequence below the limit (leads C2 to C5).
        unsigned c = static_cast<unsigned char>(text[offset]);
        std::size_t length = 1;
        if (c >= 0x80) {
            if (c < 0xC2 || c > 0xC5 || offset + 1 == text.size())
                break;
            const unsigned next = static_cast<unsigned char>(text[offset + 1]);
            if ((next & 0xC0) != 0x80)
                break;
            c = ((c & 0x1F) << 6) | (next & 0x3F);
            length = 2;
        }
        const std::int32_t units = run.units[c];
        if (units < 0) [[unlikely]] {
            if (units == LatinRun::elsewhere)
                break;
            // Skipped, four spaces, or the fallback advance; none of them kerns.
            offset += length;
            if (c == carriage_return)
                continue;
            width += c == tab ? 4 * floor_div(scale * run.units[space] + upem / 2, upem) : fallback;
            row = &run.rows[0];
        } else {
            offset += length;
            if constexpr (Kerned) {
                if (std::optional<std::int16_t> k = run.kern(*row, c)) [[unlikely]]
                    width += floor_div(scale * *k + upem / 2, upem);
                row = &run.rows[run.row_of[c]];
            }
            // A non-negative value, so the division is the floor.
            width += static_cast<std::int64_t>(static_cast<std::uint64_t>(scale * units + upem / 2) / upem);
        }
        last = c;
        any = true;
    }
    // The lookup kept for kerning depends on the last character alone.
    if (last != walk.last || any != walk.any)
        walk.looked_up = false;
    walk.width = width;
    walk.last = last;
    walk.any = any;
    return offset;
}

template<bool Kerned>
std::size_t measure_latin(const LatinRun& run, std::string_view text, std::size_t offset, std::uint16_t size,
                          Walk& walk)
{
    switch (run.face->units_per_em) {
    case 2048: return measure_latin<2048, Kerned>(run, text, offset, size, walk);
    case 1000: return measure_latin<1000, Kerned>(run, text, offset, size, walk);
    case 2000: return measure_latin<2000, Kerned>(run, text, offset, size, walk);
    default: return measure_latin<0, Kerned>(run, text, offset, size, walk);
    }
}

} // namespace

Width64 width_64(Typeface typeface, const Style& style, std::string_view text, std::uint16_t size)
{
    // Runs of Latin characters are measured with the plan's run tables; every other
    // character is looked up once, and its lookup serves its advance and the kerning on
    // both sides of it.
    static constexpr Found not_kerned;
    const Plan& p = plan(typeface, style);
    const bool kerned = is_web(typeface);
    const bool mono = typeface == Typeface::mono;
    const bool runs = p.latin.usable && !mono;
    const std::int64_t fallback = default_advance(size);
    Walk walk;
    std::size_t offset = 0;
    while (offset < text.size()) {
        if (runs && (!walk.any || walk.last < LatinRun::limit)) {
            offset = kerned ? measure_latin<true>(p.latin, text, offset, size, walk)
                            : measure_latin<false>(p.latin, text, offset, size, walk);
            if (offset == text.size())
                break;
        }

        char32_t c = static_cast<unsigned char>(text[offset]);
        if (c < 0x80) {
            ++offset;
        } else {
            auto d = utf8::decode(text, offset, utf8::Replace::each_byte);
            c = d.code_point;
            offset += d.length;
        }
        if (c == carriage_return)
            continue;
        if (kerned && walk.any && !walk.looked_up)
            walk.previous = walk.last == tab ? not_kerned : p.searched.find(walk.last);
        Found found = p.searched.find(c == tab ? space : c);
        if (kerned) {
            const Found& current = c == tab ? not_kerned : found;
            if (walk.any)
                walk.width += scaled_kern(kern_found(typeface, walk.last, walk.previous, c, current), size);
            walk.previous = current;
            walk.looked_up = true;
        }
        std::int64_t a = mono ? mono_cell(size) : measured(typeface, found, size);
        if (a < 0)
            a = fallback;
        walk.width += c == tab ? 4 * a : a;
        walk.last = c;
        walk.any = true;
    }
    return Width64{walk.width, walk.any ? std::optional<char32_t>(walk.last) : std::nullopt};
}

} // namespace hv::text::metrics
