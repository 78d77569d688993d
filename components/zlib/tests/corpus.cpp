/*
 * Builds repeatable byte strings for the tests with std::mt19937, whose output sequence the C++
 * standard fixes for each seed. The standard's distributions are not fixed that way, so the
 * generators use the raw output with a remainder or a cast. The number and order of draws are part
 * of the result: one extra call changes the bytes that follow. inputs() and large() build their
 * data on first use and then return the same object.
 */
#include "corpus.hpp"

#include <random>

namespace corpus {

hv::Bytes text(std::size_t size, unsigned seed)
{
    static const char* const words[] = { "the", "compression", "of", "a", "window", "and", "its", "match", "finder",
        "block", "Huffman", "tree", "literal", "length", "distance", "code", "stream", "header", "world", "computer",
        "file", "archive", "shell", "agent", "deterministic", "byte", "offset", "buffer", "lazy", "evaluation" };
    std::mt19937 random(seed);
    std::string out;
    while (out.size() < size) {
        out += words[random() % std::size(words)];
        unsigned r = random() % 23;
        out += r == 0 ? ".\n" : r == 1 ? ", " : r == 2 ? "\n\t" : " ";
        if (random() % 97 == 0)
            out += std::to_string(random() % 100000);
    }
    // The last word usually overshoots; the cut gives exactly size bytes, perhaps in mid-word.
    out.resize(size);
    return hv::Bytes(out.begin(), out.end());
}

hv::Bytes binary(std::size_t size, unsigned seed)
{
    // Fixed-width records with slowly changing fields, like a table dump.
    std::mt19937 random(seed);
    hv::Bytes out;
    std::uint32_t counter = 1000;
    while (out.size() < size) {
        // Records are eight bytes: the counter, least significant byte first, a value from 0 to 3,
        // the constants 0 and 0xFF, and a random byte. A counter of 1002 starts its record with EA
        // 03 00 00.
        counter += random() % 5;
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(counter >> (8 * i)));
        out.push_back(static_cast<std::uint8_t>(random() % 4));
        out.push_back(0);
        out.push_back(0xFF);
        out.push_back(static_cast<std::uint8_t>(random()));
    }
    out.resize(size);
    return out;
}

hv::Bytes repetitive(std::size_t size)
{
    hv::Bytes out;
    const std::string unit = "abcabcabcabcXYZ-0123456789-";
    // Each 50 bytes open with 30 times 'a'; the other 20 come from the 27-byte unit at i % 27, so
    // the whole pattern recurs after 1350 bytes.
    for (std::size_t i = 0; out.size() < size; ++i) {
        if (i % 50 < 30)
            out.push_back('a');
        else
            out.push_back(static_cast<std::uint8_t>(unit[i % unit.size()]));
    }
    return out;
}

hv::Bytes random(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    hv::Bytes out(size);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(random());
    return out;
}

const std::vector<Input>& inputs()
{
    static const std::vector<Input> value = [] {
        std::vector<Input> v;
        v.push_back({ "empty", {} });
        v.push_back({ "one byte", { 'x' } });
        v.push_back({ "ten a", hv::Bytes(10, 'a') });
        v.push_back({ "text 5k", text(5000, 1) });
        v.push_back({ "text 100k", text(100000, 2) });
        v.push_back({ "binary 70k", binary(70000, 3) });
        v.push_back({ "repetitive 80k", repetitive(80000) });
        v.push_back({ "random 40k", random(40000, 4) });
        v.push_back({ "zeros 200k", hv::Bytes(200000, 0) });
        return v;
    }();
    return value;
}

const hv::Bytes& large()
{
    static const hv::Bytes value = [] {
        hv::Bytes out;
        for (unsigned i = 0; i < 12; ++i) {
            // The twelve parts come to 357,021 bytes: three each of 60,000, 30,000 and 9,000, plus
            // 20,003, 20,007 and 20,011.
            hv::Bytes part = i % 4 == 0 ? text(60000, i) : i % 4 == 1 ? binary(30000, i)
                : i % 4 == 2                                        ? random(9000, i)
                                                                    : repetitive(20000 + i);
            out.insert(out.end(), part.begin(), part.end());
        }
        hv::Bytes more = text(1000000, 99);
        out.insert(out.end(), more.begin(), more.end());
        return out;
    }();
    return value;
}

} // namespace corpus
