"""Builds the drawing fonts of the typefaces, at build time, and a C++ source that
embeds them (nothing here is committed).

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

DejaVu Sans and DejaVu Sans Mono draw with their installed files as they are.

Writes into the output folder: face_<entry>.ttf for the 68 entries of the 17 typefaces
with files of their own (four per typeface: regular, bold, italic, bold italic;
typefaces in slot order) and typeface_fonts.cpp with `hv::fonts::typeface_face(entry)`
and the DejaVu files (`hv::fonts::dejavu_sans()` and the others).

Run by the build as a step of scripts/font_steps.py, which pins its inputs (`inputs`)
and caches its output.
"""

import logging
import multiprocessing
import os
import sys

import embed
import gen_metric_tables

# The typefaces drawn with cut files of their own, in slot order.
SLOTS = ["inter", "open_sans", "ubuntu", "roboto", "arimo", "tinos", "cousine", "gelasio", "carlito", "caladea",
         "lato", "source_sans", "source_serif", "poppins", "montserrat", "playfair", "jetbrains_mono"]

# Tables that drawing never reads.
UNUSED_TABLES = ["GSUB", "GPOS", "GDEF", "BASE", "STAT", "JSTF", "MATH", "kern", "gasp", "hdmx", "LTSH", "VDMX",
                 "DSIG", "meta"]
HINTING_TABLES = ["fpgm", "prep", "cvt ", "cvar"]


def owned_characters(files, ranges):
    """[(file, characters)]: each character of the face's table under the first file holding it."""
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
    entry, files, ranges, out = job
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


# The DejaVu files, embedded as installed: (function, symbol, file).
DEJAVU = [
    ("dejavu_sans_mono", "hv_fonts_dejavu_mono", "DejaVuSansMono.ttf"),
    ("dejavu_sans", "hv_fonts_dejavu_sans", "DejaVuSans.ttf"),
    ("dejavu_sans_bold", "hv_fonts_dejavu_bold", "DejaVuSans-Bold.ttf"),
    ("dejavu_sans_oblique", "hv_fonts_dejavu_oblique", "DejaVuSans-Oblique.ttf"),
    ("dejavu_sans_bold_oblique", "hv_fonts_dejavu_bold_oblique", "DejaVuSans-BoldOblique.ttf"),
]
DEJAVU_DIR = os.path.join(gen_metric_tables.DEBIAN, "truetype/dejavu")


def jobs_of(font_cache, out):
    """[(entry, files, character ranges, out)] of every face, in entry order."""
    typefaces = {name: (faces, charsets) for name, faces, charsets, _ in gen_metric_tables.TYPEFACES}
    jobs = []
    for slot, name in enumerate(SLOTS):
        faces, charsets = typefaces[name]
        for k, files in enumerate(faces(font_cache)):
            if not files:
                sys.exit(f"build_typeface_fonts: {name}: no font files for face {k}; "
                         "run scripts/setup, or set HV_FONT_CACHE to the folder scripts/fetch_fonts filled")
            jobs.append((4 * slot + k, files, charsets[k], out))
    return jobs


def inputs(font_cache):
    """The font files `build` reads."""
    files = [f for job in jobs_of(font_cache, None) for f in job[1]]
    return files + [os.path.join(DEJAVU_DIR, file) for _, _, file in DEJAVU]


def build(out, font_cache, processes=6):
    os.makedirs(out, exist_ok=True)
    jobs = jobs_of(font_cache, out)
    with multiprocessing.Pool(max(1, min(processes, len(jobs)))) as pool:
        paths = dict(pool.map(build_face, jobs, chunksize=1))
    write_source([paths[entry] for entry in range(len(jobs))], out)


def write_source(paths, out):
    lines = embed.header("build_typeface_fonts.py", ("array", "cstddef", "cstdint", "span")) + [
        '#include "hv/fonts/faces.hpp"', ""]
    for entry, path in enumerate(paths):
        lines += embed.incbin(f"hv_fonts_typeface_{entry}", path, f"entry {entry}:")
    for _, symbol, file in DEJAVU:
        lines += embed.incbin(symbol, os.path.join(DEJAVU_DIR, file), file)
    lines += ["", "namespace hv::fonts {", "", "std::span<const std::uint8_t> typeface_face(std::size_t entry)", "{",
              f"    static const std::array<std::span<const std::uint8_t>, {len(paths)}> files {{ {{"]
    for entry in range(len(paths)):
        lines.append(f"        {embed.span(f'hv_fonts_typeface_{entry}')},")
    lines += ["    } };", "    return entry < files.size() ? files[entry] : std::span<const std::uint8_t> {};", "}", ""]
    for function, symbol, _ in DEJAVU:
        lines.append(f"std::span<const std::uint8_t> {function}() {{ return {embed.span(symbol)}; }}")
    lines += ["", "} // namespace hv::fonts", ""]
    embed.write_lines(os.path.join(out, "typeface_fonts.cpp"), lines)
