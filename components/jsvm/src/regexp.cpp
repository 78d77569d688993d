#include "hv/jsvm/regexp.hpp"

#include <fmt/format.h>

#include "hv/regex/regex.hpp"

namespace hv::jsvm::regexp {

std::optional<std::string> validate(std::string_view pattern, std::string_view flags)
{
    // 1. Flags: each of d g i m s u v y at most once.
    regex::Flags options;
    std::string seen;
    for (char flag : flags) {
        if (std::string_view("dgimsuvy").find(flag) == std::string_view::npos || seen.find(flag) != std::string::npos)
            return "Invalid regular expression flags";
        seen.push_back(flag);
        options.ignore_case |= flag == 'i';
        options.multiline |= flag == 'm';
        options.dot_all |= flag == 's';
        options.unicode |= flag == 'u' || flag == 'v';
    }

    // 2. The pattern, in the JavaScript syntax.
    auto compiled = regex::Regex::create(pattern, regex::Syntax::JavaScript, options);
    if (compiled)
        return std::nullopt;

    // 3. The compiler names the pattern; the flags go after its closing slash.
    std::string message = std::move(compiled.error().message);
    std::string prefix = fmt::format("Invalid regular expression: /{}/: ", pattern);
    if (message.starts_with(prefix))
        return fmt::format("Invalid regular expression: /{}/{}: {}", pattern, flags, message.substr(prefix.size()));
    return message;
}

} // namespace hv::jsvm::regexp
