// Clipboard: a desktop's file clipboard, filled by the file manager's copy and cut
// commands, and the picture an application copied. Text is kept apart, in the desktop's
// own text clipboard.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "hv/raster/canvas.hpp"

namespace hv::applications {

struct Clipboard {
    // The most paths one copy or cut keeps.
    static constexpr std::size_t max_paths = 32;

    std::vector<std::string> paths;
    bool cut = false; // pasting moves the paths instead of copying them
    std::optional<raster::Canvas> image;

    // The clipboard of a copy (or, with `cut`, a cut) of these paths: the first 32 in
    // their order, the rest dropped; no picture.
    static Clipboard make(std::vector<std::string> paths, bool cut);

    friend bool operator==(const Clipboard&, const Clipboard&) = default;
};

} // namespace hv::applications
