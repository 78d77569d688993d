// The environment's one seam to the scripts of web pages: which tabs have script work
// due, how far page time may run when a tab is advanced, the pointer moves that reach a
// page, and the follow-up after any script run (event loop, layout, script images, field
// values, focus and scroll, queued navigations). The browser glue, page refresh and the
// keyboard reach page scripts only through these functions.
//
// FIXME: the web engine does not run page scripts yet, so no document is scripted: every
// test here answers that nothing is due or scripted, and the runners find nothing to run.
// Join the page realm here once documents carry one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hv/browser/browser_state.hpp"
#include "hv/environment/sessions.hpp"

namespace hv::environment::page_scripts {

// Whether the active tab's current entry holds a scripted document.
bool scripted(const browser::BrowserState& browser);

// Whether tab `tab` has a script timer or animation work due by `time` (background tabs
// at most once a second).
bool due(const browser::BrowserState& browser, std::size_t tab, std::uint64_t time);

// Hands the browser's viewport to the scripts of its live pages.
void sync_viewport(browser::BrowserState& browser);

// How many milliseconds of page time a due tab runs: none for a background tab; for the
// active tab the whole milliseconds since its scripts last ran at `last_run` (none when
// that is later than `now`), at most 250 while an animation frame is asked for and at
// most 60,000 otherwise.
std::uint64_t advance_ms(std::uint64_t now, std::uint64_t last_run, bool active, bool animation_frame);

// The point a page's scripts see for a point of its area shown at `zoom` percent: each
// coordinate times 100 divided by the zoom (1 below 2), truncated toward zero and held
// to the 32-bit range.
Point event_point(Point page, std::uint16_t zoom);

// Runs the scripts of every tab of `browser` that is due at its clock `now`: page time
// advanced, the follow-up run, and the queued navigations of the active tab performed
// through `fetch` (those of other tabs dropped). The message of each failed navigation is
// added to `failures`.
void advance_due_tabs(browser::BrowserState& browser, std::uint64_t now, const browser::Fetch& fetch,
    std::vector<std::string>& failures);

// Moves the pointer over the active tab's page at `page`, a point of its `area` (width
// and height), and answers the CSS cursor the page shows there: a scripted document is
// sized to the area, hears the move at its event point and runs the follow-up. Native
// pages and empty tabs show none.
std::optional<std::string> hover(browser::BrowserState& browser, Point page, Size area, const browser::Fetch& fetch);

} // namespace hv::environment::page_scripts
