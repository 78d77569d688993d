// Glyph rasterisation through FreeType, the process-wide fallback face fonts, the
// renderer's font slots (DejaVu and the typefaces' own faces) and its glyph caches.
#include <algorithm>
#include <cmath>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "ft_face.hpp"
#include "hv/base/assert.hpp"
#include "hv/fonts/faces.hpp"
#include "hv/render/glyph.hpp"
#include "hv/text/metrics/tables.hpp"
#include "shared_cache.hpp"

namespace hv::render {

using text::FaceId;
using text::Typeface;

// A FreeType face has one current size and one glyph slot, both overwritten by each load. The lock
// must therefore be held from setting the size until the slot's data has been read.
struct GlyphFont::Impl {
    std::unique_ptr<FtFace> font;
    FT_Face face = nullptr; // the font's face
    mutable std::mutex lock;
};

GlyphFont::GlyphFont(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) { }
GlyphFont::~GlyphFont() = default;

std::unique_ptr<GlyphFont> GlyphFont::parse(std::span<const std::uint8_t> bytes)
{
    auto impl = std::make_unique<Impl>();
    impl->font = FtFace::open(bytes);
    if (!impl->font)
        return nullptr;
    impl->face = impl->font->get();
    return std::unique_ptr<GlyphFont>(new GlyphFont(std::move(impl)));
}

// Returns 0 for a character the font lacks, which rasterise draws as the missing-glyph box.
std::uint32_t GlyphFont::index(char32_t c) const
{
    std::lock_guard guard(m_impl->lock);
    return FT_Get_Char_Index(m_impl->face, FT_ULong(c));
}

namespace {

// Without hinting, outlines scale evenly with size; without embedded bitmaps, a scalable glyph
// arrives as an outline, which the bounds in rasterise are taken from.
constexpr FT_Int32 load_flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// The caller must hold the font's lock. The size is set on each load because one face serves all
// sizes; width 0 means the same as the height.
bool load(FT_Face face, std::uint32_t index, std::uint32_t size)
{
    return FT_Set_Pixel_Sizes(face, 0, size) == 0 && FT_Load_Glyph(face, index, load_flags) == 0;
}

} // namespace

float GlyphFont::advance(std::uint32_t index, std::uint32_t size) const
{
    std::lock_guard guard(m_impl->lock);
    if (!load(m_impl->face, index, size))
        return 0;
    // The linear advance is 16.16 fixed point: 655360 becomes 10.0 pixels.
    return float(m_impl->face->glyph->linearHoriAdvance) / 65536.0f;
}

Glyph GlyphFont::rasterise(std::uint32_t index, std::uint32_t size) const
{
    std::lock_guard guard(m_impl->lock);
    Glyph glyph;
    FT_Face face = m_impl->face;
    // An index the font lacks draws its missing-glyph box.
    if (!load(face, index, size) && !load(face, 0, size))
        return glyph;
    FT_GlyphSlot slot = face->glyph;
    glyph.advance_width = float(slot->linearHoriAdvance) / 65536.0f;
    glyph.advance_height = float(slot->advance.y) / 64.0f;
    // Bounds are read before rendering, which turns the slot's outline into a bitmap. Outline
    // coordinates are in 1/64 pixel, so an xMin of 96 gives 1.5.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        glyph.bounds = { float(box.xMin) / 64.0f, float(box.yMin) / 64.0f, float(box.xMax - box.xMin) / 64.0f,
            float(box.yMax - box.yMin) / 64.0f };
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A glyph without ink, such as a space, still returns its advances, with zero size and no
    // coverage.
    if (bitmap.width == 0 || bitmap.rows == 0)
        return glyph;
    glyph.width = bitmap.width;
    glyph.height = bitmap.rows;
    glyph.xmin = slot->bitmap_left;
    // bitmap_top is the height of the top edge above the baseline, so ymin is the bottom edge: top
    // 8 with 10 rows gives -2.
    glyph.ymin = slot->bitmap_top - std::int32_t(bitmap.rows);
    glyph.coverage.resize(std::size_t(glyph.width) * glyph.height);
    for (std::uint32_t row = 0; row < glyph.height; ++row) {
        // FreeType may pad its rows, so the source advances by pitch while coverage is packed at
        // exactly width bytes per row.
        const unsigned char* source = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
        std::copy_n(source, glyph.width, glyph.coverage.begin() + std::ptrdiff_t(row) * glyph.width);
    }
    return glyph;
}

namespace font_pack {

// Parses a fallback font on first use and keeps it in a static slot until the process ends, so the
// returned reference can be held. Faces that data_face maps to the same id share one parsed font.
const GlyphFont& face_font(FaceId face)
{
    struct Slot {
        std::once_flag once;
        std::unique_ptr<GlyphFont> font;
    };
    static std::array<Slot, text::face_count> slots;
    const auto id = std::size_t(text::data_face(face));
    HV_ASSERT(id < slots.size(), "fallback face id in range");
    Slot& slot = slots[id];
    // Threads that ask for the same face at once wait here until one of them has parsed it;
    // different faces do not block each other.
    std::call_once(slot.once, [&] {
        // The faces the layout embeds with their outlines are drawn from its copy;
        // the emoji face's outlines come with the colour glyph painter.
        std::span<const std::uint8_t> bytes = fonts::fallback_drawing_face(id);
        if (bytes.empty())
            bytes = fonts::fallback_shaping_face(id);
        slot.font = GlyphFont::parse(bytes);
    });
    HV_ASSERT(slot.font != nullptr, "bundled fallback face is valid");
    return *slot.font;
}

} // namespace font_pack

namespace {

// Face bytes of the glyph cache: 0 the primary font, 1 and 2 the UI fonts, 3 to 70 the
// typeface faces, 71 and 72 the oblique UI fonts, 128 + id a fallback face.
constexpr std::uint8_t primary_code = 0;
// Each typeface slot takes four codes, regular, bold, italic and bold italic, so 3 to 70 holds 17
// slots. Adding one would run into the oblique codes, which must then move.
constexpr std::uint8_t typeface_code = 3;
constexpr std::uint8_t oblique_code = 71;
constexpr std::uint8_t bold_oblique_code = 72;
constexpr std::uint8_t fallback_code = 128;

// The slot of a typeface with its own font files; none for DejaVu and `mono`.
std::optional<std::uint32_t> typeface_slot(Typeface typeface)
{
    const auto value = std::uint32_t(typeface);
    if (typeface == Typeface::deja_vu || typeface == Typeface::mono)
        return std::nullopt;
    // Slots are consecutive although deja_vu and mono have none: values below mono drop by one,
    // those above it by two.
    if (value < std::uint32_t(Typeface::mono))
        return value - 1; // inter, open_sans, ubuntu, roboto
    return value - 2;     // arimo onwards
}

bool is_bar(char32_t c)
{
    switch (c) {
    case U'-': case U'_': case U'\u00AF': case U'\u2010': case U'\u2011': case U'\u2013': case U'\u2014':
    case U'\u2212':
        return true;
    default:
        return false;
    }
}

// Empties a cache whose entry count or coverage bytes reached the budget.
template<typename Cache>
void apply_budget(Cache& cache)
{
    // Called on a miss, before the insertion, so the entry count stays within its limit while the
    // bytes can exceed theirs by the glyph added next. Everything goes at once rather than by age;
    // glyphs that callers still hold survive through their shared pointers.
    std::uint64_t bytes = 0;
    for (const auto& [_, glyph] : cache)
        bytes += glyph->coverage.size();
    if (cache.size() >= glyph_cache_entries || bytes > glyph_cache_budget)
        cache.clear();
}

} // namespace

// Only the primary font is parsed up front; font() parses the others when first needed.
GlyphCaches::GlyphCaches() : m_primary(GlyphFont::parse(fonts::dejavu_sans_mono()))
{
    HV_ASSERT(m_primary != nullptr, "bundled font is valid");
}

GlyphCaches::GlyphCaches(GlyphCaches&&) noexcept = default;
GlyphCaches& GlyphCaches::operator=(GlyphCaches&&) noexcept = default;
GlyphCaches::~GlyphCaches() = default;

// Empties this object's maps only. Parsed fonts and the static shared caches stay, so a glyph
// asked for again may be found there without rasterising.
void GlyphCaches::clear()
{
    m_glyph_cache.clear();
    m_face_glyph_cache.clear();
}

// Takes codes up to 72 and parses each font once. Fallback codes from 128 up must not come here;
// glyph_styled gets those fonts from face_font.
const GlyphFont& GlyphCaches::font(std::uint8_t code)
{
    if (code == primary_code)
        return *m_primary;
    HV_ASSERT(code <= bold_oblique_code, "font code in range");
    std::unique_ptr<GlyphFont>& slot = m_slots[code];
    if (slot)
        return *slot;
    if (code == 1) {
        slot = GlyphFont::parse(fonts::dejavu_sans());
        HV_ASSERT(slot != nullptr, "bundled UI font is valid");
    } else if (code == 2) {
        slot = GlyphFont::parse(fonts::dejavu_sans_bold());
        HV_ASSERT(slot != nullptr, "bundled bold font is valid");
    } else if (code == oblique_code || code == bold_oblique_code) {
        slot = GlyphFont::parse(code == oblique_code ? fonts::dejavu_sans_oblique() : fonts::dejavu_sans_bold_oblique());
        HV_ASSERT(slot != nullptr, "bundled oblique font is valid");
    } else {
        slot = GlyphFont::parse(fonts::typeface_face(code - typeface_code));
        HV_ASSERT(slot != nullptr, "bundled platform font is valid");
    }
    return *slot;
}

// Picks a font code from style, typeface and table lookup, then tries this object's cache, then
// the shared one, and rasterises only when both miss. Style 0 is monospace, 2 is bold, and other
// values are handled as regular weight.
std::shared_ptr<const Glyph> GlyphCaches::glyph_styled(char32_t c, std::uint16_t size, std::uint8_t style,
    bool italic, Typeface typeface)
{
    // Size 0 is drawn as size 1 and shares its cache entry.
    const std::uint16_t s = std::max<std::uint16_t>(size, 1);
    const text::Style table_style(style == 2, italic);
    const std::optional<text::metrics::TableFace> found = text::metrics::table_face(typeface, table_style, c);

    bool monospace = style == 0;
    std::uint8_t code = style;
    // With no table face found, the code stays equal to the style, which selects UI font 1 or 2.
    if (!monospace && found) {
        const std::uint32_t variant = found->italic ? 1 : 0;
        if (found->typeface == Typeface::mono) {
            monospace = true;
        } else if (found->typeface == Typeface::deja_vu) {
            code = variant == 1 ? (style == 2 ? bold_oblique_code : oblique_code) : style;
        } else {
            // The branches above took mono and deja_vu, the two typefaces without a slot, so the
            // dereference holds. Slot 1 in bold italic gives 3 + 4 + 2 + 1 = 10.
            const std::uint32_t slot = *typeface_slot(found->typeface);
            code = std::uint8_t(typeface_code + 4 * slot + 2 * variant + (style == 2 ? 1 : 0));
        }
    }
    const GlyphFont* fallback = nullptr;
    // Only monospace text looks for a fallback face here. If none covers the character, the
    // primary font stays and draws its missing-glyph box.
    if (monospace) {
        code = primary_code;
        if (!text::dejavu_mono_covers(c))
            if (std::optional<FaceId> face = text::face_for(false, text::Lang::none, c)) {
                code = std::uint8_t(fallback_code + std::uint8_t(*face));
                fallback = &font_pack::face_font(*face);
            }
    }

    // The code already reflects style, slant and typeface, so requests that resolve to the same
    // font share an entry.
    const auto key = std::tuple { code, c, s };
    if (auto hit = m_glyph_cache.find(key); hit != m_glyph_cache.end())
        return hit->second;
    apply_budget(m_glyph_cache);
    static SharedCache<std::tuple<std::uint8_t, char32_t, std::uint16_t>, Glyph> shared_glyphs(
        glyph_cache_entries, glyph_cache_budget);
    if (auto kept = shared_glyphs.find(key)) {
        m_glyph_cache.emplace(key, kept);
        return kept;
    }

    const GlyphFont& chosen = fallback != nullptr ? *fallback : font(code);
    const std::uint32_t index = chosen.index(c);
    std::uint32_t raster_size = s;
    if (fallback != nullptr) {
        // Wide fallback glyphs shrink to one monospace cell.
        const std::uint32_t cell = (3u * s + 4) / 5;
        // The cell is 0.6 of the size rounded up: size 16 gives 52 / 5 = 10. An advance of 16 then
        // shrinks the raster size to 16 * 10 / 16 = 10, and never below 1.
        const float advance = chosen.advance(index, s);
        if (advance > float(cell))
            raster_size = std::max<std::uint32_t>(std::uint32_t(std::floor(float(s) * float(cell) / advance)), 1);
    }
    Glyph glyph = chosen.rasterise(index, raster_size);
    // Fitting applies to the primary font alone and comes before the glyph is shared, because
    // shared glyphs are const.
    if (code == primary_code && glyph.width > 0 && glyph.height > 0) {
        if (is_bar(c))
            glyph_fit::snap_bars(glyph.coverage, glyph.width, glyph.height, 1);
        else if (c == U'=')
            glyph_fit::snap_bars(glyph.coverage, glyph.width, glyph.height, 2);
        else if (c == U'~')
            glyph = glyph_fit::halve_tilde(glyph, chosen.rasterise(index, 2u * s));
        else
            glyph_fit::boost_enclosed_island(glyph.coverage, glyph.width, glyph.height);
    }
    auto built = std::make_shared<const Glyph>(std::move(glyph));
    // The pointer returned by keep, not the one just built, is stored and handed out, so this
    // cache holds the same object as the shared one.
    auto shared = shared_glyphs.keep(key, built, built->coverage.size());
    m_glyph_cache.emplace(key, shared);
    return shared;
}

// Takes a glyph index rather than a character, so no lookup, cell shrinking or bar fitting
// happens. Its keys hold glyph indices, hence caches separate from those of glyph_styled.
std::shared_ptr<const Glyph> GlyphCaches::shaped_glyph(FaceId face, std::uint16_t glyph_id, std::uint16_t size)
{
    const std::uint16_t s = std::max<std::uint16_t>(size, 1);
    const auto key = std::tuple { std::uint8_t(face), glyph_id, s };
    if (auto hit = m_face_glyph_cache.find(key); hit != m_face_glyph_cache.end())
        return hit->second;
    apply_budget(m_face_glyph_cache);
    static SharedCache<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t>, Glyph> shared_face_glyphs(
        glyph_cache_entries, glyph_cache_budget);
    auto shared = shared_face_glyphs.find(key);
    if (!shared) {
        auto built = std::make_shared<const Glyph>(font_pack::face_font(face).rasterise(glyph_id, s));
        shared = shared_face_glyphs.keep(key, built, built->coverage.size());
    }
    m_face_glyph_cache.emplace(key, shared);
    return shared;
}

} // namespace hv::render
