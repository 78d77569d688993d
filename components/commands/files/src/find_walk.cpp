// The find command: start paths, the walk below them, evaluation of the
// expression on each entry, the output actions and the commands of -exec and
// -execdir, run as nested shell command lines.
#include "hv/commands/files/find.hpp"

#include <set>
#include <utility>

#include <fmt/format.h>

#include "file_common.hpp"
#include "find_expr.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"
#include "hv/command/invocation.hpp"
#include "hv/command/pattern.hpp"
#include "hv/computer/computer.hpp"

namespace hv::commands::files {

using namespace computer;
using namespace command;

namespace {

using namespace find;

// The deepest level below a start path the walk enters.
constexpr std::uint64_t max_walk_depth = 512;
// Microseconds from 1970-01-01 to the simulated epoch.
constexpr __int128 epoch_micros = static_cast<__int128>(1789635600) * 1'000'000;

// One visited entry. `path` grows from the start path as given and is what gets printed and
// matched, while `abs` is the normalized form used for file system calls. `depth` is 0 for a start
// path.
struct Node {
    std::string path; // as displayed
    std::string abs;
    Metadata meta;
    std::uint64_t depth = 0;
};

// State of a single run, passed by reference through `visit`, `eval` and `perform`. `failed` and
// `quit` stay set once raised, while `pruned` is reset before each evaluation.
struct Walk {
    const Invocation& call;
    Computer& computer;
    std::string output;
    std::vector<std::string> diagnostics;
    // Taken over from the parser, and indexed by `Action::batch`, so the order must not change.
    std::vector<Batch> batches;
    // The start path being walked, kept so that "%P" can cut it from the front of `path`.
    std::string root;
    std::set<std::string> users;
    std::set<std::string> groups;
    std::uint64_t mindepth = 0;
    std::uint64_t maxdepth = UINT64_MAX;
    // Gives status 1 even without a message, for instance when a batched command returns nonzero.
    bool failed = false;
    bool quit = false;
    bool pruned = false;
    bool depth_first = false;

    // Leaves `failed` alone, because a diagnostic by itself is enough for status 1 at the end.
    void diagnose(std::string_view path, const VfsError& error)
    {
        diagnostics.push_back(fmt::format("find: '{}': {}", path, reason_text(error.kind)));
    }
};

// Collects the text before the first colon of each line, so "alice:x:1000" adds "alice". The seeds
// count as known names even when the file cannot be read, in which case they are the whole result.
std::set<std::string> roster(const Computer& computer, std::string_view file, std::initializer_list<std::string> seeds)
{
    std::set<std::string> names(seeds);
    auto bytes = computer.vfs.read(file);
    if (!bytes)
        return names;
    std::string text = utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), utf8::Replace::each_byte);
    std::string_view rest = text;
    while (!rest.empty()) {
        auto cut = rest.find('\n');
        std::string_view line = rest.substr(0, cut);
        // The remainder moves on before the line is trimmed. A last line without a newline leaves
        // it empty, which ends the loop.
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // A line without a colon is taken whole, since substr then receives npos. Blank lines and
        // lines starting with a colon give an empty name and are skipped.
        std::string_view name = line.substr(0, line.find(':'));
        if (!name.empty())
            names.emplace(name);
    }
    return names;
}

// Runs one command line as a nested shell run (its words quoted so no name can
// break out) in `directory`, or the working directory; answers its exit status.
std::uint32_t run_line(Walk& walk, std::span<const std::string> words, const std::string& directory)
{
    // FIXME: an open interactive language session should receive the line instead,
    // once the language runtimes exist in this world.
    std::string where = directory.empty() ? walk.computer.cwd : directory;
    CommandResult result = walk.call.runner.run_words(walk.call, words, where);
    // Both streams of the command join the same buffer as printed paths, so its text appears where
    // it ran relative to -print output, with its error text after its normal output.
    walk.output += result.stdout_text;
    walk.output += result.stderr_text;
    return result.exit_code;
}

// Runs the collected paths of one batch as a single command and leaves the batch empty for reuse.
// With nothing collected no command runs, so it may be called at any time.
void flush(Walk& walk, std::size_t index)
{
    Batch& batch = walk.batches[index];
    if (batch.pending.empty())
        return;
    // The fixed words are copied because the same batch may run again for another directory. The
    // paths go after them.
    std::vector<std::string> words = batch.words;
    words.insert(words.end(), batch.pending.begin(), batch.pending.end());
    batch.pending.clear();
    std::string directory = std::exchange(batch.directory, {});
    // A batch has already counted as true for its entries, so a nonzero status can only be
    // reported through `failed`.
    if (run_line(walk, words, directory) != 0)
        walk.failed = true;
}

// Ticks are microseconds.
std::string time_field(std::uint64_t tick, char field)
{
    // The fraction is padded to six digits, so a tick of 42 ends in ".000042" and not ".42".
    if (field == '@')
        return fmt::format("{}.{:06}", unix_seconds(tick), tick % 1'000'000);
    CivilTime t = clock(tick);
    switch (field) {
    case 'H': return fmt::format("{:02}", t.hour);
    case 'M': return fmt::format("{:02}", t.minute);
    case 'S': return fmt::format("{:02}", t.second);
    case 'd': return fmt::format("{:02}", t.day);
    case 'm': return fmt::format("{:02}", t.month);
    // Only 'Y' gets here, because `parse_format` admits no other field without a case above.
    default: return fmt::format("{:04}", t.year);
    }
}

std::string render_piece(const Walk& walk, const Piece& piece, const Node& node)
{
    const Metadata& meta = node.meta;
    switch (piece.directive) {
    case 0: return piece.text;
    case 'p': return node.path;
    case 'f': return base_of(node.path);
    // A bare name has "." as its parent, where `parent_of` would answer "/".
    case 'h': return node.path.find('/') == std::string::npos ? "." : parent_of(node.path);
    case 'n': return std::to_string(meta.links);
    case 's': return std::to_string(shown_size(meta));
    case 'm': return fmt::format("{:o}", meta.mode & 07777);
    case 'M': return mode_string(meta.mode, meta.is_dir, meta.is_symlink);
    case 'u': return meta.owner;
    case 'g': return meta.group;
    // The link test comes first, so a link is shown as "l" whatever `is_dir` says.
    case 'y': return meta.is_symlink ? "l" : meta.is_dir ? "d" : "f";
    case 'i': return std::to_string(meta.inode);
    case 'd': return std::to_string(node.depth);
    case 'P': {
        // With root "dir", "dir/a/b" becomes "a/b" and the start path itself becomes empty. With
        // root "/", "/etc" becomes "etc".
        std::string_view rest = node.path;
        if (rest.starts_with(walk.root))
            rest.remove_prefix(walk.root.size());
        while (rest.starts_with('/'))
            rest.remove_prefix(1);
        return std::string(rest);
    }
    case 'l': return meta.target.value_or("");
    case 'A': return time_field(meta.accessed, piece.field);
    case 'C': return time_field(meta.changed, piece.field);
    // This is 'T', the one remaining letter that the format parser lets through.
    default: return time_field(meta.modified, piece.field);
    }
}

std::string ls_line(const Node& node)
{
    const Metadata& meta = node.meta;
    std::uint64_t size = shown_size(meta);
    CivilTime t = clock(meta.modified);
    // The second column is the size in 1024-byte blocks, rounded up: 0 gives 0, 1 gives 1 and 1025
    // gives 2.
    std::string line = fmt::format("{:>9} {:>6} {} {:>3} {:<8} {:<8} {:>8} {} {:>2} {:02}:{:02} {}", meta.inode,
        (size + 1023) / 1024, mode_string(meta.mode, meta.is_dir, meta.is_symlink), meta.links, meta.owner, meta.group,
        size, month_abbreviation(t.month), t.day, t.hour, t.minute, node.path);
    if (meta.is_symlink && meta.target)
        line += " -> " + *meta.target;
    return line + "\n";
}

// Answers one test from the entry's metadata and path. `walk` is const here, so a test cannot
// change the course of the walk; only actions do that.
bool test_holds(const Walk& walk, const Test& test, const Node& node)
{
    const Metadata& meta = node.meta;
    auto glob = [&](const std::string& text) {
        if (!test.case_insensitive)
            return wildcard(test.text, text);
        // Pattern and text go through the same key function, so the two are compared in the same
        // form.
        return wildcard(name_key(false, test.text), name_key(false, text));
    };
    switch (test.kind) {
    case Test::Kind::Name: return glob(base_of(node.path));
    case Test::Kind::Path: return glob(node.path);
    // The expression must cover the whole displayed path: "b" does not match "./b", but ".*b"
    // does. The dereference relies on the parser having set `regex` for this kind.
    case Test::Kind::Regex: return RE2::FullMatch(node.path, *test.regex);
    case Test::Kind::Type:
        return test.type == 'd' ? meta.is_dir : test.type == 'l' ? meta.is_symlink : !meta.is_dir && !meta.is_symlink;
    case Test::Kind::Size: {
        std::uint64_t size = shown_size(meta);
        // A partly filled unit counts as a full one. With a unit of 1024, 1025 bytes count as 2
        // and only an empty file counts as 0, so "-1" matches just empty files.
        return test.cmp.holds(size / test.unit + (size % test.unit ? 1 : 0));
    }
    case Test::Kind::Perm: {
        std::uint16_t mode = meta.mode & 07777;
        switch (test.match) {
        case Test::PermMatch::Exact: return mode == test.bits;
        case Test::PermMatch::All: return (mode & test.bits) == test.bits;
        // A mask of zero needs its own case, as no mode has a bit in common with it and the test
        // would otherwise fail for every file.
        case Test::PermMatch::Any: return test.bits == 0 || (mode & test.bits) != 0;
        }
        return false;
    }
    case Test::Kind::Time: {
        std::uint64_t t = test.which == Test::Which::Accessed ? meta.accessed
            : test.which == Test::Which::Changed              ? meta.changed
                                                               : meta.modified;
        // A timestamp ahead of the clock counts as age zero, since the unsigned subtraction would
        // wrap to a huge age.
        std::uint64_t age = t > walk.call.now ? 0 : walk.call.now - t;
        // Ages round down, unlike sizes. With a unit of 60 seconds in ticks, an age of 119 seconds
        // is 1, so "+1" begins to hold at 120.
        return test.cmp.holds(age / test.unit);
    }
    // Modification ticks count from the simulated epoch and the threshold from 1970, so the offset
    // brings them to one scale. An equal time is not newer.
    case Test::Kind::Newer: return static_cast<__int128>(meta.modified) + epoch_micros > test.threshold;
    case Test::Kind::Empty: return !meta.is_symlink && meta.size == 0;
    case Test::Kind::User: return meta.owner == test.text;
    case Test::Kind::Group: return meta.group == test.text;
    case Test::Kind::NoUser: return !walk.users.contains(meta.owner);
    case Test::Kind::NoGroup: return !walk.groups.contains(meta.group);
    }
    return false;
}

// The result is the action's truth value, so a false one stops whatever is joined to its right by
// And.
bool perform(Walk& walk, const Action& action, const Node& node)
{
    switch (action.kind) {
    case Action::Kind::Print:
        walk.output += node.path;
        walk.output.push_back(action.terminator);
        return true;
    case Action::Kind::Printf:
        for (const auto& piece : action.pieces)
            walk.output += render_piece(walk, piece, node);
        return true;
    case Action::Kind::Ls: walk.output += ls_line(node); return true;
    case Action::Kind::Delete: {
        // The first check looks at the displayed path and the second at the absolute one, so the
        // root is refused however it was written.
        if (node.path == "." || node.abs == "/") {
            walk.diagnostics.push_back("find: refusing to delete '" + node.path + "'");
            walk.failed = true;
            return false;
        }
        // On failure the walk goes on to other entries. Returning false means that "-delete
        // -print" lists just the entries that were removed.
        if (auto removed = walk.computer.vfs.remove_as(node.abs, false, walk.computer.user); !removed) {
            walk.diagnostics.push_back(
                fmt::format("find: cannot delete '{}': {}", node.path, reason_text(removed.error().kind)));
            walk.failed = true;
            return false;
        }
        return true;
    }
    // Only raises the flag. The current expression still runs to its end, so "-quit -print" prints
    // this entry; `visit` then stops.
    case Action::Kind::Quit: walk.quit = true; return true;
    case Action::Kind::Prune:
        // `visit` reads this after pre-order evaluation. In depth-first order the entries below
        // have already been walked, so it changes nothing.
        if (node.meta.is_dir)
            walk.pruned = true;
        return true;
    case Action::Kind::Exec:
    case Action::Kind::ExecBatch: {
        // The "./" prefix keeps a name that begins with a dash from being read as an option. It
        // resolves because the command runs in the entry's own parent directory.
        std::string argument = action.execdir ? "./" + base_of(node.path) : node.path;
        std::string directory = action.execdir ? parent_of(node.abs) : std::string();
        if (action.kind == Action::Kind::Exec) {
            std::vector<std::string> words;
            for (const auto& word : action.words) {
                std::string replaced;
                std::string_view rest = word;
                // Each "{}" is replaced, also inside a word: "a{}b{}" with "f" gives "afbf". The
                // search goes on in the template alone, so a file itself named "{}" is not
                // expanded again.
                for (auto at = rest.find("{}"); at != std::string_view::npos; at = rest.find("{}")) {
                    replaced += rest.substr(0, at);
                    replaced += argument;
                    rest.remove_prefix(at + 2);
                }
                replaced += rest;
                words.push_back(std::move(replaced));
            }
            // Here the exit status is the truth value and leaves `failed` untouched, so a failing
            // command acts as a false test.
            return run_line(walk, words, directory) == 0;
        }
        Batch& batch = walk.batches[action.batch];
        // One batch run has one working directory, so paths waiting for another directory must run
        // before it is overwritten. For the first entry nothing is pending and the flush does
        // nothing.
        if (batch.execdir && batch.directory != directory)
            flush(walk, action.batch);
        if (batch.execdir)
            batch.directory = directory;
        // The command has not run yet, so the action is true for this entry whatever the later
        // status.
        batch.pending.push_back(std::move(argument));
        return true;
    }
    }
    return false;
}

// Evaluates the tree from left to right. The short circuit of And and Or is what makes actions
// conditional: in "-name x -delete" the deletion is reached only when the name matches.
bool eval(Walk& walk, const Expr& expr, const Node& node)
{
    switch (expr.kind) {
    case Expr::Kind::True: return true;
    case Expr::Kind::Not: return !eval(walk, *expr.left, node);
    case Expr::Kind::And: return eval(walk, *expr.left, node) && eval(walk, *expr.right, node);
    case Expr::Kind::Or: return eval(walk, *expr.left, node) || eval(walk, *expr.right, node);
    case Expr::Kind::Test: return test_holds(walk, expr.test, node);
    case Expr::Kind::Action: return perform(walk, expr.action, node);
    }
    return false;
}

// Handles one entry and then, by recursion, those below it. An error on one entry is recorded and
// its siblings are still visited.
void visit(Walk& walk, const Expr& expr, const std::string& path, std::uint64_t depth)
{
    // 1-2. Stopped, or too deep.
    if (walk.quit)
        return;
    // Bounds the recursion and with it the stack use, whatever `maxdepth` allows.
    if (depth > max_walk_depth) {
        walk.diagnostics.push_back(fmt::format("find: '{}': directory nesting exceeds {}", path, max_walk_depth));
        walk.failed = true;
        return;
    }

    // 3. The entry, its final link not followed.
    Node node;
    node.path = path;
    node.abs = normalize_path(walk.computer.cwd, path);
    node.depth = depth;
    auto meta = walk.computer.vfs.metadata(node.abs, false);
    if (!meta) {
        walk.diagnose(path, meta.error());
        return;
    }
    node.meta = std::move(*meta);

    // 4-6. Pre-order evaluation, then whether to descend.
    bool in_window = walk.mindepth <= depth && depth <= walk.maxdepth;
    // `mindepth` plays no part here: entries above the window are not evaluated but are still
    // entered, or deeper ones could not be reached.
    bool descend = node.meta.is_dir && depth < walk.maxdepth;
    if (in_window && !walk.depth_first) {
        // An earlier directory may have left the flag set, which would wrongly keep this one from
        // being entered.
        walk.pruned = false;
        eval(walk, expr, node);
        descend = descend && !walk.pruned;
    }
    descend = descend && !walk.quit;

    // 7. The entries below, listed once.
    if (descend) {
        auto names = walk.computer.vfs.list_as(node.abs, walk.computer.user);
        if (!names) {
            // A directory that cannot be listed is still evaluated below in depth-first order.
            walk.diagnose(path, names.error());
        } else {
            std::string prefix = path;
            // Without this, children of "/" would be shown as "//etc"; with it the prefix is empty
            // and they become "/etc".
            while (!prefix.empty() && prefix.ends_with('/'))
                prefix.pop_back();
            for (const auto& name : *names) {
                visit(walk, expr, prefix + "/" + name, depth + 1);
                if (walk.quit)
                    break;
            }
        }
    }

    // 8. Post-order evaluation.
    if (in_window && walk.depth_first && !walk.quit) {
        // Children have been handled by now, so -delete can find a directory already emptied. A
        // quit raised below skips the parents as well.
        walk.pruned = false;
        eval(walk, expr, node);
    }
}

// Drops trailing slashes so that joined paths and the "%P" prefix agree: "dir//" becomes "dir" and
// "//" becomes "/". An empty path stays empty.
std::string normalize_start(std::string_view path)
{
    if (path.size() <= 1)
        return std::string(path);
    std::string out(path);
    while (!out.empty() && out.ends_with('/'))
        out.pop_back();
    return out.empty() ? "/" : out;
}

} // namespace

// Parses the whole expression before the walk begins, so a usage error leaves the file system
// untouched and prints no partial output.
CommandOutcome find_command(const Invocation& call)
{
    Computer& computer = call.computer;
    std::span<const std::string> words = call.args();

    // 1. Leading options.
    std::size_t at = 0;
    while (at < words.size() && words[at] == "-P")
        ++at;
    if (at < words.size() && (words[at] == "-L" || words[at] == "-H" || words[at] == "-follow"))
        return std::unexpected(Fail::usage(
            "find: unsupported option `" + words[at] + "`: only `-P' (never follow symbolic links) is implemented"));

    // 2. Start paths.
    std::vector<std::string> starts;
    while (at < words.size()) {
        const std::string& word = words[at];
        // The first word that looks like part of an expression ends the start paths. A directory
        // named "-x" therefore has to be written "./-x".
        if (word.starts_with('-') || word == "!" || word == "(" || word == ")" || word == ",")
            break;
        starts.push_back(word);
        ++at;
    }
    if (starts.empty())
        starts.emplace_back(".");

    // 3. The expression.
    Parser parser;
    parser.tokens = words.subspan(at);
    parser.computer = &computer;
    parser.nesting = call.depth;
    std::unique_ptr<Expr> expr;
    if (parser.tokens.empty()) {
        expr = std::make_unique<Expr>();
    } else {
        auto parsed = HV_TRY(parser.disjunction());
        expr = std::move(parsed);
        // The parser stops at a token it cannot use, so leftovers are an error. A stray ")" gets a
        // message of its own.
        if (parser.position < parser.tokens.size()) {
            const std::string& left = parser.tokens[parser.position];
            if (left == ")")
                return std::unexpected(Fail::usage("find: unmatched `)'"));
            return std::unexpected(Fail::usage("find: unknown predicate `" + left + "`"));
        }
    }

    // 4. Print when nothing else acts.
    if (!parser.has_action) {
        // Print is joined to the expression as a whole, so "-name a -o -name b" prints entries
        // matching either side and not just the last one.
        auto print = std::make_unique<Expr>();
        print->kind = Expr::Kind::Action;
        print->action.kind = Action::Kind::Print;
        auto both = std::make_unique<Expr>();
        both->kind = Expr::Kind::And;
        both->left = std::move(expr);
        both->right = std::move(print);
        expr = std::move(both);
    }

    // 5. The walk and its name sets.
    Walk walk { call, computer };
    walk.batches = std::move(parser.batches);
    // The current user is seeded, so files they own are not reported as ownerless when the account
    // file lacks them.
    walk.users = roster(computer, "/etc/passwd", { "root", computer.user });
    walk.groups = roster(computer, "/etc/group", { "root", "users", computer.user });
    walk.mindepth = parser.mindepth;
    walk.maxdepth = parser.maxdepth;
    walk.depth_first = parser.depth_first;

    // 6. Each start path.
    for (const auto& start : starts) {
        if (walk.quit)
            break;
        // Must be set before the visit, because "%P" is rendered from it during the walk.
        walk.root = normalize_start(start);
        visit(walk, *expr, walk.root, 0);
    }

    // 7. Batches still waiting.
    for (std::size_t i = 0; i < walk.batches.size(); ++i)
        flush(walk, i);

    // 8. Diagnostics make status 1, with the output still shown.
    if (!walk.diagnostics.empty() || walk.failed) {
        // Stays empty when only `failed` is set, giving status 1 without a message.
        std::string message;
        for (const auto& line : walk.diagnostics)
            message += (message.empty() ? "" : "\n") + line;
        // The failure carries the collected output along, so results found before or after an
        // error still reach the user.
        Fail fail = Fail::make(std::move(message), 1);
        fail.stdout_text = std::move(walk.output);
        return std::unexpected(std::move(fail));
    }
    // `output` is a member and not a local variable of its own, so without the explicit move it
    // would be copied.
    return std::move(walk.output);
}

} // namespace hv::commands::files
