/*
 * Turns effects into one-line strings that tests can compare and read in a failure message. A
 * single effect is matched by its type and formatted, a list is mapped in order, and a result
 * becomes either that list or its error. Since the order is kept, comparing two lists also checks
 * the sequence of the effects.
 */
#include "effect_text.hpp"

#include <fmt/format.h>

namespace hv::applications::testing {

std::string effect_text(const AppEffect& effect)
{
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            // The branches must be chosen at compile time: the kinds have different members, and a
            // plain if would need e.tab or e.from to exist in every one of them. Kinds without a
            // branch all read "other", so a comparison cannot tell them apart; add a branch before
            // testing one. Only the members formatted here are compared.
            if constexpr (std::is_same_v<E, AppEffect::ListDirectory>)
                return fmt::format("list {} w{} t{}", e.path, e.window, e.tab);
            else if constexpr (std::is_same_v<E, AppEffect::CreateDirectory>)
                return fmt::format("mkdir {} w{}", e.path, e.window);
            else if constexpr (std::is_same_v<E, AppEffect::CreateFile>)
                return fmt::format("touch {} w{}", e.path, e.window);
            else if constexpr (std::is_same_v<E, AppEffect::CopyPath>)
                return fmt::format("copy {} -> {} w{}", e.from, e.to, e.window);
            else if constexpr (std::is_same_v<E, AppEffect::MovePath>)
                return fmt::format("move {} -> {} w{}", e.from, e.to, e.window);
            else if constexpr (std::is_same_v<E, AppEffect::TrashPath>)
                return fmt::format("trash {} -> {} w{}", e.path, e.trash, e.window);
            else if constexpr (std::is_same_v<E, AppEffect::RestorePath>)
                return fmt::format("restore {} w{}", e.path, e.window);
            else if constexpr (std::is_same_v<E, AppEffect::EmptyTrash>)
                return fmt::format("empty-trash w{}", e.window);
            else if constexpr (std::is_same_v<E, AppEffect::ReadFile>)
                return fmt::format("read {} w{}", e.path, e.window);
            else if constexpr (std::is_same_v<E, AppEffect::WriteFile>)
                return fmt::format("write {} w{}", e.path, e.window);
            else
                return "other";
        },
        effect.value);
}

std::vector<std::string> effect_texts(const AppEffects& effects)
{
    std::vector<std::string> texts;
    // One text for each effect, none skipped, so the count can be compared too.
    for (auto& effect : effects)
        texts.push_back(effect_text(effect));
    return texts;
}

std::vector<std::string> result_texts(const std::expected<AppEffects, std::string>& result)
{
    // An error takes the shape of a list with one text, so callers compare both outcomes alike.
    // Success without effects is an empty list and stays distinct from it.
    if (!result)
        return { "error: " + result.error() };
    return effect_texts(*result);
}

} // namespace hv::applications::testing
