#include "hv/protocol/page.hpp"

#include "hv/json/record.hpp"
#include "hv/protocol/fingerprint.hpp"
#include "hv/protocol/read_json.hpp"

namespace hv::protocol {

namespace {

const auto& page_record()
{
    static const auto record = [] {
        using namespace json::declare;
        return json::make_record<Page>("Page", "struct",
            field("version", &Page::version).or_default(),
            field("title", &Page::title),
            field("elements", &Page::elements).or_default(),
            field("theme", &Page::theme).omit_if_absent(),
            field("lang", &Page::lang).omit_if_absent());
    }();
    return record;
}

} // namespace

// The page's hooks are those of an ordinary record, except that reading from text
// makes room for the nesting of every valid page.
void json_write(json::Writer& w, const Page& page) { json::write_record(w, page, page_record()); }

void json_read(json::TextReader& r, Page& page)
{
    int limit = r.allow_nesting(Page::max_text_depth);
    json::read_record(r, page, page_record());
    r.restore_depth_limit(limit);
}

void json_read_value(const json::Value& j, Page& page) { json::read_record(j, page, page_record()); }
json::Value json_value(const Page& page) { return json::record_value(page, page_record()); }
bool operator==(const Page& a, const Page& b) { return json::records_equal(a, b, page_record()); }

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
