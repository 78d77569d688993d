// Glyph bitmaps for text drawing: the parsed font files (the primary monospace font, the
// DejaVu UI fonts and the process-wide fallback faces), rasterisation of one glyph at a
// pixel size into 8-bit coverage, the fitting steps that keep the terminal font crisp,
// and the renderer's two glyph caches with their budgets.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <tuple>
#include <vector>

#include "hv/text/face.hpp"
#include "hv/text/typeface.hpp"

namespace hv::render {

// A rasterised glyph, shared and immutable once made.
struct Glyph {
    std::vector<std::uint8_t> coverage;     // width * height, rows top to bottom
    std::array<float, 4> bounds {};         // outline box in pixels: left, bottom, width, height
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t xmin = 0;                  // pen position to the bitmap's left edge
    std::int32_t ymin = 0;                  // baseline up to the bitmap's bottom edge
    float advance_width = 0;
    float advance_height = 0;
};

// One parsed font file. Rasterising is serialised per font, so a font shared between
// renderers on several threads stays consistent.
class GlyphFont {
public:
    // The font in `bytes` (which must outlive it), or null when the file does not parse.
    static std::unique_ptr<GlyphFont> parse(std::span<const std::uint8_t> bytes);
    ~GlyphFont();
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;

    // The glyph index of `c`, 0 when the font has none.
    std::uint32_t index(char32_t c) const;
    // The advance width of a glyph at `size` pixels per em, in pixels.
    float advance(std::uint32_t index, std::uint32_t size) const;
    // The glyph's coverage and metrics at `size` pixels per em.
    Glyph rasterise(std::uint32_t index, std::uint32_t size) const;

private:
    struct Impl;
    explicit GlyphFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

namespace glyph_fit {

// Gathers all ink of a bar glyph onto its `bars` (1 or 2) heaviest rows, two bars at
// least two rows apart; every source row adds into the nearest kept row.
void snap_bars(std::span<std::uint8_t> coverage, std::uint32_t width, std::uint32_t height, std::uint32_t bars);

// Raises the single small enclosed island of ink (the dot of a zero, say) to full
// strength so that it does not fade at small sizes.
void boost_enclosed_island(std::span<std::uint8_t> coverage, std::uint32_t width, std::uint32_t height);

// The tilde drawn from a rasterisation at twice the size (`doubled`), halved in width
// and centred on the ordinary glyph's vertical middle. Keeps `ordinary` when `doubled`
// has no ink.
Glyph halve_tilde(const Glyph& ordinary, const Glyph& doubled);

} // namespace glyph_fit

namespace font_pack {

// The process-wide font of a fallback face, parsed on first use and never released.
const GlyphFont& face_font(text::FaceId face);

} // namespace font_pack

// Glyph caches hold at most this many glyphs and this many coverage bytes; a miss past
// either empties the cache.
inline constexpr std::size_t glyph_cache_entries = 8192;
inline constexpr std::uint64_t glyph_cache_budget = 8'388'608;

// The renderer's fonts and glyph caches. The primary font is parsed on construction,
// the other fonts on first use.
class GlyphCaches {
public:
    GlyphCaches();
    GlyphCaches(GlyphCaches&&) noexcept;
    GlyphCaches& operator=(GlyphCaches&&) noexcept;
    ~GlyphCaches();

    // The glyph of `c` for a text primitive (style 0 terminal text, 1 UI text, 2 bold UI
    // text), italic and typeface applying to styles 1 and 2. A character no font covers
    // draws glyph 0 of the chosen font.
    std::shared_ptr<const Glyph> glyph_styled(char32_t c, std::uint16_t size, std::uint8_t style, bool italic,
        text::Typeface typeface);

    // A glyph of a shaped run, by glyph id of a fallback face.
    std::shared_ptr<const Glyph> shaped_glyph(text::FaceId face, std::uint16_t glyph_id, std::uint16_t size);

    void clear();
    std::size_t glyph_count() const { return m_glyph_cache.size(); }
    std::size_t face_glyph_count() const { return m_face_glyph_cache.size(); }

private:
    const GlyphFont& font(std::uint8_t code);

    std::unique_ptr<GlyphFont> m_primary;
    std::array<std::unique_ptr<GlyphFont>, 73> m_slots; // codes 1 to 72
    std::map<std::tuple<std::uint8_t, char32_t, std::uint16_t>, std::shared_ptr<const Glyph>> m_glyph_cache;
    std::map<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t>, std::shared_ptr<const Glyph>> m_face_glyph_cache;
};

} // namespace hv::render
