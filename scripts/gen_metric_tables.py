#!/usr/bin/env python3
"""Generates the advance and kerning tables of the 19 built-in typefaces:
components/fonts/src/metrics/<typeface>.cpp, one file per typeface.

For each typeface it opens the font files of its four faces (regular, bold,
italic, bold italic), from Debian's font packages or from the npm registry's
font packages that scripts/fetch_fonts unpacks, and writes:

- the advance table of each face: (code point, advance in font units) for the
  characters of the typeface's character set, ascending, with the face's units
  per em. The interface typefaces (deja_vu, inter, open_sans, ubuntu, roboto,
  mono) have fixed character sets, listed below; the web families take every
  character of their font within U+0020-U+04FF and U+2000-U+27FF (arimo and
  tinos also U+FFFD).
- for the web families, the pair kerning of each face: the horizontal
  adjustments of the font's "kern" feature (pair positioning, single glyphs and
  classes) between two characters of the face's table, both Basic Latin or
  Latin-1 (U+0020-U+007E, U+00A0-U+00FF) or punctuation (U+2010-U+203A), as
  an index of first characters, their runs of second characters and the
  adjustments. The feature is the one that the default language system of the
  Latin script (else of the default script) selects. Lookups of the feature add up; inside one lookup the first
  subtable that applies to the pair decides. A font without that feature falls
  back to its legacy kerning table.

Families delivered by npm as per-subset web fonts are read subset by subset:
advances are the same in every subset file; a pair is taken from the first
subset file that holds both characters.

The generated sources are committed, so layouts and state hashes never change
with a font package's version. Run again after changing a font choice:

    scripts/fetch_fonts && python3 scripts/gen_metric_tables.py [--font-cache DIR] [--output DIR]

then pin the files the build reads (python3 scripts/font_steps.py update-manifest).
It prints, per typeface and face, the number of advance entries, kerning first
characters and pairs.
"""

import argparse
import glob
import os
import pathlib
import sys

from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parent.parent

DEBIAN = "/usr/share/fonts"

# The fixed character sets of the interface typefaces (inclusive ranges).
UPRIGHT_DEJAVU = [(0x20, 0x7E), (0xA0, 0x17F), (0x370, 0x377), (0x37A, 0x37F), (0x384, 0x38A), (0x38C, 0x38C),
                  (0x38E, 0x3A1), (0x3A3, 0x4FF), (0x2010, 0x2027), (0x2030, 0x203A), (0x20AC, 0x20AC),
                  (0x2122, 0x2122), (0x2190, 0x2193), (0x21E7, 0x21E7), (0x2212, 0x2212), (0x2303, 0x2303),
                  (0x2318, 0x2318), (0x2325, 0x2325), (0x232B, 0x232B), (0x23CE, 0x23CE), (0x25A0, 0x25FF),
                  (0x2713, 0x2713)]
ITALIC_DEJAVU = [(0x20, 0x7E), (0xA0, 0x2E9), (0x2EC, 0x2EE), (0x2F3, 0x2F3), (0x2F7, 0x2F7), (0x300, 0x34F),
                 (0x351, 0x353), (0x357, 0x358), (0x35A, 0x35A), (0x35C, 0x362), (0x370, 0x377), (0x37A, 0x37F),
                 (0x384, 0x38A), (0x38C, 0x38C), (0x38E, 0x3A1), (0x3A3, 0x4FF), (0x2000, 0x2064),
                 (0x206A, 0x206F), (0x20A0, 0x20B5), (0x20B8, 0x20BA), (0x20BD, 0x20BD), (0x2122, 0x2122)]
INTER = [(0x20, 0x7E), (0xA0, 0xAC), (0xAE, 0x148), (0x14A, 0x17F), (0x2010, 0x2027), (0x2030, 0x203A),
         (0x20AC, 0x20AC), (0x2122, 0x2122), (0x2190, 0x2193), (0x21E7, 0x21E7), (0x2212, 0x2212),
         (0x2303, 0x2303), (0x2318, 0x2318), (0x2325, 0x2325), (0x232B, 0x232B), (0x23CE, 0x23CE),
         (0x2713, 0x2713)]
OPEN_SANS = [(0x20, 0x7E), (0xA0, 0x17F), (0x2013, 0x2015), (0x2017, 0x201E), (0x2020, 0x2022), (0x2026, 0x2026),
             (0x2030, 0x2030), (0x2032, 0x2033), (0x2039, 0x203A), (0x20AC, 0x20AC), (0x2122, 0x2122),
             (0x2212, 0x2212)]
UBUNTU = [(0x20, 0x7E), (0xA0, 0x17F), (0x2013, 0x2015), (0x2018, 0x201A), (0x201C, 0x201E), (0x2020, 0x2022),
          (0x2026, 0x2026), (0x2030, 0x2030), (0x2032, 0x2033), (0x2039, 0x203A), (0x20AC, 0x20AC),
          (0x2122, 0x2122), (0x2212, 0x2212), (0x2713, 0x2713)]
ROBOTO = [(0x20, 0x7E), (0xA0, 0x17F), (0x2010, 0x2011), (0x2013, 0x2015), (0x2017, 0x201E), (0x2020, 0x2022),
          (0x2025, 0x2027), (0x2030, 0x2030), (0x2032, 0x2033), (0x2039, 0x203A), (0x20AC, 0x20AC),
          (0x2122, 0x2122), (0x2212, 0x2212)]
MONO = [(0x20, 0x7E), (0xA0, 0x17F), (0x374, 0x377), (0x37A, 0x37F), (0x384, 0x38A), (0x38C, 0x38C),
        (0x38E, 0x3A1), (0x3A3, 0x3CE), (0x3D0, 0x3E1), (0x3F0, 0x45F), (0x462, 0x463), (0x472, 0x473),
        (0x490, 0x49B), (0x4A2, 0x4A5), (0x4AA, 0x4B3), (0x4BA, 0x4BB), (0x4C0, 0x4C4), (0x4C7, 0x4C8),
        (0x4CB, 0x4CC), (0x4CF, 0x4F9), (0x2010, 0x2023), (0x2026, 0x2026), (0x2030, 0x2037), (0x2039, 0x203A),
        (0x20AC, 0x20AC), (0x2122, 0x2122), (0x2190, 0x2193), (0x21E7, 0x21E7), (0x2212, 0x2212),
        (0x2303, 0x2303), (0x2318, 0x2318), (0x2325, 0x2325), (0x232B, 0x232B), (0x23CE, 0x23CE),
        (0x25A0, 0x25FF), (0x2713, 0x2713)]
WEB = [(0x20, 0x4FF), (0x2000, 0x27FF)]
WEB_FFFD = WEB + [(0xFFFD, 0xFFFD)]
# The characters whose pairs are kept: Basic Latin, Latin-1 and the dashes, quotation
# marks and other punctuation of U+2010-U+203A, where interface and page text kerns. The
# pair counts of the tables are those of this set; the rest of the fonts' class kerning
# would multiply the tables for pairs that text here rarely meets.
KERNED = [(0x20, 0x7E), (0xA0, 0xFF), (0x2010, 0x203A)]


def debian(path_pattern):
    """Four Debian font files from a pattern with one {} for the style name."""
    return lambda styles: [os.path.join(DEBIAN, path_pattern.format(s)) for s in styles]


def npm_faces(folder, prefix):
    """Per-subset web fonts of a fontsource package: weight 400/700, normal/italic."""
    def faces(cache):
        out = []
        for weight, style in (("400", "normal"), ("700", "normal"), ("400", "italic"), ("700", "italic")):
            files = sorted(glob.glob(os.path.join(cache, folder, "package", "files",
                                                  f"{prefix}-*-{weight}-{style}.woff")))
            out.append(files)
        return out
    return faces


def npm_files(folder, pattern, styles):
    """Four whole font files of an npm package, from a pattern with one {} for the style."""
    def faces(cache):
        return [[os.path.join(cache, folder, "package", pattern.format(s))] for s in styles]
    return faces


def debian_faces(pattern, styles=("Regular", "Bold", "Italic", "BoldItalic")):
    def faces(cache):
        return [[os.path.join(DEBIAN, pattern.format(s))] for s in styles]
    return faces


# Typeface order and sources: (name, faces(cache) -> four lists of files, character
# sets per face (None: the font's own within the web ranges), kerned).
TYPEFACES = [
    ("deja_vu", debian_faces("truetype/dejavu/DejaVuSans{}.ttf", ("", "-Bold", "-Oblique", "-BoldOblique")),
     [UPRIGHT_DEJAVU, UPRIGHT_DEJAVU, ITALIC_DEJAVU, ITALIC_DEJAVU], False),
    ("inter", npm_files("inter-ui", "web/Inter-{}.woff2", ("Regular", "Bold", "Italic", "BoldItalic")), [INTER] * 4,
     False),
    ("open_sans", debian_faces("truetype/open-sans/OpenSans-{}.ttf"), [OPEN_SANS] * 4, False),
    ("ubuntu", npm_files("ubuntu-fontface", "fonts/ubuntu-{}-webfont.ttf", ("regular", "bold", "regular-italic",
                                                                          "bold-italic")), [UBUNTU] * 4, False),
    ("roboto", debian_faces("truetype/roboto/unhinted/RobotoTTF/Roboto-{}.ttf",
                            ("Regular", "Bold", "Italic", "BoldItalic")), [ROBOTO] * 4, False),
    ("mono", debian_faces("truetype/dejavu/DejaVuSansMono{}.ttf", ("",)), [MONO], False),
    ("arimo", debian_faces("truetype/croscore/Arimo-{}.ttf"), [WEB_FFFD] * 4, True),
    ("tinos", debian_faces("truetype/croscore/Tinos-{}.ttf"), [WEB_FFFD] * 4, True),
    ("cousine", debian_faces("truetype/croscore/Cousine-{}.ttf"), [WEB] * 4, True),
    ("gelasio", npm_faces("gelasio", "gelasio"), [WEB] * 4, True),
    ("carlito", debian_faces("truetype/crosextra/Carlito-{}.ttf"), [WEB] * 4, True),
    ("caladea", debian_faces("truetype/crosextra/Caladea-{}.ttf"), [WEB] * 4, True),
    ("lato", debian_faces("truetype/lato/Lato-{}.ttf"), [WEB] * 4, True),
    ("source_sans", npm_faces("source-sans-3", "source-sans-3"), [WEB] * 4, True),
    ("source_serif", npm_faces("source-serif-4", "source-serif-4"), [WEB] * 4, True),
    ("poppins", npm_faces("poppins", "poppins"), [WEB] * 4, True),
    ("montserrat", npm_faces("montserrat", "montserrat"), [WEB] * 4, True),
    ("playfair", npm_faces("playfair-display", "playfair-display"), [WEB] * 4, True),
    ("jetbrains_mono", debian_faces("truetype/jetbrains-mono/JetBrainsMono-{}.ttf"), [WEB] * 4, True),
]


def in_ranges(c, ranges):
    return any(lo <= c <= hi for lo, hi in ranges)


def wanted_chars(font, ranges):
    cmap = font.getBestCmap()
    return {c: g for c, g in cmap.items() if in_ranges(c, ranges)}


def kern_lookups(font):
    """Pair-positioning subtables of the font's "kern" feature, grouped by lookup, in lookup order."""
    if "GPOS" not in font:
        return None
    gpos = font["GPOS"].table
    if not gpos.FeatureList:
        return None
    # The feature as the default language system of the Latin script (else of the
    # default script) selects it; only when neither names it, every "kern" feature.
    features = gpos.FeatureList.FeatureRecord
    chosen = None
    scripts = {rec.ScriptTag: rec.Script for rec in (gpos.ScriptList.ScriptRecord if gpos.ScriptList else [])}
    for tag in ("latn", "DFLT"):
        script = scripts.get(tag)
        if script is None or script.DefaultLangSys is None:
            continue
        kern = [features[i] for i in script.DefaultLangSys.FeatureIndex if features[i].FeatureTag == "kern"]
        if kern:
            chosen = kern
            break
    if chosen is None:
        chosen = [rec for rec in features if rec.FeatureTag == "kern"]
    indices = sorted({i for rec in chosen for i in rec.Feature.LookupListIndex})
    if not indices:
        return None
    lookups = []
    for i in indices:
        lookup = gpos.LookupList.Lookup[i]
        subtables = []
        for st in lookup.SubTable:
            kind = lookup.LookupType
            if kind == 9:
                kind = st.ExtensionLookupType
                st = st.ExtSubTable
            if kind == 2:
                subtables.append(st)
        if subtables:
            lookups.append(subtables)
    return lookups


def x_advance(value):
    return getattr(value, "XAdvance", 0) or 0 if value is not None else 0


def pair_values(font, chars):
    """{(first, second): adjustment} over the given {char: glyph}, non-zero only."""
    chars = {c: g for c, g in chars.items() if in_ranges(c, KERNED)}
    lookups = kern_lookups(font)
    result = {}
    if lookups is None:
        if "kern" in font:
            by_glyph = {}
            for c, g in chars.items():
                by_glyph.setdefault(g, []).append(c)
            for table in font["kern"].kernTables:
                if getattr(table, "format", 0) != 0:
                    continue
                for (g1, g2), v in table.kernTable.items():
                    if v and g1 in by_glyph and g2 in by_glyph:
                        for c1 in by_glyph[g1]:
                            for c2 in by_glyph[g2]:
                                result.setdefault((c1, c2), v)
        return result
    prepared = []
    for subtables in lookups:
        entries = []
        for st in subtables:
            coverage = {g: i for i, g in enumerate(st.Coverage.glyphs)}
            if st.Format == 1:
                seconds = []
                for pset in st.PairSet:
                    seconds.append({r.SecondGlyph: x_advance(r.Value1) for r in pset.PairValueRecord})
                entries.append((1, coverage, seconds))
            elif st.Format == 2:
                entries.append((2, coverage, (st.ClassDef1.classDefs if st.ClassDef1 else {},
                                              st.ClassDef2.classDefs if st.ClassDef2 else {},
                                              st.Class1Record)))
        prepared.append(entries)
    for c1, g1 in chars.items():
        for c2, g2 in chars.items():
            total = 0
            for entries in prepared:
                for fmt, coverage, data in entries:
                    if g1 not in coverage:
                        continue
                    if fmt == 1:
                        seconds = data[coverage[g1]]
                        if g2 not in seconds:
                            continue
                        total += seconds[g2]
                        break
                    cd1, cd2, records = data
                    total += x_advance(records[cd1.get(g1, 0)].Class2Record[cd2.get(g2, 0)].Value1)
                    break
            if total:
                result[(c1, c2)] = total
    return result


def read_face(files, ranges, kerned):
    """(units per em, {char: advance}, {(a, b): adjustment}) of one face from its file(s)."""
    advances = {}
    pairs = {}
    upem = None
    for path in files:
        font = TTFont(path, lazy=False)
        if upem is None:
            upem = font["head"].unitsPerEm
        elif upem != font["head"].unitsPerEm:
            sys.exit(f"{path}: units per em differ between subset files")
        hmtx = font["hmtx"]
        chars = wanted_chars(font, ranges)
        for c, g in chars.items():
            advances.setdefault(c, hmtx[g][0])
        if kerned:
            for key, v in pair_values(font, chars).items():
                pairs.setdefault(key, v)
    return upem, advances, pairs


def c_array(name, ctype, items, per_line):
    lines = [f"constexpr {ctype} {name}[] = {{"]
    for i in range(0, len(items), per_line):
        lines.append("    " + " ".join(items[i:i + per_line]))
    lines.append("};")
    return lines


def generate(name, faces, charsets, kerned, cache):
    files_per_face = faces(cache)
    out = [
        f"// Generated by scripts/gen_metric_tables.py from the font files of the {name} typeface;",
        "// do not edit. To regenerate: scripts/fetch_fonts && python3 scripts/gen_metric_tables.py",
        "// Advance widths and pair kerning in font units, per face slot (regular, bold, italic,",
        "// bold italic); see include/hv/fonts/metrics.hpp for the layout.",
        '#include "hv/fonts/metrics.hpp"',
        "",
        "namespace hv::fonts {",
        "namespace {",
        "",
    ]
    slots = []
    counts = []
    for slot, files in enumerate(files_per_face):
        if not files or not all(os.path.exists(f) for f in files):
            sys.exit(f"{name}: missing font files for slot {slot}: {files}")
        upem, advances, pairs = read_face(files, charsets[slot], kerned)
        chars = sorted(advances)
        out += c_array(f"advances_{slot}", "AdvanceEntry", [f"{{0x{c:X},{advances[c]}}}," for c in chars], 8)
        firsts = []
        seconds = []
        values = []
        for (a, b) in sorted(pairs):
            if a not in advances or b not in advances:
                continue
            if not firsts or firsts[-1][0] != a:
                firsts.append((a, len(seconds)))
            seconds.append(b)
            values.append(pairs[(a, b)])
        if seconds:
            out += c_array(f"kern_firsts_{slot}", "KernFirst", [f"{{0x{a:X},{s}}}," for a, s in firsts], 8)
            out += c_array(f"kern_seconds_{slot}", "std::uint16_t", [f"0x{b:X}," for b in seconds], 12)
            out += c_array(f"kern_values_{slot}", "std::int16_t", [f"{v}," for v in values], 16)
            mask = [0, 0]
            for a, _ in firsts:
                if a < 0x80:
                    mask[a // 64] |= 1 << (a % 64)
            slots.append(f"    FaceMetrics{{advances_{slot}, {upem}, kern_firsts_{slot}, kern_seconds_{slot}, kern_values_{slot}, "
                         f"{{0x{mask[0]:016X}ull, 0x{mask[1]:016X}ull}}}},")
        else:
            slots.append(f"    FaceMetrics{{advances_{slot}, {upem}, {{}}, {{}}, {{}}}},")
        out.append("")
        counts.append((len(chars), len(firsts), len(seconds)))
    while len(slots) < 4:
        slots.append("    FaceMetrics{},")
    out += ["} // namespace", "", f"constinit const FamilyMetrics {name}{{{{", *slots, "}};", "",
            "} // namespace hv::fonts", ""]
    return "\n".join(out), counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    import font_steps
    parser.add_argument("--font-cache", default=font_steps.default_font_cache())
    parser.add_argument("--output", default=str(ROOT / "components/fonts/src/metrics"))
    parser.add_argument("--only", help="generate this typeface only")
    args = parser.parse_args()
    os.makedirs(args.output, exist_ok=True)
    for name, faces, charsets, kerned in TYPEFACES:
        if args.only and name != args.only:
            continue
        text, counts = generate(name, faces, charsets, kerned, args.font_cache)
        pathlib.Path(args.output, f"{name}.cpp").write_text(text)
        summary = ", ".join(f"{a}/{f}/{p}" for a, f, p in counts)
        print(f"{name}: advances/kern firsts/pairs per face: {summary}")


if __name__ == "__main__":
    main()
