// Grid values: the ten grid longhands (template track lists with line names and repeat(),
// template areas, auto tracks, auto-flow and the four placement lines) and the
// grid-template and grid shorthands. Grid layout reads the computed values: it expands
// the auto repeat and resolves line names and areas itself.
//
// A computed track list is bounded however the value is written: repetition stops once
// the list holds `max_tracks` tracks, and names past `max_line_names` names (or past
// `max_line_name_bytes` of name text, so that a long name repeated cannot fill memory)
// are dropped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hv/web/values/longhands.hpp"
#include "hv/web/values/shorthands.hpp"

namespace hv::web::values {

inline constexpr std::size_t max_tracks = 10000;
inline constexpr std::size_t max_line_names = 10000;
inline constexpr std::size_t max_line_name_bytes = 1 << 20;
// Repetitions of one integer repeat() group, whatever its count.
inline constexpr std::int32_t max_repetitions = 10000;

namespace parse {
// "none" (the empty list) or line names, track sizes and repeat() groups, with at least
// one track and at most one auto-fill or auto-fit group.
std::optional<std::vector<TrackEntry>> track_list_spec(Parser&);
// Names groups, sizes and (with `allow_repeat`) repeat() groups up to the first item that
// is none of these; none when empty or when a repeat() group is malformed.
std::optional<std::vector<TrackEntry>> track_entries(Parser&, bool allow_repeat);
std::optional<TrackSizeSpec> track_size(Parser&);
std::optional<TrackBreadthSpec> track_breadth(Parser&);
std::optional<style::GridLine> grid_line_spec(Parser&);
std::optional<Specified> track_list(Parser&);
std::optional<Specified> auto_tracks(Parser&);
std::optional<Specified> grid_auto_flow(Parser&);
std::optional<Specified> grid_line(Parser&);
std::optional<Specified> grid_template_areas(Parser&);
} // namespace parse

namespace apply {
// The computed track list; none when a size does not compute.
std::optional<style::TrackList> compute_track_list(const std::vector<TrackEntry>& entries, const LengthContext& context);
std::optional<style::TrackSize> compute_track_size(const TrackSizeSpec& size, const LengthContext& context);
std::optional<style::TrackBreadth> breadth(const TrackBreadthSpec& breadth, const LengthContext& context);
std::optional<std::vector<style::TrackSize>> auto_tracks(const Specified& value, const LengthContext& context);
bool grid_template_rows(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool grid_template_columns(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool grid_template_areas(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool grid_auto_rows(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool grid_auto_columns(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool grid_auto_flow(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool grid_row_start(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool grid_row_end(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool grid_column_start(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool grid_column_end(style::ComputedStyle&, const Specified&, const ComputeContext&);
} // namespace apply

namespace shorthands {
struct GridTemplateParts {
    std::vector<TrackEntry> rows, columns;
    std::vector<std::vector<std::string>> areas;
};
// The grid-template grammar: none, the areas form or rows / columns.
std::optional<GridTemplateParts> grid_template_parts(Parser&);
// grid-template-rows, grid-template-columns and grid-template-areas.
std::optional<Pairs> grid_template(Parser&);
// The three template longhands, then grid-auto-rows, grid-auto-columns and grid-auto-flow.
std::optional<Pairs> grid(Parser&);
} // namespace shorthands

namespace serialize {
std::string track_list(const style::TrackList&);
std::string auto_repeat(const style::AutoRepeat&);
std::string track_size(const style::TrackSize&);
std::string track_breadth(const style::TrackBreadth&);
std::string grid_line(const style::GridLine&);
namespace grid_row {
std::string grid_template_rows(const style::ComputedStyle&);
std::string grid_template_columns(const style::ComputedStyle&);
std::string grid_template_areas(const style::ComputedStyle&);
std::string grid_auto_rows(const style::ComputedStyle&);
std::string grid_auto_columns(const style::ComputedStyle&);
std::string grid_auto_flow(const style::ComputedStyle&);
std::string grid_row_start(const style::ComputedStyle&);
std::string grid_row_end(const style::ComputedStyle&);
std::string grid_column_start(const style::ComputedStyle&);
std::string grid_column_end(const style::ComputedStyle&);
} // namespace grid_row
} // namespace serialize

} // namespace hv::web::values
