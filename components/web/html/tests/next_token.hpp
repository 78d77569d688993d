// Drives a tokenizer as the parser's driver does: the queued token first, otherwise
// steps until a token comes out.
#pragma once

#include "hv/web/html/tokenizer.hpp"

namespace hv::web::html::testing {

inline tokenizer::Token next_token(tokenizer::Tokenizer& tokenizer)
{
    if (tokenizer.queued) {
        tokenizer::Token token = std::move(*tokenizer.queued);
        tokenizer.queued.reset();
        return token;
    }
    for (;;) {
        if (auto token = tokenizer.step())
            return std::move(*token);
    }
}

} // namespace hv::web::html::testing
