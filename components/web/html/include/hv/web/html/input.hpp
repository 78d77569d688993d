// The input steps of the HTML parser: fetched bytes become text (`decode`), and every
// text is prepared the same way before a tokenizer reads it (`preprocess`).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace hv::web::html {

// UTF-8 decoding without byte order mark handling: every maximal ill-formed
// subsequence becomes one U+FFFD; a byte order mark stays in the text. No other
// encoding and no sniffing. Never fails.
std::string decode(std::span<const unsigned char> bytes);
std::string decode(std::string_view bytes);

// Drops a leading UTF-8 byte order mark and turns CR LF and lone CR into LF. Nothing
// else changes (U+0000 and other controls pass through).
std::string preprocess(std::string_view text);

} // namespace hv::web::html
