// Text masks: the coverage picture of a text node's text at the node's bounds size,
// independent of its colour, opacity, position, transform and clips, so that one mask
// serves every node with the same text, size, style and bounds size. Terminal text lies
// on a fixed cell grid; UI text goes through the scene library's block layout.
#pragma once
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hv/render/colr.hpp"
#include "hv/render/glyph.hpp"
#include "hv/render/kernels.hpp"
#include "hv/scene/node.hpp"

namespace hv::render {

// Text masks are cached while fewer than this many are held and their bytes stay
// within the budget; no node's mask may exceed the pixel limit (it draws nothing).
inline constexpr std::size_t text_mask_cache_entries = 128;
inline constexpr std::uint64_t text_mask_cache_budget = 16'777'216;
inline constexpr std::uint64_t max_text_mask_pixels = 16'777'216;

// What a text mask depends on, in the order keys compare.
struct TextMaskKey {
    std::uint8_t kind = 0; // 0 terminal text, 1 UI text, 2 bold UI text
    bool bold = false;
    bool italic = false;
    text::Lang lang = text::Lang::none;
    text::Typeface typeface = text::Typeface::deja_vu;
    std::string text;
    std::uint16_t size = 0; // as stored in the primitive
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend auto operator<=>(const TextMaskKey&, const TextMaskKey&) = default;
    friend bool operator==(const TextMaskKey&, const TextMaskKey&) = default;
};

// The key of a text node (none for other kinds); `scene_typeface` stands in for a UI
// text that names no typeface.
std::optional<TextMaskKey> text_mask_key(const scene::Node& node, text::Typeface scene_typeface);

// Pixel size (the stored size clamped to 1..256), line height and terminal cell width.
std::uint32_t text_pixel_size(std::uint16_t size);
std::uint32_t text_line_height(std::uint32_t px);
std::uint32_t terminal_cell_width(std::uint32_t px);

// Draws a glyph bitmap with its pen at column `pen_x` on row `baseline`: each pixel
// inside the mask keeps the larger of its coverage and the bitmap's.
void place_glyph(Mask& mask, const Glyph& glyph, std::int64_t pen_x, std::int64_t baseline);

// The runs of set pixels (coverage or colour-layer alpha non-zero), row by row.
std::vector<Span> mask_spans(const Mask& mask);

// Lays out and rasterises the text of `key` into a new mask of the key's size; colour
// emoji go into the mask's colour layer.
Mask build_text_mask(const TextMaskKey& key, GlyphCaches& glyphs, colr::ColorGlyphCache& colors);

// The renderer's text mask cache.
class TextMaskCache {
public:
    // The shared mask of a text node, built on a miss; null for other kinds. An
    // oversized node gets an empty mask that is not cached.
    std::shared_ptr<const Mask> mask(const scene::Node& node, text::Typeface scene_typeface,
        GlyphCaches& glyphs, colr::ColorGlyphCache& colors);

    void clear() { m_cache.clear(); }
    std::size_t size() const { return m_cache.size(); }

private:
    std::map<TextMaskKey, std::shared_ptr<const Mask>> m_cache;
};

// Paints a text node whose transform at most moves it, its bounds lying at `placed` in
// the frame, through its mask's spans: the text colour over every covered pixel of
// `device`, weighted by the node's opacity and its rounded clip.
void paint_text_spans(std::vector<std::uint8_t>& frame, std::uint32_t frame_width, const scene::Node& node,
    const scene::Rect& placed, const scene::Color& colour, const Mask& mask, const scene::Rect& device);

} // namespace hv::render
