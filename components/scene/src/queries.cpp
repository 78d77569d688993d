// The read-only queries on a finished scene and the bound of a text buffer.
#include <algorithm>
#include <set>

#include "hv/scene/scene.hpp"
#include "hv/scene/path_work.hpp"

namespace hv::scene {

const Node* Scene::hit_test(std::int32_t x, std::int32_t y) const
{
    // 1. Nothing outside the screen.
    if (x < 0 || y < 0 || std::uint32_t(x) >= width || std::uint32_t(y) >= height)
        return nullptr;

    // 2. Interactive, enabled nodes that cover the point; 3. the greatest z wins, the
    //    later node on a tie, so a node below the best so far need not be tested.
    const Node* best = nullptr;
    for (const Node& node : nodes) {
        if (!node.interaction || (node.semantic && node.semantic->disabled))
            continue;
        if (best && node.z < best->z)
            continue;
        if (node.covers(x, y))
            best = &node;
    }
    return best;
}

std::vector<const Node*> Scene::ordered_nodes() const
{
    std::vector<const Node*> order;
    order.reserve(nodes.size());
    for (const Node& node : nodes)
        order.push_back(&node);
    std::stable_sort(order.begin(), order.end(), [](const Node* a, const Node* b) { return a->z < b->z; });
    return order;
}

std::vector<const ScrollArea*> Scene::scrolls_at(std::optional<std::uint64_t> window, std::int32_t x, std::int32_t y) const
{
    // 1. The areas holding the point, of the window when one is given; collected from
    //    the end of the list so that the stable sort puts later areas first on a tie.
    std::vector<const ScrollArea*> found;
    for (auto it = scrolls.rbegin(); it != scrolls.rend(); ++it) {
        if (!it->bounds.contains(x, y))
            continue;
        if (window && it->window != window)
            continue;
        found.push_back(&*it);
    }

    // 2. The innermost (smallest) first.
    std::stable_sort(found.begin(), found.end(),
        [](const ScrollArea* a, const ScrollArea* b) { return a->bounds.area() < b->bounds.area(); });
    return found;
}

std::expected<void, SceneError> Scene::validate() const
{
    using Kind = SceneError::Kind;

    // 1. The size.
    constexpr std::uint32_t max_side = std::uint32_t(1) << 31;
    if (width >= max_side || height >= max_side || std::uint64_t(width) * height > max_scene_pixels)
        return std::unexpected(SceneError { Kind::DimensionsOutOfRange });

    // 2. Each node: its id, then its primitive's limits.
    std::set<std::uint64_t> seen;
    for (const Node& node : nodes) {
        if (!seen.insert(node.id).second)
            return std::unexpected(SceneError { Kind::DuplicateNode, node.id });
        if (auto* path = std::get_if<Path>(&node.primitive.value)) {
            auto magnitude = [](std::int32_t v) { return v < 0 ? std::uint64_t(-std::int64_t(v)) : std::uint64_t(v); };
            for (auto [px, py] : path->points) {
                if (magnitude(px) > max_path_coordinate || magnitude(py) > max_path_coordinate)
                    return std::unexpected(SceneError { Kind::PathOutOfRange });
            }
            // The most a frame can ask of the painter: the whole visible part of the node.
            const Rect frame { 0, 0, width, height };
            std::optional<Rect> device = node.transform.bounds(node.bounds).intersection(frame);
            if (device && node.clip)
                device = device->intersection(*node.clip);
            if (device && node.opacity != 0)
                if (auto area = path_area(node, *path, *device); area && path_work(node, *path, *area) > max_path_work)
                    return std::unexpected(SceneError { Kind::PathWorkExceeded, node.id });
        }
        if (auto* image = std::get_if<Image>(&node.primitive.value)) {
            std::uint64_t pixels = std::uint64_t(image->width) * image->height;
            if (pixels >= (std::uint64_t(1) << 62) || pixels * 4 != image->rgba.size())
                return std::unexpected(SceneError { Kind::ImageLengthMismatch });
        }
    }
    return {};
}

std::optional<std::uint64_t> window_of(std::string_view target)
{
    // "window:", the number, then another ':' somewhere.
    constexpr std::string_view prefix = "window:";
    if (!target.starts_with(prefix))
        return std::nullopt;
    std::string_view rest = target.substr(prefix.size());
    std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view digits = rest.substr(0, colon);
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    std::uint64_t id = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        std::uint64_t digit = std::uint64_t(c - '0');
        if (id > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        id = id * 10 + digit;
    }
    return id;
}

TextBuffer TextBuffer::bound(TextBuffer buffer)
{
    auto& lines = buffer.lines;

    // 1. Walk back from the newest line while both limits hold.
    std::size_t kept = 0;
    std::size_t total = 0;
    bool stopped_on_bytes = false;
    while (kept < lines.size() && kept < buffer_max_lines) {
        std::size_t cost = lines[lines.size() - 1 - kept].size() + 1;
        if (total + cost > buffer_max_bytes) {
            stopped_on_bytes = true;
            break;
        }
        total += cost;
        ++kept;
    }

    // A newest line longer than the byte limit on its own would leave nothing: keep
    // it instead, cut to the limit at the start of a character.
    if (kept == 0 && stopped_on_bytes) {
        std::string& newest = lines.back();
        std::size_t cut = buffer_max_bytes - 1;
        for (int back = 0; back < 3 && cut > 0 && (std::uint8_t(newest[cut]) & 0xC0) == 0x80; ++back)
            --cut;
        if ((std::uint8_t(newest[cut]) & 0xC0) == 0x80)
            cut = buffer_max_bytes - 1; // not UTF-8 there: cut at the byte limit
        newest.resize(cut);
        kept = 1;
    }

    // 2. Drop the older lines; 3. say whether anything was cut.
    bool dropped = kept < lines.size();
    lines.erase(lines.begin(), lines.end() - std::ptrdiff_t(kept));
    buffer.truncated = stopped_on_bytes || dropped;
    return buffer;
}

} // namespace hv::scene
