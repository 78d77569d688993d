// The check of a browser state read back from a snapshot.
#include "hv/browser/browser_state.hpp"
#include "hv/browser/image.hpp"

namespace hv::browser {

namespace {

// The decoded images a window may keep cached at once, in RGBA bytes.
constexpr std::uint64_t image_cache_budget = 16'777'216;

protocol::SimError invalid_image() { return protocol::SimError::make(protocol::ErrorCode::invalid, "invalid or oversized RGBA image"); }

bool all_valid(const ImageMap& images)
{
    for (const auto& [key, image] : images)
        if (!pixels_valid(*image))
            return false;
    return true;
}

} // namespace

protocol::Result<void> BrowserState::validate_assets() const
{
    std::uint64_t total = 0;
    for (const auto& [key, image] : image_cache) {
        if (!pixels_valid(*image))
            return std::unexpected(invalid_image());
        // A valid image holds at most the per-image budget, so the sum cannot wrap.
        total += image->rgba.size();
    }
    if (total > image_cache_budget)
        return std::unexpected(protocol::SimError::make(protocol::ErrorCode::invalid, "image cache exceeds budget"));
    for (const Tab& tab : tabs) {
        for (const HistoryEntry& entry : tab.history) {
            if (auto* shown = std::get_if<protocol::Page>(&entry.content)) {
                if (auto checked = shown->validate(); !checked)
                    return checked;
            }
            // FIXME(documents): a document's own images take the same check.
            if (!all_valid(entry.images))
                return std::unexpected(invalid_image());
        }
    }
    return {};
}

} // namespace hv::browser
