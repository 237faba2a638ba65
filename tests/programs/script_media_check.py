#!/usr/bin/python3
"""Checks the captures of script_media_e2e.sh KIND (read with PIL). The cube of
side 2 at the origin (world object 0) maps the whole of texture 0 on each side,
corner k of a side at (0, 0), (1, 0), (1, 1), (0, 1) of the texture; probes at
points (u, v) of the three sides the play view sees (top, +x, +z) are
projected by hand (play_view.py). The run count of a capture is the last play
log line before it.
  video  frame (count / 10) % 3 of the movie, solid red, green or blue: at each
         probe the frame's channel lit (at least 30; the scene has no lamp,
         so one ambient light, the same at a probe in every capture within 3),
         the others within 3 of 0;
  gif    the frame the GIF's delays give at count 60ths of a second (its
         period the delays' sum, frame k up to the sum of the first k + 1
         delays), as the log says; its colour times the light read from the
         white frame's capture, within 3 (frameGIF gives the frame's delay);
  poke   texel (x, y) at (u, v) = ((x + 0.5) / 32, (y + 0.5) / 32): the poked
         rectangle red (red at least 30, green and blue within 3 of 0), the rest
         white (grey at least 30, its channels within 3); the probes keep 2.5
         texels from the rectangle's edges (the filtering blends next to them).
  script_media_check.py KIND OUT.TXT FOLDER"""
import os
import re
import sys
from fractions import Fraction

import numpy as np
from PIL import Image

from play_view import TOP, project
from script_media_scene import DELAYS, FRAMES, MOVIE_FRAMES, POKED, SIDE

kind, out, folder = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []

counts, logged, count = {}, {}, 0
for line in open(out, errors="replace"):
    m = re.search(r"media %s frame (\d+) shown (-?\d+) result (-?\d+)" % kind, line)
    if m:
        count = int(m.group(1))
        logged[count] = (int(m.group(2)), int(m.group(3)))
    m = re.match(r"capture (media_\S+) pass", line)
    if m:
        counts[m.group(1)] = count
names = sorted(n for n in counts if n.startswith(f"media_{kind}_"))
if not names:
    sys.exit(f"no capture media_{kind}_* in the editor's output")
shots = {n: np.asarray(Image.open(os.path.join(folder, n + ".png")).convert("RGB")).astype(int) for n in names}

# The sides the view sees: corners 0, 1 and 3 (the mapping's origin, its u and v ends).
SIDES = {"top": ((1, -1, -1), (-1, -1, -1), (1, -1, 1)),
         "+x": ((1, -1, -1), (1, -1, 1), (1, 1, -1)),
         "+z": ((1, -1, 1), (-1, -1, 1), (1, 1, 1))}


def at(side, u, v, shape):
    c0, c1, c3 = (np.array(c, dtype=float) for c in SIDES[side])
    h, w, _ = shape
    return project(c0 + u * (c1 - c0) + v * (c3 - c0), w, TOP, h)


def gif_frame(n):
    """The GIF's frame at n 60ths of a second, and whether n is at least one run from a change."""
    ms = Fraction(1000, 60) * n % (10 * sum(DELAYS))
    end = 0
    for k, d in enumerate(DELAYS):
        end += 10 * d
        if ms < end:
            return k, ms + Fraction(1000, 60) < end and ms - Fraction(1000, 60) >= end - 10 * d
    return 0, False


def sample(name, side, u, v):
    x, y = at(side, u, v, shots[name].shape)
    return (x, y), shots[name][y, x]


probes = [(s, u, v) for s in SIDES for u, v in ((0.5, 0.5), (0.25, 0.75), (0.75, 0.25), (0.3, 0.3))]
if kind in ("video", "gif"):
    want = {}
    for n in names:
        c = counts[n]
        if kind == "video":
            frame, clear = (c // 10) % 3, 2 <= c % 10 <= 8
        else:
            frame, clear = gif_frame(c)
        if not clear:
            failures.append(f"{n}: run {c} is next to a change of frame")
        # frameVideo gives 0, frameGIF the frame's delay.
        expected = (frame, 0 if kind == "video" else DELAYS[frame])
        if logged.get(c) != expected:
            failures.append(f"{n}: run {c} logged shown and result {logged.get(c)}, expected {expected}")
        want[n] = (MOVIE_FRAMES if kind == "video" else FRAMES)[frame]
    print("runs at the captures:", {n: counts[n] for n in names}, "colours:", want)
    white = [n for n in names if want[n] == (255, 255, 255)]
    for side, u, v in probes:
        first = sample(names[0], side, u, v)[1]
        light = sample(white[0], side, u, v)[1] if white else np.full(3, first[np.argmax(want[names[0]])])
        for n in names:
            (x, y), got = sample(n, side, u, v)
            colour = np.array(want[n])
            if np.abs(got - np.round(light * colour / 255.0)).max() > 3 or (light < 30).any():
                failures.append(f"{n}: side {side} at ({u}, {v}) -> ({x}, {y}) shows {got}, expected {colour} "
                                f"under light {light}")
else:
    x0, y0, x1, y1 = POKED
    for n in names:
        c = counts[n]
        if logged.get(c) != (255, 0):
            failures.append(f"{n}: run {c} logged peekR and result {logged.get(c)}, expected (255, 0)")
        mid = ((x0 + x1) / 2 / SIDE, (y0 + y1) / 2 / SIDE)
        points = [(mid, True), (((x0 + 2.5) / SIDE, mid[1]), True), (((x1 - 2.5) / SIDE, mid[1]), True),
                  ((mid[0], (y1 + 4) / SIDE), False), (((x1 + 4) / SIDE, mid[1]), False),
                  ((0.75, 0.75), False), ((0.25, 0.75), False)]
        for side in SIDES:
            for (u, v), red in points:
                (x, y), got = sample(n, side, u, v)
                print(f"{n}: side {side} at ({u:.3f}, {v:.3f}) -> ({x}, {y}): {got}")
                if red:
                    bad = got[0] < 30 or (got[1:] > 3).any()
                else:
                    bad = (got < 30).any() or np.ptp(got) > 3
                if bad:
                    failures.append(f"{n}: side {side} at ({u:.3f}, {v:.3f}) -> ({x}, {y}) shows {got}, expected "
                                    + ("the poked red" if red else "white"))
for line in failures:
    print(line)
sys.exit(1 if failures else 0)
