// OsProfile: one kind of machine of a world (operating-system family, shell dialect,
// home directory template, file-name case rule). Computer definitions name theirs by
// id; the computer core copies these values when it builds a machine.
#pragma once

#include <string>

#include "hv/json/forward.hpp"

namespace hv::protocol {

struct OsProfile {
    std::string id;             // required; unique and non-blank within a world
    std::string name;           // display name, carried unchanged
    std::string family;         // free text such as "windows" or "macos", copied into the computer
    std::string home;           // "{user}" template of the home directory; empty: "/home/{user}"
    bool case_sensitive = true; // whether names differing only in letter case are distinct files
    std::string shell;          // dialect; empty: "powershell" for family "windows", else "posix"
};
HV_JSON_DECLARE(OsProfile);

} // namespace hv::protocol
