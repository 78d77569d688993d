// The transition and animation list longhands: times, timing functions, iteration counts,
// directions, fill modes, play states and names, each a comma-separated list.
#pragma once

#include <optional>
#include <string>

#include "hv/web/values/longhands.hpp"

namespace hv::web::values {

namespace parse {
// Single items, shared with the transition and animation shorthands; each skips leading
// whitespace and puts the cursor back when it fails.
std::optional<style::TimingFunction> timing_function(Parser&);
// Thousandths; an engaged none is infinite.
std::optional<std::optional<std::int32_t>> iteration_count(Parser&);
std::optional<style::AnimationDirection> animation_direction_keyword(Parser&);
std::optional<style::AnimationFillMode> animation_fill_mode_keyword(Parser&);
// An engaged false is a successful parse, so callers must test has_value() before reading the
// bool.
std::optional<bool> animation_play_state_keyword(Parser&);
// Yields one name, while animation_name below yields the declared value of the whole longhand.
std::optional<std::string> animation_name_item(Parser&);

std::optional<Specified> transition_property(Parser&);
// Durations and delays share this parser, and it receives only the cursor, so it cannot tell which
// longhand it is reading. Items are held in milliseconds: 1.5s becomes 1500.
std::optional<Specified> times(Parser&);
std::optional<Specified> timing_functions(Parser&);
// Counts stay in thousandths, so 2.5 is held as 2500, and an empty optional in the list means
// infinite.
std::optional<Specified> iteration_counts(Parser&);
std::optional<Specified> animation_directions(Parser&);
std::optional<Specified> animation_fill_modes(Parser&);
std::optional<Specified> animation_play_states(Parser&);
std::optional<Specified> animation_name(Parser&);
} // namespace parse

namespace apply {
// The appliers share their names with parsers and serializers, so the namespace has to be written
// out where more than one is visible.
bool transition_property(style::ComputedStyle&, const Specified&, const ComputeContext&);
// A Specified does not record its longhand: the same list of times fits all four duration and
// delay appliers, and the caller's choice of function decides which property is meant.
bool transition_duration(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool transition_timing_function(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool transition_delay(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool animation_name(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool animation_duration(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool animation_timing_function(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool animation_delay(style::ComputedStyle&, const Specified&, const ComputeContext&);
// An infinite count arrives as an empty optional inside the list, not as a special number.
bool animation_iteration_count(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool animation_direction(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool animation_fill_mode(style::ComputedStyle&, const Specified&, const ComputeContext&);
bool animation_play_state(style::ComputedStyle&, const Specified&, const ComputeContext&);
} // namespace apply

namespace serialize {
// Takes one timing function, not a whole style, so it can write a single item of either
// timing-function list.
std::string timing(const style::TimingFunction&);
namespace animation_row {
// The functions in this namespace share one signature, so pointers to them can sit in a single
// table keyed by longhand. They read the computed style, not the declared value.
std::string transition_property(const style::ComputedStyle&);
std::string transition_duration(const style::ComputedStyle&);
std::string transition_timing_function(const style::ComputedStyle&);
std::string transition_delay(const style::ComputedStyle&);
std::string animation_name(const style::ComputedStyle&);
std::string animation_duration(const style::ComputedStyle&);
std::string animation_timing_function(const style::ComputedStyle&);
std::string animation_delay(const style::ComputedStyle&);
std::string animation_iteration_count(const style::ComputedStyle&);
std::string animation_direction(const style::ComputedStyle&);
std::string animation_fill_mode(const style::ComputedStyle&);
std::string animation_play_state(const style::ComputedStyle&);
} // namespace animation_row
} // namespace serialize

} // namespace hv::web::values
