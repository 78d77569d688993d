// The machine's node as a black-box peer: our scripts in tests/peer run under it on
// a file of generated inputs, one answer per line. Tests skip when node is missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hv::jsvm::testing {

bool node_available();

// Writes `lines` to a file, runs `node <peer dir>/<script> <file>` and returns the
// lines it printed.
std::vector<std::string> run_node(std::string_view script, const std::vector<std::string>& lines);

// A double as its 16 hexadecimal bit digits, and back.
std::string hex_bits(double x);
double from_hex_bits(std::string_view hex);

// A JSON string literal of UTF-8 text.
std::string json_quote(std::string_view text);

// A fixed-seed generator (splitmix64): the same inputs on every run.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) { }
    std::uint64_t next();
    // Uniform in [0, bound).
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }
    bool chance(unsigned percent) { return below(100) < percent; }

private:
    std::uint64_t m_state;
};

} // namespace hv::jsvm::testing
