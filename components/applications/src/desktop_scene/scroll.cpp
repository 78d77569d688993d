#include "hv/applications/desktop_scene/scroll.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "hv/base/decimal.hpp"
#include "hv/json/record.hpp"

namespace hv::applications::desktop_scene::scroll {

namespace {

std::optional<std::uint32_t> parse_unsigned(std::string_view text)
{
    auto value = parse_decimal(text);
    if (!value || *value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

// A signed largest offset of at least 1: any minus sign makes it too small.
std::optional<std::int32_t> parse_positive(std::string_view text)
{
    auto value = parse_decimal(text);
    if (!value || *value < 1 || *value > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::int32_t saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

} // namespace

bool Scroll::set(std::string_view pane, std::int32_t offset)
{
    // 1. Offsets are never negative.
    auto value = std::max(offset, 0);
    std::string name(pane);

    // 2. Scrolling the pane settles its pending reveal.
    if (reveal == name)
        reveal.reset();

    // 3. An unchanged offset.
    auto found = offsets.find(name);
    if (found != offsets.end() && found->second == value)
        return false;

    // 4. A new pane on a full map takes the place of the smallest name.
    if (found == offsets.end() && offsets.size() >= max_offsets)
        offsets.erase(offsets.begin());

    // 5. Store it.
    offsets.insert_or_assign(std::move(name), value);
    return true;
}

std::expected<bool, std::string> Scroll::drag(std::string_view id, PointerPhase phase, std::int32_t x, std::int32_t y)
{
    // 1. The bar and its geometry come from the id.
    auto bar = ScrollBar::parse(id);
    if (!bar)
        return std::unexpected("not a scroll bar");

    // 2. Position along the track, travel of the thumb and the pane's current offset.
    // Products stay within 64 bits: offsets are below 2^31 and travels below 2^32.
    std::int64_t p = bar->horizontal ? x : y;
    std::int64_t travel = std::max<std::int64_t>(std::int64_t(bar->track) - bar->thumb, 1);
    std::int64_t max = bar->max;
    std::int64_t current = 0;
    if (auto found = offsets.find(std::string(bar->pane)); found != offsets.end())
        current = std::clamp<std::int64_t>(found->second, 0, max);
    std::int64_t half = bar->thumb / 2;

    // 3. A cancel ends the grab.
    if (phase == PointerPhase::cancel) {
        grab.reset();
        return false;
    }

    // 4. A press on the thumb keeps the point it grabbed; elsewhere the thumb's middle
    // jumps to the pointer.
    std::int64_t distance = half;
    if (phase == PointerPhase::press) {
        std::int64_t start = current * travel / max;
        if (start <= p && p < start + bar->thumb)
            distance = p - start;
        grab = std::pair(std::string(bar->pane), saturate(distance));
    } else if (grab && grab->first == bar->pane) {
        // 5. Moves and the release drag by the grabbed point.
        distance = grab->second;
    }

    // 6. The offset under the thumb's new start.
    auto offset = max * std::clamp<std::int64_t>(p - distance, 0, travel) / travel;
    bool changed = set(bar->pane, static_cast<std::int32_t>(offset));

    // 7. The release ends the grab.
    if (phase == PointerPhase::release)
        grab.reset();
    return changed;
}

std::optional<ScrollBar> ScrollBar::parse(std::string_view id)
{
    // 1. The kind word.
    ScrollBar bar;
    std::string_view rest;
    if (id.starts_with("hpane:")) {
        bar.horizontal = true;
        rest = id.substr(6);
    } else if (id.starts_with("pane:")) {
        rest = id.substr(5);
    } else {
        return std::nullopt;
    }

    // 2. Exactly four parts.
    std::array<std::string_view, 4> parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto colon = rest.find(':');
        if ((colon == std::string_view::npos) != (i + 1 == parts.size()))
            return std::nullopt;
        parts[i] = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }

    // 3. to 6. A name, the track, the thumb and the largest offset.
    if (parts[0].empty())
        return std::nullopt;
    auto track = parse_unsigned(parts[1]);
    auto thumb = parse_unsigned(parts[2]);
    auto max = parse_positive(parts[3]);
    if (!track || !thumb || !max || *thumb > *track)
        return std::nullopt;
    bar.pane = parts[0];
    bar.track = *track;
    bar.thumb = *thumb;
    bar.max = *max;
    return bar;
}

HV_JSON_RECORD(Scroll, "Scroll",
    HV_FIELD(offsets).or_default().omit_if_empty(),
    HV_FIELD(grab).omit_if_absent(),
    HV_FIELD(stretch).omit_if_absent(),
    HV_FIELD(reveal).omit_if_absent())

} // namespace hv::applications::desktop_scene::scroll
