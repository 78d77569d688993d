// `cat` (also `type` and Get-Content): files or standard input, with the line
// numbering and marking letters.
#include "hv/commands/system/cat.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "hv/base/try.hpp"
#include "hv/command/options.hpp"

namespace hv::commands::system {

using namespace computer;
using namespace command;

// Collects the whole text first and splits it into lines afterwards, so line numbers run on across
// operands and a file without a final line feed joins its last line to the next file's first: "a"
// followed by "b\n" is the single line "ab".
CommandOutcome cmd_cat(const Computer& computer, std::string_view name, std::span<const std::string> words,
    std::string_view input)
{
    // 1. Options.
    static constexpr std::array<LongOption, 7> long_options = { { { "number", U'n' },
        { "number-nonblank", U'b' }, { "show-ends", U'E' }, { "show-tabs", U'T' }, { "show-all", U'A' },
        { "squeeze-blank", U's' }, { "show-nonprinting", U'v' } } };
    auto parsed = HV_TRY(options(name, words, U"nbETAsvu", U"", long_options));

    // 2. The content: standard input, or the operands in order.
    std::string content;
    if (parsed.operands.empty())
        content = input;
    for (const auto& operand : parsed.operands) {
        auto text = HV_TRY(read_text(computer, name, operand, input));
        content += text;
    }

    // 3. Unchanged without a processing letter.
    bool number = has_option(parsed, U'n');
    bool nonblank = has_option(parsed, U'b');
    bool squeeze = has_option(parsed, U's');
    bool ends = has_option(parsed, U'E') || has_option(parsed, U'A');
    bool tabs = has_option(parsed, U'T') || has_option(parsed, U'A');
    // Without a processing letter the text goes back byte for byte, and the line loop below is
    // never entered.
    if (!(number || nonblank || squeeze || ends || tabs || has_option(parsed, U'v')))
        return content;

    // 4-5. Line by line.
    bool final_newline = content.ends_with('\n');
    // A final line feed ends the last line and does not start another. Left in place, "a\nb\n"
    // would split into three lines and -n would number an empty third one.
    if (final_newline)
        content.pop_back();
    std::string out;
    std::size_t counter = 0;
    bool previous_empty = false;
    // This view points into `content`, so `content` must not change from here on.
    std::string_view rest = content;
    // The condition guards only against empty content; a running loop ends at the `break` after
    // the line that has no line feed behind it.
    while (!content.empty()) {
        auto cut = rest.find('\n');
        std::string_view line = rest.substr(0, cut);
        bool empty = line.empty();
        if (!(squeeze && empty && previous_empty)) {
            std::string text;
            for (char c : line)
                text += tabs && c == '\t' ? std::string("^I") : std::string(1, c);
            if (number)
                out += fmt::format("{:>6}\t", ++counter);
            else if (nonblank)
                out += empty ? std::string("      \t") : fmt::format("{:>6}\t", ++counter);
            out += text + (ends ? "$" : "") + "\n";
        }
        // Set for skipped lines too, so a run of empty lines of whatever length keeps just its
        // first. A skipped line does not advance the counter either: "a\n\n\nb\n" with -s and -n
        // gets the numbers 1, 2 and 3.
        previous_empty = empty;
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }

    // 6. No final line feed when the content had none.
    if (!final_newline && out.ends_with('\n'))
        out.pop_back();
    return out;
}

} // namespace hv::commands::system
