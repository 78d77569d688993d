/*
 * Reads chmod mode texts, applies them to permission bits and draws the ten-character mode column
 * of listings. `ModeSpec::parse` checks the text once and keeps either an octal value or a list of
 * clauses. `ModeSpec::apply` can then be run on file after file with no failure to handle, as it
 * needs only the current mode and whether the target is a directory. `mode_string` goes the other
 * way, from bits to letters.
 */
#include "hv/command/modes.hpp"

#include <array>

#include <fmt/format.h>

#include "hv/base/ascii.hpp"

namespace hv::command {

using namespace computer;

namespace {

// `shift` moves a three-bit rwx group to the place of its class, and `special` is the set-user-id,
// set-group-id or sticky bit that goes with the class.
struct ModeClass {
    char letter;
    std::uint32_t shift;
    std::uint32_t special;
};
constexpr std::array<ModeClass, 3> mode_classes = { { { 'u', 6, 04000 }, { 'g', 3, 02000 }, { 'o', 0, 01000 } } };

bool has(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

std::unexpected<Fail> usage(std::string message) { return std::unexpected(Fail::usage(std::move(message))); }

} // namespace

std::expected<ModeSpec, Fail> ModeSpec::parse(std::string_view text)
{
    // 1. Octal.
    if (!text.empty() && ascii::is_digit(text[0])) {
        std::uint32_t value = 0;
        for (char c : text) {
            // Testing before the multiplication keeps the value within 07777 however long the text
            // is, and leading zeros cost nothing: "17777" reaches 01777 and is refused at its
            // fifth digit.
            if (c < '0' || c > '7' || value >= 01000)
                return usage(fmt::format("chmod: invalid octal mode `{}`", text));
            value = value * 8 + static_cast<std::uint32_t>(c - '0');
        }
        if (value >= 010000)
            return usage(fmt::format("chmod: invalid octal mode `{}`", text));
        return ModeSpec { Octal { static_cast<std::uint16_t>(value) } };
    }

    // 2. Symbolic: comma-separated pieces, each a class run and operator groups.
    auto invalid = [&] { return usage(fmt::format("chmod: invalid mode `{}`", text)); };
    Symbolic symbolic;
    std::string_view rest = text;
    while (true) {
        auto cut = rest.find(',');
        std::string_view piece = rest.substr(0, cut);

        // 2.1. The classes.
        std::size_t at = 0;
        bool u = false, g = false, o = false, all = false;
        for (; at < piece.size() && has("ugoa", piece[at]); ++at) {
            u = u || piece[at] == 'u';
            g = g || piece[at] == 'g';
            o = o || piece[at] == 'o';
            all = all || piece[at] == 'a';
        }
        std::string who;
        // No class letter at all means every class, just as "a" does; no umask is taken into
        // account.
        if (all || at == 0) {
            who = "ugo";
        } else {
            who += u ? "u" : "";
            who += g ? "g" : "";
            who += o ? "o" : "";
        }

        // 2.2-2.3. At least one operator, each with its letters.
        if (at == piece.size())
            return invalid();
        // One class run may carry several operators: "ug+r-w" gives two clauses for "ug". An
        // operator without letters is kept as well, so "g=" clears the bits of the group.
        while (at < piece.size()) {
            char op = piece[at];
            if (op != '+' && op != '-' && op != '=')
                return invalid();
            ++at;
            std::string perms;
            while (at < piece.size() && has("rwxXst", piece[at]))
                perms.push_back(piece[at++]);
            symbolic.clauses.push_back({ who, op, std::move(perms) });
            if (at < piece.size() && has("ugo", piece[at]))
                return usage(fmt::format("chmod: copying permissions (`{}`) is not implemented", text));
        }

        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    return ModeSpec { std::move(symbolic) };
}

std::uint32_t ModeSpec::apply(std::uint32_t mode, bool is_dir) const
{
    // 1. Octal replaces the mode.
    if (const auto* octal = std::get_if<Octal>(&value))
        return octal->mode;

    // 2. Clauses, each seeing the mode the ones before made.
    std::uint32_t m = mode & 07777;
    for (const auto& clause : std::get<Symbolic>(value).clauses) {
        // `X` looks at the mode as it stands at this clause: on a file with 0644, "u+x,g+X" first
        // makes 0744 and then 0754, while "g+X" alone changes nothing.
        bool execute = has(clause.perms, 'x') || (has(clause.perms, 'X') && (is_dir || (m & 0111) != 0));
        std::uint32_t set = 0;
        std::uint32_t mask = 0;
        for (const auto& cls : mode_classes) {
            if (!has(clause.who, cls.letter))
                continue;
            if (has(clause.perms, 'r'))
                set |= 4u << cls.shift;
            if (has(clause.perms, 'w'))
                set |= 2u << cls.shift;
            if (execute)
                set |= 1u << cls.shift;
            if (has(clause.perms, 's') && cls.letter != 'o')
                set |= cls.special;
            if (has(clause.perms, 't') && cls.letter == 'o')
                set |= 01000;
            // The mask serves `=` alone and includes the special bit: "u=r" on 04755 has the mask
            // 04700 and gives 0455.
            mask |= cls.special | (7u << cls.shift);
        }
        if (clause.op == '+')
            m |= set;
        else if (clause.op == '-')
            m &= ~set;
        else
            m = set | (m & ~mask);
    }
    return m;
}

std::string mode_string(std::uint32_t mode, bool is_dir, bool is_symlink)
{
    std::string text(10, '-');
    text[0] = is_symlink ? 'l' : is_dir ? 'd' : '-';
    const char* letters = "rwxrwxrwx";
    for (std::size_t i = 0; i < 9; ++i) {
        if (mode & (0400u >> i))
            text[i + 1] = letters[i];
    }
    // Set-user-id, set-group-id and sticky show in the execute places.
    struct Special {
        std::uint32_t bit;
        std::uint32_t execute;
        std::size_t place;
        char with_execute;
        char alone;
    };
    constexpr Special specials[] = { { 04000, 0100, 3, 's', 'S' }, { 02000, 0010, 6, 's', 'S' },
        { 01000, 0001, 9, 't', 'T' } };
    // Runs after the nine letters because it overwrites the execute places: 04755 shows "rws" for
    // the owner, and 04644 shows "rwS".
    for (const auto& special : specials) {
        if (mode & special.bit)
            text[special.place] = (mode & special.execute) ? special.with_execute : special.alone;
    }
    return text;
}

} // namespace hv::command
