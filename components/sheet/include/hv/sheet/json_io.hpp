// Reading and writing the spreadsheet records (values, addresses, cells, sheets,
// workbooks, changes, clips) as JSON. Records are read from parsed values whose objects
// keep their members in text order, as the application state's reader hands them over
// (buffered content: a member given twice is refused, an array longer than its record
// reads "invalid length N, expected M elements in sequence"). Writing goes either into
// text or, byte for byte the same, straight into a Digest, never through a text.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "hv/base/digest.hpp"
#include "hv/json/codec.hpp"
#include "hv/protocol/json_digest.hpp"

namespace hv::sheet {

template <typename T>
std::expected<T, json::Error> from_json(const json::Value& value)
{
    T out {};
    try {
        json::Codec<T>::read(json::ValueReader(value).as_content(), out);
    } catch (json::Error& error) {
        return std::unexpected(std::move(error));
    }
    return out;
}

// The record read from text, with the messages of from_json: read straight from the
// text, and a text that fails read again from its buffered form for the message.
template <typename T>
std::expected<T, json::Error> from_text(std::string_view text)
{
    auto direct = json::from_text<T>(text);
    if (direct)
        return direct;
    json::Value content;
    try {
        json::TextReader reader(text);
        content = reader.parse_content();
        reader.finish();
    } catch (json::Error& error) {
        return std::unexpected(std::move(error));
    }
    return from_json<T>(content);
}

template <typename T>
std::string to_text(const T& record)
{
    return json::to_text(record);
}

// Streams the record's JSON text into the digest. Cannot fail.
template <typename T>
void write_digest(Digest& digest, const T& record)
{
    protocol::write_json_digest(digest, record);
}

template <typename T>
std::uint64_t digest(const T& record)
{
    return protocol::json_digest(record);
}

} // namespace hv::sheet
