// The system zlib as a black-box peer: the same calls made through its public
// interface, kept in their own translation unit so its macros stay out of the
// tests that use this library's names.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "hv/base/bytes.hpp"

namespace peer {

// The peer's return codes, as the tests compare them.
enum class Code { Ok, StreamEnd, NeedDict, StreamError, DataError, BufError, Other };

struct Step {
    Code code = Code::Ok;
    hv::Bytes output;
    std::size_t consumed = 0;
    std::string message; // the peer's message of a failed call, when it gave one
};

struct Header {
    bool text = false;
    bool hcrc = false;
    std::optional<hv::Bytes> extra;
    std::optional<hv::Bytes> name; // written up to its first zero byte
    std::optional<hv::Bytes> comment;
    std::uint32_t time = 0;
    int os = 0;
};

class Deflater {
public:
    Deflater(int level, int window_bits, int mem_level, int strategy);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    Code init_code() const { return m_init; }
    Step deflate(std::span<const std::uint8_t> input, std::size_t avail_out, int flush);
    Step params(int level, int strategy); // with ample output space
    Code set_dictionary(std::span<const std::uint8_t> dictionary);
    Code set_header(const Header& header);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    Code m_init = Code::Ok;
};

// One stream decoded whole: the code of the last call and the output.
Step inflate(std::span<const std::uint8_t> data, int window_bits,
    std::optional<std::span<const std::uint8_t>> dictionary = std::nullopt);

// gzip members decoded one after another, as a multi-member reader does.
std::optional<hv::Bytes> gunzip_all(std::span<const std::uint8_t> data);

} // namespace peer
