"""Builds the colour emoji painting fonts and the glyph map of the text layout's emoji
face, at build time, and a C++ source that embeds them (nothing here is committed).

The text layout shapes emoji with its own face (face 16, made by scripts/build_fonts.py
from the installed Noto Color Emoji file), whose glyphs are bitmaps only. The colour
layer tables come from the npm package @fontsource/noto-color-emoji (fetched by
scripts/fetch_fonts), split into unicode-range subsets with their own glyph numbering.
This script converts each subset to a plain font file without the tables painting does
not need, and maps every glyph of the layout face to the subset glyph that stands for
the same character sequence: its character map code point, or the sequence its
ligature substitutions join.

Writes into the output folder: color_emoji_<k>.ttf for each subset k (in file-name
order), color_emoji_map.bin (four bytes per layout glyph: subset number, 255 for none,
a zero byte, the subset's glyph id as 16-bit little endian) and color_emoji.cpp with
`hv::fonts::color_emoji_subset(k)`, `color_emoji_subset_count()` and
`color_emoji_glyph_map()`.

Run by the build as a step of scripts/font_steps.py, which pins its inputs (`inputs`)
and caches its output.
"""

import glob
import itertools
import multiprocessing
import os
import struct
import sys

from fontTools.ttLib import TTFont

import build_fonts
import embed

# Tables the subsets carry that painting never reads: the vector pictures, vertical
# metrics and the substitutions (already resolved into the glyph map here).
DROPPED_TABLES = ("SVG ", "vhea", "vmtx", "GSUB", "GPOS", "DSIG")
# Alternative sequences kept per glyph when ligature components have several.
MAX_ALTERNATIVES = 8


def ligatures(font):
    """(ligature glyph, component glyph names) of every ligature substitution."""
    out = []
    if "GSUB" not in font:
        return out
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for sub in lookup.SubTable:
            if lookup.LookupType == 7:
                sub = sub.ExtSubTable
            if type(sub).__name__ != "LigatureSubst":
                continue
            for first, ligs in sub.ligatures.items():
                for lig in ligs:
                    out.append((lig.LigGlyph, [first] + list(lig.Component)))
    return out


def sequences(font):
    """Glyph id -> the set of code point sequences the glyph stands for."""
    seq = {}
    for code, name in font.getBestCmap().items():
        seq.setdefault(name, set()).add((code,))
    ligs = ligatures(font)
    # Ligatures may join glyphs that are themselves ligatures: repeat until stable.
    for _ in range(8):
        changed = False
        for out, components in ligs:
            if not all(c in seq for c in components):
                continue
            options = [sorted(seq[c]) for c in components]
            for combo in itertools.islice(itertools.product(*options), MAX_ALTERNATIVES):
                joined = sum(combo, ())
                if joined not in seq.setdefault(out, set()):
                    seq[out].add(joined)
                    changed = True
        if not changed:
            break
    return {font.getGlyphID(name): found for name, found in seq.items()}


def without_presentation_selector(sequence):
    return tuple(c for c in sequence if c != 0xFE0F)


def convert(args):
    """Converts one subset: its plain font file and its sequence index."""
    index, source, dest = args
    font = TTFont(source, recalcTimestamp=False)
    found = sequences(font)
    for tag in DROPPED_TABLES:
        if tag in font:
            del font[tag]
    font["post"].formatType = 3.0  # no glyph names
    font.flavor = None
    font.save(dest, reorderTables=True)
    return index, found


def subset_files(font_cache):
    """The colour layer subsets of the npm package in the font cache, in file-name order."""
    return sorted(glob.glob(os.path.join(font_cache, "noto-color-emoji", "package", "files", "*.woff")))


def inputs(font_cache):
    """The font files `build` reads."""
    return subset_files(font_cache) + [build_fonts.COLOR_EMOJI]


def build(out, font_cache):
    sources = subset_files(font_cache)
    if not sources:
        sys.exit(f"build_color_emoji: no colour emoji subsets in {font_cache}; run scripts/fetch_fonts")
    os.makedirs(out, exist_ok=True)
    outputs = [os.path.join(out, f"color_emoji_{k}.ttf") for k in range(len(sources))]
    jobs = [(k, source, outputs[k]) for k, source in enumerate(sources)]
    with multiprocessing.Pool(min(len(jobs), 6)) as pool:
        results = dict(pool.map(convert, jobs))

    # The first subset (in file order) that holds a sequence wins; a second index without
    # presentation selectors catches sequences that one font spells with them and the
    # other without.
    exact, loose = {}, {}
    for k in range(len(sources)):
        for glyph, found in sorted(results[k].items()):
            for sequence in sorted(found):
                exact.setdefault(sequence, (k, glyph))
                loose.setdefault(without_presentation_selector(sequence), (k, glyph))

    # The installed file the layout face is made from (scripts/build_fonts.py).
    layout = TTFont(build_fonts.COLOR_EMOJI, lazy=True)
    layout_sequences = sequences(layout)
    glyph_count = layout["maxp"].numGlyphs
    table = bytearray()
    mapped = 0
    for glyph in range(glyph_count):
        candidates = sorted(layout_sequences.get(glyph, ()))
        hit = next((exact[s] for s in candidates if s in exact), None)
        if hit is None:
            hit = next((loose[without_presentation_selector(s)] for s in candidates
                        if without_presentation_selector(s) in loose), None)
        if hit is None:
            table += struct.pack("<BBH", 255, 0, 0)
        else:
            mapped += 1
            table += struct.pack("<BBH", hit[0], 0, hit[1])
    map_path = os.path.join(out, "color_emoji_map.bin")
    with open(map_path, "wb") as f:
        f.write(table)

    files = outputs + [map_path]
    lines = embed.header("build_color_emoji.py") + ['#include "hv/fonts/faces.hpp"', ""]
    for n, path in enumerate(files):
        lines += embed.incbin(f"hv_fonts_color_emoji_{n}", path, os.path.basename(path))

    def span(n):
        return embed.span(f"hv_fonts_color_emoji_{n}")

    lines += ["", "namespace hv::fonts {", "",
              f"std::size_t color_emoji_subset_count() {{ return {len(outputs)}; }}", "",
              "std::span<const std::uint8_t> color_emoji_subset(std::size_t k)", "{", "    switch (k) {"]
    for k in range(len(outputs)):
        lines.append(f"    case {k}: return {span(k)};")
    lines += ["    default: return {};", "    }", "}", "",
              f"std::span<const std::uint8_t> color_emoji_glyph_map() {{ return {span(len(outputs))}; }}", "",
              "} // namespace hv::fonts", ""]
    embed.write_lines(os.path.join(out, "color_emoji.cpp"), lines)
    print(f"colour emoji: {mapped} of {glyph_count} layout glyphs mapped to {len(outputs)} subsets")
