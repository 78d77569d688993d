#include "hv/protocol/image_asset.hpp"

#include "hv/json/record.hpp"

namespace hv::protocol {

HV_JSON_RECORD(ImageAsset, "ImageAsset",
    field("width", &ImageAsset::width),
    field("height", &ImageAsset::height),
    field("rgba", &ImageAsset::rgba))

} // namespace hv::protocol
