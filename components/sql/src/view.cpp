/*
 * Returns the part of a statement that follows its first AS keyword outside parentheses, freed of
 * leading and trailing Unicode white space; CREATE VIEW v(a) AS SELECT 1 gives SELECT 1.
 */
#include "hv/base/utf8.hpp"
#include "hv/sql/parser.hpp"

namespace hv::sql {

std::optional<std::string> view_select_text(std::string_view text)
{
    // 1. The text must tokenize.
    auto tokens = tokenize(text);
    if (!tokens)
        return std::nullopt;

    // 2-3. The first bare AS outside parentheses marks the cut.
    long depth = 0;
    for (const Token& t : *tokens) {
        if (t.is_op("("))
            ++depth;
        else if (t.is_op(")"))
            --depth;
        else if (depth == 0 && t.is_keyword("AS")) {
            std::string_view rest = text.substr(t.end);
            // These start values make an empty or all-blank rest fail the begin < end test;
            // otherwise they become the byte bounds of the non-blank part.
            std::size_t begin = rest.size(), end = 0, offset = 0;
            while (offset < rest.size()) {
                auto d = utf8::decode(rest, offset);
                if (!utf8::is_white_space(d.code_point)) {
                    begin = std::min(begin, offset);
                    end = offset + d.length;
                }
                offset += d.length;
            }
            if (begin >= end)
                return std::nullopt;
            return std::string(rest.substr(begin, end - begin));
        }
    }

    // 4. No cut.
    return std::nullopt;
}

} // namespace hv::sql
