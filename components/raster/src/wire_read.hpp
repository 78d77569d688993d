// Reading a value that travels as a Wire: the record is read first (object or array
// form, with the record layer's messages), then turned into the value; a failure of
// that step fails the read with its message, at the end of the record in text.
#pragma once

#include <expected>
#include <string>

#include "hv/json/codec.hpp"
#include "hv/raster/codec.hpp"

namespace hv::raster {

template <typename T, typename Convert>
void read_wire(json::TextReader& r, T& out, Convert&& convert)
{
    Wire wire;
    json::Codec<Wire>::read(r, wire);
    std::expected<T, std::string> value = convert(std::move(wire));
    if (!value)
        r.fail_here(std::move(value.error()));
    out = std::move(*value);
}

template <typename T, typename Convert>
void read_wire(json::ValueReader j, T& out, Convert&& convert)
{
    Wire wire;
    json::Codec<Wire>::read(j, wire);
    std::expected<T, std::string> value = convert(std::move(wire));
    if (!value)
        json::fail(std::move(value.error()));
    out = std::move(*value);
}

} // namespace hv::raster
