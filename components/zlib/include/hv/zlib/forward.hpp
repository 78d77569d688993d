// The types of the compression library, for headers that only pass them along.
#pragma once

namespace hv::zlib {

struct ZError;

namespace deflate {
struct GzHeader;
class State;
} // namespace deflate

namespace inflate {
class Huffman;
class Inflater;
struct InflateStatus;
} // namespace inflate

} // namespace hv::zlib
