// Column wrap and reflow between terminal-style text and displayed rows: `wrap_text` cuts a
// text into rows of a column width, and `reflow` traces displayed rows back to the
// logical lines they were cut from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hv/text/text_line.hpp"

namespace hv::text {

// The rows of `text` at `columns` terminal columns (0 counts as 1): each line (split at
// every line feed, empty ones included) cut into the longest runs of display units that
// fit, every row holding at least one unit. Joining a line's rows gives the line back.
std::vector<std::string> wrap_text(std::string_view text, std::size_t columns);

// Where each row comes from: the first place in `lines` from which every row, in order,
// continues exactly where the previous one ended (a row never spans two lines; the first
// row may start anywhere). One `TextLine` per row, or an empty list when the rows have
// no such place or there are no rows. Offsets count characters, not bytes.
std::vector<TextLine> reflow(const std::vector<std::string>& lines, const std::vector<std::string>& rows);

} // namespace hv::text
