/*
 * Decides whether a shell condition holds, either for the few words of a plain test or for a list
 * of items with negation, groups, "&&" and "||". The list is worked through by recursive descent:
 * cond_or_at calls cond_and, which calls cond_term, which settles one test or goes back to
 * cond_or_at for a group. All of them share one position, and each moves it past the items it has
 * used. String, pattern and regex matches are settled in cond_term, while other tests go to
 * test_primary or binary, which may consult the computer's Vfs. The first error ends the
 * evaluation.
 */
#include "hv/shell/conditions.hpp"

#include <array>
#include <optional>

#include <re2/re2.h>

#include "arithmetic.hpp"
#include "hv/command/pattern.hpp"
#include "hv/computer/computer.hpp"

namespace hv::shell {

using namespace computer;
using namespace command;

namespace {

// Relies on op having passed is_unary, because a name that matches no branch ends up at the last
// line and is treated as "-x". An operator added to is_unary without a branch here would silently
// test execute permission.
bool unary(const Computer& computer, std::string_view op, std::string_view operand)
{
    if (op == "-n")
        return !operand.empty();
    if (op == "-z")
        return operand.empty();
    std::string path = normalize_path(computer.cwd, operand);
    const Vfs& vfs = computer.vfs;
    const std::string& user = computer.user;
    if (op == "-e")
        return vfs.metadata(path, true).has_value();
    // The three flags of check_access are read, write and execute, in that order. Both -f and -d
    // depend on the user's permissions and then on the read or listing itself succeeding, so they
    // ask for more than existence.
    if (op == "-f")
        return vfs.check_access(path, user, true, false, false) && vfs.read(path);
    if (op == "-d")
        return vfs.check_access(path, user, true, false, true) && vfs.list(path);
    if (op == "-s") {
        auto metadata = vfs.metadata(path, true);
        return metadata && metadata->size != 0;
    }
    // Metadata is requested with false here so that it describes the link itself and not its
    // target, which is what the other tests look at.
    if (op == "-L" || op == "-h") {
        auto metadata = vfs.metadata(path, false);
        return metadata && metadata->is_symlink;
    }
    if (op == "-r")
        return vfs.check_access(path, user, true, false, false).has_value();
    if (op == "-w")
        return vfs.check_access(path, user, false, true, false).has_value();
    return vfs.check_access(path, user, false, false, true).has_value(); // -x
}

bool is_unary(std::string_view op)
{
    static constexpr std::array<std::string_view, 11> names = { "-e", "-f", "-d", "-s", "-L", "-h", "-r", "-w", "-x",
        "-n", "-z" };
    return std::ranges::find(names, op) != names.end();
}

// None stands for a path without metadata, which lets binary tell a missing file from an old one.
std::optional<std::uint64_t> modified(const Computer& computer, std::string_view operand)
{
    auto metadata = computer.vfs.metadata(normalize_path(computer.cwd, operand), true);
    if (!metadata)
        return std::nullopt;
    return metadata->modified;
}

std::expected<bool, Fail> binary(const Computer& computer, std::string_view left, std::string_view op,
    std::string_view right)
{
    if (op == "=" || op == "==")
        return left == right;
    if (op == "!=")
        return left != right;
    // Both sides are parsed before anything is compared, so "7 -eq x" is a failure and not simply
    // false.
    if (op == "-eq" || op == "-ne" || op == "-lt" || op == "-gt" || op == "-le" || op == "-ge") {
        auto a = arithmetic::parse_signed(left);
        if (!a)
            return std::unexpected(Fail::make("invalid integer", 1));
        auto b = arithmetic::parse_signed(right);
        if (!b)
            return std::unexpected(Fail::make("invalid integer", 1));
        if (op == "-eq")
            return *a == *b;
        if (op == "-ne")
            return *a != *b;
        if (op == "-lt")
            return *a < *b;
        if (op == "-gt")
            return *a > *b;
        if (op == "-le")
            return *a <= *b;
        return *a >= *b;
    }
    if (op == "-nt" || op == "-ot") {
        auto a = modified(computer, left);
        auto b = modified(computer, right);
        // The swap turns "a -ot b" into "b -nt a". With a modified at 100 and b at 200, the test
        // becomes 200 > 100 and is true. Equal times give false for both operators, and so do two
        // missing files.
        if (op == "-ot")
            std::swap(a, b);
        // The first path is newer (for -ot: the second is older) or the only one.
        if (!a)
            return false;
        return !b || *a > *b;
    }
    return std::unexpected(Fail::usage("unsupported test operator `" + std::string(op) + "`"));
}

// The kind decides which list applies: "<" and ">" count only as Op items, the other operators
// only as words. "&&" and ")" are therefore never taken for infix operators.
bool is_infix(const Item& item)
{
    static constexpr std::array<std::string_view, 12> words = { "=", "==", "!=", "=~", "-eq", "-ne", "-lt", "-gt",
        "-le", "-ge", "-nt", "-ot" };
    if (item.kind == Item::Kind::Op)
        return item.text == "<" || item.text == ">";
    return std::ranges::find(words, item.text) != words.end();
}

// Also false past the end, so the loops below need no bounds check of their own.
bool is_op(std::span<const Item> items, std::size_t position, std::string_view text)
{
    return position < items.size() && items[position].kind == Item::Kind::Op && items[position].text == text;
}

std::expected<bool, std::string> cond_term(const Computer& computer, std::span<const Item> items,
    std::size_t& position, std::uint32_t level);
std::expected<bool, std::string> cond_or_at(const Computer& computer, std::span<const Item> items,
    std::size_t& position, std::uint32_t level);

// Negations and groups nested deeper than this end the evaluation; the items of
// one command line are bounded, but their nesting must not exhaust the stack.
constexpr std::uint32_t max_condition_nesting = 256;

std::expected<bool, std::string> cond_and(const Computer& computer, std::span<const Item> items,
    std::size_t& position, std::uint32_t level)
{
    auto value = cond_term(computer, items, position, level);
    if (!value)
        return value;
    bool result = *value;
    while (is_op(items, position, "&&")) {
        ++position;
        // The right side is evaluated even when result is already false, because evaluating it is
        // also what moves position past it. An error on the right therefore fails the whole
        // condition whatever the left side gave.
        auto next = cond_term(computer, items, position, level);
        if (!next)
            return next;
        result = result && *next;
    }
    return result;
}

std::expected<bool, std::string> cond_or_at(const Computer& computer, std::span<const Item> items,
    std::size_t& position, std::uint32_t level)
{
    auto value = cond_and(computer, items, position, level);
    if (!value)
        return value;
    bool result = *value;
    while (is_op(items, position, "||")) {
        ++position;
        // Each operand of "||" is a whole "&&" chain, so "a || b && c" groups as "a || (b && c)".
        // As in cond_and, the right side is evaluated even if the result is already known.
        auto next = cond_and(computer, items, position, level);
        if (!next)
            return next;
        result = result || *next;
    }
    return result;
}

std::expected<bool, std::string> cond_term(const Computer& computer, std::span<const Item> items,
    std::size_t& position, std::uint32_t level)
{
    // 1. An operand is needed.
    if (position >= items.size())
        return std::unexpected(std::string("expected an operand"));
    // Only groups and negations raise the level, so a long flat chain does not use it up. Starting
    // from 0, an operand inside 255 groups is still evaluated, and one inside 256 is refused.
    if (level >= max_condition_nesting)
        return std::unexpected(std::string("expression nests too deeply"));
    const Item& item = items[position];

    // 2. A group.
    if (item.kind == Item::Kind::Op) {
        if (item.text != "(")
            return std::unexpected(std::string("expected an operand"));
        ++position;
        auto inner = cond_or_at(computer, items, position, level + 1);
        if (!inner)
            return inner;
        if (!is_op(items, position, ")"))
            return std::unexpected(std::string("expected `)`"));
        ++position;
        return inner;
    }

    // 3. Negation binds tighter than "&&" and "||".
    if (item.text == "!") {
        ++position;
        auto inner = cond_term(computer, items, position, level + 1);
        if (!inner)
            return inner;
        return !*inner;
    }

    // 4. A left operand and an infix operator.
    ++position;
    // Infix operators are tried before unary ones, so in "-f == x" the first word is text to
    // compare and not a file test.
    if (position < items.size() && is_infix(items[position])) {
        const Item& op = items[position++];
        if (position >= items.size() || items[position].kind != Item::Kind::Word)
            return std::unexpected("`" + op.text + "` needs a right operand");
        const Item& right = items[position++];
        // This compares text, not numbers: "10" < "9" is true because "1" sorts before "9".
        if (op.text == "<")
            return item.text < right.text;
        if (op.text == ">")
            return item.text > right.text;
        if (op.text == "=" || op.text == "==" || op.text == "!=") {
            bool equal = right.pattern ? wildcard(right.text, item.text) : item.text == right.text;
            return op.text == "!=" ? !equal : equal;
        }
        if (op.text == "=~") {
            // PartialMatch looks for the expression anywhere in the text, so "abc" matches "b"
            // unless the expression is anchored. Logging is off because a malformed expression is
            // returned as an error instead.
            RE2::Options options;
            options.set_log_errors(false);
            RE2 pattern(right.text, options);
            if (!pattern.ok())
                return std::unexpected(pattern.error());
            return RE2::PartialMatch(item.text, pattern);
        }
        // Only the message of a Fail is passed on, since the error type here is a string and has
        // no place for a status.
        auto value = binary(computer, item.text, op.text, right.text);
        if (!value)
            return std::unexpected(std::move(value.error().message));
        return *value;
    }

    // 5. A unary test, or a plain word that is true when not empty.
    if (item.text.size() == 2 && item.text[0] == '-' && position < items.size()
        && items[position].kind == Item::Kind::Word) {
        // The following word is used up as the operand, and test_primary rejects operators it does
        // not know. If no Word follows, "-f" falls through to the last line and is true as a
        // non-empty string.
        std::array<std::string, 2> words = { item.text, items[position++].text };
        auto value = test_primary(computer, words);
        if (!value)
            return std::unexpected(std::move(value.error().message));
        return *value;
    }
    return !item.text.empty();
}

} // namespace

// The number of words alone picks the form. A lone "-f" is thus a non-empty string and true, while
// no words at all give false.
std::expected<bool, Fail> test_primary(const Computer& computer, std::span<const std::string> words)
{
    switch (words.size()) {
    case 0:
        return false;
    case 1:
        return !words[0].empty();
    case 2:
        if (is_unary(words[0]))
            return unary(computer, words[0], words[1]);
        if (words[0].size() == 2 && words[0][0] == '-')
            return std::unexpected(Fail::usage("unsupported test operator `" + words[0] + "`"));
        return std::unexpected(Fail::usage("unsupported test expression"));
    case 3:
        return binary(computer, words[0], words[1], words[2]);
    default:
        return std::unexpected(Fail::usage("unsupported test expression"));
    }
}

// On success, position rests on the first item that was not used. That need not be the end, and
// leftover items are not reported as an error here.
std::expected<bool, std::string> cond_or(const Computer& computer, std::span<const Item> items, std::size_t& position)
{
    return cond_or_at(computer, items, position, 0);
}

} // namespace hv::shell
