/*
 * Turns the transition and animation longhands from component values into lists, stores those
 * lists in the computed style, and writes them back as text. A value passes through three stages:
 * an item reader in `parse` is repeated over the comma list, an applier copies the resulting list
 * into its field, and a row function joins the stored items with commas. The stages share the word
 * tables below, where a word's index doubles as its enumerator value. Nothing here depends on the
 * element, so appliers ignore the context, and each list keeps its own length without being
 * matched to the others.
 */
#include "hv/web/values/animation.hpp"

#include <array>
#include <limits>
#include <utility>

#include "hv/base/ascii.hpp"
#include "hv/web/values/number.hpp"

namespace hv::web::values {

using style::AnimationDirection;
using style::AnimationFillMode;
using style::ComputedStyle;
using style::TimingFunction;

namespace {

using TimingKind = TimingFunction::Kind;

// Parsing looks a word up by its text, but `timing` indexes this table by the kind's numeric
// value. The rows must therefore stay in enumerator order, with these seven kinds numbered from 0.
constexpr std::array<std::pair<std::string_view, TimingKind>, 7> timing_words { { { "ease", TimingKind::Ease },
    { "linear", TimingKind::Linear }, { "ease-in", TimingKind::EaseIn }, { "ease-out", TimingKind::EaseOut },
    { "ease-in-out", TimingKind::EaseInOut }, { "step-start", TimingKind::StepStart }, { "step-end", TimingKind::StepEnd } } };
// The index is cast to AnimationDirection when read and back when written, so the order here must
// match the enumerators.
constexpr std::array<std::string_view, 4> direction_words { "normal", "reverse", "alternate", "alternate-reverse" };
// Tied to AnimationFillMode by index in the same way; reordering one side alone would change the
// meaning of parsed values.
constexpr std::array<std::string_view, 4> fill_mode_words { "none", "forwards", "backwards", "both" };

// The next identifier's lower-cased text, consumed; none (position restored) otherwise.
std::optional<std::string> ident_lower(Parser& p)
{
    std::size_t start = p.position();
    if (const css::Token* t = p.expect_token(css::TokenKind::Ident))
        return ascii::to_lower(t->text);
    p.restore(start);
    return std::nullopt;
}

// The index of the next identifier among the words, consumed; none otherwise.
template<std::size_t N>
std::optional<std::size_t> word_index(Parser& p, const std::array<std::string_view, N>& words)
{
    std::size_t start = p.position();
    if (auto word = ident_lower(p))
        for (std::size_t i = 0; i < N; ++i)
            if (*word == words[i])
                return i;
    // An identifier that is not among the words has already been consumed here, so it is put back
    // for another reader to try.
    p.restore(start);
    return std::nullopt;
}

// Works on the function's own arguments, so a failure needs no restore here: `timing_function`
// puts back the outer position.
std::optional<TimingFunction> cubic_bezier(Parser& args)
{
    auto numbers = args.comma_list([](Parser& q) { return parse_number_spec(q); });
    if (!numbers || numbers->size() != 4 || !args.only_whitespace_left())
        return std::nullopt;
    std::array<std::int32_t, 4> v {};
    // Number values are in millionths and the curve is kept in thousandths: 0.25 arrives as 250000
    // and is stored as 250. Values too large for 32 bits saturate.
    for (std::size_t i = 0; i < 4; ++i)
        v[i] = sat_i32(round_div((*numbers)[i].value, 1000));
    // Only the two x coordinates, at indices 0 and 2, are held to 0 to 1 (0 to 1000 here). The y
    // values may lie outside, which lets a curve overshoot.
    if (v[0] < 0 || v[0] > 1000 || v[2] < 0 || v[2] > 1000)
        return std::nullopt;
    TimingFunction out { TimingKind::CubicBezier };
    out.x1 = v[0];
    out.y1 = v[1];
    out.x2 = v[2];
    out.y2 = v[3];
    return out;
}

// Takes an integer count of at least 1 and an optional position after a comma. A comma with no
// known position word after it fails the whole function.
std::optional<TimingFunction> steps(Parser& args)
{
    const css::ComponentValue* first = args.next_non_whitespace();
    const css::Token* t = first ? first->if_token() : nullptr;
    if (!t || t->kind != css::TokenKind::Number || !t->number.is_integer)
        return std::nullopt;
    TimingFunction out { TimingKind::Steps };
    // The token's value is in millionths too, so 4 arrives as 4000000 and gives a count of 4.
    out.count = sat_i32(round_div(t->number.value, 1'000'000));
    if (out.count < 1)
        return std::nullopt;
    if (args.expect_token(css::TokenKind::Comma)) {
        static constexpr std::array<std::string_view, 6> positions { "start", "jump-start", "jump-both", "end", "jump-end", "jump-none" };
        auto position = word_index(args, positions);
        if (!position)
            return std::nullopt;
        // The three words that jump at the start come first in the table, so the index alone
        // decides: jump-start is 1 and gives true, jump-end is 4 and gives false. A new word must
        // go on the right side of that boundary.
        out.jump_start = *position < 3;
    }
    if (!args.only_whitespace_left())
        return std::nullopt;
    return out;
}

// The payload type is deduced from the member pointer, so one body serves every list. When the
// declared value holds another variant it returns false and leaves the field as it was.
template<typename Item, typename Field>
bool store(Field& field, const Specified& v, auto Item::*member)
{
    const auto* item = v.get<Item>();
    if (!item)
        return false;
    field = item->*member;
    return true;
}

template<typename T, typename Writer>
std::string list_text(const std::vector<T>& items, Writer write)
{
    std::string out;
    for (const T& item : items) {
        if (!out.empty())
            out += ", ";
        out += write(item);
    }
    return out;
}

// Times are held in milliseconds and written in seconds, so 1500 becomes "1.5s".
std::string time_text(std::int32_t ms) { return serialize::milli_to_string(ms, 1000) + "s"; }
std::string name_text(const std::string& name) { return css::serialize_identifier(name); }

} // namespace

namespace parse {

std::optional<TimingFunction> timing_function(Parser& p)
{
    // Whatever component comes next is consumed before its type is known, so every mismatch,
    // including an unknown word or a bad argument, must end in the restore at the bottom.
    std::size_t start = p.position();
    const css::ComponentValue* v = p.next_non_whitespace();
    std::optional<TimingFunction> out;
    if (const css::Token* t = v ? v->if_token() : nullptr; t && t->kind == css::TokenKind::Ident) {
        std::string word = ascii::to_lower(t->text);
        for (auto [text, kind] : timing_words)
            if (word == text)
                out = TimingFunction { kind };
    } else if (const auto* f = v ? v->if_function() : nullptr) {
        std::string name = ascii::to_lower(f->name);
        // The arguments get a cursor of their own. The outer cursor already stands after the whole
        // function, which is where it must be on success.
        Parser args(f->value);
        if (name == "cubic-bezier")
            out = cubic_bezier(args);
        else if (name == "steps")
            out = steps(args);
    }
    if (!out)
        p.restore(start);
    return out;
}

// The outer optional tells whether the read succeeded; the inner one holds the count, with none
// meaning infinite.
std::optional<std::optional<std::int32_t>> iteration_count(Parser& p)
{
    // The in_place form is needed: building the result from a bare nullopt would empty the outer
    // optional and report a failure instead of infinite.
    if (p.expect_ident("infinite"))
        return std::optional<std::optional<std::int32_t>>(std::in_place, std::nullopt);
    std::size_t start = p.position();
    auto n = parse_number_spec(p);
    if (!n || n->value < 0) {
        p.restore(start);
        return std::nullopt;
    }
    // Rounds millionths to thousandths, so 2.5 goes from 2500000 to 2500. The wide type keeps the
    // added 500 from overflowing, and the minimum caps huge counts before the narrowing cast.
    // Negative values were refused above, so adding half rounds correctly.
    i128 thousandths = (static_cast<i128>(n->value) + 500) / 1000;
    return std::optional<std::int32_t>(static_cast<std::int32_t>(std::min<i128>(thousandths, std::numeric_limits<std::int32_t>::max())));
}

std::optional<AnimationDirection> animation_direction_keyword(Parser& p)
{
    auto i = word_index(p, direction_words);
    return i ? std::optional(static_cast<AnimationDirection>(*i)) : std::nullopt;
}

std::optional<AnimationFillMode> animation_fill_mode_keyword(Parser& p)
{
    auto i = word_index(p, fill_mode_words);
    return i ? std::optional(static_cast<AnimationFillMode>(*i)) : std::nullopt;
}

std::optional<bool> animation_play_state_keyword(Parser& p)
{
    static constexpr std::array<std::string_view, 2> words { "paused", "running" };
    auto i = word_index(p, words);
    // True stands for running, the second word; `animation_play_state` writes the flag back with
    // the same meaning.
    return i ? std::optional(*i == 1) : std::nullopt;
}

// A quoted name is taken with its text unchanged. The keyword is tried before the custom
// identifier so that any casing of it is stored as "none".
std::optional<std::string> animation_name_item(Parser& p)
{
    if (const css::Token* s = p.expect_token(css::TokenKind::String))
        return s->text;
    if (p.expect_ident("none"))
        return std::string("none");
    return parse_custom_ident(p);
}

std::optional<Specified> transition_property(Parser& p)
{
    std::size_t start = p.position();
    if (p.expect_ident("none") && p.only_whitespace_left())
        return Specified { spec::Names { { "none" } } };
    // A leading none followed by anything else has been consumed by the test above, so the list
    // reader has to start again from the first item.
    p.restore(start);
    return comma_specified<spec::Names>(p, ident_lower);
}

// The same payload types serve several longhands: Times covers durations and delays of both
// families, and Names covers property and animation names. The applier, not the payload, decides
// which field is filled.
std::optional<Specified> times(Parser& p) { return comma_specified<spec::Times>(p, [](Parser& q) { return parse_time(q); }); }
std::optional<Specified> timing_functions(Parser& p) { return comma_specified<spec::TimingFunctions>(p, timing_function); }
std::optional<Specified> iteration_counts(Parser& p) { return comma_specified<spec::IterationCounts>(p, iteration_count); }
std::optional<Specified> animation_directions(Parser& p) { return comma_specified<spec::AnimationDirections>(p, animation_direction_keyword); }
std::optional<Specified> animation_fill_modes(Parser& p) { return comma_specified<spec::AnimationFillModes>(p, animation_fill_mode_keyword); }
std::optional<Specified> animation_play_states(Parser& p) { return comma_specified<spec::Bools>(p, animation_play_state_keyword); }
std::optional<Specified> animation_name(Parser& p) { return comma_specified<spec::Names>(p, animation_name_item); }

} // namespace parse

namespace apply {

// Defines one applier per longhand, naming the payload type, its list member and the style field.
// The payload must be the one the longhand's parser produces, or `store` returns false.
#define HV_LIST_APPLIER(ident, item, member, field) \
    bool ident(ComputedStyle& st, const Specified& v, const ComputeContext&) { return store(st.field, v, &spec::item::member); }
HV_LIST_APPLIER(transition_property, Names, names, transition_list.properties)
HV_LIST_APPLIER(transition_duration, Times, times, transition_list.durations)
HV_LIST_APPLIER(transition_timing_function, TimingFunctions, functions, transition_list.timing_functions)
HV_LIST_APPLIER(transition_delay, Times, times, transition_list.delays)
HV_LIST_APPLIER(animation_name, Names, names, animation_list.names)
HV_LIST_APPLIER(animation_duration, Times, times, animation_list.durations)
HV_LIST_APPLIER(animation_timing_function, TimingFunctions, functions, animation_list.timing_functions)
HV_LIST_APPLIER(animation_delay, Times, times, animation_list.delays)
HV_LIST_APPLIER(animation_iteration_count, IterationCounts, counts, animation_list.iteration_counts)
HV_LIST_APPLIER(animation_direction, AnimationDirections, directions, animation_list.directions)
HV_LIST_APPLIER(animation_fill_mode, AnimationFillModes, fill_modes, animation_list.fill_modes)
HV_LIST_APPLIER(animation_play_state, Bools, values, animation_list.play_states)
#undef HV_LIST_APPLIER

} // namespace apply

namespace serialize {

// CubicBezier and Steps carry parameters and are written as functions; they must not reach the
// default branch, whose table has rows for the plain keywords only.
std::string timing(const TimingFunction& f)
{
    switch (f.kind) {
    case TimingKind::CubicBezier:
        return "cubic-bezier(" + milli_to_string(f.x1, 1000) + ", " + milli_to_string(f.y1, 1000) + ", " + milli_to_string(f.x2, 1000)
            + ", " + milli_to_string(f.y2, 1000) + ")";
    // The position is written even when the declaration left it out, and jump-start comes back as
    // start: a count of 4 with the flag set gives "steps(4, start)".
    case TimingKind::Steps: return "steps(" + std::to_string(f.count) + (f.jump_start ? ", start)" : ", end)");
    default: return std::string(timing_words[static_cast<std::size_t>(f.kind)].first);
    }
}

namespace animation_row {

std::string transition_property(const ComputedStyle& s) { return list_text(s.transition_list.properties, name_text); }
std::string transition_duration(const ComputedStyle& s) { return list_text(s.transition_list.durations, time_text); }
std::string transition_timing_function(const ComputedStyle& s) { return list_text(s.transition_list.timing_functions, timing); }
std::string transition_delay(const ComputedStyle& s) { return list_text(s.transition_list.delays, time_text); }
std::string animation_name(const ComputedStyle& s) { return list_text(s.animation_list.names, name_text); }
std::string animation_duration(const ComputedStyle& s) { return list_text(s.animation_list.durations, time_text); }
std::string animation_timing_function(const ComputedStyle& s) { return list_text(s.animation_list.timing_functions, timing); }
std::string animation_delay(const ComputedStyle& s) { return list_text(s.animation_list.delays, time_text); }
std::string animation_iteration_count(const ComputedStyle& s)
{
    // An empty count is the infinite marker made by `iteration_count`; other counts are in
    // thousandths, so 2500 is written as 2.5.
    return list_text(s.animation_list.iteration_counts,
        [](const std::optional<std::int32_t>& c) { return c ? milli_to_string(*c, 1000) : std::string("infinite"); });
}
std::string animation_direction(const ComputedStyle& s)
{
    return list_text(s.animation_list.directions, [](AnimationDirection d) { return std::string(direction_words[static_cast<std::size_t>(d)]); });
}
std::string animation_fill_mode(const ComputedStyle& s)
{
    return list_text(s.animation_list.fill_modes, [](AnimationFillMode m) { return std::string(fill_mode_words[static_cast<std::size_t>(m)]); });
}
std::string animation_play_state(const ComputedStyle& s)
{
    return list_text(s.animation_list.play_states, [](bool running) { return std::string(running ? "running" : "paused"); });
}

} // namespace animation_row

} // namespace serialize

} // namespace hv::web::values
