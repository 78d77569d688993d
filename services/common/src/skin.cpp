/*
 * Checks a skin's word by exact match against a list that the caller supplies, and gives the skin
 * its JSON form.
 */
#include "hv/service_common/skin.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "hv/json/record.hpp"

namespace hv::service_common {

protocol::Result<void> Skin::check(Words allowed) const
{
    // An empty word gets no default here, and an empty list refuses every word.
    for (auto candidate : allowed) {
        if (candidate == word)
            return {};
    }
    return std::unexpected(protocol::SimError::make(protocol::ErrorCode::invalid,
        fmt::format("unknown skin {}; expected one of {}", word, fmt::join(allowed, ", "))));
}

// The JSON form is the word's.
HV_JSON_NEWTYPE(Skin, HV_FIELD(word))

} // namespace hv::service_common
