/*
 * Turns grep's pattern texts into a single alternation by cutting, converting, wrapping and
 * joining them, so that one compiled expression can stand for all patterns.
 */
#include "hv/commands/grep/patterns.hpp"

#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"

namespace hv::commands::grep {

using namespace command;

std::expected<std::string, Fail> prepare_patterns(std::span<const std::string> texts, const PatternRules& rules)
{
    std::string joined;
    bool first = true;
    for (const auto& text : texts) {
        // 1. Every line of a pattern text is a pattern, empty ones included.
        std::string_view rest = text;
        // The text "a\n" yields "a" and then an empty piece, and an empty text yields one empty
        // piece, since the end is tested after the piece is added.
        while (true) {
            auto cut = rest.find('\n');
            std::string_view piece = rest.substr(0, cut);

            // 2. Quoted or translated.
            std::string expression = rules.fixed ? Regex::quote(utf8::lossy(piece, utf8::Replace::each_byte))
                                                 : HV_TRY(translate(piece, rules.syntax));

            // 3. Wrapped, then joined.
            if (!first)
                joined += '|';
            first = false;
            // The group keeps a piece's own alternation under both anchors: `^a|b$` would accept
            // "ab", `^(?:a|b)$` doesn't.
            if (rules.whole_line)
                joined += "^(?:" + expression + ")$";
            else if (rules.whole_word)
                joined += "\\b(?:" + expression + ")\\b";
            else
                joined += "(?:" + expression + ")";

            if (cut == std::string_view::npos)
                break;
            rest.remove_prefix(cut + 1);
        }
    }
    return joined;
}

} // namespace hv::commands::grep
