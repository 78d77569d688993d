/*
 * Turns a ZError into text in two forms, a plain message for users and a debug form that names the
 * kind and carries its data text or dictionary id.
 */
#include "hv/zlib/error.hpp"

#include <fmt/format.h>

#include "hv/base/assert.hpp"

namespace hv::zlib {

std::string ZError::message() const
{
    switch (kind) {
    case Kind::Stream:
        return "stream error";
    case Kind::Data:
        return data_message.empty() ? "data error" : data_message;
    case Kind::Buf:
        return "buffer error";
    case Kind::NeedDict:
        return "need dictionary";
    }
    HV_UNREACHABLE("unknown compression error kind");
}

std::string ZError::debug() const
{
    switch (kind) {
    case Kind::Stream:
        return "Stream";
    case Kind::Data: {
        std::string quoted = "\"";
        for (char c : data_message) {
            // Quotes and backslashes are escaped so the closing quote stays unambiguous: a"b gives
            // Data("a\"b"). Other characters, line breaks included, pass through unchanged.
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        return "Data(" + quoted + "\")";
    }
    case Kind::Buf:
        return "Buf";
    case Kind::NeedDict:
        return fmt::format("NeedDict({})", dict_id);
    }
    HV_UNREACHABLE("unknown compression error kind");
}

} // namespace hv::zlib
