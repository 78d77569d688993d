/*
 * Takes the CSS grid properties from tokens to style and back. The `parse` functions turn a value
 * into specified entries, the `apply` functions resolve lengths and write the result into
 * ComputedStyle, `shorthands` splits grid-template and grid into longhand pairs holding those same
 * specified types, and `serialize` writes computed values as text. Parsing is speculative: a form
 * that does not match puts the parser position back, here or in the calling function, before
 * another is tried. A computed list holds one more set of line names than it has tracks: set i
 * belongs to the line before track i, the last one to the line after the final track. Oversized
 * lists are cut short when they are computed, not rejected when they are parsed.
 */
#include "hv/web/values/grid.hpp"

#include <algorithm>

#include "hv/base/ascii.hpp"
#include "hv/base/utf8.hpp"
#include "hv/web/values/background.hpp"
#include "hv/web/values/box.hpp"
#include "hv/web/values/number.hpp"

namespace hv::web::values {

using style::ComputedStyle;
using style::GridLine;
using style::TrackBreadth;
using style::TrackList;
using style::TrackSize;

namespace {

// The function at the position (after whitespace) when its name is `lower_name`, consumed.
const css::ComponentValue::Function* expect_function(Parser& p, std::string_view lower_name)
{
    // Saved before the whitespace is skipped, so a miss gives back the whitespace too and the
    // caller can test the same spot for another function name.
    std::size_t start = p.position();
    const css::ComponentValue* v = p.next_non_whitespace();
    const auto* f = v ? v->if_function() : nullptr;
    if (f && ascii::to_lower(f->name) == lower_name)
        return f;
    p.restore(start);
    return nullptr;
}

// A number token written as an integer, rounded and saturated; none (position kept) otherwise.
std::optional<std::int32_t> expect_integer(Parser& p)
{
    std::size_t start = p.position();
    const css::Token* t = p.expect_token(css::TokenKind::Number);
    // Number values are held in millionths, so a token 3 carries 3,000,000 and the division gives
    // 3. A number without the integer flag is given back unread, so the caller can try it as
    // something else.
    if (t && t->number.is_integer)
        return sat_i32(round_div(t->number.value, 1'000'000));
    p.restore(start);
    return std::nullopt;
}

// A "[...]" block holding only custom identifiers, consumed with its names.
std::optional<std::vector<std::string>> line_names(Parser& p)
{
    std::size_t start = p.position();
    const css::ComponentValue* v = p.next_non_whitespace();
    if (v && v->is_block(css::TokenKind::OpenSquare)) {
        // The names are read by a parser of their own over the block's content. In "[a 1]" the
        // loop stops at 1, the whitespace test fails and the whole block is given back. An empty
        // "[]" succeeds with no names, so callers have to test the optional, not whether the
        // vector is empty.
        Parser inside(v->if_block()->value);
        std::vector<std::string> names;
        while (auto name = parse_custom_ident(inside))
            names.push_back(std::move(*name));
        if (inside.only_whitespace_left())
            return names;
    }
    p.restore(start);
    return std::nullopt;
}

// The arguments of repeat(); none makes the whole track list invalid.
std::optional<TrackEntry> repeat_group(const css::ComponentValue::Function& f)
{
    // Works on a parser local to the arguments, so nothing has to be restored on failure; the
    // outer parser has already passed the function.
    Parser args(f.value);
    TrackEntry entry { TrackEntry::Kind::Repeat };

    // 1. The count, auto-fill or auto-fit.
    if (args.expect_ident("auto-fill")) {
        entry.repeat = RepeatKind::AutoFill;
    } else if (args.expect_ident("auto-fit")) {
        // A count of 0 or below fails here. There is no upper limit at this point:
        // compute_track_list() cuts the count to max_repetitions, so a huge one is still valid
        // syntax.
        entry.repeat = RepeatKind::AutoFit;
    } else if (auto count = expect_integer(args); count && *count >= 1) {
        entry.count = *count;
    } else {
        return std::nullopt;
    }

    // 2. A comma.
    if (!args.expect_token(css::TokenKind::Comma))
        return std::nullopt;

    // 3. Names and sizes, no repeat() among them, and at least one size.
    auto entries = parse::track_entries(args, false);
    // With repeats disallowed, a nested repeat() is not recognised as an entry and stops the list
    // early. It is this test for leftovers that then turns the group down.
    if (!entries || !args.only_whitespace_left())
        return std::nullopt;
    // A group of names alone would add no track however often it were repeated, so at least one
    // size is required.
    if (std::none_of(entries->begin(), entries->end(), [](const TrackEntry& e) { return e.kind == TrackEntry::Kind::Size; }))
        return std::nullopt;
    entry.entries = std::move(*entries);
    return entry;
}

// Shared by plain breadths and fit-content(), so both turn down negative lengths and both accept
// percentages.
std::optional<LpSpec> non_negative_lp(Parser& p) { return parse_lp(p, AllowNegative::No, AllowPercent::Yes); }

// One row of grid-template-areas cut into cells; none for a character that is neither a
// name character, a dot nor white space, and for a row without cells.
std::optional<std::vector<std::string>> area_row(std::string_view text)
{
    // Remembers what the previous character belonged to, which decides whether the next one
    // extends a cell or opens a new one. White space resets it. So "a..b" becomes the three cells
    // "a", "." and "b", and "a a" becomes two cells, not one.
    enum class Cell : std::uint8_t { None, Name, Dots };
    std::vector<std::string> cells;
    Cell current = Cell::None;
    bool invalid = false;
    utf8::for_each(text, [&](char32_t c, std::size_t offset) {
        // The callback has no way to end the walk, so after a bad character the remaining ones are
        // skipped here.
        if (invalid)
            return;
        if (utf8::is_white_space(c)) {
            current = Cell::None;
        } else if (c == '.') {
            // A run of dots is one empty cell, stored as a single "." whatever its length.
            if (current != Cell::Dots)
                cells.emplace_back(".");
            current = Cell::Dots;
        } else if (c >= 0x80 || ascii::is_alnum(static_cast<char>(c)) || c == '-' || c == '_') {
            if (current != Cell::Name)
                cells.emplace_back();
            current = Cell::Name;
            // Copies the character's bytes from the source text, so a multi-byte character goes
            // into the name whole. back() exists because entering the Name state has just added a
            // cell.
            cells.back() += text.substr(offset, utf8::decode(text, offset).length);
        } else {
            invalid = true;
        }
    });
    if (invalid || cells.empty())
        return std::nullopt;
    return cells;
}

} // namespace

namespace parse {

// Tries keywords, then fr, then a length-percentage, each from the same position. A keyword that
// is not one of the three fails at once, since any identifier rules out the later forms.
std::optional<TrackBreadthSpec> track_breadth(Parser& p)
{
    using Kind = TrackBreadthSpec::Kind;
    std::size_t start = p.position();

    // 1. The keywords.
    if (auto word = p.expect_ident_lower()) {
        if (*word == "auto")
            return TrackBreadthSpec { Kind::Auto };
        if (*word == "min-content")
            return TrackBreadthSpec { Kind::MinContent };
        if (*word == "max-content")
            return TrackBreadthSpec { Kind::MaxContent };
        p.restore(start);
        return std::nullopt;
    }

    // 2. A flexible length of 0 or more.
    if (const css::Token* t = p.expect_token(css::TokenKind::Dimension); t && ascii::to_lower(t->unit()) == "fr") {
        if (t->number.value >= 0)
            return TrackBreadthSpec { Kind::Fr, std::nullopt, t->number };
        p.restore(start);
        return std::nullopt;
    }
    // A dimension with another unit, such as 10px, has been consumed by the test above. Without
    // this step the length parser would start after it.
    p.restore(start);

    // 3. A non-negative length-percentage.
    if (auto lp = non_negative_lp(p))
        return TrackBreadthSpec { Kind::Lp, std::move(*lp) };
    return std::nullopt;
}

// Once the name of a function has matched, bad arguments fail the whole size instead of falling
// through to the next form. The position goes back to before the function, which lets loops over
// track_size() stop there with the function still unread.
std::optional<TrackSizeSpec> track_size(Parser& p)
{
    std::size_t start = p.position();

    // 1. minmax(min, max), the minimum not flexible.
    if (const auto* f = expect_function(p, "minmax")) {
        Parser args(f->value);
        auto min = track_breadth(args);
        // minmax(100px, 1fr) passes and minmax(1fr, 100px) does not: only the first argument is
        // barred from being flexible.
        if (min && min->kind != TrackBreadthSpec::Kind::Fr && args.expect_token(css::TokenKind::Comma)) {
            auto max = track_breadth(args);
            if (max && args.only_whitespace_left())
                return TrackSizeSpec { TrackSizeSpec::Kind::MinMax, std::move(*min), std::move(*max) };
        }
        p.restore(start);
        return std::nullopt;
    }

    // 2. fit-content(lp).
    if (const auto* f = expect_function(p, "fit-content")) {
        Parser args(f->value);
        auto lp = non_negative_lp(args);
        if (lp && args.only_whitespace_left())
            return TrackSizeSpec { TrackSizeSpec::Kind::FitContent, {}, {}, std::move(*lp) };
        p.restore(start);
        return std::nullopt;
    }

    // 3. A breadth.
    if (auto b = track_breadth(p))
        return TrackSizeSpec { TrackSizeSpec::Kind::Breadth, std::move(*b) };
    return std::nullopt;
}

// Returns none both for an empty list and for a malformed repeat(), and in the second case the
// position is already past the function. Restoring is therefore the caller's job:
// track_list_spec() does it, and repeat_group() throws its parser away.
std::optional<std::vector<TrackEntry>> track_entries(Parser& p, bool allow_repeat)
{
    std::vector<TrackEntry> entries;
    for (;;) {
        // 1. A group of line names.
        if (auto names = line_names(p)) {
            entries.push_back(TrackEntry { TrackEntry::Kind::LineNames, std::move(*names) });
            continue;
        }

        // 2. repeat(); a malformed group fails the whole list.
        if (allow_repeat) {
            // Tested before the track size, which has no form for repeat() and would end the list
            // at it.
            if (const auto* f = expect_function(p, "repeat")) {
                auto group = repeat_group(*f);
                if (!group)
                    return std::nullopt;
                entries.push_back(std::move(*group));
                continue;
            }
        }

        // 3. A track size.
        if (auto size = track_size(p)) {
            TrackEntry entry { TrackEntry::Kind::Size };
            entry.size = std::move(*size);
            entries.push_back(std::move(entry));
            continue;
        }

        // 4. Anything else ends the list, left for the caller.
        break;
    }
    if (entries.empty())
        return std::nullopt;
    return entries;
}

// An engaged but empty vector stands for `none`, so callers must test the optional itself. The
// written keyword and a failure would otherwise look alike.
std::optional<std::vector<TrackEntry>> track_list_spec(Parser& p)
{
    std::size_t start = p.position();

    // 1. none.
    if (p.expect_ident("none"))
        return std::vector<TrackEntry> {};

    // 2. The entries.
    auto entries = track_entries(p, true);
    if (!entries) {
        p.restore(start);
        return std::nullopt;
    }

    // 3. At least one track, at most one auto repeat.
    bool has_track = false;
    int auto_groups = 0;
    for (const TrackEntry& e : *entries) {
        // A repeat counts as a track without a look inside, because repeat_group() has already
        // made sure that it holds a size. "[a] [b]" alone is therefore invalid, while "[a]
        // repeat(2, 10px)" is not.
        has_track |= e.kind != TrackEntry::Kind::LineNames;
        auto_groups += e.kind == TrackEntry::Kind::Repeat && e.repeat != RepeatKind::Count;
    }
    // The limit of one auto repeat matters later: TrackList has a single auto_repeat slot, and a
    // second group would overwrite the first.
    if (!has_track || auto_groups > 1) {
        p.restore(start);
        return std::nullopt;
    }
    return entries;
}

std::optional<Specified> track_list(Parser& p)
{
    auto entries = track_list_spec(p);
    if (!entries)
        return std::nullopt;
    return Specified { spec::TrackEntries { std::move(*entries) } };
}

// Reads sizes until one fails to parse and leaves the rest unread. Line names and repeat() are not
// accepted here, since track_size() knows neither.
std::optional<Specified> auto_tracks(Parser& p)
{
    std::vector<TrackSizeSpec> sizes;
    while (auto size = track_size(p))
        sizes.push_back(std::move(*size));
    if (sizes.empty())
        return std::nullopt;
    return Specified { spec::TrackSizes { std::move(sizes) } };
}

std::optional<Specified> grid_auto_flow(Parser& p)
{
    // Bit values that the `grid` shorthand repeats and the serializer uses as an index: row is 0,
    // column 1, and dense adds 2.
    constexpr std::uint8_t column = 1, dense = 2;
    auto flag = [](std::string_view word) -> std::optional<std::uint8_t> {
        // row yields an engaged optional holding 0, so callers must test for presence and not for
        // a non-zero value.
        if (word == "row")
            return 0;
        if (word == "column")
            return column;
        if (word == "dense")
            return dense;
        return std::nullopt;
    };
    std::size_t start = p.position();
    auto first_word = p.expect_ident_lower();
    auto first = first_word ? flag(*first_word) : std::nullopt;
    if (!first) {
        p.restore(start);
        return std::nullopt;
    }
    bool had_dense = *first == dense;
    std::uint8_t value = *first;

    // A second word only of the other kind; anything else is left unread.
    std::size_t after_first = p.position();
    if (auto second_word = p.expect_ident_lower()) {
        auto second = flag(*second_word);
        // One word must be a direction and the other dense, in either order: "dense column" gives
        // 2 | 1 = 3. For "row column" both are directions, so the second is given back and remains
        // as unread input.
        if (second && (*second == dense) != had_dense)
            value |= *second;
        else
            p.restore(after_first);
    }
    return Specified { spec::GridAutoFlow { value } };
}

std::optional<GridLine> grid_line_spec(Parser& p)
{
    std::size_t start = p.position();
    auto fail = [&]() -> std::optional<GridLine> {
        p.restore(start);
        return std::nullopt;
    };

    // 1. auto.
    if (p.expect_ident("auto"))
        return GridLine {};

    // 2. span, an integer and a name, in any order, each at most once.
    bool span = false;
    std::optional<std::int32_t> integer;
    std::optional<std::string> name;
    // Three passes are enough for the three possible parts. Each pass takes at most one part and
    // skips those already found, so "2 a" and "a 2" give the same line.
    for (int pass = 0; pass < 3; ++pass) {
        // Must come before the custom identifier, which would otherwise take the word span as a
        // line name.
        if (!span && p.expect_ident("span")) {
            span = true;
            continue;
        }
        if (!integer) {
            if ((integer = expect_integer(p))) {
                // Zero names no line, so it fails the value outright instead of being left for
                // another form. Negative numbers pass here, and only a span turns them down below.
                if (*integer == 0)
                    return fail();
                continue;
            }
        }
        if (name)
            break;
        if ((name = parse_custom_ident(p))) {
            // Compared in lower case, so "AUTO" or a second "Span" is refused as a name too.
            std::string lower = ascii::to_lower(*name);
            if (lower == "auto" || lower == "span")
                return fail();
            continue;
        }
        break;
    }

    // 3. The line.
    if (span) {
        if (integer && *integer < 0)
            return fail();
        // A missing integer counts as 1, so "span a" becomes a span of 1 with the name a. "span
        // -2" has already failed above.
        return GridLine { GridLine::Kind::Span, integer.value_or(1), std::move(name) };
    }
    if (integer)
        return GridLine { GridLine::Kind::Line, *integer, std::move(name) };
    if (name)
        return GridLine { GridLine::Kind::Name, 0, std::move(name) };
    return fail();
}

std::optional<Specified> grid_line(Parser& p)
{
    auto line = grid_line_spec(p);
    if (!line)
        return std::nullopt;
    return Specified { std::move(*line) };
}

std::optional<Specified> grid_template_areas(Parser& p)
{
    std::size_t start = p.position();
    if (p.expect_ident("none"))
        return Specified { spec::Areas {} };
    std::vector<std::vector<std::string>> rows;
    // Each string is one row, and the first row fixes the width: "a b" followed by "c" fails
    // because 1 differs from 2. The position then goes back to before the first string.
    while (const css::Token* t = p.expect_token(css::TokenKind::String)) {
        auto row = area_row(t->text);
        if (!row || (!rows.empty() && row->size() != rows.front().size())) {
            p.restore(start);
            return std::nullopt;
        }
        rows.push_back(std::move(*row));
    }
    if (rows.empty())
        return std::nullopt;
    return Specified { spec::Areas { std::move(rows) } };
}

} // namespace parse

namespace apply {

// Fails only when a length cannot be computed in this context; the keyword and fr kinds always
// succeed. Reading b.lp without a check depends on the parser filling it whenever the kind is Lp.
std::optional<TrackBreadth> breadth(const TrackBreadthSpec& b, const LengthContext& context)
{
    using Kind = TrackBreadthSpec::Kind;
    switch (b.kind) {
    // Goes from millionths to thousandths: 1.5fr is held as 1,500,000 and becomes 1500. The result
    // saturates at the top and is kept from going below 0.
    case Kind::Fr: return TrackBreadth { TrackBreadth::Kind::Fr, {}, std::max(sat_i32(round_div(b.fr.value, 1000)), 0) };
    case Kind::Auto: return TrackBreadth { TrackBreadth::Kind::Auto };
    case Kind::MinContent: return TrackBreadth { TrackBreadth::Kind::MinContent };
    case Kind::MaxContent: return TrackBreadth { TrackBreadth::Kind::MaxContent };
    case Kind::Lp: break;
    }
    auto lp = compute_lp(*b.lp, context, NonNegative::Yes);
    if (!lp)
        return std::nullopt;
    return TrackBreadth { TrackBreadth::Kind::Lp, *lp };
}

std::optional<TrackSize> compute_track_size(const TrackSizeSpec& size, const LengthContext& context)
{
    switch (size.kind) {
    case TrackSizeSpec::Kind::Breadth: {
        auto b = breadth(size.breadth, context);
        if (!b)
            return std::nullopt;
        // The breadth kinds map onto the first five size kinds one to one.
        return TrackSize { static_cast<TrackSize::Kind>(b->kind), b->lp, b->fr };
    }
    case TrackSizeSpec::Kind::MinMax: {
        auto min = breadth(size.breadth, context);
        auto max = breadth(size.max, context);
        if (!min || !max)
            return std::nullopt;
        return TrackSize { TrackSize::Kind::MinMax, {}, 0, *min, *max };
    }
    case TrackSizeSpec::Kind::FitContent: {
        // The parser sets `fit` whenever it produces this kind, which is what allows the unchecked
        // access.
        auto lp = compute_lp(*size.fit, context, NonNegative::Yes);
        if (!lp)
            return std::nullopt;
        return TrackSize { TrackSize::Kind::FitContent, *lp };
    }
    }
    return std::nullopt;
}

namespace {

// How many names, and how much name text, a track list holds so far (with its auto repeat).
struct NameBudget {
    std::size_t count = 0;
    std::size_t bytes = 0;
};

// Fills one list of tracks and line names within the caps.
struct TrackBuilder {
    // The builder writes straight into vectors owned by the caller, which must outlive it. It is
    // filled by position, so the order of the members matters.
    std::vector<TrackSize>& tracks;
    std::vector<std::vector<std::string>>& line_names;
    NameBudget& names_used;
    std::size_t track_cap;
    // Names read since the last track. They have no line yet: either the next add_track() takes
    // them or the caller stores them as the final line.
    std::vector<std::string> pending;

    void add_names(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            // `bytes` never exceeds its limit, because a name is added only if it fits, so the
            // subtraction cannot wrap. The first name that does not fit ends this call, but tracks
            // can still be added and a shorter name in a later call may fit.
            if (names_used.count >= max_line_names || name.size() > max_line_name_bytes - names_used.bytes)
                return;
            pending.push_back(name);
            ++names_used.count;
            names_used.bytes += name.size();
        }
    }
    // False, adding nothing, once the list is full.
    bool add_track(const TrackSize& size)
    {
        if (tracks.size() >= track_cap)
            return false;
        // Names and track are pushed together, which keeps both vectors in step: the names land at
        // the same index as the track that follows them.
        line_names.push_back(std::move(pending));
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before it
        // gathers names for the next line.
        pending.clear();
        tracks.push_back(size);
        return true;
    }
};

// A names group and the size after it; a group's trailing names have no size.
struct Segment {
    std::vector<std::string> names;
    std::optional<TrackSize> size;
};

// The entries of a repeat() group as computed segments, adjacent names merged, so that
// each repetition costs one step per track whatever the group holds.
std::optional<std::vector<Segment>> segments(const std::vector<TrackEntry>& entries, const LengthContext& context)
{
    // Starts with one open segment and opens another after each size, so back() is always valid
    // and the last segment has no size. "[a] 10px [b] [c] 20px [d]" gives {a, 10px}, {b c, 20px}
    // and {d}. Walked twice, that makes four tracks whose lines are [a], [b c], [d a], [b c] and
    // [d].
    std::vector<Segment> out(1);
    for (const TrackEntry& e : entries) {
        if (e.kind == TrackEntry::Kind::LineNames) {
            out.back().names.insert(out.back().names.end(), e.names.begin(), e.names.end());
        } else if (e.kind == TrackEntry::Kind::Size) {
            // Sizes are resolved once here, so a high repetition count does not compute the same
            // lengths again.
            auto size = compute_track_size(e.size, context);
            if (!size)
                return std::nullopt;
            out.back().size = *size;
            out.emplace_back();
        }
    }
    return out;
}

// Walks one repetition of a group into the builder; false once the list is full.
bool walk_segments(const std::vector<Segment>& group, TrackBuilder& builder)
{
    for (const Segment& segment : group) {
        builder.add_names(segment.names);
        // The segment without a size only leaves its names pending, for the next repetition or the
        // next entry to pick up.
        if (segment.size && !builder.add_track(*segment.size))
            return false;
    }
    return true;
}

} // namespace

// An uncomputable length anywhere makes the whole result none, while too many tracks or names only
// shorten the list.
std::optional<TrackList> compute_track_list(const std::vector<TrackEntry>& entries, const LengthContext& context)
{
    TrackList list;
    NameBudget names_used;
    TrackBuilder outer { list.tracks, list.line_names, names_used, max_tracks, {} };
    for (const TrackEntry& e : entries) {
        switch (e.kind) {
        // 1. Names gather until the next track (adjacent groups make one line).
        case TrackEntry::Kind::LineNames: outer.add_names(e.names); break;

        // 2. A track takes the pending names as the line before it; past the cap it is dropped.
        case TrackEntry::Kind::Size: {
            auto size = compute_track_size(e.size, context);
            if (!size)
                return std::nullopt;
            outer.add_track(*size);
            break;
        }

        case TrackEntry::Kind::Repeat: {
            auto group = segments(e.entries, context);
            if (!group)
                return std::nullopt;

            // 3. An integer repeat() walks its group `count` times into the list, names at
            //    the end of one repetition merging with those at the start of the next;
            //    repetition stops when the list is full.
            if (e.repeat == RepeatKind::Count) {
                // Two limits stop the loop: the capped count and `room`, which turns false as soon
                // as a track is refused. Copies past a full list therefore cost nothing.
                std::int32_t count = std::min(e.count, max_repetitions);
                bool room = true;
                for (std::int32_t i = 0; i < count && room; ++i)
                    room = walk_segments(*group, outer);
                break;
            }

            // 4. The auto repeat is kept apart with its place among the tracks; the names
            //    pending before it become the names of its first line. Its group is as
            //    long as it was written.
            style::AutoRepeat repeat;
            // The number of fixed tracks before the repeat. For "100px repeat(auto-fill, 50px)
            // 1fr" it is 1, and the list itself then holds just 100px and 1fr.
            repeat.index = static_cast<std::uint32_t>(list.tracks.size());
            repeat.fill = e.repeat == RepeatKind::AutoFill;
            // The cap is the number of entries in the group, which is at least its number of
            // sizes. This builder therefore never fills up, and the result of the walk below can
            // be ignored. Its tracks do not count towards max_tracks.
            TrackBuilder inner { repeat.tracks, repeat.line_names, names_used, e.entries.size(), std::move(outer.pending) };
            outer.pending.clear();
            walk_segments(*group, inner);
            // Closes the group with its trailing names, so the repeat also has one more set of
            // names than tracks.
            repeat.line_names.push_back(std::move(inner.pending));
            list.auto_repeat = std::move(repeat);
            break;
        }
        }
    }
    // Adds the line after the last track, even when it has no names. An empty list thus still has
    // one set of names, for its only line.
    list.line_names.push_back(std::move(outer.pending));
    return list;
}

std::optional<std::vector<TrackSize>> auto_tracks(const Specified& value, const LengthContext& context)
{
    const auto* sizes = value.get<spec::TrackSizes>();
    if (!sizes)
        return std::nullopt;
    std::vector<TrackSize> out;
    for (const TrackSizeSpec& size : sizes->sizes) {
        auto computed = compute_track_size(size, context);
        if (!computed)
            return std::nullopt;
        out.push_back(std::move(*computed));
    }
    return out;
}

// Computes into a temporary and assigns only on success. A value of another type or a failed
// length returns false and leaves the field as it was.
static bool track_list_field(TrackList& field, const Specified& v, const ComputeContext& c)
{
    const auto* entries = v.get<spec::TrackEntries>();
    if (!entries)
        return false;
    auto list = compute_track_list(entries->entries, c.lengths);
    if (!list)
        return false;
    field = std::move(*list);
    return true;
}

static bool auto_tracks_field(std::vector<TrackSize>& field, const Specified& v, const ComputeContext& c)
{
    auto tracks = auto_tracks(v, c.lengths);
    if (!tracks)
        return false;
    field = std::move(*tracks);
    return true;
}

// A grid line holds no lengths, so the specified value is already the computed one and is copied
// without a context.
static bool line_field(GridLine& field, const Specified& v)
{
    const auto* line = v.get<GridLine>();
    if (!line)
        return false;
    field = *line;
    return true;
}

// These functions differ only in the style field they name; the checks and the all-or-nothing
// assignment are in the helpers above.
bool grid_template_rows(ComputedStyle& s, const Specified& v, const ComputeContext& c) { return track_list_field(s.grid_template_rows, v, c); }
bool grid_template_columns(ComputedStyle& s, const Specified& v, const ComputeContext& c)
{
    return track_list_field(s.grid_template_columns, v, c);
}
bool grid_auto_rows(ComputedStyle& s, const Specified& v, const ComputeContext& c) { return auto_tracks_field(s.grid_auto_rows, v, c); }
bool grid_auto_columns(ComputedStyle& s, const Specified& v, const ComputeContext& c) { return auto_tracks_field(s.grid_auto_columns, v, c); }
bool grid_row_start(ComputedStyle& s, const Specified& v, const ComputeContext&) { return line_field(s.grid_row_start, v); }
bool grid_row_end(ComputedStyle& s, const Specified& v, const ComputeContext&) { return line_field(s.grid_row_end, v); }
bool grid_column_start(ComputedStyle& s, const Specified& v, const ComputeContext&) { return line_field(s.grid_column_start, v); }
bool grid_column_end(ComputedStyle& s, const Specified& v, const ComputeContext&) { return line_field(s.grid_column_end, v); }

bool grid_template_areas(ComputedStyle& s, const Specified& v, const ComputeContext&)
{
    const auto* areas = v.get<spec::Areas>();
    if (!areas)
        return false;
    s.grid_template_areas = areas->rows;
    return true;
}

bool grid_auto_flow(ComputedStyle& s, const Specified& v, const ComputeContext&)
{
    const auto* flow = v.get<spec::GridAutoFlow>();
    if (!flow)
        return false;
    s.grid_auto_flow = flow->value;
    return true;
}

} // namespace apply

namespace shorthands {

namespace {

// A default-constructed TrackSizeSpec is used as `auto`, so the member defaults of that type have
// to keep this meaning.
TrackSizeSpec auto_size() { return TrackSizeSpec {}; }

// Never returns an empty list: with no size written, a single auto stands in. This is how
// "auto-flow / 1fr" gets a value for grid-auto-rows.
std::vector<TrackSizeSpec> read_sizes(Parser& p)
{
    std::vector<TrackSizeSpec> sizes;
    while (auto size = parse::track_size(p))
        sizes.push_back(std::move(*size));
    if (sizes.empty())
        sizes.push_back(auto_size());
    return sizes;
}

// "auto-flow", "auto-flow dense" or "dense auto-flow": whether dense was given.
std::optional<bool> auto_flow_keyword(Parser& p)
{
    std::size_t start = p.position();
    // An engaged false means auto-flow without dense, while none means the keyword is absent.
    // Callers must check presence first and only then read the flag.
    if (p.expect_ident("auto-flow"))
        return p.expect_ident("dense");
    if (p.expect_ident("dense") && p.expect_ident("auto-flow"))
        return true;
    p.restore(start);
    return std::nullopt;
}

// The areas form: rows of strings, each with an optional names group before it and an
// optional size after it, then optionally "/" and the columns.
std::optional<GridTemplateParts> areas_form(Parser& p)
{
    // Returns none without restoring the position; grid_template_parts() goes back to the start
    // before trying the next form.
    GridTemplateParts parts;
    std::vector<std::string> pending;
    for (;;) {
        // 1. At most one names group.
        auto names = line_names(p);
        if (names)
            pending.insert(pending.end(), names->begin(), names->end());

        // 2. A string, else the rows end.
        std::size_t before_string = p.position();
        const css::ComponentValue* v = p.next_non_whitespace();
        if (!v || !v->is(css::TokenKind::String)) {
            p.restore(before_string);
            break;
        }

        // 3. The string is one row of cells, as wide as the first.
        auto row = area_row(v->if_token()->text);
        if (!row || (!parts.areas.empty() && row->size() != parts.areas.front().size()))
            return std::nullopt;
        parts.areas.push_back(std::move(*row));

        // 4. The names before the row name its top line.
        if (names) {
            // The entries are built in the order a written track list would have, so rows from
            // this form compute like any others. `[top] "a a" 40px [bottom]` gives the names top,
            // the size 40px and, after the loop, the names bottom.
            parts.rows.push_back(TrackEntry { TrackEntry::Kind::LineNames, std::move(pending) });
            pending.clear();
        }

        // 5. The row's size, auto when none is written.
        TrackEntry size { TrackEntry::Kind::Size };
        size.size = parse::track_size(p).value_or(auto_size());
        parts.rows.push_back(std::move(size));
    }
    if (parts.areas.empty())
        return std::nullopt;
    // Names still pending come from a pass that found no string, so they belong after the last
    // row.
    if (!pending.empty())
        parts.rows.push_back(TrackEntry { TrackEntry::Kind::LineNames, std::move(pending) });
    if (p.expect_delim('/')) {
        auto columns = parse::track_list_spec(p);
        if (!columns)
            return std::nullopt;
        parts.columns = std::move(*columns);
    }
    return parts;
}

// Each longhand id is dereferenced without a check, so the names here must match known longhands
// exactly. Parts left empty become `none`, which resets longhands the shorthand did not mention.
Pairs template_pairs(GridTemplateParts parts)
{
    Pairs out;
    out.emplace_back(*longhand_id("grid-template-rows"), Specified { spec::TrackEntries { std::move(parts.rows) } });
    out.emplace_back(*longhand_id("grid-template-columns"), Specified { spec::TrackEntries { std::move(parts.columns) } });
    out.emplace_back(*longhand_id("grid-template-areas"), Specified { spec::Areas { std::move(parts.areas) } });
    return out;
}

// Covers all six longhands that `grid` sets, so an earlier declaration of one of them does not
// survive the shorthand.
Pairs grid_pairs(GridTemplateParts parts, std::vector<TrackSizeSpec> auto_rows, std::vector<TrackSizeSpec> auto_columns, std::uint8_t flow)
{
    Pairs out = template_pairs(std::move(parts));
    out.emplace_back(*longhand_id("grid-auto-rows"), Specified { spec::TrackSizes { std::move(auto_rows) } });
    out.emplace_back(*longhand_id("grid-auto-columns"), Specified { spec::TrackSizes { std::move(auto_columns) } });
    out.emplace_back(*longhand_id("grid-auto-flow"), Specified { spec::GridAutoFlow { flow } });
    return out;
}

} // namespace

std::optional<GridTemplateParts> grid_template_parts(Parser& p)
{
    std::size_t start = p.position();

    // 1. none sets all three to none.
    if (p.expect_ident("none"))
        return GridTemplateParts {};

    // 2. The areas form.
    if (auto parts = areas_form(p))
        return parts;
    // The areas form may have read names or strings before failing, and the next form has to see
    // them again.
    p.restore(start);

    // 3. rows / columns.
    GridTemplateParts parts;
    auto rows = parse::track_list_spec(p);
    if (rows && p.expect_delim('/')) {
        if (auto columns = parse::track_list_spec(p)) {
            parts.rows = std::move(*rows);
            parts.columns = std::move(*columns);
            return parts;
        }
    }
    p.restore(start);
    return std::nullopt;
}

std::optional<Pairs> grid_template(Parser& p)
{
    auto parts = grid_template_parts(p);
    if (!parts)
        return std::nullopt;
    return template_pairs(std::move(*parts));
}

std::optional<Pairs> grid(Parser& p)
{
    std::size_t start = p.position();
    constexpr std::uint8_t column = 1, dense = 2;

    // 1. auto-flow [sizes] / columns: the auto flow runs along rows.
    if (auto is_dense = auto_flow_keyword(p)) {
        auto auto_rows = read_sizes(p);
        if (!p.expect_delim('/')) {
            p.restore(start);
            return std::nullopt;
        }
        auto columns = parse::track_list_spec(p);
        if (!columns) {
            p.restore(start);
            return std::nullopt;
        }
        GridTemplateParts parts;
        parts.columns = std::move(*columns);
        return grid_pairs(std::move(parts), std::move(auto_rows), { auto_size() }, *is_dense ? dense : 0);
    }

    // 2. rows / auto-flow [sizes]: the auto flow runs along columns.
    if (auto rows = parse::track_list_spec(p); rows && p.expect_delim('/')) {
        if (auto is_dense = auto_flow_keyword(p)) {
            auto auto_columns = read_sizes(p);
            GridTemplateParts parts;
            parts.rows = std::move(*rows);
            return grid_pairs(std::move(parts), { auto_size() }, std::move(auto_columns), column | (*is_dense ? dense : 0));
        }
    }
    // For "100px / 1fr" the rows and the slash have been read by now, so the template form must
    // start over.
    p.restore(start);

    // 3. A grid-template value.
    auto parts = grid_template_parts(p);
    if (!parts)
        return std::nullopt;
    return grid_pairs(std::move(*parts), { auto_size() }, { auto_size() }, 0);
}

} // namespace shorthands

namespace serialize {

namespace {

// "[a b]", or nothing for no names; each name escaped so that it reads back.
std::string names_part(const std::vector<std::string>& names)
{
    if (names.empty())
        return {};
    std::string out = "[";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            out += ' ';
        css::serialize_identifier(names[i], out);
    }
    return out + "]";
}

// Skips empty parts, which lets callers pass the text of an unnamed line without leaving a double
// space.
void join(std::string& out, const std::string& part)
{
    if (part.empty())
        return;
    if (!out.empty())
        out += ' ';
    out += part;
}

// Gives null past the end, so a list with fewer name sets than tracks plus one is still written,
// just without those names.
const std::vector<std::string>* names_at(const std::vector<std::vector<std::string>>& line_names, std::size_t i)
{
    return i < line_names.size() ? &line_names[i] : nullptr;
}

} // namespace

std::string track_breadth(const TrackBreadth& b)
{
    switch (b.kind) {
    case TrackBreadth::Kind::Lp: return lp(b.lp);
    case TrackBreadth::Kind::Fr: return milli_to_string(b.fr, 1000) + "fr";
    case TrackBreadth::Kind::Auto: return "auto";
    case TrackBreadth::Kind::MinContent: return "min-content";
    case TrackBreadth::Kind::MaxContent: return "max-content";
    }
    return {};
}

std::string track_size(const TrackSize& size)
{
    switch (size.kind) {
    case TrackSize::Kind::MinMax: return "minmax(" + track_breadth(size.min) + ", " + track_breadth(size.max) + ")";
    case TrackSize::Kind::FitContent: return "fit-content(" + lp(size.lp) + ")";
    // minmax and fit-content are handled above, so the cast back sees only the kinds that both
    // enums share.
    default: return track_breadth(TrackBreadth { static_cast<TrackBreadth::Kind>(size.kind), size.lp, size.fr });
    }
}

std::string auto_repeat(const style::AutoRepeat& repeat)
{
    std::string body;
    for (std::size_t i = 0; i < repeat.tracks.size(); ++i) {
        if (const auto* names = names_at(repeat.line_names, i))
            join(body, names_part(*names));
        join(body, track_size(repeat.tracks[i]));
    }
    // Names after the last track of the group. With one track of 10px and the lines [a] and [b],
    // the result is "repeat(auto-fill, [a] 10px [b])".
    if (const auto* names = names_at(repeat.line_names, repeat.tracks.size()))
        join(body, names_part(*names));
    return std::string("repeat(") + (repeat.fill ? "auto-fill" : "auto-fit") + ", " + body + ")";
}

std::string track_list(const TrackList& list)
{
    if (list.tracks.empty() && !list.auto_repeat)
        return "none";
    std::string out;
    for (std::size_t i = 0; i < list.tracks.size(); ++i) {
        if (const auto* names = names_at(list.line_names, i))
            join(out, names_part(*names));
        if (list.auto_repeat && list.auto_repeat->index == i)
            join(out, auto_repeat(*list.auto_repeat));
        join(out, track_size(list.tracks[i]));
    }
    if (list.auto_repeat && list.auto_repeat->index >= list.tracks.size())
        join(out, auto_repeat(*list.auto_repeat));
    if (const auto* names = names_at(list.line_names, list.tracks.size()))
        join(out, names_part(*names));
    return out;
}

std::string grid_line(const GridLine& line)
{
    std::string out;
    switch (line.kind) {
    case GridLine::Kind::Auto: return "auto";
    case GridLine::Kind::Line: out = std::to_string(line.number); break;
    case GridLine::Kind::Span: out = "span " + std::to_string(line.number); break;
    case GridLine::Kind::Name: return css::serialize_identifier(line.name.value_or(""));
    }
    // Only numbered lines and spans get here, so the name always follows a number: a span of 2
    // with the name a is written "span 2 a".
    if (line.name) {
        out += ' ';
        css::serialize_identifier(*line.name, out);
    }
    return out;
}

namespace grid_row {

static std::string auto_list(const std::vector<TrackSize>& sizes)
{
    std::string out;
    for (const TrackSize& size : sizes)
        join(out, track_size(size));
    return out;
}

std::string grid_template_rows(const ComputedStyle& s) { return track_list(s.grid_template_rows); }
std::string grid_template_columns(const ComputedStyle& s) { return track_list(s.grid_template_columns); }
std::string grid_auto_rows(const ComputedStyle& s) { return auto_list(s.grid_auto_rows); }
std::string grid_auto_columns(const ComputedStyle& s) { return auto_list(s.grid_auto_columns); }
std::string grid_row_start(const ComputedStyle& s) { return grid_line(s.grid_row_start); }
std::string grid_row_end(const ComputedStyle& s) { return grid_line(s.grid_row_end); }
std::string grid_column_start(const ComputedStyle& s) { return grid_line(s.grid_column_start); }
std::string grid_column_end(const ComputedStyle& s) { return grid_line(s.grid_column_end); }

std::string grid_template_areas(const ComputedStyle& s)
{
    if (s.grid_template_areas.empty())
        return "none";
    std::string out;
    for (const auto& row : s.grid_template_areas) {
        std::string cells;
        // Cells are separated by one space whatever the source had. area_row() has already
        // shortened runs of dots, so "a  ...  b" is written as "a . b".
        for (const std::string& cell : row)
            join(cells, cell);
        join(out, quote(cells));
    }
    return out;
}

std::string grid_auto_flow(const ComputedStyle& s)
{
    // Indexed by the flow bits, so the order of the words is fixed by column = 1 and dense = 2: a
    // value of 2 reads "row dense". The mask keeps the index within the four entries.
    static constexpr std::string_view words[] = { "row", "column", "row dense", "column dense" };
    return std::string(words[s.grid_auto_flow & 3]);
}

} // namespace grid_row

} // namespace serialize

} // namespace hv::web::values
