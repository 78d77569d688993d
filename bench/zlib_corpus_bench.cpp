// The compression library next to the system zlib over a corpus of real data, in
// one run: text (this project's sources and documents), binaries (this program's
// own executable), data already compressed (the text through zlib at level 9) and
// many small files (each source file alone). For each kind and level 1, 6 and 9 it
// prints the time of compressing and of decompressing (zlib framing, check value
// included) with each library, and ours over the peer's: the goals are at most
// 1.05 for compression and 1.0 for decompression. Every compressed stream is also
// checked to be the peer's bytes, and every output the input.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hv/zlib/buffer.hpp"
#include "hv/zlib/deflate.hpp"

// The peer's header comes after ours: its macros must not rename our constants.
#include <zlib.h>

namespace {

using Data = std::vector<std::uint8_t>;

Data read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every source and document file of the project below these folders, in path order.
std::vector<Data> source_files()
{
    std::vector<std::filesystem::path> paths;
    for (const char* folder : { "components", "services", "module", "scripts" }) {
        std::filesystem::path root = std::filesystem::path(HV_SOURCE_DIR) / folder;
        if (!std::filesystem::exists(root))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            auto extension = entry.path().extension();
            if (entry.is_regular_file()
                && (extension == ".cpp" || extension == ".hpp" || extension == ".py" || extension == ".md"))
                paths.push_back(entry.path());
        }
    }
    std::sort(paths.begin(), paths.end());
    std::vector<Data> files;
    for (const auto& path : paths)
        files.push_back(read_file(path));
    return files;
}

struct Kind {
    std::string name;
    std::vector<Data> pieces; // compressed and decompressed one at a time
};

Data ours_compress(const Data& input, int level)
{
    auto state = hv::zlib::deflate::State::create(level, 15, 8, 0, false);
    std::uint64_t cursor = 0;
    const std::uint64_t limit[] = { std::uint64_t { 1 } << 20 };
    // Z_FINISH here is the peer's macro, the same value as ours.
    return *hv::zlib::deflate_all(*state, input, Z_FINISH, limit, cursor);
}

Data peer_compress(const Data& input, int level)
{
    uLongf size = compressBound(input.size());
    Data out(size);
    compress2(out.data(), &size, input.data(), input.size(), level);
    out.resize(size);
    return out;
}

Data ours_decompress(const Data& stream)
{
    auto out = hv::zlib::decompress(stream, 15);
    return out ? std::move(out->output) : Data {};
}

Data peer_decompress(const Data& stream, std::size_t size)
{
    // A fresh buffer per run, as the library's own call returns one.
    Data out(size);
    uLongf made = size;
    if (uncompress(out.data(), &made, stream.data(), stream.size()) != Z_OK)
        return {};
    out.resize(made);
    return out;
}

// The fastest of `rounds` runs of f over every piece, in milliseconds.
template <typename F>
double best_ms(int rounds, F&& f)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        f();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // Arguments: the rounds to take the fastest of, and optionally one kind.
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string only = argc > 2 ? argv[2] : "";

    // The corpus.
    std::vector<Data> files = source_files();
    Data text;
    for (const auto& file : files)
        text.insert(text.end(), file.begin(), file.end());
    if (text.size() > (std::size_t { 8 } << 20))
        text.resize(std::size_t { 8 } << 20);
    Data binary = read_file("/proc/self/exe");
    if (binary.size() > (std::size_t { 8 } << 20))
        binary.resize(std::size_t { 8 } << 20);
    std::vector<Data> small;
    for (const auto& file : files) {
        if (!file.empty() && file.size() <= 16384 && small.size() < 2000)
            small.push_back(file);
    }
    std::vector<Kind> kinds = {
        { "text", { text } },
        { "binary", { binary } },
        { "compressed", { peer_compress(text, 9) } },
        { "small files", small },
    };

    std::printf("%-12s %5s %10s %11s %11s %7s %11s %11s %7s\n", "kind", "level", "bytes", "deflate ms", "zlib ms",
        "ratio", "inflate ms", "zlib ms", "ratio");
    bool all_same = true;
    for (const auto& kind : kinds) {
        if (!only.empty() && kind.name != only)
            continue;
        std::size_t bytes = 0;
        for (const auto& piece : kind.pieces)
            bytes += piece.size();
        for (int level : { 1, 6, 9 }) {
            // Streams, and the check that ours are the peer's bytes and decode back.
            std::vector<Data> streams;
            for (const auto& piece : kind.pieces) {
                streams.push_back(peer_compress(piece, level));
                if (ours_compress(piece, level) != streams.back() || ours_decompress(streams.back()) != piece)
                    all_same = false;
            }

            double deflate_ours = best_ms(rounds, [&] {
                for (const auto& piece : kind.pieces) {
                    Data out = ours_compress(piece, level);
                    asm volatile("" : : "r"(out.data()) : "memory");
                }
            });
            double deflate_peer = best_ms(rounds, [&] {
                for (const auto& piece : kind.pieces) {
                    Data out = peer_compress(piece, level);
                    asm volatile("" : : "r"(out.data()) : "memory");
                }
            });
            double inflate_ours = best_ms(rounds, [&] {
                for (const auto& stream : streams) {
                    Data out = ours_decompress(stream);
                    asm volatile("" : : "r"(out.data()) : "memory");
                }
            });
            double inflate_peer = best_ms(rounds, [&] {
                for (std::size_t i = 0; i < streams.size(); ++i) {
                    Data out = peer_decompress(streams[i], kind.pieces[i].size());
                    asm volatile("" : : "r"(out.data()) : "memory");
                }
            });
            std::printf("%-12s %5d %10zu %11.2f %11.2f %7.3f %11.2f %11.2f %7.3f\n", kind.name.c_str(), level, bytes,
                deflate_ours, deflate_peer, deflate_ours / deflate_peer, inflate_ours, inflate_peer,
                inflate_ours / inflate_peer);
        }
    }
    std::printf("streams identical to zlib's and decoded back: %s\n", all_same ? "yes" : "NO");
    return all_same ? 0 : 1;
}
