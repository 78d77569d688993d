// The images built into the module: desktop wallpapers, application icons per look and
// monochrome symbols, named like "wallpaper/ubuntu", "icon/ios/mail" and
// "symbol/search". Each name holds encoded bytes (JPEG for the wallpapers, PNG for the
// rest) that are decoded once per process on first use and then shared; a renderer keeps
// the frames it paints, resampled to the size of the node that asked, in a FrameCache.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace hv::render {

// One decoded image: RGBA, 4 bytes a pixel, rows top to bottom without padding,
// straight alpha.
struct Frame {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Frames are shared between renderers and never change once built.
using SharedFrame = std::shared_ptr<const Frame>;

// `frame` resampled to `width` x `height` (both non-zero) by area averaging, weighted
// by alpha so that transparent pixels do not darken the colour of covered ones; a
// destination pixel that covers only transparent pixels is (0, 0, 0, 0).
Frame resample_frame(const Frame& frame, std::uint32_t width, std::uint32_t height);

namespace assets {

// Every asset name: the named table (five wallpapers, then the icons look by look),
// then the 175 symbols. A name's position here is its slot in the decoded table.
inline constexpr std::size_t named_count = 141;
inline constexpr std::size_t symbol_count = 175;
inline constexpr std::size_t asset_count = named_count + symbol_count;
std::span<const std::string_view> names();

// The name an asset request looks up: "icon/APP" and "icon/common/APP" mean the macos
// look, and a few application aliases map to their canonical names; icon names of any
// other number of pieces give nothing. Names not beginning with "icon" are unchanged.
std::optional<std::string> normalize(std::string_view name);

// The stored encoded bytes of an asset name (no normalisation); empty when unknown.
std::span<const std::uint8_t> stored_bytes(std::string_view name);

// Decodes the stored bytes of `name` into a new frame; nothing when the name is unknown
// or its bytes do not decode.
std::optional<Frame> decode_bytes(std::string_view name);

// Decodes encoded image bytes: JPEG when they begin with FF D8 FF, PNG otherwise.
// Nothing when they do not decode (also for CMYK JPEG and for 16-bit grey).
std::optional<Frame> decode_encoded(std::span<const std::uint8_t> bytes);

// The shared frame of an asset name after normalisation, decoded on the first request
// in the process; nothing for a name outside the name space. Safe to call from any
// thread: concurrent first requests wait for one decoding and share its frame.
SharedFrame decode(std::string_view name);

} // namespace assets

// The frames one renderer paints asset nodes with, by (asset name, node width, node
// height). Icons and symbols are resampled once per distinct node size; larger images
// are kept as decoded. Used by one thread at a time.
class FrameCache {
public:
    // At most this many entries, and at most this many pixel bytes of non-wallpaper
    // frames, before an entry is added; past either the cache is emptied whole.
    static constexpr std::size_t max_entries = 256;
    static constexpr std::uint64_t max_bytes = 8'388'608;

    // The frame to paint for an asset node of bounds `width` x `height`: nothing when
    // the name is not an asset.
    SharedFrame lookup(std::string_view name, std::uint32_t width, std::uint32_t height);

    std::size_t size() const { return m_entries.size(); }

private:
    std::map<std::tuple<std::string, std::uint32_t, std::uint32_t>, SharedFrame, std::less<>> m_entries;
};

} // namespace hv::render
