#include <algorithm>

#include "hv/base/assert.hpp"
#include "hv/render/renderer.hpp"
#include "pixel.hpp"

namespace hv::render {

void Renderer::render_full(const scene::Scene& scene)
{
    pack_changed();
    const auto width = std::int32_t(scene.width);
    const auto height = std::int32_t(scene.height);
    HV_ASSERT(width >= 0 && height >= 0 && std::uint64_t(width) * std::uint64_t(height) <= max_frame_pixels,
        "frame exceeds dimension safety limit; call try_render for untrusted scenes");
    m_width = scene.width;
    m_height = scene.height;
    m_frame.resize(std::size_t(m_width) * m_height * 4);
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
    // FIXME: empty the colour glyph cache here once colour emoji drawing keeps it.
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
    auto mask = std::make_shared<const Mask>(build_shadow_mask(width, height, shadow.radius, std::get<3>(key)));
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
    left = std::max<std::int64_t>(left - reach, 0);
    top = std::max<std::int64_t>(top - reach, 0);
    right = std::min(right + reach, frame_right);
    bottom = std::min(bottom + reach, frame_bottom);
    patch.x = std::int32_t(left);
    patch.y = std::int32_t(top);
    patch.width = std::uint32_t(right - left);
    patch.height = std::uint32_t(bottom - top);
    patch.rgb.resize(std::size_t(patch.width) * patch.height * 3);
    for (std::uint32_t row = 0; row < patch.height; ++row)
        for (std::uint32_t column = 0; column < patch.width; ++column) {
            const std::size_t from = ((std::size_t(top) + row) * m_width + std::size_t(left) + column) * 4;
            const std::size_t to = (std::size_t(row) * patch.width + column) * 3;
            std::copy_n(m_frame.begin() + std::ptrdiff_t(from), 3, patch.rgb.begin() + std::ptrdiff_t(to));
        }
    if (backdrop.blur != 0) {
        std::vector<std::uint8_t> scratch(patch.rgb.size());
        for (int repetition = 0; repetition < 3; ++repetition) {
            box_blur_rgb(patch.rgb, scratch, patch.width, patch.height, radius, true);
            box_blur_rgb(scratch, patch.rgb, patch.width, patch.height, radius, false);
        }
    }
    return patch;
}

void Renderer::paint(const scene::Scene& scene, std::span<const Rect> damage)
{
    HV_ASSERT(m_width == scene.width && m_height == scene.height && m_frame.size() == std::size_t(m_width) * m_height * 4,
        "frame has the scene's size before a damaged repaint");
    m_scene_typeface = scene.typeface;
    const std::vector<const scene::Node*> order = scene.ordered_nodes();
    const std::vector<Rect> rects = grow_damage(scene, damage);
    const Rect frame_rect { 0, 0, m_width, m_height };
    for (const Rect& requested : rects) {
        const auto area = requested.intersection(frame_rect);
        if (!area)
            continue;
        fill(m_frame, m_width, *area, scene.background);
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
            if (!device)
                continue;
            paint_node(*node, *device);
        }
    }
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

} // namespace

void Renderer::paint_node(const scene::Node& node, const Rect& device)
{
    Resources resources;
    std::shared_ptr<const Mask> shadow;
    SharedFrame asset;
    std::optional<BackdropPatch> patch;
    const auto& value = node.primitive.value;
    if (const auto* box = std::get_if<scene::Box>(&value)) {
        if (is_identity(node.transform) && !box->border && box->fill.alpha == 255 && node.opacity == 255) {
            const scene::Color fill_colour { box->fill.red, box->fill.green, box->fill.blue, 255 };
            if (!node.rounded_clip) {
                fill(m_frame, m_width, device, fill_colour);
                return;
            }
            const Rect& clip = node.rounded_clip->rect;
            const std::int64_t r = std::min({ node.rounded_clip->radius, clip.width / 2, clip.height / 2 });
            const std::int64_t band_top = std::max<std::int64_t>(device.y, std::min<std::int64_t>(clip.y + r, scene::max_coordinate));
            const std::int64_t band_bottom = std::min(clip.bottom() - r, device.bottom());
            const std::int64_t band_left = std::max<std::int64_t>(device.x, clip.x);
            const std::int64_t band_right = std::min(clip.right(), device.right());
            if (band_top >= band_bottom || band_left >= band_right) {
                Rect whole = device;
                paint_pixels(node, whole, resources);
                return;
            }
            fill(m_frame, m_width,
                Rect { std::int32_t(band_left), std::int32_t(band_top), std::uint32_t(band_right - band_left),
                    std::uint32_t(band_bottom - band_top) },
                fill_colour);
            if (band_top > device.y) {
                Rect above { device.x, device.y, device.width, std::uint32_t(band_top - device.y) };
                paint_pixels(node, above, resources);
            }
            if (band_bottom < device.bottom()) {
                Rect below { device.x, std::int32_t(band_bottom), device.width, std::uint32_t(device.bottom() - band_bottom) };
                paint_pixels(node, below, resources);
            }
            return;
        }
    } else if (const auto* shadow_primitive = std::get_if<scene::Shadow>(&value)) {
        shadow = shadow_mask(node, *shadow_primitive);
        resources.shadow_mask = shadow.get();
    } else if (const std::string* name = asset_name(value)) {
        asset = m_frame_cache.lookup(*name, node.bounds.width, node.bounds.height);
        if (!asset)
            return;
        resources.asset_frame = asset.get();
    } else if (const auto* backdrop = std::get_if<scene::Backdrop>(&value)) {
        if (is_identity(node.transform)) {
            patch = backdrop_patch(node, *backdrop);
            if (!patch->rgb.empty())
                resources.backdrop = &*patch;
        }
    }
    std::shared_ptr<const Mask> text = text_mask(node, m_scene_typeface);
    if (text) {
        if (is_identity(node.transform)) {
            const auto& value = node.primitive.value;
            const scene::Color colour = std::holds_alternative<scene::Text>(value) ? std::get<scene::Text>(value).color
                : std::holds_alternative<scene::UiText>(value)                    ? std::get<scene::UiText>(value).color
                                                                                  : std::get<scene::UiTextBold>(value).color;
            paint_text_spans(m_frame, m_width, node, colour, *text, device);
            return;
        }
        resources.text_mask = text.get();
    }
    Rect rect = device;
    paint_pixels(node, rect, resources);
}

} // namespace hv::render
