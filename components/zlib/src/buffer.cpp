#include "hv/zlib/buffer.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "hv/base/assert.hpp"
#include "hv/base/try.hpp"

#include "hv/zlib/inflate.hpp"

namespace hv::zlib {

std::string output_limit_message(std::uint64_t max_output)
{
    return fmt::format("decompressed data exceeds the limit of {} bytes", max_output);
}

namespace {

// One stream allowed to produce `allowed` bytes; past them the error names
// max_output, the bound the caller stated.
ZResult<Decompressed> decode_stream(std::span<const std::uint8_t> data, int window_bits, std::uint64_t allowed,
    std::uint64_t max_output)
{
    // 1. The window-bits convention.
    auto inflater = HV_TRY(inflate::Inflater::create(window_bits));

    // 2. One call with all of the data. The limit is one byte above the bound,
    //    so reaching it means the stream has more to give than allowed.
    Decompressed result;
    // Room for a typical ratio up front saves most regrowth of the output.
    result.output.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(allowed, 4 * std::uint64_t { data.size() })));
    std::uint64_t limit = allowed == UINT64_MAX ? allowed : allowed + 1;
    // 3. Errors pass unchanged.
    auto status = HV_TRY(inflater.inflate(data, result.output, limit));

    switch (status.kind) {
    case inflate::InflateStatus::Kind::StreamEnd:
        // 4. The rest follows the first byte not consumed.
        result.rest = inflater.take_unconsumed();
        return result;
    case inflate::InflateStatus::Kind::NeedDictionary:
        // 5. There is no way to give a dictionary here.
        return std::unexpected(ZError::need_dict(status.dict_id));
    case inflate::InflateStatus::Kind::OutputFull:
        if (result.output.size() > allowed)
            return std::unexpected(ZError::data(output_limit_message(max_output)));
        return std::unexpected(ZError::buf());
    case inflate::InflateStatus::Kind::NeedsInput:
        // 6. All input was given: the stream is truncated.
        return std::unexpected(ZError::buf());
    }
    HV_UNREACHABLE("unknown inflate status");
}

} // namespace

ZResult<Decompressed> decompress(std::span<const std::uint8_t> data, int window_bits, std::uint64_t max_output)
{
    return decode_stream(data, window_bits, max_output, max_output);
}

ZResult<Bytes> gunzip_members(std::span<const std::uint8_t> data, std::uint64_t max_output)
{
    Bytes result;
    Bytes rest(data.begin(), data.end());
    for (;;) {
        // 1. One member, bounded by what the earlier members left of the limit.
        auto member = HV_TRY(decode_stream(rest, 31, max_output - result.size(), max_output));

        // 2. Its output, then what follows it.
        result.insert(result.end(), member.output.begin(), member.output.end());
        rest = std::move(member.rest);

        // 3. Another member only when the gzip magic follows; anything else
        //    (padding, garbage) is ignored.
        if (rest.size() < 2 || rest[0] != 0x1F || rest[1] != 0x8B)
            return result;
    }
}

} // namespace hv::zlib
