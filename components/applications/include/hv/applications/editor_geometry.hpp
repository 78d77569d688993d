// Where text sits in the desktop's fixed-cell editors and terminals: editor text cut into
// visual rows (lines at "\n", long lines wrapped after a blank), the caret's cell, the
// byte a click lands on, and the shell prompts of each shell dialect ("posix",
// "powershell", "zsh").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hv/text/terminal.hpp"

namespace hv::applications {

inline constexpr std::int32_t editor_row_height = 18;
inline constexpr std::int32_t editor_column_width = 8;

// The visual rows of `text` at `columns` columns (0: no wrapping); at least one row, a
// row never holding the line break that ends it.
std::vector<text::terminal::ByteRange> editor_rows(std::string_view text, std::size_t columns);

struct CaretCell {
    std::size_t row;
    std::size_t column;
    friend bool operator==(const CaretCell&, const CaretCell&) = default;
};
// The row and column of the caret (clamped to the text, moved back onto a character).
// A caret at the end of a soft-wrapped row sits at the start of the next.
CaretCell editor_caret_cell(std::string_view text, std::size_t caret, std::size_t columns);

// The byte a click at (x, y) lands on, `first_row` being the row at y = 0.
std::size_t caret_for_point_wrapped(std::string_view text, std::size_t first_row, std::size_t columns, std::int32_t x, std::int32_t y);

// "user@host:cwd$", or "PS C:\path>" for PowerShell.
std::string shell_prompt(std::string_view user, std::string_view host, std::string_view cwd, std::string_view dialect);
// The prompt with the home folder shown as "~" ("user@host dir %" for zsh).
std::string shell_prompt_at(std::string_view user, std::string_view host, std::string_view cwd, std::string_view home, std::string_view dialect);

} // namespace hv::applications
