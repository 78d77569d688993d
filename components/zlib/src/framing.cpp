// The zlib and gzip framing around deflate data on the decoder side: creation
// from a window-bits value, the header and trailer steps, the preset dictionary.
#include <algorithm>

#include "hv/zlib/checksum.hpp"
#include "hv/zlib/inflate.hpp"

#include "adler32.hpp"

namespace hv::zlib::inflate {

namespace {

using StepResult = ZResult<std::optional<InflateStatus>>;

StepResult stop(InflateStatus::Kind kind, std::uint32_t id = 0)
{
    return std::optional<InflateStatus>(InflateStatus { kind, id });
}

StepResult go_on() { return std::optional<InflateStatus>(); }

} // namespace

ZResult<Inflater> Inflater::create(int window_bits)
{
    if (window_bits >= -15 && window_bits <= -8)
        return Inflater(InflateWrapper::Raw, static_cast<unsigned>(-window_bits));
    if (window_bits == 0)
        return Inflater(InflateWrapper::Zlib, 15);
    if (window_bits >= 8 && window_bits <= 15)
        return Inflater(InflateWrapper::Zlib, static_cast<unsigned>(window_bits));
    if (window_bits >= 24 && window_bits <= 31)
        return Inflater(InflateWrapper::Gzip, static_cast<unsigned>(window_bits - 16));
    if (window_bits >= 32)
        return Inflater(InflateWrapper::Auto, static_cast<unsigned>(std::clamp(window_bits - 32, 8, 15)));
    return std::unexpected(ZError::stream());
}

ZResult<std::optional<InflateStatus>> Inflater::header_step()
{
    // The header is read whole or not at all.
    Savepoint point = save();
    auto result = [&]() -> StepResult {
        if (m_wrap == InflateWrapper::Gzip) {
            m_gzip = true;
            return gzip_header();
        }
        // Zlib, or Auto before the framing is known: two bytes decide.
        auto first = byte();
        if (!first)
            return stop(InflateStatus::Kind::NeedsInput);
        auto second = byte();
        if (!second)
            return stop(InflateStatus::Kind::NeedsInput);
        if (m_wrap == InflateWrapper::Auto && *first == 0x1F && *second == 0x8B) {
            restore(point);
            m_gzip = true;
            return gzip_header();
        }
        return zlib_header(*first, *second);
    }();
    if (result && result->has_value() && (*result)->kind == InflateStatus::Kind::NeedsInput)
        restore(point);
    return result;
}

ZResult<std::optional<InflateStatus>> Inflater::zlib_header(std::uint32_t cmf, std::uint32_t flg)
{
    // 1. The header tests, in this order.
    if ((cmf * 256 + flg) % 31 != 0)
        return std::unexpected(data("incorrect header check"));
    if ((cmf & 0x0F) != 8)
        return std::unexpected(data("unknown compression method"));
    std::uint32_t cinfo = cmf >> 4;
    if (cinfo > 7 || cinfo + 8 > m_wbits)
        return std::unexpected(data("invalid window size"));

    // 2. The dictionary id, when the stream was made with a preset dictionary.
    bool fdict = (flg & 0x20) != 0;
    std::uint32_t id = 0;
    if (fdict) {
        for (int i = 0; i < 4; ++i) {
            auto b = byte();
            if (!b)
                return stop(InflateStatus::Kind::NeedsInput);
            id = (id << 8) | *b;
        }
    }
    m_check = 1;
    if (fdict) {
        m_dict_needed = true;
        m_dict_id = id;
    }

    // 3. Blocks follow; a missing dictionary is asked for once.
    m_mode = InflateMode::BlockHeader;
    if (m_dict_needed && !m_have_dict)
        return stop(InflateStatus::Kind::NeedDictionary, m_dict_id);
    return go_on();
}

ZResult<std::optional<InflateStatus>> Inflater::gzip_header()
{
    // Header bytes are read whole from the input (the bit reader is empty at the
    // start of a stream), so the header CRC covers input[start, pos).
    HV_ASSERT(m_bit_count == 0, "a gzip header starts on an empty bit reader");
    const std::uint64_t start = m_pos;
    const std::uint64_t available = m_in.size() - m_pos;
    auto needs_input = [] { return stop(InflateStatus::Kind::NeedsInput); };

    // 1. Magic, method and flags, each tested as soon as it is read.
    if (available < 2)
        return needs_input();
    std::uint8_t id1 = m_in[m_pos];
    std::uint8_t id2 = m_in[m_pos + 1];
    m_pos += 2;
    if (id1 != 0x1F || id2 != 0x8B)
        return std::unexpected(data("incorrect header check"));
    if (m_pos >= m_in.size())
        return needs_input();
    if (m_in[m_pos++] != 8)
        return std::unexpected(data("unknown compression method"));
    if (m_pos >= m_in.size())
        return needs_input();
    std::uint8_t flags = m_in[m_pos++];
    if (flags > 31)
        return std::unexpected(data("unknown header flags set"));

    // 2. MTIME, XFL and OS: read and dropped.
    if (m_in.size() - m_pos < 6)
        return needs_input();
    m_pos += 6;

    // 3. The extra field.
    if (flags & 0x04) {
        if (m_in.size() - m_pos < 2)
            return needs_input();
        std::uint64_t xlen = m_in[m_pos] | (std::uint64_t { m_in[m_pos + 1] } << 8);
        m_pos += 2;
        if (m_in.size() - m_pos < xlen)
            return needs_input();
        m_pos += xlen;
    }

    // 4. The file name and the comment, each up to and including a zero byte.
    for (std::uint8_t flag : { std::uint8_t { 0x08 }, std::uint8_t { 0x10 } }) {
        if (!(flags & flag))
            continue;
        auto from = m_in.begin() + static_cast<std::ptrdiff_t>(m_pos);
        auto zero = std::find(from, m_in.end(), std::uint8_t { 0 });
        if (zero == m_in.end())
            return needs_input();
        m_pos += static_cast<std::uint64_t>(zero - from) + 1;
    }

    // 5. The header CRC: the low 16 bits of the CRC-32 of every byte before it.
    if (flags & 0x02) {
        if (m_in.size() - m_pos < 2)
            return needs_input();
        std::uint32_t stored = m_in[m_pos] | (std::uint32_t { m_in[m_pos + 1] } << 8);
        std::uint32_t actual = crc32(0, std::span<const std::uint8_t>(m_in.data() + start, m_pos - start)) & 0xFFFF;
        m_pos += 2;
        if (stored != actual)
            return std::unexpected(data("header crc mismatch"));
    }

    m_check = 0;
    m_mode = InflateMode::BlockHeader;
    return go_on();
}

ZResult<std::optional<InflateStatus>> Inflater::check_step(const Bytes& out, std::size_t out_start)
{
    // The trailer is read whole or not at all.
    Savepoint point = save();

    // 1. The trailer starts on a byte boundary.
    align_to_byte();
    std::span<const std::uint8_t> produced(out.data() + out_start, out.size() - out_start);

    // 2. gzip: CRC-32 and length, both read before either test.
    if (m_gzip) {
        if (!need_bits(32)) {
            restore(point);
            return stop(InflateStatus::Kind::NeedsInput);
        }
        std::uint32_t crc = static_cast<std::uint32_t>(take_bits(32));
        if (!need_bits(32)) {
            restore(point);
            return stop(InflateStatus::Kind::NeedsInput);
        }
        std::uint32_t isize = static_cast<std::uint32_t>(take_bits(32));
        std::uint32_t actual = crc32(m_check, produced);
        if (crc != actual)
            return std::unexpected(data("incorrect data check"));
        m_check_through_call = actual;
        if (isize != static_cast<std::uint32_t>(m_total_out + produced.size()))
            return std::unexpected(data("incorrect length check"));
    } else if (m_wrap == InflateWrapper::Zlib || m_wrap == InflateWrapper::Auto) {
        // 3. zlib: the Adler-32, most significant byte first.
        if (!need_bits(32)) {
            restore(point);
            return stop(InflateStatus::Kind::NeedsInput);
        }
        std::uint32_t raw = static_cast<std::uint32_t>(take_bits(32));
        std::uint32_t adler = (raw >> 24) | ((raw >> 8) & 0xFF00) | ((raw << 8) & 0xFF0000) | (raw << 24);
        std::uint32_t actual = adler32_update(m_check, produced);
        if (adler != actual)
            return std::unexpected(data("incorrect data check"));
        m_check_through_call = actual;
    }

    // 4. Raw deflate has no trailer; 5. the stream has ended.
    m_mode = InflateMode::Done;
    return stop(InflateStatus::Kind::StreamEnd);
}

ZResult<void> Inflater::set_dictionary(std::span<const std::uint8_t> dictionary)
{
    // 1. The dictionary a zlib header asked for must have the id it named.
    if (m_dict_needed) {
        if (adler32_update(1, dictionary) != m_dict_id)
            return std::unexpected(data("invalid dictionary"));
    } else if (m_wrap != InflateWrapper::Raw) {
        // 2. Framed streams take a dictionary only when asked.
        return std::unexpected(ZError::stream());
    }

    // 3. Only the tail that a back-reference can reach enters the window.
    std::size_t keep = std::min<std::size_t>(dictionary.size(), std::size_t { 1 } << m_wbits);
    m_window.insert(m_window.end(), dictionary.end() - static_cast<std::ptrdiff_t>(keep), dictionary.end());
    m_have_dict = true;
    if (m_dict_needed) {
        m_dict_needed = false;
        m_mode = InflateMode::BlockHeader;
    }
    return {};
}

} // namespace hv::zlib::inflate
