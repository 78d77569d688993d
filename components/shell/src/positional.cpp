/*
 * Keeps the positional parameters as plain entries in the computer's environment, named by number,
 * with their count under "#". Readers combine the count with the entries that exist. A caller that
 * needs parameters of its own first takes or swaps out the current set, then hands the saved set
 * to restore_positional when done.
 */
#include "hv/shell/positional.hpp"

#include "hv/base/decimal.hpp"

#include <charconv>
#include <map>
#include <utility>

#include "hv/computer/computer.hpp"

namespace hv::shell {

using namespace computer;
using namespace command;

namespace {

// The existing values "1".."count" by number. Walks the entries that exist (never
// the numbers up to the count), so a huge "#" costs nothing.
std::map<std::uint64_t, const std::string*> numbered(const Computer& computer, std::uint64_t count)
{
    // Keyed by number so that "10" comes after "9", not after "1". The pointers lead into the
    // environment and hold only while its entries stay in place.
    std::map<std::uint64_t, const std::string*> values;
    for (const auto& [name, value] : computer.env) {
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::uint64_t number = 0;
        auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
        // Digits too large for 64 bits fail the conversion and are skipped.
        if (error != std::errc() || number == 0 || number > count)
            continue;
        // "01" and "1" name different variables; the canonical spelling is the parameter.
        if (std::to_string(number) != name)
            continue;
        values[number] = &value;
    }
    return values;
}

// A missing or unreadable "#" counts as 0, which hides all numbered values.
std::uint64_t count_of(const Computer& computer)
{
    auto found = computer.env.find("#");
    return found == computer.env.end() ? 0 : parse_decimal(found->second).value_or(0);
}

} // namespace

bool is_positional_name(std::string_view name)
{
    return name == "#" || (!name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos);
}

Positional positional(const Computer& computer)
{
    Positional out;
    out.count = count_of(computer);
    bool first = true;
    // Gaps are skipped: with "#" at 3 and only "1"=a and "3"=c set, joined is "a c" and count
    // stays 3.
    for (const auto& [number, value] : numbered(computer, out.count)) {
        if (!std::exchange(first, false))
            out.joined.push_back(' ');
        out.joined += *value;
    }
    return out;
}

std::vector<std::string> positional_values(const Computer& computer)
{
    std::vector<std::string> out;
    for (const auto& [number, value] : numbered(computer, count_of(computer)))
        out.push_back(*value);
    return out;
}

// Returns the removed entries, "#" included. With keep_zero, "0" is saved too but also stays in
// the environment.
PositionalSet take_positional(Computer& computer, bool keep_zero)
{
    PositionalSet saved;
    for (auto entry = computer.env.begin(); entry != computer.env.end();) {
        if (!is_positional_name(entry->first)) {
            ++entry;
            continue;
        }
        saved.emplace_back(entry->first, entry->second);
        if (keep_zero && entry->first == "0")
            ++entry;
        else
            entry = computer.env.erase(entry);
    }
    return saved;
}

// Needs at least one argument, since the first becomes "0". {"s", "a", "b"} sets "1" to a, "2" to
// b and "#" to 2.
PositionalSet swap_positional(Computer& computer, std::span<const std::string> arguments)
{
    PositionalSet saved = take_positional(computer, false);
    computer.env["0"] = arguments[0];
    for (std::size_t i = 1; i < arguments.size(); ++i)
        computer.env[std::to_string(i)] = arguments[i];
    computer.env["#"] = std::to_string(arguments.size() - 1);
    return saved;
}

void restore_positional(Computer& computer, const PositionalSet& saved)
{
    (void)take_positional(computer, false);
    // The current set was dropped first, so a callee's extra parameters do not remain: after a
    // call with three, a caller with one has no "2" or "3".
    for (const auto& [name, value] : saved)
        computer.env[name] = value;
}

} // namespace hv::shell
