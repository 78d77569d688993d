// Generated test inputs: text, binary records, repetitive data, random bytes
// from a fixed seed, empty and large inputs. The same bytes on every run.
#pragma once

#include <string>
#include <vector>

#include "hv/base/bytes.hpp"

namespace corpus {

struct Input {
    std::string name;
    hv::Bytes bytes;
};

hv::Bytes text(std::size_t size, unsigned seed);
hv::Bytes binary(std::size_t size, unsigned seed);
hv::Bytes repetitive(std::size_t size);
hv::Bytes random(std::size_t size, unsigned seed);

// The mixed corpus: small and medium inputs of every kind.
const std::vector<Input>& inputs();

// About 1.5 MB of the kinds above interleaved.
const hv::Bytes& large();

} // namespace corpus
