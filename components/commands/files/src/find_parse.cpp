// The find expression parser: operators by precedence, then the table of
// primaries with their arguments.
#include "find_expr.hpp"

#include <fmt/format.h>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/command/fail.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::files::find {

using namespace computer;
using namespace command;

namespace {

std::unexpected<Fail> usage(std::string message) { return std::unexpected(Fail::usage(std::move(message))); }

// Builds an inner node and takes ownership of its children; a leaf leaves both empty.
std::unique_ptr<Expr> node(Expr::Kind kind, std::unique_ptr<Expr> left = {}, std::unique_ptr<Expr> right = {})
{
    auto expr = std::make_unique<Expr>();
    expr->kind = kind;
    expr->left = std::move(left);
    expr->right = std::move(right);
    return expr;
}

std::unique_ptr<Expr> test_node(Test test)
{
    auto expr = node(Expr::Kind::Test);
    expr->test = std::move(test);
    return expr;
}

std::unique_ptr<Expr> action_node(Action action)
{
    auto expr = node(Expr::Kind::Action);
    expr->action = std::move(action);
    return expr;
}

bool is_or(std::string_view token) { return token == "-o" || token == "-or"; }
bool is_and(std::string_view token) { return token == "-a" || token == "-and"; }

} // namespace

// Consumes the next word whatever it looks like, so "-name -print" takes "-print" as the pattern.
std::expected<std::string, Fail> Parser::need(std::string_view name)
{
    if (position >= tokens.size())
        return usage("find: missing argument to `" + std::string(name) + "'");
    return tokens[position++];
}

// Reads an unsigned decimal number. One leading "+" is dropped, so "+3" is 3, while "-1", "" and
// "+" are refused.
std::expected<std::uint64_t, Fail> Parser::count(std::string_view name)
{
    auto token = HV_TRY(need(name));
    // A view into token, which stays whole so that the error message can quote it with its sign.
    std::string_view digits = token;
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    auto refuse = [&] { return usage("find: `" + std::string(name) + "' expects a number, got `" + token + "'"); };
    if (digits.empty())
        return refuse();
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return refuse();
        auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. With value 1844674407370955161 the digit 5 still
        // fits and gives UINT64_MAX, while the digit 6 lowers the limit to 1844674407370955160 and
        // is refused.
        if (value > (UINT64_MAX - digit) / 10)
            return refuse();
        value = value * 10 + digit;
    }
    return value;
}

// The loosest level of the grammar. It stops at ")" or at the end without consuming it, so whoever
// opened the group must check for the closing word. "a -o b -o c" becomes Or(Or(a, b), c).
std::expected<std::unique_ptr<Expr>, Fail> Parser::disjunction()
{
    auto left = conjunction();
    if (!left)
        return left;
    while (position < tokens.size() && is_or(tokens[position])) {
        const std::string& op = tokens[position++];
        // Checked here so that the message names the operator; otherwise primary would complain
        // about ")" or a missing expression.
        if (position >= tokens.size() || tokens[position] == ")")
            return usage("find: missing operand after `" + op + "'");
        auto right = conjunction();
        if (!right)
            return right;
        *left = node(Expr::Kind::Or, std::move(*left), std::move(*right));
    }
    return left;
}

// Binds tighter than disjunction because it hands "-o" back to it: "a b -o c" becomes Or(And(a,
// b), c).
std::expected<std::unique_ptr<Expr>, Fail> Parser::conjunction()
{
    auto left = unary();
    if (!left)
        return left;
    while (position < tokens.size()) {
        const std::string& next = tokens[position];
        if (is_or(next) || next == ")")
            break;
        // The word is optional: two expressions side by side are joined by And just the same, so
        // after this step both forms are handled alike.
        if (is_and(next)) {
            ++position;
            if (position >= tokens.size() || is_or(tokens[position]) || tokens[position] == ")")
                return usage("find: missing operand after `" + next + "'");
        }
        auto right = unary();
        if (!right)
            return right;
        *left = node(Expr::Kind::And, std::move(*left), std::move(*right));
    }
    return left;
}

// A negation applies to the single operand after it, since it recurses into unary and not
// conjunction: "! a b" is And(Not(a), b).
std::expected<std::unique_ptr<Expr>, Fail> Parser::unary()
{
    if (position < tokens.size() && (tokens[position] == "!" || tokens[position] == "-not")) {
        const std::string& op = tokens[position++];
        if (position >= tokens.size() || is_or(tokens[position]) || is_and(tokens[position]) || tokens[position] == ")")
            return usage("find: missing operand after `" + op + "'");
        // Deep chains of negations and groups are bounded so the parse cannot run out of stack.
        if (++level > max_expression_nesting)
            return usage(fmt::format("find: expression nesting exceeds {}", max_expression_nesting));
        auto inner = unary();
        // The level counts what is open at the moment, so negations side by side do not add up.
        // After a failure it no longer matters, as the whole parse ends.
        --level;
        if (!inner)
            return inner;
        return node(Expr::Kind::Not, std::move(*inner));
    }
    return primary();
}

// Reads one word and decides by it: a group, a test, an action or an option-like word. Arguments
// are consumed as soon as the word is known. Words that change the walk as a whole write to the
// parser's fields, so their effect does not depend on where they stand in the tree.
std::expected<std::unique_ptr<Expr>, Fail> Parser::primary()
{
    if (position >= tokens.size())
        return usage("find: missing expression");
    const std::string word = tokens[position++];

    // A group.
    if (word == "(") {
        if (position < tokens.size() && tokens[position] == ")")
            return usage("find: empty `( )' group");
        if (++level > max_expression_nesting)
            return usage(fmt::format("find: expression nesting exceeds {}", max_expression_nesting));
        // Recursing to the loosest level lets a group hold any expression; its tree is returned
        // directly, with no node for the parentheses.
        auto inner = disjunction();
        --level;
        if (!inner)
            return inner;
        if (position >= tokens.size() || tokens[position] != ")")
            return usage("find: expected `)'");
        ++position;
        return inner;
    }

    auto argument = [&]() { return need(word); };
    Test test;

    // Name and path patterns.
    if (word == "-name" || word == "-iname" || word == "-path" || word == "-wholename" || word == "-ipath") {
        auto pattern = HV_TRY(argument());
        test.kind = word == "-name" || word == "-iname" ? Test::Kind::Name : Test::Kind::Path;
        test.case_insensitive = word == "-iname" || word == "-ipath";
        test.text = std::move(pattern);
        return test_node(std::move(test));
    }
    if (word == "-regex" || word == "-iregex") {
        auto pattern = HV_TRY(argument());
        // The pattern has to match the whole text. The inner group keeps alternatives together:
        // "a|b" becomes "^(?:a|b)$", where "^a|b$" would anchor each half at one end. The s flag
        // lets a dot match a newline, which file names may contain.
        std::string wrapped = (word == "-regex" ? "(?s)^(?:" : "(?is)^(?:") + pattern + ")$";
        RE2::Options options;
        // A bad pattern is reported through the returned failure, so RE2 need not log it as well.
        options.set_log_errors(false);
        auto regex = std::make_shared<RE2>(wrapped, options);
        if (!regex->ok())
            return usage("find: `" + word + "': " + regex->error());
        test.kind = Test::Kind::Regex;
        test.regex = std::move(regex);
        return test_node(std::move(test));
    }
    if (word == "-type") {
        auto letter = HV_TRY(argument());
        // The comparison is with whole strings, so "fd" or an empty argument is refused too.
        if (letter == "d" || letter == "f" || letter == "l") {
            test.kind = Test::Kind::Type;
            test.type = letter[0];
            return test_node(std::move(test));
        }
        if (letter == "b" || letter == "c" || letter == "p" || letter == "s")
            return usage("find: `-type " + letter + "': this world models no block, character, FIFO or socket nodes");
        return usage("find: unknown `-type' letter `" + letter + "'");
    }
    if (word == "-size") {
        auto text = HV_TRY(argument());
        std::string_view number = text;
        // An empty argument gives 0 here, which is neither a digit nor a unit and ends in the
        // default refusal.
        char last = text.empty() ? 0 : text.back();
        // A bare number counts blocks of 512 bytes. Otherwise the last character is the unit and
        // is cut off: "+10k" leaves "+10" with unit 1024.
        if (ascii::is_digit(last)) {
            test.unit = 512;
        } else {
            switch (last) {
            case 'c': test.unit = 1; break;
            case 'w': test.unit = 2; break;
            case 'b': test.unit = 512; break;
            case 'k': test.unit = 1024; break;
            case 'M': test.unit = 1048576; break;
            case 'G': test.unit = 1073741824; break;
            default: return usage("find: unknown `-size' unit in `" + text + "' (use c, w, b, k, M or G)");
            }
            number.remove_suffix(1);
        }
        auto cmp = HV_TRY(Cmp::parse(number, "-size"));
        test.kind = Test::Kind::Size;
        test.cmp = cmp;
        return test_node(std::move(test));
    }
    if (word == "-perm") {
        auto text = HV_TRY(argument());
        std::string_view mode = text;
        if (mode.starts_with('+'))
            return usage("find: `-perm +MODE' was withdrawn by GNU find; write `-perm /MODE'");
        test.match = Test::PermMatch::Exact;
        // "/222" asks for any of the bits, "-644" for all of them, and "644" for exactly these.
        // The sign is removed because parse_mode is given just the mode.
        if (mode.starts_with('/')) {
            test.match = Test::PermMatch::Any;
            mode.remove_prefix(1);
        } else if (mode.starts_with('-')) {
            test.match = Test::PermMatch::All;
            mode.remove_prefix(1);
        }
        auto bits = HV_TRY(parse_mode(mode));
        test.kind = Test::Kind::Perm;
        test.bits = bits;
        return test_node(std::move(test));
    }
    if (word == "-mtime" || word == "-atime" || word == "-ctime" || word == "-mmin" || word == "-amin"
        || word == "-cmin") {
        auto text = HV_TRY(argument());
        auto cmp = HV_TRY(Cmp::parse(text, word));
        test.kind = Test::Kind::Time;
        // The letter after the dash picks the timestamp, and the ending picks the unit: one minute
        // or one day in microseconds.
        test.which = word[1] == 'a' ? Test::Which::Accessed : word[1] == 'c' ? Test::Which::Changed : Test::Which::Modified;
        test.unit = word.ends_with("min") ? 60'000'000ull : 86'400'000'000ull;
        test.cmp = cmp;
        return test_node(std::move(test));
    }
    if (word == "-newer") {
        auto reference = HV_TRY(argument());
        // The reference is read once, during the parse, and relative to the working directory. A
        // missing file therefore fails before the walk starts, and a link supplies its own time.
        auto meta = computer->vfs.metadata(normalize_path(computer->cwd, reference), false);
        if (!meta)
            return std::unexpected(
                Fail::from("find: '" + reference + "': " + std::string(reason_text(meta.error().kind))));
        test.kind = Test::Kind::Newer;
        // Brings the node's time onto the same scale as a -newermt date, so that both kinds of
        // Newer test compare alike. The widening comes before the addition, so the sum is formed
        // in 128 bits.
        test.threshold = static_cast<__int128>(meta->modified) + 1789635600000000;
        return test_node(std::move(test));
    }
    if (word == "-newermt") {
        auto text = HV_TRY(argument());
        auto threshold = HV_TRY(parse_date(text));
        test.kind = Test::Kind::Newer;
        test.threshold = threshold;
        return test_node(std::move(test));
    }
    if (word == "-empty" || word == "-nouser" || word == "-nogroup") {
        test.kind = word == "-empty" ? Test::Kind::Empty : word == "-nouser" ? Test::Kind::NoUser : Test::Kind::NoGroup;
        return test_node(std::move(test));
    }
    if (word == "-user" || word == "-group") {
        auto name = HV_TRY(argument());
        test.kind = word == "-user" ? Test::Kind::User : Test::Kind::Group;
        test.text = std::move(name);
        return test_node(std::move(test));
    }

    // Actions.
    Action action;
    if (word == "-print" || word == "-print0") {
        has_action = true;
        action.kind = Action::Kind::Print;
        action.terminator = word == "-print" ? '\n' : '\0';
        return action_node(std::move(action));
    }
    if (word == "-printf") {
        auto format = HV_TRY(argument());
        // The format is parsed up front, so a faulty one is refused before has_action is set or
        // anything is printed.
        auto pieces = HV_TRY(parse_format(format));
        has_action = true;
        action.kind = Action::Kind::Printf;
        action.pieces = std::move(pieces);
        return action_node(std::move(action));
    }
    if (word == "-ls" || word == "-delete" || word == "-quit" || word == "-prune") {
        action.kind = word == "-ls" ? Action::Kind::Ls
            : word == "-delete"     ? Action::Kind::Delete
            : word == "-quit"       ? Action::Kind::Quit
                                    : Action::Kind::Prune;
        // An expression such as "-name x -prune" thus still counts as having no action.
        if (word != "-prune")
            has_action = true;
        // A directory can be deleted once its entries are gone, so the walk must visit them first.
        // This holds for the whole walk, even if -delete sits in one branch.
        if (word == "-delete")
            depth_first = true;
        return action_node(std::move(action));
    }
    if (word == "-exec" || word == "-execdir") {
        // 1. Nesting.
        if (nesting > 31)
            return usage(fmt::format("find: `{}': execution nesting exceeds {}", word, 32));

        // 2-3. Words up to ";" or "{} +".
        bool ended = false, batch = false;
        while (position < tokens.size()) {
            const std::string& token = tokens[position++];
            if (token == ";") {
                ended = true;
                break;
            }
            // "+" ends the command just after "{}"; elsewhere it is an ordinary word, as in "echo
            // + {} ;". The "{}" is dropped, so "rm {} +" leaves the single word "rm" for the
            // batch.
            if (token == "+" && !action.words.empty() && action.words.back() == "{}") {
                action.words.pop_back();
                ended = batch = true;
                break;
            }
            action.words.push_back(token);
        }
        if (!ended)
            return usage("find: missing argument to `" + word + "'");

        // 4. A command is needed.
        if (action.words.empty())
            return usage("find: `" + word + "' needs a command");

        // 5. The action.
        has_action = true;
        action.execdir = word == "-execdir";
        if (batch) {
            action.kind = Action::Kind::ExecBatch;
            // The index is taken before the push, so it names the batch about to be added. The
            // action refers to it by number because the vector may move its elements as it grows.
            action.batch = batches.size();
            batches.push_back({ action.words, {}, {}, action.execdir });
        } else {
            action.kind = Action::Kind::Exec;
        }
        return action_node(std::move(action));
    }

    // Option-like words.
    if (word == "-depth" || word == "-d") {
        // The word acts through the parser's field; the True node merely fills its place, so
        // "-depth -name x" still joins into a valid And.
        depth_first = true;
        return node(Expr::Kind::True);
    }
    if (word == "-maxdepth" || word == "-mindepth") {
        // When the word is repeated, the last value stands.
        auto value = HV_TRY(count(word));
        (word == "-maxdepth" ? maxdepth : mindepth) = value;
        return node(Expr::Kind::True);
    }
    // Accepted without effect, since links are not followed anyway.
    if (word == "-P")
        return node(Expr::Kind::True);
    if (word == "-L" || word == "-H" || word == "-follow")
        return usage("find: unsupported option `" + word + "`: only `-P' (never follow symbolic links) is implemented");
    if (word == "-xtype") {
        // The argument is consumed first, so a missing one is reported as such and not as an
        // unknown predicate.
        auto discarded = HV_TRY(argument());
        return usage("find: unknown predicate `-xtype` (this world never follows symbolic links)");
    }
    if (word == "-ok" || word == "-okdir")
        return usage("find: unknown predicate `" + word + "` (this world has no interactive terminal)");
    return usage("find: unknown predicate `" + word + "`");
}

} // namespace hv::commands::files::find
