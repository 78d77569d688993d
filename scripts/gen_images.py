#!/usr/bin/env python3
"""Draws the renderer's embedded images (wallpapers, application icons, symbols).

Writes one blob of encoded images (PNG, and JPEG for the wallpapers) and the C++ source
that embeds it with its table of names, offsets and lengths. The drawing is flat design
from a few primitives, supersampled four times and reduced with a box filter, so the
output depends only on this script and the installed imaging library: two runs give the
same bytes (`--compare DIR` checks a fresh run against an earlier output).
"""
import argparse
import io
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

import embed

FONT_DIR = "/usr/share/fonts/truetype/dejavu"

LOOKS = ["macos", "windows", "ubuntu", "ios", "android"]
COMMON_APPS = ["files", "browser", "terminal", "docs", "mail", "calendar", "chat", "settings",
               "camera", "photos", "phone", "store", "launcher", "trash", "notes", "contacts",
               "clock", "calculator", "music", "maps", "weather", "code"]
EXTRA_APPS = {
    "macos": ["preview", "pixelmator", "imovie", "vuvozoz", "spreadsheet", "excel", "database", "kicad"],
    "windows": ["paint", "clipchamp", "vuvozoz", "spreadsheet", "database", "kicad"],
    "ubuntu": ["gimp", "kdenlive", "pinta", "vuvozoz", "spreadsheet", "database", "kicad"],
    "ios": ["spreadsheet", "imovie"],
    "android": ["sketchbook", "videoeditor", "spreadsheet"],
}
WALLPAPERS = [("macos", 1586, 992), ("windows", 1586, 992), ("ubuntu", 1600, 900),
              ("ios", 853, 1844), ("android", 853, 1844)]
# Names whose stored image is that of another name.
SHARED = {"icon/windows/code": "icon/macos/code", "icon/ubuntu/contacts": "icon/ubuntu/phone"}

SS = 4          # supersampling factor


class Pen:
    """Draws on a square 8-bit canvas in a 24-unit grid; ink 255 adds, ink 0 cuts."""

    def __init__(self, size):
        self.size = size
        self.img = Image.new("L", (size, size), 0)
        self.d = ImageDraw.Draw(self.img)
        self.k = size / 24.0
        self.ink = 255

    def p(self, x, y):
        return (x * self.k, y * self.k)

    def cut(self):
        self.ink = 0
        return self

    def add(self):
        self.ink = 255
        return self

    def dot(self, x, y, r):
        k = self.k
        self.d.ellipse([(x - r) * k, (y - r) * k, (x + r) * k, (y + r) * k], fill=self.ink)
        return self

    def line(self, *pts, w=2.0, cap=True):
        k = self.k
        xy = [self.p(x, y) for x, y in pts]
        self.d.line(xy, fill=self.ink, width=max(1, round(w * k)), joint="curve")
        if cap:
            for x, y in pts:
                self.dot(x, y, w / 2)
        return self

    def circle(self, cx, cy, r, w=None):
        k = self.k
        box = [(cx - r) * k, (cy - r) * k, (cx + r) * k, (cy + r) * k]
        if w is None:
            self.d.ellipse(box, fill=self.ink)
        else:
            self.d.ellipse(box, outline=self.ink, width=max(1, round(w * k)))
        return self

    def ellipse(self, x0, y0, x1, y1, w=None):
        k = self.k
        box = [x0 * k, y0 * k, x1 * k, y1 * k]
        if w is None:
            self.d.ellipse(box, fill=self.ink)
        else:
            self.d.ellipse(box, outline=self.ink, width=max(1, round(w * k)))
        return self

    def rect(self, x0, y0, x1, y1, r=0.0, w=None):
        k = self.k
        box = [x0 * k, y0 * k, x1 * k, y1 * k]
        if w is None:
            self.d.rounded_rectangle(box, radius=r * k, fill=self.ink)
        else:
            self.d.rounded_rectangle(box, radius=r * k, outline=self.ink, width=max(1, round(w * k)))
        return self

    def poly(self, *pts):
        self.d.polygon([self.p(x, y) for x, y in pts], fill=self.ink)
        return self

    def arc(self, cx, cy, r, a0, a1, w=2.0, cap=True):
        """Arc from angle a0 to a1 in degrees, clockwise from the positive x axis."""
        k = self.k
        self.d.arc([(cx - r) * k, (cy - r) * k, (cx + r) * k, (cy + r) * k], a0, a1,
                   fill=self.ink, width=max(1, round(w * k)))
        if cap:
            for a in (a0, a1):
                t = math.radians(a)
                self.dot(cx + r * math.cos(t), cy + r * math.sin(t), w / 2)
        return self

    def head(self, x, y, angle, s=4.0):
        """A filled arrow head with its tip at (x, y) pointing at `angle` degrees."""
        t = math.radians(angle)
        dx, dy = math.cos(t), math.sin(t)
        bx, by = x - dx * s, y - dy * s
        self.poly((x, y), (bx - dy * s * 0.75, by + dx * s * 0.75), (bx + dy * s * 0.75, by - dx * s * 0.75))
        return self

    def text(self, s, size, face="DejaVuSans-Bold.ttf", cx=12, cy=12):
        font = ImageFont.truetype(os.path.join(FONT_DIR, face), round(size * self.k))
        self.d.text(self.p(cx, cy), s, fill=self.ink, font=font, anchor="mm")
        return self

    def star(self, cx, cy, ro, ri, w=None):
        pts = []
        for i in range(10):
            r = ro if i % 2 == 0 else ri
            t = math.radians(-90 + 36 * i)
            pts.append((cx + r * math.cos(t), cy + r * math.sin(t)))
        if w is None:
            self.poly(*pts)
        else:
            self.line(*(pts + [pts[0]]), w=w)
        return self

    def heart(self, w=None):
        pts = []
        for i in range(64):
            t = 2 * math.pi * i / 64
            x = 16 * math.sin(t) ** 3
            y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
            pts.append((12 + x * 0.55, 12.5 - y * 0.55))
        if w is None:
            self.poly(*pts)
        else:
            self.line(*(pts + [pts[0]]), w=w)
        return self

    def gear(self, cx, cy, r, teeth=8):
        pts = []
        for i in range(teeth * 4):
            t = 2 * math.pi * (i - 0.5) / (teeth * 4)
            rr = r if (i // 2) % 2 == 0 else r * 0.78
            pts.append((cx + rr * math.cos(t), cy + rr * math.sin(t)))
        self.poly(*pts)
        self.cut().circle(cx, cy, r * 0.35)
        self.add()
        return self

# --- symbols ------------------------------------------------------------------------
# Each draws one shape in the 24-unit grid, mostly 2-unit strokes inside a 2-unit margin.

def s_envelope(p):
    p.rect(3, 6, 21, 18, r=2, w=2)
    p.line((4, 7.5), (12, 13), (20, 7.5))


def s_handset(p):
    p.arc(14, 10, 9, 110, 200, w=4, cap=False)
    p.rect(3.5, 4, 9, 8, r=1.5)
    p.rect(11, 16.5, 15, 22, r=1.5)
    p.cut().rect(0, 0, 24, 1).add()


def s_battery(p, vertical=False):
    if vertical:
        p.rect(7, 4, 17, 21, r=2, w=2)
        p.rect(10, 2, 14, 4)
        p.rect(9.5, 11, 14.5, 18.5, r=0.5)
    else:
        p.rect(2, 7, 19, 17, r=2, w=2)
        p.rect(19, 10, 22, 14, r=1)
        p.rect(4.5, 9.5, 12, 14.5, r=0.5)


def s_wifi(p, fill=False):
    if fill:
        p.poly((12, 20), (2, 8.5), *[(12 + 12 * math.cos(math.radians(a)), 17 + 12 * math.sin(math.radians(a)))
                                     for a in range(220, 321, 10)], (22, 8.5))
        p.cut().rect(0, 0, 24, 1).add()
        return
    for r in (3, 7, 11):
        p.arc(12, 19, r, 225, 315, w=2)
    p.dot(12, 19, 1.5)


def s_signal(p, bars=4):
    for i in range(bars):
        h = 4 + i * 4
        p.rect(3 + i * 5, 20 - h, 6 + i * 5, 20, r=0.8)


def s_chevron(p, angle):
    t = math.radians(angle)
    dx, dy = math.cos(t), math.sin(t)
    tip = (12 + dx * 3, 12 + dy * 3)
    a = (12 - dx * 3 - dy * 6, 12 - dy * 3 + dx * 6)
    b = (12 - dx * 3 + dy * 6, 12 - dy * 3 - dx * 6)
    p.line(a, tip, b, w=2.5)


def s_arrow(p, angle):
    t = math.radians(angle)
    dx, dy = math.cos(t), math.sin(t)
    p.line((12 - dx * 8, 12 - dy * 8), (12 + dx * 4, 12 + dy * 4), w=2.5)
    p.head(12 + dx * 9, 12 + dy * 9, angle, s=6)


def s_doc(p, fold=True):
    p.line((6, 3), (14, 3), (19, 8), (19, 21), (6, 21), (6, 3), w=2)
    if fold:
        p.line((14, 3), (14, 8), (19, 8), w=1.5)


def s_folder(p):
    p.poly((2, 5), (9, 5), (11, 7), (22, 7), (22, 19), (2, 19))
    p.cut().rect(4, 10, 20, 17).add()


def s_magnifier(p, sign=None):
    p.circle(10, 10, 6, w=2)
    p.line((14.5, 14.5), (20.5, 20.5), w=3)
    if sign:
        p.line((7, 10), (13, 10), w=1.8)
        if sign == "+":
            p.line((10, 7), (10, 13), w=1.8)


def s_play(p):
    p.poly((8, 5), (19, 12), (8, 19))


def s_sun(p):
    p.circle(12, 12, 4.5)
    for i in range(8):
        t = math.radians(45 * i)
        p.line((12 + 7 * math.cos(t), 12 + 7 * math.sin(t)), (12 + 9.5 * math.cos(t), 12 + 9.5 * math.sin(t)), w=2)


def s_moon(p):
    p.circle(12, 12, 9)
    p.cut().circle(17, 8, 8).add()


def s_cloud(p):
    p.circle(8, 14, 4.5)
    p.circle(13.5, 11, 6)
    p.circle(18, 15, 3.5)
    p.rect(8, 13, 18, 18.5)


def s_person(p):
    p.circle(12, 8, 4)
    p.ellipse(4, 14, 20, 28)
    p.cut().rect(0, 21, 24, 24).add()


def s_lock(p, open_=False):
    p.rect(5, 10, 19, 21, r=2)
    if open_:
        p.arc(16, 8, 4, 180, 360, w=2, cap=False)
        p.line((12, 8), (12, 10), w=2, cap=False)
    else:
        p.arc(12, 9, 4.5, 180, 360, w=2, cap=False)
        p.line((7.5, 9), (7.5, 10.5), w=2, cap=False)
        p.line((16.5, 9), (16.5, 10.5), w=2, cap=False)
    p.cut().circle(12, 15, 1.6).add()


def s_speaker(p):
    p.poly((3, 9), (7, 9), (12, 4), (12, 20), (7, 15), (3, 15))


def s_graph_node(p, pts, links):
    for a, b in links:
        p.line(pts[a], pts[b], w=2)
    for x, y in pts:
        p.circle(x, y, 2.5, w=1.8)


def s_tool_pencil(p):
    p.poly((15, 4), (20, 9), (9, 20), (4, 20), (4, 15))
    p.cut().line((13, 6), (18, 11), w=1.2, cap=False).add()


def s_grid(p, n):
    g = 18 / n
    for i in range(n):
        for j in range(n):
            p.rect(3 + i * g + 0.8, 3 + j * g + 0.8, 3 + (i + 1) * g - 0.8, 3 + (j + 1) * g - 0.8, r=0.8)


def s_lines(p, ys, x0=4, x1=20, w=2):
    for y in ys:
        p.line((x0, y), (x1, y), w=w)


def s_skip(p, forward):
    if forward:
        p.poly((5, 5), (15, 12), (5, 19))
        p.rect(16, 5, 19, 19, r=0.8)
    else:
        p.poly((19, 5), (9, 12), (19, 19))
        p.rect(5, 5, 8, 19, r=0.8)


def s_seek(p, forward):
    if forward:
        p.poly((3, 6), (12, 12), (3, 18))
        p.poly((12, 6), (21, 12), (12, 18))
    else:
        p.poly((21, 6), (12, 12), (21, 18))
        p.poly((12, 6), (3, 12), (12, 18))


def s_rotate(p, cw):
    if cw:
        p.arc(12, 12, 7, -60, 210, w=2)
        p.head(12 + 7 * math.cos(math.radians(-60)) + 1, 12 + 7 * math.sin(math.radians(-60)) + 3, 30, s=4.5)
    else:
        p.arc(12, 12, 7, -30, 240, w=2)
        p.head(12 + 7 * math.cos(math.radians(240)) - 1, 12 + 7 * math.sin(math.radians(240)) + 3, 150, s=4.5)


def s_thumb(p, fill):
    if fill:
        p.rect(3, 10, 7, 21, r=1)
        p.poly((9, 10), (13, 3), (15, 4), (14, 10), (20, 10), (21, 12), (18, 21), (9, 21))
    else:
        p.rect(3, 10, 7, 21, r=1, w=1.8)
        p.line((9, 10), (13, 3), (15, 4), (14, 10), (20, 10), (21, 12), (18, 21), (9, 21), (9, 10), w=1.8)


SYMBOLS = {
    "accessibility": lambda p: (p.circle(12, 4.5, 2.2), p.line((4, 8), (12, 9.5), (20, 8), w=2),
                                p.line((12, 9.5), (12, 14), w=2.4), p.line((8, 21), (12, 14), (16, 21), w=2)),
    "airplane": lambda p: (p.poly((11, 2), (13, 2), (13.5, 9), (22, 14), (22, 16), (13.5, 13), (13, 18), (16, 20),
                                  (16, 21.5), (12, 20.5), (8, 21.5), (8, 20), (11, 18), (10.5, 13), (2, 16), (2, 14),
                                  (10.5, 9))),
    "apps": lambda p: s_grid(p, 3),
    "archive": lambda p: (p.rect(3, 4, 21, 8, r=1), p.rect(4.5, 9, 19.5, 20, r=1.5, w=2), p.line((10, 12), (14, 12))),
    "arrow-left": lambda p: s_arrow(p, 180),
    "arrow-right": lambda p: s_arrow(p, 0),
    "arrow-up": lambda p: s_arrow(p, 270),
    "at": lambda p: p.text("@", 20, "DejaVuSans.ttf", cy=13),
    "backspace": lambda p: (p.line((8, 5), (21, 5), (21, 19), (8, 19), (2.5, 12), (8, 5), w=2),
                            p.line((11, 9), (17, 15), w=1.8), p.line((17, 9), (11, 15), w=1.8)),
    "backward": lambda p: s_seek(p, False),
    "battery": lambda p: s_battery(p),
    "battery-vertical": lambda p: s_battery(p, True),
    "bell": lambda p: (p.arc(12, 11, 6, 180, 360, w=2, cap=False), p.line((6, 11), (6, 16), (4, 18), (20, 18), (18, 16),
                                                                          (18, 11), w=2),
                       p.circle(12, 20.5, 2), p.dot(12, 4, 1.5)),
    "bluetooth": lambda p: p.line((6, 7), (17, 16.5), (12, 21), (12, 3), (17, 7.5), (6, 17), w=2),
    "bold": lambda p: p.text("B", 20, "DejaVuSans-Bold.ttf"),
    "book": lambda p: (p.line((12, 6), (12, 20), w=2), p.line((12, 6), (8, 4), (3, 4), (3, 18), (8, 18), (12, 20),
                                                                (16, 18), (21, 18), (21, 4), (16, 4), (12, 6), w=2)),
    "branch": lambda p: (s_graph_node(p, [(7, 5), (7, 19), (17, 8)], []),
                         p.line((7, 7.5), (7, 16.5)), p.line((17, 10.5), (17, 12), (7, 15), w=2)),
    "brush": lambda p: (p.line((20, 3), (11, 13), w=3), p.poly((9, 12), (12, 15), (10, 19), (4, 21), (6, 15))),
    "bucket": lambda p: (p.poly((4, 10), (12, 3), (20, 10), (12, 18)), p.cut().poly((7, 10), (12, 6), (17, 10)).add(),
                         p.circle(20, 18, 2.5), p.poly((20, 13), (22.4, 17.5), (17.6, 17.5))),
    "calendar": lambda p: (p.rect(3, 5, 21, 21, r=2, w=2), p.rect(3, 5, 21, 10, r=2), p.line((8, 3), (8, 6)),
                           p.line((16, 3), (16, 6)), p.rect(7, 13, 10, 16), p.rect(14, 13, 17, 16)),
    "camera": lambda p: (p.rect(2, 7, 22, 20, r=2.5), p.poly((8, 7), (9.5, 4), (14.5, 4), (16, 7)),
                         p.cut().circle(12, 13.5, 4.5).add(), p.circle(12, 13.5, 2.5)),
    "cast": lambda p: (p.line((3, 8), (3, 5), (21, 5), (21, 19), (15, 19), w=2), p.arc(3, 19, 4, 270, 360, w=2),
                       p.arc(3, 19, 8, 270, 360, w=2), p.dot(3.5, 18.5, 1.6)),
    "cellular": lambda p: s_signal(p, 4),
    "chat": lambda p: (p.rect(2, 4, 22, 17, r=3), p.poly((6, 16), (6, 22), (12, 16))),
    "check": lambda p: p.line((4, 12.5), (9.5, 18), (20, 6), w=3),
    "chevron-down": lambda p: s_chevron(p, 90),
    "chevron-left": lambda p: s_chevron(p, 180),
    "chevron-right": lambda p: s_chevron(p, 0),
    "chevron-up": lambda p: s_chevron(p, 270),
    "clock": lambda p: (p.circle(12, 12, 9, w=2), p.line((12, 6.5), (12, 12), (16, 14), w=2)),
    "close": lambda p: (p.line((5, 5), (19, 19), w=2.5), p.line((19, 5), (5, 19), w=2.5)),
    "cloud": s_cloud,
    "code": lambda p: (p.line((8, 6), (2.5, 12), (8, 18), w=2.2), p.line((16, 6), (21.5, 12), (16, 18), w=2.2),
                       p.line((13.5, 4), (10.5, 20), w=2)),
    "comment": lambda p: (p.rect(3, 4, 21, 16, r=2, w=2), p.line((7, 16), (7, 21), (12, 16), w=2),
                          p.line((7, 8.5), (17, 8.5), w=1.6), p.line((7, 12), (14, 12), w=1.6)),
    "commit": lambda p: (p.circle(12, 12, 4, w=2), p.line((2, 12), (8, 12)), p.line((16, 12), (22, 12))),
    "compass": lambda p: (p.circle(12, 12, 9.5, w=2), p.poly((15.5, 8.5), (13.4, 13.4), (8.5, 15.5), (10.6, 10.6))),
    "compose": lambda p: (p.line((11, 4), (4, 4), (4, 20), (20, 20), (20, 13), w=2), p.line((19, 4), (11, 12), w=2.5)),
    "contrast": lambda p: (p.circle(12, 12, 9, w=2), p.d.pieslice([12 * p.k - 9 * p.k, 3 * p.k, 21 * p.k, 21 * p.k],
                                                                 270, 90, fill=p.ink)),
    "control-center": lambda p: (p.rect(3, 4, 21, 10, r=3, w=1.8), p.circle(18, 7, 1.8), p.rect(3, 14, 21, 20, r=3),
                                 p.cut().circle(6, 17, 1.8).add()),
    "copy": lambda p: (p.rect(8, 8, 20, 21, r=2, w=2), p.line((5, 16), (4, 16), (4, 3), (16, 3), (16, 5), w=2)),
    "crop": lambda p: (p.line((6, 2), (6, 18), (22, 18), w=2.2), p.line((2, 6), (18, 6), (18, 22), w=2.2)),
    "desktop": lambda p: (p.rect(2, 4, 22, 17, r=1.5, w=2), p.rect(9, 17, 15, 20), p.rect(6, 20, 18, 22, r=1)),
    "dial": lambda p: [p.circle(6 + 6 * (i % 3), 4 + 5 * (i // 3), 1.8) for i in range(12)],
    "display": lambda p: (p.rect(2, 4, 22, 17, r=1.5), p.cut().rect(4, 6, 20, 15).add(), p.rect(7, 19.5, 17, 21.5, r=1)),
    "dnd": lambda p: (p.circle(12, 12, 10), p.cut().rect(6, 10.5, 18, 13.5, r=1).add()),
    "document": lambda p: (s_doc(p), p.line((9, 12), (16, 12), w=1.6), p.line((9, 16), (16, 16), w=1.6)),
    "download": lambda p: (p.line((12, 3), (12, 14), w=2.2), p.head(12, 17, 90, s=5.5),
                           p.line((3, 16), (3, 21), (21, 21), (21, 16), w=2)),
    "drive": lambda p: (p.rect(2, 7, 22, 17, r=2.5, w=2), p.dot(17.5, 12, 1.5), p.line((6, 12), (12, 12), w=1.6)),
    "drop": lambda p: (p.poly((12, 2.5), (18.4, 12), (5.6, 12)), p.circle(12, 15, 6.8)),
    "edit": lambda p: (s_tool_pencil(p), p.line((12, 21), (20, 21), w=1.6)),
    "eject": lambda p: (p.poly((12, 4), (20, 13), (4, 13)), p.rect(4, 16, 20, 19, r=1)),
    "emoji": lambda p: (p.circle(12, 12, 9.5, w=2), p.dot(8.8, 9.5, 1.5), p.dot(15.2, 9.5, 1.5),
                        p.arc(12, 12, 5, 30, 150, w=1.8)),
    "eraser": lambda p: (p.poly((14, 3), (22, 11), (12, 21), (7, 21), (2, 16)), p.cut().poly((9, 19), (4, 14), (8, 10),
                                                                                          (14, 16), (11, 19)).add(),
                         p.line((12, 21), (21, 21), w=1.6)),
    "eye": lambda p: (p.poly(*[(1 + 22 * t / 32, 12 - 26 * (t / 32) * (1 - t / 32)) for t in range(33)],
                             *[(23 - 22 * t / 32, 12 + 26 * (t / 32) * (1 - t / 32)) for t in range(33)]),
                      p.cut().circle(12, 12, 4.8).add(), p.circle(12, 12, 2.8)),
    "eye-off": lambda p: (SYMBOLS["eye"](p), p.cut().line((3, 3), (21, 21), w=4.5).add(), p.line((3.5, 3.5), (20.5, 20.5))),
    "eyedropper": lambda p: (p.line((4, 20), (14, 10), w=2.5), p.circle(17.5, 6.5, 3.5), p.line((11, 7), (17, 13), w=2.5)),
    "file": lambda p: s_doc(p),
    "film": lambda p: (p.rect(4, 2, 20, 22, r=1.5), p.cut().rect(8, 4, 16, 11).rect(8, 13, 16, 20).add(),
                       [p.cut().rect(5, y, 7, y + 1.5).rect(17, y, 19, y + 1.5).add() for y in (4, 8, 12, 16, 19)]),
    "filters": lambda p: (p.circle(9, 9, 5.5, w=1.8), p.circle(15, 9, 5.5, w=1.8), p.circle(12, 14.5, 5.5, w=1.8)),
    "flag": lambda p: (p.line((5, 3), (5, 21), w=2), p.poly((6, 4), (19, 4), (16, 8.5), (19, 13), (6, 13))),
    "flashlight": lambda p: (p.poly((6, 3), (18, 3), (18, 6), (15, 10), (15, 21), (9, 21), (9, 10), (6, 6)),
                             p.cut().circle(12, 13.5, 1.3).add()),
    "flip-h": lambda p: (p.line((12, 2), (12, 22), w=1.4), p.poly((10, 5), (10, 19), (3, 19)),
                         p.line((14, 5), (21, 19), (14, 19), (14, 5), w=1.6)),
    "flip-v": lambda p: (p.line((2, 12), (22, 12), w=1.4), p.poly((5, 10), (19, 10), (19, 3)),
                         p.line((5, 14), (19, 21), (19, 14), (5, 14), w=1.6)),
    "folder": s_folder,
    "fork": lambda p: (s_graph_node(p, [(6, 5), (18, 5), (12, 19)], []), p.line((6, 7.5), (6, 10), (12, 12), (18, 10),
                                                                                  (18, 7.5), w=2),
                       p.line((12, 12), (12, 16.5))),
    "forward": lambda p: s_seek(p, True),
    "fruit": lambda p: (p.circle(8, 16, 4.5), p.circle(16.5, 17, 4.5), p.line((8, 11.5), (13, 3), (16.5, 12.5), w=1.6),
                        p.ellipse(13, 2, 20, 6)),
    "gear": lambda p: p.gear(12, 12, 10),
    "globe": lambda p: (p.circle(12, 12, 9.5, w=1.8), p.ellipse(7.5, 2.5, 16.5, 21.5, w=1.6),
                        p.line((2.5, 12), (21.5, 12), w=1.6, cap=False), p.line((4, 7), (20, 7), w=1.4, cap=False),
                        p.line((4, 17), (20, 17), w=1.4, cap=False)),
    "grid": lambda p: ([p.line((3, y), (21, y), w=1.6) for y in (3, 9, 15, 21)],
                       [p.line((x, 3), (x, 21), w=1.6) for x in (3, 9, 15, 21)]),
    "grid-view": lambda p: s_grid(p, 2),
    "hand": lambda p: (p.rect(6, 10, 18, 21, r=4), [p.rect(6 + 3 * i, 4 - (i % 2), 8.6 + 3 * i, 13, r=1.3) for i in range(4)],
                       p.poly((6, 16), (2.5, 10.5), (4.3, 9.5), (8, 13))),
    "hash": lambda p: (p.line((9.5, 3), (7.5, 21)), p.line((16.5, 3), (14.5, 21)), p.line((4, 8.5), (20, 8.5)),
                       p.line((4, 15.5), (20, 15.5))),
    "headphones": lambda p: (p.arc(12, 13, 8.5, 180, 360, w=2, cap=False), p.rect(2.5, 13, 7.5, 21, r=1.5),
                             p.rect(16.5, 13, 21.5, 21, r=1.5)),
    "heart": lambda p: p.heart(w=2),
    "heart-fill": lambda p: p.heart(),
    "highlighter": lambda p: (p.poly((14, 3), (21, 10), (13, 18), (6, 11)), p.poly((6.5, 13), (11, 17.5), (8, 19.5), (4, 16)),
                              p.line((3, 21), (12, 21), w=1.6)),
    "home": lambda p: (p.poly((12, 3), (22, 12), (19, 12), (19, 21), (5, 21), (5, 12), (2, 12)),
                       p.cut().rect(10, 14, 14, 21).add()),
    "hotspot": lambda p: (p.circle(12, 12, 2.5), p.arc(12, 12, 6, 135, 225, w=2), p.arc(12, 12, 6, -45, 45, w=2),
                          p.arc(12, 12, 10, 135, 225, w=2), p.arc(12, 12, 10, -45, 45, w=2)),
    "image": lambda p: (p.rect(2, 4, 22, 20, r=2, w=2), p.poly((4, 18), (10, 11), (14, 15), (16, 13), (20, 18)),
                        p.circle(16, 8.5, 1.8)),
    "inbox": lambda p: (p.rect(3, 4, 21, 20, r=2, w=2), p.line((3, 13), (8, 13), (9.5, 16), (14.5, 16), (16, 13), (21, 13), w=2)),
    "info": lambda p: (p.circle(12, 12, 10), p.cut().circle(12, 7, 1.6).rect(10.6, 10, 13.4, 18, r=0.6).add()),
    "issue-closed": lambda p: (p.circle(12, 12, 9.5, w=2), p.line((8, 12.5), (11, 15.5), (16.5, 9), w=2)),
    "issue-open": lambda p: (p.circle(12, 12, 9.5, w=2), p.circle(12, 12, 2.5)),
    "italic": lambda p: p.text("I", 20, "DejaVuSerif-Italic.ttf"),
    "keyboard": lambda p: (p.rect(1.5, 5, 22.5, 19, r=2), [p.cut().rect(4 + 3.3 * i, 8, 6 + 3.3 * i, 10).add() for i in range(6)],
                           [p.cut().rect(5.5 + 3.3 * i, 11.5, 7.5 + 3.3 * i, 13.5).add() for i in range(5)],
                           p.cut().rect(7, 15, 17, 16.8).add()),
    "lasso": lambda p: (p.ellipse(3, 3, 21, 15, w=2), p.line((8, 14), (7, 18), (10, 21), w=1.8)),
    "layers": lambda p: (p.poly((12, 3), (22, 8.5), (12, 14), (2, 8.5)), p.line((2.5, 13), (12, 18.5), (21.5, 13), w=2),
                         p.line((2.5, 17), (12, 22), (21.5, 17), w=2)),
    "leaf": lambda p: (p.d.chord([2 * p.k, 2 * p.k, 34 * p.k, 34 * p.k], 180, 270, fill=255),
                       p.d.chord([-10 * p.k, -10 * p.k, 22 * p.k, 22 * p.k], 0, 90, fill=255),
                       p.cut().line((5, 19), (17, 7), w=1.2).add(), p.line((3, 21), (6, 18), w=2)),
    "library": lambda p: (p.rect(3, 4, 7, 20, r=0.8), p.rect(9, 4, 13, 20, r=0.8), p.poly((15, 5), (18.5, 4), (22, 19), (18.5, 20))),
    "line-tool": lambda p: (p.line((5, 19), (19, 5), w=2), p.rect(2, 16, 8, 22, r=1), p.rect(16, 2, 22, 8, r=1)),
    "link": lambda p: (p.rect(2, 8.5, 14, 15.5, r=3.5, w=2), p.rect(10, 8.5, 22, 15.5, r=3.5, w=2),
                       p.cut().rect(10.5, 7, 13.5, 17).add(), p.line((9, 12), (15, 12), w=2)),
    "list-view": lambda p: ([p.dot(4, y, 1.6) for y in (6, 12, 18)], s_lines(p, (6, 12, 18), 8, 21)),
    "location": lambda p: (p.circle(12, 9.5, 7), p.poly((5.7, 12.5), (18.3, 12.5), (12, 22)), p.cut().circle(12, 9.5, 2.6).add()),
    "lock": lambda p: s_lock(p),
    "magic": lambda p: (p.line((3, 21), (15, 9), w=2.4), p.star(17.5, 6.5, 4.5, 2)),
    "marker": lambda p: (p.poly((16, 2), (22, 8), (11, 19), (5, 13)), p.poly((4.5, 14.5), (9.5, 19.5), (3, 21))),
    "menu": lambda p: s_lines(p, (6, 12, 18), 3, 21, w=2.2),
    "merge": lambda p: (s_graph_node(p, [(7, 5), (7, 19), (17, 16)], []), p.line((7, 7.5), (7, 16.5)),
                        p.arc(17, 5, 10, 90, 180, w=2, cap=False)),
    "mic": lambda p: (p.rect(8.5, 2, 15.5, 15, r=3.5), p.arc(12, 11, 6.5, 0, 180, w=2), p.line((12, 17.5), (12, 21.5))),
    "minus": lambda p: p.line((4, 12), (20, 12), w=2.6),
    "moon": s_moon,
    "more": lambda p: [p.circle(x, 12, 2.2) for x in (5, 12, 19)],
    "more-vertical": lambda p: [p.circle(12, y, 2.2) for y in (5, 12, 19)],
    "move": lambda p: (p.line((12, 5), (12, 19)), p.line((5, 12), (19, 12)), [p.head(12 + 9 * math.cos(math.radians(a)),
                                                                                    12 + 9 * math.sin(math.radians(a)), a, s=4)
                                                                             for a in (0, 90, 180, 270)]),
    "music": lambda p: (p.circle(7, 18, 3.5), p.circle(18, 16, 3.5), p.line((10, 18), (10, 5), (21, 3), (21, 16), w=2, cap=False),
                        p.poly((10, 5), (21, 3), (21, 7), (10, 9))),
    "new-tab": lambda p: (p.rect(2, 5, 22, 20, r=2, w=2), p.rect(2, 5, 11, 9), p.line((12, 11), (12, 18), w=1.8),
                          p.line((8.5, 14.5), (15.5, 14.5), w=1.8)),
    "night-light": lambda p: (s_moon(p), p.star(19, 18, 2.8, 1.2)),
    "palette": lambda p: (p.circle(12, 12, 10), p.cut().circle(17, 16, 2.6).circle(7, 9, 1.7).circle(11.5, 6, 1.7)
                          .circle(16.5, 8, 1.7).circle(7, 14.5, 1.7).add()),
    "paperclip": lambda p: (p.line((15, 7), (15, 17), w=1.8), p.arc(12, 17, 3, 0, 180, w=1.8, cap=False),
                            p.line((9, 17), (9, 5), w=1.8), p.arc(12.5, 5, 3.5, 180, 360, w=1.8, cap=False),
                            p.line((16, 5), (16, 18), w=1.8, cap=False), p.arc(11, 18, 5, 0, 180, w=1.8, cap=False),
                            p.line((6, 18), (6, 9), w=1.8)),
    "paste": lambda p: (p.rect(4, 4, 20, 22, r=2, w=2), p.rect(8, 2, 16, 6.5, r=1.2), p.line((8, 12), (16, 12), w=1.6),
                        p.line((8, 16), (14, 16), w=1.6)),
    "pause": lambda p: (p.rect(6, 4, 10, 20, r=1), p.rect(14, 4, 18, 20, r=1)),
    "pencil": s_tool_pencil,
    "person": s_person,
    "pin": lambda p: (p.poly((8, 3), (16, 3), (15, 10), (18, 14), (6, 14), (9, 10)), p.line((12, 14), (12, 22), w=1.8)),
    "play": s_play,
    "plus": lambda p: (p.line((12, 4), (12, 20), w=2.6), p.line((4, 12), (20, 12), w=2.6)),
    "power": lambda p: (p.arc(12, 13, 8, -50, 230, w=2.2), p.line((12, 3), (12, 12), w=2.2)),
    "pull-request": lambda p: (s_graph_node(p, [(6, 5), (6, 19), (18, 19)], []), p.line((6, 7.5), (6, 16.5)),
                               p.line((18, 16.5), (18, 8), (15, 5), (11, 5), w=2), p.head(9.5, 5, 180, s=3.5)),
    "queue": lambda p: (s_lines(p, (5, 10, 15), 3, 15), p.poly((17, 13), (22, 16.5), (17, 20)), p.line((3, 20), (13, 20))),
    "radio": lambda p: (p.rect(2, 8, 22, 21, r=2), p.line((5, 8), (17, 3), w=1.6), p.cut().circle(15.5, 14.5, 3.5)
                        .rect(5, 11, 10, 12.5).rect(5, 14, 10, 15.5).rect(5, 17, 10, 18.5).add()),
    "redo": lambda p: (p.arc(10, 14, 6.5, 180, 300, w=2, cap=False), p.line((3.5, 14), (3.5, 15)),
                       p.line((10, 7.5), (16, 7.5), w=2), p.head(21, 7.5, 0, s=5.5)),
    "reload": lambda p: (p.arc(12, 12, 7.5, 20, 320, w=2.2), p.head(20.5, 4.5, 300, s=5)),
    "rename": lambda p: (p.rect(2, 7, 22, 17, r=2, w=1.8), p.line((15, 3), (15, 21), w=1.8), p.line((12.5, 3), (17.5, 3), w=1.4),
                         p.line((12.5, 21), (17.5, 21), w=1.4), p.line((5, 12), (11, 12), w=1.6)),
    "repeat": lambda p: (p.line((4, 12), (4, 7), (18, 7), w=2), p.head(21, 7, 0, s=4.5), p.line((20, 12), (20, 17), (6, 17), w=2),
                         p.head(3, 17, 180, s=4.5)),
    "repeat-one": lambda p: (SYMBOLS["repeat"](p), p.text("1", 7, "DejaVuSans-Bold.ttf", cy=12.3)),
    "reply": lambda p: (p.poly((10, 4), (2, 11), (10, 18)), p.arc(10, 20, 10, 270, 355, w=4, cap=False)),
    "resize": lambda p: (p.line((5, 19), (19, 5), w=2), p.head(20, 4, 315, s=5), p.head(4, 20, 135, s=5)),
    "rotate-ccw": lambda p: s_rotate(p, False),
    "rotate-cw": lambda p: s_rotate(p, True),
    "rotate-lock": lambda p: (p.arc(12, 12, 9.5, 200, 500, w=1.8), p.head(3.8, 9, 110, s=4),
                              p.rect(8.5, 11, 15.5, 16.5, r=1), p.arc(12, 11, 2.3, 180, 360, w=1.4, cap=False)),
    "ruler": lambda p: (p.poly((2, 16), (16, 2), (22, 8), (8, 22)), [p.cut().line((5 + 3 * i, 13 - 3 * i),
                                                                                     (7 + 3 * i + (i % 2), 15 - 3 * i + (i % 2)),
                                                                                     w=1.2).add() for i in range(4)]),
    "scissors": lambda p: (p.circle(6, 18, 3, w=2), p.circle(18, 18, 3, w=2), p.line((8, 15.5), (18, 3), w=2),
                           p.line((16, 15.5), (6, 3), w=2)),
    "screenshot": lambda p: (p.line((3, 8), (3, 3), (8, 3)), p.line((16, 3), (21, 3), (21, 8)), p.line((21, 16), (21, 21), (16, 21)),
                             p.line((8, 21), (3, 21), (3, 16)), p.circle(12, 12, 3.5)),
    "search": lambda p: s_magnifier(p),
    "select-ellipse": lambda p: [p.arc(12, 12, 9, a, a + 20, w=1.8) for a in range(0, 360, 40)],
    "select-rect": lambda p: ([p.line((x, 3), (x + 2.5, 3), w=1.8) for x in (3, 8.5, 14, 19)]
                              + [p.line((x, 21), (x + 2.5, 21), w=1.8) for x in (3, 8.5, 14, 18.5)]
                              + [p.line((3, y), (3, y + 2.5), w=1.8) for y in (8.5, 14)]
                              + [p.line((21, y), (21, y + 2.5), w=1.8) for y in (3, 8.5, 14, 18.5)]),
    "send": lambda p: (p.poly((2, 3), (22, 12), (2, 21), (4.5, 12)), p.cut().line((5, 12), (12, 12), w=1.5, cap=False).add()),
    "shapes": lambda p: (p.circle(8, 8, 5.5), p.rect(12, 12, 21, 21, r=1), p.poly((4, 21), (8, 14), (12, 21))),
    "share": lambda p: (p.line((12, 3), (12, 14), w=2), p.head(12, 2, 270, s=5), p.line((8, 9), (5, 9), (5, 21), (19, 21),
                                                                                          (19, 9), (16, 9), w=2)),
    "shield": lambda p: (p.poly((12, 2), (20, 5), (20, 11)), p.poly((12, 2), (4, 5), (4, 11)), p.rect(4, 5, 20, 11),
                         p.d.chord([4 * p.k, -3 * p.k, 20 * p.k, 22 * p.k], 0, 180, fill=255)),
    "shuffle": lambda p: (p.line((3, 6), (8, 6), (15, 18), (18, 18), w=2), p.head(21.5, 18, 0, s=4.5),
                          p.line((3, 18), (8, 18), (15, 6), (18, 6), w=2), p.head(21.5, 6, 0, s=4.5)),
    "sidebar": lambda p: (p.rect(2, 4, 22, 20, r=2, w=2), p.rect(2, 4, 9, 20, r=2)),
    "signal": lambda p: (p.dot(12, 18, 2), p.arc(12, 18, 5, 225, 315, w=2), p.arc(12, 18, 9, 225, 315, w=2),
                         p.line((12, 18), (12, 21), w=2)),
    "skip-next": lambda p: s_skip(p, True),
    "skip-previous": lambda p: s_skip(p, False),
    "sliders": lambda p: (s_lines(p, (6, 12, 18), 3, 21, w=1.6), p.circle(8, 6, 2.5), p.circle(16, 12, 2.5), p.circle(10, 18, 2.5)),
    "sort": lambda p: (p.line((7, 4), (7, 18), w=2), p.head(7, 21, 90, s=4.5), p.line((17, 20), (17, 6), w=2),
                       p.head(17, 3, 270, s=4.5)),
    "split": lambda p: (p.rect(2, 4, 22, 20, r=2, w=2), p.line((12, 4), (12, 20), w=2)),
    "stamp": lambda p: (p.circle(12, 7, 4), p.rect(10, 9, 14, 14), p.rect(4, 14, 20, 18, r=1.5), p.rect(5, 20, 19, 22, r=0.8)),
    "star": lambda p: p.star(12, 12.5, 10, 4.2),
    "star-filled": lambda p: (p.star(12, 12.5, 10, 4.2), p.circle(12, 13.5, 3.5)),
    "star-outline": lambda p: p.star(12, 12.5, 10, 4.2, w=1.8),
    "sun": s_sun,
    "tabs": lambda p: (p.rect(2, 8, 22, 20, r=1.5, w=2), p.rect(2, 4, 10, 9, r=1), p.rect(11, 5, 18, 8, r=1, w=1.4)),
    "tag": lambda p: (p.poly((3, 3), (12, 3), (21, 12), (12, 21), (3, 12)), p.cut().circle(7.5, 7.5, 1.8).add()),
    "terminal": lambda p: (p.rect(2, 4, 22, 20, r=2), p.cut().line((6, 9), (9.5, 12), (6, 15), w=1.8).line((11, 15.5), (17, 15.5), w=1.8)
                           .add()),
    "text-tool": lambda p: (p.line((4, 6), (4, 4), (20, 4), (20, 6), w=2.4), p.line((12, 4), (12, 20), w=2.6),
                            p.line((9, 20), (15, 20), w=2)),
    "thermometer": lambda p: (p.rect(9.5, 2, 14.5, 16, r=2.5, w=1.8), p.circle(12, 18, 4), p.line((12, 8), (12, 16), w=2)),
    "thread": lambda p: (p.rect(2, 3, 16, 12, r=2, w=1.8), p.rect(8, 13, 22, 21, r=2), p.line((5, 12), (5, 15), w=1.8)),
    "thumb-up": lambda p: s_thumb(p, False),
    "thumb-up-fill": lambda p: s_thumb(p, True),
    "trash": lambda p: (p.line((3, 6), (21, 6), w=2), p.rect(9, 2.5, 15, 6, r=1, w=1.6),
                        p.line((5.5, 7), (7, 21), (17, 21), (18.5, 7), w=2), p.line((10, 10), (10.4, 17.5), w=1.4),
                        p.line((14, 10), (13.6, 17.5), w=1.4)),
    "ubuntu": lambda p: (p.poly(*[(12 + 10 * math.cos(math.radians(60 * i + 30)), 12 + 10 * math.sin(math.radians(60 * i + 30)))
                                  for i in range(6)]), p.cut().circle(12, 12, 4).add(), p.circle(12, 12, 1.6)),
    "undo": lambda p: (p.arc(14, 14, 6.5, 240, 360, w=2, cap=False), p.line((20.5, 14), (20.5, 15)),
                       p.line((14, 7.5), (8, 7.5), w=2), p.head(3, 7.5, 180, s=5.5)),
    "volume": lambda p: (s_speaker(p), p.arc(12, 12, 4.5, -50, 50, w=1.8), p.arc(12, 12, 8.5, -50, 50, w=1.8)),
    "volume-mute": lambda p: (s_speaker(p), p.line((15, 9), (21, 15), w=1.8), p.line((21, 9), (15, 15), w=1.8)),
    "wallet": lambda p: (p.rect(2, 6, 22, 20, r=2.5), p.line((4, 6), (16, 3), (17.5, 6), w=1.4),
                         p.cut().rect(15, 10.5, 24, 15.5, r=2).add(), p.circle(18, 13, 1.3)),
    "wand": lambda p: (p.line((3, 21), (16, 8), w=2.4), p.line((19, 2), (19, 6), w=1.4), p.line((17, 4), (21, 4), w=1.4),
                       p.line((21, 10), (21, 12), w=1.2), p.line((12, 3), (12, 5), w=1.2)),
    "wifi": lambda p: s_wifi(p),
    "wifi-fill": lambda p: s_wifi(p, True),
    "windows": lambda p: (p.rect(2, 3, 22, 21, r=2, w=2), p.rect(2, 3, 22, 8, r=2), p.cut().circle(5.5, 5.5, 0.9)
                          .circle(8.5, 5.5, 0.9).add()),
    "x-circle": lambda p: (p.circle(12, 12, 10), p.cut().line((8, 8), (16, 16), w=2.2).line((16, 8), (8, 16), w=2.2).add()),
    "zoom-in": lambda p: s_magnifier(p, "+"),
    "zoom-out": lambda p: s_magnifier(p, "-"),
}

# Glyphs only icons use.
GLYPHS = dict(SYMBOLS)
GLYPHS.update({
    "envelope": s_envelope,
    "handset": s_handset,
    "bag": lambda p: (p.rect(4, 8, 20, 21, r=2), p.arc(12, 8, 4, 180, 360, w=1.8, cap=False),
                      p.cut().circle(8.5, 11, 1).circle(15.5, 11, 1).add()),
    "calculator": lambda p: (p.rect(5, 2, 19, 22, r=2), p.cut().rect(7.5, 4.5, 16.5, 8.5, r=0.5).add(),
                             [p.cut().rect(7.5 + 3.3 * (i % 3), 10.5 + 3.3 * (i // 3), 9.5 + 3.3 * (i % 3),
                                           12.5 + 3.3 * (i // 3)).add() for i in range(9)]),
    "database": lambda p: (p.rect(4, 5, 20, 19), p.ellipse(4, 2, 20, 8), p.ellipse(4, 16, 20, 22),
                           p.cut().arc(12, 6, 8, 20, 160, w=1.2, cap=False).arc(12, 11, 8, 20, 160, w=1.2, cap=False).add()),
    "chip": lambda p: (p.rect(6, 6, 18, 18, r=1.5), [p.line((x, 2.5), (x, 21.5), w=1.4, cap=False) for x in (9, 12, 15)],
                       [p.line((2.5, y), (21.5, y), w=1.4, cap=False) for y in (9, 12, 15)], p.rect(6, 6, 18, 18, r=1.5),
                       p.cut().circle(9, 9, 1.2).add()),
    "weather": lambda p: (p.circle(9, 9, 5), [p.line((9 + 6.5 * math.cos(math.radians(a)), 9 + 6.5 * math.sin(math.radians(a))),
                                                     (9 + 8 * math.cos(math.radians(a)), 9 + 8 * math.sin(math.radians(a))), w=1.4)
                                              for a in range(0, 360, 45)],
                          p.cut().circle(11, 16, 4.5).circle(15.5, 13, 5.5).rect(11, 15, 22, 21).add(),
                          p.circle(11, 16.5, 3.5), p.circle(15.5, 13.5, 4.5), p.circle(19, 17, 2.8), p.rect(11, 16, 19, 19.8)),
})

# Application -> (glyph, hue in degrees).
APP_ART = {
    "files": ("folder", 210), "browser": ("globe", 200), "terminal": ("terminal", 0), "docs": ("document", 220),
    "mail": ("envelope", 205), "calendar": ("calendar", 5), "chat": ("chat", 130), "settings": ("gear", 0),
    "camera": ("camera", 0), "photos": ("image", 45), "phone": ("handset", 125), "store": ("bag", 215),
    "launcher": ("apps", 260), "trash": ("trash", 0), "notes": ("edit", 48), "contacts": ("person", 30),
    "clock": ("clock", 0), "calculator": ("calculator", 28), "music": ("music", 345), "maps": ("location", 150),
    "weather": ("weather", 195), "code": ("code", 208), "preview": ("eye", 190), "pixelmator": ("brush", 280),
    "imovie": ("film", 270), "vuvozoz": ("play", 10), "spreadsheet": ("grid-view", 140), "excel": ("grid", 150),
    "database": ("database", 230), "kicad": ("chip", 175), "paint": ("palette", 35), "clipchamp": ("film", 290),
    "gimp": ("wand", 25), "kdenlive": ("film", 215), "pinta": ("bucket", 320), "sketchbook": ("pencil", 15),
    "videoeditor": ("film", 355),
}
GREY_APPS = {"terminal", "settings", "camera", "trash", "clock"}

LOOK_STYLE = {
    # (size, plate margin, corner radius as a share of the plate, plate kind, lightness, saturation)
    "macos": (128, 0.09, 0.23, "gradient", 0.52, 0.70),
    "windows": (128, 0.06, 0.10, "flat", 0.46, 0.75),
    "ubuntu": (256, 0.06, 0.20, "gradient", 0.50, 0.62),
    "ios": (128, 0.0, 0.225, "gradient", 0.55, 0.80),
    "android": (128, 0.02, 0.5, "flat", 0.50, 0.66),
}


def hsl(h, s, l):
    h = (h % 360) / 360.0
    q = l * (1 + s) if l < 0.5 else l + s - l * s
    p = 2 * l - q

    def ch(t):
        t %= 1.0
        if t < 1 / 6:
            return p + (q - p) * 6 * t
        if t < 1 / 2:
            return q
        if t < 2 / 3:
            return p + (q - p) * (2 / 3 - t) * 6
        return p

    return tuple(max(0, min(255, round(ch(h + d) * 255))) for d in (1 / 3, 0, -1 / 3))


def draw_glyph(name, size):
    pen = Pen(size)
    GLYPHS[name](pen)
    return pen.img


def symbol_image(name):
    mask = draw_glyph(name, 96 * SS).resize((96, 96), Image.BOX)
    white = Image.new("L", (96, 96), 255)
    return Image.merge("LA", (white, mask))


def vertical_gradient(w, h, top, bottom):
    small = Image.new("RGB", (1, 2))
    small.putpixel((0, 0), top)
    small.putpixel((0, 1), bottom)
    return small.resize((w, h), Image.BILINEAR)


def icon_image(look, app):
    size, margin, radius, kind, light, sat = LOOK_STYLE[look]
    glyph_name, hue = APP_ART[app]
    # Each look shifts hue and saturation a little, so that no two looks share an image.
    hue += {"macos": 0, "windows": 6, "ubuntu": -4, "ios": 3, "android": -8}[look]
    if app in GREY_APPS:
        sat = 0.08 if app != "terminal" else 0.05
        light = 0.30 if app == "terminal" else 0.55
    # The plate and glyph masks are drawn at SS times the size and reduced; the colours
    # are laid at the final size through them.
    big = size * SS
    m = round(big * margin)
    plate = Image.new("L", (big, big), 0)
    ImageDraw.Draw(plate).rounded_rectangle([m, m, big - 1 - m, big - 1 - m], radius=round((big - 2 * m) * radius),
                                            fill=255)
    if kind == "gradient":
        colour = vertical_gradient(size, size, hsl(hue - 8, sat, min(0.8, light + 0.14)), hsl(hue + 8, sat, light - 0.06))
    else:
        colour = Image.new("RGB", (size, size), hsl(hue, sat, light))
    gsize = round((big - 2 * m) * 0.62)
    glyph = Image.new("L", (big, big), 0)
    off = (big - gsize) // 2
    glyph.paste(draw_glyph(glyph_name, gsize), (off, off))
    colour.paste((255, 255, 255), (0, 0, size, size), glyph.resize((size, size), Image.BOX))
    colour.putalpha(plate.resize((size, size), Image.BOX))
    return colour


WALL_PALETTES = {
    # background top, background bottom, wave colours
    "macos": ((38, 52, 120), (214, 104, 150), [(92, 70, 170), (176, 88, 170), (240, 150, 120)]),
    "windows": ((12, 40, 96), (40, 120, 210), [(30, 90, 190), (70, 150, 235), (150, 210, 250)]),
    "ubuntu": ((60, 12, 48), (210, 70, 40), [(110, 24, 70), (170, 50, 60), (235, 110, 50)]),
    "ios": ((20, 70, 110), (120, 200, 190), [(40, 110, 150), (70, 160, 170), (170, 225, 200)]),
    "android": ((24, 40, 30), (120, 180, 110), [(40, 90, 60), (80, 140, 80), (180, 215, 140)]),
}


def wallpaper_image(look, w, h):
    top, bottom, waves = WALL_PALETTES[look]
    k = 2  # shapes are drawn at twice the size and reduced, for smooth edges
    W, H = w * k, h * k
    img = vertical_gradient(w, h, top, bottom)
    horizontal = w >= h
    r = min(W, H) * 0.22
    cx, cy = (W * 0.72, H * 0.32) if horizontal else (W * 0.62, H * 0.24)
    sun = Image.new("L", (W, H), 0)
    ImageDraw.Draw(sun).ellipse([cx - r, cy - r, cx + r, cy + r], fill=40)
    img.paste((255, 255, 255), (0, 0, w, h), sun.resize((w, h), Image.BOX))
    for i, colour in enumerate(waves):
        layer = Image.new("L", (W, H), 0)
        pts = []
        n = 96
        phase = 0.9 * i + len(look)
        for j in range(n + 1):
            t = j / n
            if horizontal:
                pts.append((t * W, H * (0.45 + 0.14 * i + 0.08 * math.sin(2 * math.pi * t * 1.3 + phase))))
            else:
                pts.append((W * (0.25 + 0.22 * i + 0.10 * math.sin(2 * math.pi * t * 1.1 + phase)), t * H))
        pts += [(W, H), (0, H)] if horizontal else [(W, H), (W, 0)]
        ImageDraw.Draw(layer).polygon(pts, fill=150 + 35 * i)
        img.paste(colour, (0, 0, w, h), layer.resize((w, h), Image.BOX))
    return img


def encode_png(img):
    buf = io.BytesIO()
    img.save(buf, format="PNG", compress_level=6)
    return buf.getvalue()


def encode_jpeg(img):
    buf = io.BytesIO()
    img.save(buf, format="JPEG", quality=88, optimize=False, progressive=False)
    return buf.getvalue()


def all_names():
    """The named table (wallpapers, then icons look by look), then the symbols."""
    names = [f"wallpaper/{look}" for look, _, _ in WALLPAPERS]
    for look in LOOKS:
        names += [f"icon/{look}/{app}" for app in COMMON_APPS + EXTRA_APPS[look]]
    names += [f"symbol/{s}" for s in sorted(SYMBOLS)]
    return names


def render_all():
    """Every stored image as name -> encoded bytes, shared names excluded."""
    out = {}
    for look, w, h in WALLPAPERS:
        out[f"wallpaper/{look}"] = encode_jpeg(wallpaper_image(look, w, h))
    for look in LOOKS:
        for app in COMMON_APPS + EXTRA_APPS[look]:
            name = f"icon/{look}/{app}"
            if name not in SHARED:
                out[name] = encode_png(icon_image(look, app))
    for s in SYMBOLS:
        out[f"symbol/{s}"] = encode_png(symbol_image(s))
    return out


def write(out_dir, images):
    os.makedirs(out_dir, exist_ok=True)
    blob = bytearray()
    where = {}
    for name in sorted(images):
        while len(blob) % 16:
            blob.append(0)
        where[name] = (len(blob), len(images[name]))
        blob += images[name]
    for name, source in SHARED.items():
        where[name] = where[source]
    blob_path = os.path.join(out_dir, "images.bin")
    with open(blob_path + ".tmp", "wb") as f:
        f.write(blob)
    os.replace(blob_path + ".tmp", blob_path)
    lines = [
        "// Generated at build time by scripts/gen_images.py; do not edit.",
        "#include <cstddef>",
        "#include <cstdint>",
        "#include <span>",
        "#include <string_view>",
        "",
        *embed.incbin("hv_render_images", blob_path, "images.bin"),
        "",
        "namespace hv::render::assets::data {",
        "namespace {",
        "struct Stored {",
        "    std::string_view name;",
        "    std::size_t offset;",
        "    std::size_t size;",
        "};",
        "// Sorted by name.",
        "constexpr Stored stored[] = {",
    ]
    for name in sorted(where):
        off, size = where[name]
        lines.append(f"    {{\"{name}\", {off}, {size}}},")
    lines += [
        "};",
        "} // namespace",
        "",
        "// The encoded bytes stored for `name`; empty when there are none.",
        "std::span<const std::uint8_t> stored_bytes(std::string_view name)",
        "{",
        "    std::size_t lo = 0, hi = std::size(stored);",
        "    while (lo < hi) {",
        "        std::size_t mid = (lo + hi) / 2;",
        "        if (stored[mid].name < name)",
        "            lo = mid + 1;",
        "        else",
        "            hi = mid;",
        "    }",
        "    if (lo == std::size(stored) || stored[lo].name != name)",
        "        return {};",
        "    return {hv_render_images + stored[lo].offset, stored[lo].size};",
        "}",
        "",
        "} // namespace hv::render::assets::data",
        "",
    ]
    embed.write_lines(os.path.join(out_dir, "embedded_images.cpp"), lines)
    return blob


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", help="directory to write images.bin and embedded_images.cpp into")
    parser.add_argument("--compare", help="directory of an earlier output that a fresh run must reproduce")
    parser.add_argument("--preview", help="directory to write every image into as a file, for looking at")
    args = parser.parse_args()
    images = render_all()
    if len(images) + len(SHARED) != 316 or len(set(all_names())) != 316:
        print(f"gen_images: {len(images) + len(SHARED)} images, expected 316", file=sys.stderr)
        return 1
    if args.preview:
        for name, data in images.items():
            path = os.path.join(args.preview, name + (".jpg" if name.startswith("wallpaper/") else ".png"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if args.output:
        write(args.output, images)
    if args.compare:
        import tempfile
        with tempfile.TemporaryDirectory() as tmp:
            blob = write(tmp, images)
        with open(os.path.join(args.compare, "images.bin"), "rb") as f:
            if f.read() != bytes(blob):
                print("gen_images: a fresh run gives other bytes than " + args.compare, file=sys.stderr)
                return 1
        print("gen_images: a fresh run reproduces the same bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
