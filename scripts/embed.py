"""Writing the C++ sources that embed files made at build time as read-only program data.

Each file becomes a pair of symbols around its bytes (`.incbin`), so the compiler never
reads the data itself. Shared by the font, face and image build scripts.
"""

import hashlib
import os


def incbin(symbol, path, label):
    """The lines that define `symbol` and `symbol_end` around the bytes of `path`.

    The digest in the comment puts the file's content into the source text, so that a
    compiler cache never reuses an object built from other bytes."""
    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    return [
        f"// {label} sha256 {digest}",
        "asm(\".section .rodata\\n\"",
        f"    \".balign 16\\n.global {symbol}\\n{symbol}:\\n\"",
        f"    \".incbin \\\"{os.path.abspath(path)}\\\"\\n\"",
        f"    \".global {symbol}_end\\n{symbol}_end:\\n\"",
        "    \".previous\\n\");",
        f"extern \"C\" const std::uint8_t {symbol}[];",
        f"extern \"C\" const std::uint8_t {symbol}_end[];",
    ]


def span(symbol):
    """A braced initialiser of a byte span over an embedded symbol's bytes."""
    return f"{{ {symbol}, static_cast<std::size_t>({symbol}_end - {symbol}) }}"


def header(script, includes=("cstddef", "cstdint", "span")):
    """The opening lines of a generated source: its origin and its includes."""
    return [f"// Generated at build time by scripts/{script}; do not edit."] + [f"#include <{name}>" for name in includes] + [""]


def face_tables(script, tables):
    """A source embedding the files of each table (symbol prefix, function, {id: path}) as
    <prefix>_<id> with `std::span<const std::uint8_t> hv::fonts::<function>(std::size_t id)`
    over them, empty for every other id."""
    lines = header(script) + ['#include "hv/fonts/faces.hpp"', ""]
    for prefix, _, paths in tables:
        for key, path in sorted(paths.items()):
            lines += incbin(f"{prefix}_{key}", path, f"face {key}: {os.path.basename(path)}")
    lines += ["", "namespace hv::fonts {"]
    for prefix, function, paths in tables:
        lines += ["", f"std::span<const std::uint8_t> {function}(std::size_t id)", "{", "    switch (id) {"]
        for key in sorted(paths):
            lines.append(f"    case {key}: return {span(f'{prefix}_{key}')};")
        lines += ["    default: return {};", "    }", "}"]
    lines += ["", "} // namespace hv::fonts", ""]
    return lines


def write_lines(path, lines):
    """Writes the lines, each ending in a line feed, replacing `path` only when complete."""
    with open(path + ".tmp", "w") as f:
        f.write("\n".join(lines))
        if lines and lines[-1] != "":
            f.write("\n")
    os.replace(path + ".tmp", path)
