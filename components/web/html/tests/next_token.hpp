// Drives a tokenizer as the parser's driver does: the queued token first, otherwise
// steps until a token comes out.
#pragma once

#include "hv/web/html/tokenizer.hpp"

namespace hv::web::html::testing {

inline tokenizer::Token next_token(tokenizer::Tokenizer& tokenizer)
{
    tokenizer::Token token;
    tokenizer.next(token);
    return token;
}

} // namespace hv::web::html::testing
