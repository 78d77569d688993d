/*
 * Builds the node tree of a pattern by recursive descent, with `m_pos` as the one reading position
 * in `m_chars`. alternation() splits at `|` and concat() collects quantified atoms; for a
 * parenthesis concat() calls open_group(), then alternation() again for the body, then
 * close_opened(). Nodes go into `tree` and refer to their children by id. The flags, the group
 * numbers and names and the list of open groups change as the text is read from left to right, so
 * nodes copy the settings they need when they are made. Errors travel back as values, and the
 * syntax decides which forms are accepted and how messages read.
 */
#include "parser.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "hv/base/utf8.hpp"
#include "hv/unicode/unicode.hpp"

namespace hv::regex {

namespace {

// The ceiling for a count in braces. A larger number is held at this value instead of wrapping
// round to a small one.
constexpr std::uint32_t count_limit = 4'294'967'295u;

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

} // namespace

// `chars` is what gets parsed and what positions count in; `pattern` serves the JavaScript
// messages, which quote it.
Parser::Parser(std::u32string chars, std::string_view pattern, Syntax syntax, Flags flags)
    : flags(flags)
    , m_chars(std::move(chars))
    , m_pattern(pattern)
    , m_syntax(syntax)
{
}

// Python puts the position into the message and JavaScript puts the pattern there instead; the
// position is returned separately in both.
RegexError Parser::err(std::string_view message, std::size_t position) const
{
    if (is_js())
        return { fmt::format("Invalid regular expression: /{}/: {}", m_pattern, message), position };
    return { fmt::format("{} at position {}", message, position), position };
}

// Stops at the end of the pattern whatever `end` says, so callers may ask for one character past
// `m_pos` without checking first.
std::string Parser::text(std::size_t start, std::size_t end) const
{
    std::string out;
    for (std::size_t i = start; i < end && i < m_chars.size(); ++i)
        utf8::append(out, m_chars[i]);
    return out;
}

// The case flag is fixed in the node at this moment: in `a(?i:b)c` only b ignores case.
Node Parser::char_node(char32_t c) const
{
    Node node;
    node.kind = NodeKind::Char;
    node.code_point = c;
    node.ignore_case = flags.ignore_case;
    return node;
}

// Stops at a `)` or at the end without consuming it, which leaves the parenthesis to
// close_group(). An empty side is still an alternative: `a|` has two, the second an empty node.
Parsed Parser::alternation()
{
    std::vector<NodeId> alternatives;
    alternatives.push_back(HV_TRY(concat()));
    while (next_is('|')) {
        ++m_pos;
        alternatives.push_back(HV_TRY(concat()));
    }
    return join(NodeKind::Alternation, std::move(alternatives));
}

// Wraps a list only when it needs a parent. No nodes give one empty node, and a single node is
// handed back as it is, so the child of `(a)` is the character itself.
NodeId Parser::join(NodeKind kind, std::vector<NodeId> nodes)
{
    if (nodes.empty())
        return tree.add(Node {});
    if (nodes.size() == 1)
        return nodes.front();
    Node node;
    node.kind = kind;
    node.children = std::move(nodes);
    return tree.add(std::move(node));
}

// Runs before each atom and on both sides of a quantifier. Escapes and classes read `m_chars`
// directly, so an escaped space or `[ #]` keeps its meaning in verbose mode.
void Parser::skip_verbose()
{
    if (!flags.verbose)
        return;
    while (!at_end()) {
        char32_t c = m_chars[m_pos];
        if (utf8::is_white_space(c)) {
            ++m_pos;
        } else if (c == '#') {
            while (!at_end() && m_chars[m_pos] != '\n')
                ++m_pos;
            if (!at_end())
                ++m_pos;
        } else {
            break;
        }
    }
}

// Expects `m_pos` on the brace and moves it only on success, so after an empty result the caller
// can still treat the brace as a character.
std::optional<Parser::Quantifier> Parser::parse_brace()
{
    // Digits, an optional comma and digits, then `}`; anything else leaves `{` a literal.
    std::size_t p = m_pos + 1;
    auto digits = [&](std::optional<std::uint32_t>& out) {
        while (p < m_chars.size() && is_ascii_digit(m_chars[p])) {
            // Worked out in 64 bits: even the ceiling times ten plus nine fits, and the next line
            // brings it back into 32.
            std::uint64_t value = std::uint64_t { out.value_or(0) } * 10 + (m_chars[p] - '0');
            out = static_cast<std::uint32_t>(std::min<std::uint64_t>(value, count_limit));
            ++p;
        }
    };
    std::optional<std::uint32_t> low, high;
    digits(low);
    bool comma = p < m_chars.size() && m_chars[p] == ',';
    if (comma) {
        ++p;
        digits(high);
    }
    if (p >= m_chars.size() || m_chars[p] != '}')
        return std::nullopt;
    // Python lets the lower count be left out, so `{,3}` means 0 to 3; in JavaScript it is then no
    // quantifier. `{}` is none in either syntax.
    if (!low && (!comma || is_js()))
        return std::nullopt;
    m_pos = p + 1;
    if (!comma)
        return Quantifier { *low, *low };
    // An empty `high` means no upper limit: `{2,}` gives 2 and nothing, while `{2}` has returned 2
    // and 2 above.
    return Quantifier { low.value_or(0), high };
}

std::optional<Parser::Quantifier> Parser::quantifier()
{
    // At the end of the pattern the 0 stands in for a character and leads to the default case, no
    // quantifier.
    switch (peek().value_or(0)) {
    case '*':
        ++m_pos;
        return Quantifier { 0, std::nullopt };
    case '+':
        ++m_pos;
        return Quantifier { 1, std::nullopt };
    case '?':
        ++m_pos;
        return Quantifier { 0, 1 };
    case '{':
        return parse_brace();
    default:
        return std::nullopt;
    }
}

Parsed Parser::concat()
{
    // The frame of this function and of alternation() is all that each level of group
    // nesting puts on the native stack: everything else happens in helpers that return
    // before the next level begins.
    std::vector<NodeId> sequence;
    while (true) {
        // 1. The next atom, unless the alternative ends here; a group's body is parsed
        //    between opening and closing it.
        skip_verbose();
        if (at_end() || next_is('|') || next_is(')'))
            break;
        // The atom's first character is consumed here, so the helpers start one past it and get
        // its position in `at`, mainly for errors.
        std::size_t at = m_pos++;
        NodeId atom_id = 0;
        if (m_chars[at] == '(') {
            Opened opened = HV_TRY(open_group(at));
            atom_id = opened.done;
            if (opened.kind != Opened::Kind::Done) {
                // The body's result is held, not returned at once on an error, so that the depth
                // is lowered and close_opened() restores its state in either case.
                ++m_depth;
                Parsed body = alternation();
                --m_depth;
                atom_id = HV_TRY(close_opened(opened, std::move(body)));
            }
        } else {
            atom_id = HV_TRY(atom(m_chars[at], at));
        }

        // 2. An optional quantifier.
        sequence.push_back(HV_TRY(quantified(atom_id)));
        // Checked after each atom, so a long pattern is stopped while it is being read and not
        // only once the tree is complete.
        if (tree.size() > MAX_NODES)
            return std::unexpected(RegexError { "pattern too large", 0 });
    }
    return join(NodeKind::Concat, std::move(sequence));
}

// Returns the atom unchanged when no quantifier follows, otherwise a repeat node with the atom as
// its child.
Parsed Parser::quantified(NodeId atom_id)
{
    // 1. A quantifier after the atom, if any.
    skip_verbose();
    std::size_t q = m_pos;
    std::optional<Quantifier> quant = quantifier();
    if (!quant)
        return atom_id;

    // 2. What may be repeated, and how.
    const Node& target = tree[atom_id];
    // The test looks at the node's own kind. `^*` is refused, but in `(?:^)*` the target is a
    // group node and passes.
    if (target.kind == NodeKind::Empty || target.kind == NodeKind::Assert
        || (target.kind == NodeKind::Look && !is_js()))
        return std::unexpected(err2("nothing to repeat", "Nothing to repeat", q));
    if (quant->max && *quant->max < quant->min) {
        if (is_js())
            return std::unexpected(err("numbers out of order in {} quantifier", q));
        return std::unexpected(err("min repeat greater than max repeat", q + 1));
    }
    Node repeat;
    repeat.kind = NodeKind::Repeat;
    repeat.child = atom_id;
    repeat.min = quant->min;
    repeat.max = quant->max;
    // The suffix must follow directly, as no white space is skipped before it: in verbose mode `a+
    // ?` is a second quantifier and fails below. In JavaScript `a++` fails there too, since only
    // Python has the possessive form.
    if (next_is('?')) {
        ++m_pos;
        repeat.greedy = false;
    } else if (!is_js() && next_is('+')) {
        ++m_pos;
        repeat.possessive = true;
    }

    // 3. A second quantifier is an error.
    skip_verbose();
    std::size_t r = m_pos;
    bool again = next_is('*') || next_is('+') || next_is('?');
    if (!again && next_is('{')) {
        // Here parse_brace() only answers whether a valid quantifier follows, so the position is
        // put back. In `a*{x` the brace is left for the next atom.
        again = parse_brace().has_value();
        m_pos = r;
    }
    if (again)
        return std::unexpected(err2("multiple repeat", "Nothing to repeat", r));
    return tree.add(std::move(repeat));
}

Parsed Parser::atom(char32_t c, std::size_t at)
{
    Node node;
    switch (c) {
    case '^':
        node.kind = NodeKind::Assert;
        // Anchors take their meaning from the flags in force here, so an inline flag affects only
        // what comes after it.
        node.assert_kind = flags.multiline ? AssertKind::LineStart : AssertKind::TextStart;
        return tree.add(std::move(node));
    case '$':
        node.kind = NodeKind::Assert;
        // Without `multiline`, Python's `$` also holds before a final newline, while JavaScript's
        // holds only at the very end.
        node.assert_kind = flags.multiline ? AssertKind::LineEnd
            : is_js()                      ? AssertKind::TextEnd
                                           : AssertKind::EndOrFinalNewline;
        return tree.add(std::move(node));
    case '.':
        node.kind = NodeKind::Any;
        node.dot_all = flags.dot_all;
        return tree.add(std::move(node));
    case '[':
        return class_body(at);
    case '\\':
        return escape(at);
    case '*':
    case '+':
    case '?':
        return std::unexpected(err2("nothing to repeat", "Nothing to repeat", at));
    case '{':
        if (is_js() && flags.unicode)
            return std::unexpected(err("Lone quantifier brackets", at));
        // parse_brace() starts from the brace, hence the step back. A valid quantifier in this
        // place has nothing before it to repeat, as in a pattern that begins with `{2}`.
        m_pos = at;
        if (parse_brace())
            return std::unexpected(err2("nothing to repeat", "Nothing to repeat", at));
        // The failed parse left `m_pos` on the brace; without this step concat() would read the
        // same brace again and again.
        m_pos = at + 1;
        return tree.add(char_node(c));
    case '}':
    case ']':
        if (is_js() && flags.unicode)
            return std::unexpected(err("Lone quantifier brackets", at));
        return tree.add(char_node(c));
    default:
        return tree.add(char_node(c));
    }
}

// alternation() stops only at a `)` or at the end of the pattern, so a failure here means the text
// ran out; `s` points to the unmatched opening.
std::expected<void, RegexError> Parser::close_group(std::size_t s)
{
    if (!next_is(')'))
        return std::unexpected(err2("missing ), unterminated subpattern", "Unterminated group", s));
    ++m_pos;
    return {};
}

// Reads the head of a group and leaves `m_pos` at its body. Forms without a body, such as comments
// and global flags, come back with `done` already holding their node, and concat() then parses
// nothing more for them.
std::expected<Parser::Opened, RegexError> Parser::open_group(std::size_t s)
{
    // 1. One more level of nesting, within the limit.
    if (m_depth >= MAX_NESTED_GROUPS)
        return std::unexpected(err2("too many nested groups", "Regular expression too large", s));

    // 2. A plain group captures.
    Opened opened { .s = s };
    if (!next_is('?'))
        return open_capture(s, std::nullopt);
    ++m_pos;
    if (at_end()) {
        if (is_js())
            return std::unexpected(err("Invalid group", s));
        return std::unexpected(err("missing -, : or )", m_chars.size()));
    }

    // 3. The extension after `(?`.
    char32_t e = m_chars[m_pos];
    auto invalid_in_js = [&] { return std::unexpected(err("Invalid group", s)); };
    switch (e) {
    case ':':
        ++m_pos;
        opened.kind = Opened::Kind::Plain;
        return opened;
    case '=':
    case '!':
    case '<': {
        opened.ahead = e != '<';
        // `(?<` begins both a lookbehind and a name, and the character after it decides: `=` or
        // `!` makes it a lookbehind.
        if (!opened.ahead && !next_is('=', 1) && !next_is('!', 1)) {
            // `(?<name>`: a named group in JavaScript only.
            if (!is_js()) {
                std::optional<char32_t> after = peek(1);
                return std::unexpected(err(fmt::format("unknown extension ?<{}", after ? text(m_pos + 1, m_pos + 2) : ""), s + 1));
            }
            ++m_pos;
            std::string name = HV_TRY(group_name('>'));
            return open_capture(s, std::move(name));
        }
        // In a lookahead the sign is `e` itself; in a lookbehind it comes one later, which is also
        // why two characters are skipped instead of one.
        opened.negate = (opened.ahead ? e : m_chars[m_pos + 1]) == '!';
        m_pos += opened.ahead ? 1 : 2;
        opened.kind = Opened::Kind::Look;
        return opened;
    }
    case 'P': {
        if (is_js())
            return invalid_in_js();
        if (next_is('<', 1)) {
            m_pos += 2;
            std::string name = HV_TRY(group_name('>'));
            return open_capture(s, std::move(name));
        }
        if (next_is('=', 1)) {
            m_pos += 2;
            std::size_t name_at = m_pos;
            // The name ends at the group's own closing parenthesis, which group_name() consumes,
            // so the reference is complete and needs no close_group(). The name must already be
            // defined.
            std::string name = HV_TRY(group_name(')'));
            auto found = std::ranges::find(names, name, &GroupName::name);
            if (found == names.end())
                return std::unexpected(err(fmt::format("unknown group name '{}'", name), name_at));
            if (std::ranges::find(m_open_groups, found->group) != m_open_groups.end())
                return std::unexpected(err("cannot refer to an open group", s));
            Node node;
            node.kind = NodeKind::Backref;
            node.group = found->group;
            node.ignore_case = flags.ignore_case;
            opened.done = tree.add(std::move(node));
            return opened;
        }
        std::optional<char32_t> after = peek(1);
        return std::unexpected(err(fmt::format("unknown extension ?P{}", after ? text(m_pos + 1, m_pos + 2) : ""), s + 1));
    }
    case '>':
        if (is_js())
            return invalid_in_js();
        ++m_pos;
        opened.kind = Opened::Kind::Atomic;
        return opened;
    case '#': {
        if (is_js())
            return invalid_in_js();
        // The first `)` ends the comment, even after a backslash or an inner `(`.
        auto close = std::find(m_chars.begin() + static_cast<std::ptrdiff_t>(m_pos), m_chars.end(), U')');
        if (close == m_chars.end())
            return std::unexpected(err("missing ), unterminated comment", s));
        m_pos = static_cast<std::size_t>(close - m_chars.begin()) + 1;
        opened.done = tree.add(Node {});
        return opened;
    }
    default:
        break;
    }
    if (is_js())
        return invalid_in_js();
    // The letter is only looked at, not consumed, because inline_flags() reads the whole list from
    // `m_pos`.
    if (std::u32string_view(U"imsxaLu-").find(e) != std::u32string_view::npos)
        return inline_flags(s);
    return std::unexpected(err(fmt::format("unknown extension ?{}", text(m_pos, m_pos + 1)), s + 1));
}

// Numbers follow the order of the opening parentheses: in `((a)b)` the outer group is 1 and the
// inner one 2.
std::expected<Parser::Opened, RegexError> Parser::open_capture(std::size_t s, std::optional<std::string> name)
{
    // 1. The group's number.
    std::size_t n = ++group_count;

    // 2. Its name, which must be new.
    if (name) {
        auto found = std::ranges::find(names, *name, &GroupName::name);
        if (found != names.end()) {
            if (is_js())
                return std::unexpected(err("Duplicate capture group name", s));
            return std::unexpected(err(
                fmt::format("redefinition of group name '{}' as group {}; was group {}", *name, n, found->group),
                s + 4));
        }
        // Recorded before the body is parsed, so a reference to the name from inside its own group
        // is found and then refused as open, not reported as unknown.
        names.push_back({ std::move(*name), n });
    }

    // 3. The body is parsed with the group open.
    m_open_groups.push_back(n);
    return Opened { .kind = Opened::Kind::Capture, .s = s, .number = n };
}

// Finishes what open_group() began. The state is restored before the body's error is passed on,
// and groups close in reverse order of opening, so the last open number is this group's.
Parsed Parser::close_opened(const Opened& opened, Parsed body)
{
    // 1. What the body left behind.
    if (opened.kind == Opened::Kind::Capture)
        m_open_groups.pop_back();
    if (opened.kind == Opened::Kind::Scoped)
        flags = opened.outer;
    NodeId child = HV_TRY(std::move(body));

    // 2. The closing parenthesis.
    HV_TRY(close_group(opened.s));

    // 3. The group's node.
    Node node;
    node.child = child;
    switch (opened.kind) {
    case Opened::Kind::Capture:
        node.kind = NodeKind::Group;
        node.capture = true;
        node.group = opened.number;
        break;
    case Opened::Kind::Look:
        // Python needs one fixed width for a lookbehind: `(?<=a|bc)` is refused there, while
        // JavaScript takes it and leaves the search for a start to the matcher.
        if (!opened.ahead && !is_js() && !tree[child].width)
            return std::unexpected(err("look-behind requires fixed-width pattern", opened.s));
        node.kind = NodeKind::Look;
        node.ahead = opened.ahead;
        node.negate = opened.negate;
        break;
    case Opened::Kind::Atomic:
        node.kind = NodeKind::Atomic;
        break;
    // Plain and flag-scoped groups keep a node of their own without a capture number.
    default:
        node.kind = NodeKind::Group;
        break;
    }
    return tree.add(std::move(node));
}

// Starts at the name's first character and, once the terminator is found, leaves `m_pos` past it.
// The terminator is a parameter because `(?P=name)` ends with a parenthesis and the other forms
// with `>`.
std::expected<std::string, RegexError> Parser::group_name(char32_t terminator)
{
    // 1. The code points up to the terminator.
    std::size_t p0 = m_pos;
    auto end = std::find(m_chars.begin() + static_cast<std::ptrdiff_t>(p0), m_chars.end(), terminator);
    if (end == m_chars.end())
        return std::unexpected(err2("missing >, unterminated name", "Invalid capture group name", p0));
    std::size_t stop = static_cast<std::size_t>(end - m_chars.begin());
    m_pos = stop + 1;

    // 2. Not empty.
    if (stop == p0)
        return std::unexpected(err2("missing group name", "Invalid capture group name", p0));

    // 3. An identifier.
    std::string name = text(p0, stop);
    for (std::size_t i = p0; i < stop; ++i) {
        char32_t c = m_chars[i];
        bool ascii_letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool ok = ascii_letter || c == '_' || (c >= 0xAA && unicode::is_alphabetic(c));
        // Digits are allowed from the second character on, so `a1` is a name and `1a` is not.
        if (i > p0)
            ok = ok || is_ascii_digit(c) || (c >= 0xAA && unicode::is_number(c)) || (is_js() && c == '$');
        if (!ok)
            return std::unexpected(err2(fmt::format("bad character in group name '{}'", name), "Invalid capture group name", p0));
    }
    return name;
}

std::expected<Parser::Opened, RegexError> Parser::inline_flags(std::size_t s)
{
    // 1. The letters: on, or off after `-`.
    Flags on, off;
    bool turning_off = false;
    for (; !at_end(); ++m_pos) {
        char32_t c = m_chars[m_pos];
        Flags& list = turning_off ? off : on;
        if (c == 'i')
            list.ignore_case = true;
        else if (c == 'm')
            list.multiline = true;
        else if (c == 's')
            list.dot_all = true;
        else if (c == 'x')
            list.verbose = true;
        else if (c == 'a')
            on.ascii = true;
        else if (c == '-')
            turning_off = true;
        else if (c != 'L' && c != 'u')
            break;
    }
    // Turning off wins over turning on, and a flag named in neither list keeps its current value:
    // with `s` set, `(?i-s:` gives `i` on and `s` off.
    auto merge = [&](Flags current) {
        current.ignore_case = (current.ignore_case || on.ignore_case) && !off.ignore_case;
        current.multiline = (current.multiline || on.multiline) && !off.multiline;
        current.dot_all = (current.dot_all || on.dot_all) && !off.dot_all;
        current.verbose = (current.verbose || on.verbose) && !off.verbose;
        current.ascii = current.ascii || on.ascii;
        return current;
    };
    if (at_end())
        return std::unexpected(err("missing -, : or )", m_chars.size()));

    // 2. `:` scopes them to a group, `)` sets them for the rest of the pattern.
    if (m_chars[m_pos] == ':') {
        ++m_pos;
        // The old flags travel with the group so that close_opened() can put them back after the
        // body; they are saved before the merge on the next line.
        Opened opened { .kind = Opened::Kind::Scoped, .s = s, .outer = flags };
        flags = merge(flags);
        return opened;
    }
    if (m_chars[m_pos] == ')') {
        ++m_pos;
        // In `(?i)(?m)a` the second group starts at 4 and is accepted, since only flag groups
        // precede it; in `a(?i)` it is an error.
        if (s != 0 && !global_flags_ok(s))
            return std::unexpected(err("global flags not at the start of the expression", s));
        flags = merge(flags);
        // No outer flags are saved here, so the change is not tied to a group of its own.
        return Opened { .s = s, .done = tree.add(Node {}) };
    }
    return std::unexpected(err(fmt::format("unknown extension ?{}", text(m_pos, m_pos + 1)), s + 1));
}

bool Parser::global_flags_ok(std::size_t end) const
{
    // Only complete groups of flag letters, one after the other.
    std::size_t p = 0;
    while (p < end) {
        // Both characters must lie before `end`, so the check also keeps the read at `p + 1`
        // inside the part being examined.
        if (p + 2 > end || m_chars[p] != '(' || m_chars[p + 1] != '?')
            return false;
        p += 2;
        // The hyphen is not in this set, so a group that turns flags off does not count as a
        // global one.
        while (p < end && std::u32string_view(U"imsxauL").find(m_chars[p]) != std::u32string_view::npos)
            ++p;
        if (p >= end || m_chars[p] != ')')
            return false;
        ++p;
    }
    return true;
}

} // namespace hv::regex
