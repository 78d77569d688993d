/*
 * Keeps a sheet's cells in an ordered map and gives quick access to a column's cells through a
 * second index, and converts sheets and cell maps to and from JSON. The index, m_index, is built
 * when column is first asked and holds, for each column, rows in ascending order with pointers to
 * the data inside the map. Once it exists, every insertion must be reported through added and
 * every removal through removing, or the index must be dropped; the methods here do so. The JSON
 * codecs fill the map through those same methods.
 */
#include "hv/sheet/sheet.hpp"

#include <algorithm>

#include "hv/json/record.hpp"

namespace hv::sheet {

// "name" and "cells" are required; the other seven default when missing, and only
// "filter" takes null (no autofilter).
HV_JSON_RECORD(Sheet, "Sheet",
    HV_FIELD(name),
    HV_FIELD(cells),
    HV_FIELD(col_widths).or_default(),
    HV_FIELD(freeze).or_default(),
    HV_FIELD(filter),
    HV_FIELD(charts).or_default(),
    HV_FIELD(merges).or_default(),
    HV_FIELD(conditional).or_default(),
    HV_FIELD(pivots).or_default())

CellMap& CellMap::operator=(const CellMap& other)
{
    if (this != &other) {
        Base::operator=(other);
        // The old index points at data this map no longer holds, and the other map's index points
        // at the other's data, so neither can be kept. The next call of column builds a new one.
        m_index.reset();
    }
    return *this;
}

CellMap& CellMap::operator=(CellMap&& other) noexcept
{
    Base::operator=(std::move(other));
    // The index moves along with the entries it points to, so it need not be built again. The
    // source is left without one.
    m_index = std::move(other.m_index);
    other.m_index.reset();
    return *this;
}

CellData& CellMap::operator[](const Cell& cell)
{
    auto found = Base::lower_bound(cell);
    if (found != Base::end() && found->first == cell)
        return found->second;
    // The position found by the search serves as the hint, so a new cell does not cost a second
    // search.
    auto made = Base::emplace_hint(found, cell, CellData());
    added(made);
    return made->second;
}

CellMap::iterator CellMap::erase(const_iterator at)
{
    // Must come before the erase, because removing reads the row and column through the iterator.
    removing(at);
    return Base::erase(at);
}

CellMap::size_type CellMap::erase(const Cell& cell)
{
    auto found = Base::find(cell);
    if (found == Base::end())
        return 0;
    erase(found);
    return 1;
}

void CellMap::clear()
{
    Base::clear();
    m_index.reset();
}

CellMap::iterator CellMap::insert_or_assign(const_iterator hint, const Cell& cell, CellData data)
{
    // This overload returns just an iterator, so a change in size tells a new cell from an
    // overwritten one. An overwritten cell keeps its place in the map, and the index entry
    // pointing to it stays right.
    std::size_t before = Base::size();
    auto at = Base::insert_or_assign(hint, cell, std::move(data));
    if (Base::size() != before)
        added(at);
    return at;
}

std::pair<CellMap::iterator, bool> CellMap::insert_or_assign(const Cell& cell, CellData data)
{
    auto result = Base::insert_or_assign(cell, std::move(data));
    if (result.second)
        added(result.first);
    return result;
}

namespace {

// The first entry at or after the row.
template <typename It>
It row_position(It first, It last, std::uint32_t row)
{
    return std::lower_bound(first, last, row, [](const auto& entry, std::uint32_t r) { return entry.first < r; });
}

} // namespace

// The cells of one column with rows from first to last, both included, in row order. Empty
// positions do not appear. The span looks into the index, so it must not be used after cells are
// added or removed.
std::span<const CellMap::Column::value_type> CellMap::column(std::uint32_t col, std::uint32_t first, std::uint32_t last) const
{
    if (!m_index) {
        m_index = std::make_unique<std::map<std::uint32_t, Column>>();
        for (const auto& [cell, data] : static_cast<const Base&>(*this))
            (*m_index)[cell.col].emplace_back(cell.row, &data);
    }
    auto found = m_index->find(col);
    // A reversed range ends here, because the second search starts from the result of the first
    // and needs last to be no smaller than first.
    if (found == m_index->end() || first > last)
        return {};
    const Column& entries = found->second;
    auto from = row_position(entries.begin(), entries.end(), first);
    // With rows 2, 5 and 9 and the range 3 to 9, from stands at 5 and to after 9, so two entries
    // are returned.
    auto to = std::upper_bound(from, entries.end(), last, [](std::uint32_t r, const auto& entry) { return r < entry.first; });
    return std::span(from, to);
}

void CellMap::added(iterator at)
{
    // Without an index there is nothing to update: the build in column will pick up the new cell
    // from the map.
    if (!m_index)
        return;
    Column& column = (*m_index)[at->first.col];
    // Inserted at its sorted place, since the binary searches in column need ascending rows.
    column.insert(row_position(column.begin(), column.end(), at->first.row), {at->first.row, &at->second});
}

void CellMap::removing(const_iterator at)
{
    if (!m_index)
        return;
    auto found = m_index->find(at->first.col);
    if (found == m_index->end())
        return;
    Column& column = found->second;
    auto entry = row_position(column.begin(), column.end(), at->first.row);
    if (entry != column.end() && entry->first == at->first.row)
        column.erase(entry);
    // A column that has lost its last cell is taken out of the index, as a fresh build would not
    // list it either.
    if (column.empty())
        m_index->erase(found);
}

} // namespace hv::sheet

namespace hv::json {

using hv::sheet::CellData;
using hv::sheet::CellMap;
using Pairs = std::vector<std::pair<hv::sheet::Cell, CellData>>;

// Writes an array of [address, data] pairs in map order.
void Codec<CellMap>::write(Writer& w, const CellMap& cells)
{
    w.begin_array();
    for (auto& [cell, data] : cells) {
        w.begin_array();
        Codec<hv::sheet::Cell>::write(w, cell);
        Codec<CellData>::write(w, data);
        w.end_array();
    }
    w.end_array();
}

// The pairs in any order; of pairs naming one address, the last one's data stays.
void Codec<CellMap>::read(ValueReader j, CellMap& cells)
{
    // All pairs are read before the map is cleared, so cells keeps its old content until the whole
    // list has been decoded. The text overload below clears first and fills the map as it reads.
    Pairs pairs;
    Codec<Pairs>::read(j, pairs);
    cells.clear();
    for (auto& [cell, data] : pairs)
        cells.insert_or_assign(cells.end(), cell, std::move(data));
}

void Codec<CellMap>::read(TextReader& r, CellMap& cells)
{
    if (r.peek() != '[')
        r.fail_invalid_type("a sequence");
    cells.clear();
    r.enter();
    bool first = true;
    while (r.next_element(first)) {
        std::pair<hv::sheet::Cell, CellData> pair;
        Codec<std::pair<hv::sheet::Cell, CellData>>::read(r, pair);
        // The end hint makes insertion cheap when the pairs come in map order, as write produces
        // them. Any other order still lands in the right place, and a repeated address overwrites
        // the earlier data.
        cells.insert_or_assign(cells.end(), pair.first, std::move(pair.second));
    }
    r.leave();
}

// Builds the same list of pairs as write, as a value in memory.
Value Codec<CellMap>::to_value(const CellMap& cells)
{
    Array pairs;
    pairs.reserve(cells.size());
    for (auto& [cell, data] : cells)
        pairs.push_back(Value(Array { Codec<hv::sheet::Cell>::to_value(cell), Codec<CellData>::to_value(data) }));
    return Value(std::move(pairs));
}

} // namespace hv::json
