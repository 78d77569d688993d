// ZError: the failure of a compression library call. Four kinds: a call the
// state does not allow (Stream), invalid data with the reason (Data), no
// progress possible (Buf) and a missing preset dictionary (NeedDict).
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace hv::zlib {

struct ZError {
    enum class Kind : std::uint8_t { Stream, Data, Buf, NeedDict };

    Kind kind = Kind::Stream;
    std::string data_message; // Data only
    std::uint32_t dict_id = 0; // NeedDict only

    static ZError stream() { return ZError { Kind::Stream, {}, 0 }; }
    static ZError data(std::string message) { return ZError { Kind::Data, std::move(message), 0 }; }
    static ZError buf() { return ZError { Kind::Buf, {}, 0 }; }
    static ZError need_dict(std::uint32_t id) { return ZError { Kind::NeedDict, {}, id }; }

    // The text shown to users: "stream error", the data message (or "data
    // error" when it is empty), "buffer error", "need dictionary".
    std::string message() const;

    // The variant name, with the quoted message or the decimal id; for
    // internal-failure reports only.
    std::string debug() const;

    bool operator==(const ZError&) const = default;
};

template <typename T>
using ZResult = std::expected<T, ZError>;

} // namespace hv::zlib
