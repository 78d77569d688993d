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

// One stream read in place from the start of `data`, its output appended to out,
// allowed to produce `allowed` bytes; past them the error names max_output, the
// bound the caller stated. Answers how many bytes of data the stream took.
ZResult<std::size_t> decode_stream(std::span<const std::uint8_t> data, int window_bits, Bytes& out,
    std::uint64_t allowed, std::uint64_t max_output)
{
    // 1. The window-bits convention.
    auto inflater = HV_TRY(inflate::Inflater::create(window_bits));

    // 2. One call with all of the data. The limit is one byte above the bound,
    //    so reaching it means the stream has more to give than allowed.
    std::uint64_t limit = allowed == UINT64_MAX ? allowed : allowed + 1;
    // 3. Errors pass unchanged.
    auto whole = HV_TRY(inflater.inflate_whole(data, out, limit));

    switch (whole.status.kind) {
    case inflate::InflateStatus::Kind::StreamEnd:
        // 4. The rest follows the first byte not consumed.
        return whole.consumed;
    case inflate::InflateStatus::Kind::NeedDictionary:
        // 5. There is no way to give a dictionary here.
        return std::unexpected(ZError::need_dict(whole.status.dict_id));
    case inflate::InflateStatus::Kind::OutputFull:
        if (limit > allowed)
            return std::unexpected(ZError::data(output_limit_message(max_output)));
        return std::unexpected(ZError::buf());
    case inflate::InflateStatus::Kind::NeedsInput:
        // 6. All input was given: the stream is truncated.
        return std::unexpected(ZError::buf());
    }
    HV_UNREACHABLE("unknown inflate status");
}

// Room for a typical ratio up front saves most regrowth of the output.
void reserve_output(Bytes& out, std::size_t input_size, std::uint64_t allowed)
{
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(allowed, 8 * std::uint64_t { input_size })));
}

} // namespace

ZResult<Decompressed> decompress(std::span<const std::uint8_t> data, int window_bits, std::uint64_t max_output)
{
    Decompressed result;
    reserve_output(result.output, data.size(), max_output);
    std::size_t consumed = HV_TRY(decode_stream(data, window_bits, result.output, max_output, max_output));
    result.rest.assign(data.begin() + static_cast<std::ptrdiff_t>(consumed), data.end());
    return result;
}

ZResult<Bytes> gunzip_members(std::span<const std::uint8_t> data, std::uint64_t max_output, std::uint64_t spent)
{
    const std::uint64_t allowed = max_output - std::min(spent, max_output);
    // Every member is read in place and appends to one output, so the cost is
    // linear in the input however many members it holds.
    Bytes result;
    reserve_output(result, data.size(), allowed);
    std::size_t at = 0;
    for (;;) {
        // 1-2. One member, bounded by what the earlier members left of the limit.
        at += HV_TRY(decode_stream(data.subspan(at), 31, result, allowed - result.size(), max_output));

        // 3. Another member only when the gzip magic follows; anything else
        //    (padding, garbage) is ignored.
        if (data.size() - at < 2 || data[at] != 0x1F || data[at + 1] != 0x8B)
            return result;
    }
}

} // namespace hv::zlib
