// The colour emoji face: the embedded painting fonts with colour layer tables, the map
// from the layout face's glyph ids to them, our reader of the colour layer and palette
// tables whose walk of a glyph's paint graph drives the painter's canvas (FreeType gives
// the outlines and metrics), shaping of emoji runs, and the renderer's colour glyph
// cache.
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H

#include "hv/base/assert.hpp"
#include "hv/fonts/faces.hpp"
#include "hv/render/colr.hpp"
#include "ft_face.hpp"
#include "hv/text/shaper.hpp"

namespace hv::render::colr {

namespace {

constexpr const char* invalid_face = "bundled colour emoji face is valid";
// The paint graph's walk refuses graphs deeper than this or with more paints than this,
// so a malformed font cannot recurse without end or take unbounded time.
constexpr int max_paint_depth = 64;
constexpr int max_paint_visits = 100'000;
// The palette entry that stands for the text's foreground colour.
constexpr FT_UInt16 foreground_entry = 0xFFFF;

// Big-endian reads from a font table; a read past the end yields 0 and marks the
// reader failed, so a malformed table fails the walk instead of reading out of bounds.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) { }

    std::uint32_t unsigned_at(std::size_t at, std::size_t size) const
    {
        if (at > m_bytes.size() || size > m_bytes.size() - at) {
            m_failed = true;
            return 0;
        }
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < size; ++i)
            v = (v << 8) | m_bytes[at + i];
        return v;
    }
    std::uint8_t u8(std::size_t at) const { return std::uint8_t(unsigned_at(at, 1)); }
    std::uint16_t u16(std::size_t at) const { return std::uint16_t(unsigned_at(at, 2)); }
    std::int16_t i16(std::size_t at) const { return std::int16_t(u16(at)); }
    std::uint32_t u24(std::size_t at) const { return unsigned_at(at, 3); }
    std::uint32_t u32(std::size_t at) const { return unsigned_at(at, 4); }
    // A 2.14 fixed-point number.
    float f2dot14(std::size_t at) const { return float(i16(at)) / 16384.0f; }
    // A 16.16 fixed-point number.
    float fixed(std::size_t at) const { return float(std::int32_t(u32(at))) / 65536.0f; }
    bool failed() const { return m_failed; }

private:
    std::span<const std::uint8_t> m_bytes;
    mutable bool m_failed = false;
};

// The colour layer table (version 1 paint graphs) and palette table of one font.
struct ColorTables {
    std::span<const std::uint8_t> colr;
    std::span<const std::uint8_t> cpal;
    std::size_t base_glyph_list = 0; // offsets within `colr`, 0 for none
    std::size_t layer_list = 0;
    std::size_t clip_list = 0;

    // The tables over the given bytes; without a version 1 colour layer table there is
    // no base glyph list, so every glyph is absent.
    static ColorTables parse(std::span<const std::uint8_t> colr, std::span<const std::uint8_t> cpal)
    {
        ColorTables tables;
        tables.colr = colr;
        tables.cpal = cpal;
        const Reader r(colr);
        if (colr.size() < 34 || r.u16(0) != 1)
            return tables;
        tables.base_glyph_list = r.u32(14);
        tables.layer_list = r.u32(18);
        tables.clip_list = r.u32(22);
        return tables;
    }

    // The offset of a glyph's root paint, none when the table does not hold the glyph.
    std::optional<std::size_t> base_paint(std::uint16_t glyph) const
    {
        if (base_glyph_list == 0)
            return std::nullopt;
        const Reader r(colr);
        std::size_t low = 0, high = r.u32(base_glyph_list);
        while (low < high && !r.failed()) {
            const std::size_t mid = low + (high - low) / 2;
            const std::size_t record = base_glyph_list + 4 + mid * 6;
            const std::uint16_t id = r.u16(record);
            if (id == glyph)
                return base_glyph_list + r.u32(record + 2);
            if (id < glyph)
                low = mid + 1;
            else
                high = mid;
        }
        return std::nullopt;
    }

    // The glyph's clip box in font units (x min, y min, x max, y max), if it has one.
    std::optional<std::array<float, 4>> clip_box(std::uint16_t glyph) const
    {
        if (clip_list == 0)
            return std::nullopt;
        const Reader r(colr);
        const std::uint32_t count = r.u32(clip_list + 1);
        for (std::uint32_t i = 0; i < count && !r.failed(); ++i) {
            const std::size_t record = clip_list + 5 + std::size_t(i) * 7;
            if (glyph < r.u16(record) || glyph > r.u16(record + 2))
                continue;
            const std::size_t box = clip_list + r.u24(record + 4);
            const std::array<float, 4> out { float(r.i16(box + 1)), float(r.i16(box + 3)), float(r.i16(box + 5)),
                float(r.i16(box + 7)) };
            if (r.failed())
                return std::nullopt;
            return out;
        }
        return std::nullopt;
    }
};

// A table of the face, empty when it has none.
std::vector<std::uint8_t> load_table(FT_Face face, FT_ULong tag)
{
    std::vector<std::uint8_t> out;
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0)
        return out;
    out.resize(length);
    if (FT_Load_Sfnt_Table(face, tag, 0, out.data(), &length) != 0)
        out.clear();
    return out;
}

// One painting font; FreeType faces are not safe to share between threads, so every
// use holds its lock.
struct Subset {
    std::unique_ptr<FtFace> font;
    FT_Face face = nullptr; // the font's face
    std::vector<std::uint8_t> colr;
    std::vector<std::uint8_t> cpal;
    ColorTables tables; // over `colr` and `cpal`
    std::mutex lock;
};

struct Faces {
    std::vector<std::unique_ptr<Subset>> subsets;
    std::span<const std::uint8_t> glyph_map; // four bytes per layout glyph
};

const Faces& faces()
{
    static std::once_flag once;
    static Faces value;
    std::call_once(once, [] {
        for (std::size_t k = 0; k < fonts::color_emoji_subset_count(); ++k) {
            const std::span<const std::uint8_t> bytes = fonts::color_emoji_subset(k);
            auto subset = std::make_unique<Subset>();
            subset->font = FtFace::open(bytes);
            HV_ASSERT(subset->font != nullptr && subset->font->get()->units_per_EM > 0, invalid_face);
            subset->face = subset->font->get();
            subset->colr = load_table(subset->face, FT_MAKE_TAG('C', 'O', 'L', 'R'));
            subset->cpal = load_table(subset->face, FT_MAKE_TAG('C', 'P', 'A', 'L'));
            subset->tables = ColorTables::parse(subset->colr, subset->cpal);
            HV_ASSERT(subset->tables.base_glyph_list != 0, invalid_face);
            value.subsets.push_back(std::move(subset));
        }
        value.glyph_map = fonts::color_emoji_glyph_map();
        HV_ASSERT(!value.subsets.empty() && value.glyph_map.size() % 4 == 0, invalid_face);
    });
    return value;
}

// The painting font and its glyph id for a glyph of the layout face.
std::optional<std::pair<Subset*, std::uint16_t>> locate(std::uint16_t glyph_id)
{
    const Faces& f = faces();
    const std::size_t at = std::size_t(glyph_id) * 4;
    if (at + 4 > f.glyph_map.size() || f.glyph_map[at] >= f.subsets.size())
        return std::nullopt;
    const auto id = std::uint16_t(f.glyph_map[at + 2] | (f.glyph_map[at + 3] << 8));
    return std::pair { f.subsets[f.glyph_map[at]].get(), id };
}

// Feeds a glyph's outline (in font units) to a flattener.
void decompose(FT_Face face, std::uint32_t glyph, Flatten& flatten)
{
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    FT_Outline_Funcs funcs {};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        static_cast<Flatten*>(user)->move_to({ float(to->x), float(to->y) });
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        static_cast<Flatten*>(user)->line_to({ float(to->x), float(to->y) });
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
        static_cast<Flatten*>(user)->quad_to({ float(c->x), float(c->y) }, { float(to->x), float(to->y) });
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        static_cast<Flatten*>(user)->curve_to(
            { float(c1->x), float(c1->y) }, { float(c2->x), float(c2->y) }, { float(to->x), float(to->y) });
        return 0;
    };
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &flatten);
}

// Walks a colour glyph's paint graph onto a canvas, with palette 0 and opaque black as
// the foreground colour. The faces are not variable, so the variable paint formats
// read like their plain forms. Every failure (a read past a table's end, a palette
// entry out of range, an unknown format, a cycle, too deep or too large a graph) fails
// the whole walk.
class Walk {
public:
    Walk(const ColorTables& tables, Canvas& canvas) : m_tables(tables), m_colr(tables.colr), m_canvas(canvas) { }

    bool glyph(std::uint16_t glyph_id)
    {
        const std::optional<std::size_t> root = m_tables.base_paint(glyph_id);
        return root && paint(*root);
    }

private:
    std::optional<Solid> colour(std::uint16_t entry, float alpha) const
    {
        std::uint8_t r = 0, g = 0, b = 0, a = 255; // the foreground: opaque black
        if (entry != foreground_entry) {
            const Reader cpal(m_tables.cpal);
            const std::uint16_t entries = cpal.u16(2), records = cpal.u16(6);
            const std::uint32_t first = cpal.u32(8) + std::uint32_t(4) * (std::uint32_t(cpal.u16(12)) + entry);
            if (cpal.failed() || entry >= entries || std::uint32_t(cpal.u16(12)) + entry >= records)
                return std::nullopt;
            b = cpal.u8(first);
            g = cpal.u8(first + 1);
            r = cpal.u8(first + 2);
            a = cpal.u8(first + 3);
            if (cpal.failed())
                return std::nullopt;
        }
        const float scaled = std::floor(float(a) * std::clamp(alpha, 0.0f, 1.0f) + 0.5f);
        return Solid { r, g, b, std::uint8_t(std::clamp(scaled, 0.0f, 255.0f)) };
    }

    // The colour line at `at`; variable lines carry four more bytes per stop.
    std::optional<ColorLine> line(std::size_t at, bool variable) const
    {
        const auto extend = Extend(std::min<std::uint8_t>(m_colr.u8(at), 2));
        const std::uint16_t count = m_colr.u16(at + 1);
        const std::size_t stride = variable ? 10 : 6;
        std::vector<ColorStop> stops;
        for (std::uint16_t i = 0; i < count && !m_colr.failed(); ++i) {
            const std::size_t stop = at + 3 + i * stride;
            const std::optional<Solid> c = colour(m_colr.u16(stop + 2), m_colr.f2dot14(stop + 4));
            if (!c)
                return std::nullopt;
            stops.push_back({ m_colr.f2dot14(stop), c->r, c->g, c->b, c->a });
        }
        if (m_colr.failed())
            return std::nullopt;
        return ColorLine(stops, extend);
    }

    // A child paint under the given transforms, popped after it.
    bool transformed(std::size_t child, std::initializer_list<Affine> pushes)
    {
        for (const Affine& m : pushes)
            m_canvas.push(m);
        const bool ok = paint(child);
        for (std::size_t i = 0; i < pushes.size(); ++i)
            m_canvas.pop_transform();
        return ok;
    }

    // The same child about a centre: moved there, transformed, and moved back.
    bool about(std::size_t child, float cx, float cy, const Affine& m)
    {
        return transformed(child, { Affine { 1, 0, 0, 1, cx, cy }, m, Affine { 1, 0, 0, 1, -cx, -cy } });
    }

    bool paint(std::size_t at)
    {
        if (++m_visits > max_paint_visits || m_path.size() >= std::size_t(max_paint_depth))
            return false;
        if (std::find(m_path.begin(), m_path.end(), at) != m_path.end())
            return false; // a cycle
        m_path.push_back(at);
        const bool ok = dispatch(at) && !m_colr.failed();
        m_path.pop_back();
        return ok;
    }

    bool dispatch(std::size_t at)
    {
        const Reader& r = m_colr;
        const std::uint8_t format = r.u8(at);
        auto child = [&](std::size_t field) { return at + r.u24(at + field); };
        switch (format) {
        case 1: { // layers, drawn in order
            const std::uint8_t count = r.u8(at + 1);
            const std::uint32_t first = r.u32(at + 2);
            if (m_tables.layer_list == 0)
                return false;
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::size_t slot = m_tables.layer_list + 4 + (std::size_t(first) + i) * 4;
                if (std::size_t(first) + i >= r.u32(m_tables.layer_list) || !paint(m_tables.layer_list + r.u32(slot)))
                    return false;
            }
            return true;
        }
        case 2:
        case 3: {
            const std::optional<Solid> c = colour(r.u16(at + 1), r.f2dot14(at + 3));
            if (!c)
                return false;
            m_canvas.paint(*c);
            return true;
        }
        case 4:
        case 5: {
            std::optional<ColorLine> l = line(child(1), format == 5);
            if (!l)
                return false;
            auto point = [&](std::size_t field) { return Point { float(r.i16(at + field)), float(r.i16(at + field + 2)) }; };
            m_canvas.paint(LinearGradient { point(4), point(8), point(12), std::move(*l) });
            return true;
        }
        case 6:
        case 7: {
            std::optional<ColorLine> l = line(child(1), format == 7);
            if (!l)
                return false;
            m_canvas.paint(RadialGradient { { float(r.i16(at + 4)), float(r.i16(at + 6)) }, float(r.u16(at + 8)),
                { float(r.i16(at + 10)), float(r.i16(at + 12)) }, float(r.u16(at + 14)), std::move(*l) });
            return true;
        }
        case 8:
        case 9: {
            std::optional<ColorLine> l = line(child(1), format == 9);
            if (!l)
                return false;
            // Sweep angles are stored less one half turn.
            m_canvas.paint(SweepGradient { { float(r.i16(at + 4)), float(r.i16(at + 6)) }, r.f2dot14(at + 8) + 1.0f,
                r.f2dot14(at + 10) + 1.0f, std::move(*l) });
            return true;
        }
        case 10: {
            m_canvas.outline_glyph(r.u16(at + 4));
            m_canvas.push_clip();
            const bool ok = paint(child(1));
            m_canvas.pop_clip();
            return ok;
        }
        case 11: {
            const std::optional<std::size_t> root = m_tables.base_paint(r.u16(at + 1));
            return root && paint(*root);
        }
        case 12:
        case 13: {
            const std::size_t m = child(4);
            return transformed(child(1),
                { Affine { r.fixed(m), r.fixed(m + 4), r.fixed(m + 8), r.fixed(m + 12), r.fixed(m + 16), r.fixed(m + 20) } });
        }
        case 14:
        case 15: return transformed(child(1), { Affine { 1, 0, 0, 1, float(r.i16(at + 4)), float(r.i16(at + 6)) } });
        case 16:
        case 17: return transformed(child(1), { Affine { r.f2dot14(at + 4), 0, 0, r.f2dot14(at + 6), 0, 0 } });
        case 18:
        case 19:
            return about(child(1), float(r.i16(at + 8)), float(r.i16(at + 10)),
                Affine { r.f2dot14(at + 4), 0, 0, r.f2dot14(at + 6), 0, 0 });
        case 20:
        case 21: return transformed(child(1), { Affine { r.f2dot14(at + 4), 0, 0, r.f2dot14(at + 4), 0, 0 } });
        case 22:
        case 23:
            return about(child(1), float(r.i16(at + 6)), float(r.i16(at + 8)),
                Affine { r.f2dot14(at + 4), 0, 0, r.f2dot14(at + 4), 0, 0 });
        case 24:
        case 25:
        case 26:
        case 27: {
            const SinCos sc = sin_cos(r.f2dot14(at + 4));
            const Affine rotation { sc.cos, sc.sin, -sc.sin, sc.cos, 0, 0 };
            if (format < 26)
                return transformed(child(1), { rotation });
            return about(child(1), float(r.i16(at + 6)), float(r.i16(at + 8)), rotation);
        }
        case 28:
        case 29:
        case 30:
        case 31: {
            const float cx = format < 30 ? 0.0f : float(r.i16(at + 8));
            const float cy = format < 30 ? 0.0f : float(r.i16(at + 10));
            m_canvas.push_translate(cx, cy);
            m_canvas.push_skew(r.f2dot14(at + 4), r.f2dot14(at + 6));
            m_canvas.push_translate(-cx, -cy);
            const bool ok = paint(child(1));
            for (int i = 0; i < 3; ++i)
                m_canvas.pop_transform();
            return ok;
        }
        case 32: {
            // The backdrop in a layer of its own, the source above it in the mode's
            // layer; each is composited down in turn.
            const std::uint8_t mode = r.u8(at + 4);
            m_canvas.push_layer(std::uint8_t(Mode::source_over));
            bool ok = paint(at + r.u24(at + 5));
            if (ok) {
                m_canvas.push_layer(mode);
                ok = paint(child(1));
                m_canvas.pop_layer();
            }
            m_canvas.pop_layer();
            return ok;
        }
        default: return false;
        }
    }

    const ColorTables& m_tables;
    Reader m_colr;
    Canvas& m_canvas;
    std::vector<std::size_t> m_path;
    int m_visits = 0;
};

} // namespace

void color_emoji() { (void)faces(); }

bool walk_color_glyph(std::span<const std::uint8_t> colr, std::span<const std::uint8_t> cpal, std::uint16_t glyph,
    Canvas& canvas)
{
    return Walk(ColorTables::parse(colr, cpal), canvas).glyph(glyph);
}

std::shared_ptr<const ColorGlyph> paint_glyph(std::uint16_t glyph_id, std::uint16_t size)
{
    // 1. The painting font of the glyph; glyphs without colour layers are absent.
    const std::optional<std::pair<Subset*, std::uint16_t>> found = locate(glyph_id);
    if (!found)
        return nullptr;
    Subset& subset = *found->first;
    const std::uint16_t id = found->second;
    std::lock_guard guard(subset.lock);
    FT_Face face = subset.face;
    if (!subset.tables.base_paint(id))
        return nullptr;

    // 2. The canvas geometry from the face's metrics at the size.
    const float u = float(face->units_per_EM);
    const float s = float(size) / u;
    FT_Fixed advance = 0;
    const float adv = FT_Get_Advance(face, id, FT_LOAD_NO_SCALE, &advance) == 0 ? float(advance) : 0.0f;
    const float asc = std::max(float(face->ascender), 0.8f * u);
    const float desc = std::min(float(face->descender), -0.2f * u);
    const auto x0 = std::int64_t(std::floor(-0.25f * u * s));
    const auto x1 = std::int64_t(std::ceil((0.25f * u + adv) * s));
    const auto top = std::int64_t(std::ceil((asc + 0.1f * u) * s));
    const auto bottom = std::int64_t(std::floor((desc - 0.1f * u) * s));
    const std::int64_t width = std::max<std::int64_t>(x1 - x0, 1), height = std::max<std::int64_t>(top - bottom, 1);
    if (std::uint64_t(width) * std::uint64_t(height) > max_canvas_pixels)
        return nullptr;

    // 3. The canvas: font point (x, y) lands on pixel (s·x − x0, top − s·y).
    Canvas canvas(std::uint32_t(width), std::uint32_t(height), Affine { s, 0, 0, -s, -float(x0), float(top) },
        [face](std::uint32_t glyph, Flatten& flatten) { decompose(face, glyph, flatten); });

    // 4. The glyph's clip box bounds what it paints; then its paint graph.
    if (const std::optional<std::array<float, 4>> box = subset.tables.clip_box(id))
        canvas.push_clip_box((*box)[0], (*box)[1], (*box)[2], (*box)[3]);
    if (!Walk(subset.tables, canvas).glyph(id))
        return nullptr;

    // 5. The root layer as trimmed bytes.
    return std::make_shared<const ColorGlyph>(finish(canvas, std::int32_t(x0), std::int32_t(top)));
}

ShapedColorRun color_shape(std::string_view text, std::uint16_t size)
{
    ShapedColorRun run;
    std::int64_t pen = 0;
    for (const text::ShapedGlyph& g : text::shape(text::FaceId::Emoji, text, false)) {
        run.glyphs.push_back({ pen + text::scale_shaped(g.x_offset, size, g.units_per_em), g.glyph_id,
            text::scale_shaped(g.y_offset, size, g.units_per_em) });
        pen += text::scale_shaped(g.x_advance, size, g.units_per_em);
    }
    run.advance = pen;
    return run;
}

std::shared_ptr<const ColorGlyph> ColorGlyphCache::glyph(std::uint16_t glyph_id, std::uint16_t size)
{
    const auto key = std::tuple { glyph_id, size };
    if (auto hit = m_cache.find(key); hit != m_cache.end())
        return hit->second;
    std::uint64_t bytes = 0;
    for (const auto& [_, cached] : m_cache)
        if (cached)
            bytes += cached->pixels.size();
    if (m_cache.size() >= color_glyph_cache_entries || bytes > color_glyph_cache_budget)
        m_cache.clear();
    std::shared_ptr<const ColorGlyph> made = paint_glyph(glyph_id, size);
    m_cache.emplace(key, made);
    return made;
}

void ColorGlyphCache::blit_color(Mask& mask, std::uint16_t glyph_id, std::uint16_t size, std::int64_t pen_x,
    std::int64_t offset, std::int64_t baseline)
{
    if (const std::shared_ptr<const ColorGlyph> glyph = this->glyph(glyph_id, size))
        colr::blit_color(mask, *glyph, pen_x, offset, baseline);
}

} // namespace hv::render::colr
