#include "hv/protocol/page.hpp"

#include "hv/json/record.hpp"
#include "hv/protocol/fingerprint.hpp"
#include "hv/protocol/read_json.hpp"

namespace hv::protocol {

// Read from text, a page makes room for the nesting of every valid page.
HV_JSON_RECORD(Page, record("Page").allow_nesting(Page::max_text_depth),
    HV_FIELD(version).or_default(),
    HV_FIELD(title),
    HV_FIELD(elements).or_default(),
    HV_FIELD(theme).omit_if_absent(),
    HV_FIELD(lang).omit_if_absent())

Result<Page> Page::from_json(std::string_view text)
{
    return read_json<Page>(text);
}

Result<Page> Page::from_json(std::span<const std::uint8_t> bytes)
{
    return from_json(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<Page> Page::from_value(json::Value value)
{
    return read_json_value<Page>(value);
}

} // namespace hv::protocol
