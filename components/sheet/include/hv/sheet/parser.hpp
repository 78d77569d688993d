// The formula language: parsing the text of a cell after its "=" into a syntax tree
// (expr.hpp), and the operations on trees that do not evaluate them: printing back to
// text, quoting sheet names, listing and visiting references, finding references in
// raw text for highlighting, and rewriting references through a mapping.
//
// Parsing fails with one short English message and no tree. A tree deeper than
// max_depth levels (a lone literal is one level; every node counts, so a chain of n
// binary operators is about n levels) is refused with "the formula is nested too
// deeply" as soon as the parser reaches that depth, so no formula can exhaust the stack
// of this or any later pass.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hv/sheet/expr.hpp"

namespace hv::sheet::parser {

inline constexpr std::size_t max_depth = 1024;

// The formula text, with or without a leading "=", as a tree; or the parser's message
// ("the formula is empty", "missing )", "unexpected character €", ...). Tokenizer
// errors win over grammar errors wherever they stand.
std::expected<Formula, std::string> parse(std::string_view text);

// A reference read at the very start of a text: a Ref or RangeRef node (its sheet as
// written, apostrophes removed) and the bytes it spans, sheet prefix included.
struct FoundReference {
    Expr expr;
    std::size_t length = 0;
};
std::optional<FoundReference> reference(std::string_view text);

// The formula text of a tree, without a leading "=": no blanks, and no parentheses but
// those of Paren nodes. A number prints in the General format when that reads back to
// the same double, else with the fewest significant digits (up to 17) that do, in the
// General format's layout; so every tree from the parser prints to a text that parses
// back to an equal tree.
std::string print(const Expr& expr);
void print(const Expr& expr, std::string& out);

// The sheet name as it must stand before "!": unchanged when it is a run of letters and
// digits of any script, "." and "_", not starting with an ASCII digit and not starting
// with a reference ("Sheet1", "TRUE", "Données"); otherwise in apostrophes with every
// apostrophe doubled ("'My Sheet'", "'A1'", "''").
std::string quote_sheet(std::string_view name);

// One reference of a tree: its sheet, its first and last corners as stored (a single
// cell gives its cell twice).
struct Reference {
    std::optional<std::string> sheet;
    CellRef first;
    CellRef last;
    friend bool operator==(const Reference&, const Reference&) = default;
};
// Appends the references of the tree in tree order (a node before its children, left
// before right, arguments in order; array elements are not visited).
void references(const Expr& expr, std::vector<Reference>& out);

// Calls visit on every node in tree order.
void walk(const Expr& expr, const std::function<void(const Expr&)>& visit);

// A reference found in raw formula text (complete or not): the sheet as written, the
// byte offsets of the reference with its sheet prefix, and the cells it covers with
// the smaller corner first (whole columns and rows spanning the sheet).
struct RefSpan {
    std::optional<std::string> sheet;
    std::size_t from = 0;
    std::size_t to = 0;
    Range range;
    friend bool operator==(const RefSpan&, const RefSpan&) = default;
};
// The references of the text in text order, skipping text literals and the insides of
// words (function and defined names).
std::vector<RefSpan> reference_spans(std::string_view text);

// The new corner for a corner of a reference (its sheet, the corner), or none when the
// reference cannot stand any more.
using RefMapping = std::function<std::optional<CellRef>(const std::optional<std::string>& sheet, const CellRef& corner)>;
// A new tree with every reference passed through the mapping, corner by corner (both
// corners of a range always asked, first then last); a reference with a corner mapped
// to none becomes the #REF! error literal.
Expr map_refs(const Expr& expr, const RefMapping& mapping);

} // namespace hv::sheet::parser
