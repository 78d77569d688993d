// Which name tokens of a stored schema text stand for one table or for one column of
// a table: what ALTER TABLE renames, and what a dropped column must not leave behind.
// Keywords, declared types, aliases, function and collation names and the columns of
// other tables that merely share the name are never references.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hv/sql/error.hpp"
#include "hv/sql/schema.hpp"

namespace hv::sql::dml {

// A table (by its stored name), or one column of it.
struct NameTarget {
    std::string table;
    std::optional<std::string> column;
};

// A byte span of a text: its first byte and the byte just past it.
using Span = std::pair<std::size_t, std::size_t>;

// The spans of the name tokens in `sql` (a CREATE TABLE, INDEX, VIEW or TRIGGER text)
// that stand for the target, in text order, resolved against the State as it is
// before any change. Each name token equal to the target's name is put in its place
// by a probe name and the text is parsed again; the probe's place in the tree says
// what the token is. A text that does not tokenize gives no spans; one that does not
// parse fails with the parser's message. For a column, `ambiguous` (when given) is set
// when an unqualified reference finds the column in two tables of one query.
Result<std::vector<Span>> name_references(const State& state, std::string_view sql, const NameTarget& target,
    bool* ambiguous = nullptr);

// The text with every span replaced by `replacement` (spans in text order, apart).
std::string replace_spans(std::string_view text, const std::vector<Span>& spans, std::string_view replacement);

} // namespace hv::sql::dml
