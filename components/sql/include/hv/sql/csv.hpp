// CSV texts: splitting a text into rows of fields with a chosen separator character,
// and writing one field for a CSV line.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace hv::sql::csv {

using Rows = std::vector<std::vector<std::string>>;

// The rows of the text. A double quote opens a quoted part only at the start of a
// field; inside it two double quotes stand for one and separators and line ends are
// field text. A line feed (or carriage return and line feed) ends a row; the text's
// end closes the last row unless nothing was read since the last line end.
Rows parse(std::string_view text, char32_t separator);

// The field as it stands in a CSV line: unchanged, or double-quoted (inner double
// quotes doubled) when it holds the separator, a double quote or a control character.
std::string quote(std::string_view field, std::string_view separator);

// The text between double quotes, each inner double quote doubled.
std::string quoted(std::string_view text);

} // namespace hv::sql::csv
