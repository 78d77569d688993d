// Python 3 as a black-box peer: runs a script over an input text and gives back what
// it printed. Its float(), bytes.decode and sqlite3 module give the expected values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace peer {

// The standard output of `python3 -c script` with `input` on its standard input.
std::string python(std::string_view script, std::string_view input);

// The output split at line feeds (no empty last line).
std::vector<std::string> lines(const std::string& output);

} // namespace peer
