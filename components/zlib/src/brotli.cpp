/*
 * Compresses and decompresses whole buffers by driving the Brotli library's streaming calls in a
 * loop. Each function creates its own codec state, owned by a unique_ptr so that every return path
 * frees it, and gathers the output in 64 KiB portions. Compression also stages its input in such
 * portions, while decompression reads the caller's bytes in place. Compression reports failure as
 * empty bytes, decompression as an error text.
 */
#include "hv/zlib/brotli.hpp"

#include <algorithm>
#include <memory>

#include <brotli/decode.h>
#include <brotli/encode.h>

namespace hv::zlib {

namespace {

constexpr std::size_t staging_size = 65536;

struct EncoderDeleter {
    void operator()(BrotliEncoderState* state) const { BrotliEncoderDestroyInstance(state); }
};
struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

} // namespace

Bytes brotli_compress(std::span<const std::uint8_t> data, std::uint32_t quality, std::uint32_t window,
    std::int32_t mode, std::uint64_t size_hint)
{
    std::unique_ptr<BrotliEncoderState, EncoderDeleter> encoder(BrotliEncoderCreateInstance(nullptr, nullptr, nullptr));
    // Empty bytes are distinct from any success, since even empty data compresses to a non-empty
    // stream.
    if (!encoder)
        return {};

    // 1. Parameters over the compressor's defaults.
    BrotliEncoderMode encoder_mode = mode == 1 ? BROTLI_MODE_TEXT : mode == 2 ? BROTLI_MODE_FONT : BROTLI_MODE_GENERIC;
    // Capped rather than cast alone: a hint of 5 GiB would otherwise wrap to 1 GiB.
    std::uint32_t hint = static_cast<std::uint32_t>(std::min<std::uint64_t>(size_hint, UINT32_MAX));
    // Out-of-range values are pulled to the nearest bound, so a window of 30 becomes 24 and one of
    // 0 becomes 10. The encoder takes parameters only before its first compress call.
    if (!BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY, std::min<std::uint32_t>(quality, 11))
        || !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LGWIN, std::clamp<std::uint32_t>(window, 10, 24))
        || !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_MODE, encoder_mode)
        || !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_SIZE_HINT, hint))
        return {};

    // 2. and 3. Feed the data through the input staging buffer, collect the
    //    stream through the output one.
    Bytes result;
    std::vector<std::uint8_t> in_buffer(staging_size);
    std::vector<std::uint8_t> out_buffer(staging_size);
    std::size_t offset = 0;
    std::size_t available_in = 0;
    const std::uint8_t* next_in = in_buffer.data();
    for (;;) {
        // Refill only once the encoder has taken everything, or unread bytes would be overwritten.
        // 150000 bytes are staged as 65536, 65536 and 18928.
        if (available_in == 0 && offset < data.size()) {
            std::size_t n = std::min(staging_size, data.size() - offset);
            std::copy_n(data.data() + offset, n, in_buffer.data());
            offset += n;
            available_in = n;
            next_in = in_buffer.data();
        }
        // Finish once every byte of data has been staged.
        BrotliEncoderOperation operation = offset == data.size() ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS;
        std::size_t available_out = staging_size;
        std::uint8_t* next_out = out_buffer.data();
        // 4. A failure gives empty bytes.
        if (!BrotliEncoderCompressStream(encoder.get(), operation, &available_in, &next_in, &available_out, &next_out,
                nullptr))
            return {};
        result.insert(result.end(), out_buffer.data(), next_out);
        // Finishing can take several turns when the remaining output exceeds one buffer; offset no
        // longer changes, so the operation stays FINISH.
        if (operation == BROTLI_OPERATION_FINISH && BrotliEncoderIsFinished(encoder.get())
            && !BrotliEncoderHasMoreOutput(encoder.get()))
            return result;
    }
}

std::expected<Bytes, std::string> brotli_decompress(std::span<const std::uint8_t> data, std::uint64_t max_output)
{
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder)
        return std::unexpected("Decompression failed");

    // 1. All of data at once, through a 64 KiB output buffer.
    Bytes result;
    std::vector<std::uint8_t> out_buffer(staging_size);
    std::size_t available_in = data.size();
    const std::uint8_t* next_in = data.data();
    for (;;) {
        std::size_t available_out = staging_size;
        std::uint8_t* next_out = out_buffer.data();
        BrotliDecoderResult answer
            = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);

        // 2. Keep what was produced, within the bound, then act on the answer.
        std::size_t produced = static_cast<std::size_t>(next_out - out_buffer.data());
        // Checked before appending, so result never grows past the bound; reaching it exactly is
        // allowed. With a bound of 100000, 65536 bytes and then 34464 pass, but 34465 fail.
        if (result.size() + produced > max_output)
            return std::unexpected(output_limit_message(max_output));
        result.insert(result.end(), out_buffer.data(), next_out);
        switch (answer) {
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            // Continues the for loop with an emptied buffer; the decoder has already advanced
            // next_in and available_in.
            continue;
        case BROTLI_DECODER_RESULT_SUCCESS:
            return result;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            // All of data was offered at the start, so a wish for more means a truncated stream;
            // empty data ends here too.
            return std::unexpected("unexpected end of file");
        case BROTLI_DECODER_RESULT_ERROR:
            return std::unexpected("Decompression failed");
        }
        return std::unexpected("Decompression failed");
    }
}

} // namespace hv::zlib
