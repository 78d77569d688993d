"""Builds the drawing fonts of the text layout's fallback faces from the installed font
packages, at build time, and a C++ source that embeds them (nothing here is committed).

The text layout shapes with its own copies of these faces, whose outlines are emptied;
the renderer draws the glyph ids that shaping gives, so its copies must number their
glyphs exactly alike. The CJK faces are therefore cut from the same collection with the
layout's own subsetting (scripts/build_fonts.py), only keeping the outlines, and the
script faces 25-32 are the installed files themselves.

Writes into the output folder: face_<id>.otf for ids 14, 15, 19, 21 and 23, and
drawing_faces.cpp with `hv::fonts::fallback_drawing_face(id)`, empty for ids whose
shaping copy already draws (0-13) or that the colour glyph painter draws (16, 33).

Run by the build as a step of scripts/font_steps.py, which pins its inputs (`inputs`)
and caches its output.
"""

import multiprocessing
import os

import build_fonts
import embed


def cut(args):
    face, index, unicodes, out = args
    from fontTools.ttLib import TTFont
    font = TTFont(build_fonts.CJK, fontNumber=index, lazy=False)
    build_fonts.subset_font(font, unicodes)
    for tag in ("hdmx", "LTSH", "VDMX", "DSIG"):
        if tag in font:
            del font[tag]
    dest = os.path.join(out, f"face_{face}.otf")
    font.save(dest)
    return face, dest


def script_files():
    """{face id: installed file} of the script faces drawn from the installed files."""
    return {face: build_fonts.noto(script)
            for face, script in build_fonts.SCRIPT_STUBS.items()}


def inputs(font_cache):
    """The font files `build` reads."""
    del font_cache  # every file comes from Debian's packages
    return [build_fonts.CJK] + list(script_files().values())


def build(out, font_cache):
    del font_cache
    os.makedirs(out, exist_ok=True)
    jobs = build_fonts.cjk_jobs()
    paths = {}
    with multiprocessing.Pool(len(jobs)) as pool:
        for face, dest in pool.map(cut, [(f, i, u, out) for f, i, u in jobs]):
            paths[face] = dest
    paths.update(script_files())
    embed.write_lines(os.path.join(out, "drawing_faces.cpp"),
                      embed.face_table("build_glyph_faces.py", "hv_fonts_drawing", "fallback_drawing_face", paths))
