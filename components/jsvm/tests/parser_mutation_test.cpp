// Robustness: valid programs mutated at random (characters and tokens inserted, deleted
// or swapped) always give a tree or an error placed inside the text; never a crash or
// a hang. The generator has a fixed seed, so every run sees the same inputs.
#include "hv/jsvm/parser.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hv/base/utf8.hpp"
#include "hv/jsvm/lexer.hpp"
#include "node_peer.hpp"
#include "syntax_support.hpp"

namespace hv::jsvm::parser {
namespace {

using testing::Random;

// Valid programs of every kind of construct: the golden cases and a few more.
std::vector<std::u32string> seeds()
{
    std::vector<std::u32string> out;
    for (const auto& entry : std::filesystem::directory_iterator(HV_JSVM_GOLDEN_DIR "/parser")) {
        auto ext = entry.path().extension();
        if (ext != ".js" && ext != ".mjs")
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        out.push_back(utf8::to_u32(text.str()));
    }
    const char* more[] = {
        "x = /[a-z]+\\d{2,3}(?<name>y)/giu.exec(`a${b}\\u{1F600}c`) ?? 0x1Fn;",
        "label: for (const [k, { v = 1, ...rest }] of map) { if (k) continue label; else break; }",
        "async function* f(a = 1, ...b) { 'use strict'; for await (const x of y) yield* await x; }",
        "class A extends (B, C) { static #p = 1; get [k]() { return super[k] ?? this.#p; } }",
        "var \xC3\xA9t\xC3\xA9 = '\\x41\\u0042\\103', o = { async *[Symbol.iterator]() {}, get: 1, set };",
        "do { try { throw new Error(`x`) } catch { debugger } finally { ; } } while (a--\n&& b++)",
        "switch (x) { case 1: case 2: { let y = x ** -2; break; } default: with (o) z = y => ({ y }); }",
        "a?.b?.[c]?.(d)?.e; new new A.b.c()(); import('m').then(m => m.default); 1..toString()",
    };
    for (const char* text : more)
        out.push_back(utf8::to_u32(text));
    return out;
}

// Characters and token texts the mutations insert.
const char32_t inserted_chars[] = {
    U'(', U')', U'[', U']', U'{', U'}', U'`', U'$', U'\'', U'"', U'\\', U'/', U'*', U'#', U'@', U'.', U',', U';',
    U':', U'?', U'=', U'>', U'<', U'!', U'+', U'-', U'0', U'9', U'n', U'x', U'e', U'u', U'_', U' ', U'\n', U'\r',
    U'\t', 0x2028, 0xA0, 0xE9, 0x1F600, 0xFEFF, 0, 0xFFFD,
};
const char* inserted_tokens[] = {
    "=>", "...", "?.", "?\?=", "**", "async", "await", "yield", "function", "class", "let", "new", "super",
    "import", "export", "in", "of", "get", "static", "${", "/*", "*/", "//", "0x", "1e", "\\u{", "`${", "/a/g",
    "#x", "'use strict';", "return", "=", "(", "{", "[",
};

std::u32string mutate(const std::u32string& seed, Random& random)
{
    std::u32string text = seed;
    auto tokens = lexer::Lexer(seed).tokenize();
    std::size_t mutations = 1 + random.below(3);
    for (std::size_t m = 0; m < mutations; ++m) {
        std::size_t at = text.empty() ? 0 : random.below(text.size() + 1);
        switch (random.below(6)) {
        case 0: // insert a character
            text.insert(at, 1, inserted_chars[random.below(std::size(inserted_chars))]);
            break;
        case 1: // delete a character
            if (at < text.size())
                text.erase(at, 1);
            break;
        case 2: // swap two characters
            if (at + 1 < text.size())
                std::swap(text[at], text[at + 1]);
            break;
        case 3: { // insert a token
            std::u32string token = utf8::to_u32(inserted_tokens[random.below(std::size(inserted_tokens))]);
            text.insert(at, U" " + token + U" ");
            break;
        }
        default: { // delete or swap tokens of the seed (while the text still lines up with it)
            if (!tokens || tokens->size() < 3 || text.size() != seed.size())
                break;
            std::size_t i = random.below(tokens->size() - 2);
            const Token& a = (*tokens)[i];
            const Token& b = (*tokens)[i + 1];
            if (random.chance(50)) {
                text.erase(a.start, a.end - a.start);
            } else {
                std::u32string first = text.substr(a.start, a.end - a.start);
                std::u32string second = text.substr(b.start, b.end - b.start);
                text = text.substr(0, a.start) + second + text.substr(a.end, b.start - a.end) + first + text.substr(b.end);
            }
            break;
        }
        }
    }
    return text;
}

TEST(ParserMutations, EveryMutationGivesATreeOrAnErrorInsideTheText)
{
    auto corpus = seeds();
    ASSERT_GE(corpus.size(), 20u);
    Random random(20'260'101);
    std::size_t accepted = 0;
    for (int round = 0; round < 100'000; ++round) {
        std::u32string chars = mutate(corpus[random.below(corpus.size())], random);
        std::string text = utf8::from_u32(chars);
        Goal goal = random.chance(30) ? Goal::Module : Goal::Script;
        auto program = parse(text, goal);
        if (program) {
            ++accepted;
            if (round % 16 == 0) {
                EXPECT_FALSE(dump(*program).empty());
            }
            continue;
        }
        SCOPED_TRACE(text);
        ASSERT_TRUE(testing::error_inside(chars, program.error()));
    }
    // The mutations keep some programs valid and break most.
    EXPECT_GT(accepted, 1'000u);
    EXPECT_LT(accepted, 90'000u);
}

} // namespace
} // namespace hv::jsvm::parser
