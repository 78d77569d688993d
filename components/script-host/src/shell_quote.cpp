#include "hv/script_host/script_host.hpp"

#include "hv/base/ascii.hpp"

namespace hv::script_host {

namespace {

bool is_safe(char c)
{
    if (ascii::is_alnum(c))
        return true;
    constexpr std::string_view others = "@%+=:,./-_";
    return others.find(c) != std::string_view::npos;
}

} // namespace

std::string shell_quote(std::string_view text)
{
    // 1. A non-empty word of safe characters stands as it is.
    bool safe = !text.empty();
    for (char c : text)
        safe = safe && is_safe(c);
    if (safe)
        return std::string(text);

    // 2. Anything else goes inside single quotes; an inner quote closes the run, adds
    //    a double-quoted quote and opens a new run.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\"'\"'";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

} // namespace hv::script_host
