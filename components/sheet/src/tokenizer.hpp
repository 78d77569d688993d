// The tokens of formula text. The whole text is tokenized before parsing, so a
// tokenizer error is reported even where a grammar error stands earlier.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "hv/sheet/expr.hpp"

namespace hv::sheet::parser {

// Operators and punctuation.
enum class Op : std::uint8_t {
    Le, Ge, Ne, Percent, Amp, LParen, RParen, Star, Plus, Comma, Minus, Slash, Semicolon, Lt, Eq, Gt, Caret, LBrace, RBrace
};

std::string_view op_text(Op op);

struct Tok {
    enum class Kind : std::uint8_t {
        Operand, // a literal, reference or name: operands[index]
        Func,    // an identifier followed by "(": names[index], ASCII upper-cased
        Op,
        End,     // always the last token
    };
    Kind kind = Kind::End;
    Op op = Op::Plus;
    std::uint32_t index = 0;
};

struct Tokens {
    std::vector<Tok> toks;
    std::vector<Expr> operands;
    std::vector<std::string> names;
};

// The tokens of the text (ending with End), or the first tokenizer message.
std::expected<Tokens, std::string> tokenize(std::string_view text);

} // namespace hv::sheet::parser
