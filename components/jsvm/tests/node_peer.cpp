/*
 * Runs scripts under the machine's node and prepares their input. run_node writes the input lines
 * to a temporary file, starts node through a pipe and splits its output into answers, while
 * hex_bits and json_quote give values a form that fits on one line. Random yields repeatable
 * inputs from its own state.
 */
#include "node_peer.hpp"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace hv::jsvm::testing {

bool node_available()
{
    // Static, so the probe starts node once per process and later calls reuse the answer.
    static const bool available = std::system("node --version > /dev/null 2>&1") == 0;
    return available;
}

std::vector<std::string> run_node(std::string_view script, const std::vector<std::string>& lines)
{
    // One file per process: test binaries of several build trees may run at once.
    std::string input = ::testing::TempDir() + fmt::format("hv_jsvm_peer_input_{}.txt", getpid());
    {
        // The block closes the stream, and so flushes it, before node opens the file.
        std::ofstream file(input, std::ios::binary);
        for (const std::string& line : lines)
            file << line << '\n';
    }
    std::string command = fmt::format("node {}/{} {}", HV_JSVM_PEER_DIR, script, input);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run node");
    std::vector<std::string> out;
    out.reserve(lines.size());
    std::string line;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        for (std::size_t i = 0; i < got; ++i) {
            if (buffer[i] == '\n') {
                out.push_back(std::move(line));
                // A moved-from string has an unspecified value, so it is cleared before the next
                // line.
                line.clear();
            } else {
                line.push_back(buffer[i]);
            }
        }
    }
    if (pclose(pipe) != 0)
        throw std::runtime_error("node failed: " + command);
    std::remove(input.c_str());
    return out;
}

std::string hex_bits(double x)
{
    return fmt::format("{:016x}", std::bit_cast<std::uint64_t>(x));
}

double from_hex_bits(std::string_view hex)
{
    return std::bit_cast<double>(std::stoull(std::string(hex), nullptr, 16));
}

std::string json_quote(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += fmt::format("\\{}", c);
        else if (byte < 0x20 || byte == 0x7F)
            out += fmt::format("\\u{:04x}", byte);
        else
            out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::uint64_t Random::next()
{
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

} // namespace hv::jsvm::testing
