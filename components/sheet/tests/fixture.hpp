// A workbook holding something of every kind the records know: formulas of every node
// kind, styles with borders, merges, charts, a filter, names differing only in case,
// every conditional rule kind, pivot tables, 80 undo changes of both kinds, and a
// clipboard entry.
#pragma once

#include "hv/sheet/workbook.hpp"

namespace hv::sheet::testing {

Workbook fixture_workbook();
ClipEntry fixture_clip();

} // namespace hv::sheet::testing
