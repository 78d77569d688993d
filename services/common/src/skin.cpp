#include "hv/service_common/skin.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "hv/json/codec.hpp"

namespace hv::service_common {

protocol::Result<void> Skin::check(Words allowed) const
{
    for (auto candidate : allowed) {
        if (candidate == word)
            return {};
    }
    return std::unexpected(protocol::SimError::make("invalid",
        fmt::format("unknown skin {}; expected one of {}", word, fmt::join(allowed, ", "))));
}

// The JSON form is the word's.
void json_write(json::Writer& writer, const Skin& skin) { json::Codec<std::string>::write(writer, skin.word); }
void json_read(json::TextReader& reader, Skin& skin) { json::Codec<std::string>::read(reader, skin.word); }
void json_read_value(const json::Value& value, Skin& skin) { json::Codec<std::string>::read(value, skin.word); }
json::Value json_value(const Skin& skin) { return json::Value(skin.word); }
bool operator==(const Skin& a, const Skin& b) { return a.word == b.word; }

} // namespace hv::service_common
