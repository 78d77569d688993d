// Helpers of the compiler tests: compiling a source in one of the program settings, and
// a structural check of every unit a compilation produces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hv/jsvm/compiler.hpp"

namespace hv::jsvm::testing {

enum class Setting {
    Script,   // a plain script: no parameters, no completion value
    CommonJs, // the five CommonJS parameters
    Module,   // an ES module
    Eval,     // eval code: the completion value is returned
    Page,     // a page script: top-level declarations are global properties
};

// Parses and compiles; the unit, or the first error as "error <message> at l:c len n".
struct Compiled {
    CodeRef code;
    std::string error;
};
Compiled compile(std::string_view source, Setting setting);

// The listing of a compiled source, or its error line.
std::string listing(std::string_view source, Setting setting);

// Problems found in a unit tree: positions, jump targets, locals, cells, children and
// operand indices, and operand-stack heights that differ between paths into an
// instruction. Empty when the tree is sound.
std::vector<std::string> check_code(const Code& code);

} // namespace hv::jsvm::testing
