// The tags of the native applications: the value of "app" in a native window's JSON
// content, naming which application's state the window holds. A tag is recognised from
// its text, from raw bytes or from a buffered JSON value (where its index also serves),
// and found in a window's buffered content.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "hv/json/value.hpp"

namespace hv::applications {

enum class AppTag : std::uint8_t {
#define HV_NATIVE_APP(tag, Record, held, member, launch, prefix, http) tag,
#include "hv/applications/native_apps.def"
#undef HV_NATIVE_APP
};

// How a native window holds its application's state record.
enum class Held : std::uint8_t {
    in_place, // inside the union value
    owned,    // in a separate allocation that the union alone points to and frees
};

inline constexpr auto app_tags = std::to_array<std::string_view>({
#define HV_NATIVE_APP(tag, Record, held, member, launch, prefix, http) #tag,
#include "hv/applications/native_apps.def"
#undef HV_NATIVE_APP
});
inline constexpr std::size_t app_count = app_tags.size();

inline constexpr std::array<Held, app_count> app_held = {
#define HV_NATIVE_APP(tag, Record, held, member, launch, prefix, http) Held::held,
#include "hv/applications/native_apps.def"
#undef HV_NATIVE_APP
};

constexpr std::string_view tag_text(AppTag tag) { return app_tags[static_cast<std::size_t>(tag)]; }
constexpr Held held(AppTag tag) { return app_held[static_cast<std::size_t>(tag)]; }

// The tag spelled exactly (case-sensitive) by `text`, which may be any bytes: the
// "unknown variant" error quotes it with each ill-formed UTF-8 sequence as U+FFFD and
// lists every tag in order.
std::expected<AppTag, std::string> tag_from_text(std::string_view text);

// The tag a buffered JSON value names: a string as by tag_from_text, or a non-negative
// integer as the tag's index ("invalid value" past the last); any other value is
// refused with "invalid type: <what>, expected variant identifier".
std::expected<AppTag, std::string> tag_from_value(const json::Value& value);

// The tag found in a native window's buffered content, and the rest of the content:
// an object without its "app" entry, or an array without its first element.
struct TaggedContent {
    AppTag tag;
    json::Value rest;
};

// Finds the tag of buffered content: the one "app" entry of an object (anywhere among
// its entries, recognised as soon as it is met) or the first element of an array.
// Fails with "missing field `app`", "duplicate field `app`", a tag_from_value() error,
// or "invalid type: <what>, expected internally tagged enum NativeApp" for content that
// is neither object nor array.
std::expected<TaggedContent, std::string> find_tag(json::Value content);

} // namespace hv::applications
