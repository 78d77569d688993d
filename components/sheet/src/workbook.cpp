/*
 * Answers lookups on a workbook's sparse cell maps, edits them one cell at a time, and gives the
 * workbook, its changes and the clipboard entry their JSON forms. Lookups by sheet index treat an
 * index past the end as a sheet with no cells, so they return an empty result instead of failing.
 * Edits go through put, which drops blank, default-styled cells from the map, the same cells that
 * used_range passes over. The clipboard entry is identified by position, so its two writers and
 * its reader must keep one order.
 */
#include "hv/sheet/workbook.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/json/record.hpp"
#include "json_forms.hpp"

namespace hv::sheet {

Workbook Workbook::with_sheet(std::string name)
{
    Workbook workbook;
    workbook.sheets.push_back(Sheet { .name = std::move(name) });
    return workbook;
}

bool Book::eq(const Book& other) const
{
    return *this == other;
}

std::optional<std::pair<std::size_t, Range>> Workbook::name(std::string_view text) const
{
    for (const auto& [key, target] : names) {
        if (!ascii::equal_ignoring_case(key, text))
            continue;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            if (ascii::equal_ignoring_case(sheets[i].name, target.first))
                return std::pair(i, target.second);
        }
        // The first key that matches decides. If its sheet no longer exists the search ends here,
        // and a later key that differs only in case is not tried.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Range> Workbook::used_range(std::size_t sheet) const
{
    if (sheet >= sheets.size())
        return std::nullopt;
    std::optional<Range> used;
    for (const auto& [cell, data] : sheets[sheet].cells) {
        const Value* input = data.input.if_value();
        // A cell is passed over only when its input is a blank constant, its value is empty and
        // its style is default. A formula has no constant input, so it counts even when its result
        // is empty, and so does a blank cell with a fill.
        if (input && input->is_empty() && data.value.is_empty() && data.style.is_default())
            continue;
        if (!used) {
            // The first counted cell seeds both corners, then each further one stretches them: B2
            // followed by A5 gives A2:B5.
            used = Range {cell, cell};
            continue;
        }
        used->start.row = std::min(used->start.row, cell.row);
        used->start.col = std::min(used->start.col, cell.col);
        used->end.row = std::max(used->end.row, cell.row);
        used->end.col = std::max(used->end.col, cell.col);
    }
    return used;
}

Value Workbook::value(std::size_t sheet, std::uint32_t row, std::uint32_t col) const
{
    if (sheet >= sheets.size())
        return Value();
    auto found = sheets[sheet].cells.find(Cell {row, col});
    return found == sheets[sheet].cells.end() ? Value() : found->second.value;
}

Style Workbook::style(std::size_t sheet, std::uint32_t row, std::uint32_t col) const
{
    if (sheet >= sheets.size())
        return Style();
    auto found = sheets[sheet].cells.find(Cell {row, col});
    return found == sheets[sheet].cells.end() ? Style() : found->second.style;
}

// Without a style the cell keeps the one it has; passing a default Style clears it. An unknown
// sheet is ignored.
void Workbook::put(std::size_t sheet, Cell cell, Input input, std::optional<Style> style)
{
    if (sheet >= sheets.size())
        return;
    auto& cells = sheets[sheet].cells;
    auto found = cells.find(cell);
    Style chosen = style ? std::move(*style) : found == cells.end() ? Style() : found->second.style;
    const Value* value = input.if_value();
    if (value && value->is_empty() && chosen.is_default()) {
        if (found != cells.end())
            cells.erase(found);
        return;
    }
    // The entry is created only here, after the blank case has returned, so clearing a cell that
    // was never stored adds nothing to the map.
    CellData& data = found == cells.end() ? cells[cell] : found->second;
    // A constant is its own result, while a formula leaves the previous value in place until a
    // result is stored. The copy must come before the move below, because value points into input.
    if (value)
        data.value = *value;
    data.input = std::move(input);
    data.style = std::move(chosen);
}

HV_JSON_RECORD(Book, "Book", HV_FIELD(sheets), HV_FIELD(names))

// Only "sheets" is required; no member takes null.
HV_JSON_RECORD(Workbook, "Workbook",
    HV_FIELD(sheets),
    HV_FIELD(names).or_default(),
    HV_FIELD(now_us).or_default(),
    HV_FIELD(generation).or_default(),
    HV_FIELD(undo).or_default(),
    HV_FIELD(redo).or_default())

HV_JSON_VARIANT(Change::Cells, "Change::Cells", HV_FIELD(sheet), HV_FIELD(before), HV_FIELD(after))
HV_JSON_VARIANT(Change::Book, "Change::Book", HV_FIELD(before), HV_FIELD(after))
HV_JSON_EXTERNAL_UNION(Change, &Change::data, struct_variant<Change::Cells>("Cells"), struct_variant<Change::Book>("Book"))

HV_JSON_RECORD(Clip, "Clip", HV_FIELD(origin), HV_FIELD(rows), HV_FIELD(cols), HV_FIELD(cells))

// The clipboard entry is a tuple of five: [sheet, clip, cut, source, text].
namespace {

constexpr std::string_view tuple_of_five = "a tuple of size 5";

// The index is not checked here, so the caller must have verified the array's size.
template <typename T>
void element(json::ValueReader j, const json::Array& array, std::size_t index, T& out)
{
    json::Codec<T>::read(j.at(array[index]), out);
}

} // namespace

bool operator==(const ClipEntry& a, const ClipEntry& b)
{
    return a.sheet == b.sheet && a.clip == b.clip && a.cut == b.cut && a.source == b.source && a.text == b.text;
}

void json_write(json::Writer& w, const ClipEntry& v)
{
    w.begin_array();
    json::Codec<std::uint64_t>::write(w, v.sheet);
    json::Codec<Clip>::write(w, v.clip);
    w.boolean(v.cut);
    json::Codec<Range>::write(w, v.source);
    w.string(v.text);
    w.end_array();
}

void json_read_value(json::ValueReader j, ClipEntry& v)
{
    auto* array = j->if_array();
    if (!array)
        json::fail("invalid type: " + json::describe(*j) + ", expected " + std::string(tuple_of_five));
    // The size is checked before any element is read, with separate branches because short and
    // long arrays are reported with different expectations.
    if (array->size() < 5)
        json::fail("invalid length " + std::to_string(array->size()) + ", expected " + std::string(tuple_of_five));
    if (array->size() > 5)
        json::fail("invalid length " + std::to_string(array->size()) + ", expected " + j.too_long_expectation(5));
    element(j, *array, 0, v.sheet);
    element(j, *array, 1, v.clip);
    element(j, *array, 2, v.cut);
    element(j, *array, 3, v.source);
    element(j, *array, 4, v.text);
}

void json_read(json::TextReader& r, ClipEntry& v)
{
    json_forms::read_buffered(r, v, [](json::ValueReader j, ClipEntry& out) { json_read_value(j, out); });
}

json::Value json_value(const ClipEntry& v)
{
    return json::Value(json::Array { json::Value(v.sheet), json::to_value(v.clip), json::Value(v.cut), json::to_value(v.source), json::Value(v.text) });
}

} // namespace hv::sheet
