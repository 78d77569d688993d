// The software renderer: one RGBA frame (straight alpha, 4 bytes a pixel, rows top to
// bottom) and the caches that make repeated frames cheap. A renderer paints a whole
// scene, or only damaged rectangles of it on top of the picture of the previous scene.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "hv/render/assets.hpp"
#include "hv/render/colr.hpp"
#include "hv/render/glyph.hpp"
#include "hv/render/kernels.hpp"
#include "hv/render/text_mask.hpp"
#include "hv/scene/scene.hpp"

namespace hv::render {

using scene::Rect;

// Frames hold at most this many pixels.
inline constexpr std::uint64_t max_frame_pixels = 16'777'216;

// Shadow masks are kept while their bytes stay within this budget and their count
// within the entry bound; a miss past either empties the cache.
inline constexpr std::uint64_t shadow_cache_budget = 8'388'608;
inline constexpr std::size_t shadow_cache_entries = 4096;

// The damage list clipped to `frame`, sorted by (y, x, height, width), without
// duplicates, and with every pair merged whose bounding box is no larger than the two
// areas together.
std::vector<Rect> normalize_damage(std::span<const Rect> damage, const Rect& frame);

// The normalised damage grown so that every backdrop reach (a visible backdrop node's
// bounds widened by three times its blur, within the frame) that any damage touches
// lies entirely inside one damage rectangle: a backdrop blurs what lies around it, so
// its whole neighbourhood is repainted together.
std::vector<Rect> grow_damage(const scene::Scene& scene, std::span<const Rect> damage);

// What changed between two scenes: nothing when the frame can be kept as it is, the
// whole frame when the size, background, default typeface, node count or any node id
// differs, otherwise the old and new painted areas of each changed node.
std::vector<Rect> scene_damage(const scene::Scene& previous, const scene::Scene& next);

struct PathShape;

// The per-node resources the painter draws with; absent ones make their kinds draw
// nothing (a path without its prepared segments prepares them itself).
struct Resources {
    const Mask* text_mask = nullptr;
    const Frame* asset_frame = nullptr; // of an asset image or symbol, fetched for the node's size
    const Mask* shadow_mask = nullptr;
    const BackdropPatch* backdrop = nullptr;
    const PathShape* path = nullptr; // a path's segments, prepared once for all its parts
};

class Renderer {
public:
    Renderer() = default;
    Renderer(Renderer&&) noexcept;
    Renderer& operator=(Renderer&&) noexcept;
    // Leaves the frame's memory for the next renderer made (see render_full).
    ~Renderer();

    // Paints the whole scene into a frame of the scene's size and records its
    // revision. A frame over 16,777,216 pixels is a caller bug (scenes are validated
    // first) and panics.
    void render_full(const scene::Scene& scene);

    // Repaints the damage rectangles of the frame from the scene, whose size the frame
    // must already have. Pixels outside the damage keep their bytes.
    void paint(const scene::Scene& scene, std::span<const Rect> damage);

    // Paints the next frame of a sequence: the whole scene on a new renderer, after a
    // size change or a font change, and otherwise only what `scene_damage` finds
    // changed since `previous` (the scene the last call painted; none on the first).
    void render_frame(const scene::Scene* previous, const scene::Scene& scene);

    // Empties the font-dependent caches when the fonts changed since the last call;
    // tells whether they did.
    bool pack_changed();

    // Paints one node into `rect` (inside the frame and the node's clip) pixel by
    // pixel; a path narrows `rect` to its stroked extent first, and paints nothing when
    // its work there passes `scene::max_path_work`.
    void paint_pixels(const scene::Node& node, Rect& rect, const Resources& resources);

    // The glyph of `c` for a text primitive's style byte (0 terminal, 1 UI, 2 bold UI),
    // and a glyph of a shaped run by fallback face and glyph id; both cached.
    std::shared_ptr<const Glyph> glyph_styled(char32_t c, std::uint16_t size, std::uint8_t style, bool italic,
        text::Typeface typeface)
    {
        return m_glyphs.glyph_styled(c, size, style, italic, typeface);
    }
    std::shared_ptr<const Glyph> shaped_glyph(text::FaceId face, std::uint16_t glyph_id, std::uint16_t size)
    {
        return m_glyphs.shaped_glyph(face, glyph_id, size);
    }
    // The shared text mask of a text node (null for other kinds).
    std::shared_ptr<const Mask> text_mask(const scene::Node& node, text::Typeface scene_typeface)
    {
        return m_text_masks.mask(node, scene_typeface, m_glyphs, m_color_glyphs);
    }
    // Draws glyph `glyph_id` of the colour emoji face at `size` pixels into a text
    // mask's colour layer, its pen at `pen_x` and `offset` above row `baseline` (64ths
    // of a pixel); a glyph without colour layers draws nothing.
    void blit_color(Mask& mask, std::uint16_t glyph_id, std::uint16_t size, std::int64_t pen_x, std::int64_t offset,
        std::int64_t baseline)
    {
        m_color_glyphs.blit_color(mask, glyph_id, size, pen_x, offset, baseline);
    }
    const GlyphCaches& glyph_caches() const { return m_glyphs; }
    const TextMaskCache& text_mask_cache() const { return m_text_masks; }

    const std::vector<std::uint8_t>& frame() const { return m_frame; }
    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }
    std::optional<std::uint64_t> last_revision() const { return m_last_revision; }

private:
    std::shared_ptr<const Mask> shadow_mask(const scene::Node& node, const scene::Shadow& shadow);
    BackdropPatch backdrop_patch(const scene::Node& node, const scene::Backdrop& backdrop) const;
    // Paints one node into the given parts of its device rectangle (disjoint, inside
    // the frame and the node's clip).
    void paint_node(const scene::Node& node, std::span<const Rect> parts);

    std::optional<std::uint64_t> m_last_revision;
    std::vector<std::uint8_t> m_frame;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    GlyphCaches m_glyphs; // the primary font, the further font slots and the glyph caches
    TextMaskCache m_text_masks;
    text::Typeface m_scene_typeface = text::Typeface::deja_vu; // of the scene being painted
    colr::ColorGlyphCache m_color_glyphs; // colour emoji pictures by (glyph id, size)
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>, std::shared_ptr<const Mask>>
        m_shadow_mask_cache;
    std::uint32_t m_pack_dirty = 0;

    // Asset frames by (name, node size); fonts do not affect them, so a font change keeps them.
    FrameCache m_frame_cache;
};

} // namespace hv::render
