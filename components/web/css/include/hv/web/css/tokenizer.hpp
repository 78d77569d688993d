// The CSS tokenizer: CSS text (UTF-8) into tokens. It never fails: malformed input
// becomes BadString, BadUrl or Delim tokens, an unclosed string or URL ends at the end
// of the input, and an unclosed comment ends the token list.
//
//   std::vector<Token> tokens = tokenize("a:hover { color: red }");
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/web/css/token.hpp"

namespace hv::web::css {

// The text with CR LF, lone CR and form feed turned into line feeds and U+0000 into
// U+FFFD.
std::string preprocess(std::string_view text);

std::vector<Token> tokenize(std::string_view text);

// The tokenizer's state for one input: the preprocessed code points and the index of
// the next one.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view text);

    std::vector<Token> run();
    // The next token; none at the end of the input (or at an unclosed comment).
    std::optional<Token> next();

    // The identifier sequence at `pos`, escapes decoded; empty when none starts there.
    std::string consume_name();
    // The code point of the escape whose backslash was just consumed.
    char32_t consume_escape();

    std::u32string chars;
    std::size_t pos = 0;

private:
    char32_t at(std::size_t offset) const { return pos + offset < chars.size() ? chars[pos + offset] : 0; }
    bool has(std::size_t offset) const { return pos + offset < chars.size(); }
    bool valid_escape_at(std::size_t offset) const;
    bool starts_identifier_at(std::size_t offset) const;
    bool starts_number_at(std::size_t offset) const;
    bool skip_comments();
    Token consume_string(char32_t quote);
    Token consume_numeric();
    Token consume_ident_like();
    Token consume_url();
};

} // namespace hv::web::css
