#include "hv/applications/editor_geometry.hpp"

#include <algorithm>
#include <cstdint>

#include "hv/applications/desktop_state.hpp"
#include "hv/applications/file_tab.hpp"
#include "hv/base/utf8.hpp"

namespace hv::applications {

using text::terminal::ByteRange;

namespace {

// Back from `offset` to the start of the character holding it.
std::size_t character_start(std::string_view text, std::size_t offset)
{
    while (offset > 0 && offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
        --offset;
    return offset;
}

// The wrapped rows of `rest` as far as its first row goes: the wrap of a growing prefix,
// which ends the first row where the wrap of the whole rest does once a second row
// starts inside it. A long line is thus cut in time linear in its length, not in the
// square of it.
std::vector<ByteRange> first_wrapped_rows(std::string_view rest, std::size_t columns)
{
    // A row holds at most `columns` units; a unit is a character and what joins it.
    std::size_t length = 32 + 4 * columns;
    while (true) {
        if (length >= rest.size())
            return text::terminal::wrap(rest, columns);
        auto end = length;
        while (end < rest.size() && (static_cast<unsigned char>(rest[end]) & 0xC0) == 0x80)
            ++end;
        auto wrapped = text::terminal::wrap(rest.substr(0, end), columns);
        if (wrapped.size() >= 2)
            return wrapped;
        length *= 2;
    }
}

} // namespace

std::vector<ByteRange> editor_rows(std::string_view text, std::size_t columns)
{
    std::vector<ByteRange> rows;
    std::size_t line_start = 0;
    while (true) {
        auto line_end = text.find('\n', line_start);
        if (line_end == std::string_view::npos)
            line_end = text.size();
        // Each row of the line from the rest of it: whole when it fits, else cut after
        // the last blank before the wrap point, or at the wrap point.
        auto start = line_start;
        while (true) {
            auto rest = text.substr(start, line_end - start);
            auto wrapped = columns == 0 ? std::vector<ByteRange> {} : first_wrapped_rows(rest, columns);
            if (wrapped.size() <= 1) {
                rows.push_back({ start, line_end });
                break;
            }
            auto first = wrapped.front().end;
            auto blank = first == 0 ? std::string_view::npos : rest.find_last_of(' ', first - 1);
            auto cut = blank == std::string_view::npos ? first : blank + 1;
            rows.push_back({ start, start + cut });
            start += cut;
        }
        if (line_end == text.size())
            return rows;
        line_start = line_end + 1;
    }
}

CaretCell editor_caret_cell(std::string_view text, std::size_t caret, std::size_t columns)
{
    caret = character_start(text, std::min(caret, text.size()));
    auto rows = editor_rows(text, columns);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto& row = rows[i];
        bool last = i + 1 == rows.size();
        bool takes_end = last || rows[i + 1].start != row.end;
        if (row.start <= caret && (caret < row.end || (caret == row.end && takes_end)))
            return { i, text::terminal::columns(text.substr(row.start, caret - row.start)) };
    }
    auto& row = rows.back();
    return { rows.size() - 1, text::terminal::columns(text.substr(row.start, row.end - row.start)) };
}

std::size_t caret_for_point_wrapped(std::string_view text, std::size_t first_row, std::size_t columns, std::int32_t x, std::int32_t y)
{
    auto rows = editor_rows(text, columns);
    // A first row near the end of the range stays past the last row instead of wrapping.
    auto down = static_cast<std::size_t>(std::max(y, 0) / editor_row_height);
    auto index = first_row > SIZE_MAX - down ? SIZE_MAX : first_row + down;
    if (index >= rows.size())
        return text.size();
    auto target = (static_cast<std::size_t>(std::max(x, 0)) + editor_column_width / 2) / editor_column_width;
    auto row = rows[index];
    auto row_text = text.substr(row.start, row.end - row.start);
    for (auto& cluster : text::terminal::cluster_columns(row_text)) {
        if (cluster.column >= target)
            return row.start + cluster.offset;
    }
    // Past the row's end: a soft-wrapped row keeps the caret before its last character.
    bool soft_wrapped = index + 1 < rows.size() && rows[index + 1].start == row.end;
    if (!row_text.empty() && soft_wrapped)
        return character_start(text, row.end - 1);
    return row.end;
}

std::string shell_prompt(std::string_view user, std::string_view host, std::string_view cwd, std::string_view dialect)
{
    if (dialect != "powershell")
        return std::string(user) + "@" + std::string(host) + ":" + std::string(cwd) + "$";
    auto rest = cwd.substr(std::min(cwd.find_first_not_of('/'), cwd.size()));
    std::string path(rest);
    std::ranges::replace(path, '/', '\\');
    if (path.size() > 1 && path[1] == ':')
        return "PS " + path + ">";
    return "PS C:\\" + path + ">";
}

std::string shell_prompt_at(std::string_view user, std::string_view host, std::string_view cwd, std::string_view home, std::string_view dialect)
{
    auto h = entry_name(home);
    bool under_home = !h.empty() && (cwd == h || (cwd.starts_with(h) && cwd.size() > h.size() && cwd[h.size()] == '/'));
    if (dialect == "zsh") {
        std::string shown;
        if (!h.empty() && cwd == h) {
            shown = "~";
        } else {
            auto trimmed = entry_name(cwd);
            auto cut = trimmed.rfind('/');
            shown = trimmed.empty() ? "/" : std::string(cut == std::string_view::npos ? trimmed : trimmed.substr(cut + 1));
        }
        return std::string(user) + "@" + std::string(host) + " " + shown + " %";
    }
    if (dialect == "powershell" || !under_home)
        return shell_prompt(user, host, cwd, dialect);
    return std::string(user) + "@" + std::string(host) + ":~" + std::string(cwd.substr(h.size())) + "$";
}

void DesktopState::reveal_editor_caret(std::optional<EditorBefore> before)
{
    if (!before)
        return;
    auto found = windows.find(before->window);
    if (found == windows.end())
        return;
    auto* editor = std::get_if<app_states::Editor>(&found->second.state.value);
    if (!editor || (editor->cursor == before->caret && editor->text.size() == before->length))
        return;
    found->second.scroll.reveal = "text";
}

} // namespace hv::applications
