#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "hv/base/assert.hpp"
#include "hv/render/renderer.hpp"
#include "blur.hpp"
#include "path_rows.hpp"
#include "pixel.hpp"
#include "shared_cache.hpp"

namespace hv::render {

namespace {

// Shadow masks of every renderer in the process, keyed as each renderer keys its own.
SharedCache<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>, Mask>& shared_shadow_masks()
{
    static SharedCache<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>, Mask> cache(
        shadow_cache_entries, shadow_cache_budget);
    return cache;
}

// Frames at most this large are left for the next renderer.
constexpr std::size_t max_spare_frame_bytes = 16'777'216;

// The frame memory of the last renderer dropped, kept for the next one made: memory
// handed back to the system costs a page fault per page when taken again, and a new
// renderer (after every fork, reset or restore) would pay that for every frame byte.
// Only memory passes on: a renderer clears what it takes before painting.
struct SpareFrame {
    std::mutex lock;
    std::vector<std::uint8_t> bytes;
};

SpareFrame& spare_frame()
{
    static SpareFrame spare;
    return spare;
}

} // namespace

Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;

Renderer::~Renderer()
{
    if (m_frame.capacity() == 0 || m_frame.capacity() > max_spare_frame_bytes)
        return;
    SpareFrame& spare = spare_frame();
    std::lock_guard guard(spare.lock);
    if (m_frame.capacity() > spare.bytes.capacity())
        spare.bytes.swap(m_frame);
}

void Renderer::render_full(const scene::Scene& scene)
{
    pack_changed();
    const auto width = std::int32_t(scene.width);
    const auto height = std::int32_t(scene.height);
    HV_ASSERT(width >= 0 && height >= 0 && std::uint64_t(width) * std::uint64_t(height) <= max_frame_pixels,
        "frame exceeds dimension safety limit; call try_render for untrusted scenes");
    m_width = scene.width;
    m_height = scene.height;
    const std::size_t frame_bytes = std::size_t(m_width) * m_height * 4;
    if (m_frame.capacity() < frame_bytes) {
        // A new renderer takes the memory a dropped one left, cleared: the frame starts
        // as a new one would.
        SpareFrame& spare = spare_frame();
        std::lock_guard guard(spare.lock);
        if (spare.bytes.capacity() >= frame_bytes) {
            m_frame.swap(spare.bytes);
            m_frame.clear();
            spare.bytes = {};
        }
    }
    m_frame.resize(frame_bytes);
    const Rect whole { 0, 0, m_width, m_height };
    paint(scene, std::span(&whole, 1));
    m_last_revision = scene.revision;
}

void Renderer::render_frame(const scene::Scene* previous, const scene::Scene& scene)
{
    if (previous == nullptr) {
        render_full(scene);
        return;
    }
    const std::vector<Rect> damage = scene_damage(*previous, scene);
    if (!m_last_revision || pack_changed() || m_width != scene.width || m_height != scene.height) {
        render_full(scene);
        return;
    }
    paint(scene, damage);
    m_last_revision = scene.revision;
}

bool Renderer::pack_changed()
{
    if (m_pack_dirty == 0)
        return false;
    m_pack_dirty = 0;
    m_text_masks.clear();
    m_glyphs.clear();
    m_color_glyphs.clear();
    return true;
}

std::shared_ptr<const Mask> Renderer::shadow_mask(const scene::Node& node, const scene::Shadow& shadow)
{
    const std::uint32_t width = node.bounds.width, height = node.bounds.height;
    if (std::uint64_t(width) * height > max_shadow_pixels)
        return nullptr;
    const auto key = std::tuple { width, height, shadow.radius, std::min(shadow.blur, max_shadow_blur) };
    if (auto found = m_shadow_mask_cache.find(key); found != m_shadow_mask_cache.end())
        return found->second;
    std::uint64_t bytes = 0;
    for (const auto& [_, mask] : m_shadow_mask_cache)
        bytes += mask->byte_size();
    if (bytes > shadow_cache_budget || m_shadow_mask_cache.size() >= shadow_cache_entries)
        m_shadow_mask_cache.clear();
    auto mask = shared_shadow_masks().find(key);
    if (!mask) {
        auto built = std::make_shared<const Mask>(build_shadow_mask(width, height, shadow.radius, std::get<3>(key)));
        mask = shared_shadow_masks().keep(key, built, built->byte_size());
    }
    m_shadow_mask_cache.emplace(key, mask);
    return mask;
}

BackdropPatch Renderer::backdrop_patch(const scene::Node& node, const scene::Backdrop& backdrop) const
{
    BackdropPatch patch;
    const auto& bounds = node.bounds;
    const std::int64_t frame_right = m_width, frame_bottom = m_height;
    std::int64_t left = std::max<std::int64_t>(bounds.x, 0), right = std::min(bounds.right(), frame_right);
    std::int64_t top = std::max<std::int64_t>(bounds.y, 0), bottom = std::min(bounds.bottom(), frame_bottom);
    if (left >= right || top >= bottom)
        return patch;
    const std::uint32_t radius = std::min(backdrop.blur, max_backdrop_blur);
    const std::int64_t reach = 3 * std::int64_t(radius);
    // The node's pixels in the frame, which are all that is ever painted from the patch,
    // and around them the reach that the blur reads.
    const std::int64_t node_left = left, node_top = top, node_right = right, node_bottom = bottom;
    left = std::max<std::int64_t>(left - reach, 0);
    top = std::max<std::int64_t>(top - reach, 0);
    right = std::min(right + reach, frame_right);
    bottom = std::min(bottom + reach, frame_bottom);
    const auto width = std::uint32_t(right - left), height = std::uint32_t(bottom - top);
    // The copy and the blur's scratch, left unfilled: the copy writes every byte of the
    // first, and each pass of the blur reads only what the pass before it wrote.
    const std::size_t size = std::size_t(width) * height * 3;
    const auto buffers = std::make_unique_for_overwrite<std::uint8_t[]>(2 * size);
    const std::span<std::uint8_t> rgb(buffers.get(), size), scratch(buffers.get() + size, size);
    for (std::uint32_t row = 0; row < height; ++row) {
        const std::uint8_t* from = m_frame.data() + ((std::size_t(top) + row) * m_width + std::size_t(left)) * 4;
        std::uint8_t* to = rgb.data() + std::size_t(row) * width * 3;
        // Four bytes a pixel, the fourth overwritten by the next pixel; the row's last
        // pixel takes three.
        for (std::uint32_t column = 1; column < width; ++column, from += 4, to += 3)
            std::memcpy(to, from, 4);
        std::memcpy(to, from, 3);
    }
    const BlurArea keep { std::uint32_t(node_left - left), std::uint32_t(node_top - top), std::uint32_t(node_right - left),
        std::uint32_t(node_bottom - top) };
    if (backdrop.blur != 0)
        blur_rgb_three_times(rgb, scratch, width, height, radius, keep);
    // The patch keeps the node's pixels only: the blur computed nothing else exactly.
    patch.x = std::int32_t(node_left);
    patch.y = std::int32_t(node_top);
    patch.width = keep.x1 - keep.x0;
    patch.height = keep.y1 - keep.y0;
    const std::size_t patch_row = std::size_t(patch.width) * 3;
    patch.rgb.reserve(patch_row * patch.height);
    for (std::uint32_t row = 0; row < patch.height; ++row) {
        const std::uint8_t* line = rgb.data() + (std::size_t(keep.y0 + row) * width + keep.x0) * 3;
        patch.rgb.insert(patch.rgb.end(), line, line + patch_row);
    }
    return patch;
}

namespace {

bool is_identity(const scene::Transform& t)
{
    return t.a == 1024 && t.b == 0 && t.c == 0 && t.d == 1024 && t.tx == 0 && t.ty == 0;
}

// The asset an asset image or symbol draws; null for other kinds.
const std::string* asset_name(const decltype(scene::Primitive::value)& value)
{
    if (const auto* image = std::get_if<scene::AssetImage>(&value))
        return &image->asset;
    if (const auto* symbol = std::get_if<scene::Symbol>(&value))
        return &symbol->asset;
    return nullptr;
}

// Whether a box takes the opaque fill: borderless, opaque and untransformed.
bool opaque_fill(const scene::Node& node, const scene::Box& box)
{
    return is_identity(node.transform) && !box.border && box.fill.alpha == 255 && node.opacity == 255;
}

// The part of `device` that an opaque fill under a rounded clip fills directly: the
// clip's rows clear of its corners, between the clip's columns. None when empty.
std::optional<Rect> fill_band(const Rect& device, const scene::RoundedClip& rounded)
{
    const Rect& clip = rounded.rect;
    const std::int64_t r = std::min({ rounded.radius, clip.width / 2, clip.height / 2 });
    const std::int64_t top = std::max<std::int64_t>(device.y, std::min<std::int64_t>(clip.y + r, scene::max_coordinate));
    const std::int64_t bottom = std::min(clip.bottom() - r, device.bottom());
    const std::int64_t left = std::max<std::int64_t>(device.x, clip.x);
    const std::int64_t right = std::min(clip.right(), device.right());
    if (top >= bottom || left >= right)
        return std::nullopt;
    return Rect { std::int32_t(left), std::int32_t(top), std::uint32_t(right - left), std::uint32_t(bottom - top) };
}

// Rectangles that nodes above paint over completely. Only the largest few are kept, so
// that a scene of many small opaque nodes does not make every node test them all.
class Covers {
public:
    void add(const Rect& rect)
    {
        if (m_rects.size() < max_covers) {
            m_rects.push_back(rect);
            return;
        }
        auto smallest = std::min_element(m_rects.begin(), m_rects.end(),
            [](const Rect& a, const Rect& b) { return a.area() < b.area(); });
        if (smallest->area() < rect.area())
            *smallest = rect;
    }

    // Adds the parts of `device` where the node replaces every pixel with bytes of its
    // own, whatever lay below: opaque boxes, and the cross of an opaque rounded box
    // clear of its corners. Nothing for other nodes.
    void add_node(const scene::Node& node, const Rect& device);

    void clear() { m_rects.clear(); }
    std::span<const Rect> rects() const { return m_rects; }

private:
    static constexpr std::size_t max_covers = 64;
    std::vector<Rect> m_rects;
};

void Covers::add_node(const scene::Node& node, const Rect& device)
{
    if (node.opacity != 255 || !is_identity(node.transform))
        return;
    // The rectangle between the given edges, cut to the device rectangle.
    auto add_edges = [&](std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
        left = std::max<std::int64_t>(left, device.x);
        top = std::max<std::int64_t>(top, device.y);
        right = std::min(right, device.right());
        bottom = std::min(bottom, device.bottom());
        if (left < right && top < bottom)
            add(Rect { std::int32_t(left), std::int32_t(top), std::uint32_t(right - left), std::uint32_t(bottom - top) });
    };
    if (const auto* box = std::get_if<scene::Box>(&node.primitive.value)) {
        if (box->fill.alpha != 255 || (box->border && box->border->alpha != 255))
            return;
        if (!node.rounded_clip)
            add(device);
        else if (!box->border)
            if (auto band = fill_band(device, *node.rounded_clip))
                add(*band);
    } else if (const auto* rounded = std::get_if<scene::RoundedBox>(&node.primitive.value)) {
        if (rounded->fill.alpha != 255 || node.rounded_clip || (rounded->border && rounded->border_width != 0))
            return;
        const Rect& b = node.bounds;
        const std::int64_t r = std::min({ rounded->radius, b.width / 2, b.height / 2 });
        add_edges(b.x + r, b.y, b.right() - r, b.bottom());
        if (r != 0)
            add_edges(b.x, b.y + r, b.right(), b.bottom() - r);
    }
}

// Cutting a node into more parts than this is not worth it; the rest is painted over.
constexpr std::size_t max_parts = 32;

} // namespace

void Renderer::paint(const scene::Scene& scene, std::span<const Rect> damage)
{
    HV_ASSERT(m_width == scene.width && m_height == scene.height && m_frame.size() == std::size_t(m_width) * m_height * 4,
        "frame has the scene's size before a damaged repaint");
    m_scene_typeface = scene.typeface;
    const std::vector<const scene::Node*> order = scene.ordered_nodes();
    const std::vector<Rect> rects = grow_damage(scene, damage);
    const Rect frame_rect { 0, 0, m_width, m_height };
    struct Job {
        const scene::Node* node;
        std::size_t first_part, end_part;
    };
    std::vector<std::pair<const scene::Node*, Rect>> shown;
    std::vector<Job> jobs;
    std::vector<Rect> parts, pieces, cut;
    Covers covers;
    for (const Rect& requested : rects) {
        const auto area = requested.intersection(frame_rect);
        if (!area)
            continue;
        fill(m_frame, m_width, *area, scene.background);

        // 1. The nodes that show in this rectangle, in painting order, with their
        // device rectangles.
        shown.clear();
        for (const scene::Node* node : order) {
            if (node->opacity == 0)
                continue;
            std::optional<Rect> device = node->transform.bounds(node->bounds);
            if (device->empty())
                continue;
            if (node->clip)
                device = device->intersection(*node->clip);
            if (device)
                device = device->intersection(*area);
            if (device)
                shown.emplace_back(node, *device);
        }

        // 2. Walking from the top, drop the parts of each node that later nodes cover
        // completely: nothing painted there would remain. A backdrop reads what lies
        // below it, so covers above a backdrop hide nothing beneath it; a backdrop is
        // painted whole, since its patch is made for the whole node.
        jobs.clear();
        parts.clear();
        covers.clear();
        for (std::size_t i = shown.size(); i-- > 0;) {
            const auto& [node, device] = shown[i];
            const bool backdrop = std::holds_alternative<scene::Backdrop>(node->primitive.value);
            pieces.assign(1, device);
            for (const Rect& cover : covers.rects()) {
                if (backdrop || pieces.empty() || pieces.size() > max_parts)
                    break;
                cut.clear();
                for (const Rect& piece : pieces) {
                    if (piece.intersection(cover)) {
                        for (const Rect& rest : piece.subtract(cover))
                            cut.push_back(rest);
                    } else {
                        cut.push_back(piece);
                    }
                }
                pieces.swap(cut);
            }
            if (!pieces.empty()) {
                jobs.push_back({ node, parts.size(), parts.size() + pieces.size() });
                parts.insert(parts.end(), pieces.begin(), pieces.end());
            }
            if (backdrop)
                covers.clear();
            covers.add_node(*node, device);
        }

        // 3. Paint what remains, bottom up.
        for (auto job = jobs.rbegin(); job != jobs.rend(); ++job)
            paint_node(*job->node, std::span(parts).subspan(job->first_part, job->end_part - job->first_part));
    }
}

void Renderer::paint_node(const scene::Node& node, std::span<const Rect> parts)
{
    // 1. The node's resources, gathered once for all its parts.
    Resources resources;
    std::shared_ptr<const Mask> shadow;
    SharedFrame asset;
    std::optional<BackdropPatch> patch;
    std::optional<PathShape> path_shape;
    const auto& value = node.primitive.value;
    const bool identity = is_identity(node.transform);
    if (const auto* shadow_primitive = std::get_if<scene::Shadow>(&value)) {
        shadow = shadow_mask(node, *shadow_primitive);
        resources.shadow_mask = shadow.get();
    } else if (const std::string* name = asset_name(value)) {
        asset = m_frame_cache.lookup(*name, node.bounds.width, node.bounds.height);
        if (!asset)
            return;
        resources.asset_frame = asset.get();
    } else if (const auto* path = std::get_if<scene::Path>(&value)) {
        if (PathRows::narrow(*path)) {
            path_shape.emplace(*path);
            resources.path = &*path_shape;
        }
    } else if (const auto* backdrop = std::get_if<scene::Backdrop>(&value)) {
        if (identity) {
            patch = backdrop_patch(node, *backdrop);
            if (!patch->rgb.empty())
                resources.backdrop = &*patch;
        }
    }
    std::shared_ptr<const Mask> text = text_mask(node, m_scene_typeface);
    std::optional<scene::Color> text_colour;
    const std::optional<Rect> placed = translated_bounds(node);
    if (text && placed) {
        text_colour = std::holds_alternative<scene::Text>(value) ? std::get<scene::Text>(value).color
            : std::holds_alternative<scene::UiText>(value)       ? std::get<scene::UiText>(value).color
                                                                 : std::get<scene::UiTextBold>(value).color;
    } else {
        resources.text_mask = text.get();
    }
    const auto* box = std::get_if<scene::Box>(&value);
    const bool filled = box && opaque_fill(node, *box);

    // 2. Each part: text that its transform at most moves by its mask's spans, an opaque
    // box by plain fills, everything else pixel by pixel.
    for (const Rect& device : parts) {
        if (text_colour) {
            paint_text_spans(m_frame, m_width, node, *placed, *text_colour, *text, device);
            continue;
        }
        if (!filled) {
            Rect rect = device;
            paint_pixels(node, rect, resources);
            continue;
        }
        const scene::Color fill_colour { box->fill.red, box->fill.green, box->fill.blue, 255 };
        if (!node.rounded_clip) {
            fill(m_frame, m_width, device, fill_colour);
            continue;
        }
        // Under a rounded clip only the band clear of the clip's corners is a plain
        // fill; the rows above and below it are painted pixel by pixel.
        const std::optional<Rect> band = fill_band(device, *node.rounded_clip);
        if (!band) {
            Rect whole = device;
            paint_pixels(node, whole, resources);
            continue;
        }
        fill(m_frame, m_width, *band, fill_colour);
        if (band->y > device.y) {
            Rect above { device.x, device.y, device.width, std::uint32_t(band->y - device.y) };
            paint_pixels(node, above, resources);
        }
        if (band->bottom() < device.bottom()) {
            Rect below { device.x, std::int32_t(band->bottom()), device.width, std::uint32_t(device.bottom() - band->bottom()) };
            paint_pixels(node, below, resources);
        }
    }
}

} // namespace hv::render
