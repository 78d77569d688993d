// Effects and results written as short texts, so that tests compare whole lists:
// "list /home/u w1 t0", "move /a -> /b w1", an error as "error: <message>".
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "hv/applications/app_effect.hpp"

namespace hv::applications::testing {

std::string effect_text(const AppEffect& effect);
std::vector<std::string> effect_texts(const AppEffects& effects);
// The effects' texts, or the one text "error: <message>".
std::vector<std::string> result_texts(const std::expected<AppEffects, std::string>& result);

} // namespace hv::applications::testing
