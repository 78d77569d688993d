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

std::vector<Line> lines_of(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back({ lines.size(), text.substr(start) });
            break;
        }
        std::size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
        lines.push_back({ lines.size(), text.substr(start, stop - start) });
        start = end + 1;
    }
    return lines;
}

std::vector<Line> select_lines(std::span<const Line> lines, const Regex& regex, bool invert)
{
    std::vector<Line> selected;
    for (const auto& line : lines) {
        if (regex.matches(line.text) != invert)
            selected.push_back(line);
    }
    return selected;
}

} // namespace hv::commands::grep
