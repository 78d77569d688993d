// The built-in functions: each call's argument count checked before anything is
// evaluated, the arguments taken as texts, numbers, patterns, array names or
// targets as the function needs them, and the rewriting of sub and gsub.
#include "hv/commands/awk/interp.hpp"

#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "hv/awk/format.hpp"
#include "hv/base/box.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/sizes.hpp"
#include "hv/commands/textutils/letters.hpp"
#include "hv/determinism/math.hpp"

namespace hv::commands::awk {

namespace {

// How many arguments a built-in accepts, both bounds included.
struct Signature {
    std::string_view name;
    std::size_t least;
    std::size_t most;
};

// The largest size there is, so the test against the upper bound cannot fail.
constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

// This table also decides which names exist. A name added here needs its own branch in
// Interp::builtin, or its calls fall through to the fflush code at the end.
constexpr std::array<Signature, 22> signatures = { {
    { "length", 0, 1 },
    { "substr", 2, 3 },
    { "index", 2, 2 },
    { "split", 2, 3 },
    { "sub", 2, 3 },
    { "gsub", 2, 3 },
    { "match", 2, 2 },
    { "sprintf", 1, unbounded },
    { "tolower", 1, 1 },
    { "toupper", 1, 1 },
    { "sin", 1, 1 },
    { "cos", 1, 1 },
    { "exp", 1, 1 },
    { "log", 1, 1 },
    { "sqrt", 1, 1 },
    { "int", 1, 1 },
    { "atan2", 2, 2 },
    { "rand", 0, 0 },
    { "srand", 0, 1 },
    { "system", 1, 1 },
    { "close", 1, 1 },
    { "fflush", 0, 1 },
} };

// The byte offset of the character at 0-based character position `count`.
std::size_t byte_offset(std::string_view text, std::size_t from, std::uint64_t count)
{
    // Counting starts at the byte offset from, which must be a character boundary, and stops at
    // the end of the text if count runs past it. In "aéb", two characters from 0 lead to byte 3,
    // as é takes two bytes.
    std::size_t at = from;
    while (count > 0 && at < text.size()) {
        at += utf8::decode(text, at).length;
        --count;
    }
    return at;
}

// $0 as an assignable expression: the default target of sub and gsub.
const Expr& whole_record()
{
    // Built once and kept for the life of the process, so the returned reference stays valid.
    static const Expr record { Expr::Field { Box<Expr>(Expr { Expr::Num { 0 } }) } };
    return record;
}

// The first occurrence of a long needle, by Knuth-Morris-Pratt: linear in both
// texts, so no pair of them makes the search quadratic.
std::size_t find_long(std::string_view haystack, std::string_view needle)
{
    // border[n] is the length of the longest proper prefix of the needle's first n bytes that also
    // ends them; for "abab" border[4] is 2. The needle must not be empty, because needle[k] is
    // read before any length test.
    std::vector<std::size_t> border(needle.size() + 1, 0);
    for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k])
            k = border[k];
        if (needle[i] == needle[k])
            ++k;
        border[i + 1] = k;
    }
    // The haystack position never moves back; on a mismatch only k, the number of needle bytes
    // matched so far, falls to the next shorter border.
    for (std::size_t i = 0, k = 0; i < haystack.size(); ++i) {
        while (k > 0 && haystack[i] != needle[k])
            k = border[k];
        if (haystack[i] == needle[k])
            ++k;
        // Here i is the last byte of the match, so a 64-byte needle ending at byte 99 began at 36.
        if (k == needle.size())
            return i + 1 - needle.size();
    }
    return std::string_view::npos;
}

// Adds the replacement for one match: a bare & stands for the matched text, and a backslash before
// & or another backslash yields that character alone. Any other backslash, including one at the
// very end, is kept. With "ab" matched, [&]\& becomes [ab]&.
void append_replacement(std::string& out, std::string_view replacement, std::string_view matched)
{
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        char c = replacement[i];
        if (c == '&') {
            out += matched;
        } else if (c == '\\' && i + 1 < replacement.size() && (replacement[i + 1] == '&' || replacement[i + 1] == '\\')) {
            out += replacement[++i];
        } else {
            out += c;
        }
    }
}

} // namespace

// Rewrites the target from left to right into result.text, where resume is the first target byte
// not yet copied. The caller must look at stopped and too_large before using the text, since
// either can mean that the work ended early.
Substitution substitute(const command::Regex& regex, std::string_view replacement, std::string_view target,
    bool global, std::uint64_t max_searches)
{
    Substitution result;
    std::string& out = result.text;
    std::size_t resume = 0;
    // The end of the last match replaced, so that an empty match touching it is not replaced
    // again. Replacing x* by - throughout "xab" gives -a-b-, with no second dash right after the
    // x.
    std::optional<std::size_t> previous_end;
    // Copies a whole character, so the next search does not start in the middle of one. The
    // position must lie before the end of the target, which the callers test first.
    auto copy_character = [&](std::size_t at) {
        std::size_t length = utf8::decode(target, at).length;
        out.append(target.substr(at, length));
        resume = at + length;
    };
    auto finish = [&] {
        if (resume < target.size())
            out.append(target.substr(resume));
        result.too_large = out.size() > command::max_file_size;
        return result;
    };
    auto search = [&](std::size_t from) -> std::optional<command::Span> {
        // Running out of searches looks like finding no match to the loop below; only the stopped
        // flag tells the two apart.
        if (result.searches == max_searches) {
            result.stopped = true;
            return std::nullopt;
        }
        ++result.searches;
        return regex.find(target, from);
    };
    for (;;) {
        // 1-2. The next match from the resume position.
        if (resume > target.size())
            return finish();
        auto match = search(resume);
        if (!match)
            return finish();

        // 3. An empty match right after the previous replacement is passed over.
        if (match->empty() && previous_end == match->begin) {
            // Everything before this point has been copied already, so nothing is left to add.
            if (match->begin == target.size())
                return result;
            copy_character(match->begin);
            // The search now starts past previous_end, so whatever it finds needs no second test
            // for touching the last match.
            match = search(resume);
            if (!match)
                return finish();
        }

        // 4. Replace.
        out.append(target.substr(resume, match->begin - resume));
        append_replacement(out, replacement, target.substr(match->begin, match->size()));
        ++result.count;
        // Tested after each replacement so that a long replacement repeated many times cannot
        // build a huge text first.
        if (out.size() > command::max_file_size) {
            result.too_large = true;
            return result;
        }

        // 5-7. sub stops; gsub goes on after the match, one character on after an
        // empty one.
        if (!global) {
            // finish copies what follows the single match.
            resume = match->end;
            return finish();
        }
        if (!match->empty()) {
            resume = match->end;
            previous_end = match->end;
            continue;
        }
        // An empty match at the very end is the last possible one, and there is no character left
        // for copy_character to decode.
        if (match->begin == target.size())
            return result;
        copy_character(match->begin);
        previous_end = match->end;
    }
}

// Takes the arguments as unevaluated expressions, because some functions need the expression
// itself: split an array name, sub and gsub a target to assign to, length possibly an array. Name
// and count are checked first, so a wrong call fails without side effects from its arguments. A
// failure while evaluating an argument leaves through HV_TRY.
std::expected<Value, Fail> Interp::builtin(const std::string& name, const std::vector<Expr>& args)
{
    // 1-3. The conversion format, the name and the argument count.
    std::string format = convfmt();
    const Signature* signature = nullptr;
    for (const auto& entry : signatures) {
        if (entry.name == name)
            signature = &entry;
    }
    if (signature == nullptr)
        return std::unexpected(Fail::usage(fmt::format("awk: unknown function {}", name)));
    // Comes before the general count check, whose message would print the huge upper bound.
    if (name == "sprintf" && args.empty())
        return std::unexpected(Fail::usage("awk: sprintf needs a format string"));
    if (args.size() < signature->least || args.size() > signature->most)
        return std::unexpected(Fail::usage(fmt::format(
            "awk: {} takes {}..={} arguments, got {}", name, signature->least, signature->most, args.size())));

    // Each call of text or number evaluates the argument afresh, so a branch must call them once
    // per argument, or something like i++ would take effect twice.
    auto text = [&](std::size_t i) -> std::expected<std::string, Fail> { return HV_TRY(eval(args[i])).text(format); };
    auto number = [&](std::size_t i) -> std::expected<double, Fail> { return HV_TRY(eval(args[i])).num(); };
    auto result_text = [&](std::string out) -> std::expected<Value, Fail> {
        HV_TRY(check_size(out.size()));
        return Value::of_str(std::move(out));
    };

    // 4. Each function, its arguments evaluated as it needs them.
    if (name == "length") {
        // Charged by size because counting characters has to walk the whole record.
        if (args.empty()) {
            HV_TRY(charge_bytes(record.size()));
            return Value::of_num(static_cast<double>(utf8::count(record)));
        }
        // A bare name is looked up before it is evaluated, since for an array the answer is its
        // number of elements. NF skips the lookup and is evaluated like any other expression.
        if (const auto* variable = std::get_if<Expr::Var>(&args[0].node)) {
            Cell* cell = variable->name == "NF" ? nullptr : lookup(variable->name);
            if (cell != nullptr) {
                if (const auto* elements = std::get_if<std::shared_ptr<Array>>(&cell->value))
                    return Value::of_num(static_cast<double>((*elements)->size()));
            }
        }
        return Value::of_num(static_cast<double>(utf8::count(HV_TRY(text(0)))));
    }
    if (name == "substr") {
        std::string whole = HV_TRY(text(0));
        double m = HV_TRY(number(1));
        double characters = static_cast<double>(utf8::count(whole));
        // Positions are rounded to the nearest whole number and treated as a half-open, 1-based
        // range from start to end. For substr("hello", 2, 3) the range is 2 to 5, giving "ell".
        double start = std::isnan(m) ? 0 : std::floor(m + 0.5);
        double end = std::numeric_limits<double>::infinity();
        if (args.size() == 3) {
            double n = HV_TRY(number(2));
            end = start + (std::isnan(n) ? 0 : std::floor(n + 0.5));
        }
        // The start is raised to 1 only after the end was computed from it, so substr("hello", 0,
        // 2) covers 0 to 2 and yields just "h".
        double first = std::max(start, 1.0);
        // The end is NaN when an infinite negative start meets an infinite length; the range then
        // runs to the end of the text.
        double last = std::isnan(end) ? characters + 1 : std::min(end, characters + 1);
        // Past this test first is at least 1 and last at most one beyond the text, so both
        // conversions to unsigned below are in range.
        if (!(first < last))
            return Value::of_str("");
        std::size_t begin = byte_offset(whole, 0, static_cast<std::uint64_t>(first - 1));
        std::size_t stop = byte_offset(whole, begin, static_cast<std::uint64_t>(last - first));
        return Value::of_str(whole.substr(begin, stop - begin));
    }
    if (name == "index") {
        std::string haystack = HV_TRY(text(0));
        std::string needle = HV_TRY(text(1));
        // Short needles use the library search, whose cost per position is bounded by the small
        // length; find_long keeps long ones linear. An empty needle is found at offset 0, so index
        // returns 1.
        std::size_t found = needle.size() < 64 ? haystack.find(needle) : find_long(haystack, needle);
        if (found == std::string::npos)
            return Value::of_num(0);
        // The byte offset is turned into a 1-based character position: "a" in "éa" lies at byte 2
        // and gives 2.
        return Value::of_num(static_cast<double>(1 + utf8::count(std::string_view(haystack).substr(0, found))));
    }
    if (name == "split") {
        std::string whole = HV_TRY(text(0));
        const auto* variable = std::get_if<Expr::Var>(&args[1].node);
        if (variable == nullptr)
            return std::unexpected(Fail::usage("awk: split's second argument must be an array"));
        std::string separator;
        // Without a third argument FS decides; a regex literal supplies its source unevaluated,
        // and anything else is evaluated to text.
        if (args.size() == 2)
            separator = text_var("FS");
        else if (const auto* literal = std::get_if<Expr::Regex>(&args[2].node))
            separator = literal->source;
        else
            separator = HV_TRY(text(2));
        auto pieces = HV_TRY(split_text(whole, separator, false));
        auto elements = HV_TRY(array(variable->name));
        // Cleared only after the text and separator were read and split, so split(a[1], a) still
        // sees the old element.
        elements->clear();
        // The keys are the decimal texts "1", "2" and so on, in the order of the pieces.
        for (std::size_t i = 0; i < pieces.size(); ++i)
            (*elements)[std::to_string(i + 1)] = hv::awk::input_value(std::move(pieces[i]));
        return Value::of_num(static_cast<double>(pieces.size()));
    }
    if (name == "sub" || name == "gsub") {
        command::Regex regex = HV_TRY(regex_of(args[0]));
        std::string replacement = HV_TRY(text(1));
        const Expr& target = args.size() == 3 ? args[2] : whole_record();
        if (!target.assignable())
            return std::unexpected(Fail::usage(fmt::format("awk: {}'s third argument must be assignable", name)));
        std::string current = HV_TRY(eval(target)).text(format);
        // Each search counts against the budget, so one call cannot run far past it.
        std::uint64_t steps_left = steps < steps_allowed ? steps_allowed - steps : 0;
        // The limit turns the remaining steps into a number of searches, with one step's worth
        // beyond what is left.
        Substitution done = substitute(
            regex, replacement, current, name == "gsub", (steps_left + 1) * (text_bytes_per_step / piece_bytes));
        HV_TRY(charge_bytes(done.searches * piece_bytes));
        if (done.stopped)
            HV_TRY(charge_steps(steps_allowed)); // past the budget whatever was left
        // The text may have been cut short, so its real length is unknown; a size just over the
        // limit is reported in its place.
        if (done.too_large)
            HV_TRY(check_size(command::max_file_size + 1));
        // Without a replacement the target is not assigned at all, so it keeps its value as it
        // was.
        if (done.count > 0)
            HV_TRY(assign(target, Value::of_str(std::move(done.text))));
        return Value::of_num(static_cast<double>(done.count));
    }
    if (name == "match") {
        std::string subject = HV_TRY(text(0));
        command::Regex regex = HV_TRY(regex_of(args[1]));
        auto found = regex.find(subject);
        // These values stand when nothing matches: RSTART 0 and RLENGTH -1. For "foobar" and o+
        // both become 2.
        double start = 0;
        double length = -1;
        if (found) {
            start = static_cast<double>(1 + utf8::count(std::string_view(subject).substr(0, found->begin)));
            length = static_cast<double>(utf8::count(std::string_view(subject).substr(found->begin, found->size())));
        }
        // Both variables are set even without a match, so results of an earlier call do not
        // linger.
        HV_TRY(set_var("RSTART", Value::of_num(start)));
        HV_TRY(set_var("RLENGTH", Value::of_num(length)));
        return Value::of_num(start);
    }
    if (name == "sprintf") {
        std::string pattern = HV_TRY(text(0));
        std::vector<Value> values;
        // The values are passed on unconverted, since the format decides whether each is used as
        // text or number.
        for (std::size_t i = 1; i < args.size(); ++i)
            values.push_back(HV_TRY(eval(args[i])));
        return result_text(HV_TRY(hv::awk::format_spec(pattern, values)));
    }
    if (name == "tolower" || name == "toupper") {
        // Text from a command's output may hold bytes that are not UTF-8; they map
        // as U+FFFD.
        std::string subject = HV_TRY(text(0));
        if (!utf8::is_valid(subject))
            subject = utf8::lossy(subject);
        // The size is checked again because the text can grow: one invalid byte becomes the three
        // bytes of U+FFFD.
        return result_text(name == "tolower" ? textutils::lower_case(subject) : textutils::upper_case(subject));
    }
    if (name == "sin")
        return Value::of_num(math::sin(HV_TRY(number(0))));
    if (name == "cos")
        return Value::of_num(math::cos(HV_TRY(number(0))));
    if (name == "exp")
        return Value::of_num(math::exp(HV_TRY(number(0))));
    if (name == "log")
        return Value::of_num(math::ln(HV_TRY(number(0))));
    if (name == "sqrt")
        return Value::of_num(std::sqrt(HV_TRY(number(0))));
    // Cuts towards zero, so int(-3.7) is -3.
    if (name == "int")
        return Value::of_num(std::trunc(HV_TRY(number(0))));
    if (name == "atan2") {
        // Evaluated in separate statements to fix the order; C++ leaves the order of call
        // arguments open.
        double y = HV_TRY(number(0));
        double x = HV_TRY(number(1));
        return Value::of_num(math::atan2(y, x));
    }
    if (name == "rand") {
        // The drand48 recurrence; the top 32 of its 48 bits over 2^32, so 1 never occurs.
        rand_state = (rand_state * 0x5DEECE66Dull + 11) & ((std::uint64_t { 1 } << 48) - 1);
        return Value::of_num(static_cast<double>(rand_state >> 16) / 4294967296.0);
    }
    if (name == "srand") {
        std::int64_t seed = args.empty() ? static_cast<std::int64_t>(now) : field_index(HV_TRY(number(0)));
        // Read before the new seed replaces it, because srand returns the previous seed.
        double previous = static_cast<double>(rand_seed);
        rand_seed = static_cast<std::uint64_t>(seed);
        // The state depends on the seed alone, so the same seed repeats the same sequence. The
        // product wraps at 64 bits, and rand then keeps the low 48.
        rand_state = rand_seed * 6364136223846793005ull + 1;
        return Value::of_num(previous);
    }
    if (name == "system") {
        std::string line = HV_TRY(text(0));
        // Output held for files and commands goes out first, so that the command runs after it has
        // been delivered.
        HV_TRY(flush_all());
        CommandResultParts result = run_command(line, "");
        // Both sizes are checked before either text grows, so a failure adds neither.
        HV_TRY(check_size(stdout_text.size() + result.out.size()));
        HV_TRY(check_size(stderr_text.size() + result.err.size()));
        stdout_text += result.out;
        stderr_text += result.err;
        return Value::of_num(result.status);
    }
    if (name == "close") {
        std::string stream = HV_TRY(text(0));
        return Value::of_num(HV_TRY(close_stream(stream)));
    }
    // fflush
    if (args.empty()) {
        // Only fflush gets this far, since the table has refused unknown names and every other
        // known one has returned.
        HV_TRY(flush_all());
    } else {
        std::string stream = HV_TRY(text(0));
        HV_TRY(close_stream(stream));
    }
    // The result is 0 whatever close_stream returned; only a failure is passed on.
    return Value::of_num(0);
}

} // namespace hv::commands::awk
