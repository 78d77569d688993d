/*
 * Converts cells and ranges to and from A1 text; rows and columns count from 0 inside, while rows
 * count from 1 in the text. CellRef::parse reads one cell, and Range::parse builds on it, falling
 * back to whole columns and then whole rows. Both end in column_index and row_index, which hold
 * the limits of the sheet. Writing goes through two append helpers that add to a string the caller
 * owns, so longer texts can be built in place. The CellRange iterator walks a block row by row.
 */
#include "hv/sheet/address.hpp"

#include <algorithm>
#include <charconv>

#include "hv/base/ascii.hpp"
#include "hv/json/record.hpp"

namespace hv::sheet {

namespace address {

std::string column_name(std::uint32_t col)
{
    std::string letters;
    append_column_name(letters, col);
    return letters;
}

void append_column_name(std::string& out, std::uint32_t col)
{
    // Column letters are base 26 without a zero digit, hence the "- 1" on each carry: 27 gives B,
    // then 27 / 26 - 1 = 0 gives A, and the letters reversed read AB. The largest 32-bit column
    // needs seven letters, so the buffer holds it.
    char letters[8];
    int count = 0;
    std::uint64_t n = col;
    while (true) {
        letters[count++] = static_cast<char>('A' + n % 26);
        if (n < 26)
            break;
        n = n / 26 - 1;
    }
    while (count > 0)
        out.push_back(letters[--count]);
}

void append_row_number(std::string& out, std::uint32_t row)
{
    char digits[16];
    // Widened before 1 is added, so the largest 32-bit row does not wrap to 0.
    auto end = std::to_chars(digits, digits + sizeof digits, std::uint64_t(row) + 1).ptr;
    out.append(digits, end);
}

std::optional<std::uint32_t> column_index(std::string_view letters)
{
    if (letters.empty() || letters.size() > 3)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : letters) {
        char upper = ascii::to_upper(c);
        if (!ascii::is_upper(upper))
            return std::nullopt;
        // AB gives 1, then 1 * 26 + 2 = 28, which is column 27. The limit of three letters keeps
        // the sum far from overflow.
        value = value * 26 + static_cast<std::uint32_t>(upper - 'A' + 1);
    }
    if (value < 1 || value > last_col + 1)
        return std::nullopt;
    return value - 1;
}

} // namespace address

namespace {

// A row number of A1 notation (1 to 1048576) as a 0-based row.
std::optional<std::uint32_t> row_index(std::string_view digits, bool leading_zeros)
{
    if (digits.empty() || (!leading_zeros && digits[0] == '0'))
        return std::nullopt;
    std::uint32_t value = 0;
    // from_chars reports a number too large for 32 bits through ec and stops at the first
    // character that is no digit, so both results have to be tested.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 1 || value > address::last_row + 1)
        return std::nullopt;
    return value - 1;
}

} // namespace

std::string Cell::a1() const
{
    std::string text;
    address::append_column_name(text, col);
    address::append_row_number(text, row);
    return text;
}

CellRange::Iterator& CellRange::Iterator::operator++()
{
    // Columns advance first, then rows. After the last cell only the done flag changes; the cell
    // itself stays where it was.
    if (m_cell.col < m_last_col) {
        ++m_cell.col;
    } else if (m_cell.row < m_last_row) {
        ++m_cell.row;
        m_cell.col = m_first_col;
    } else {
        m_done = true;
    }
    return *this;
}

CellRange::Iterator CellRange::begin() const
{
    Iterator it;
    // Crossed corners leave the iterator as constructed; m_done is cleared only for a range with
    // at least one cell.
    if (m_start.row > m_end.row || m_start.col > m_end.col)
        return it;
    it.m_cell = m_start;
    it.m_first_col = m_start.col;
    it.m_last_col = m_end.col;
    it.m_last_row = m_end.row;
    it.m_done = false;
    return it;
}

std::string Range::a1() const
{
    if (start == end)
        return start.a1();
    return start.a1() + ":" + end.a1();
}

std::optional<Range> Range::parse(std::string_view text)
{
    // 1. The "$" marks are ignored wherever they stand.
    std::string plain;
    for (char c : text) {
        if (c != '$')
            plain.push_back(c);
    }

    // 2. One cell.
    auto colon = plain.find(':');
    if (colon == std::string::npos) {
        auto cell = CellRef::parse(plain);
        if (!cell)
            return std::nullopt;
        return Range { cell->cell(), cell->cell() };
    }
    // A second colon stays in the right part and makes each reading below fail.
    std::string_view left = std::string_view(plain).substr(0, colon);
    std::string_view right = std::string_view(plain).substr(colon + 1);

    // 3. Two corners, put in order.
    auto a = CellRef::parse(left);
    auto b = CellRef::parse(right);
    if (a && b) {
        // Sorting each axis on its own turns "B3:A1" into A1 to B3, so start never lies beyond
        // end.
        return Range { Cell { std::min(a->row, b->row), std::min(a->col, b->col) },
            Cell { std::max(a->row, b->row), std::max(a->col, b->col) } };
    }

    // 4. Whole columns.
    auto first_col = address::column_index(left);
    auto second_col = address::column_index(right);
    // "C:A" becomes columns 0 to 2 over all rows. A mixed pair such as "A1:B" fits none of the
    // forms and gives none.
    if (first_col && second_col) {
        return Range { Cell { 0, std::min(*first_col, *second_col) },
            Cell { address::last_row, std::max(*first_col, *second_col) } };
    }

    // 5. Whole rows; a leading "+" is allowed.
    auto row_number = [](std::string_view part) -> std::optional<std::uint32_t> {
        if (!part.empty() && part[0] == '+')
            part.remove_prefix(1);
        if (part.empty() || !std::all_of(part.begin(), part.end(), ascii::is_digit))
            return std::nullopt;
        // Leading zeros pass here but not in a cell: "01:3" is rows 0 to 2, while "A01" is
        // refused.
        return row_index(part, true);
    };
    auto first_row = row_number(left);
    auto second_row = row_number(right);
    if (first_row && second_row) {
        return Range { Cell { std::min(*first_row, *second_row), 0 },
            Cell { std::max(*first_row, *second_row), address::last_col } };
    }
    return std::nullopt;
}

std::string CellRef::a1() const
{
    std::string text;
    append_a1(text);
    return text;
}

void CellRef::append_a1(std::string& out) const
{
    if (abs_col)
        out.push_back('$');
    address::append_column_name(out, col);
    if (abs_row)
        out.push_back('$');
    address::append_row_number(out, row);
}

std::optional<CellRef> CellRef::parse(std::string_view text)
{
    CellRef ref;
    std::size_t i = 0;

    // 1. An absolute column.
    if (i < text.size() && text[i] == '$') {
        ref.abs_col = true;
        ++i;
    }

    // 2. and 3. The column letters, followed by something.
    std::size_t letters = i;
    while (i < text.size() && ascii::is_alpha(text[i]))
        ++i;
    // The last test also lets step 4 read text[i] without a bounds check of its own.
    if (i == letters || i - letters > 3 || i == text.size())
        return std::nullopt;
    auto col = address::column_index(text.substr(letters, i - letters));
    if (!col)
        return std::nullopt;
    ref.col = *col;

    // 4. An absolute row.
    if (text[i] == '$') {
        ref.abs_row = true;
        ++i;
    }

    // 5. and 6. The row digits and nothing after them.
    std::string_view digits = text.substr(i);
    // all_of accepts an empty rest, as in "A$"; row_index then refuses it.
    if (!std::all_of(digits.begin(), digits.end(), ascii::is_digit))
        return std::nullopt;
    auto row = row_index(digits, false);
    if (!row)
        return std::nullopt;
    ref.row = *row;
    return ref;
}

HV_JSON_RECORD(Cell, "Cell", HV_FIELD(row), HV_FIELD(col))
HV_JSON_RECORD(Range, "Range", HV_FIELD(start), HV_FIELD(end))

} // namespace hv::sheet
