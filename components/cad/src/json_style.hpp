// What every JSON entry point of the CAD records shares: numbers written in the CAD
// style (an exponent always signed, "1e+16") whatever the caller's writer uses
// elsewhere, and reads from buffered content that end in one message.
#pragma once

#include <expected>
#include <string>

#include "hv/json/codec.hpp"

namespace hv::cad {

// Writes one value with the writer switched to the CAD number style, then gives the
// caller's style back.
template <typename T>
void write_cad(json::Writer& w, const T& value)
{
    json::FloatStyle saved = w.float_style();
    w.set_float_style(json::FloatStyle::signed_exponent);
    json::Codec<T>::write(w, value);
    w.set_float_style(saved);
}

// Reads one value from buffered content; the first error's message otherwise.
template <typename T>
std::expected<T, std::string> read_cad(const json::Value& value)
{
    auto read = json::from_content<T>(value);
    if (!read)
        return std::unexpected(read.error().display());
    return std::move(*read);
}

} // namespace hv::cad
