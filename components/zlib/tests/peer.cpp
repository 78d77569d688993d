/*
 * Runs compression and decompression through the system zlib and turns its return codes, output
 * and consumed counts into plain values for comparison. A Deflater holds one z_stream for its
 * lifetime, and each call lends it fresh buffers, so input left over has to be passed in again. A
 * dictionary or header belongs before the first deflate call. The free functions instead open, run
 * and close a decoder for each stream.
 */
#include "peer.hpp"

#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

namespace peer {

namespace {

Code code_of(int ret)
{
    switch (ret) {
    case Z_OK:
        return Code::Ok;
    case Z_STREAM_END:
        return Code::StreamEnd;
    case Z_NEED_DICT:
        return Code::NeedDict;
    case Z_STREAM_ERROR:
        return Code::StreamError;
    case Z_DATA_ERROR:
        return Code::DataError;
    case Z_BUF_ERROR:
        return Code::BufError;
    // Codes without a case of their own, such as an allocation failure, share one value, so a
    // comparison can't tell them apart.
    default:
        return Code::Other;
    }
}

} // namespace

// Lives on the heap because zlib keeps pointers to the stream and the header, whose addresses must
// therefore stay fixed.
struct Deflater::Impl {
    z_stream stream {};
    bool ready = false;
    gz_header header {};
    // Backing bytes for the pointers in header; zlib reads them while it writes the gzip header,
    // which may stretch over many deflate calls.
    std::vector<Bytef> extra, name, comment;
};

Deflater::Deflater(int level, int window_bits, int mem_level, int strategy)
    : m_impl(std::make_unique<Impl>())
{
    int ret = deflateInit2(&m_impl->stream, level, Z_DEFLATED, window_bits, mem_level, strategy);
    m_init = code_of(ret);
    // Only a stream that was set up may be ended, so the destructor checks this flag.
    m_impl->ready = ret == Z_OK;
}

Deflater::~Deflater()
{
    if (m_impl->ready)
        deflateEnd(&m_impl->stream);
}

Step Deflater::deflate(std::span<const std::uint8_t> input, std::size_t avail_out, int flush)
{
    Step step;
    step.output.resize(avail_out);
    z_stream& s = m_impl->stream;
    // zlib's field isn't const by default, but deflate only reads the input.
    s.next_in = const_cast<Bytef*>(input.data());
    s.avail_in = static_cast<uInt>(input.size());
    s.next_out = step.output.data();
    s.avail_out = static_cast<uInt>(avail_out);
    // The leading colons select zlib's function; without them the name would find this member.
    step.code = code_of(::deflate(&s, flush));
    step.output.resize(avail_out - s.avail_out);
    step.consumed = input.size() - s.avail_in;
    // Drops the pointer to the caller's buffer, which may be gone by the next call. params() sets
    // no input of its own and relies on this.
    s.next_in = nullptr;
    s.avail_in = 0;
    return step;
}

Step Deflater::params(int level, int strategy)
{
    Step step;
    // 16 MiB. Changing parameters can flush data compressed so far, and that output must fit in
    // one go.
    constexpr std::size_t room = std::size_t { 1 } << 24;
    step.output.resize(room);
    z_stream& s = m_impl->stream;
    s.next_out = step.output.data();
    s.avail_out = static_cast<uInt>(room);
    step.code = code_of(deflateParams(&s, level, strategy));
    step.output.resize(room - s.avail_out);
    return step;
}

Code Deflater::set_dictionary(std::span<const std::uint8_t> dictionary)
{
    return code_of(deflateSetDictionary(&m_impl->stream, dictionary.data(), static_cast<uInt>(dictionary.size())));
}

Code Deflater::set_header(const Header& header)
{
    gz_header& h = m_impl->header;
    // Clears pointers from an earlier call, since a null field is what tells zlib to leave it out.
    h = gz_header {};
    h.text = header.text;
    h.hcrc = header.hcrc;
    h.time = header.time;
    h.os = header.os;
    if (header.extra) {
        m_impl->extra.assign(header.extra->begin(), header.extra->end());
        h.extra = m_impl->extra.data();
        h.extra_len = static_cast<uInt>(header.extra->size());
    }
    // zlib reads name and comment up to a zero byte, so one is appended; a zero inside the bytes
    // ends the field early.
    auto text = [](const hv::Bytes& bytes, std::vector<Bytef>& store) {
        store.assign(bytes.begin(), bytes.end());
        store.push_back(0);
        return store.data();
    };
    if (header.name)
        h.name = text(*header.name, m_impl->name);
    if (header.comment)
        h.comment = text(*header.comment, m_impl->comment);
    return code_of(deflateSetHeader(&m_impl->stream, &h));
}

Step inflate(std::span<const std::uint8_t> data, int window_bits, std::optional<std::span<const std::uint8_t>> dictionary)
{
    Step step;
    z_stream s {};
    if (inflateInit2(&s, window_bits) != Z_OK) {
        step.code = Code::StreamError;
        return step;
    }
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    std::vector<Bytef> buffer(65536);
    // Raw streams have no way to ask for a dictionary, so it goes in before decoding. Framed ones
    // get it in the loop, on request.
    if (dictionary && window_bits < 0)
        inflateSetDictionary(&s, dictionary->data(), static_cast<uInt>(dictionary->size()));
    for (;;) {
        s.next_out = buffer.data();
        s.avail_out = static_cast<uInt>(buffer.size());
        int ret = ::inflate(&s, Z_NO_FLUSH);
        // Appended before the code is examined, so output made ahead of an error is kept.
        step.output.insert(step.output.end(), buffer.data(), s.next_out);
        if (ret == Z_NEED_DICT && dictionary) {
            ret = inflateSetDictionary(&s, dictionary->data(), static_cast<uInt>(dictionary->size()));
            if (ret == Z_OK)
                continue;
        }
        // Go on while input remains or the buffer came back full. A truncated stream leaves the
        // loop with Ok or BufError, not StreamEnd.
        if (ret == Z_OK && (s.avail_in > 0 || s.avail_out == 0))
            continue;
        step.code = code_of(ret);
        if (s.msg)
            step.message = s.msg;
        break;
    }
    step.consumed = data.size() - s.avail_in;
    inflateEnd(&s);
    return step;
}

std::optional<hv::Bytes> gunzip_all(std::span<const std::uint8_t> data)
{
    hv::Bytes result;
    while (!data.empty()) {
        Step step = inflate(data, 31);
        // One bad member discards the whole result, and so do stray bytes after the last one.
        // Empty input gives an empty result.
        if (step.code != Code::StreamEnd)
            return std::nullopt;
        result.insert(result.end(), step.output.begin(), step.output.end());
        data = data.subspan(step.consumed);
    }
    return result;
}

} // namespace peer
