// The JSON forms of Wire, IRect and Canvas.
#include "hv/raster/canvas.hpp"
#include "hv/raster/codec.hpp"

#include "hv/json/record.hpp"
#include "wire_read.hpp"

namespace hv::raster {

HV_JSON_RECORD(Wire, "Wire", HV_FIELD(width), HV_FIELD(height), HV_FIELD(data))

HV_JSON_RECORD(IRect, "IRect", HV_FIELD(x), HV_FIELD(y), HV_FIELD(w), HV_FIELD(h))

void write_wire(json::Writer& writer, std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> bytes,
    std::size_t chunk)
{
    // The fields of the Wire record in their order. The "rle:" text is base64, so its
    // JSON string is the text between quotation marks.
    std::string data = "\"";
    codec::append_encoded(data, bytes, chunk);
    data += '"';
    writer.begin_object();
    writer.plain_key("width");
    writer.number(std::uint64_t(width));
    writer.plain_key("height");
    writer.number(std::uint64_t(height));
    writer.plain_key("data");
    writer.raw_value(data);
    writer.end_object();
}

namespace {

Wire to_wire(const Canvas& canvas) { return Wire { canvas.width, canvas.height, codec::encode(canvas.data, 4) }; }

// 1. The sides, before the data is looked at. 2. The data, unpacked to exactly the
// canvas's bytes.
std::expected<Canvas, std::string> from_wire(Wire wire)
{
    if (auto checked = check_size(wire.width, wire.height); !checked)
        return std::unexpected(std::move(checked.error()));
    auto bytes = codec::decode(wire.data, 4, std::uint64_t(wire.width) * wire.height * 4);
    if (!bytes)
        return std::unexpected(std::move(bytes.error()));
    return Canvas::from_rgba(wire.width, wire.height, std::move(*bytes));
}

} // namespace

void json_write(json::Writer& w, const Canvas& v) { write_wire(w, v.width, v.height, v.data, 4); }
void json_read(json::TextReader& r, Canvas& v) { read_wire(r, v, from_wire); }
void json_read_value(json::ValueReader j, Canvas& v) { read_wire(j, v, from_wire); }
json::Value json_value(const Canvas& v) { return json_value(to_wire(v)); }

} // namespace hv::raster
