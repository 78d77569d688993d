/*
 * Prepares the state an awk program runs on and compiles its regular expressions. Construction
 * fills globals with the special variables before any rule can read them, and convfmt reads
 * CONVFMT back from that same table, so it follows whatever value is there at the time. Compiling
 * charges steps and goes through a bounded cache kept for the life of the interpreter.
 */
#include "hv/commands/awk/interp.hpp"

#include <fmt/format.h>

#include "hv/base/try.hpp"

#include "hv/computer/computer.hpp"

namespace hv::commands::awk {

Interp::Interp(Program program_, computer::Computer& computer_, command::ShellHost& host_, std::string stdin_,
    std::vector<std::string> operands_, std::uint64_t now_, std::uint32_t shell_depth_)
    : program(std::move(program_))
    , operands(std::move(operands_))
    , stdin_text(std::move(stdin_))
    , now(now_)
    , computer(computer_)
    , host(host_)
    , shell_depth(shell_depth_)
{
    // One flag per rule, at the rule's own index. It is sized from the member because program_ has
    // already been moved from.
    range_active.assign(program.rules.size(), false);
    // The arithmetic is unsigned and depends on now alone, so two runs given the same now start
    // from the same state.
    rand_state = (now ^ 0x2545F4914F6CDD1Dull) * 0x5851F42D4C957F2Dull + 1;

    auto string = [&](const char* name, std::string text) { globals[name] = Cell { Value::of_str(std::move(text)) }; };
    auto number = [&](const char* name, double value) { globals[name] = Cell { Value::of_num(value) }; };
    string("FS", " ");
    string("OFS", " ");
    string("ORS", "\n");
    string("RS", "\n");
    string("SUBSEP", std::string(1, subsep));
    string("CONVFMT", std::string(hv::awk::default_convfmt));
    string("OFMT", std::string(hv::awk::default_convfmt));
    string("FILENAME", "");
    number("NR", 0);
    number("FNR", 0);
    number("RSTART", 0);
    number("RLENGTH", -1);
    auto environment = std::make_shared<Array>();
    for (const auto& [name, value] : computer.env)
        environment->emplace(name, hv::awk::input_value(value));
    globals["ENVIRON"] = Cell { std::move(environment) };
    // These point into globals, so the four entries must not be erased while the pointers are in
    // use.
    builtin_cells = { &globals["FS"], &globals["RS"], &globals["NR"], &globals["FNR"] };
}

std::string Interp::convfmt() const
{
    auto found = globals.find("CONVFMT");
    if (found == globals.end())
        return std::string(hv::awk::default_convfmt);
    const Value* value = std::get_if<Value>(&found->second.value);
    if (!value)
        return std::string(hv::awk::default_convfmt);
    // The default format is passed here because CONVFMT cannot be used to convert itself.
    return value->text(hv::awk::default_convfmt);
}

std::expected<command::Regex, Fail> Interp::compile(const std::string& translated)
{
    if (auto cached = regex_cache.find(translated); cached != regex_cache.end())
        return cached->second;
    // Charged before compiling, so a failed charge leaves the pattern uncompiled. A cache hit has
    // returned above and costs nothing.
    HV_TRY(charge_steps(translated.size() / pattern_bytes_per_step));
    auto compiled = command::Regex::compile(translated);
    if (!compiled)
        return std::unexpected(
            Fail::usage(fmt::format("awk: bad regular expression /{}/: {}", translated, compiled.error())));

    // Kept while the cache holds fewer than its count and its bytes, the oldest
    // dropped first; an expression longer than the whole cache is not kept.
    if (translated.size() > regex_cache_bytes)
        return std::move(*compiled);
    while (!regex_order.empty()
        && (regex_cache.size() == regex_cache_limit || regex_cache_text + translated.size() > regex_cache_bytes)) {
        // The queue's front is the key being dropped, so it is popped last. The byte sum, the map
        // and the queue must change together.
        regex_cache_text -= regex_order.front().size();
        regex_cache.erase(regex_order.front());
        regex_order.pop_front();
    }
    regex_cache.emplace(translated, *compiled);
    regex_order.push_back(translated);
    regex_cache_text += translated.size();
    return std::move(*compiled);
}

} // namespace hv::commands::awk
