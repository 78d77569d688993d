// awk's tokens: the program text cut into numbers, strings, regular-expression
// literals, names, built-in names, keywords, operators and the newlines the grammar
// must see, in one pass.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace hv::commands::awk {

struct Tok {
    enum class Kind : std::uint8_t {
        Num,      // a numeric literal (`number`)
        Str,      // a string literal, escapes resolved
        Regex,    // a /regex/ literal, without the slashes
        FuncName, // a name followed at once by "("
        Name,
        Builtin,
        Keyword, // "func" is read as "function"
        Op,      // "**" arrives as "^", "**=" as "^="
        Newline,
    };
    Kind kind = Kind::Newline;
    std::string text;
    double number = 0;

    friend bool operator==(const Tok&, const Tok&) = default;
};

// The tokens of a program text, or the first lexical failure's message ("awk:
// unexpected character `@` in program", "awk: newline in string", ...).
[[nodiscard]] std::expected<std::vector<Tok>, std::string> tokenize(std::string_view program);

// Whether `word` is one of awk's built-in function names.
bool is_builtin(std::string_view word);

} // namespace hv::commands::awk
