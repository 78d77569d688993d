// The application/x-www-form-urlencoded format of the web's URL standard: the byte
// serializer that query strings and form bodies are written with, and the parser
// that reads them back. Neither fails.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hv::network {

using FormPair = std::pair<std::string, std::string>;

// Appends the bytes of `text` to `out` in the format's byte form: ASCII letters, digits
// and "*", "-", ".", "_" as they are, a space as "+", every other byte as "%" and two
// upper-case hexadecimal digits.
void append_form_bytes(std::string& out, std::string_view text);
std::string form_bytes(std::string_view text);

// The pairs as name=value joined by "&", each name and value in byte form.
std::string form_serialize(std::span<const FormPair> pairs);

// The pairs of `input`: split at every "&" (empty pieces skipped), each piece split at
// its first "=" (none: the value is empty), "+" read as a space, "%" and two hexadecimal
// digits read as that byte (any other "%" kept), and the bytes read as UTF-8 with each
// ill-formed sequence replaced by U+FFFD.
std::vector<FormPair> form_parse(std::string_view input);

} // namespace hv::network
