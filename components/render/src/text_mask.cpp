// Text masks: key, cache with its budget, terminal and proportional layout, glyph
// placement, spans, and the span painter.
#include <algorithm>
#include <cstring>

#include <unicode/uchar.h>

#include "hv/render/text_mask.hpp"
#include "hv/base/utf8.hpp"
#include "hv/text/block.hpp"
#include "hv/text/reflow.hpp"
#include "hv/text/terminal.hpp"
#include "pixel.hpp"

namespace hv::render {

using text::Typeface;
using text::FaceId;

namespace {

// Division in C++ truncates toward zero, which would shift positions left of or above the origin
// by up to one pixel; this rounds down instead. For -33 and 64 the quotient is 0 with a remainder
// and differing signs, so the result is -1. The divisor must not be zero.
std::int64_t floor_div(std::int64_t value, std::int64_t divisor)
{
    std::int64_t quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --quotient;
    return quotient;
}

// Pixels from sixty-fourths, rounded to the nearest (halves up).
std::int64_t round64(std::int64_t value) { return floor_div(value + 32, 64); }

// The characters of a UTF-8 text; each byte that does not start a well-formed
// sequence reads as one U+FFFD, as the layouts count them.
std::u32string decode(std::string_view text) { return utf8::to_u32(text, utf8::Replace::each_byte); }

// Places text on a fixed grid: wrapped line k has its baseline at px + k * lh, and a run's column
// times the cell width gives its left edge. Simple lines go straight to one character per cell;
// other lines are split into runs drawn as colour emoji, shaped glyphs or plain characters. The
// mask must already have its size and zeroed coverage.
void layout_terminal(Mask& mask, const TextMaskKey& key, GlyphCaches& glyphs, colr::ColorGlyphCache& colors)
{
    const std::uint32_t px = text_pixel_size(key.size);
    const std::uint32_t lh = text_line_height(px);
    const std::uint32_t cell = terminal_cell_width(px);
    // A width below one cell still gives one column. The division is sound because px is at least
    // 1, which makes the cell at least 1.
    const std::size_t columns = std::max<std::size_t>(key.width / cell, 1);
    // Rounded up so that a partly visible last row is drawn and cut by place_glyph: a height of 50
    // with lines of 20 gives 3 rows.
    const std::uint32_t rows = (key.height + lh - 1) / lh;
    const std::vector<std::string> lines = text::wrap_text(key.text, columns);
    const auto size = std::uint16_t(px);
    auto draw_char = [&](char32_t c, std::int64_t pen_x, std::int64_t baseline) {
        place_glyph(mask, *glyphs.glyph_styled(c, size, 0, false, Typeface::deja_vu), pen_x, baseline);
    };
    for (std::size_t k = 0; k < rows && k < lines.size(); ++k) {
        const std::string& line = lines[k];
        const std::int64_t baseline = std::int64_t(px) + std::int64_t(k) * lh;
        if (text::terminal::is_simple(line)) {
            std::int64_t pen = 0;
            for (char32_t c : decode(line)) {
                draw_char(c, pen, baseline);
                pen += cell;
            }
            continue;
        }
        for (const text::terminal::TermCluster& run : text::terminal::layout_line(line, size)) {
            const std::int64_t left = std::int64_t(run.column) * cell;
            // In sixty-fourths of a pixel, to compare directly with shaped advances.
            const std::int64_t box = std::int64_t(run.width) * cell * 64;
            if (run.face == FaceId::Emoji || run.face == FaceId::ColorEmoji) {
                // Colour emoji, shrunk to the cell box when wider and centred in it.
                const colr::ShapedColorRun shaped
                    = colr::color_shape(std::string_view(line).substr(run.start, run.end - run.start), size);
                const std::int64_t total = shaped.advance;
                std::int64_t s = px;
                // With px 16 the cell is 10, so a run two cells wide has a box of 1280. An advance
                // of 1600 gives s = 16 * 1280 / 1600 = 12 and a scaled width of 1200, leaving 40
                // sixty-fourths on each side. Testing total first avoids a division by zero, and
                // the clamp keeps the size from reaching 0.
                if (total >= 1 && box < total)
                    s = std::clamp<std::int64_t>(std::int64_t(px) * box / total, 1, px);
                const std::int64_t scaled = total * s / px;
                for (const colr::ShapedColorGlyph& glyph : shaped.glyphs)
                    colors.blit_color(mask, glyph.glyph_id, std::uint16_t(s),
                        left * 64 + (box - scaled) / 2 + s * glyph.x / px, s * glyph.y / px, baseline);
                continue;
            }
            if (run.face) {
                const std::int64_t natural = run.shaped_advance;
                std::int64_t s = px;
                if (natural > 0 && natural > box)
                    s = std::clamp<std::int64_t>(std::int64_t(px) * box / natural, 1, px);
                // The trailing 32 is half a pixel, so the floor_div on the pen below rounds to the
                // nearest pixel. Offsets were shaped at px, hence each is scaled by s / px while
                // the glyph itself is fetched at size s.
                const std::int64_t origin = (box - natural * s / px) / 2 + left * 64 + 32;
                for (const text::PlacedGlyph& glyph : run.glyphs) {
                    if (glyph.kind != text::GlyphKind::Id)
                        continue;
                    const auto shaped = glyphs.shaped_glyph(*run.face, glyph.glyph_id, std::uint16_t(s));
                    place_glyph(mask, *shaped, floor_div(origin + glyph.x * s / px, 64),
                        baseline - floor_div(s * glyph.y / px + 32, 64));
                }
                continue;
            }
            std::u32string chars = decode(std::string_view(line).substr(run.start, run.end - run.start));
            // A right-to-left run shows paired characters flipped, "(" as ")"; u_charMirror
            // returns a character without a mirror unchanged. Only the first character is
            // mirrored.
            if (run.rtl && !chars.empty())
                chars.front() = char32_t(u_charMirror(UChar32(chars.front())));
            // The pen stays at the run's left edge, so the characters of one cluster overlay each
            // other in the same cell instead of advancing.
            for (char32_t c : chars)
                draw_char(c, left, baseline);
        }
    }
}

// Here text::block decides the line breaks and the glyph positions, in sixty-fourths of a pixel,
// and this function only turns them into pixels. Each line is drawn in two passes: its ordinary
// glyphs first, then its emoji runs in colour.
void layout_proportional(Mask& mask, const TextMaskKey& key, GlyphCaches& glyphs, colr::ColorGlyphCache& colors)
{
    const std::uint32_t px = text_pixel_size(key.size);
    const std::uint32_t lh = text_line_height(px);
    const text::Style style(key.bold, key.italic, key.lang);
    const std::vector<text::LaidLine> lines
        = text::block(key.typeface, style, key.text, std::uint16_t(px), key.width, text::Glyphs::want);
    bool emoji_ready = false;
    // A line is drawn if its top lies inside the mask, and place_glyph cuts what hangs over. With
    // height 50 and lines of 20, tops 0, 20 and 40 are drawn and 60 ends the loop. The product is
    // 64-bit so that it cannot wrap.
    for (std::size_t index = 0; index < lines.size() && std::uint64_t(index) * lh < key.height; ++index) {
        const text::LaidLine& line = lines[index];
        const std::int64_t baseline = std::int64_t(px) + std::int64_t(index) * lh;
        if (!line.emoji.empty() && !emoji_ready) {
            colr::color_emoji();
            emoji_ready = true;
        }
        for (const text::PlacedGlyph& placed : line.glyphs) {
            const bool has_face = placed.face != text::no_face;
            const auto face = FaceId(placed.face);
            // The line's emoji runs draw its emoji glyphs in colour (below).
            if (has_face && !line.emoji.empty() && (face == FaceId::Emoji || face == FaceId::ColorEmoji))
                continue;
            std::shared_ptr<const Glyph> glyph;
            // Without a face there is no glyph id to use, so the glyph is looked up by character
            // in the key's typeface.
            if (!has_face) {
                if (placed.kind != text::GlyphKind::Char)
                    continue;
                // A tab takes the shape of a space; the room it occupies is already in the
                // layout's positions.
                const char32_t c = placed.character == U'\t' ? U' ' : placed.character;
                glyph = glyphs.glyph_styled(c, std::uint16_t(px), key.kind, key.italic, key.typeface);
            } else {
                if (placed.kind != text::GlyphKind::Id)
                    continue;
                glyph = glyphs.shaped_glyph(face, placed.glyph_id, std::uint16_t(px));
            }
            // Layout y grows upward and mask rows grow downward, hence the subtraction.
            place_glyph(mask, *glyph, round64(placed.x), baseline - round64(placed.y));
        }
        for (const text::EmojiSpan& run : line.emoji) {
            // Each run centred in the room the layout gave it.
            const colr::ShapedColorRun shaped
                = colr::color_shape(std::string_view(line.text).substr(run.start, run.end - run.start), std::uint16_t(px));
            for (const colr::ShapedColorGlyph& glyph : shaped.glyphs)
                colors.blit_color(mask, glyph.glyph_id, std::uint16_t(px),
                    run.x0 + (run.x1 - run.x0 - shaped.advance) / 2 + glyph.x, glyph.y, baseline);
        }
    }
}

} // namespace

// Gathers what the layouts read from a node. Colour, opacity and position are left out, so a node
// that only moves or is recoloured finds its mask again. Anything new that changes the drawn shape
// must be added to the key, or the cache would return a mask built for other input.
std::optional<TextMaskKey> text_mask_key(const scene::Node& node, Typeface scene_typeface)
{
    TextMaskKey key;
    key.width = node.bounds.width;
    key.height = node.bounds.height;
    key.typeface = scene_typeface;
    const auto& value = node.primitive.value;
    if (const auto* text = std::get_if<scene::Text>(&value)) {
        key.kind = 0;
        key.text = text->text;
        key.size = text->size;
        return key;
    }
    const scene::UiText* ui = std::get_if<scene::UiText>(&value);
    key.kind = 1;
    // std::get_if matches only the exact alternative, so the bold type needs its own test even
    // though it converts to UiText.
    if (const auto* bold = std::get_if<scene::UiTextBold>(&value)) {
        ui = bold;
        key.kind = 2;
        key.bold = true;
    }
    if (ui == nullptr)
        return std::nullopt;
    key.italic = ui->italic;
    key.lang = ui->lang;
    key.typeface = ui->typeface.value_or(scene_typeface);
    key.text = ui->text;
    key.size = ui->size;
    return key;
}

// The lower bound keeps the divisors derived from the size above zero; the upper one lets it fit
// the 16-bit casts in the layouts.
std::uint32_t text_pixel_size(std::uint16_t size) { return std::clamp<std::uint32_t>(size, 1, 256); }
// Adds a quarter of the size, rounded up: 16 gives 20 and 13 gives 17.
std::uint32_t text_line_height(std::uint32_t px) { return px + (px + 3) / 4; }
// Three fifths of the size, rounded up: 12 gives 8 and 16 gives 10.
std::uint32_t terminal_cell_width(std::uint32_t px) { return (3 * px + 4) / 5; }

// Merges a glyph into the mask by the larger coverage, so overlapping glyphs neither overflow a
// byte nor depend on drawing order.
void place_glyph(Mask& mask, const Glyph& glyph, std::int64_t pen_x, std::int64_t baseline)
{
    const std::int64_t left = pen_x + glyph.xmin;
    // ymin is the glyph's lower edge relative to the baseline, positive upward. Baseline 16, ymin
    // -3 and height 12 give a top of 7.
    const std::int64_t top = baseline - glyph.ymin - std::int64_t(glyph.height);
    // The ranges are cut to the mask before the loops, so no pixel needs a bounds test. A glyph
    // starting at -3 begins with its column 3; one wholly outside gets an empty range.
    const std::int64_t first_row = std::max<std::int64_t>(0, -top);
    const std::int64_t end_row = std::min<std::int64_t>(glyph.height, std::int64_t(mask.height) - top);
    const std::int64_t first_column = std::max<std::int64_t>(0, -left);
    const std::int64_t end_column = std::min<std::int64_t>(glyph.width, std::int64_t(mask.width) - left);
    for (std::int64_t row = first_row; row < end_row; ++row)
        for (std::int64_t column = first_column; column < end_column; ++column) {
            std::uint8_t& cell = mask.coverage[std::size_t(top + row) * mask.width + std::size_t(left + column)];
            cell = std::max(cell, glyph.coverage[std::size_t(row) * glyph.width + std::size_t(column)]);
        }
}

// Lists the runs of pixels with something to draw, row by row and left to right. paint_text_spans
// visits nothing else, so a pixel missed here would never appear.
std::vector<Span> mask_spans(const Mask& mask)
{
    std::vector<Span> spans;
    const bool layer = !mask.color_layer.empty();
    const std::uint8_t* coverage = mask.coverage.data();
    const std::uint8_t* colour = mask.color_layer.data();
    for (std::uint32_t row = 0; row < mask.height; ++row) {
        const std::size_t base = std::size_t(row) * mask.width;
        const std::uint8_t* line = coverage + base;
        std::uint32_t column = 0;
        // Colour glyphs may leave coverage at zero, so with a colour layer its alpha counts too.
        auto set = [&](std::uint32_t at) { return line[at] != 0 || (layer && colour[(base + at) * 4 + 3] != 0); };
        while (column < mask.width) {
            if (!layer) {
                // Whole empty stretches skip eight pixels at a time.
                while (column + 8 <= mask.width) {
                    std::uint64_t word;
                    // Copying the bytes avoids an unaligned read, and a test against zero does not
                    // depend on byte order. The word covers coverage alone, which is why this
                    // shortcut is limited to masks without a colour layer.
                    std::memcpy(&word, line + column, 8);
                    if (word != 0)
                        break;
                    column += 8;
                }
            }
            while (column < mask.width && !set(column))
                ++column;
            if (column == mask.width)
                break;
            const std::uint32_t first = column;
            while (column < mask.width && set(column))
                ++column;
            // The end is exclusive: set columns 3, 4 and 5 give first 3 and end 6.
            spans.push_back(Span { row, first, column });
        }
    }
    return spans;
}

Mask build_text_mask(const TextMaskKey& key, GlyphCaches& glyphs, colr::ColorGlyphCache& colors)
{
    Mask mask;
    // Too large an area yields a mask of no size and no spans, which paints nothing. The product
    // is taken in 64 bits so that it cannot wrap past the test.
    if (std::uint64_t(key.width) * key.height > max_text_mask_pixels)
        return mask;
    mask.width = key.width;
    mask.height = key.height;
    mask.coverage.assign(std::size_t(key.width) * key.height, 0);
    if (key.kind == 0)
        layout_terminal(mask, key, glyphs, colors);
    else
        layout_proportional(mask, key, glyphs, colors);
    // Must come after the layout, since spans are read from the finished coverage and colour
    // layer.
    mask.spans = mask_spans(mask);
    return mask;
}

// Returns null for a node that is not text, and an empty mask for text over the pixel limit. Masks
// are shared, so one handed out earlier outlives a clearing of the cache.
std::shared_ptr<const Mask> TextMaskCache::mask(const scene::Node& node, Typeface scene_typeface, GlyphCaches& glyphs,
    colr::ColorGlyphCache& colors)
{
    std::optional<TextMaskKey> key = text_mask_key(node, scene_typeface);
    if (!key)
        return nullptr;
    if (auto hit = m_cache.find(*key); hit != m_cache.end())
        return hit->second;
    // Summed afresh on each miss, so there is no running total to keep in step. The new mask is
    // not counted yet; the total may pass the budget until the next miss clears it.
    std::uint64_t bytes = 0;
    for (const auto& [_, cached] : m_cache)
        bytes += cached->byte_size();
    if (m_cache.size() >= text_mask_cache_entries || bytes > text_mask_cache_budget)
        m_cache.clear();
    if (std::uint64_t(key->width) * key->height > max_text_mask_pixels)
        return std::make_shared<const Mask>();
    auto mask = std::make_shared<const Mask>(build_text_mask(*key, glyphs, colors));
    // A mask over the whole budget is returned but not kept, as it would force a clearing at the
    // next miss. The key is moved only here, after its last use.
    if (mask->byte_size() <= text_mask_cache_budget)
        m_cache.emplace(std::move(*key), mask);
    return mask;
}

// Blends the mask into a frame of four bytes per pixel, cutting each span to the device rectangle.
// That rectangle must lie inside the frame, because the offset into it is not checked again.
void paint_text_spans(std::vector<std::uint8_t>& frame, std::uint32_t frame_width, const scene::Node& node,
    const scene::Rect& placed, const scene::Color& colour, const Mask& mask, const scene::Rect& device)
{
    const std::int64_t device_right = device.right(), device_bottom = device.bottom();
    const bool layer = !mask.color_layer.empty();
    const bool rounded = node.rounded_clip.has_value();
    for (const Span& span : mask.spans) {
        const std::int64_t y = std::int64_t(placed.y) + span.row;
        if (y < device.y || y >= device_bottom)
            continue;
        const std::int64_t first = std::max<std::int64_t>(std::int64_t(placed.x) + span.first, device.x);
        const std::int64_t end = std::min<std::int64_t>(std::int64_t(placed.x) + span.end, device_right);
        for (std::int64_t x = first; x < end; ++x) {
            const std::size_t at = std::size_t(span.row) * mask.width + std::size_t(x - placed.x);
            const std::uint32_t c = mask.coverage[at];
            std::uint32_t r = colour.red, g = colour.green, b = colour.blue, alpha;
            if (!layer) {
                // Adding 127 before dividing by 255 rounds to nearest. Coverage 128 at full colour
                // alpha stays 128, and opacity 128 then gives 64.
                alpha = (((c * colour.alpha + 127) / 255) * node.opacity + 127) / 255;
            } else {
                const std::uint8_t* l = &mask.color_layer[at * 4];
                // The colour layer lies over the text: t is the text's share showing through it,
                // still scaled by 255, and a is the combined alpha.
                const std::uint32_t t = ((c * colour.alpha + 127) / 255) * (255 - l[3]);
                const std::uint32_t a = l[3] + (t + 127) / 255;
                if (a == 0) {
                    alpha = 0;
                } else {
                    // Layer channels are already multiplied by their alpha, so they are added to
                    // the text's share and the sum is divided by a, giving the plain colour blend
                    // takes. Black text at full coverage under a layer value of 128 with alpha 128
                    // has a = 255 and gives 128. The minimum absorbs rounding above 255.
                    auto channel = [&](std::uint32_t v, std::uint32_t lv) {
                        return std::min<std::uint32_t>((t * v / 255 + a / 2 + lv * 255) / a, 255);
                    };
                    r = channel(colour.red, l[0]);
                    g = channel(colour.green, l[1]);
                    b = channel(colour.blue, l[2]);
                    alpha = (std::min<std::uint32_t>(a, 255) * node.opacity + 127) / 255;
                }
            }
            std::uint32_t clip = 255;
            if (rounded) {
                const scene::Rect& rect = node.rounded_clip->rect;
                clip = rounded_coverage(x - rect.x, y - rect.y, rect.width, rect.height, node.rounded_clip->radius);
            }
            // Clip and alpha are passed as an undivided product, up to 255 * 255, so no precision
            // is lost before blending.
            blend(frame.data() + (std::size_t(y) * frame_width + std::size_t(x)) * 4, r, g, b, clip * alpha);
        }
    }
}

} // namespace hv::render
