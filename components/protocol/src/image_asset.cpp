/*
 * Gives an image its JSON form and a digest of it, computed on first request and then kept.
 */
#include "hv/protocol/image_asset.hpp"

#include "hv/json/record.hpp"
#include "hv/protocol/json_digest.hpp"

namespace hv::protocol {

HV_JSON_RECORD(ImageAsset, "ImageAsset",
    field("width", &ImageAsset::width),
    field("height", &ImageAsset::height),
    field("rgba", &ImageAsset::rgba))

std::uint64_t ImageAsset::json_digest() const
{
    std::uint64_t digest = digest_memo.get();
    // Zero marks a digest not yet computed.
    if (digest == 0) {
        digest = protocol::json_digest(*this);
        digest_memo.set(digest);
    }
    return digest;
}

} // namespace hv::protocol
