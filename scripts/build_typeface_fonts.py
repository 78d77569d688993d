#!/usr/bin/env python3
"""Builds the drawing fonts of the 17 typefaces that have their own font files, at build
time, and a C++ source that embeds them (nothing here is committed).

Text is measured with the advance tables that scripts/gen_metric_tables.py generated,
so each typeface face draws with exactly the files those tables were read from: the
Debian font packages and the npm font packages that scripts/fetch_fonts unpacks into
the font cache. The file list, the character sets and the rule "a character comes from
the first subset file that holds it" are that generator's own (it is imported, not
copied), so a drawn glyph always has the advance its table measured.

Each face keeps only the characters of its advance table, its outlines without hinting
instructions (the renderer draws unhinted) and no layout tables (drawing maps one
character to one glyph). A face delivered as several per-subset web fonts is cut from
each file and merged into one TrueType file.

Writes into the output folder: face_<entry>.ttf for the 68 entries (four per typeface:
regular, bold, italic, bold italic; typefaces in slot order) and typeface_fonts.cpp with
`hv::render::faces::face_bytes(entry)`.

Usage (run by the build):
    python3 scripts/build_typeface_fonts.py --scripts DIR --font-cache DIR --output DIR
"""

import argparse
import logging
import multiprocessing
import os
import sys

import embed

# The typefaces drawn with their own files, in slot order; DejaVu Sans and DejaVu Sans
# Mono are drawn from the renderer's own DejaVu files.
SLOTS = ["inter", "open_sans", "ubuntu", "roboto", "arimo", "tinos", "cousine", "gelasio", "carlito", "caladea",
         "lato", "source_sans", "source_serif", "poppins", "montserrat", "playfair", "jetbrains_mono"]

# Tables that drawing never reads.
UNUSED_TABLES = ["GSUB", "GPOS", "GDEF", "BASE", "STAT", "JSTF", "MATH", "kern", "gasp", "hdmx", "LTSH", "VDMX",
                 "DSIG", "meta"]
HINTING_TABLES = ["fpgm", "prep", "cvt ", "cvar"]


def owned_characters(files, ranges):
    """[(file, characters)]: each character of the face's table under the first file holding it."""
    import gen_metric_tables
    from fontTools.ttLib import TTFont
    owner = {}
    for path in files:
        for c in gen_metric_tables.wanted_chars(TTFont(path, lazy=True), ranges):
            owner.setdefault(c, path)
    return [(path, sorted(c for c, p in owner.items() if p == path)) for path in files
            if any(p == path for p in owner.values())]


def cut(path, characters):
    """The font of `path` cut down to `characters`, unhinted, without layout tables."""
    from fontTools import subset
    from fontTools.ttLib import TTFont
    font = TTFont(path, recalcTimestamp=False)
    # Tables left out are never decompiled, which saves most of the time on large fonts.
    for tag in UNUSED_TABLES + HINTING_TABLES:
        if tag in font:
            del font[tag]
    options = subset.Options()
    options.layout_features = []
    options.hinting = False
    options.notdef_outline = True
    options.glyph_names = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=characters)
    subsetter.subset(font)
    font.flavor = None
    return font


def merge(parts):
    """One font from cut parts of one face: the first part's tables, every part's glyphs."""
    from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
    base = parts[0][0]
    units = base["head"].unitsPerEm
    order = list(base.getGlyphOrder())
    glyphs = {name: base["glyf"][name] for name in order}
    metrics = {name: base["hmtx"][name] for name in order}
    mapping = dict(parts[0][1])
    for number, (font, cmap) in enumerate(parts[1:], start=1):
        if font["head"].unitsPerEm != units:
            sys.exit("build_typeface_fonts: units per em differ between the subset files of one face")
        renamed = {name: f"part{number}_{name}" for name in font.getGlyphOrder()}
        for name in font.getGlyphOrder():
            if name == ".notdef":
                continue
            glyph = font["glyf"][name]
            if glyph.isComposite():
                for component in glyph.components:
                    component.glyphName = renamed[component.glyphName]
            order.append(renamed[name])
            glyphs[renamed[name]] = glyph
            metrics[renamed[name]] = font["hmtx"][name]
        mapping.update({c: renamed[name] for c, name in cmap.items()})
    base.setGlyphOrder(order)
    base["glyf"].glyphOrder = order
    base["glyf"].glyphs = glyphs
    base["hmtx"].metrics = metrics
    subtable = CmapSubtable.newSubtable(4)
    subtable.platformID, subtable.platEncID, subtable.language = 3, 1, 0
    subtable.cmap = mapping
    base["cmap"].tables = [subtable]
    return base


def build_face(job):
    entry, files, ranges, scripts, out = job
    sys.path.insert(0, scripts)
    # Some source files carry odd creation dates; fontTools' warnings about them are noise.
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    parts = []
    for path, characters in owned_characters(files, ranges):
        font = cut(path, characters)
        parts.append((font, font.getBestCmap()))
    if not parts:
        sys.exit(f"build_typeface_fonts: face {entry} has no characters in {files}")
    font = merge(parts) if len(parts) > 1 else parts[0][0]
    dest = os.path.join(out, f"face_{entry}.ttf")
    font.save(dest + ".tmp")
    os.replace(dest + ".tmp", dest)
    return entry, dest


def write_source(paths, out):
    lines = ["// Generated by scripts/build_typeface_fonts.py; do not edit.", "#include <array>", "#include <cstddef>",
             "#include <cstdint>", "#include <span>", ""]
    for entry, path in enumerate(paths):
        lines += embed.incbin(f"hv_render_typeface_{entry}", path, f"entry {entry}:")
    lines += ["", "namespace hv::render::faces {", "", "std::span<const std::uint8_t> face_bytes(std::size_t entry)", "{",
              f"    static const std::array<std::span<const std::uint8_t>, {len(paths)}> files {{ {{"]
    for entry in range(len(paths)):
        lines.append(f"        {embed.span(f'hv_render_typeface_{entry}')},")
    lines += ["    } };", "    return entry < files.size() ? files[entry] : std::span<const std::uint8_t> {};", "}", "",
              "} // namespace hv::render::faces", ""]
    embed.write_lines(os.path.join(out, "typeface_fonts.cpp"), lines)


def escape(path):
    return path.replace("\\", "\\\\").replace(" ", "\\ ").replace("$", "$$").replace("#", "\\#")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scripts", required=True)
    parser.add_argument("--font-cache", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--depfile", help="also write the font files read, as a make rule for the build")
    parser.add_argument("--jobs", type=int, default=6)
    args = parser.parse_args()
    scripts = os.path.abspath(args.scripts)
    sys.path.insert(0, scripts)
    import gen_metric_tables

    out = args.output
    os.makedirs(out, exist_ok=True)
    typefaces = {name: (faces, charsets) for name, faces, charsets, _ in gen_metric_tables.TYPEFACES}
    jobs = []
    for slot, name in enumerate(SLOTS):
        faces, charsets = typefaces[name]
        for k, files in enumerate(faces(args.font_cache)):
            if not files or not all(os.path.exists(f) for f in files):
                sys.exit(f"build_typeface_fonts: {name}: missing font files for face {k} ({files}); "
                         "run scripts/setup, or set HV_FONT_CACHE to the folder scripts/fetch_fonts filled")
            jobs.append((4 * slot + k, files, charsets[k], scripts, out))
    with multiprocessing.Pool(max(1, min(args.jobs, len(jobs)))) as pool:
        paths = dict(pool.map(build_face, jobs, chunksize=1))
    write_source([paths[entry] for entry in range(len(jobs))], out)
    if args.depfile:
        read = sorted({f for job in jobs for f in job[1]} | {os.path.join(scripts, "gen_metric_tables.py")})
        target = os.path.abspath(os.path.join(out, "typeface_fonts.cpp"))
        with open(args.depfile, "w") as f:
            f.write(f"{escape(target)}: " + " \\\n  ".join(escape(os.path.abspath(p)) for p in read) + "\n")


if __name__ == "__main__":
    sys.exit(main())
