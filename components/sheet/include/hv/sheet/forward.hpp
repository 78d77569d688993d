// Names of the spreadsheet engine (hv::sheet): values, addresses, formulas and the
// workbook records. Light enough for any header.
#pragma once

namespace hv::sheet {

class Value;
struct Cell;
struct Range;
struct CellRef;
struct Expr;
struct Formula;
struct Color;
struct Edge;
struct Borders;
struct Style;
struct Input;
struct CellData;
struct Chart;
struct AutoFilter;
struct Sheet;
struct Book;
struct Workbook;
struct Change;
struct Clip;
struct ClipEntry;

} // namespace hv::sheet
