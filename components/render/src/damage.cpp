/*
 * Works out which pixel rectangles of a frame must be repainted, as lists clipped to the frame and
 * merged where merging costs no extra area. scene_damage compares two scenes and yields raw
 * rectangles. grow_damage normalizes such a list, then widens it until each visible backdrop blur
 * it touches is covered whole. Edges are computed in 64 bits, so the arithmetic does not wrap
 * before clipping brings values back into the frame.
 */
#include <algorithm>

#include "hv/render/renderer.hpp"

namespace hv::render {
namespace {

// Narrows 64-bit edges to a Rect. Callers must pass right >= left and bottom >= top, since a
// negative difference would wrap to a huge unsigned size.
Rect from_edges(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
{
    return Rect { std::int32_t(left), std::int32_t(top), std::uint32_t(right - left), std::uint32_t(bottom - top) };
}

// The part of `rect` inside `frame`; absent when it has no area.
std::optional<Rect> clip_to(const Rect& rect, const Rect& frame)
{
    const std::int64_t left = std::max<std::int64_t>(rect.x, frame.x);
    const std::int64_t right = std::min(rect.right(), frame.right());
    const std::int64_t top = std::max<std::int64_t>(rect.y, frame.y);
    const std::int64_t bottom = std::min(rect.bottom(), frame.bottom());
    // Edges are half-open, so a rect that merely touches the frame's edge, or has zero width,
    // counts as absent.
    if (left >= right || top >= bottom)
        return std::nullopt;
    return from_edges(left, top, right, bottom);
}

Rect bounding_box(const Rect& a, const Rect& b)
{
    return from_edges(std::min<std::int64_t>(a.x, b.x), std::min<std::int64_t>(a.y, b.y),
        std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom()));
}

bool same(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool contains(const Rect& outer, const Rect& inner)
{
    return outer.x <= inner.x && outer.y <= inner.y && outer.right() >= inner.right()
        && outer.bottom() >= inner.bottom();
}

} // namespace

std::vector<Rect> normalize_damage(std::span<const Rect> damage, const Rect& frame)
{
    std::vector<Rect> rects;
    for (const Rect& rect : damage)
        if (auto clipped = clip_to(rect, frame))
            rects.push_back(*clipped);
    if (rects.size() < 2)
        return rects;
    // Sorting on all four fields puts equal rects side by side, which std::unique needs, and makes
    // the merge below independent of the input order.
    std::stable_sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) {
        return std::tie(a.y, a.x, a.height, a.width) < std::tie(b.y, b.x, b.height, b.width);
    });
    rects.erase(std::unique(rects.begin(), rects.end(), same), rects.end());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        for (std::size_t j = i + 1; j < rects.size();) {
            const Rect united = bounding_box(rects[i], rects[j]);
            // Merges when one box costs no more pixels than the two apart. 10x10 rects at x 0 and
            // 10 merge (200 <= 200); at x 0 and 20 they stay apart (300 > 200).
            if (united.area() <= rects[i].area() + rects[j].area()) {
                rects[i] = united;
                rects.erase(rects.begin() + std::ptrdiff_t(j));
                // The grown rect may now absorb ones already passed over, so the scan restarts.
                // Each merge removes a rect, so this ends.
                j = i + 1;
            } else {
                ++j;
            }
        }
    }
    return rects;
}

std::vector<Rect> grow_damage(const scene::Scene& scene, std::span<const Rect> damage)
{
    const Rect frame { 0, 0, scene.width, scene.height };
    std::vector<Rect> rects = normalize_damage(damage, frame);
    std::vector<Rect> reaches;
    for (const scene::Node* node : scene.ordered_nodes()) {
        const auto* backdrop = std::get_if<scene::Backdrop>(&node->primitive.value);
        if (backdrop == nullptr || node->opacity == 0)
            continue;
        const auto visible = clip_to(node->bounds, frame);
        if (!visible)
            continue;
        // A blur of 4 makes changes up to 12 pixels outside the backdrop matter to it.
        const std::int64_t reach = 3 * std::int64_t(std::min(backdrop->blur, max_backdrop_blur));
        const Rect widened = from_edges(std::int64_t(visible->x) - reach, std::int64_t(visible->y) - reach,
            visible->right() + reach, visible->bottom() + reach);
        if (auto clipped = clip_to(widened, frame))
            reaches.push_back(*clipped);
    }
    if (reaches.empty())
        return rects;
    // A rect united with one reach may now touch another, so passes repeat until nothing changes.
    for (bool changed = true; changed;) {
        changed = false;
        for (const Rect& reach : reaches) {
            std::vector<Rect> touching;
            std::vector<Rect> rest;
            for (const Rect& rect : rects)
                (rect.intersection(reach) ? touching : rest).push_back(rect);
            // A single rect already holding the reach is settled. Without this test it would be
            // united with itself and the loop would never end.
            if (touching.empty() || (touching.size() == 1 && contains(touching[0], reach)))
                continue;
            Rect united = reach;
            for (const Rect& rect : touching)
                united = bounding_box(united, rect);
            rest.push_back(united);
            rects = std::move(rest);
            changed = true;
        }
        if (changed)
            rects = normalize_damage(rects, frame);
    }
    return rects;
}

std::vector<Rect> scene_damage(const scene::Scene& previous, const scene::Scene& next)
{
    const Rect whole { 0, 0, next.width, next.height };
    if (previous.width != next.width || previous.height != next.height || previous.background != next.background
        || previous.typeface != next.typeface || previous.nodes.size() != next.nodes.size())
        return { whole };
    // Nodes are paired by position, so a reordered or replaced id repaints everything.
    for (std::size_t i = 0; i < next.nodes.size(); ++i)
        if (previous.nodes[i].id != next.nodes[i].id)
            return { whole };
    std::vector<Rect> damage;
    for (std::size_t i = 0; i < next.nodes.size(); ++i) {
        if (previous.nodes[i] == next.nodes[i])
            continue;
        // The old bounds cover pixels the node vacates, the new ones pixels it now paints.
        damage.push_back(previous.nodes[i].painted_bounds());
        damage.push_back(next.nodes[i].painted_bounds());
    }
    return damage;
}

} // namespace hv::render
