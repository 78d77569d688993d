#include "hv/applications/desktop_scene/shared/window_view.hpp"

#include <fmt/format.h>

#include "hv/base/utf8.hpp"

namespace hv::applications::desktop_scene::shared {

namespace {

// The text without the white space at its end.
std::string_view trim_end(std::string_view text)
{
    auto kept = utf8::trim_white_space(text);
    if (kept.empty())
        return {};
    return text.substr(0, std::size_t(kept.data() - text.data()) + kept.size());
}

} // namespace

std::string WindowView::tab_select(std::uint64_t tab) const
{
    if (app == "browser")
        return fmt::format("shell:tab:select:{}", tab);
    return fmt::format("window:{}:content:files-tab:{}", id, tab);
}

std::string WindowView::tab_new() const
{
    if (app == "browser")
        return "shell:tab:new";
    return fmt::format("window:{}:content:files-newtab", id);
}

std::string WindowView::tab_close(std::uint64_t tab) const
{
    if (app == "browser")
        return fmt::format("shell:tab:close:{}", tab);
    return fmt::format("window:{}:content:files-closetab:{}", id, tab);
}

std::optional<ShellIdentity> WindowView::shell_identity() const
{
    // 1. The prompt without its trailing sign and the white space around it.
    auto prompt = trim_end(caption);
    while (!prompt.empty() && (prompt.back() == '#' || prompt.back() == '$' || prompt.back() == '%'))
        prompt.remove_suffix(1);
    prompt = trim_end(prompt);

    // 2. PowerShell prompts name no user.
    if (prompt.starts_with("PS "))
        return std::nullopt;

    // 3. "word folder" when the first word holds no colon, 4. else "word:folder".
    std::string_view word;
    std::string_view folder;
    auto space = prompt.find(' ');
    if (space != std::string_view::npos && prompt.substr(0, space).find(':') == std::string_view::npos) {
        word = prompt.substr(0, space);
        folder = utf8::trim_white_space(prompt.substr(space + 1));
    } else {
        auto colon = prompt.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        word = prompt.substr(0, colon);
        folder = prompt.substr(colon + 1);
    }

    // 5. The word is user@host.
    auto at = word.find('@');
    if (at == std::string_view::npos)
        return std::nullopt;

    // 6. The folder relative to the home.
    return ShellIdentity { std::string(word.substr(0, at)), std::string(word.substr(at + 1)), tilde(folder) };
}

std::string WindowView::tilde(std::string_view path) const
{
    // 1. The home without trailing slashes; 2. no home, no shortening.
    std::string_view base = home;
    while (base.ends_with('/'))
        base.remove_suffix(1);
    if (base.empty())
        return std::string(path);

    // 3. The home itself, or a path below it.
    if (path == base)
        return "~";
    if (path.starts_with(base) && path.substr(base.size()).starts_with('/'))
        return fmt::format("~{}", path.substr(base.size()));
    return std::string(path);
}

} // namespace hv::applications::desktop_scene::shared
