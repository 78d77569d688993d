"""Builds the fonts of the text layout's fallback faces from the installed font packages,
at build time, and a C++ source that embeds them (nothing here is committed).

Each face has a shaping font, which the layout shapes with, and the renderer draws the
glyph ids that shaping gives. Writes into the output folder:
- shaping_<id>.otf for each face that holds its own data: ids 0-13 are the full Noto
  script fonts (Hebrew, Arabic, Thai, Devanagari, Bengali, Georgian, Armenian,
  regular then bold), copied unchanged, which also draw; the others have their
  outlines emptied while glyph ids, character map, horizontal metrics and the
  substitution and positioning tables stay as they are:
    14 Sc     Noto Sans CJK SC: CJK punctuation, kana, half- and full-width forms and
              the unified Han block U+4E00-U+9FFF
    15 Hangul Noto Sans CJK KR: Hangul compatibility jamo and syllables
    16 Emoji  Noto Color Emoji's character map and sequences, bitmaps dropped (the
              colour glyph painter draws emoji), with U+FE0E and U+FE0F mapped to its
              empty zero-width glyph
    19 Tc, 21 Jp, 23 Hanja  Noto Sans CJK TC / JP / KR: the characters of Sc's set
              whose regional glyph differs from the simplified one
    25-32     Noto Sans Tamil, Gurmukhi, Lao, Khmer, Gujarati, Ethiopic, Myanmar, Sinhala
- drawing_<id>.otf for the CJK faces 14, 15, 19, 21 and 23: the very cut of the shaping
  font before its outlines were emptied, so both number their glyphs alike (the
  script faces 25-32 draw with the installed files themselves);
- fallback_faces.cpp: `hv::fonts::fallback_shaping_face(id)` and
  `hv::fonts::fallback_drawing_face(id)`, the font bytes as read-only data of the
  program, by face id.

Run by the build as a step of scripts/font_steps.py, which pins its inputs (`inputs`)
and caches its output.
"""

import multiprocessing
import os
import shutil

import embed
from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

NOTO = "/usr/share/fonts/truetype/noto"
CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
COLOR_EMOJI = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"

FULL = ["Hebrew", "Arabic", "Thai", "Devanagari", "Bengali", "Georgian", "Armenian"]
SCRIPT_STUBS = {25: "Tamil", 26: "Gurmukhi", 27: "Lao", 28: "Khmer", 29: "Gujarati", 30: "Ethiopic",
                31: "Myanmar", 32: "Sinhala"}
# Indices of the regional faces in the CJK collection.
CJK_JP, CJK_KR, CJK_SC, CJK_TC = 0, 1, 2, 3

SC_RANGES = [(0x3000, 0x303F), (0x3041, 0x3096), (0x3099, 0x30FF), (0x31F0, 0x31FF), (0xFF01, 0xFFEE),
             (0x4E00, 0x9FFF)]
HANGUL_RANGES = [(0x3131, 0x318E), (0xAC00, 0xD7A3)]


def noto(script, style="Regular"):
    """The installed Noto Sans file of a script."""
    return os.path.join(NOTO, f"NotoSans{script}-{style}.ttf")


def empty_outlines(font):
    """Keeps everything but the drawing: TrueType glyphs become empty, CFF charstrings end at once."""
    if "glyf" in font:
        glyf = font["glyf"]
        from fontTools.ttLib.tables._g_l_y_f import Glyph
        for name in glyf.keys():
            glyf[name] = Glyph()
    if "CFF " in font:
        top = font["CFF "].cff.topDictIndex[0]
        for name in top.CharStrings.keys():
            cs = top.CharStrings[name]
            cs.decompile()
            cs.program = ["endchar"]
    for tag in ("CBDT", "CBLC", "sbix", "SVG ", "COLR", "CPAL", "hdmx", "LTSH", "VDMX", "fpgm", "prep", "cvt ",
                "gasp", "DSIG"):
        if tag in font:
            del font[tag]


def subset_font(font, unicodes):
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    options.hinting = False
    options.retain_gids = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(unicodes))
    subsetter.subset(font)


def in_ranges(c, ranges):
    return any(lo <= c <= hi for lo, hi in ranges)


def build_cjk(face, index, unicodes, out):
    """The drawing and the shaping font of a CJK face, from one cut of the collection."""
    font = TTFont(CJK, fontNumber=index, lazy=False)
    subset_font(font, unicodes)
    for tag in ("hdmx", "LTSH", "VDMX", "DSIG"):
        if tag in font:
            del font[tag]
    drawing = os.path.join(out, f"drawing_{face}.otf")
    font.save(drawing)
    empty_outlines(font)
    shaping = os.path.join(out, f"shaping_{face}.otf")
    font.save(shaping)
    return face, shaping, drawing


def inputs(font_cache):
    """The font files `build` reads."""
    del font_cache  # every file comes from Debian's packages
    files = [noto(script, name) for script in FULL for name in ("Regular", "Bold")]
    files += [CJK, COLOR_EMOJI]
    files += [noto(script) for script in SCRIPT_STUBS.values()]
    return files


def cjk_jobs():
    """[(face id, index in the CJK collection, characters)] of the CJK faces: Sc, Hangul,
    then the regional faces with the characters of Sc's set whose glyph differs."""
    collection = TTCollection(CJK, lazy=True)
    sc_cmap = collection.fonts[CJK_SC].getBestCmap()
    sc_set = {c for c in sc_cmap if in_ranges(c, SC_RANGES)}
    kr_cmap = collection.fonts[CJK_KR].getBestCmap()
    jobs = [(14, CJK_SC, sc_set), (15, CJK_KR, {c for c in kr_cmap if in_ranges(c, HANGUL_RANGES)})]
    for face, index in ((19, CJK_TC), (21, CJK_JP), (23, CJK_KR)):
        cmap = collection.fonts[index].getBestCmap()
        jobs.append((face, index, {c for c in sc_set if c in cmap and cmap[c] != sc_cmap[c]}))
    return jobs


def build(out, font_cache):
    del font_cache
    os.makedirs(out, exist_ok=True)
    shaping, drawing = {}, {}

    # Full script fonts, regular then bold.
    for i, script in enumerate(FULL):
        for weight, name in ((0, "Regular"), (1, "Bold")):
            face = 2 * i + weight
            shaping[face] = os.path.join(out, f"shaping_{face}.otf")
            shutil.copyfile(noto(script, name), shaping[face])

    # CJK: Sc and the regional subsets of its characters. Each cut of the large
    # collection takes a minute; they run side by side.
    jobs = cjk_jobs()
    with multiprocessing.Pool(len(jobs)) as pool:
        for face, shaped, drawn in pool.starmap(build_cjk, [(face, index, chars, out) for face, index, chars in jobs]):
            shaping[face], drawing[face] = shaped, drawn

    # Emoji: the colour font's character map and sequences without its bitmaps. The
    # face also maps the two presentation selectors, U+FE0E and U+FE0F, which the font
    # leaves to its variation sequences; they take its empty, zero-width joiner glyph.
    font = TTFont(COLOR_EMOJI)
    empty_outlines(font)
    joiner = font.getBestCmap()[0x200D]
    for table in font["cmap"].tables:
        if table.format in (4, 12):
            for selector in (0xFE0E, 0xFE0F):
                table.cmap.setdefault(selector, joiner)
    shaping[16] = os.path.join(out, "shaping_16.otf")
    font.save(shaping[16])

    # Script fonts: shaping-only copies; the installed files draw.
    for face, script in SCRIPT_STUBS.items():
        font = TTFont(noto(script))
        empty_outlines(font)
        shaping[face] = os.path.join(out, f"shaping_{face}.otf")
        font.save(shaping[face])
        drawing[face] = noto(script)

    embed.write_lines(os.path.join(out, "fallback_faces.cpp"), embed.face_tables("build_fonts.py", [
        ("hv_fonts_shaping", "fallback_shaping_face", shaping), ("hv_fonts_drawing", "fallback_drawing_face", drawing)]))
    print("; ".join(f"face {face}: {len(chars)} characters" for face, _, chars in jobs))
